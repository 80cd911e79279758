/*
 * Checks the wildcard filter and the two letter-case-blind lookups on directory listings built in
 * memory, so no disk is touched. The wildcard cases and a first set of lookups have their answers
 * written out. After that the index is held against find_ignoring_case() on the same listing, and
 * for the byte values both are held against a plain loop. Lookup answers are compared as pointers
 * into the listing, so an entry that merely folds alike does not pass for the right one.
 * listing_of() supplies the name order on which the choice among such entries rests.
 */
#include "platform/listing_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tallyrun {
namespace {

// Sorts by byte value, so capitals come before small letters, with '_' between them. This order is
// what "first in name order" means in the tests below.
DirectoryListing listing_of(std::vector<std::pair<std::string, FileKind>> names) {
    std::sort(names.begin(), names.end());
    DirectoryListing listing;
    listing.status = FileStatus::ok;
    for (auto& [name, kind] : names) {
        listing.entries.push_back(DirectoryEntry{name, kind, 0, 0});
    }
    return listing;
}

// Keeps the order of the entries, so that comparing the names checks their order too.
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
        {"12.MSG", K::regular},
        {"1.msg", K::regular},
        {"1000.MSG", K::regular},
        {"A.MSG", K::regular},
        {".7.MSG", K::regular},
        {"5.MSG", K::directory},
        {"6.MSG", K::other},
        {"notes.txt", K::regular},
        {"README", K::regular},
        {".profile", K::regular},
        {"pt0056.txt", K::regular},
    });
    using Names = std::vector<std::string>;
    // "1000.MSG" stands before "12.MSG" because '0' sorts below '2'; names are not ordered as
    // numbers. "*.*" also takes README, which has no dot, while "*" takes only README. "6.MSG"
    // fits by name but is no regular file.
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
    // No entry is spelled "pT1.PnT", and of the three that fold alike "PT1.PNT" comes first, as
    // 'P' and 'T' sort below 'p' and 't'. "OTHER" finds a directory: unlike the wildcard filter,
    // the lookup does not look at the kind.
    const struct {
        const char* asked;
        const char* found;  // nullptr: none
    } cases[] = {
        {"pt1.pnt", "pt1.pnt"}, {"Pt1.pnt", "Pt1.pnt"}, {"pT1.PnT", "PT1.PNT"}, {"OTHER", "other"},
        {"PT2.PNT", nullptr},   {"PT1.PN", nullptr},    {"", nullptr},
    };
    const IgnoringCaseIndex index(segments);
    for (const auto& c : cases) {
        const DirectoryEntry* entry = find_ignoring_case(segments, c.asked);
        if (c.found == nullptr) {
            EXPECT_EQ(entry, nullptr) << c.asked;
        } else {
            ASSERT_NE(entry, nullptr) << c.asked;
            EXPECT_EQ(entry->name, c.found) << c.asked;
        }
        EXPECT_EQ(index.find(c.asked), entry) << c.asked;
    }
}

TEST(IgnoringCaseIndex, AnswersAsFindIgnoringCaseDoes) {
    // Names that fold alike, prefixes of one another, bytes above 127 and
    // punctuation that sorts between the letters' two cases; the same
    // without lower-case names (searched as they stand), and those out of
    // name order.
    const auto regular = [](std::initializer_list<const char*> list) {
        std::vector<std::pair<std::string, FileKind>> names;
        for (const char* name : list) {
            names.emplace_back(name, FileKind::regular);
        }
        return names;
    };
    DirectoryListing unsorted = listing_of(regular({"PT0002.PNT", "PT0001.PNT", "A_B", "PT000", ""}));
    // Now "PT0002.PNT" stands first and the empty name last.
    std::reverse(unsorted.entries.begin(), unsorted.entries.end());
    const DirectoryListing listings[] = {
        listing_of(regular({"PT0001.PNT", "pt0001.pnt", "Pt0001.Pnt", "PT0002.PNT", "pt0003.pnt", "PT000",
                            "PT0001.PNT.BAK", "a_b", "A_B", "a[b", "A^B", "A@B", "\xC4.TXT", "\xE4.txt", "", "."})),
        listing_of(regular({"PT0001.PNT", "PT0002.PNT", "PT000", "PT0001.PNT.BAK", "A_B", "A[B", "A^B", "\xC4.TXT",
                            "\xE4.TXT", "", "."})),
        unsorted,
    };
    for (const DirectoryListing& listing : listings) {
        const IgnoringCaseIndex index(listing);
        // '`' and '{' lie 32 above '@' and '[', just as far as a small letter lies above its
        // capital. A fold that merely cleared that bit would take "a`b" for "A@B". The bytes C4
        // and E4 are the same distance apart and must stay distinct too.
        for (const char* asked : {"PT0001.PNT",     "pt0001.PNT", "pT0001.pNT", "Pt0001.Pnt", "PT0002.pnt",
                                  "PT0003.PNT",     "PT0004.PNT", "PT000",      "pt000",      "PT00",
                                  "PT0001.PNT.bak", "A_B",        "a_B",        "A[B",        "a^b",
                                  "a`b",            "a{b",        "\xC4.TXT",   "\xE4.TXT",   "",
                                  ".",              "ZZZ"}) {
            EXPECT_EQ(index.find(asked), find_ignoring_case(listing, asked)) << asked;
        }
    }
    // The temporary listing lives until the end of the full expression, so the reference that the
    // index keeps is still valid while find() runs.
    EXPECT_EQ(IgnoringCaseIndex(DirectoryListing{}).find("PT0001.PNT"), nullptr);
}

TEST(IgnoringCaseIndex, FoldsOnlyAToZWhereverTheByteStands) {
    // Every byte value in a short name, in the first eight bytes of a long
    // one and in its last eight; each asked as it is, upper-cased and
    // lower-cased, against a plain byte-by-byte reference.
    using Change = char (*)(unsigned char);
    // The two cases of an ASCII letter lie 32 apart ('A' is 65, 'a' is 97). Other bytes pass
    // unchanged, whatever the locale, which toupper() would not promise.
    const Change upper = [](unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : char(c); };
    const Change lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : char(c); };
    std::vector<std::pair<std::string, FileKind>> names;
    std::vector<std::string> asked;
    for (int byte = 1; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        // The names are 2, 9 and 13 bytes long, with the changing byte at index 0, 3 and 9. In the
        // longest, index 9 is past the first eight bytes and within the last eight (5 to 12).
        for (const std::string& name : {std::string(1, c) + "b", "PT0" + std::string(1, c) + "7.PNT",
                                        "LONGNAMES" + std::string(1, c) + "TXT"}) {
            names.emplace_back(name, FileKind::regular);
            for (const Change change : {upper, lower}) {
                std::string other = name;
                for (char& d : other) {
                    d = change(static_cast<unsigned char>(d));
                }
                asked.push_back(other);
            }
        }
    }
    const DirectoryListing listing = listing_of(names);
    const IgnoringCaseIndex index(listing);
    const auto folded = [&](std::string name) {
        for (char& d : name) {
            d = upper(static_cast<unsigned char>(d));
        }
        return name;
    };
    for (const std::string& name : asked) {
        const DirectoryEntry* expected = nullptr;
        // An exact name ends the scan and replaces a fold-alike one found earlier; a fold-alike
        // one is kept only while there is no answer yet. Asked for "ab", the loop notes "Ab" first
        // and then ends at "ab"; asked for "AB", it stays with "Ab".
        for (const DirectoryEntry& entry : listing.entries) {
            if (entry.name == name) {
                expected = &entry;
                break;
            }
            if (expected == nullptr && folded(entry.name) == folded(name)) {
                expected = &entry;
            }
        }
        EXPECT_EQ(find_ignoring_case(listing, name), expected) << name;
        EXPECT_EQ(index.find(name), expected) << name;
    }
}

TEST(IgnoringCaseIndex, FindsEveryNameOfALargeDirectory) {
    // Enough names for the table's chains of slots to run into one another
    // and round its end; every third node has its file in lower case too.
    std::vector<std::pair<std::string, FileKind>> names;
    std::vector<std::string> asked;
    // The 1500 even nodes get the capital spelling and the 1000 multiples of three the other, 500
    // of them both, which makes 2500 entries. Node 1 has neither, so asking for it tries a miss;
    // node 3 is found only by folding when asked in capitals.
    for (int node = 0; node < 3000; ++node) {
        std::string name = "PT" + std::to_string(10000 + node) + ".PNT";
        asked.push_back(name);
        if (node % 2 == 0) {
            names.emplace_back(name, FileKind::regular);
        }
        if (node % 3 == 0) {
            // Changing the P's alone turns "PT10003.PNT" into "pT10003.pNT", which folds like the
            // first spelling but sorts after it.
            std::transform(name.begin(), name.end(), name.begin(), [](char c) { return c == 'P' ? 'p' : c; });
            names.emplace_back(name, FileKind::regular);
            asked.push_back(name);
        }
    }
    const DirectoryListing listing = listing_of(names);
    const IgnoringCaseIndex index(listing);
    for (const std::string& name : asked) {
        EXPECT_EQ(index.find(name), find_ignoring_case(listing, name)) << name;
    }
}

}  // namespace
}  // namespace tallyrun
