/*
 * Checks, with GoogleTest, how a node number is written into a file name pattern and how the
 * points of a quoted file are counted. The name tests use both the one-shot function and a namer
 * kept over several nodes, which reuses one result. The counting tests feed lines in file order to
 * a fresh counter, since what a line counts for depends on the marks met before it.
 */
#include "walk/segment_file.h"

#include <gtest/gtest.h>

#include <vector>

namespace tallyrun {
namespace {

TEST(SegmentFileName, PutsTheNodeNumberIntoTheFirstRunOfQuestionMarks) {
    struct Case {
        const char* pattern;
        std::uint16_t node;
        const char* name;
        bool fits;
        // Depends on the pattern alone: true for 12345 as well, where fits is false.
        bool place;  // has_node_number_place
    } cases[] = {
        {"PT????.TXT", 56, "PT0056.TXT", true, true},
        {"PT????.TXT", 9999, "PT9999.TXT", true, true},
        {"PT????.TXT", 12345, "PT????.TXT", false, true},  // five digits do not fit four '?'
        {"PNT?????.TXT", 0, "PNT00000.TXT", true, true},
        {"?????", 65535, "65535", true, true},
        {"seg/NODE.???", 45, "seg/NODE.045", true, true},
        {"seg/N??.?", 5, "seg/N05.?", true, true},          // only the first run is replaced
        {"/in?/PT??.TXT", 7, "/in?/PT07.TXT", true, true},  // the number lives in the file name
        {"/in?/PT.TXT", 7, "/in?/PT.TXT", false, false},
        {"PT.TXT", 7, "PT.TXT", false, false},
        {"", 7, "", false, false},
    };
    for (const Case& c : cases) {
        SegmentFileName result = segment_file_name(c.pattern, c.node);
        EXPECT_EQ(result.name, c.name) << c.pattern << " " << c.node;
        EXPECT_EQ(result.fits, c.fits) << c.pattern << " " << c.node;
        EXPECT_EQ(has_node_number_place(c.pattern), c.place) << c.pattern;
    }
}

TEST(SegmentFileName, OneNamerGivesEachNodeItsOwnName) {
    // Each name is written over the last: a number too long for the run
    // leaves the pattern whole, and the next one fills the run again.
    SegmentFileNamer namer("seg/PT????.TXT");
    const struct {
        std::uint16_t node;
        const char* name;
        bool fits;
    } asked[] = {{56, "seg/PT0056.TXT", true},
                 {12345, "seg/PT????.TXT", false},
                 {7, "seg/PT0007.TXT", true},
                 {9999, "seg/PT9999.TXT", true}};
    for (const auto& a : asked) {
        // The reference is to the namer's own result, which the next call overwrites, so both
        // checks come before the loop asks again.
        const SegmentFileName& result = namer.name_of(a.node);
        EXPECT_EQ(result.name, a.name) << a.node;
        EXPECT_EQ(result.fits, a.fits) << a.node;
    }
}

// Counts a file given as its lines, checking on the way that the changes
// reported line by line add up to the count.
int count_points(const std::vector<std::string>& lines) {
    SegmentPointCounter counter;
    int sum = 0;
    for (const std::string& line : lines) {
        sum += counter.add_line(line);
    }
    // Each change is the count after the line minus the count before it, so from zero they add up
    // to the final count even when a mark takes points back.
    EXPECT_EQ(sum, counter.points());
    return counter.points();
}

TEST(SegmentPointCounter, CountsTheThreeLayouts) {
    // In the case with the node line first, that line counts as 1 while no mark is known. The
    // first Point line drops this to 0 and counts itself, the second makes 2, and ,7,C adds
    // nothing because no Boss line was met.
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int points;
    } cases[] = {
        {"Boss layout",
         {";S Point segment\n", "Boss,2:2801/5\n", ",1,Attic,Town,Ann_Ek,-Unpublished-,300\n", ";\n",
          ",2,Cellar,Town,Bo_Ek,-Unpublished-,300\n", ",3,Shed,Town,Cy_Ek,-Unpublished-,300"},
         3},
        {"lines before the Boss line are taken back", {"stray\n", "Boss,2:2801/5\n", ",1,A\n"}, 1},
        {"a second Boss line neither counts nor resets", {"Boss,2:2801/5\n", ",1,A\n", "Boss,2:2801/6\n", ",2,B\n"}, 2},
        {"one Pvt point under Boss, no flags",
         {"Boss,2:4800/42\n", "Pvt,1,Point1,Warsaw_Poland,Some_Sysop,-Unpublished-,300\n", ";\n"},
         1},
        {"Pvt, Hold and Down under Boss in any letter case",
         {"Boss,2:2801/5\n", "pvt,1\n", "HOLD,2\n", "Down,3\n", ",4,D\n"},
         4},
        {"after Boss a keyword needs its comma and a digit",
         {"Boss,2:2801/5\n", "Pvt,x,A\n", "Pvt, 1,B\n", "Pvt,\n", "Pvt1,C\n", "Hub,5,E\n", ",x,F\n", ",\n"},
         0},
        {"Pvt without a Boss mark counts as any line", {"Pvt,1,A\n", "pvt,x\n"}, 2},
        {"after Point only Point lines count", {"Point,1,A\n", "Pvt,2,B\n", "Down,3,C\n", ",4,D\n"}, 1},
        {"Point layout with its node line first",
         {",5,Node,Town,Ann_Ek,-Unpublished-,300\n", "Point,1,A\n", "Point,2,B\n", ",7,C\n"},
         2},
        {"Point is compared with letter case", {"POINT,1,A\n", "point,2,B\n"}, 2},
        {"neither mark: every line but comments and empty ones", {"; c\n", "\n", ",1,A\n", "Pvt,2,B\n", "x"}, 3},
        {"an empty file", {}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(count_points(c.lines), c.points) << c.what;
    }
}

TEST(SegmentPointCounter, ReportsTheTakeBackAsANegativeChange) {
    SegmentPointCounter counter;
    EXPECT_EQ(counter.add_line(",1,A\n"), 1);
    EXPECT_EQ(counter.add_line(",2,B\n"), 1);
    EXPECT_EQ(counter.add_line("Point,1,A\n"), -1);  // two taken back, this line counted
    // The two marks are tracked apart, so the first Boss line clears the count even after a Point
    // line: 1 goes to 0, and the line itself is no point.
    EXPECT_EQ(counter.add_line("Boss,2:2801/5\n"), -1);
    EXPECT_EQ(counter.points(), 0);
}

}  // namespace
}  // namespace tallyrun
