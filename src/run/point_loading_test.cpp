#include "run/point_loading.h"

#include <gtest/gtest.h>

#include <string>

#include "common/error_codes.h"
#include "lists/point_table.h"
#include "run/run_state.h"
#include "support/fake_file_system.h"
#include "support/fakes.h"
#include "support/fatal_code.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

constexpr std::uint32_t ROOM_FOR_2000 = POINT_MEMORY_RESERVE + 2000 * POINT_ENTRY_SIZE;
constexpr std::uint32_t ROOM_FOR_12000 = POINT_MEMORY_RESERVE + 12000 * POINT_ENTRY_SIZE;

// count point lines, for node 34 of net 512, points count down to 1.
std::string point_lines(int count) {
    std::string text;
    for (int point = count; point >= 1; --point) {
        text += "Some, Point  2:512/34." + std::to_string(point) + "\r\n";
    }
    return text;
}

class PointLoadingTest : public testing::Test {
protected:
    // Loads the pointlist with the given free memory; the fatal error code,
    // or 0 when the run goes on.
    int load(const std::string& pointlist, std::uint32_t free_bytes) { return load(run, pointlist, free_bytes); }
    // The same for a run of the caller's (a fresh exit code for each case).
    int load(RunState& state, const std::string& pointlist, std::uint32_t free_bytes) {
        test::write_file(dir.file("pointpl.123"), pointlist);
        fake.memory.set(free_bytes);
        state.settings.pointlist_name = dir.path();
        return test::fatal_code([&] { load_point_table(state); });
    }

    std::string reading_lines(int points) const {
        return "Reading pointlist: " + dir.path() + "pointpl.123\n" + std::to_string(points) +
               " Points read.\nSorting points.\n";
    }

    test::TempDir dir;
    test::FakePlatform fake;
    RunState run{fake.platform};
};

TEST_F(PointLoadingTest, AnnouncesTheCapacityFromTheFreeMemory) {
    struct Case {
        std::uint32_t free_bytes;
        std::string memory_line;
        std::size_t capacity;
    } cases[] = {
        {ROOM_FOR_2000, "\nMemory for 2000 points.\n", 2000},
        {ROOM_FOR_12000, "\nMemory for 12000 points.\n", 12000},
        {ROOM_FOR_12000 + POINT_ENTRY_SIZE, "\nPlenty of memory for 12000 points.\n", 12000},
    };
    for (const Case& c : cases) {
        fake.console.clear();
        // The last line has no line end and still counts.
        EXPECT_EQ(load("Rizad, Zive  2:512/34.5\r\nOther, One  1:2/3.4", c.free_bytes), 0);
        EXPECT_EQ(fake.console.text(), c.memory_line + reading_lines(2)) << c.free_bytes;
        EXPECT_EQ(run.point_table.records.size(), c.capacity);
        EXPECT_EQ(run.points_read, 2);
        EXPECT_EQ(run.reporter.exit_code(), 0);
    }
}

TEST_F(PointLoadingTest, ShortMemoryEndsTheRun) {
    EXPECT_EQ(load(point_lines(1), ROOM_FOR_2000 - 1), 99);
    EXPECT_EQ(fake.console.text(), "Not enough memory.\nProcessing aborted.\n");
}

TEST_F(PointLoadingTest, ReadsAndSortsThePoints) {
    EXPECT_EQ(load("; list\n" + point_lines(3) + "Bad, Line  2:512/34\nFirst, Zone  1:9/9.9\n", ROOM_FOR_2000), 0);
    ASSERT_EQ(run.points_read, 4);
    EXPECT_EQ(run.point_table.count, 4u);
    EXPECT_EQ(std::string(point_at(run.point_table, 0).name), "First, Zone_");
    EXPECT_EQ(point_at(run.point_table, 1).point, 1);
    EXPECT_EQ(point_at(run.point_table, 3).point, 3);
    EXPECT_EQ(run.reporter.exit_code(), 5);
}

TEST_F(PointLoadingTest, AFullTableStopsReadingWithExitCode1) {
    const std::string warning = "Warning: Not enough memory, not all points read!\n";
    EXPECT_EQ(load(point_lines(2001), ROOM_FOR_2000), 0);
    EXPECT_EQ(fake.console.text(), "\nMemory for 2000 points.\nReading pointlist: " + dir.path() + "pointpl.123\n" +
                                       warning + "2000 Points read.\nSorting points.\n");
    EXPECT_EQ(run.points_read, 2000);
    EXPECT_EQ(run.reporter.exit_code(), 1);
    // The first 2000 lines are in, sorted: points 2001 down to 2.
    EXPECT_EQ(point_at(run.point_table, 0).point, 2);
    EXPECT_EQ(point_at(run.point_table, 1999).point, 2001);
}

TEST_F(PointLoadingTest, AFullTableWarnsOnlyWhenAFurtherPointFollows) {
    const std::string warning = "Warning: Not enough memory, not all points read!\n";
    const std::string rejected = "Line number 2001 : Error in number.\nBad, Line  2:512/34 \n" + std::string(19, ' ') +
                                 "^\nOffending line skipped\n";
    struct Case {
        std::string after;  // what follows the 2000 points that fill the table
        std::string reports;
        int exit_code;
    } cases[] = {
        {"", "", 0},
        {"; end of list\r\n;\r\n", "", 0},
        {"Last, One  2:512/35.1", warning, 1},  // a last line without line end counts
        {"Bad, Line  2:512/34\r\n", rejected, 5},
        {"Bad, Line  2:512/34\r\n; comment\r\nLast, One  2:512/35.1\r\n", rejected + warning, 5},
    };
    for (const Case& c : cases) {
        fake.console.clear();
        RunState fresh{fake.platform};
        EXPECT_EQ(load(fresh, point_lines(2000) + c.after, ROOM_FOR_2000), 0) << c.after;
        EXPECT_EQ(fake.console.text(), "\nMemory for 2000 points.\nReading pointlist: " + dir.path() + "pointpl.123\n" +
                                           c.reports + "2000 Points read.\nSorting points.\n")
            << c.after;
        EXPECT_EQ(fresh.points_read, 2000) << c.after;
        EXPECT_EQ(fresh.reporter.exit_code(), c.exit_code) << c.after;
        // The point looked for beyond the table is stored nowhere.
        EXPECT_EQ(point_at(fresh.point_table, 0).point, 1) << c.after;
        EXPECT_EQ(point_at(fresh.point_table, 1999).point, 2000) << c.after;
        EXPECT_EQ(point_at(fresh.point_table, 1999).node, 34) << c.after;
    }
}

TEST_F(PointLoadingTest, ASkippedLineOutranksAFullTable) {
    EXPECT_EQ(load("Bad, Line  2:512/34.0\n" + point_lines(2001), ROOM_FOR_2000), 0);
    EXPECT_EQ(run.points_read, 2000);
    EXPECT_EQ(run.reporter.exit_code(), 5);
}

// A pointlist that cannot be read to its end ends the run with error 15
// before any point is used, wherever the read fails: in a point line, in a
// line being skipped, beyond a full table.
TEST(PointLoadingOnFakeDisk, AReadThatFailsIsError15NeverTheEndOfTheList) {
    const std::string list = point_lines(2001);
    const std::size_t line = std::string("Some, Point  2:512/34.2001\r\n").size();  // the first 1000
    struct Case {
        const char* what;
        std::string bytes;
        test::FakeFileSystem::Reads reads;
        std::string reports;  // between the first line and the failure
    } cases[] = {
        {"the first read", list, {0, 1, std::nullopt}, ""},
        {"in a later buffer", list, {0, 2, std::nullopt}, ""},
        {"within a point line", list, {0, 0, 100 * line + 15}, ""},
        {"in a line being skipped",
         "Bad, Line  2:512/34.0 and a long rest of the line\r\n" + list,
         {0, 0, 40},
         "Line number 1 : Error in number.\nBad, Line  2:512/34.0 and a long rest of \n" + std::string(20, ' ') +
             "^\nOffending line skipped\n"},
        {"beyond a full table", list, {0, 0, list.rfind("Some") + 3}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::FakeFileSystem files;
        files.add_file("POINTPL.123", c.bytes);
        files.set_reads("POINTPL.123", c.reads);
        test::FakePlatform fake(files);
        fake.memory.set(ROOM_FOR_2000);
        RunState run{fake.platform};
        EXPECT_EQ(test::fatal_code([&] { load_point_table(run); }), ERROR_OPENING_POINTLIST);
        EXPECT_EQ(fake.console.text(), "\nMemory for 2000 points.\nReading pointlist: POINTPL.123\n" + c.reports +
                                           "Error opening input point list.\nPOINTPL.123 cannot be read to its "
                                           "end: the read failed.\nProcessing aborted.\n");
    }
}

// The run hands the reader its own zone, for Boss addresses without one,
// and the zone the walk starts in, for points under their node's line.
TEST_F(PointLoadingTest, NodelistFormPointsTakeTheOwnZoneAndTheWalksZone) {
    run.settings.own_address.node_address.zone = 3;
    run.settings.walk_zone = 4;
    EXPECT_EQ(load("Boss,512/34\r\nPoint,1,A,B,Ann_Ek\r\nHost,600,A,B,C\r\n,7,A,B,C\r\nPoint,2,A,B,Bo_Ek\r\n"
                   "Ek, Cy  512/34.3\r\n",
                   ROOM_FOR_2000),
              0);
    ASSERT_EQ(run.points_read, 3);
    struct Expected {
        std::uint16_t zone, net, node, point;
        const char* name;
    } expected[] = {{2, 512, 34, 3, "Ek, Cy_"}, {3, 512, 34, 1, "Ann_Ek"}, {4, 600, 7, 2, "Bo_Ek"}};
    for (std::size_t k = 0; k < 3; ++k) {
        const PointEntry& entry = point_at(run.point_table, k);
        EXPECT_EQ(entry.zone, expected[k].zone) << k;
        EXPECT_EQ(entry.net, expected[k].net) << k;
        EXPECT_EQ(entry.node, expected[k].node) << k;
        EXPECT_EQ(entry.point, expected[k].point) << k;
        EXPECT_EQ(std::string(entry.name), expected[k].name) << k;
    }
    EXPECT_EQ(run.reporter.exit_code(), 0);
}

// A list that yields no point from lines that are there (rejected, or run
// on into one record that the file ends in) is not understood: the run
// ends before any node is told it has no points; so is a list of node
// lines without a point, which is a nodelist. A list of comments, blank
// lines or Boss lines alone is read as empty.
TEST_F(PointLoadingTest, NoPointFromTheLinesThereIsError30) {
    const std::string not_understood = "Pointlist not understood: no line of it could be read as a point.\n";
    const std::string nodelist = " looks like a nodelist: it holds node lines and not one point.\n";
    auto rejected = [](const std::string& echo, int column, int line) {
        return "Line number " + std::to_string(line) + " : Error in number.\n" + echo + " \n" +
               std::string(column - 1, ' ') + "^\nOffending line skipped\n";
    };
    struct Case {
        const char* label;
        std::string pointlist;
        int fatal_code;
        std::string reports;      // between the reading line and "0 Points read."
        int exit_code;            // of a run that goes on
        std::string detail = "";  // after the path, between the error and "Processing aborted."
    } cases[] = {
        {"a name-form line without its point", "; list\nBad, Line  2:512/34\n", 30, rejected("Bad, Line  2:512/34", 20, 2),
         0},
        {"nodelist-form lines without a point", "Boss,2:512/34\r\nPoint,0,A,B,C\r\nPoint,1,A,B\r\n", 30,
         rejected("Point,0,A,B,C", 7, 2) + rejected("Point,1,A,B", 12, 3), 0},
        {"lines that run on into one record to the end", "; list\r\nOber Karel 2:2801/1.1\r\n", 30, "", 0},
        {"a name without its address at the end", "Ober, Karel\r\n", 30, "", 0},
        {"comment lines only", ";\r\n; no points yet\r\n", 0, "", 0},
        {"blank lines only", "\r\n \r\n\t\r\n", 0, "", 0},
        {"an empty file", "", 0, "", 0},
        {"Boss lines only", "Boss,2:512/34\n;\nBoss,2:512/35\n", 0, "", 0},
        {"Boss and node lines only", "Boss,2:512/34\nHost,512,A,B,C\n,34,A,B,C\n", 30, "", 0, nodelist},
        {"a nodelist segment", "Host,512,A,B,C,-Unpublished-,300\r\nPvt,1,A,B,C,-Unpublished-,300\r\n", 30, "", 0,
         nodelist},
        {"one point among rejected lines", "Bad, Line  2:512/34\nBoss,2:512/34\nPoint,1,A,B,Ann\n", 0,
         rejected("Bad, Line  2:512/34", 20, 1), 5},
    };
    for (const Case& c : cases) {
        fake.console.clear();
        RunState fresh{fake.platform};
        EXPECT_EQ(load(fresh, c.pointlist, ROOM_FOR_2000), c.fatal_code) << c.label;
        const int points = c.fatal_code == 0 && c.exit_code == 5 ? 1 : 0;
        std::string expected = "\nMemory for 2000 points.\nReading pointlist: " + dir.path() + "pointpl.123\n" +
                               c.reports + std::to_string(points) + " Points read.\n";
        if (c.fatal_code == 0) {
            expected += "Sorting points.\n";
        } else {
            expected += not_understood + (c.detail.empty() ? "" : dir.path() + "pointpl.123" + c.detail) +
                        "Processing aborted.\n";
        }
        EXPECT_EQ(fake.console.text(), expected) << c.label;
        if (c.fatal_code == 0) {
            EXPECT_EQ(fresh.points_read, points) << c.label;
            EXPECT_EQ(fresh.reporter.exit_code(), c.exit_code) << c.label;
        }
    }
}

// Read with its CRs dropped, a list whose lines end in CR alone is one
// line: here one point of the two, the other node told it has none.
TEST_F(PointLoadingTest, APointlistWhoseLinesEndInCrAloneIsError30) {
    EXPECT_EQ(load(run, "; list\rAnna, Ober  2:2801/1.1\rKarel, Ober  2:2801/2.1\r", ROOM_FOR_2000), 30);
    EXPECT_EQ(fake.console.text(), "\nMemory for 2000 points.\nReading pointlist: " + dir.path() +
                                       "pointpl.123\nPointlist not understood: no line of it could be read as a "
                                       "point.\n" +
                                       dir.path() +
                                       "pointpl.123 has lines that end in CR alone; give it CR LF or LF line "
                                       "ends.\nProcessing aborted.\n");
}

TEST_F(PointLoadingTest, MissingPointlistIsError16) {
    fake.memory.set(ROOM_FOR_2000);
    run.settings.pointlist_name = dir.path() + "nothing/";
    EXPECT_EQ(test::fatal_code([&] { load_point_table(run); }), 16);
    EXPECT_EQ(fake.console.text(),
              "\nMemory for 2000 points.\nCan't find a pointlist for input.\nNo file POINTPL.??? in " + dir.path() +
                  "nothing/ (letter case not counted); option p= names the list, its directory or its "
                  "series.\nProcessing aborted.\n");
}

}  // namespace
}  // namespace tallyrun
