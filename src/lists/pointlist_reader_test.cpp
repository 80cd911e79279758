/*
 * Runs read_point over short pointlists and checks three things together: the sequence of results,
 * the entries left in the table and the exact console text. Reading carries most tests: it writes
 * the bytes to a temporary file, creates a table, and calls read_point until the end with one
 * NodelistFormState kept for the whole file. The tests go from name-form lines through
 * nodelist-form lines to files that mix the two. The buffer test does without Reading and reads
 * made-up text twice through a fake file system, comparing the two runs with each other rather
 * than with fixed answers.
 */
#include "lists/pointlist_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/fatal_error.h"
#include "common/reporter.h"
#include "lists/nodelist_form.h"
#include "lists/point_table.h"
#include "platform/text_file.h"
#include "support/fatal_code.h"
#include "support/fake_file_system.h"
#include "support/fakes.h"
#include "support/real_text_file.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using Results = std::vector<ReadResult>;
constexpr ReadResult END = ReadResult::end;
constexpr ReadResult REJECTED = ReadResult::rejected;
constexpr ReadResult STORED = ReadResult::stored;

// The field order is that of a written address, so {2, 512, 34, 5} in a case stands for
// 2:512/34.5.
struct Address {
    std::uint16_t zone, net, node, point;
};

// Reads a pointlist the way the run does: the same slot again after a
// rejected line, the next one after a stored point, until the end.
struct Reading {
    // The zones only start the state; name-form lines do not use them. With read_now false the
    // file is written but not read. A test that expects a fatal error needs this, because an
    // exception out of the constructor would leave no object whose console could be looked at.
    explicit Reading(const std::string& bytes, std::uint16_t own_zone = 2, std::uint16_t walk_zone = 2,
                     bool read_now = true)
        : state(own_zone, walk_zone) {
        if (!create_point_table(table, POINT_TABLE_MIN)) {
            ADD_FAILURE() << "no table";
            // Leaves results empty, so a test that compares them with a list ending in END fails
            // as well, instead of reading through a table that was not created.
            return;
        }
        test::write_file(dir.file("POINTPL.001"), bytes);
        if (read_now) {
            read_all();
        }
    }

    // Opens the file anew and starts at slot 0, but goes on with the state, table and results the
    // object already has, so it is meant to run once per object.
    void read_all() {
        std::unique_ptr<TextFile> file = test::open_real_text_file(dir.file("POINTPL.001"));
        std::size_t slot = 0;
        // When the limit is reached, results holds 50 entries and no END, which matches none of
        // the expected lists.
        while (results.size() < 50) {  // a reader that never ends fails here
            ReadResult result = read_point(table, reporter, *file, state, slot);
            results.push_back(result);
            if (result == END) {
                break;
            }
            // A rejected record leaves slot as it is, so the next record is read over whatever the
            // rejected one put there and the table gets no gaps.
            if (result == STORED) {
                ++slot;
            }
        }
        // Set only after the loop. If read_point throws, stored stays 0 even though points may
        // already lie in the table.
        stored = slot;
    }

    std::string name(std::size_t slot) const { return table.records[slot].name; }
    // Besides the address this checks what read_point must set up for each stored record: flags
    // cleared, and the index entry pointing at the record of the same number.
    void expect_address(std::size_t slot, Address a, const std::string& label) const {
        const PointEntry& entry = table.records[slot];
        EXPECT_EQ(entry.zone, a.zone) << label;
        EXPECT_EQ(entry.net, a.net) << label;
        EXPECT_EQ(entry.node, a.node) << label;
        EXPECT_EQ(entry.point, a.point) << label;
        EXPECT_EQ(entry.flags, 0) << label;
        EXPECT_EQ(table.index[slot], slot) << label;
    }
    std::string console() const { return fake.console.text(); }

    test::TempDir dir;
    // Must stay above reporter, which is built from its console and clock; members are initialised
    // in the order they are declared.
    test::FakePlatform fake;
    PointTable table;
    Reporter reporter{fake.console, fake.clock};
    NodelistFormState state;
    Results results;
    std::size_t stored = 0;
};

// A name holds 29 characters. A space in it is stored as '_' and two spaces end it, so "Rizad,
// Zive" before two spaces becomes "Rizad, Zive_". If the parts do not fit, the first one gives
// way: ", Zed" takes 5 characters, so 24 of the 25 letters before it remain. The parts are joined
// by ", " even when the line has no space after its comma.
TEST(ReadPoint, BuildsTheNameFromBothParts) {
    // 33 characters lie between the two limits: the part is read whole, being under
    // POINT_PART_MAX, but is too long for the name. Nothing of "Al" is kept, and ", " plus 27
    // letters fill the 29 places.
    const std::string b33(33, 'B');
    // Six characters beyond POINT_PART_MAX, so the rest must be skipped up to a space before the
    // address can be found. The stored name is cut to the same 27 letters as with b33, so this
    // case really tests that the address is still read rightly.
    const std::string x45(45, 'x');
    struct Case {
        const char* label;
        std::string bytes;
        std::string name;
        Address address;
    } cases[] = {
        {"example", "Rizad, Zive  2:512/34.5\n", "Rizad, Zive_", {2, 512, 34, 5}},
        {"comment lines first", ";one\n;two\nRizad, Zive  2:512/34.5\n", "Rizad, Zive_", {2, 512, 34, 5}},
        {"line begins with a comma", ",Zive  2:512/34.6\n", ", Zive_", {2, 512, 34, 6}},
        {"29 characters whole",
         "Abcdefghijklmn, Opqrstuvwxyz  2:1/2.3\n",
         "Abcdefghijklmn, Opqrstuvwxyz_",
         {2, 1, 2, 3}},
        {"first part cut to fit",
         "ABCDEFGHIJKLMNOPQRSTUVWXY, Zed  2:1/2.3\n",
         "ABCDEFGHIJKLMNOPQRSTUVWX, Zed",
         {2, 1, 2, 3}},
        {"second part over 29 drops the first",
         "Al, " + b33 + "  2:1/2.3\n",
         ", " + std::string(27, 'B'),
         {2, 1, 2, 3}},
        {"first part over 39, comma found later",
         std::string(45, 'A') + ", Bo  2:1/2.3\n",
         std::string(25, 'A') + ", Bo",
         {2, 1, 2, 3}},
        {"comma as 39th character",
         std::string(38, 'C') + ", D  2:1/2.3\n",
         std::string(26, 'C') + ", D",
         {2, 1, 2, 3}},
        {"39th character a space: no skip", std::string("A").append(38, ' ') + "2:1/2.3\n", "A", {2, 1, 2, 3}},
        {"39th character '_': skip to space", std::string("A").append(37, ' ') + "_junk 2:1/2.3\n", "A", {2, 1, 2, 3}},
        {"second part over 39 skips to a space",
         "Al, " + x45 + "  2:1/2.3\n",
         ", " + std::string(27, 'x'),
         {2, 1, 2, 3}},
        {"one space runs on into the next line",
         "Rizad, Zive 2:512/34.5\nNext, One  2:512/34.6\n",
         "Ri, Zive_2:512/34.5\nNext,_One",
         {2, 512, 34, 6}},
        {"empty line", "\nRizad, Zive  2:512/34.5\n", "\nRizad, Zive_", {2, 512, 34, 5}},
        {"';' after an empty line", "\n;Rizad, Zive  2:512/34.5\n", "\n;Rizad, Zive_", {2, 512, 34, 5}},
        {"line without comma",
         "Solo  2:512/34.4\nRizad, Zive  2:512/34.5\n",
         "Solo__2:512/34.4\nRizad, Zive_",
         {2, 512, 34, 5}},
        {"byte 255",
         "Riz\xFF"
         "d, Zive  2:512/34.5\n",
         "Riz\xFF"
         "d, Zive_",
         {2, 512, 34, 5}},
        {"byte 255 first", "\xFF, B  2:1/2.3\n", "\xFF, B_", {2, 1, 2, 3}},
        {"underscore then space is no pair", "A, B_ C  2:1/2.3\n", "A, B__C_", {2, 1, 2, 3}},
        {"tab in the name, tabs before the address", "A, B\tC  \t 2:1/2.3\n", "A, B\tC_", {2, 1, 2, 3}},
    };
    // Inputs of two lines also give a single STORED. With one space before the address, "Zive
    // 2:512/34.5", the line end and "Next, One" all become the second part of the name, and the
    // address stored is that of the second line, 2:512/34.6. A ';' starts a comment only where a
    // record begins; after an empty line the record has begun, so it goes into the name.
    for (const Case& c : cases) {
        Reading reading(c.bytes);
        EXPECT_EQ(reading.results, (Results{STORED, END})) << c.label;
        EXPECT_EQ(reading.name(0), c.name) << c.label;
        reading.expect_address(0, c.address, c.label);
        EXPECT_EQ(reading.console(), "") << c.label;
    }
}

// The point number ends the record: what follows it on the line is passed over, and a line end,
// the end of the file or Ctrl-Z may stand right after it. Ctrl-Z counts as the end of the file, so
// the line behind it gives no second STORED.
TEST(ReadPoint, TakesTheAddressForms) {
    struct Case {
        const char* label;
        std::string bytes;
        Address address;
    } cases[] = {
        {"no zone gives zone 2", "A, B  512/34.5\n", {2, 512, 34, 5}},
        {"65535 in every field", "A, B  65535:65535/65535.65535\n", {65535, 65535, 65535, 65535}},
        {"leading zeros", "A, B  0002:000512/0000034.00005\n", {2, 512, 34, 5}},
        {"point above 32767", "A, B  2:512/34.40000\n", {2, 512, 34, 40000}},
        {"missing net counts as 0", "A, B  2:/34.5\n", {2, 0, 34, 5}},
        {"rest of the line ignored", "A, B  2:512/34.5 extra, text  9:9/9.9\n", {2, 512, 34, 5}},
        {"CR LF", "A, B  2:512/34.5\r\n", {2, 512, 34, 5}},
        // The last line ends at the end of the file: stored and counted.
        {"no line end at the end", "A, B  2:512/34.5", {2, 512, 34, 5}},
        {"Ctrl-Z right after the point",
         "A, B  2:512/34.5\x1A"
         "C, D  2:512/34.6\n",
         {2, 512, 34, 5}},
    };
    for (const Case& c : cases) {
        Reading reading(c.bytes, 1, 3);  // a name-form address takes neither the own zone nor the walk's
        EXPECT_EQ(reading.results, (Results{STORED, END})) << c.label;
        reading.expect_address(0, c.address, c.label);
        EXPECT_EQ(reading.console(), "") << c.label;
    }
}

// column counts from 1 and must be at least 1, since column - 1 is turned into an unsigned length;
// column 15 puts 14 spaces before the '^'. For a line echoed to its end, callers add one space to
// echo, which stands for the line end. That gives the caret a place when the fault is the line end
// itself.
std::string report(int line_number, const std::string& echo, int column) {
    return "Line number " + std::to_string(line_number) + " : Error in number.\n" + echo + "\n" +
           std::string(static_cast<std::size_t>(column - 1), ' ') + "^\nOffending line skipped\n";
}

// The caret stands on the character at which the fault shows. In "A, B  2:512/34" that is the line
// end, column 15, where a '.' was needed. A number is refused at the digit that takes it past
// 65535: in "1.100000" the point begins in column 16 and passes the limit with its sixth digit,
// column 21, while "1.9999999" does so with its fifth, column 20. A file that ends before the
// point number is reached gives a plain END and no report.
TEST(ReadPoint, RejectsMalformedAddressesAtTheirColumn) {
    struct Case {
        const char* label;
        std::string bytes;
        Results results;
        std::string console;
    } cases[] = {
        {"no point part", "A, B  2:512/34\n", {REJECTED, END}, report(1, "A, B  2:512/34 ", 15)},
        {"point 0", "A, B  2:512/34.0\n", {REJECTED, END}, report(1, "A, B  2:512/34.0 ", 16)},
        {"point 0 at the end of the file", "A, B  2:512/34.0", {REJECTED, END}, report(1, "A, B  2:512/34.0 ", 16)},
        {"empty point number", "A, B  2:512/34.\n", {REJECTED, END}, report(1, "A, B  2:512/34. ", 15)},
        {"space before ':'", "A, B  2 :512/34.5\n", {REJECTED, END}, report(1, "A, B  2 :512/34.5 ", 8)},
        {"space after ':'", "A, B  2: 512/34.5\n", {REJECTED, END}, report(1, "A, B  2: 512/34.5 ", 9)},
        {"'.' for '/'",
         "A, B  2:512/34.5\nC, D  2:512.34.6\n",
         {STORED, REJECTED, END},
         report(2, "C, D  2:512.34.6 ", 12)},
        // The line named is the file's own, comment lines counted.
        {"columns restart after a comment line",
         ";c\nA, B  2 :512/34.5\n",
         {REJECTED, END},
         report(2, "A, B  2 :512/34.5 ", 8)},
        // Taken modulo 65536 they would name other nodes: 65537 would be 1.
        {"zone above 65535", "A, B  65537:512/34.5\n", {REJECTED, END}, report(1, "A, B  65537:512/34.5 ", 11)},
        {"net above 65535", "A, B  2:65536/34.5\n", {REJECTED, END}, report(1, "A, B  2:65536/34.5 ", 13)},
        {"net above 65535, no zone", "A, B  67338/34.5\n", {REJECTED, END}, report(1, "A, B  67338/34.5 ", 11)},
        {"node above 65535", "A, B  2:2801/65537.1\n", {REJECTED, END}, report(1, "A, B  2:2801/65537.1 ", 18)},
        {"point above 65535", "A, B  2:2801/1.100000\n", {REJECTED, END}, report(1, "A, B  2:2801/1.100000 ", 21)},
        {"long run of digits at the end of the file",
         "A, B  2:2801/1.9999999",
         {REJECTED, END},
         report(1, "A, B  2:2801/1.9999999 ", 20)},
        {"end of file inside the address", "A, B  2:512", {END}, ""},
        {"end of file after the node", "A, B  2:512/34", {END}, ""},
        {"comment lines only", ";one\n;two\n", {END}, ""},
        {"empty file", "", {END}, ""},
    };
    for (const Case& c : cases) {
        Reading reading(c.bytes);
        EXPECT_EQ(reading.results, c.results) << c.label;
        EXPECT_EQ(reading.console(), c.console) << c.label;
        // A record broken off by the end of the file must leave the exit code at 0; only a
        // reported line raises it to 5.
        EXPECT_EQ(reading.reporter.exit_code(), c.console.empty() ? 0 : 5) << c.label;
    }
}

TEST(ReadPoint, EchoesALongBadLineAndGoesOnAtTheNext) {
    // 16 characters up to the faulty 0 and 104 more make 120, longer than the 80 that are echoed.
    // The fault is thus found long before the line end, and the other characters must be skipped,
    // or they would be read as the start of the next name.
    const std::string bad = "A, B  2:512/34.0" + std::string(104, 'x');
    ASSERT_EQ(bad.size(), 120u);
    Reading reading(bad + "\nC, D  2:512/34.6\n");
    EXPECT_EQ(reading.results, (Results{REJECTED, STORED, END}));
    // The echo is cut at 80 characters, so here no space for the line end follows it.
    EXPECT_EQ(reading.console(), report(1, bad.substr(0, 80), 16));
    EXPECT_EQ(reading.stored, 1u);
    EXPECT_EQ(reading.name(0), "C, D_");
    reading.expect_address(0, {2, 512, 34, 6}, "after the bad line");
}

// The comment line gives no result of its own. The rejected line was tried in slot 1, and "Other,
// Point" then takes that same slot.
TEST(ReadPoint, FillsTheSlotsInOrder) {
    Reading reading("; pointlist\nRizad, Zive  2:512/34.5\nBad, Line  2:512/34\nOther, Point  1:2/3.4\n");
    EXPECT_EQ(reading.results, (Results{STORED, REJECTED, STORED, END}));
    ASSERT_EQ(reading.stored, 2u);
    EXPECT_EQ(reading.name(1), "Other, Point_");
    reading.expect_address(1, {1, 2, 3, 4}, "second point");
}

// One stored point as a short text: "2:5045/1.20 Some_Sysop".
std::string describe(const Reading& reading, std::size_t slot) {
    const PointEntry& entry = reading.table.records[slot];
    // Checked here so that each test comparing points as text also covers the flags and the index,
    // which the text does not show.
    EXPECT_EQ(entry.flags, 0) << slot;
    EXPECT_EQ(reading.table.index[slot], slot) << slot;
    return std::to_string(entry.zone) + ":" + std::to_string(entry.net) + "/" + std::to_string(entry.node) + "." +
           std::to_string(entry.point) + " " + entry.name;
}

// Goes by stored, not by the table's own count, so it gives an empty list until read_all has come
// to its end.
std::vector<std::string> stored_points(const Reading& reading) {
    std::vector<std::string> points;
    for (std::size_t slot = 0; slot < reading.stored; ++slot) {
        points.push_back(describe(reading, slot));
    }
    return points;
}

// Under a Boss line the lines that follow are points, whether they start with Point, Pvt, hold or
// nothing. Under Host or Zone a line such as ",7,..." is a node, and only Point lines are points;
// before any node line they belong to node 0, as in 2801/0.1. The zones differ in the cases that
// depend on them, so a mix-up shows: a Boss address without zone takes the own zone, 3 and not 5,
// and the Point layout takes the walk's, 3 and not 4.
TEST(ReadPoint, ReadsBothLayoutsOfTheNodelistForm) {
    struct Case {
        const char* label;
        std::string bytes;
        std::vector<std::string> points;
        std::uint16_t own_zone = 2;
        std::uint16_t walk_zone = 2;
    } cases[] = {
        {"Boss layout, as a real net keeps it",
         ";\r\n; Net 2801 pointlist\r\nBoss,2:2801/1\r\n"
         "Point,1,Attic_Point,Fenwick,Karel_Ober,7-423-228-3318,2400,MO,V42\r\n"
         "Point,20,Fire_Fly,Fenwick,Some Sysop,-Unpublished-,2400,XA\r\n;\r\n"
         "Boss,2:2801/2\r\nPvt,7777,P,Fenwick,Bram_Tolk,-Unpublished-,300\r\n;\r\n\x1A",
         {"2:2801/1.1 Karel_Ober", "2:2801/1.20 Some_Sysop", "2:2801/2.7777 Bram_Tolk"}},
        {"Boss address without zone takes the own zone",
         "Boss,2801/5\n,1,A,B,Ann_Ek\nboss,4:2801/6\nhold,2,A,B,Bo_Ek\n",
         {"3:2801/5.1 Ann_Ek", "4:2801/6.2 Bo_Ek"},
         3,
         5},
        {"Point layout before any Zone line takes the walk's zone",
         "Host,2801,Net_Fenwick,Fenwick,Hal_Hostley,-Unpublished-,300,CM\n"
         "Point,1,A,B,Host_Point\n,7,Attic_BBS,Fenwick,Anna_Ober,-Unpublished-,300,CM\n"
         "Point,2,A,B,Anna_Point\nZone,1,A,B,C\nHost,100,A,B,C\n,3,A,B,C\nPoint,4,A,B,Zone_1_Point\n",
         {"3:2801/0.1 Host_Point", "3:2801/7.2 Anna_Point", "1:100/3.4 Zone_1_Point"},
         4,
         3},
        {"name cut to 29 characters",
         "Boss,2:1/1\n,1,A,B,Abcdefghijklmnopqrstuvwxyz_0123456789,-Unpublished-,300\n",
         {"2:1/1.1 Abcdefghijklmnopqrstuvwxyz_01"}},
        {"last line without line end", "Boss,2:1/1\n,1,A,B,Ann", {"2:1/1.1 Ann"}},
        {"Boss and node lines only", "Boss,2:1/1\nHost,2801,A,B,C\n,1,A,B,C\n", {}},
    };
    for (const Case& c : cases) {
        Reading reading(c.bytes, c.own_zone, c.walk_zone);
        // One STORED for each expected point and then END: comment, Boss, Host, Zone and node
        // lines must be read past without a result.
        Results results(c.points.size(), STORED);
        results.push_back(END);
        EXPECT_EQ(reading.results, results) << c.label;
        EXPECT_EQ(stored_points(reading), c.points) << c.label;
        EXPECT_EQ(reading.console(), "") << c.label;
        EXPECT_EQ(reading.reporter.exit_code(), 0) << c.label;
    }
}

// A rejected point line leaves its block standing: after "Point,0" the next line is still stored
// under 2:1/1. A rejected Boss line followed directly by a good one costs nothing either, and the
// point after them belongs to 2:1/3.
TEST(ReadPoint, RejectsMalformedNodelistFormLinesAtTheirColumn) {
    const std::string boss = "Boss,2:1/1\n";
    // "Point,2,A,B,C," is 14 characters long, so 1024 - 14 + 1 = 1011 letters make a line of 1025,
    // one more than is allowed. The expected echo starts 984 characters in and shows the last 41,
    // which puts the caret in column 41, on character 1025.
    const std::string too_long = "Point,2,A,B,C," + std::string(NODELIST_FORM_LINE_MAX - 14 + 1, 'x');
    struct Case {
        const char* label;
        std::string bytes;
        Results results;
        std::string console;
        std::vector<std::string> points;
    } cases[] = {
        {"point 0, then the next point",
         boss + "Point,0,A,B,C\r\nPoint,2,A,B,Bo\n",
         {REJECTED, STORED, END},
         report(2, "Point,0,A,B,C ", 7),
         {"2:1/1.2 Bo"}},
        {"too few fields, after a point",
         boss + ",1,A,B,Ann\n,2,A,B\n",
         {STORED, REJECTED, END},
         report(3, ",2,A,B ", 7),
         {"2:1/1.1 Ann"}},
        {"a point before any boss or node", "Point,1,A,B,C\n", {REJECTED, END}, report(1, "Point,1,A,B,C ", 1), {}},
        // A malformed Boss line without points loses none (with points
        // under it the list is refused, below).
        {"a malformed Boss line without points",
         boss + "Boss,2:1/x\nBoss,2:1/3\n,1,A,B,Cy\n",
         {REJECTED, STORED, END},
         report(2, "Boss,2:1/x ", 10),
         {"2:1/3.1 Cy"}},
        {"a line beyond the longest",
         boss + too_long + "\n,3,A,B,Cy\n",
         {REJECTED, STORED, END},
         report(2, too_long.substr(NODELIST_FORM_LINE_MAX - 40) + " ", 41),
         {"2:1/1.3 Cy"}},
    };
    for (const Case& c : cases) {
        Reading reading(c.bytes);
        EXPECT_EQ(reading.results, c.results) << c.label;
        EXPECT_EQ(reading.console(), c.console) << c.label;
        EXPECT_EQ(stored_points(reading), c.points) << c.label;
        EXPECT_EQ(reading.reporter.exit_code(), 5) << c.label;
    }
}

// A Boss or node line that cannot be read loses its block: each point of it
// would be rejected and its node told it has none. At the first of them the
// list is refused, naming the line that lost it.
TEST(ReadPoint, APointWhoseBlockWasLostRefusesTheList) {
    struct Case {
        const char* label;
        std::string bytes;
        std::string first_report;
        std::string detail;
    } cases[] = {
        {"a Boss line", ";A list\nBoss,2:1/1\n,1,A,B,Ann\n;\nBoss,2:1/17x\n,1,A,B,C\n,2,A,B,D\n",
         report(5, "Boss,2:1/17x ", 12),
         "Pointlist not understood: the points after a Boss line that cannot be read belong to no known node.\n"
         "POINTPL.001 line 5: Boss,2:1/17x (above); its node would be told it has no points. Correct the line and run "
         "again.\n"},
        {"a node line of the Point layout", "Host,2801,A,B,C\n,7x,A,B,Ann\nPoint,1,A,B,Pa\n",
         report(2, ",7x,A,B,Ann ", 3),
         "Pointlist not understood: the points after a node line that cannot be read belong to no known node.\n"
         "POINTPL.001 line 2: ,7x,A,B,Ann (above); its node would be told it has no points. Correct the line and run "
         "again.\n"},
    };
    for (const Case& c : cases) {
        // Reading is put off so that the exception leaves read_all and not the constructor; the
        // object lives on and its console can be compared below.
        Reading reading(c.bytes, 2, 2, false);
        EXPECT_EQ(test::fatal_code([&] { reading.read_all(); }), 30) << c.label;
        // Compared whole, so the order is tested too: first the usual report of the unreadable
        // line, then the refusal at the first point under it. No line about the point itself may
        // appear, and the second point of the Boss case is not reached.
        EXPECT_EQ(reading.console(), c.first_report + c.detail + "Processing aborted.\n") << c.label;
    }
}

// A name-form record may run on over line ends, but it ends before a
// nodelist-form line: blank lines there are read past, anything else
// lacks its address at the line end.
TEST(ReadPoint, ANameFormRecordEndsBeforeANodelistFormLine) {
    // Put behind the name-form text of most cases. Its point must come out as 2:1/1.1 whatever
    // went before, which shows that the reader did not swallow the Boss line.
    const std::string boss = "Boss,2:1/1\n,1,A,B,Ann\n";
    struct Case {
        const char* label;
        std::string bytes;
        Results results;
        std::string console;
        std::vector<std::string> points;
    } cases[] = {
        {"blank lines before", "\n \t\n\n" + boss, {STORED, END}, "", {"2:1/1.1 Ann"}},
        {"comment lines among blank lines before",
         "\n;c\n\n; Net 1, Boss 1\n" + boss,
         {STORED, END},
         "",
         {"2:1/1.1 Ann"}},
        {"a line without comma, then a comment line",
         "Solo\n;c\n" + boss,
         {REJECTED, STORED, END},
         report(2, ";c ", 3),
         {"2:1/1.1 Ann"}},
        {"blank lines between",
         "Rizad, Zive  2:512/34.5\n\n\n" + boss,
         {STORED, STORED, END},
         "",
         {"2:512/34.5 Rizad, Zive_", "2:1/1.1 Ann"}},
        {"one space before the address",
         "Rizad, Zive 2:512/34.5\n" + boss,
         {REJECTED, STORED, END},
         report(1, "Rizad, Zive 2:512/34.5 ", 23),
         {"2:1/1.1 Ann"}},
        {"a line without comma",
         "Solo  2:512/34.4\n" + boss,
         {REJECTED, STORED, END},
         report(1, "Solo  2:512/34.4 ", 17),
         {"2:1/1.1 Ann"}},
        {"over two lines",
         "Solo\nRizad, Zive\n" + boss,
         {REJECTED, REJECTED, STORED, END},
         report(2, "Rizad, Zive ", 12) + report(2, "Rizad, Zive ", 12),
         {"2:1/1.1 Ann"}},
        // Name-form lines move nothing of where the nodelist-form lines are.
        {"name-form points among Boss lines",
         boss + "Rizad, Zive  2:512/34.5\n;\n,2,A,B,Bo\n",
         {STORED, STORED, STORED, END},
         "",
         {"2:1/1.1 Ann", "2:512/34.5 Rizad, Zive_", "2:1/1.2 Bo"}},
        {"a comment-like line within the record",
         "Solo\n;c\nA, B  2:1/2.3\n",
         {STORED, END},
         "",
         {"2:1/2.3 Solo\n;c\nA, B_"}},
    };
    for (const Case& c : cases) {
        Reading reading(c.bytes);
        EXPECT_EQ(reading.results, c.results) << c.label;
        EXPECT_EQ(reading.console(), c.console) << c.label;
        EXPECT_EQ(stored_points(reading), c.points) << c.label;
    }
}

// Made-up pointlist text: point lines in both forms with the bytes that
// trouble a reader put anywhere in them: line ends of every kind, Ctrl-Z,
// comments, a lone CR, NUL, long names, numbers too large, point 0.
std::string made_up_pointlist(std::uint32_t seed, std::size_t lines) {
    // The NUL is built with a count because the literal "\0" would convert to an empty string.
    // Some pieces are harmful only by where they land: "0" or "99999" matters inside a number, the
    // 45 letters inside a name.
    static const std::string pieces[] = {
        ",", " ", "  ", "\t", "\n", "\r\n", "\r", ";", "_", ":", "/", ".", "0", "99999", "\xFF",
        std::string(1, '\0'), ",1,S,T,N,P,300,XA", std::string(45, 'q'),
    };
    std::string text;
    for (std::size_t line = 0; line < lines; ++line) {
        // A linear congruential step; unsigned arithmetic wraps, so a seed gives the same text
        // everywhere. The values are taken from higher bits because the lowest ones repeat after a
        // few steps.
        seed = seed * 1103515245u + 12345u;
        const std::uint32_t roll = (seed >> 16) % 16;
        const std::size_t line_start = text.size();
        // Of 16 rolls one gives a comment, one a nodelist-form line and 14 a name-form line.
        text += roll == 0   ? ";A comment"
                : roll == 1 ? ",5,Pnt,Town,Zive_Vever,-Unpublished-,300,XA"
                            : "Rika,Milu  2:2800/7.12";
        // roll % 3 gives no, one or two pieces. Rolls 0, 3, 6, 9, 12 and 15 leave the line
        // untouched, so enough good points remain between the damaged ones.
        for (std::uint32_t i = roll % 3; i > 0; --i) {
            seed = seed * 1103515245u + 12345u;
            // The + 1 lets a piece also go behind the last character, just before the line end.
            // Earlier lines are not touched, though a piece with a line end in it splits the
            // present one.
            const std::size_t at = line_start + (seed >> 8) % (text.size() - line_start + 1);
            text.insert(at, pieces[(seed >> 20) % std::size(pieces)]);
        }
        text += (roll % 4 == 0) ? "\r\n" : "\n";
    }
    if (seed % 3 == 0) {
        // Puts the Ctrl-Z at most 1999 characters before the end, so only a tail is lost. The text
        // must be at least that long; 1200 lines of 10 or more characters are.
        text.insert(text.end() - static_cast<std::ptrdiff_t>(seed % 2000), '\x1A');
    }
    return text;
}

// A point line that lies whole in the buffer is read from it at once; one
// read a byte at a time through the file gives the same records, answers
// and reports.
TEST(ReadPoint, ReadsTheSameWhereverTheBufferEnds) {
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        const std::string bytes = made_up_pointlist(seed, 1200);
        // files, fake and reporter must keep this order, as each is built from the one before it.
        // Both runs have their own set, so no state or console text passes from one to the other.
        struct Read {
            test::FakeFileSystem files;
            test::FakePlatform fake{files};
            Reporter reporter{fake.console, fake.clock};
            PointTable table;
            NodelistFormState state{2, 2};
            Results results;
            int fatal = 0;
        };
        Read reads[2];
        for (std::size_t way = 0; way < 2; ++way) {
            Read& read = reads[way];
            read.files.add_file("POINTPL.001", bytes);
            // The first number is the only thing that differs between the two runs; with 1 the
            // text arrives a byte at a time.
            read.files.set_reads("POINTPL.001", {way == 0 ? 0 : std::size_t{1}, 0, std::nullopt});
            ASSERT_TRUE(create_point_table(read.table, POINT_TABLE_MIN));
            std::unique_ptr<TextFile> file = open_text_file(read.files, "POINTPL.001").file;
            ASSERT_TRUE(file);
            std::size_t slot = 0;
            try {
                // A record uses up at least one byte, so a reader that works gives no more results
                // than there are bytes, plus END. One that stands still is stopped here instead of
                // hanging the test.
                while (read.results.size() <= bytes.size()) {
                    const ReadResult result = read_point(read.table, read.reporter, *file, read.state, slot);
                    read.results.push_back(result);
                    if (result == END) {
                        break;
                    }
                    slot += result == STORED ? 1 : 0;
                }
            } catch (const FatalError& error) {
                // A fatal error is an allowed outcome for made-up text, provided both runs end
                // with the same one. The code is kept for that comparison.
                read.fatal = error.code;
            }
            // Set after the try block, so the points stored before a fatal error are compared as
            // well.
            read.table.count = slot;
        }
        // Must hold before the entries are compared: equal results mean equally many stored
        // points, so the count of the first run also fits the second.
        ASSERT_EQ(reads[0].results, reads[1].results);
        // Two runs that both stopped early would agree as well; this makes sure that a good part
        // of the 1200 lines was really stored.
        EXPECT_GT(reads[0].table.count, 400u) << reads[0].fatal << " " << reads[0].results.size();
        EXPECT_EQ(reads[0].fake.console.text(), reads[1].fake.console.text());
        EXPECT_EQ(reads[0].fatal, reads[1].fatal);
        for (std::size_t slot = 0; slot < reads[0].table.count; ++slot) {
            const PointEntry& a = reads[0].table.records[slot];
            const PointEntry& b = reads[1].table.records[slot];
            ASSERT_EQ(std::string(a.name), std::string(b.name)) << slot;
            ASSERT_EQ(a.address(), b.address()) << slot;
        }
    }
}

TEST(ReadPoint, ASlotOutsideTheTableEndsReading) {
    // The empty text serves only to get a created table, a reporter and a state; the record to be
    // refused lies in a second file.
    Reading reading("");
    test::write_file(reading.dir.file("more"), "A, B  2:512/34.5\n");
    std::unique_ptr<TextFile> file = test::open_real_text_file(reading.dir.file("more"));
    // The table was created with POINT_TABLE_MIN records, numbered from 0, so this is the first
    // slot outside it.
    EXPECT_EQ(read_point(reading.table, reading.reporter, *file, reading.state, POINT_TABLE_MIN), END);
    // The slot is checked before anything is read. The file still stands at the record, which can
    // then be read by other means, such as read_point_entry.
    EXPECT_EQ(file->tell(), 0);
}

}  // namespace
}  // namespace tallyrun
