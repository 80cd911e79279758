/*
 * Checks how point segment files become entries of the recent list, from the day arithmetic up to
 * the option word that starts a scan. The fixture sets a fake clock and builds an option setup on
 * the same fake platform, so that list, settings and console text can be compared after each step.
 * Some cases hand one name and date straight to note_recent_segment; others write files and go
 * through apply_option, which reads limit and pattern and then scans. The last groups use an
 * in-memory file system to provoke read errors, and check the parsing of the option word alone.
 */
#include "config/recent_segments.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "common/error_codes.h"
#include "config/options.h"
#include "support/fake_file_system.h"
#include "support/fakes.h"
#include "support/fatal_code.h"
#include "support/option_setup.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using test::TempDir;

// The recent scan as option E starts it for these records.
RecentScan scan_of(test::OptionSetup& options) {
    // Zone and limit come from the settings, so the tests set both before they call this.
    return {options.recent_list, options.reporter, options.settings.own_address.node_address.zone,
            options.settings.recent_max_age};
}

// Calendar seconds of noon on a local date, so that the file's local date
// is that day whatever the machine's time zone.
long long local_noon(int year, int month, int day) {
    // The fields of tm have their own origins: 18 December 2000 is tm_year 100, tm_mon 11, tm_mday
    // 18.
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    // A negative value makes mktime work out for itself whether daylight saving time holds on that
    // date.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

TEST(DayNumber, CountsFromTheFirstOfJanuary1980) {
    struct Case {
        // The year counts from 1980, so 20 is 2000. 1 March of year 0 is day 60, since January has
        // 31 days and February 1980 has 29.
        int year, month, day;
        // The last day of year 127 is 128 * 365 + 32 - 1 = 46751: every fourth year counts as a
        // leap year, 2100 among them.
        int expected;
    } cases[] = {
        {0, 1, 1, 0},         {0, 3, 1, 60},           {0, 2, 29, 59},     {1, 1, 1, 366},
        {1, 3, 1, 425},       {4, 1, 1, 1461},         {20, 12, 31, 7670}, {21, 1, 1, 7671},
        {127, 12, 31, 46751}, {-1, 1, 1, 65536 - 365},  // 1979 lies before day 0 and wraps
    };
    for (const Case& c : cases) {
        EXPECT_EQ(day_number(c.year, c.month, c.day), c.expected) << c.year << "-" << c.month << "-" << c.day;
    }
    // A month outside 1-12 must not read beyond the month table.
    day_number(5, 0, 1);
    // Neither result is compared, because the calls only have to come back.
    day_number(5, 15, 1);
}

class RecentSegmentsTest : public testing::Test {
protected:
    // Scans started by an option word measure ages against this clock: a file of 18 December 2000
    // is 14 days old, 13 to the end of the month and one more.
    void SetUp() override { fake.clock.set_local(LocalTime{2001, 1, 1, 9, 0, 0}); }

    // The same day as the clock in SetUp(), for the tests that pass the day number themselves
    // instead of having it taken from a clock.
    std::uint16_t today() { return day_number(2001 - 1980, 1, 1); }

    // One file of the pattern PNT?????.TXT (field 3, length 5).
    void note(const std::string& name, LocalTime modified) {
        // Start 3 counts from 0, so in PNT00123.TXT the field is the characters 3 to 7, "00123".
        note_recent_segment(scan_of(options), name, modified, 3, 5, today());
    }

    // Must stand before options, whose initializer uses it: members are built in the order of
    // their declaration.
    test::FakePlatform fake;
    test::OptionSetup options{fake};
};

// A file is too old as soon as its age reaches the limit: 14 days at limit 14 are reported, 13 are
// listed. The dates around the end of February check that leap days count, so 28 February to 1
// March 2000 is 2 days.
TEST_F(RecentSegmentsTest, AgesAgainstTheLimit) {
    struct Case {
        LocalTime today;
        LocalTime file;
        // Only 0 switches the limit off. A negative one is compared like any other: at -3 a file
        // dated two days ahead has age -2, which is not below -3, and is reported.
        std::int16_t limit;
        bool added;
        std::string report;
    } cases[] = {
        {{2001, 1, 1}, {2000, 12, 31}, 1, false, "Pointlist PNT00123.TXT for node 123 is 1 days old.\n"},
        {{2001, 1, 1}, {2000, 12, 31}, 2, true, ""},
        {{2000, 3, 1}, {2000, 2, 28}, 1, false, "Pointlist PNT00123.TXT for node 123 is 2 days old.\n"},
        {{2004, 3, 1}, {2004, 2, 29}, 1, false, "Pointlist PNT00123.TXT for node 123 is 1 days old.\n"},
        {{2004, 12, 31}, {2003, 12, 31}, 1, false, "Pointlist PNT00123.TXT for node 123 is 366 days old.\n"},
        {{2026, 6, 15}, {2026, 6, 1}, 14, false, "Pointlist PNT00123.TXT for node 123 is 14 days old.\n"},
        {{2026, 6, 15}, {2026, 6, 2}, 14, true, ""},
        {{2026, 6, 15}, {2026, 6, 15}, 1, true, ""},
        {{2026, 6, 15}, {2026, 6, 25}, 1, true, ""},  // dated in the future: negative age
        {{2026, 6, 15}, {1985, 1, 1}, 0, true, ""},   // no limit
        {{2026, 6, 15}, {2026, 6, 1}, -3, false, "Pointlist PNT00123.TXT for node 123 is 14 days old.\n"},
        {{2026, 6, 15}, {2026, 6, 17}, -3, false, "Pointlist PNT00123.TXT for node 123 is -2 days old.\n"},
    };
    for (const Case& c : cases) {
        fake.console.clear();
        // A new setup for each case starts with an empty list, so the count can only be 0 or 1;
        // the console is shared and has to be cleared.
        test::OptionSetup fresh{fake};
        fresh.settings.recent_max_age = c.limit;
        // LocalTime holds the full year while day_number counts from 1980, so 2026 goes in as 46.
        std::uint16_t now = day_number(c.today.year - 1980, c.today.month, c.today.day);
        note_recent_segment(scan_of(fresh), "PNT00123.TXT", c.file, 3, 5, now);
        EXPECT_EQ(fresh.recent_list.count(), c.added ? 1u : 0u) << c.report << c.file.year;
        EXPECT_EQ(fake.console.text(), c.report) << c.file.year << "-" << c.file.month;
    }
}

TEST_F(RecentSegmentsTest, TheNodeNumberField) {
    struct Case {
        std::string name;
        // Position, counted from 0, and width of the digits. A field counts only if all its
        // characters are digits within the name and the number fits 16 bits: 65535 is taken, 65536
        // is not.
        std::size_t start, length;
        bool added;
        std::uint16_t node;
    } cases[] = {
        {"PNT00123.TXT", 3, 5, true, 123},
        {"PNTX0123.TXT", 3, 5, false, 0},
        {"PNT12.TXT", 3, 5, false, 0},  // the dot stands in the field
        {"PNT123", 3, 5, false, 0},     // the name ends within the field
        {"NODE.045", 5, 3, true, 45},
        {"P065535.TXT", 1, 6, true, 65535},
        {"P000045.TXT", 1, 6, true, 45},
        {"P065536.TXT", 1, 6, false, 0},  // no node has that number
        {"P999999999999.TXT", 1, 12, false, 0},
        {"X", 5, 3, false, 0},
    };
    // Differs from the default zone 2, so that the comparison below shows the zone comes from the
    // own address.
    options.settings.own_address.node_address.zone = 3;
    for (const Case& c : cases) {
        // Emptying the vector directly does no harm here: the list is never sorted, so it has no
        // sorted keys that could go stale.
        options.recent_list.entries.clear();
        note_recent_segment(scan_of(options), c.name, LocalTime{2001, 1, 1}, c.start, c.length, today());
        // Has to stop the test on failure, as the next check reads entries[0].
        ASSERT_EQ(options.recent_list.count(), c.added ? 1u : 0u) << c.name;
        if (c.added) {
            // The net is entered as 0, which AddressList::complete() replaces by the default net.
            EXPECT_EQ(options.recent_list.entries[0], (NodeAddress{3, 0, c.node})) << c.name;
        }
    }
    // A name without a usable number is passed over silently; the message about age is for files
    // whose node is known.
    EXPECT_EQ(fake.console.text(), "");
}

TEST_F(RecentSegmentsTest, DatesThatCannotBeAgedAndALongList) {
    options.settings.recent_max_age = 5;
    // Months 0 and 13 give no age, so these files are neither listed nor reported as too old.
    note("PNT00001.TXT", LocalTime{2000, 0, 1});
    note("PNT00002.TXT", LocalTime{2000, 13, 1});
    EXPECT_EQ(options.recent_list.count(), 0u);
    EXPECT_EQ(fake.console.text(), "");

    // A list of 500 nodes still takes the next one and still reports the
    // files too old: no recent node is mailed for want of room.
    for (std::uint16_t node = 1000; node < 1500; ++node) {
        // Numbers from 1000 up keep clear of nodes 3 and 4, which are looked up below.
        options.recent_list.append({2, 0, node});
    }
    note("PNT00003.TXT", LocalTime{2001, 1, 1});
    // 1 January 1999 to 1 January 2001 is 365 + 366 = 731 days, far above the limit of 5.
    note("PNT00004.TXT", LocalTime{1999, 1, 1});
    EXPECT_EQ(options.recent_list.count(), 501u);
    EXPECT_TRUE(is_recent(options.recent_list, {2, 0, 3}));
    EXPECT_FALSE(is_recent(options.recent_list, {2, 0, 4}));
    EXPECT_EQ(fake.console.text(), "Pointlist PNT00004.TXT for node 4 is 731 days old.\n");
}

TEST_F(RecentSegmentsTest, ScansTheFilesOfThePattern) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("seg"));
    auto make = [&](const std::string& name, int y, int m, int d) {
        test::write_file(dir.file("seg/" + name), "");
        // Set after the write, which would otherwise leave the current time on the file.
        test::set_file_time(dir.file("seg/" + name), local_noon(y, m, d));
    };
    make("PNT00123.TXT", 2001, 1, 1);
    make("pnt00124.txt", 2000, 12, 18);  // 14 days
    make("PNT00125.TXT", 2000, 12, 19);  // 13 days
    make("PNTX0123.TXT", 2001, 1, 1);
    make("PNT12.TXT", 2001, 1, 1);
    make("PNT00126.MSG", 2001, 1, 1);
    // A directory whose name fits the pattern is no segment: node 127 appears in neither list
    // below.
    std::filesystem::create_directory(dir.file("seg/PNT00127.TXT"));

    // The directory is found whatever its letter case, like every name.
    EXPECT_EQ(apply_option(options.target(), "e=-14," + dir.file("SEG/PNT?????.TXT")), 0);
    // The limit in the word already holds for the scan that the same word starts, which is why
    // node 124 is missing from the list.
    EXPECT_EQ(options.settings.recent_max_age, 14);
    EXPECT_EQ(options.settings.recent_spec, dir.file("SEG/PNT?????.TXT"));
    EXPECT_EQ(options.recent_list.entries, (std::vector<NodeAddress>{{2, 0, 123}, {2, 0, 125}}));
    EXPECT_EQ(fake.console.text(), "Pointlist pnt00124.txt for node 124 is 14 days old.\n");

    // Every recent word scans anew; a node found twice is listed twice.
    fake.console.clear();
    // Age 0 lifts the limit, so node 124 is listed too. It comes after 125 because its name is in
    // lower case, which sorts behind upper case.
    EXPECT_EQ(apply_option(options.target(), "e=-0," + dir.file("seg/PNT?????.TXT")), 0);
    EXPECT_EQ(options.recent_list.entries,
              (std::vector<NodeAddress>{{2, 0, 123}, {2, 0, 125}, {2, 0, 123}, {2, 0, 125}, {2, 0, 124}}));
    EXPECT_EQ(fake.console.text(), "");
}

TEST_F(RecentSegmentsTest, AnAgeThatDoesNotFitScansWithTheLimitAsItWas) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("seg"));
    test::write_file(dir.file("seg/PT00123.TXT"), "");
    test::set_file_time(dir.file("seg/PT00123.TXT"), local_noon(2001, 1, 1));
    test::write_file(dir.file("seg/PT00124.TXT"), "");
    test::set_file_time(dir.file("seg/PT00124.TXT"), local_noon(2000, 12, 18));  // 14 days

    options.settings.recent_max_age = 14;
    // 40000 does not fit a signed 16-bit number, so the scan runs with 14. The question marks give
    // the place of the number, here from character 2.
    EXPECT_EQ(apply_option(options.target(), "e=-40000," + dir.file("seg/PT?????.TXT")), 0);
    EXPECT_EQ(options.settings.recent_max_age, 14);
    EXPECT_EQ(options.recent_list.entries, (std::vector<NodeAddress>{{2, 0, 123}}));
    EXPECT_EQ(fake.console.text(), "Pointlist PT00124.TXT for node 124 is 14 days old.\n");
}

TEST_F(RecentSegmentsTest, TheFilesTooOldAreReportedTogetherInTheirOrder) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("seg"));
    // Measured from 1 January 2001 the ages are 61, 0, 31 and 31 days. The recent file stands
    // between old ones, and it must not split the report.
    const struct {
        const char* name;
        LocalTime date;
    } files[] = {{"PT00121.TXT", {2000, 11, 1}},
                 {"PT00122.TXT", {2001, 1, 1}},
                 {"PT00123.TXT", {2000, 12, 1}},
                 {"PT00124.TXT", {2000, 12, 1}}};  // the same second as the one before
    for (const auto& f : files) {
        test::write_file(dir.file(std::string("seg/") + f.name), "");
        test::set_file_time(dir.file(std::string("seg/") + f.name), local_noon(f.date.year, f.date.month, f.date.day));
    }
    EXPECT_EQ(apply_option(options.target(), "e=-14," + dir.file("seg/PT?????.TXT")), 0);
    EXPECT_EQ(options.recent_list.entries, (std::vector<NodeAddress>{{2, 0, 122}}));
    EXPECT_EQ(fake.console.text(),
              "Pointlist PT00121.TXT for node 121 is 61 days old.\n"
              "Pointlist PT00123.TXT for node 123 is 31 days old.\n"
              "Pointlist PT00124.TXT for node 124 is 31 days old.\n");
    // The messages are gathered during the scan and written at its end.
    EXPECT_EQ(fake.console.writes(), 1u) << "one write for the scan, not one a file";
}

TEST_F(RecentSegmentsTest, NothingToScan) {
    TempDir dir;
    // This file exists, so the first call finds nothing only because its pattern has no '?' to
    // mark a number.
    test::write_file(dir.file("NODELIST.TXT"), "");
    const RecentScan scan = scan_of(options);
    scan_recent_segments(scan, fake.files, fake.clock, dir.file("NODELIST.TXT"));  // no '?' in the name
    scan_recent_segments(scan, fake.files, fake.clock, dir.file("???"));           // '?' only in the directory
    // A directory that does not exist is no error, unlike one that exists but cannot be listed.
    scan_recent_segments(scan, fake.files, fake.clock, dir.file("missing/PNT?????.TXT"));
    scan_recent_segments(scan, fake.files, fake.clock, "");
    EXPECT_EQ(options.recent_list.count(), 0u);
    EXPECT_EQ(fake.console.text(), "");
}

TEST(RecentSegmentsOnFakeDisk, ADirectoryThatIsThereButCannotBeListedIsError14) {
    test::FakeFileSystem files;
    files.add_file("seg/PNT00123.TXT", "");
    files.make_unreadable("seg");
    test::FakePlatform fake(files);
    test::OptionSetup options{fake};
    // fatal_code hands back the code with which the call ended the run.
    EXPECT_EQ(test::fatal_code([&] { apply_option(options.target(), "e=-14,seg/PNT?????.TXT"); }),
              ERROR_READING_NODELIST);
    EXPECT_EQ(fake.console.text(), "Error reading nodelist segment.\nProcessing aborted.\n");
    EXPECT_EQ(options.recent_list.count(), 0u);
}

// A file of the pattern whose date cannot be taken (its directory may be
// listed but not entered, or an I/O error) may be recent: passed over, its
// node would be mailed. Names of other patterns do not matter.
TEST(RecentSegmentsOnFakeDisk, AFileThatCannotBeLookedAtIsError14) {
    test::FakeFileSystem files;
    files.add_file("seg/PNT00123.TXT", "");
    files.add_unknown("seg/PNT00124.TXT");
    files.add_unknown("seg/OTHER.TXT");
    test::FakePlatform fake(files);
    test::OptionSetup options{fake};
    // Both files of unknown date are outside this pattern, so the scan succeeds.
    EXPECT_EQ(apply_option(options.target(), "e=-0,seg/PNT???.TXT"), 0);  // no match: 124 has five digits
    // Even without an age limit the date has to be known.
    EXPECT_EQ(test::fatal_code([&] { apply_option(options.target(), "e=-0,seg/PNT?????.TXT"); }),
              ERROR_READING_NODELIST);
    EXPECT_EQ(fake.console.text(),
              "Error reading nodelist segment.\nseg/PNT00124.TXT cannot be looked at: its date is not known.\n"
              "Processing aborted.\n");
}

TEST_F(RecentSegmentsTest, ReadingTheRecentForm) {
    struct Case {
        std::string word;
        // 0 when the word was accepted, otherwise the character at which it was refused.
        char result;
        std::int16_t age;
        // The pattern runs from the comma to the first blank or tab; an empty one leaves the
        // setting alone. It may have 79 characters: an 80th refuses the whole word, and the age
        // stays as it was too.
        std::string pattern;
    } cases[] = {
        {"e=-14,/seg/PNT?????.TXT", 0, 14, "/seg/PNT?????.TXT"},
        {"e=-14,/seg/NODE.??? trailing words", 0, 14, "/seg/NODE.???"},
        {"e=- 7,/seg/A.???\tx", 0, 7, "/seg/A.???"},
        {"e=--5,/seg/B.???", 0, -5, "/seg/B.???"},
        {"e=-14", 0, 14, "/old/OLD.???"},  // the pattern keeps its value
        {"e=-14, /seg/C.???", 0, 14, "/old/OLD.???"},
        {"e=-x,/seg/D.???", 0, 3, "/old/OLD.???"},  // nothing after an unreadable age
        {"e=-", 0, 3, "/old/OLD.???"},
        {"e=-32767,/seg/E.???", 0, 32767, "/seg/E.???"},
        {"e=--32768,/seg/E.???", 0, -32768, "/seg/E.???"},
        // An age beyond a signed 16-bit number would wrap into another
        // limit: the limit stays, the pattern is taken all the same.
        {"e=-32768,/seg/E.???", 0, 3, "/seg/E.???"},
        {"e=--32769,/seg/E.???", 0, 3, "/seg/E.???"},
        {"e=-40000,PT?.TXT", 0, 3, "PT?.TXT"},
        {"e=--40000,PT?.TXT", 0, 3, "PT?.TXT"},
        {"e=-99999999999999999999,/seg/F.???", 0, 3, "/seg/F.???"},
        {"e=-40000", 0, 3, "/old/OLD.???"},
        {"e=-40000x,/seg/G.???", 0, 3, "/old/OLD.???"},  // no ',' behind the digits
        {"e=-1," + std::string(79, 'p'), 0, 1, std::string(79, 'p')},
        {"e=-1," + std::string(79, 'p') + "Q", 'Q', 3, "/old/OLD.???"},
    };
    for (const Case& c : cases) {
        test::OptionSetup fresh{fake};
        // No word in the table gives age 3 or this old pattern, so finding them afterwards proves
        // that the setting was left alone.
        fresh.settings.recent_max_age = 3;
        fresh.settings.recent_spec = "/old/OLD.???";
        EXPECT_EQ(apply_option(fresh.target(), c.word), c.result) << c.word;
        EXPECT_EQ(fresh.settings.recent_max_age, c.age) << c.word;
        EXPECT_EQ(fresh.settings.recent_spec, c.pattern) << c.word;
    }
}

}  // namespace
}  // namespace tallyrun
