// The walk against the point table, on the fake platform with real files.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/fatal_code.h"
#include "support/walk_fixture.h"
#include "walk/point_table_walk.h"
#include "walk/walk_check.h"

namespace tallyrun {
namespace {

using test::fatal_code;
using test::TablePoint;
using test::text_after_kludges;

// Builds the console line expected for one message, in fixed columns: the name starts at offset
// 13, the address in parentheses at 40 and the count at 57. Numbers 1 to 99 leave the name in
// place, because a one-digit number gets two leading blanks and a two-digit one gets one: 2 + 1 +
// 10 and 1 + 2 + 10 are both 13.
std::string report(int number, const std::string& name, const std::string& address, const std::string& count) {
    std::string line = (number < 10 ? "  " : " ") + std::to_string(number) + ".MSG to:  " + name;
    // The name has 27 characters of room. The subtraction is unsigned, so a line already past 40
    // would ask for a huge length and the append would throw; the padding below sets the same kind
    // of limit, 15 characters, on an address.
    line.append(40 - line.size(), ' ');
    std::string part = "(" + address + ")";
    part.append(17 - part.size(), ' ');
    return line + part + count;
}

// The two blanks and a one-digit count fill the three characters from offset 57, which outcomes()
// reads back as a number.
std::string points(int n) { return "  " + std::to_string(n) + " points.\n"; }
const std::string NONE = " No points.\n";

// A point line as the message shows it: the name, blanks to column 45, the
// address from column 46.
std::string point_line(const std::string& name, const std::string& address) {
    // The name must not be longer than 45 characters, or the unsigned difference wraps round.
    return name + std::string(45 - name.size(), ' ') + address + "\r\n";
}

// Holds the segment, the table and the shortcuts the tests share. A test writes a segment, fills
// the lists and the table in setup, runs the walk and then reads the console, the counters and the
// message files. Tests that walk several times give each walk a WalkSetup of its own, copied from
// setup, so that counters and changed settings do not carry over.
class PointTableWalkTest : public test::WalkFixture {
protected:
    // The region of most tests: a host, ordinary nodes, a hub, a Pvt node,
    // Down and Hold nodes, an excluded and a recent node, and a second net
    // that is not included.
    std::string region() {
        // Of these 16 lines two are comments. The Point line is not one of them, so the walk's
        // count of nodes read comes to 14 with it.
        return write_lines(
            "REGION28.001",
            {";A Region 28 nodelist segment", entry("Region", "28", "Rex_Region"), entry("Host", "2801", "Hal_Host"),
             entry("", "1", "Ann_Ek"), entry("", "2", "Bo_Berg"), entry("Hub", "3", "Cy_Hub"),
             entry("Pvt", "4", "Di_Pvt"), entry("Down", "5", "Ed_Down"), entry("Hold", "6", "Fi_Hold"),
             entry("", "7", "Gus_Gone"), entry("", "8", "Hu_Recent"), entry("Point", "1", "Io_Point"), ";S a comment",
             entry("Host", "2802", "Ida_Host"), entry("", "1", "Jo_Other"), entry("", "2", "Kai_Other")});
    }

    // Fills the exclude list, the recent list and the table, and returns the number of points. It
    // appends to the lists, so a test calls it once, before the walk or before setup is copied.
    // Two points are there to be left alone: the one of 2801/7 belongs to an excluded node, and
    // 2801/99 has no line in the segment.
    int region_points() {
        setup.exclude_list.append({2, 2801, 7});
        setup.recent_list.append({2, 2801, 8});
        // Out of order on purpose: the walk relies on the sorted index.
        return set_points({{2, 2801, 1, 2, "Ann_Ek_Den"},
                           {2, 2802, 1, 1, "Jo_Home"},
                           {2, 2801, 4, 1, "Di_Home"},
                           {2, 2801, 1, 1, "Ann_Ek_Attic"},
                           {2, 2801, 0, 1, "Hal_Home"},
                           {2, 2801, 3, 1, "Cy_Home"},
                           {2, 2801, 7, 1, "Gus_Home"},
                           {2, 2801, 99, 1, "Nobody_Home"}});
    }

    // The context is taken from setup when the walk starts. In a call such as walk(path,
    // region_points()) the argument is evaluated first, so the lists and the table are already
    // filled by then.
    int walk(const std::string& path, int count) {
        return walk_point_table(setup.walk(), setup.point_table, path, count);
    }

    // The console reduced to "name count" per report line.
    std::vector<std::string> outcomes() const {
        // Relies on the columns that report() describes: 27 characters of name from offset 13 and
        // the count from offset 57. It lets a test compare who was mailed, and in which order,
        // without spelling out message numbers and addresses.
        std::vector<std::string> result;
        for (const std::string& line : console_lines()) {
            std::string name = line.substr(13, 27);
            // Cuts the padding after the name. Blanks inside the name stay, as only those after
            // the last other character go.
            name.erase(name.find_last_not_of(' ') + 1);
            name += ' ';
            // The comparison with NONE includes its line end, so the lines must still carry
            // theirs. It has to come first: std::stoi skips the leading blanks of a count but
            // would throw on the text of a line without points.
            name += line.ends_with(NONE) ? "-" : std::to_string(std::stoi(line.substr(57, 3)));
            result.push_back(name);
        }
        return result;
    }
};

// Follows one walk through all its results. Nodes 2801/1, 2801/4 and 2802/1 have points, which
// makes the result 3. The host and the hub have points too, but are skipped as coordinators, and
// 2802/2 has none but lies in a net that is not included, so it passes without a message.
TEST_F(PointTableWalkTest, GivesEachNodeItsPointsOrTheNoPointsMessage) {
    std::string path = region();
    EXPECT_EQ(walk(path, region_points()), 3);

    EXPECT_EQ(fake.console.text(), report(2, "Ann Ek", "2:2801/1", points(2)) + report(3, "Bo Berg", "2:2801/2", NONE) +
                                       report(4, "Di Pvt", "2:2801/4", points(1)) +
                                       report(5, "Jo Other", "2:2802/1", points(1)));
    EXPECT_EQ(setup.counters.nodes_read, 14);  // every line but the comments
    // Two points of 2801/1 and one each of 2801/4 and 2802/1. Points of skipped or excluded nodes
    // are not counted.
    EXPECT_EQ(setup.counters.points_handled, 4);
    EXPECT_EQ(setup.counters.no_points_sent, 1);
    // The counter ends at the next free number: four messages took 2 to 5.
    EXPECT_EQ(setup.counters.message_number, 6);
    EXPECT_EQ(netmail_files(), (std::vector<std::string>{"2.msg", "3.msg", "4.msg", "5.msg"}));

    test::StoredMessageFile ann = message(2);
    EXPECT_EQ(ann.to, "Ann Ek");
    EXPECT_EQ(ann.subject, "Points of 2:2801/1");
    // Point 1 is listed before point 2 although the table was given them the other way round, so
    // the lines follow the sorted index.
    EXPECT_EQ(text_after_kludges(ann.text), "Points:\r\n" + point_line("Ann Ek Attic", "2:2801/1.1") +
                                                point_line("Ann Ek Den", "2:2801/1.2") + "End\r\n");
    test::StoredMessageFile bo = message(3);
    EXPECT_EQ(bo.to, "Bo Berg");
    EXPECT_EQ(text_after_kludges(bo.text), "No points here.\r\n");
    // Net 2802 is not included, yet its node gets its points: the included nets limit the
    // no-points message and have no say in this one.
    EXPECT_EQ(text_after_kludges(message(5).text), "Points:\r\n" + point_line("Jo Home", "2:2802/1.1") + "End\r\n");
}

// Each case changes a few settings and walks the same segment with the same table. The result and
// points_handled count nodes and points found, not messages sent, which is why they stay at 3 and
// 4 when only the nodes without points are mailed.
TEST_F(PointTableWalkTest, SettingsChooseWhoIsMailed) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*change)(test::WalkSetup&);
        std::vector<std::string> outcomes;
        int result;
        int points_handled;
    } cases[] = {
        {"defaults", [](test::WalkSetup&) {}, {"Ann Ek 2", "Bo Berg -", "Di Pvt 1", "Jo Other 1"}, 3, 4},
        {"Down and Hold admitted",
         [](test::WalkSetup& r) {
             // Nodes 2801/5 and 2801/6 have no points and lie in an included net, so admitting
             // them adds two no-points messages and leaves the result at 3.
             r.settings.include_down = true;
             r.settings.include_hold = true;
         },
         {"Ann Ek 2", "Bo Berg -", "Di Pvt 1", "Ed Down -", "Fi Hold -", "Jo Other 1"},
         3,
         4},
        {"coordinators not skipped: the host and the hub list their points",
         [](test::WalkSetup& r) { r.settings.skip_coordinators = false; },
         {"Hal Host 1", "Ann Ek 2", "Bo Berg -", "Cy Hub 1", "Di Pvt 1", "Jo Other 1"},
         5,
         6},
        {"node zero queried too, in both nets",
         [](test::WalkSetup& r) {
             // A host is node 0 of its net, so two rules stand in its way: it must not be skipped
             // as a coordinator, and without points it is asked only when node 0 is to be queried.
             // The host of 2801 has a point and would be mailed without the second setting; the
             // host of 2802 needs both.
             r.settings.skip_coordinators = false;
             r.settings.query_node_zero = true;
             // Including net 2802 brings in its host and also 2802/2. The region line stays
             // silent, as net 28 is still not included.
             r.include_nets.slots[1] = 2802;
         },
         {"Hal Host 1", "Ann Ek 2", "Bo Berg -", "Cy Hub 1", "Di Pvt 1", "Ida Host -", "Jo Other 1", "Kai Other -"},
         5,
         6},
        {"only the nodes without points; the others still count",
         [](test::WalkSetup& r) { r.settings.only_no_points = true; },
         {"Bo Berg -"},
         3,
         4},
        {"another query zone: no node is asked, points still go out",
         [](test::WalkSetup& r) { r.settings.query_zone = 1; },
         {"Ann Ek 2", "Di Pvt 1", "Jo Other 1"},
         3,
         4},
    };
    // The segment and the points are set up once, outside the loop, because region_points()
    // appends to the lists each time it is called.
    std::string path = region();
    int count = region_points();
    for (const Case& c : cases) {
        test::WalkSetup fresh(fake);
        copy_setup_to(fresh);
        // The change comes after the copy, so nothing copied from setup can overwrite it.
        c.change(fresh);
        // Without this the console would still hold the lines of the case before, and outcomes()
        // would return them too.
        clear_outputs();
        EXPECT_EQ(walk_point_table(fresh.walk(), fresh.point_table, path, count), c.result) << c.what;
        EXPECT_EQ(outcomes(), c.outcomes) << c.what;
        EXPECT_EQ(fresh.counters.points_handled, c.points_handled) << c.what;
    }
}

TEST_F(PointTableWalkTest, ZoneRegionAndHostLinesSetTheNetOfTheNodesAfterThem) {
    // Each of these lines is node 0 of its net: passed over by default
    // although its points are in the table, while the node after it gets
    // the points of that net.
    setup.include_nets.slots[1] = 28;
    // With nets 28 and 2 included as well, a node whose points were not found would show up as a
    // no-points line instead of dropping out of the console unseen.
    setup.include_nets.slots[2] = 2;
    int count = set_points({{2, 2801, 0, 1, "Hal_Home"},
                            {2, 2801, 1, 1, "Ann_Home"},
                            {2, 28, 0, 1, "Rex_Home"},
                            {2, 28, 1, 1, "Ro_Home"},
                            {2, 2, 0, 1, "Zed_Home"},
                            {2, 2, 1, 1, "Zo_Home"}});
    // The Region and Zone cases go from net 2801 back to a lower net, 28 or 2, whose entries come
    // earlier in the sorted table. That works because find_net() scans from the start of the zone
    // each time and not from the net before.
    struct Case {
        const char* keyword;
        std::vector<std::string> lines;
        std::string console;
    } cases[] = {
        {"Host",
         {entry("Host", "2801", "Hal_Host"), entry("", "1", "Ann_Ek")},
         report(2, "Ann Ek", "2:2801/1", points(1))},
        {"Region",
         {entry("Host", "2801", "Hal_Host"), entry("Region", "28", "Rex_Region"), entry("", "1", "Ro_Ek")},
         report(2, "Ro Ek", "2:28/1", points(1))},
        {"Zone",
         {entry("Host", "2801", "Hal_Host"), entry("Zone", "2", "Zed_Zone"), entry("", "1", "Zo_Ek")},
         report(2, "Zo Ek", "2:2/1", points(1))},
    };
    for (const Case& c : cases) {
        clear_outputs();
        test::WalkSetup fresh(fake);
        copy_setup_to(fresh);
        // Exactly one node counts. A result of 2 would mean that the line of node 0 had been given
        // its points as well.
        EXPECT_EQ(walk_point_table(fresh.walk(), fresh.point_table, write_lines("net.001", c.lines), count), 1)
            << c.keyword;
        EXPECT_EQ(fake.console.text(), c.console) << c.keyword;
    }
}

TEST_F(PointTableWalkTest, FollowsTheZonesThroughTheTable) {
    std::string path = write_lines(
        "zones.001", {entry("Zone", "1", "Zed_One"), entry("Host", "100", "Hy_Host"), entry("", "1", "Al_One"),
                      entry("Zone", "2", "Zed_Two"), entry("", "7", "Bea_Two"),  // net 2, the zone's own
                      entry("Host", "2801", "Hal_Host"), entry("", "1", "Cal_Two"), entry("", "2", "Dot_Two"),
                      entry("Zone", "3", "Zed_Three"), entry("Host", "920", "Ho_Three"), entry("", "5", "Eve_Three"),
                      entry("Zone", "4", "Zed_Four"), entry("Host", "920", "Ho_Four"), entry("", "5", "Gil_Four"),
                      entry("Zone", "5", "Zed_Five"), entry("Host", "920", "Ho_Five"), entry("", "5", "Hana_Five")});
    // Sorted, the table is 1:100/1.1, 2:2/7.1, 2:2801/1.1, 4:920/5.1, 4:920/5.2 at positions 0 to
    // 4. For zone 3 find_zone() stops at position 3, the first zone not below it; the net there is
    // 920 too, and only the zone check in find_net() turns it down. For zone 5 the scan runs past
    // the end, so there is no start at all.
    int count = set_points({{4, 920, 5, 2, "Gil_2"},
                            {1, 100, 1, 1, "Al_1"},
                            {2, 2801, 1, 1, "Cal_1"},
                            {2, 2, 7, 1, "Bea_1"},
                            {4, 920, 5, 1, "Gil_1"}});
    // Nodes 1:100/1, 2:2/7, 2:2801/1 and 4:920/5 have points. 2:2801/2 is asked for points, while
    // the nodes of zones 3 and 5 stay silent, being outside the query zone.
    EXPECT_EQ(walk(path, count), 4);
    // Zone 3 has no entry: its node 920/5 must not get zone 4's points; the
    // last node in table order lists its points up to the end and no further.
    EXPECT_EQ(outcomes(), (std::vector<std::string>{"Al One 1", "Bea Two 1", "Cal Two 1", "Dot Two -", "Gil Four 2"}));
    // The five messages are numbered from 2, so the one to 4:920/5 is number 6. Its two points are
    // the last entries of the table, where the scan has to stop at the count.
    EXPECT_EQ(text_after_kludges(message(6).text),
              "Points:\r\n" + point_line("Gil 1", "4:920/5.1") + point_line("Gil 2", "4:920/5.2") + "End\r\n");
}

TEST_F(PointTableWalkTest, ANodeGetsOnlyThePointsOfItsOwnAddress) {
    // The points of the neighbouring address follow the node's own in the
    // sorted table; they must not be listed with them.
    struct Case {
        const char* what;
        // Given out of order, so a walk that read the records as they stand, and not through the
        // sorted index, would go wrong here.
        std::vector<TablePoint> points;
        std::vector<std::string> lines;
        // The last case tests the remembered scan. Node 6 leaves it stopped at position 1; node 5
        // is lower, so find_node() must go back to the start of the net. Going on from position 1
        // would pass over the entry of node 5 at position 0.
        std::vector<std::string> outcomes;
    } cases[] = {
        {"same net and node in the next zone",
         {{2, 100, 5, 1, "Bea_1"}, {1, 100, 5, 1, "Al_1"}},
         {entry("Zone", "1", "Zed_One"), entry("Host", "100", "Hy_One"), entry("", "5", "Al_One"),
          entry("Zone", "2", "Zed_Two"), entry("Host", "100", "Hy_Two"), entry("", "5", "Bea_Two")},
         {"Al One 1", "Bea Two 1"}},
        {"same node in the next net",
         {{2, 101, 5, 1, "Cy_1"}, {2, 100, 5, 1, "Bo_1"}},
         {entry("Host", "100", "Hy_100"), entry("", "5", "Bo_100"), entry("Host", "101", "Hy_101"),
          entry("", "5", "Cy_101")},
         {"Bo 100 1", "Cy 101 1"}},
        {"the next node of the net",
         {{2, 100, 6, 1, "Ed_1"}, {2, 100, 5, 1, "Di_1"}},
         {entry("Host", "100", "Hy_100"), entry("", "5", "Di_Five"), entry("", "6", "Ed_Six")},
         {"Di Five 1", "Ed Six 1"}},
        {"a net's nodes in descending order",
         {{2, 100, 6, 1, "Ed_1"}, {2, 100, 5, 1, "Di_1"}},
         {entry("Host", "100", "Hy_100"), entry("", "6", "Ed_Six"), entry("", "5", "Di_Five")},
         {"Ed Six 1", "Di Five 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_outputs();
        // The table has to be filled before the copy, since the walk below reads the one in fresh.
        const int count = set_points(c.points);
        test::WalkSetup fresh(fake);
        copy_setup_to(fresh);
        EXPECT_EQ(walk_point_table(fresh.walk(), fresh.point_table, write_lines("net.001", c.lines), count), 2);
        EXPECT_EQ(outcomes(), c.outcomes);
        EXPECT_EQ(fresh.counters.points_handled, 2);
    }
}

TEST_F(PointTableWalkTest, WithoutZoneLinesTheNodesLieInTheWalkZone) {
    std::string path = write_lines("flat.001", {entry("Host", "2801", "Hal_Host"), entry("", "1", "Ann_Ek")});
    // Points of a lower zone come first in the table; they must not hide
    // the walk zone's.
    int count = set_points({{1, 3000, 1, 1, "Low_1"}, {2, 2801, 1, 1, "Ann_1"}});
    // Sorted, 1:3000/1.1 is at position 0 and 2:2801/1.1 at position 1. A search for net 2801 from
    // position 0 would stop at once, because 3000 is not below 2801, and find zone 1 there.
    // Starting at position 1, where zone 2 begins, it finds the node's point.
    EXPECT_EQ(walk(path, count), 1);
    EXPECT_EQ(outcomes(), (std::vector<std::string>{"Ann Ek 1"}));

    // A table of lower zones only has nothing for the walk zone.
    clear_outputs();
    test::WalkSetup again(fake);
    copy_setup_to(again);
    // The walk takes the smallest of its argument, this count and the number of records, so the
    // entry of zone 2 at position 1 is out of reach. find_zone() then finds no start, and the node
    // counts as one without points.
    again.point_table.count = 1;  // only the entry of zone 1
    EXPECT_EQ(walk_point_table(again.walk(), again.point_table, path, 1), 0);
    EXPECT_EQ(outcomes(), (std::vector<std::string>{"Ann Ek -"}));
}

TEST_F(PointTableWalkTest, AnEmptyTableQueriesEveryNode) {
    std::string path = region();
    // Only the exclude list is filled here. Node 2801/8 is therefore asked like the others, while
    // 2801/7 is still left out.
    setup.exclude_list.append({2, 2801, 7});
    EXPECT_EQ(walk(path, set_points({})), 0);
    EXPECT_EQ(outcomes(), (std::vector<std::string>{"Ann Ek -", "Bo Berg -", "Di Pvt -", "Hu Recent -"}));
    EXPECT_EQ(setup.counters.no_points_sent, 4);
    EXPECT_EQ(setup.counters.points_handled, 0);
}

// The second line for node 1 finds the points again because find_node() remembers where the node's
// points begin, not where they end: going on from there for an equal number stops at the same
// entry. The result counts lines, so one address counts twice.
TEST_F(PointTableWalkTest, RepeatedNumbers) {
    // Two lines for one node give two messages.
    std::string path = write_lines("rep.001", {entry("Host", "2801", "Hal_Host"), entry("", "1", "Ann_Ek"),
                                               entry("", "1", "Ann_Again")});
    int count = set_points({{2, 2801, 1, 1, "Ann_1"}});
    EXPECT_EQ(walk(path, count), 2);
    EXPECT_EQ(fake.console.text(),
              report(2, "Ann Ek", "2:2801/1", points(1)) + report(3, "Ann Again", "2:2801/1", points(1)));
    EXPECT_EQ(setup.counters.points_handled, 2);
    EXPECT_EQ(text_after_kludges(message(3).text), text_after_kludges(message(2).text));
}

TEST_F(PointTableWalkTest, NumbersFollowTheMessagesAlreadyThere) {
    test::write_file(netmail_dir + "7.msg", "old");
    test::write_file(netmail_dir + "12.MSG", "old");
    std::string path = write_lines("one.001", {entry("Host", "2801", "Hal_Host"), entry("", "2", "Bo_Berg")});
    walk(path, set_points({}));
    // The highest number in the directory is 12, whichever case its extension is in, so the new
    // message is 13 and the counter ends at 14.
    EXPECT_EQ(fake.console.text(), report(13, "Bo Berg", "2:2801/2", NONE));
    EXPECT_EQ(test::read_file(netmail_dir + "7.msg"), "old");
    EXPECT_EQ(setup.counters.message_number, 14);
}

// The segment is checked as a whole before the walk, and the first bad line ends the run with code
// 14 and a text that names the line and what is wrong with it. No line is skipped or repaired, as
// a misread number would send points to the wrong node.
TEST_F(PointTableWalkTest, MalformedLinesEndTheRunBeforeAnyMessage) {
    struct Case {
        std::string bad_line;
        std::string what;  // the detail line after the file's path and line
    } cases[] = {
        {" ,2,System,Town,Bo_Berg,-Unpublished-,300,CM", "the line begins with a blank"},
        {"", "an empty line; a nodelist line holds at least the 7 fields up to the speed"},
        {",2,System,Town,Bo_Berg", "the line ends after 5 of the 7 fields up to the speed"},
        {",2,My System,Town,Bo_Berg,-Unpublished-,300,CM", "a blank in field 3, where it ends the field"},
        // Taken modulo 65536 they would be node 1 and net 1802.
        {",65537,System,Town,Bo_Berg,-Unpublished-,300,CM", "the number 65537 is not one of 0 to 65535"},
        {"Host,67338,Net,Town,Hal,-Unpublished-,300,CM", "the number 67338 is not one of 0 to 65535"},
        {",4294967298,System,Town,Bo_Berg,-Unpublished-,300,", "the number 4294967298 is not one of 0 to 65535"},
        // Only the leading digits read, or none, they would be node 5 (its
        // points lost), the node of the line before, or net 50.
        {",-1,System,Town,Bo_Berg,-Unpublished-,300,", "the number -1 holds characters other than digits"},
        {",5x2,System,Town,Bo_Berg,-Unpublished-,300,", "the number 5x2 holds characters other than digits"},
        {",x52,System,Town,Bo_Berg,-Unpublished-,300,", "the number x52 holds characters other than digits"},
        {",52x,System,Town,Bo_Berg,-Unpublished-,300,", "the number 52x holds characters other than digits"},
        {"Host,50O45,Net,Town,Hal,-Unpublished-,300,", "the number 50O45 holds characters other than digits"},
        {"Zone,2z,Zone,Town,Zed,-Unpublished-,300,", "the number 2z holds characters other than digits"},
        {"Region,+28,Reg,Town,Rex,-Unpublished-,300,", "the number +28 holds characters other than digits"},
        {",5 2,System,Town,Bo_Berg,-Unpublished-,300,", "a blank in field 2, where it ends the field"},
        {",,System,Town,Bo_Berg,-Unpublished-,300,", "the number field (the second) is empty"},
        {"Hub,,Hub,Town,Cy,-Unpublished-,300,", "the number field (the second) is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bad_line);
        clear_outputs();
        // The bad line is the third, which is the number the message must show. The node before it
        // is in order and would be mailed if the walk had already started.
        std::string path = write_lines("bad.001", {entry("Host", "2801", "Hal_Host"), entry("", "1", "Ann_Ek"),
                                                   c.bad_line, entry("", "3", "Cy_Never")});
        test::WalkSetup fresh(fake);
        copy_setup_to(fresh);
        fresh.settings.pointlist_mode = true;
        EXPECT_EQ(fatal_code([&] { check_walk_inputs(fresh.walk(), path); }), 14);
        // Found before the first message: nothing is written.
        EXPECT_EQ(fake.console.text(),
                  "Error reading nodelist segment.\n" + path + " line 3: " + c.what + ".\nProcessing aborted.\n");
        EXPECT_EQ(netmail_files(), std::vector<std::string>{});
        // The check leaves the walk's counters alone; nodes are counted when the walk itself reads
        // them.
        EXPECT_EQ(fresh.counters.nodes_read, 0);
    }
    // Zero padding is no size: 000065535 is node 65535.
    clear_outputs();
    // This one goes through the walk and not the check. The number has nine digits, but its value
    // is 65535, the highest a 16-bit node number can hold.
    std::string path = write_lines("pad.001", {entry("Host", "2801", "Hal_Host"), entry("", "000065535", "Ann_Ek")});
    EXPECT_EQ(walk(path, set_points({{2, 2801, 65535, 1, "Pa"}})), 1);
}

// For this check a POINT line is no node line, although the walk counts such a line among the
// nodes it reads. A segment of comments and POINT lines alone is refused with the same code as a
// malformed one.
TEST_F(PointTableWalkTest, ASegmentWithoutANodeLineEndsTheRun) {
    std::string path = write_lines("none.001", {";S comments only", "Point,1,A,Town,Pa,-Unpublished-,300,"});
    setup.settings.pointlist_mode = true;
    EXPECT_EQ(fatal_code([&] { check_walk_inputs(setup.walk(), path); }), 14);
    EXPECT_EQ(fake.console.text(), "Error reading nodelist segment.\n" + path +
                                       " holds no node line, only comments and POINT lines: no node could be "
                                       "mailed. Is it the nodelist segment (option n)?\nProcessing aborted.\n");
}

// The rest of a long line is never read as a line of its own: a node line
// with long internet flags, a flags field of 90 KB and a long comment each
// stay one line, cut at 254 characters.
TEST_F(PointTableWalkTest, LongLinesAreReadWholeAndCutAtTheirWidth) {
    std::string long_flags = ",1,Long_Flags_BBS,Town,Ann_Ek,-Unpublished-,300,CM,XA,V34,IBN,IFC,ITN,INA:";
    // Pads the line to exactly 254 characters, so that the cut falls just before the comma
    // appended next. The part passed over thus begins with a comma, as the line of an ordinary
    // node does.
    long_flags.append(254 - long_flags.size(), 'h');
    long_flags += ",IEM:sysop@fido.example.org,IFT,ITX,IVM,IBN,INA,U,ENC,NC,XXX";
    ASSERT_EQ(long_flags.size(), 314u);
    std::string huge_flags = ",2,Big_Flags,Town,Bo_Berg,-Unpublished-,300,";
    // 15000 times 6 characters make the 90 KB of flags.
    for (int i = 0; i < 15000; ++i) {
        huge_flags += "CM,XA,";
    }
    // The node text starts after 403 characters, wholly in the part passed over. If it were read
    // as a line of its own, its node would show up in the outcomes.
    const std::string long_comment = ";S " + std::string(400, 'c') + ",1,System,Town,Never_Node,-Unpublished-,300,CM";
    std::string path = write_lines("long.001", {entry("Host", "2801", "Hal_Host"), long_flags, huge_flags, long_comment,
                                                entry("", "3", "Cy_After")});
    EXPECT_EQ(walk(path, set_points({{2, 2801, 2, 1, "Bo_Home"}})), 1);
    EXPECT_EQ(outcomes(), (std::vector<std::string>{"Ann Ek -", "Bo Berg 1", "Cy After -"}));
    // The host and the three nodes. The long comment does not count, and neither do the remains of
    // the cut lines.
    EXPECT_EQ(setup.counters.nodes_read, 4);
    EXPECT_EQ(netmail_files(), (std::vector<std::string>{"2.msg", "3.msg", "4.msg"}));
}

// The codes tell the failures apart: 12 when the segment cannot be opened and 10 when the netmail
// directory gives no number for a message, next to the 14 for a segment with bad contents.
TEST_F(PointTableWalkTest, NodelistAndNetmailDirectoryErrors) {
    EXPECT_EQ(fatal_code([&] { walk(dir.file("MISSING.001"), 0); }), 12);
    EXPECT_EQ(fatal_code([&] { walk(dir.path(), 0); }), 12);  // a directory is no nodelist
    // The console is not cleared between the two calls, so it holds both texts, one after the
    // other.
    EXPECT_EQ(fake.console.text(), "Can't open nodelist segment.\n" + dir.file("MISSING.001") +
                                       " is no longer there.\nProcessing aborted.\n"
                                       "Can't open nodelist segment.\n" +
                                       dir.path() +
                                       " is there but cannot be opened: it is a directory.\nProcessing aborted.\n");

    // A directory of messages without a usable number stops the walk.
    test::write_file(netmail_dir + "A.MSG", "not ours");
    fake.console.clear();
    std::string path = write_lines("one.001", {entry("Host", "2801", "Hal_Host"), entry("", "2", "Bo_Berg")});
    // Node 2801/2 has no points and would be asked for them, so the walk needs a message number
    // here. None is made up when the directory yields none, and the file already there is left as
    // it is.
    EXPECT_EQ(fatal_code([&] { walk(path, 0); }), 10);
    EXPECT_EQ(fake.console.text(), "Can't open " + netmail_dir + "*.MSG for write.\nProcessing aborted.\n");
    EXPECT_EQ(netmail_files(), std::vector<std::string>{"A.MSG"});
}

// The file is written under a lower-case name and opened under an upper-case one. The lower-case
// keywords must work as well: host sets the net, hold keeps 2801/1 out, and pvt leaves 2801/2 a
// node like any other.
TEST_F(PointTableWalkTest, FindsTheNodelistWhateverItsLetterCase) {
    write_lines("region28.002",
                {entry("host", "2801", "Hal_Host"), entry("hold", "1", "Ann_Ek"), entry("pvt", "2", "Bo_Berg")});
    EXPECT_EQ(walk(dir.file("REGION28.002"), set_points({})), 0);
    EXPECT_EQ(outcomes(), std::vector<std::string>{"Bo Berg -"});  // keywords in any letter case
}

}  // namespace
}  // namespace tallyrun
