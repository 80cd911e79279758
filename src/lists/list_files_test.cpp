#include "lists/list_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/reporter.h"
#include "platform/dos_file_name.h"
#include "platform/real_file_system.h"
#include "support/fake_file_system.h"
#include "support/fakes.h"
#include "support/fatal_code.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using test::TempDir;

// Three digits make a day number only up to a limit between 899 and 950, so ".950" has none though
// it is all digits. A skipped extension is BAK, BAT or one of certain letters with exactly two
// digits, in any letter case: ".Z2" and ".B28" both fail that. The dot is part of the extension,
// which is why "Z28" without it counts as neither.
TEST(ListExtensions, SkippedAndDayNumbered) {
    struct Case {
        const char* extension;
        bool skipped;
        int day;  // -1: none
    } cases[] = {
        {".123", false, 123}, {".000", false, 0},   {".899", false, 899}, {".950", false, -1}, {".12", false, -1},
        {".1234", false, -1}, {"", false, -1},      {".12a", false, -1},  {".BAK", true, -1},  {".bak", true, -1},
        {".Bat", true, -1},   {".BAKX", false, -1}, {".A23", true, -1},   {".j01", true, -1},  {".L99", true, -1},
        {".r00", true, -1},   {".S28", true, -1},   {".z28", true, -1},   {".B28", false, -1}, {".Z2", false, -1},
        {".ZA8", false, -1},  {".ZIP", false, -1},  {"Z28", false, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_skipped_extension(c.extension), c.skipped) << c.extension;
        // The result is optional because day 0 is a valid day: ".000" must give 0 and ".12"
        // nothing. Turning nothing into -1 keeps the two apart in the comparison.
        std::optional<int> day = list_day_number(c.extension);
        EXPECT_EQ(day.value_or(-1), c.day) << c.extension;
    }
}

// Lists the real directories in the opposite order, to show how the choice
// holds whatever order the directory gives.
class ReversedListings final : public FileReader {
public:
    DirectoryListing list_directory(const std::string& directory) override {
        DirectoryListing listing = real_.list_directory(directory);
        std::reverse(listing.entries.begin(), listing.entries.end());
        return listing;
    }
    PathInfo stat(const std::string& path) override { return real_.stat(path); }
    OpenedInput open_for_reading(const std::string& path) override { return real_.open_for_reading(path); }

private:
    RealFileSystem real_;
};

TEST(FindNewestList, ChoosesByDayNumberWithTheYearWrap) {
    struct Case {
        std::vector<std::string> files;
        const char* in_name_order;  // "" for not found
        const char* reversed;
    } cases[] = {
        {{"POINTPL.123", "POINTPL.130"}, "POINTPL.130", "POINTPL.130"},
        {{"POINTPL.004", "POINTPL.300"}, "POINTPL.004", "POINTPL.004"},
        {{"POINTPL.123", "POINTPL.306"}, "POINTPL.123", "POINTPL.306"},  // 183 apart: the first stays
        {{"POINTPL.123", "POINTPL.305"}, "POINTPL.305", "POINTPL.305"},
        {{"POINTPL.123", "POINTPL.307"}, "POINTPL.123", "POINTPL.123"},
        {{"POINTPL.012", "POINTPL.950"}, "POINTPL.012", "POINTPL.012"},
        {{"POINTPL.DOC", "POINTPL.TXT"}, "POINTPL.DOC", "POINTPL.TXT"},
        {{"POINTPL", "POINTPL.123", "POINTPL.TXT"}, "POINTPL.123", "POINTPL.123"},
        {{"POINTPL.123", "POINTPL.Z28"}, "POINTPL.123", "POINTPL.123"},
        {{"POINTPL.123", "POINTPL.BAK"}, "POINTPL.123", "POINTPL.123"},
        {{"POINTPL.123", "POINTPL.BAT"}, "POINTPL.123", "POINTPL.123"},
        {{"POINTPL.BAK", "POINTPL.TXT"}, "POINTPL.TXT", "POINTPL.TXT"},  // a skipped first match gives way
        {{"POINTPL.123", "POINTPL.A23", "POINTPL.Z24"}, "POINTPL.123", "POINTPL.123"},
        {{"POINTPL.BAK"}, "", ""},
        {{"POINTPL.BAT"}, "POINTPL.BAT", "POINTPL.BAT"},
        {{"POINTPL.Z28"}, "POINTPL.Z28", "POINTPL.Z28"},
        {{"pointpl.123", "pointpl.130"}, "pointpl.130", "pointpl.130"},
        {{"OTHER.123"}, "", ""},
    };
    for (const Case& c : cases) {
        // Each case gets a directory of its own, so files of an earlier case cannot take part in
        // the choice.
        TempDir dir;
        for (const std::string& file : c.files) {
            test::write_file(dir.file(file), "x\n");
        }
        test::make_directory(dir.file("POINTPL.999"));  // a directory is never a match
        RealFileSystem in_order;
        ReversedListings reversed;
        std::string label = c.files[0] + " ...";
        // A search that finds nothing must leave the caller's string as it was. The marker shows
        // this, since an empty string could also come from the search clearing it.
        std::string chosen = "untouched";
        EXPECT_EQ(find_newest_list(in_order, dir.path() + "POINTPL.???", chosen), *c.in_name_order != 0) << label;
        EXPECT_EQ(chosen, *c.in_name_order ? c.in_name_order : "untouched") << label;
        // The first search may have put a name here, which would hide a second search that sets
        // nothing.
        chosen = "untouched";
        EXPECT_EQ(find_newest_list(reversed, dir.path() + "POINTPL.???", chosen), *c.reversed != 0) << label;
        EXPECT_EQ(chosen, *c.reversed ? c.reversed : "untouched") << label;
    }
}

// Holds the directory tree and the fakes for the tests that go from a setting to a path.
// NodelistAgeTest builds on it and uses the same region28.130.
class ListFileTest : public testing::Test {
protected:
    // The names mix upper and lower case on purpose, as the settings in the tests are often
    // spelled the other way. In the top directory pointpl.130 is the newest of its series, and
    // pointpl.z29 must not displace it.
    void SetUp() override {
        test::write_file(dir.file("pointpl.123"), "x\n");
        test::write_file(dir.file("pointpl.130"), "x\n");
        test::write_file(dir.file("pointpl.z29"), "x\n");
        test::write_file(dir.file("region28.130"), "x\n");
        test::make_directory(dir.file("lists"));
        test::write_file(dir.file("lists/POINTPL.200"), "x\n");
        test::write_file(dir.file("lists/NET512.005"), "x\n");
        // A series and a directory of the same name.
        test::write_file(dir.file("nl.017"), "x\n");
        test::make_directory(dir.file("NL"));
        test::write_file(dir.file("NL/POINTPL.300"), "x\n");
        // A series of nothing but a backup, beside a directory.
        test::write_file(dir.file("old.bak"), "x\n");
        test::make_directory(dir.file("OLD"));
        test::write_file(dir.file("OLD/POINTPL.301"), "x\n");
    }

    // The path found for the setting, or "error N".
    std::string resolve(const std::string& setting, ErrorCode error_code = ERROR_POINTLIST_NOT_FOUND) {
        // find_list_file writes its result back into the setting, so it gets a copy and the
        // caller's text stays fit for the failure message.
        std::string value = setting;
        std::string path;
        // A zero code means that the search came back normally and path is set; a nonzero one is
        // the error that ended the run.
        if (int code = test::fatal_code([&] {
                path = find_list_file(fake.files, reporter, value, "POINTPL", LIST_WILDCARD_EXT, error_code);
            })) {
            return "error " + std::to_string(code);
        }
        // The path comes back twice, as the result and in the setting itself, and both must agree.
        EXPECT_EQ(path, value) << setting;
        return path;
    }

    TempDir dir;
    test::FakePlatform fake;
    // Must stay below fake, since members are built in the order they are declared and this one
    // takes its console and clock from it.
    Reporter reporter{fake.console, fake.clock};
};

TEST_F(ListFileTest, ResolvesEachFormOfTheSetting) {
    // The path ends in '/', so names are appended to it directly.
    const std::string d = dir.path();
    const std::string lists = d + "lists";
    struct Case {
        std::string setting;
        std::string found;
    } cases[] = {
        {d, d + "pointpl.130"},                  // a directory
        {d + "POINTPL", d + "pointpl.130"},      // directory and base name
        {d + "POINTPL.123", d + "pointpl.123"},  // a full name, even if not the newest
        {d + "POINTPL.1?3", d + "pointpl.123"},  // a wildcard with extension
        {d + "pointpl.12?", d + "pointpl.123"},
        {lists, lists + "/POINTPL.200"},  // a directory without its '/'
        {lists + "/", lists + "/POINTPL.200"},
        {lists + "/net512", lists + "/NET512.005"},
        {d + "NL", d + "nl.017"},  // a series wins over a directory of its name
        {d + "nl", d + "nl.017"},
        {d + "NL/", d + "NL/POINTPL.300"},  // unless the '/' says directory
        {d + "OLD", "error 16"},            // a backup is still a file of the series
        {d + "OLD/", d + "OLD/POINTPL.301"},
        {d + "LISTS/", d + "LISTS/POINTPL.200"},  // the directory kept as spelled
        {d + "POINTPL.124", "error 16"},
        {d + "nothing/", "error 16"},
        {d + "REGION28.130", d + "region28.130"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolve(c.setting), c.found) << c.setting;
    }
    // What is found is opened through the case-insensitive lookup.
    struct stat info {};
    // The path was kept as "LISTS/" while the directory was made as "lists", so the plain path
    // need not exist where letter case counts. stat gives 0 only if find_dos_file turned it into a
    // name that does.
    EXPECT_EQ(stat(find_dos_file(fake.files, d + "LISTS/POINTPL.200").c_str(), &info), 0);
}

// With no directory in the setting, the path found has none either and stays relative. A "." is
// treated as a directory without its '/', so it gets one and shows up in the result.
TEST_F(ListFileTest, AnEmptySettingSearchesTheWorkingDirectory) {
    test::ScopedWorkingDirectory here(dir.path());
    EXPECT_EQ(resolve(""), "pointpl.130");
    EXPECT_EQ(resolve("lists"), "lists/POINTPL.200");
    EXPECT_EQ(resolve("NL"), "nl.017");
    EXPECT_EQ(resolve("."), "./pointpl.130");
}

TEST_F(ListFileTest, NotFoundEndsTheRunWithTheGivenError) {
    EXPECT_EQ(resolve(dir.path() + "NONE", ERROR_POINTLIST_NOT_FOUND), "error 16");
    // Each names the pattern and directory searched, and the option.
    EXPECT_EQ(fake.console.text(), "Can't find a pointlist for input.\nNo file NONE.??? in " + dir.path() +
                                       " (letter case not counted); option p= names the list, its directory or "
                                       "its series.\nProcessing aborted.\n");
    // The console gathers the text of all runs, so it is emptied before the next message is
    // compared.
    fake.console.clear();
    EXPECT_EQ(resolve(dir.path() + "NONE", ERROR_NODELIST_NOT_FOUND), "error 17");
    EXPECT_EQ(fake.console.text(), "Cant find a nodelist segment for input.\nNo file NONE.??? in " + dir.path() +
                                       " (letter case not counted); option n= names the list, its directory or "
                                       "its series.\nProcessing aborted.\n");
    // A lone .BAK copy is there but never taken.
    fake.console.clear();
    test::write_file(dir.file("ONLY.BAK"), "");
    EXPECT_EQ(resolve(dir.path() + "ONLY", ERROR_NODELIST_NOT_FOUND), "error 17");
    EXPECT_EQ(fake.console.text(), "Cant find a nodelist segment for input.\nNo file ONLY.??? in " + dir.path() +
                                       " (letter case not counted) but a .BAK copy, which is never taken; option "
                                       "n= names the list, its directory or its series.\nProcessing aborted.\n");
}

// Lists a file that is not there, as when a segment vanishes between the
// search and the open.
class VanishingSegment final : public FileReader {
public:
    DirectoryListing list_directory(const std::string&) override {
        return {FileStatus::ok, {DirectoryEntry{"REGION28.123", FileKind::regular, 2, 0}}};
    }
    // An empty result for both stat and open, against a listing that says ok, makes the segment
    // known by name only.
    PathInfo stat(const std::string&) override { return {}; }
    OpenedInput open_for_reading(const std::string&) override { return {}; }
};

class NodelistAgeTest : public ListFileTest {
protected:
    // nodelist_is_old for a segment last changed age_seconds ago.
    bool old_at_age(long long age_seconds) {
        // The file time is set relative to the fake clock, so the age is exact to the second and
        // does not depend on when the test runs.
        test::set_file_time(dir.file("region28.130"), fake.clock.now_seconds() - age_seconds);
        // The name is set afresh for each call because nodelist_is_old replaces the directory with
        // the path of the segment it found.
        nodelist_name = dir.path();
        return nodelist_is_old(fake.files, fake.clock, reporter, nodelist_name);
    }

    std::string nodelist_name;
};

// The age plus 42200 seconds is cut to whole days, and more than 8 is old. At 735399 the sum is
// 777599, one second short of 9 days of 86400; at 735400 it is 777600, exactly 9.
TEST_F(NodelistAgeTest, OldAfterEightDaysRoundedWith42200Seconds) {
    EXPECT_FALSE(old_at_age(0));
    EXPECT_FALSE(old_at_age(735399));
    EXPECT_TRUE(old_at_age(735400));  // 8 days, 12 hours, 16 minutes, 40 seconds
    EXPECT_TRUE(old_at_age(400LL * 86400));
    EXPECT_FALSE(old_at_age(-30LL * 86400));  // a time ahead of the clock
    EXPECT_EQ(nodelist_name, dir.path() + "region28.130");
}

// The lists directory has no file of the REGION28 series, so the search itself fails with 17. With
// the vanishing segment the search succeeds and the failure comes afterwards, as 14.
TEST_F(NodelistAgeTest, MissingOrUnreadableSegmentEndsTheRun) {
    nodelist_name = dir.path() + "lists/";
    EXPECT_EQ(test::fatal_code([&] { nodelist_is_old(fake.files, fake.clock, reporter, nodelist_name); }), 17);

    VanishingSegment vanishing;
    nodelist_name = dir.path();
    EXPECT_EQ(test::fatal_code([&] { nodelist_is_old(vanishing, fake.clock, reporter, nodelist_name); }), 14);
    // The console is not cleared between the two runs, so both messages are expected here, one
    // after the other.
    EXPECT_EQ(fake.console.text(),
              "Cant find a nodelist segment for input.\nNo file REGION28.??? in " + dir.path() +
                  "lists/ (letter case not counted); option n= names the list, its directory or its series.\n"
                  "Processing aborted.\n"
                  "Error reading nodelist segment.\n" +
                  dir.path() + "REGION28.123 is there but cannot be read.\nProcessing aborted.\n");
}

TEST_F(NodelistAgeTest, ASegmentFoundButUnreadableEndsTheRunWithError14) {
    test::FakeFileSystem files;
    files.add_file("lists/REGION28.123", "x\n");
    files.make_unreadable("lists/REGION28.123");
    std::string name = "lists/";
    EXPECT_EQ(test::fatal_code([&] { nodelist_is_old(files, fake.clock, reporter, name); }), 14);
    // The path found is already in the name when the run ends, which is also the path that the
    // message gives.
    EXPECT_EQ(name, "lists/REGION28.123");
    EXPECT_EQ(fake.console.text(),
              "Error reading nodelist segment.\nlists/REGION28.123 is there but cannot be read.\n"
              "Processing aborted.\n");
}

}  // namespace
}  // namespace tallyrun
