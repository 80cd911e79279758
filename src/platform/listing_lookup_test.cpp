#include "platform/listing_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tallyrun {
namespace {

DirectoryListing listing_of(std::vector<std::pair<std::string, FileKind>> names) {
    std::sort(names.begin(), names.end());
    DirectoryListing listing;
    listing.status = FileStatus::ok;
    for (auto& [name, kind] : names) {
        listing.entries.push_back(DirectoryEntry{name, kind, 0, 0});
    }
    return listing;
}

std::vector<std::string> names_of(const std::vector<DirectoryEntry>& entries) {
    std::vector<std::string> names;
    for (const DirectoryEntry& entry : entries) {
        names.push_back(entry.name);
    }
    return names;
}

TEST(WildcardMatches, TakesTheRegularFilesThatMatchInNameOrder) {
    using K = FileKind;
    const DirectoryListing netmail = listing_of({
        {"12.MSG", K::regular}, {"1.msg", K::regular},  {"1000.MSG", K::regular}, {"A.MSG", K::regular},
        {".7.MSG", K::regular}, {"5.MSG", K::directory}, {"6.MSG", K::other},     {"notes.txt", K::regular},
        {"README", K::regular}, {".profile", K::regular}, {"pt0056.txt", K::regular},
    });
    using Names = std::vector<std::string>;
    const struct {
        const char* wildcard;
        Names expected;
    } cases[] = {
        {"???.MSG", Names{"1.msg", "12.MSG", "A.MSG"}},
        {"*.MSG", Names{"1.msg", "1000.MSG", "12.MSG", "A.MSG"}},
        {"*.*", Names{"1.msg", "1000.MSG", "12.MSG", "A.MSG", "README", "notes.txt", "pt0056.txt"}},
        {"*", Names{"README"}},
        {"PT????.TXT", Names{"pt0056.txt"}},
        {"NOTES.TXT", Names{"notes.txt"}},
        {"6.MSG", Names{}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names_of(wildcard_matches(netmail, c.wildcard)), c.expected) << c.wildcard;
    }
    EXPECT_TRUE(wildcard_matches(DirectoryListing{}, "*.*").empty());
}

TEST(FindIgnoringCase, PrefersTheExactNameThenTheFirstInNameOrder) {
    const DirectoryListing segments = listing_of({{"pt1.pnt", FileKind::regular},
                                                  {"Pt1.pnt", FileKind::regular},
                                                  {"PT1.PNT", FileKind::regular},
                                                  {"other", FileKind::directory}});
    const struct {
        const char* asked;
        const char* found;  // nullptr: none
    } cases[] = {
        {"pt1.pnt", "pt1.pnt"}, {"Pt1.pnt", "Pt1.pnt"}, {"pT1.PnT", "PT1.PNT"},
        {"OTHER", "other"},     {"PT2.PNT", nullptr},   {"PT1.PN", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const DirectoryEntry* entry = find_ignoring_case(segments, c.asked);
        if (c.found == nullptr) {
            EXPECT_EQ(entry, nullptr) << c.asked;
        } else {
            ASSERT_NE(entry, nullptr) << c.asked;
            EXPECT_EQ(entry->name, c.found) << c.asked;
        }
    }
}

}  // namespace
}  // namespace tallyrun
