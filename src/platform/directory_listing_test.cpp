#include "platform/directory_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallyrun {
namespace {

// A visit that hands on the given names in the given order, then ends with
// status.
DirectoryVisit visit_of(std::vector<std::string> names, FileStatus status) {
    return [names, status](const std::function<void(DirectoryEntry &&)>& take) {
        for (const std::string& name : names) {
            DirectoryEntry entry;
            entry.name = name;
            entry.kind = FileKind::regular;
            take(std::move(entry));
        }
        return status;
    };
}

std::vector<std::string> names_of(const DirectoryListing& listing) {
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : listing.entries) {
        names.push_back(entry.name);
    }
    return names;
}

TEST(DirectoryListing, SortsWhatTheSystemHandsOnByName) {
    const DirectoryListing listing =
        listing_by_name(visit_of({"b.msg", "PT00017.PNT", "10.msg", "2.msg"}, FileStatus::ok));
    EXPECT_EQ(listing.status, FileStatus::ok);
    EXPECT_EQ(names_of(listing), (std::vector<std::string>{"10.msg", "2.msg", "PT00017.PNT", "b.msg"}));
}

TEST(DirectoryListing, AReadingThatFailedPartwayLeavesNoEntries) {
    const DirectoryListing listing = listing_by_name(visit_of({"1.msg", "2.msg"}, FileStatus::unreadable));
    EXPECT_EQ(listing.status, FileStatus::unreadable);
    EXPECT_TRUE(listing.entries.empty());
}

}  // namespace
}  // namespace tallyrun
