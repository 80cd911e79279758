// The walk with the nodes' own point segment files, on the fake platform
// with real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "common/error_codes.h"
#include "common/format.h"
#include "common/month_names.h"
#include "platform/dos_file_name.h"
#include "support/fake_file_system.h"
#include "support/fatal_code.h"
#include "support/walk_fixture.h"
#include "walk/segment_file_walk.h"
#include "walk/segment_pass.h"
#include "walk/walk_check.h"

namespace tallyrun {
namespace {

using test::fatal_code;
using test::text_after_kludges;

// Builds the console line expected for one message. With a one-digit number the name starts at
// column 13, the bracketed address at column 40 and the count after a 17-character field and two
// blanks. The padding subtracts from unsigned sizes, so number and name must fit in 40 columns and
// the address in 17: "(2:2801/12345)" takes 14 and gets 3 blanks.
std::string report(int number, const std::string& name, const std::string& address, int points) {
    std::string line = "  " + std::to_string(number) + ".MSG to:  " + name;
    line.append(40 - line.size(), ' ');
    std::string part = "(" + address + ")";
    part.append(17 - part.size(), ' ');
    return line + part + "  " + std::to_string(points) + " points.\n";
}

// GoogleTest builds the fixture anew for each test, so the segment files written here are a common
// start that a test may add to. The nodelist is left to the test, which writes its own or calls
// region().
class SegmentFileWalkTest : public test::WalkFixture {
protected:
    SegmentFileWalkTest() {
        std::filesystem::create_directory(dir.file("seg"));
        // The four ? stand for the node number filled up with zeros: node 1 gives PT0001.TXT and
        // node 12 would give PT0012.TXT. Neither zone nor net is part of the name, so nodes of the
        // same number in different nets share a file.
        setup.settings.recent_spec = dir.file("seg/PT????.TXT");
        setup.settings.subject = "Your segment %l";
        // Nodes 7 and 8 are left out by two different lists, yet both have a readable file with
        // one point below. A walk that passed over either list would show it at once as an extra
        // message and an extra point.
        setup.exclude_list.append({2, 2801, 7});
        setup.recent_list.append({2, 2801, 8});
        // Boss layout, with a comment that is quoted but not counted.
        write_lines("seg/PT0001.TXT", {";S Segment of 2:2801/1", "Boss,2:2801/1", entry("", "1", "Pa_One"),
                                       entry("", "2", "Pb_One"), entry("", "3", "Pc_One")});
        // Point layout, its node line first; the name in lower case.
        write_lines("seg/pt0003.txt", {entry("", "3", "Cy_Three"), "Point,1,A,Town,Pa_Three,-Unpublished-,300",
                                       "Point,2,B,Town,Pb_Three,-Unpublished-,300"});
        // Neither mark; the last line has no line end.
        test::write_file(dir.file("seg/PT0004.TXT"), "; plain\r\n\r\nPvt,1,A\r\nPvt,2,B");
        write_lines("seg/PT0007.TXT", {"Boss,2:2801/7", entry("", "1", "Never_Read")});
        write_lines("seg/PT0008.TXT", {"Boss,2:2801/8", entry("", "1", "Never_Read")});
        // Zero bytes long: the file is found and so counts in the walk's result, but it adds no
        // points. This keeps "has a file" apart from "has points".
        test::write_file(dir.file("seg/PT0009.TXT"), "");
    }

    // Writes one comment line and 20 entries, of which seven get a message: nodes 1, 2, 3, 4, 9,
    // 10 and 12345 of 2:2801. The others are near misses: net 2801 in zone 3, the Zone, Region,
    // Host and Hub lines, Down and Hold entries that reuse number 1 and so would find PT0001.TXT,
    // the two listed nodes, and a node 1 in net 2802.
    std::string region() {
        return write_lines("REGION28.001", {";A segment",
                                            entry("Zone", "3", "Zed_Three"),
                                            entry("Host", "2801", "Other_Zone_Host"),
                                            entry("", "1", "Other_Zone_Node"),
                                            entry("Zone", "2", "Zed_Two"),
                                            entry("Region", "28", "Rex_Region"),
                                            entry("Host", "2801", "Hal_Host"),
                                            entry("", "1", "Ann_Ek"),
                                            entry("", "2", "Bo_Berg"),
                                            entry("Pvt", "3", "Cy_Pvt"),
                                            entry("", "4", "Di_Plain"),
                                            entry("Hub", "6", "Hu_Hub"),
                                            entry("Down", "1", "Ed_Down"),
                                            entry("Hold", "1", "Fi_Hold"),
                                            entry("", "7", "Gus_Gone"),
                                            entry("", "8", "Hu_Recent"),
                                            entry("", "9", "Ivy_Empty"),
                                            entry("", "10", "Jo_Without"),
                                            entry("", "12345", "Kai_Big"),
                                            entry("Host", "2802", "Ida_Host"),
                                            entry("", "1", "Lu_Other")});
    }

    // Asks the setup for its context at the time of the call, so a test changes its settings and
    // lists first and walks afterwards.
    int walk(const std::string& path) { return walk_segment_files(setup.walk(), path); }
};

// Follows the whole of region() through the walk: who is mailed, what is counted and how the
// quoted text looks for the different file layouts.
TEST_F(SegmentFileWalkTest, QuotesEachNodesFileOrSendsTheNoPointsMessage) {
    // The four files read are those of nodes 1, 3, 4 and 9. The result counts files and not
    // messages, of which there are seven, and the empty file of node 9 is included.
    EXPECT_EQ(walk(region()), 4);
    EXPECT_EQ(fake.console.text(), report(2, "Ann Ek", "2:2801/1", 3) + report(3, "Bo Berg", "2:2801/2", 0) +
                                       report(4, "Cy Pvt", "2:2801/3", 2) + report(5, "Di Plain", "2:2801/4", 2) +
                                       report(6, "Ivy Empty", "2:2801/9", 0) + report(7, "Jo Without", "2:2801/10", 0) +
                                       report(8, "Kai Big", "2:2801/12345", 0));
    // The sum of the console counts: 3 + 0 + 2 + 2 + 0 + 0 + 0 = 7. The node line at the head of
    // pt0003.txt, the Boss line and the comments add nothing to it.
    EXPECT_EQ(setup.counters.points_handled, 7);
    // The 20 entries of region(), whether mailed or not; its leading comment line is not an entry.
    EXPECT_EQ(setup.counters.nodes_read, 20);
    // This counter stays at 0 in this mode, although three no-points messages go out.
    EXPECT_EQ(setup.counters.no_points_sent, 0);
    // The number the next message would get: the first message is number 2, so seven of them use 2
    // to 8.
    EXPECT_EQ(setup.counters.message_number, 9);

    // Each line of the file as read (CR dropped, LF kept), then a CR.
    test::StoredMessageFile ann = message(2);
    // %l puts in the file's name without its directory, in the letter case found on disk: message
    // 4 below shows pt0003.txt, not the upper-case name the pattern would give.
    EXPECT_EQ(ann.subject, "Your segment PT0001.TXT");
    EXPECT_EQ(text_after_kludges(ann.text), "Points:\r\n;S Segment of 2:2801/1\n\rBoss,2:2801/1\n\r" +
                                                entry("", "1", "Pa_One") + "\n\r" + entry("", "2", "Pb_One") + "\n\r" +
                                                entry("", "3", "Pc_One") + "\n\rEnd\r\n");
    EXPECT_EQ(message(4).subject, "Your segment pt0003.txt");
    // The blank line is kept as a bare LF and CR. The last line has no LF in the file, so just the
    // CR follows it; an LF is quoted when the file has one and is not made up.
    EXPECT_EQ(text_after_kludges(message(5).text), "Points:\r\n; plain\n\r\n\rPvt,1,A\n\rPvt,2,B\rEnd\r\n");
    EXPECT_EQ(text_after_kludges(message(6).text), "Points:\r\nEnd\r\n");  // an empty file
    // Messages 3, 7 and 8 belong to nodes 2, 10 and 12345. The last has five digits against four
    // places in the pattern, and no file here bears its name.
    for (int no_file : {3, 7, 8}) {
        EXPECT_EQ(text_after_kludges(message(no_file).text), "No points here.\r\n") << no_file;
    }
}

// Checks the net number that a node takes from the nearest such line above it.
TEST_F(SegmentFileWalkTest, ZoneRegionAndHostLinesSetTheNetOfTheNodesAfterThem) {
    // Each of these lines is node 0 of its net, passed over by default; the
    // node after it lies in that net and quotes its file (PT0001.TXT).
    setup.include_nets.slots[1] = 28;
    // Net 2 is needed for the Zone case: after "Zone,2" the nodes lie in net 2 of zone 2, so node
    // 1 is 2:2/1. Without nets 28 and 2 in the list, the last two cases would select no node.
    setup.include_nets.slots[2] = 2;
    // The Region and Zone cases begin with a Host line so that a net of 2801 is already set. Were
    // the later line not to replace it, the address would come out as 2:2801/1 and not 2:28/1 or
    // 2:2/1.
    struct Case {
        const char* keyword;
        std::vector<std::string> lines;
        std::string console;
    } cases[] = {
        {"Host", {entry("Host", "2801", "Hal_Host"), entry("", "1", "Ann_Ek")}, report(2, "Ann Ek", "2:2801/1", 3)},
        {"Region",
         {entry("Host", "2801", "Hal_Host"), entry("Region", "28", "Rex_Region"), entry("", "1", "Ro_Ek")},
         report(2, "Ro Ek", "2:28/1", 3)},
        {"Zone",
         {entry("Host", "2801", "Hal_Host"), entry("Zone", "2", "Zed_Zone"), entry("", "1", "Zo_Ek")},
         report(2, "Zo Ek", "2:2/1", 3)},
    };
    for (const Case& c : cases) {
        clear_outputs();
        // Counters and message numbers belong to the setup, so a new one per case lets each expect
        // its message to be number 2 again.
        test::WalkSetup fresh(fake);
        copy_setup_to(fresh);
        EXPECT_EQ(walk_segment_files(fresh.walk(), write_lines("net.001", c.lines)), 1) << c.keyword;
        EXPECT_EQ(fake.console.text(), c.console) << c.keyword;
    }
}

// The two switches choose by whether a node has a file, not by how many points are in it: Ivy
// Empty, whose file is empty, is mailed with only_points and left out with only_no_points.
// Together they leave nobody.
TEST_F(SegmentFileWalkTest, OnlyPointsAndOnlyNoPoints) {
    struct Case {
        bool only_points, only_no_points;
        std::vector<std::string> mailed;  // the nodes' sysops, in order
        // The walk's result, the files read. With only_no_points it is 0 although three messages
        // are sent, because no file is quoted.
        int result;
    } cases[] = {
        {true, false, {"Ann Ek", "Cy Pvt", "Di Plain", "Ivy Empty"}, 4},
        {false, true, {"Bo Berg", "Jo Without", "Kai Big"}, 0},
        {true, true, {}, 0},
    };
    std::string path = region();
    for (const Case& c : cases) {
        clear_outputs();
        test::WalkSetup fresh(fake);
        copy_setup_to(fresh);
        fresh.settings.only_points = c.only_points;
        fresh.settings.only_no_points = c.only_no_points;
        EXPECT_EQ(walk_segment_files(fresh.walk(), path), c.result);
        std::vector<std::string> mailed;
        for (const std::string& line : console_lines()) {
            // Cuts the name field out of a console line as report() lays it out: 13 characters
            // before it, 27 up to the address at column 40. This fits one-digit message numbers,
            // which these cases stay within; number 10 would shift the name by one.
            std::string name = line.substr(13, 27);
            // Drops the blanks that fill the field: "Ann Ek" ends at index 5, so erasing starts at
            // 6.
            mailed.push_back(name.erase(name.find_last_not_of(' ') + 1));
        }
        EXPECT_EQ(mailed, c.mailed) << c.only_points << c.only_no_points;
        // The console alone could name a message that was not stored, so the files are counted as
        // well.
        EXPECT_EQ(netmail_files().size(), c.mailed.size());
    }
}

// With the switch off, a Host line is handled as node 0 of its net and looks for PT0000.TXT, while
// a Hub keeps its own number, here 6, and has no file.
TEST_F(SegmentFileWalkTest, CoordinatorsWhenNotSkipped) {
    setup.settings.skip_coordinators = false;
    write_lines("seg/PT0000.TXT", {"Boss,2:2801/0", entry("", "1", "Host_Point")});
    std::string path = write_lines("net.001", {entry("Host", "2801", "Hal_Host"), entry("Hub", "6", "Hu_Hub")});
    EXPECT_EQ(walk(path), 1);
    EXPECT_EQ(fake.console.text(), report(2, "Hal Host", "2:2801/0", 1) + report(3, "Hu Hub", "2:2801/6", 0));
}

// The run of ? must be in the file name itself. The second pattern names a file that exists but
// would be the same for all nodes; the third has its ? in the directory part, which does not
// count.
TEST_F(SegmentFileWalkTest, APatternWithoutPlaceForTheNodeNumberStopsBeforeAnyMessage) {
    std::string path = region();
    for (const char* pattern : {"", "seg/PT0001.TXT", "se?/PT0001.TXT"}) {
        clear_outputs();
        setup.settings.recent_spec = pattern;
        EXPECT_EQ(fatal_code([&] { walk(path); }), ERROR_NO_SEGMENT_PATTERN) << pattern;
        // The line after the error says what to give.
        const std::string what =
            std::string(pattern).empty()
                ? "No e=-age,pattern is given: give one, such as e=-30,segments/PNT?????.TXT (a run of ? stands "
                  "for the node number), or p=pointlist for pointlist mode.\n"
                : "The pattern " + std::string(pattern) +
                      " has no ? in its file name: write the node number's place as a run of ? (PNT?????.TXT), "
                      "or give p=pointlist for pointlist mode.\n";
        EXPECT_EQ(fake.console.text(),
                  "Segment-file mode needs e=-age,pattern with '?' for the node number.\n" + what +
                      "Processing aborted.\n")
            << pattern;
        // The pattern is judged before the first node is mailed, so even nodes that could have had
        // a no-points message get nothing.
        EXPECT_TRUE(netmail_files().empty()) << pattern;
    }
}

// The line is cut at the NUL, and its LF goes with the part cut off. It therefore ends in a CR
// alone, where the whole line after it ends in LF and CR; both still count as points.
TEST_F(SegmentFileWalkTest, ANulByteEndsAQuotedLine) {
#ifdef _WIN32
    GTEST_SKIP() << "its nodelist is named nul.001, which Windows takes for its NUL device";
#endif
    // A NUL inside the message text would end the message for its reader.
    test::write_file(dir.file("seg/PT0011.TXT"), std::string("Pvt,1,A\0hidden\r\nPvt,2,B\r\n", 25));
    std::string path = write_lines("nul.001", {entry("Host", "2801", "Hal_Host"), entry("", "11", "Nu_Node")});
    // Node 11 is used because the fixture writes no PT0011.TXT, so the file comes from this test
    // alone.
    EXPECT_EQ(walk(path), 1);
    EXPECT_EQ(text_after_kludges(message(2).text), "Points:\r\nPvt,1,A\rPvt,2,B\n\rEnd\r\n");
    EXPECT_EQ(setup.counters.points_handled, 2);
}

// Pieces of a long line must be joined without a CR between them. The LF is kept for the first
// line, lost with the cut for the second and absent from the file for the third, so just the first
// shows LF before its CR.
TEST_F(SegmentFileWalkTest, ALongLineIsQuotedWholeWithOneCrAtItsEnd) {
    // Longer than a nodelist line may be, across the reading buffer; the
    // last one without LF, and one cut by a NUL beyond its first part.
    const std::string point_line = "Point,1,A,Town,Pa_Long,-Unpublished-,300," + std::string(9000, 'F');
    const std::string last_line = "Point,2,B,Town,Pb_Long,-Unpublished-,300," + std::string(600, 'G');
    const std::string cut_line = "; " + std::string(400, 'c');
    test::write_file(dir.file("seg/PT0011.TXT"),
                     point_line + "\r\n" + cut_line + std::string("\0hidden\r\n", 9) + last_line);
    std::string path = write_lines("long.001", {entry("Host", "2801", "Hal_Host"), entry("", "11", "Lo_Long")});
    EXPECT_EQ(walk(path), 1);
    EXPECT_EQ(text_after_kludges(message(2).text),
              "Points:\r\n" + point_line + "\n\r" + cut_line + "\r" + last_line + "\rEnd\r\n");
    // The two Point lines. The cut line between them is a comment and is not counted, however many
    // pieces it is read in.
    EXPECT_EQ(setup.counters.points_handled, 2);
}

// The tail of x characters makes a wrong count visible: in the comment case a later piece no
// longer begins with ";", so taking it for a line of its own would give 2 points or more where 1
// is right.
TEST_F(SegmentFileWalkTest, ALongLineCountsOnceWhateverItsLayout) {
    // A line longer than the reading buffer comes in pieces; only its start
    // says whether it is a point, so no later piece counts again.
    const std::string tail(700, 'x');
    struct Case {
        const char* what;
        // The layouts differ in what marks a point: any line that is no comment, lines beginning
        // with Point, or the lines after a Boss line. The Boss line itself is not counted, hence 1
        // in the last case.
        std::string file;
        int points;
    } cases[] = {
        {"a long plain line in a segment file counts once", "Pvt,1,A," + tail + "\r\nPvt,2,B\r\n", 2},
        {"a long comment in a plain file counts nothing", "; " + tail + "\r\nPvt,1,A\r\n", 1},
        {"a long point line counts once", "Point,1,A," + tail + "\r\nPoint,2,B\r\n", 2},
        {"a long Boss point line counts once", "Boss,2:2801/11\r\n,1,A," + tail + "\r\n", 1},
    };
    std::string path = write_lines("long.001", {entry("Host", "2801", "Hal_Host"), entry("", "11", "Lo_Long")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_outputs();
        test::write_file(dir.file("seg/PT0011.TXT"), c.file);
        test::WalkSetup fresh(fake);
        copy_setup_to(fresh);
        EXPECT_EQ(walk_segment_files(fresh.walk(), path), 1);
        EXPECT_EQ(fake.console.text(), report(2, "Lo Long", "2:2801/11", c.points));
        EXPECT_EQ(fresh.counters.points_handled, c.points);
    }
}

// The third line begins with a blank, which the nodelist reader refuses. The error names the file
// and the line, counted from 1.
TEST_F(SegmentFileWalkTest, ALineThatDoesNotSplitEndsTheRun) {
    std::string path = write_lines("bad.001", {entry("Host", "2801", "Hal_Host"), entry("", "2", "Bo_Berg"),
                                               " ,3,System,Town,Cy,-Unpublished-,300,CM"});
    // The walk itself still stops there (a segment changed after the
    // check); the check before it stops before the first message.
    EXPECT_EQ(fatal_code([&] { walk(path); }), 14);
    const std::string error =
        "Error reading nodelist segment.\n" + path + " line 3: the line begins with a blank.\nProcessing aborted.\n";
    // Node 2 comes before the bad line and already has its message when the walk reaches it; the
    // walk reads the nodelist as it goes and does not look ahead.
    EXPECT_EQ(fake.console.text(), report(2, "Bo Berg", "2:2801/2", 0) + error);
    // Without this the text left by the walk would stand before that of the check, and the
    // comparison could not show that the check reports no message.
    fake.console.clear();
    EXPECT_EQ(fatal_code([&] { check_walk_inputs(setup.walk(), path); }), 14);
    EXPECT_EQ(fake.console.text(), error);
}

// The walk on the in-memory file system: which files it lists and opens,
// and the faults that only it can show.
struct FakeDiskWalk {
    // Sets up what the walk needs without the real disk: a netmail directory, an address in zone 2
    // and net 2801 as the one net selected.
    FakeDiskWalk() {
        files.add_directory("netmail");
        setup.emplace(fake);
        Settings& s = setup->settings;
        s.netmail_dir = "netmail/";
        s.own_address = {2, 2800, 0, 0};
        s.own_address_text = "2:2800/0";
        // %L keeps the directory in front of the file name, where the %l of the other fixture
        // drops it; the tests below use this to see which directory spelling was used.
        s.subject = "Your segment %L";
        s.recent_spec = "Seg/PT????.TXT";
        setup->texts.sender_name = "Tallyrun";
        // %0 is replaced by the quoted file and %6 by the file's date.
        setup->texts.points_body = "Points of %6:\r\n%0End\r\n";
        setup->texts.no_points_body = "No points here.\r\n";
        setup->include_nets.slots[0] = 2801;
    }

    // Walks a nodelist of net 2801 with the nodes, each run by
    // "Sysop_<node>"; the walk's result.
    int walk(const std::vector<int>& nodes) {
        // No Zone line is written, and the nodes still come out as 2:2801/node. The first message
        // is number 2, so the node at position i of the list, counted from 1, has message i + 1 if
        // none before it is passed over.
        std::string text = "Host,2801,Net,Town,Hal_Host,-Unpublished-,300,CM\r\n";
        for (int node : nodes) {
            text += format(",%d,Node,Town,Sysop_%d,-Unpublished-,300,CM\r\n", node, node);
        }
        files.add_file("REGION28.001", text);
        return walk_segment_files(setup->walk(), "REGION28.001");
    }

    // The check before the walk over the same nodelist.
    void check(const std::vector<int>& nodes) {
        std::string text = "Host,2801,Net,Town,Hal_Host,-Unpublished-,300,CM\r\n";
        for (int node : nodes) {
            text += format(",%d,Node,Town,Sysop_%d,-Unpublished-,300,CM\r\n", node, node);
        }
        files.add_file("REGION28.001", text);
        check_walk_inputs(setup->walk(), "REGION28.001");
    }

    // Reads a message back from the fake disk. A missing or unreadable one fails the test but does
    // not stop it: an empty message is returned, so the caller's own comparisons still run.
    test::StoredMessageFile message(int number) {
        std::optional<std::string> bytes = files.contents("netmail/" + std::to_string(number) + ".msg");
        EXPECT_TRUE(bytes.has_value()) << number << ".msg is missing";
        std::optional<test::StoredMessageFile> parsed = test::parse_stored_message(bytes.value_or(""));
        EXPECT_TRUE(parsed.has_value()) << number << ".msg is no stored message";
        return parsed.value_or(test::StoredMessageFile{});
    }

    // Gives all names in the directory, temporary files included, which is how a test sees a
    // message that was begun and not finished.
    std::vector<std::string> netmail_names() {
        std::vector<std::string> names;
        for (const DirectoryEntry& entry : files.list_directory("netmail").entries) {
            names.push_back(entry.name);
        }
        return names;
    }

    // The order of these three members matters. The platform is built on the file system, and the
    // setup, declared last, is destroyed first, while the disk on which its writer removes an
    // unfinished message still exists.
    test::FakeFileSystem files;
    test::FakePlatform fake{files};
    std::optional<test::WalkSetup> setup;  // the run; reset: it has ended
};

// Whether a node has a file is decided from the one listing, so the absent files of nodes 2, 4 and
// 5 cause no attempt to open them. Five messages from number 2 on leave 7 as the next number.
TEST(SegmentFileWalkOnFakeDisk, TheDirectoryIsListedOnceAndEachFileOpenedOnce) {
    FakeDiskWalk w;
    w.files.add_file("Seg/PT0001.TXT", "Pvt,1,A\r\n");
    w.files.add_file("Seg/PT0003.TXT", "Pvt,1,A\r\nPvt,2,B\r\n");
    EXPECT_EQ(w.walk({1, 2, 3, 4, 5}), 2);
    // The netmail directory and the segment directory, once each.
    EXPECT_EQ(w.files.listed(), (std::vector<std::string>{"netmail", "Seg"}));
    EXPECT_EQ(w.files.opened(), (std::vector<std::string>{"REGION28.001", "Seg/PT0001.TXT", "Seg/PT0003.TXT"}));
    EXPECT_EQ(w.setup->counters.points_handled, 3);
    EXPECT_EQ(w.setup->counters.message_number, 7);
}

// The pass before the walk lists the directory and reads each quoted file
// for the walk as well: the walk lists nothing and opens no file again,
// and quotes them as reading them would.
TEST(SegmentFileWalkOnFakeDisk, ThePassBeforeTheWalkListsAndReadsForIt) {
    const std::string long_line = std::string(600, 'y') + "\r\n";
    // A mixed file for the stored copy to reproduce: a Boss line, a blank line, a line of 600
    // characters and a last line without LF.
    const std::string second = "Boss,2:2801/3\r\n,1,A\r\n\r\n" + long_line + ",2,B";
    std::string alone[2];
    for (bool passed : {false, true}) {
        FakeDiskWalk w;
        w.files.add_file("Seg/PT0001.TXT", "Pvt,1,A\r\n");
        w.files.add_file("Seg/PT0003.TXT", second);
        SegmentPass pass;
        std::string text = "Host,2801,Net,Town,Hal_Host,-Unpublished-,300,CM\r\n";
        for (int node : {1, 2, 3}) {
            text += format(",%d,Node,Town,Sysop_%d,-Unpublished-,300,CM\r\n", node, node);
        }
        w.files.add_file("REGION28.001", text);
        WalkContext walk = w.setup->walk();
        // The pass is handed over through the context, so the check and the walk must be given the
        // same one. With a null pointer both work alone, and the walk lists and opens for itself.
        walk.segment_pass = passed ? &pass : nullptr;
        check_walk_inputs(walk, "REGION28.001");
        EXPECT_EQ(walk_segment_files(walk, "REGION28.001"), 2);
        const std::vector<std::string> opened_files =
            passed ? std::vector<std::string>{"REGION28.001", "Seg/PT0001.TXT", "Seg/PT0003.TXT", "REGION28.001"}
                   : std::vector<std::string>{"REGION28.001", "Seg/PT0001.TXT", "Seg/PT0003.TXT", "REGION28.001",
                                              "Seg/PT0001.TXT", "Seg/PT0003.TXT"};
        // The nodelist is opened twice either way; the pass saves just the segment files.
        EXPECT_EQ(w.files.opened(), opened_files) << passed;
        // Seg comes before netmail because the check looks at the segment files, while the netmail
        // directory is first listed by the walk.
        EXPECT_EQ(w.files.listed(), passed ? (std::vector<std::string>{"Seg", "netmail"})
                                           : (std::vector<std::string>{"Seg", "netmail", "Seg"}))
            << passed;
        // Node 3 is third in the nodelist and so has message 4, which quotes the mixed file.
        alone[passed] = *w.files.contents("netmail/4.msg");
    }
    // The same message, byte for byte.
    EXPECT_NE(alone[0].find(long_line.substr(0, 600) + "\n\r"), std::string::npos);
    // Two messages that both lacked the file's text would also be equal; the search above for the
    // long line rules that out.
    EXPECT_EQ(alone[0], alone[1]);
}

TEST(SegmentFileWalkOnFakeDisk, FilesAreFoundAsFindDosFileFindsThem) {
    // The directory and every name are found whatever their letter case:
    // the exact name first, else the first in name order.
    for (const char* directory : {"Seg/", "SEG/", "seg/"}) {
        SCOPED_TRACE(directory);
        FakeDiskWalk w;
        w.files.add_file("Seg/pt0001.txt", "lower only\r\n");
        w.files.add_file("Seg/PT0002.TXT", "exact\r\n");
        w.files.add_file("Seg/pt0002.txt", "lower\r\n");
        // Neither spelling is the exact PT0003.TXT, so name order decides: "P" sorts before "p",
        // and Pt0003.Txt is taken.
        w.files.add_file("Seg/Pt0003.Txt", "mixed\r\n");
        w.files.add_file("Seg/pT0003.tXt", "other mixed\r\n");
        w.setup->settings.recent_spec = std::string(directory) + "PT????.TXT";
        // An ASSERT, because the loop below has no meaning when a different number of files was
        // found.
        ASSERT_EQ(w.walk({1, 2, 3, 4}), 3);
        const char* quoted[] = {"lower only\n\r", "exact\n\r", "mixed\n\r"};
        for (int node = 1; node <= 3; ++node) {
            const std::string name = format("%sPT%04d.TXT", directory, node);
            // The subject must name the very file whose text is quoted, so it is compared with
            // what find_dos_file gives for the same pattern name.
            EXPECT_EQ(w.message(node + 1).subject, "Your segment " + find_dos_file(w.files, name));
            EXPECT_TRUE(w.message(node + 1).text.ends_with(std::string(quoted[node - 1]) + "End\r\n")) << name;
        }
        // Without a file there is no spelling on disk to take over, so the subject shows the name
        // made from the pattern, with the directory as the setting spells it.
        EXPECT_EQ(w.message(5).subject, "Your segment " + std::string(directory) + "PT0004.TXT");
        EXPECT_TRUE(w.message(5).text.ends_with("No points here.\r\n"));
    }
}

TEST(SegmentFileWalkOnFakeDisk, TheDateIsThatOfTheFileQuoted) {
    FakeDiskWalk w;
    const std::int64_t changed = 925648566;  // May 1999
    w.files.add_file("Seg/PT0001.TXT", "Pvt,1,A\r\n", changed);
    // The expected date goes through local time as well, so the test does not depend on the time
    // zone of the machine.
    LocalTime local = local_time_of(changed);
    const std::string date_text = format("%d %s %d", local.day, month_name(local.month), local.year);
    EXPECT_EQ(w.walk({1, 2}), 1);
    EXPECT_TRUE(w.message(2).text.ends_with("Points of " + date_text + ":\r\nPvt,1,A\n\rEnd\r\n")) << w.message(2).text;
    // One open gave text and date: the writer opens nothing of its own.
    EXPECT_EQ(w.files.opened(), (std::vector<std::string>{"REGION28.001", "Seg/PT0001.TXT"}));
}

TEST(SegmentFileWalkOnFakeDisk, ANodeWithoutAFileOfItsNameHasNoFile) {
    FakeDiskWalk w;
    w.files.add_file("Seg/PT0001.TXT", "Pvt,1,A\r\n");
    EXPECT_EQ(w.walk({1, 2}), 1);
    EXPECT_TRUE(w.message(2).text.ends_with("Pvt,1,A\n\rEnd\r\n"));
    EXPECT_TRUE(w.message(3).text.ends_with("No points here.\r\n"));
    // The name the node's file should have had is still put into the subject, which tells the
    // sysop what was looked for.
    EXPECT_EQ(w.message(3).subject, "Your segment Seg/PT0002.TXT");

    // A directory that is not there holds no file of any node.
    FakeDiskWalk nowhere;
    // A missing directory is no error, unlike one that is there and cannot be listed: the node
    // simply has no file, and the result is 0.
    nowhere.setup->settings.recent_spec = "None/PT????.TXT";
    EXPECT_EQ(nowhere.walk({1}), 0);
    EXPECT_TRUE(nowhere.message(2).text.ends_with("No points here.\r\n"));
}

// Something there under a node's name that cannot be read would tell that
// node it has no points: the run ends before its message.
TEST(SegmentFileWalkOnFakeDisk, AFileThatIsThereButCannotBeReadEndsTheRunWithError14BeforeAnyMessage) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas capture nothing; their auto&
        // parameter is settled by the conversion to this type.
        void (*set_up)(test::FakeFileSystem& disk);
        std::string detail;  // the line after the error
    } cases[] = {
        {"no permission",
         [](auto& disk) {
             disk.add_file("Seg/PT0002.TXT", "Pvt,1,A\r\n");
             disk.make_unreadable("Seg/PT0002.TXT");
         },
         "Seg/PT0002.TXT, the point segment file of 2:2801/2, is there but cannot be read."},
        {"a FIFO, never waited for", [](auto& disk) { disk.add_other("Seg/pt0002.txt"); },
         "Seg/pt0002.txt, the point segment file of 2:2801/2, is there but cannot be read."},
        {"a directory", [](auto& disk) { disk.add_directory("Seg/PT0002.TXT"); },
         "Seg/PT0002.TXT, the point segment file of 2:2801/2, is there but cannot be read."},
        // The exact name comes first, as everywhere names are found.
        {"a directory of the exact name beside a file",
         [](auto& disk) {
             disk.add_directory("Seg/PT0002.TXT");
             disk.add_file("Seg/pt0002.txt", "Pvt,1,A\r\n");
         },
         "Seg/PT0002.TXT, the point segment file of 2:2801/2, is there but cannot be read."},
        {"a directory that cannot be listed", [](auto& disk) { disk.make_unreadable("Seg"); },
         "Seg/ is there but cannot be listed, so no node's point segment file (PT????.TXT) can be told from a "
         "missing one."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDiskWalk w;
        // Nodes 1 and 3 have readable files, so the fault lies with node 2 alone, between two that
        // would pass. They also put Seg in place before set_up makes it unreadable.
        w.files.add_file("Seg/PT0001.TXT", "Pvt,1,A\r\n");
        w.files.add_file("Seg/PT0003.TXT", "Pvt,1,A\r\n");
        c.set_up(w.files);
        // The check before the walk finds it: the run ends before the
        // first message, not after node 1's.
        EXPECT_EQ(fatal_code([&] { w.check({1, 2, 3}); }), ERROR_READING_NODELIST);
        EXPECT_EQ(w.fake.console.text(), "Error reading nodelist segment.\n" + c.detail + "\nProcessing aborted.\n");
        // Ends the run first, so that the empty listing is the state left behind and not one with
        // a message still open.
        w.setup.reset();
        EXPECT_EQ(w.netmail_names(), std::vector<std::string>{});
    }
}

// The message numbers depend on this listing, so the walk stops with nothing created, not even a
// temporary file.
TEST(SegmentFileWalkOnFakeDisk, ANetmailDirectoryThatCannotBeListedIsError10BeforeAnyMessage) {
    FakeDiskWalk w;
    w.files.add_file("netmail/9.msg", "unsent");
    w.files.make_unreadable("netmail");
    EXPECT_EQ(fatal_code([&] { w.walk({1, 2}); }), ERROR_MESSAGE_WRITE);
    EXPECT_EQ(w.fake.console.text(), "Can't open netmail/*.MSG for write.\nProcessing aborted.\n");
    EXPECT_TRUE(w.files.created().empty());
}

TEST(SegmentFileWalkOnFakeDisk, AFileWhoseReadFailsEndsTheRunWithError14AndLeavesNoPartOfItsMessage) {
    FakeDiskWalk w;
    w.files.add_file("Seg/PT0001.TXT", "Pvt,1,A\r\n");
    w.files.add_file("Seg/PT0002.TXT", std::string(20000, 'x') + "\r\n");
    // The file can be found and opened, and the fault appears while it is being read. That is a
    // different error text from a file that cannot be read at all.
    w.files.set_reads("Seg/PT0002.TXT", {0, 0, 9000});
    const std::string error =
        "Error reading nodelist segment.\nSeg/PT0002.TXT, the point segment file of 2:2801/2, cannot be read to its "
        "end: the read failed.\nProcessing aborted.\n";
    // Should the read fail only in the walk, after the check:
    EXPECT_EQ(fatal_code([&] { w.walk({1, 2, 3}); }), ERROR_READING_NODELIST);
    EXPECT_TRUE(w.fake.console.text().ends_with(error)) << w.fake.console.text();
    // Node 1's message is finished and has its final name; node 2's is still under its temporary
    // name, because the quoted text goes into it while the file is read.
    EXPECT_EQ(w.netmail_names(), (std::vector<std::string>{".tallyrun-4242-0.tmp", "2.msg"}));
    // The run ends with its writer, and the message still open goes with it.
    w.setup.reset();
    // A finished message is kept when the run fails later; just the unfinished one is removed.
    EXPECT_EQ(w.netmail_names(), std::vector<std::string>{"2.msg"});
}

// The same fault as in the test before, now met by the check: nothing is created, where the walk
// alone had already stored node 1's message.
TEST(SegmentFileWalkOnFakeDisk, TheCheckReadsEveryQuotedFileToItsEndBeforeAnyMessage) {
    FakeDiskWalk w;
    w.files.add_file("Seg/PT0001.TXT", "Pvt,1,A\r\n");
    w.files.add_file("Seg/PT0002.TXT", std::string(20000, 'x') + "\r\n");
    w.files.set_reads("Seg/PT0002.TXT", {0, 0, 9000});
    EXPECT_EQ(fatal_code([&] { w.check({1, 2, 3}); }), ERROR_READING_NODELIST);
    EXPECT_EQ(w.fake.console.text(),
              "Error reading nodelist segment.\nSeg/PT0002.TXT, the point segment file of 2:2801/2, cannot be read "
              "to its end: the read failed.\nProcessing aborted.\n");
    EXPECT_TRUE(w.files.created().empty());

    // With -i no file is quoted, so none is read; a node left out by a
    // list is not looked at either.
    FakeDiskWalk only_questions;
    only_questions.files.add_file("Seg/PT0002.TXT", "Pvt,1,A\r\n");
    only_questions.files.set_reads("Seg/PT0002.TXT", {0, 0, 9000});
    // The fault in node 2's file is still there but is not met, because this switch leaves out
    // nodes that have a file.
    only_questions.setup->settings.only_no_points = true;
    only_questions.check({1, 2, 3});
    FakeDiskWalk excluded;
    excluded.files.add_file("Seg/PT0002.TXT", "Pvt,1,A\r\n");
    excluded.files.make_unreadable("Seg/PT0002.TXT");
    // The list is consulted before the file, so the unreadable file of an excluded node does not
    // hold up the others.
    excluded.setup->exclude_list.append({2, 2801, 2});
    excluded.check({1, 2, 3});
    EXPECT_EQ(excluded.fake.console.text(), "");
}

}  // namespace
}  // namespace tallyrun
