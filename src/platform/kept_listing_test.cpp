/*
 * Checks when a kept directory listing may be handed out again, using a fake file system and a
 * fake clock whose times are set by hand. Each test lists a directory and then asks for the
 * listing back: it must come once if the directory stands unchanged, and not at all after a
 * change, for another path or after a failed listing.
 */
#include "platform/kept_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_file_system.h"
#include "support/fakes.h"

namespace tallyrun {
namespace {

std::vector<std::string> names_of(const DirectoryListing& listing) {
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : listing.entries) {
        names.push_back(entry.name);
    }
    return names;
}

// The directory "seg" last changed at second 100, listed at second 1000.
struct KeptListingTest : ::testing::Test {
    KeptListingTest() {
        files.add_directory("seg", 100);
        files.add_file("seg/PT00001.PNT", "Boss,2:2800/1\r\n", 50);
    }
    test::FakeFileSystem files;
    test::FakeClock clock{1000};
    KeptListing kept;
};

TEST_F(KeptListingTest, AnUnchangedDirectoryIsTakenOnceAsListed) {
    EXPECT_EQ(names_of(kept.list(files, clock, "seg/")), std::vector<std::string>{"PT00001.PNT"});
    std::optional<DirectoryListing> taken = kept.take(files, "seg/");
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->status, FileStatus::ok);
    EXPECT_EQ(names_of(*taken), std::vector<std::string>{"PT00001.PNT"});
    EXPECT_FALSE(kept.take(files, "seg/").has_value()) << "taken once";
}

// In the first case the time moves from 100 to 1001. In the second, 1000 is not before the
// listing's own second, so nothing is kept. In the third, both directories have time 100, so only
// the path tells them apart.
TEST_F(KeptListingTest, WhatMayHaveChangedSinceIsListedAgain) {
    struct Case {
        const char* what;
        std::int64_t changed_before;  // the directory's time when listed
        bool changed_after;           // a name added after the listing
        const char* taken_from;
    } cases[] = {
        {"a name added since", 100, true, "seg/"},
        {"changed in the second of the listing", 1000, false, "seg/"},
        {"another directory", 100, false, "other/"},
    };
    files.add_directory("other", 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sets the time afresh, because the first case leaves seg at 1001.
        files.add_directory("seg", c.changed_before);
        clock.set(1000);
        kept.list(files, clock, "seg/");
        if (c.changed_after) {
            files.add_file("seg/PT00002.PNT", "Boss,2:2800/2\r\n", 1001);
            // The directory's time is set by hand to go with the added name, as take compares only
            // that time and never looks at the names.
            files.add_directory("seg", 1001);
        }
        EXPECT_FALSE(kept.take(files, c.taken_from).has_value());
    }
}

// An unreadable directory may still show its time, so the failed status alone must be enough to
// drop the listing.
TEST_F(KeptListingTest, AListingThatFailedIsNotKept) {
    files.make_unreadable("seg");
    EXPECT_EQ(kept.list(files, clock, "seg/").status, FileStatus::unreadable);
    EXPECT_FALSE(kept.take(files, "seg/").has_value());
    EXPECT_EQ(kept.list(files, clock, "gone/").status, FileStatus::missing);
    EXPECT_FALSE(kept.take(files, "gone/").has_value());
}

}  // namespace
}  // namespace tallyrun
