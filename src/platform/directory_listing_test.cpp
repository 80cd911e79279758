/*
 * Checks listing_by_name() on directories made up in memory: the visits are lambdas that hand on
 * chosen entries and then return a chosen status, so no disk is read. The tests look at the order
 * of the names, at whether each entry's other data moved along with its name, and at what is left
 * when the reading fails.
 */
#include "platform/directory_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tallyrun {
namespace {

// A visit that hands on the given names in the given order, then ends with
// status.
DirectoryVisit visit_of(std::vector<std::string> names, FileStatus status) {
    // The names are captured by copy, since the visit runs after visit_of() has returned.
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
    // Bytes decide, not numbers or letter case: '1' < '2' < 'P' < 'b', so 10.msg comes before
    // 2.msg.
    EXPECT_EQ(names_of(listing), (std::vector<std::string>{"10.msg", "2.msg", "PT00017.PNT", "b.msg"}));
}

TEST(DirectoryListing, SortsManyNamesAsBytesAndEachEntryKeepsItsData) {
    // Names that share their first eight bytes or fewer, that are
    // prefixes of one another, and bytes above 127, in a scrambled order.
    std::vector<std::string> names;
    // Some names come out twice: "PT00001" with 2 added is the stem "PT000012" again. That one
    // fills all eight bytes, so the names built on it differ only after them.
    const char* stems[] = {"PT0000", "PT00001", "PT000012", "PT0000123", "pt0000", "\xE4", "A", "PT00001\xFF"};
    for (const char* stem : stems) {
        names.emplace_back(stem);
        for (int i = 0; i < 40; ++i) {
            names.push_back(stem + std::to_string(i) + (i % 3 == 0 ? ".PNT" : ""));
        }
    }
    std::vector<std::string> scrambled = names;
    std::uint32_t seed = 12345;
    // A shuffle from the back with a fixed seed, so every run sorts the same order; the unsigned
    // product wraps by definition.
    for (std::size_t i = scrambled.size(); i > 1; --i) {
        seed = seed * 1103515245u + 12345u;
        std::swap(scrambled[i - 1], scrambled[(seed >> 8) % i]);
    }
    // Each entry's size is its place in the order handed on.
    const DirectoryListing listing = listing_by_name([&](const std::function<void(DirectoryEntry &&)>& take) {
        for (std::size_t i = 0; i < scrambled.size(); ++i) {
            take(DirectoryEntry{scrambled[i], FileKind::regular, i, 0});
        }
        return FileStatus::ok;
    });
    // std::string compares its characters as unsigned, so the names starting with byte 0xE4 come
    // last here too.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names_of(listing), names);
    for (const DirectoryEntry& entry : listing.entries) {
        // Stops the test before a wrong size could index past the end.
        ASSERT_LT(entry.size, scrambled.size());
        EXPECT_EQ(scrambled[entry.size], entry.name);
    }
}

TEST(DirectoryListing, AReadingThatFailedPartwayLeavesNoEntries) {
    // Both entries are handed on before the status tells of the failure.
    const DirectoryListing listing = listing_by_name(visit_of({"1.msg", "2.msg"}, FileStatus::unreadable));
    EXPECT_EQ(listing.status, FileStatus::unreadable);
    EXPECT_TRUE(listing.entries.empty());
}

}  // namespace
}  // namespace tallyrun
