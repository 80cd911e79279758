// The check of the lists, made from what the walks noted in their ledger,
// on the fake platform with real files.
#include "walk/list_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/walk_fixture.h"
#include "walk/point_table_walk.h"
#include "walk/segment_file_walk.h"

namespace tallyrun {
namespace {

// A line of the check: the reason filled to 40 characters, the address
// part to 17, then the rest.
std::string line(const std::string& why, const std::string& address, const std::string& rest) {
    // The blanks to add come from an unsigned subtraction, so the reason may hold at most 40
    // characters and the address with its parentheses at most 17. "(2:2801/0)" has 10 characters
    // and gets 7 blanks.
    std::string text = why;
    text.append(40 - text.size(), ' ');
    std::string part = "(" + address + ")";
    part.append(17 - part.size(), ' ');
    return text + part + rest + "\n";
}

// Joins a walk to the check that follows it: the walk notes its outcomes in the fixture's ledger,
// and the check reads them from there.
class ListCheckTest : public test::WalkFixture {
protected:
    // The context holds only a pointer to the ledger, which as a member of the fixture outlives
    // the walk and still has its notes when the check runs.
    WalkContext noting_walk() {
        WalkContext walk = setup.walk();
        walk.ledger = &ledger;
        return walk;
    }

    WalkLedger ledger;
};

// The lists of the point table. The constructor sets up one node for each reason to be passed
// over, and a test changes settings or lists before it calls check().
class PointTableCheckTest : public ListCheckTest {
protected:
    PointTableCheckTest() {
        // No Zone line stands here, so the nodes take their zone from the walk_zone setting; the
        // expected 2:2801 addresses need it to be 2. The cursor skips the Point line, so it is no
        // node 1 of its own.
        segment = write_lines(
            "REGION28.001",
            {";A segment", entry("Host", "2801", "Hal_Host"), entry("", "1", "Ann_Ek"), entry("", "2", "Bo_Berg"),
             entry("Hub", "3", "Cy_Hub"), entry("Down", "5", "Ed_Down"), entry("Hold", "6", "Fi_Hold"),
             entry("", "7", "Gus_Gone"), entry("", "8", "Hu_Recent"), entry("Point", "1", "Io_Point")});
        // Nodes 7 and 8 are plain entries of the segment, so these two lists alone keep them from
        // being mailed.
        setup.exclude_list.append({2, 2801, 7});
        setup.recent_list.append({2, 2801, 8});
        // Eleven points of nine nodes, given out of address order, while the check has to name the
        // nodes in order. Node 2 gets no points and so must not turn up in a report.
        point_count = set_points({{2, 2801, 99, 1, "Nobody_Home"},
                                  {2, 2801, 1, 1, "Ann_Attic"},
                                  {2, 2801, 1, 2, "Ann_Den"},
                                  {2, 2801, 0, 1, "Hal_Home"},
                                  {2, 2801, 3, 1, "Cy_Home"},
                                  {2, 2801, 5, 1, "Ed_Home"},
                                  {2, 2801, 6, 1, "Fi_Home"},
                                  {2, 2801, 7, 1, "Gus_Home"},
                                  {2, 2801, 7, 2, "Gus_Shed"},
                                  {2, 2801, 8, 1, "Hu_Home"},
                                  {1, 100, 1, 1, "Far_Away"}});
    }

    // The walk has to come first, as it fills the ledger that the check reads. Its context is made
    // here, so it takes in what the test has set by then.
    std::vector<std::string> check() {
        walk_point_table(noting_walk(), setup.point_table, segment, point_count);
        return check_point_table(setup.point_table, point_count, ledger);
    }

    std::string segment;
    int point_count = 0;
};

TEST_F(PointTableCheckTest, NamesEveryNodeWhosePointsNoMessageCarriedAndWhy) {
    // Only the two points of node 1 go out. The eight nodes named hold 1+1+1+1+1+2+1+1 = 9 of the
    // 11 points.
    EXPECT_EQ(check(), (std::vector<std::string>{
                           "Check of the lists, points that no message carried:\n",
                           line("Not in the nodelist segment", "1:100/1", "  1 points."),
                           line("Coordinator, skipped (x mails it)", "2:2801/0", "  1 points."),
                           line("Hub, skipped (x mails it)", "2:2801/3", "  1 points."),
                           line("Down, left out (+d mails it)", "2:2801/5", "  1 points."),
                           line("Hold, left out (+h mails it)", "2:2801/6", "  1 points."),
                           line("Excluded (e)", "2:2801/7", "  2 points."),
                           line("In the recent list (e=-age)", "2:2801/8", "  1 points."),
                           line("Not in the nodelist segment", "2:2801/99", "  1 points."),
                           "9 of 11 Points read carried by no message.\n",
                       }));
}

TEST_F(PointTableCheckTest, NodesThatTheSettingsAdmitAreMailedAndNotNamed) {
    // Each change here, made before check(), lifts one reason. What stays are the two nodes that
    // the segment does not hold, which no setting can have mailed: 1+1 = 2 points.
    setup.settings.skip_coordinators = false;
    setup.settings.include_down = true;
    setup.settings.include_hold = true;
    setup.exclude_list = {};
    setup.recent_list = {};
    EXPECT_EQ(check(), (std::vector<std::string>{
                           "Check of the lists, points that no message carried:\n",
                           line("Not in the nodelist segment", "1:100/1", "  1 points."),
                           line("Not in the nodelist segment", "2:2801/99", "  1 points."),
                           "2 of 11 Points read carried by no message.\n",
                       }));
}

TEST_F(PointTableCheckTest, OnlyNoPointsLeavesEveryNodeWithPointsUnmailed) {
    setup.settings.only_no_points = true;
    const std::vector<std::string> lines = check();
    // A heading, nine nodes and the total make 11 lines. Node 1 is now named too, so all points
    // are left. An assertion, because the lines below are read by index up to 10.
    ASSERT_EQ(lines.size(), 11u);
    // The coordinator keeps its own reason: being skipped comes before being left out by -i.
    EXPECT_EQ(lines[2], line("Coordinator, skipped (x mails it)", "2:2801/0", "  1 points."));
    EXPECT_EQ(lines[3], line("Left out by -i (no-points only)", "2:2801/1", "  2 points."));
    EXPECT_EQ(lines[10], "11 of 11 Points read carried by no message.\n");
}

TEST_F(ListCheckTest, APointTableWhosePointsAllWentOutSaysSo) {
    // Node 1 stands twice in the segment, and its point must count as carried in spite of the
    // second entry. Node 2 has no points, so there is nothing to report of it.
    const std::string segment = write_lines("R.001", {entry("Host", "2801", "Hal_Host"), entry("", "1", "Ann_Ek"),
                                                      entry("", "1", "Ann_Twice"), entry("", "2", "Bo_Berg")});
    const int count = set_points({{2, 2801, 1, 1, "Ann_Attic"}});
    walk_point_table(noting_walk(), setup.point_table, segment, count);
    EXPECT_EQ(check_point_table(setup.point_table, count, ledger),
              std::vector<std::string>{"Check of the lists: every point read was carried by a message.\n"});
    // Without points there is nothing either.
    EXPECT_EQ(check_point_table(setup.point_table, 0, WalkLedger{}),
              std::vector<std::string>{"Check of the lists: every point read was carried by a message.\n"});
}

// The point segment files. The node comes from the digits in the file's name, so the constructor
// pairs files with a segment that gives each number another fate.
class SegmentFileCheckTest : public ListCheckTest {
protected:
    SegmentFileCheckTest() {
        std::filesystem::create_directory(dir.file("seg"));
        // The four '?' stand for the node number: PT0011.TXT is the file of node 11.
        setup.settings.recent_spec = dir.file("seg/PT????.TXT");
        setup.exclude_list.append({2, 2801, 7});
        // Seven of these count as point segment files. PT00AB.TXT matches but has no number,
        // .PT0098.TXT is hidden, and NOTES.TXT does not match the pattern.
        for (const char* name : {"PT0001.TXT", "PT0003.TXT", "PT0004.TXT", "PT0005.TXT", "PT0007.TXT", "PT0011.TXT",
                                 "PT0099.TXT", "PT00AB.TXT", ".PT0098.TXT", "NOTES.TXT"}) {
            // Every file gets the same Boss line, yet PT0003.TXT is expected under 2:2801/3: the
            // name decides, not the content.
            write_lines(std::string("seg/") + name, {"Boss,2:2801/1", entry("", "1", "Pa_One")});
        }
        std::filesystem::create_directory(dir.file("seg/PT0097.TXT"));  // a directory is no file
        // Net 2801 stands in zones 3 and 2, and node 11 only in zone 3, so its net number alone
        // must not admit it. Node 4 is only in net 2802. Node 1 is in both nets of zone 2, and its
        // file counts as quoted through 2801.
        segment = write_lines(
            "REGION28.001",
            {entry("Zone", "3", "Zed_Three"), entry("Host", "2801", "Other_Zone_Host"),
             entry("", "11", "Other_Zone_Node"), entry("Zone", "2", "Zed_Two"), entry("Host", "2801", "Hal_Host"),
             entry("", "1", "Ann_Ek"), entry("", "2", "Bo_Berg"), entry("Hub", "3", "Cy_Hub"),
             entry("Down", "5", "Ed_Down"), entry("", "7", "Gus_Gone"), entry("Host", "2802", "Other_Net"),
             entry("", "4", "Di_Other_Net"), entry("", "1", "Jo_Other_Net")});
    }

    // Walk and check get the same pattern, and both it and the segment are read at the call, so a
    // test may replace either beforehand.
    std::vector<std::string> check() {
        walk_segment_files(noting_walk(), segment);
        return check_segment_files(fake.files, setup.settings.recent_spec, ledger, setup.settings.query_zone,
                                   setup.include_nets);
    }

    std::string seg(const std::string& name) const { return dir.file("seg/" + name); }

    std::string segment;
};

TEST_F(SegmentFileCheckTest, NamesEveryFileThatNoMessageQuotedAndWhy) {
    // Of the seven numbers only 1 was mailed, which leaves 3, 4, 5, 7, 11 and 99.
    EXPECT_EQ(check(), (std::vector<std::string>{
                           "Check of the lists, point segment files that no message quoted:\n",
                           line("Hub, skipped (x mails it)", "2:2801/3", seg("PT0003.TXT")),
                           line("Net not included (i)", "node 4", seg("PT0004.TXT")),
                           line("Down, left out (+d mails it)", "2:2801/5", seg("PT0005.TXT")),
                           line("Excluded (e)", "2:2801/7", seg("PT0007.TXT")),
                           line("Outside the query zone (z)", "node 11", seg("PT0011.TXT")),
                           line("Not in the nodelist segment", "node 99", seg("PT0099.TXT")),
                           "6 of 7 point segment files quoted by no message.\n",
                       }));
}

// The file of a number is named against the node the walk would have sent
// it to, in the query zone and an included net, wherever nodes of other
// nets with that number stand in the segment, before it or after it.
TEST_F(SegmentFileCheckTest, NamesTheNodeOfTheIncludedNetsWhereNetsShareANumber) {
    // Nets 222 and 333 hold plain nodes 5 and 7 or 5 around net 2801, whose own 5 is Down and 7
    // excluded; the reasons of 2801 must win. Node 4 is a Down line of net 333, but the net is the
    // reason given. Nodes 1 and 3 are only in zone 3.
    segment =
        write_lines("REGION28.002",
                    {entry("Zone", "2", "Zed_Two"), entry("Host", "222", "Other_Host"), entry("", "5", "Far_Five"),
                     entry("", "7", "Far_Seven"), entry("Host", "2801", "Hal_Host"), entry("Down", "5", "Ed_Down"),
                     entry("", "7", "Gus_Gone"), entry("", "99", "Near_99"), entry("Host", "333", "Later_Host"),
                     entry("", "5", "Late_Five"), entry("Down", "4", "Far_Down_Four"), entry("Zone", "3", "Zed_Three"),
                     entry("Host", "3", "Host_Three"), entry("", "1", "Three_One"), entry("", "3", "Three_3")});
    // The run of '?' is now two long, so PT0005.TXT yields "05", node 5; the same seven files
    // count.
    setup.settings.recent_spec = dir.file("seg/PT00??.TXT");
    test::write_file(dir.file("seg/PT0099.TXT"), "Point,1,A,B,C\r\n");
    // Node 99 is in the included net this time, so its reason changes from missing in the segment
    // to excluded.
    setup.exclude_list.append({2, 2801, 99});
    EXPECT_EQ(check(), (std::vector<std::string>{
                           "Check of the lists, point segment files that no message quoted:\n",
                           line("Outside the query zone (z)", "node 1", seg("PT0001.TXT")),
                           line("Outside the query zone (z)", "node 3", seg("PT0003.TXT")),
                           line("Net not included (i)", "node 4", seg("PT0004.TXT")),
                           line("Down, left out (+d mails it)", "2:2801/5", seg("PT0005.TXT")),
                           line("Excluded (e)", "2:2801/7", seg("PT0007.TXT")),
                           line("Not in the nodelist segment", "node 11", seg("PT0011.TXT")),
                           line("Excluded (e)", "2:2801/99", seg("PT0099.TXT")),
                           "7 of 7 point segment files quoted by no message.\n",
                       }));
}

TEST_F(SegmentFileCheckTest, FilesOfNodesThatWereMailedAreNotNamed) {
    setup.settings.skip_coordinators = false;
    setup.settings.include_down = true;
    setup.exclude_list = {};
    // Includes the net of node 4, as the lines above admit the Hub 3, the Down node 5 and the
    // excluded 7.
    setup.include_nets.slots[1] = 2802;
    // One '?' limits the files to nodes 1, 3, 4, 5 and 7. Those of 11 and 99 would be reported
    // under any of these settings.
    setup.settings.recent_spec = dir.file("seg/PT000?.TXT");
    EXPECT_EQ(check(), std::vector<std::string>{"Check of the lists: every point segment file was quoted.\n"});
}

TEST_F(SegmentFileCheckTest, OnlyNoPointsLeavesTheFilesUnquoted) {
    setup.settings.only_no_points = true;
    const std::vector<std::string> lines = check();
    // A heading, seven files and the count. The files come in name order, so PT0001.TXT is the
    // first after the heading.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[1], line("Left out by -i (no-points only)", "2:2801/1", seg("PT0001.TXT")));
    EXPECT_EQ(lines[8], "7 of 7 point segment files quoted by no message.\n");
}

}  // namespace
}  // namespace tallyrun
