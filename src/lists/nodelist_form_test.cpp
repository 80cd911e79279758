/*
 * Checks how single pointlist lines are told apart and how nodelist-form lines become points,
 * context or a fault column. Most cases are short scripts: a list of lines goes through the parser
 * with one shared state, and each result is turned into a short text and compared with the
 * expected one. Line order therefore matters in every script, since a Boss or node line decides
 * the address of the points below it. The last test sends a whole real pointlist through the same
 * two calls that a reader makes, first for the form and then for the content, and checks the
 * totals.
 */
#include "lists/nodelist_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "common/format.h"
#include "platform/text_file.h"
#include "support/real_text_file.h"

namespace tallyrun {
namespace {

using Lines = std::vector<std::string>;

// The form depends on the text before the first comma and the one character after it. "Rizad,1"
// has the digit but no keyword, "Boss, 2" has the keyword but a blank for the digit, and in "Host
// ,5045" the blank belongs to the field, so it no longer matches. The ';' counts only as the very
// first character. Whatever fits neither rule, the empty line included, is name form. Faulty
// numbers do not change the form: "Point,0" is still handed to the nodelist parser, which rejects
// it.
TEST(PointlistLineForm, OnlyTheNodelistFormHasAKeywordACommaAndADigit) {
    struct Case {
        const char* line;
        PointlistLineForm form;
    } cases[] = {
        {"Boss,2:5045/1\n", PointlistLineForm::nodelist},
        {"Point,1,---cat-here---,Vladivostok,Some_Sysop,7-423-228-3318,2400,MO,V42\n", PointlistLineForm::nodelist},
        {"Pvt,1,Point1,Warsaw_Poland,some_sysop,-Unpublished-,300", PointlistLineForm::nodelist},
        {"hold,2,A,B,C\n", PointlistLineForm::nodelist},
        {"DOWN,3,A,B,C\n", PointlistLineForm::nodelist},
        {"Zone,2,A,B,C\n", PointlistLineForm::nodelist},
        {"rEgIoN,28,A,B,C\n", PointlistLineForm::nodelist},
        {"Host,5045,A,B,C\n", PointlistLineForm::nodelist},
        {"Hub,100,A,B,C\n", PointlistLineForm::nodelist},
        {"boss,2:1/1", PointlistLineForm::nodelist},
        {",5,System,Town,Some_Sysop,-Unpublished-,300\n", PointlistLineForm::nodelist},
        {"Point,0,A,B,C\n", PointlistLineForm::nodelist},  // malformed, but of this form
        {"Rizad, Zive  2:512/34.5\n", PointlistLineForm::name},
        {", Zive  2:512/34.5\n", PointlistLineForm::name},
        {",Zive  2:512/34.6\n", PointlistLineForm::name},
        {"Rizad,1  2:512/34.5\n", PointlistLineForm::name},  // no keyword before the digit
        {"Boss, 2:5045/1\n", PointlistLineForm::name},
        {"Host ,5045,A,B,C\n", PointlistLineForm::name},
        {"Bossy,2:5045/1\n", PointlistLineForm::name},
        {"Point,\n", PointlistLineForm::name},
        {"Point,", PointlistLineForm::name},
        {"Point\n", PointlistLineForm::name},
        {"\n", PointlistLineForm::name},
        {"", PointlistLineForm::name},
        {";\n", PointlistLineForm::comment},
        {";Boss,2:5045/1\n", PointlistLineForm::comment},
        {" ;Boss,2:5045/1\n", PointlistLineForm::name},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pointlist_line_form(c.line), c.form) << c.line;
    }
}

// One result as a short text: "2:5045/1.20 Some_Sysop", "context" or
// "malformed 7" (the column).
std::string describe(const NodelistFormLine& result) {
    switch (result.kind) {
        case NodelistFormKind::point:
            // The address parts are 16-bit and would be passed as int, so they are cast to match
            // %u.
            return format("%u:%u/%u.%u ", unsigned(result.address.node_address.zone),
                          unsigned(result.address.node_address.net), unsigned(result.address.node_address.node),
                          unsigned(result.address.point)) +
                   result.name;
        case NodelistFormKind::context: return "context";
        case NodelistFormKind::malformed: return "malformed " + std::to_string(result.column);
    }
    // Reached only if kind holds a value outside the enumeration; the function still has to return
    // something there.
    return "?";
}

// Parses the lines in order with one state, as the reader does.
Lines parse_lines(const Lines& lines, std::uint16_t own_zone, std::uint16_t walk_zone) {
    // One state serves all the lines, so what a line sets or loses shows in the results after it.
    // The own zone fills in a Boss address written without a zone; the walk zone holds for node
    // lines until a Zone line comes.
    NodelistFormState state(own_zone, walk_zone);
    Lines results;
    for (const std::string& line : lines) {
        results.push_back(describe(parse_nodelist_form_line(line, state)));
    }
    return results;
}

// A script for the parser with one expected text for each line, in the same order. A case gives
// the zones only when it must tell the two apart; otherwise both are 2.
struct Case {
    const char* what;
    Lines lines;
    Lines results;
    std::uint16_t own_zone = 2;
    std::uint16_t walk_zone = 2;
};

void expect_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // The two lists are compared as a whole, so a failure prints the results of the entire
        // script and shows where it went off course.
        EXPECT_EQ(parse_lines(c.lines, c.own_zone, c.walk_zone), c.results) << c.what;
    }
}

// After a Boss line, Pvt, Hold, Down and an empty keyword all name points, just as Point does.
// "Boss,2801/5" with own zone 3 and walk zone 5 gives 3:2801/5, while "4:2801/6" brings its own
// zone and may be followed by blanks and tabs. The highest case puts 65535 in all four parts, the
// last value that a number may have.
TEST(NodelistFormLine, BossLayout) {
    expect_cases({
        {"Point lines after a Boss line",
         {"Boss,2:5045/1\n", "Point,1,---cat-here---,Vladivostok,Some_Sysop,7-423-228-3318,2400,MO,V42\n",
          "Point,20,Fire_Fly,Vladivostok,Other_Sysop,-Unpublished-,2400,XA,V42\n"},
         {"context", "2:5045/1.1 Some_Sysop", "2:5045/1.20 Other_Sysop"}},
        {"seven fields, no trailing comma",
         {"Boss,2:4800/42\n", "Pvt,1,Point1,Warsaw_Poland,some_sysop,-Unpublished-,300\n"},
         {"context", "2:4800/42.1 some_sysop"}},
        {"every point keyword, any letter case",
         {"boss,2:2801/5\n", ",2,A,B,Ann_Ek\n", "hold,3,A,B,Bo_Ek\n", "DOWN,4,A,B,Cy_Ek\n", "point,5,A,B,Di_Ek\n",
          "PVT,6,A,B,Ed_Ek\n"},
         {"context", "2:2801/5.2 Ann_Ek", "2:2801/5.3 Bo_Ek", "2:2801/5.4 Cy_Ek", "2:2801/5.5 Di_Ek",
          "2:2801/5.6 Ed_Ek"}},
        {"an address without zone takes the own zone, not the walk's",
         {"Boss,2801/5\n", ",1,A,B,Ann\n", "Boss,4:2801/6 \t\n", ",1,A,B,Bo\n"},
         {"context", "3:2801/5.1 Ann", "context", "4:2801/6.1 Bo"},
         3,
         5},
        {"the next Boss line takes over",
         {"Boss,2:1/1\n", ",1,A,B,Ann\n", "Boss,2:1/2\n", ",1,A,B,Bo\n"},
         {"context", "2:1/1.1 Ann", "context", "2:1/2.1 Bo"}},
        {"the largest numbers",
         {"Boss,65535:65535/65535\n", ",65535,A,B,Ann\n"},
         {"context", "65535:65535/65535.65535 Ann"}},
    });
}

// Without a Boss line, Pvt, Hold, Down and an empty keyword name nodes, and only Point lines name
// points. "Zone,3" sets both zone and net, so its point is 3:3/0.1. A Boss line changes the
// current node but not the net of the walk: after Host 100 and Boss 2:5045/1, the Hub line ends
// the section and "Pvt,2" is node 2:100/2, not point 2 of the boss. Lines of another form are
// rejected at column 1 and leave the node as it was, so the next point still belongs to it.
TEST(NodelistFormLine, PointLayoutFollowsTheNodelistWalk) {
    expect_cases({
        {"under Host, Hub, Pvt and ordinary node lines",
         {"Host,5045,Far_East,Vladivostok,Host_Sysop,-Unpublished-,300,XA\n", "Point,1,A,B,Host_Point\n",
          "Hub,100,A,B,C,-Unpublished-,300\n", "Point,2,A,B,Hub_Point\n", "Pvt,17,A,B,C\n", "Point,3,A,B,Pvt_Point\n",
          ",18,A,B,C\n", "Point,4,A,B,Node_Point\n", "Hold,19,A,B,C\n", "Down,20,A,B,C\n", "Point,5,A,B,Down_Point\n"},
         {"context", "2:5045/0.1 Host_Point", "context", "2:5045/100.2 Hub_Point", "context", "2:5045/17.3 Pvt_Point",
          "context", "2:5045/18.4 Node_Point", "context", "context", "2:5045/20.5 Down_Point"}},
        {"Zone and Region lines",
         {"Zone,3,A,B,C\n", "Point,1,A,B,Zone_Point\n", "Region,30,A,B,C\n", "Point,2,A,B,Region_Point\n",
          "Host,301,A,B,C\n", ",7,A,B,C\n", "Point,3,A,B,Node_Point\n"},
         {"context", "3:3/0.1 Zone_Point", "context", "3:30/0.2 Region_Point", "context", "context",
          "3:301/7.3 Node_Point"}},
        // The points of a node get the zone that the walk gives the node.
        {"before any Zone line the zone is the walk's, not the own zone",
         {"Host,5045,A,B,C\n", "Point,1,A,B,Ann\n"},
         {"context", "5:5045/0.1 Ann"},
         4,
         5},
        // A hub is a node of the nodelist, never a point of a boss.
        {"Host and Hub lines end a Boss section",
         {"Host,100,A,B,C\n", "Boss,2:5045/1\n", "Pvt,1,A,B,Boss_Point\n", "Hub,200,A,B,C\n", "Pvt,2,A,B,C\n",
          "Point,1,A,B,Node_Point\n", "Boss,2:5045/1\n", "Host,300,A,B,C\n", ",3,A,B,C\n", "Point,1,A,B,Other\n"},
         {"context", "context", "2:5045/1.1 Boss_Point", "context", "context", "2:100/2.1 Node_Point", "context",
          "context", "context", "2:300/3.1 Other"}},
        {"a Boss line does not move the walk",
         {"Host,100,A,B,C\n", "Boss,3:5045/1\n", "Region,20,A,B,C\n", ",7,A,B,C\n", "Point,1,A,B,Ann\n"},
         {"context", "context", "context", "context", "2:20/7.1 Ann"}},
        {"name form and comments are no lines of this form",
         {"Host,100,A,B,C\n", "Rizad, Zive  2:512/34.5\n", ";Point,1,A,B,C\n", "Point,1,A,B,Ann\n"},
         {"context", "malformed 1", "malformed 1", "2:100/0.1 Ann"}},
    });
}

// The name runs from the fourth comma to the next one or the end of the line, with blanks made
// into underscores. An empty name still gives a point, as do empty system and location fields,
// because only the commas are required. Bytes above 127 pass through unchanged.
TEST(NodelistFormLine, NameIsTheSysopFieldAsWritten) {
    // At 37 characters it is longer than a name may be; the result is expected to stop after 29.
    const std::string long_name = "Abcdefghijklmnopqrstuvwxyz_0123456789";
    expect_cases({{"names",
                   {"Boss,2:1/1\n", "Point,1,A,B,Some_Sysop\n", "Point,2,A,B,Some Sysop,-Unpublished-\n",
                    "Point,3,A,B," + long_name + ",-Unpublished-,300\n", "Point,4,A,B,\n", "Point,5,A,B,,C\n",
                    "Point,6,,,Ann\n", "Point,7,A,B,Ann", "Point,8,A,B,\xC4\xC4_Ek,C\n"},
                   {"context", "2:1/1.1 Some_Sysop", "2:1/1.2 Some_Sysop", "2:1/1.3 " + long_name.substr(0, 29),
                    "2:1/1.4 ", "2:1/1.5 ", "2:1/1.6 Ann", "2:1/1.7 Ann", "2:1/1.8 \xC4\xC4_Ek"}}});
}

// Columns count from 1. In "Point,65536" the fifth digit takes the number past the limit and
// stands in column 11; in "Point,100000" it is the sixth, column 12. Point 0 is reported under its
// last digit, and a line that ends too early one past its text. A rejected line also takes away
// what it would have set: after a bad Host line the nodes below have no net, after a bad Zone line
// a Region line has no zone, until a good line restores it. A bad point line under a boss costs
// only itself.
TEST(NodelistFormLine, MalformedLinesGiveTheColumnOfTheFault) {
    expect_cases({
        {"point numbers",
         {"Boss,2:1/1\n", "Point,0,A,B,C\n", "Point,00,A,B,C\n", "Point,65536,A,B,C\n", "Point,100000,A,B,C\n",
          "Point,1x,A,B,C\n", ",0,A,B,C\n", "Pvt,0,A,B,C\n", "Point,2,A,B,C\n"},
         {"context", "malformed 7", "malformed 8", "malformed 11", "malformed 12", "malformed 8", "malformed 2",
          "malformed 5", "2:1/1.2 C"}},
        {"too few fields",
         {"Boss,2:1/1\n", "Point,1,A,B\n", "Point,1,A,B", "Point,1\n", "Point,1,A,B,C\n"},
         {"context", "malformed 12", "malformed 12", "malformed 8", "2:1/1.1 C"}},
        {"Boss addresses",
         {"Boss,2:5045\n", "Boss,2:/1\n", "Boss,2:5045/1.5\n", "Boss,2:5045/70000\n", "Boss,2:5045/x\n",
          "Boss,70000:1/1\n", "Boss,2:5045/1 x\n", "Boss,2;5045/1\n"},
         {"malformed 12", "malformed 8", "malformed 14", "malformed 17", "malformed 13", "malformed 10", "malformed 15",
          "malformed 7"}},
        {"points before any boss or node",
         {"Point,1,A,B,C\n", ",1,A,B,C\n", "Hub,1,A,B,C\n", "Pvt,1,A,B,C\n"},
         {"malformed 1", "malformed 1", "malformed 1", "malformed 1"}},
        {"after a malformed Boss line its points go nowhere",
         {"Boss,2:5045/1\n", ",1,A,B,C\n", "Boss,2:x\n", ",1,A,B,C\n", "Point,2,A,B,C\n", "Boss,2:5045/3\n",
          ",1,A,B,C\n"},
         {"context", "2:5045/1.1 C", "malformed 8", "malformed 1", "malformed 1", "context", "2:5045/3.1 C"}},
        {"after a malformed Host line its nodes go nowhere",
         {"Host,5045,A,B,C\n", "Host,99999,A,B,C\n", ",1,A,B,C\n", "Point,1,A,B,C\n", "Host,5046,A,B,C\n", ",1,A,B,C\n",
          "Point,1,A,B,C\n"},
         {"context", "malformed 10", "malformed 1", "malformed 1", "context", "context", "2:5046/1.1 C"}},
        {"after a malformed Zone line no Region line has a zone",
         {"Zone,70000,A,B,C\n", "Region,20,A,B,C\n", "Point,1,A,B,C\n", "Zone,1,A,B,C\n", "Region,20,A,B,C\n",
          "Point,1,A,B,C\n"},
         {"malformed 10", "malformed 1", "malformed 1", "context", "context", "1:20/0.1 C"}},
        {"after a malformed node line its points go nowhere",
         {"Host,5045,A,B,C\n", ",1,A,B,C\n", "Point,1,A,B,Ann\n", "Pvt,2,A,B\n", "Point,1,A,B,Bo\n", "Hub,3,A\n",
          "Point,1,A,B,Cy\n"},
         {"context", "context", "2:5045/1.1 Ann", "malformed 10", "malformed 1", "malformed 8", "malformed 1"}},
        {"a malformed point line changes nothing",
         {"Boss,2:5045/1\n", "Pvt,0,A,B,C\n", "Pvt,1,A\n", "Pvt,2,A,B,C\n"},
         {"context", "malformed 5", "malformed 8", "2:5045/1.2 C"}},
    });
}

// The pointlist of a real net, net 2:5045 of 1999 in the Boss layout
// (tests/fixtures/real, with its source).
TEST(NodelistFormLine, ReadsARealNetsPointlist) {
    const std::string path = std::string(TALLYRUN_FIXTURES_DIR) + "/real/pnt5045.pvt";
    std::unique_ptr<TextFile> file = test::open_real_text_file(path);
    // Stops the test here if the file could not be opened, since the loop below uses the pointer.
    ASSERT_NE(file, nullptr);
    // Made once for the whole file, because a point line takes its node from a Boss line that may
    // stand many lines above it.
    NodelistFormState state(2, 2);
    std::string line;
    int comments = 0, name_form = 0, points = 0, contexts = 0, malformed = 0;
    unsigned highest_point = 0;
    std::set<std::tuple<unsigned, unsigned, unsigned>> bosses;
    while (file->read_line(line, 254)) {
        // In the first two cases continue goes on to the next line of the file; break only leaves
        // the switch, so nodelist-form lines alone reach the parser below.
        switch (pointlist_line_form(line)) {
            case PointlistLineForm::comment: ++comments; continue;
            case PointlistLineForm::name: ++name_form; continue;
            case PointlistLineForm::nodelist: break;
        }
        NodelistFormLine result = parse_nodelist_form_line(line, state);
        if (result.kind == NodelistFormKind::malformed) {
            ++malformed;
            // Marks the test as failed but lets the loop run on, so one run names all the lines
            // that are rejected.
            ADD_FAILURE() << "malformed at " << result.column << ": " << line;
        } else if (result.kind == NodelistFormKind::context) {
            ++contexts;
        } else {
            ++points;
            EXPECT_EQ(result.address.node_address.zone, 2) << line;
            EXPECT_EQ(result.address.node_address.net, 5045) << line;
            EXPECT_FALSE(result.name.empty()) << line;
            EXPECT_LE(result.name.size(), 29u) << line;
            // The set keeps each boss once however many points it has, so its size is the number
            // of different nodes that received a point.
            bosses.insert(
                {result.address.node_address.zone, result.address.node_address.net, result.address.node_address.node});
            // std::max needs both arguments of one type, hence the cast of the 16-bit point
            // number.
            highest_point = std::max(highest_point, unsigned(result.address.point));
        }
    }
    // The totals are exact, so a line that changes from one form to another moves two of them. A
    // point can only get its node from a context line, so 40 contexts and 40 different bosses
    // together mean that no Boss line is repeated and none is left without a point.
    EXPECT_EQ(comments, 224);
    EXPECT_EQ(name_form, 0);
    EXPECT_EQ(malformed, 0);
    EXPECT_EQ(contexts, 40);
    EXPECT_EQ(points, 685);
    EXPECT_EQ(bosses.size(), 40u);
    EXPECT_EQ(highest_point, 7777u);
}

}  // namespace
}  // namespace tallyrun
