// Pointlists in the nodelist format, through the built program: a made-up
// net's points in the Boss layout and in the Point layout mail exactly what
// the same points in the name form mail, byte for byte but for the date and
// the MSGID serial; a list of which no point can be read mails nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/stored_message_reader.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

const std::string FIXTURES = std::string(TALLYRUN_FIXTURES_DIR) + "/pointforms";
const std::string REAL = std::string(TALLYRUN_FIXTURES_DIR) + "/real";

// One run over the fixture net (tests/fixtures/pointforms) in a fresh
// directory, with the pointlist named.
struct FormRun {
    explicit FormRun(const std::string& pointlist, const std::string& pointlist_bytes = "") {
        std::filesystem::copy(FIXTURES, work.path(), std::filesystem::copy_options::recursive);
        std::filesystem::create_directory(work.file("netmail"));
        if (!pointlist_bytes.empty()) {
            test::write_file(work.file(pointlist), pointlist_bytes);
        }
        result = test::run_tallyrun_binary(test::BinaryRun{
            work.path(), {"s=2:2801/0", "m=netmail", "n=REGION28.200", "p=" + pointlist, "-a", "-l"}, {}, ""});
        for (const std::string& name : test::message_names(work.file("netmail"))) {
            std::uint32_t serial = 0;
            std::optional<std::string> masked =
                test::mask_date_and_serial(test::read_file(work.file("netmail/" + name)), serial);
            EXPECT_TRUE(masked.has_value()) << pointlist << ": " << name;
            messages.push_back(name + "\n" + masked.value_or(""));
        }
    }

    // The console without the line that names the pointlist.
    std::string console_but_pointlist_name() const {
        std::string text = result.output;
        const std::string reading = "Reading pointlist: ";
        std::size_t start = text.find(reading);
        if (start != std::string::npos) {
            text.erase(start, text.find('\n', start) - start);
        }
        return text;
    }

    test::TempDir work;
    test::BinaryResult result;
    std::vector<std::string> messages;  // file name, LF, masked bytes
};

// The text of one message after its kludge lines.
std::string message_text(const std::string& masked) {
    std::optional<test::StoredMessageFile> m = test::parse_stored_message(masked.substr(masked.find('\n') + 1));
    return m ? test::text_after_kludges(m->text) : "";
}

std::string point_line(const std::string& name, const std::string& address) {
    return name + std::string(45 - name.size(), ' ') + address + "\r\n";
}

TEST(PointlistForms, BothLayoutsMailWhatTheNameFormMails) {
    const FormRun names("NAMES.PVT");
    ASSERT_EQ(names.result.exit_code, 0) << names.result.output;
    EXPECT_NE(names.result.output.find("\n5 Points read.\n"), std::string::npos) << names.result.output;
    ASSERT_EQ(names.messages.size(), 4u) << names.result.output;
    // The twin itself gives each node its points, names with blanks, in
    // address order, the long one cut to 29 characters.
    EXPECT_EQ(message_text(names.messages[0]),
              "Hello Anna,\r\nthese points of yours are on file:\r\n" + point_line("Karel Ober", "2:2801/1.1") +
                  point_line("Lotte Ober", "2:2801/1.2") + point_line("Maximiliaan van der Velde-Hoo", "2:2801/1.20") +
                  "Regards, 2:2801/0\r\n");
    EXPECT_EQ(message_text(names.messages[1]), "Hello Bram,\r\nno points of yours are on file.\r\n");
    EXPECT_EQ(message_text(names.messages[2]), "Hello Dirk,\r\nthese points of yours are on file:\r\n" +
                                                   point_line("Sem", "2:2801/4.3") +
                                                   point_line("Pim Stille", "2:2801/4.7") + "Regards, 2:2801/0\r\n");

    for (const char* layout : {"BOSS.PVT", "POINT.PVT"}) {
        const FormRun run(layout);
        EXPECT_EQ(run.result.exit_code, 0) << layout << "\n" << run.result.output;
        EXPECT_EQ(run.console_but_pointlist_name(), names.console_but_pointlist_name()) << layout;
        EXPECT_EQ(run.messages, names.messages) << layout;
    }
}

// No point read from the lines of the list (every line rejected, or all of
// them run on into one record): the run stops before the walk, with exit
// code 30, and writes no message; the log says why.
TEST(PointlistForms, AListNotUnderstoodMailsNothing) {
    const std::string not_understood = "Pointlist not understood: no line of it could be read as a point.\n";
    struct Case {
        const char* label;
        std::string bytes;
        bool rejected = true;
    } cases[] = {
        {"name form without point numbers", "Ober, Karel  2:2801/1\r\nOber, Lotte  2:2801/1.0\r\n"},
        {"lines without a comma, as another format has them", "Karel Ober 2:2801/1.1\r\nLotte Ober 2:2801/1.2\r\n",
         false},
        {"Boss layout without a sysop field", "Boss,2:2801/1\r\nPoint,1,Attic_Point,Fenwick\r\n"},
        {"points before any boss", ";\r\nPoint,1,A,Fenwick,Karel_Ober,-Unpublished-,300\r\n"},
    };
    for (const Case& c : cases) {
        const FormRun run("BAD.PVT", c.bytes);
        EXPECT_EQ(run.result.exit_code, 30) << c.label << "\n" << run.result.output;
        EXPECT_TRUE(run.messages.empty()) << c.label;
        const std::string& out = run.result.output;
        EXPECT_EQ(out.find("Error in number.") != std::string::npos, c.rejected) << c.label << "\n" << out;
        EXPECT_TRUE(out.ends_with("0 Points read.\n" + not_understood + "Processing aborted.\n")) << c.label << "\n"
                                                                                                  << out;
        EXPECT_EQ(out.find("Reading nodelist"), std::string::npos) << c.label;
        EXPECT_NE(test::read_file(run.work.file("TALLYRUN.LOG")).find(not_understood), std::string::npos) << c.label;
    }
}

// A list without points and without a rejected line is read as empty, and
// the queried nodes get the no-points message, as always.
TEST(PointlistForms, AListWithoutPointsOrRejectedLinesRunsAsUsual) {
    const FormRun run("EMPTY.PVT", ";\r\n; no points yet\r\nBoss,2:2801/1\r\n");
    EXPECT_EQ(run.result.exit_code, 0) << run.result.output;
    EXPECT_NE(run.result.output.find("\n0 Points read.\n"), std::string::npos) << run.result.output;
    ASSERT_EQ(run.messages.size(), 4u) << run.result.output;
    for (const std::string& message : run.messages) {
        EXPECT_NE(message_text(message).find("no points of yours"), std::string::npos) << message;
    }
}

// A real net's pointlist in the Boss layout with the nodelist of its zone
// (tests/fixtures/real, with their sources).
TEST(PointlistForms, ARealBossLayoutListMailsTheNetItsPoints) {
    test::TempDir work;
    for (const char* name : {"pnt5045.pvt", "NODELIST.122"}) {
        test::write_file(work.file(name), test::read_file(REAL + "/" + name));
    }
    std::filesystem::copy(FIXTURES + "/TALLYRUN.MSG", work.file("TALLYRUN.MSG"));
    std::filesystem::copy(FIXTURES + "/TALLYRUN.MIS", work.file("TALLYRUN.MIS"));
    std::filesystem::create_directory(work.file("netmail"));
    test::BinaryResult result = test::run_tallyrun_binary(
        test::BinaryRun{work.path(),
                        {"-a", "s=2:5045/0", "f=Coord", "m=netmail", "n=NODELIST.122", "p=pnt5045.pvt", "i=5045"},
                        {},
                        ""});
    EXPECT_EQ(result.exit_code, 0) << result.output;
    // Every Point line of the list is read; the nodes of net 5045 that are
    // bosses in it (hubs and down nodes are not mailed) get their points.
    EXPECT_NE(result.output.find("\n685 Points read.\n"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("Error in number."), std::string::npos) << result.output;
    EXPECT_NE(result.output.find(", 7 of them have points.\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("(2:5045/17)       58 points.\n"), std::string::npos) << result.output;
}

// One broken Boss line of the real list: its 58 points would each be
// rejected ("Error in number.", under the ordinal of the point) and node
// 2:5045/17 told it has none, with exit code 5. The list is refused with
// 30 before any message, at the file's own line, the caret under the
// character that is wrong. A line skipped otherwise is named by the dry
// run's check.
TEST(PointlistForms, ABossLineThatCannotBeReadRefusesTheRealListWhole) {
    test::TempDir work;
    std::string list = test::read_file(REAL + "/pnt5045.pvt");
    const std::string boss = "\r\nBoss,2:5045/17\r\n";
    ASSERT_NE(list.find(boss), std::string::npos);
    list.replace(list.find(boss), boss.size(), "\r\nBoss,2:5045/17x\r\n");
    test::write_file(work.file("pnt5045.pvt"), list);
    test::write_file(work.file("NODELIST.122"), test::read_file(REAL + "/NODELIST.122"));
    std::filesystem::copy(FIXTURES + "/TALLYRUN.MSG", work.file("TALLYRUN.MSG"));
    std::filesystem::copy(FIXTURES + "/TALLYRUN.MIS", work.file("TALLYRUN.MIS"));
    std::filesystem::create_directory(work.file("netmail"));
    const std::vector<std::string> arguments{
        "-a", "s=2:5045/0", "f=Coord", "m=netmail", "n=NODELIST.122", "p=pnt5045.pvt", "i=5045"};
    test::BinaryResult result = test::run_tallyrun_binary(test::BinaryRun{work.path(), arguments, {}, ""});
    EXPECT_EQ(result.exit_code, 30) << result.output;
    EXPECT_TRUE(result.output.ends_with(
        "Reading pointlist: pnt5045.pvt\n"
        "Line number 169 : Error in number.\n"
        "Boss,2:5045/17x \n"
        "              ^\n"
        "Offending line skipped\n"
        "Pointlist not understood: the points after a Boss line that cannot be read belong to no known node.\n"
        "pnt5045.pvt line 169: Boss,2:5045/17x (above); its node would be told it has no points. Correct the "
        "line and run again.\nProcessing aborted.\n"))
        << result.output;
    EXPECT_TRUE(test::message_names(work.file("netmail")).empty());

    // A point line of the block that is wrong itself is skipped, named by
    // its own line, and listed by the dry run's check.
    list = test::read_file(REAL + "/pnt5045.pvt");
    list.replace(list.find(boss), boss.size(), boss + "Point,0,Zero,Town,Nobody,-Unpublished-,300\r\n");
    test::write_file(work.file("pnt5045.pvt"), list);
    std::vector<std::string> dry = arguments;
    dry.push_back("--dry-run");
    result = test::run_tallyrun_binary(test::BinaryRun{work.path(), dry, {}, ""});
    EXPECT_EQ(result.exit_code, 5) << result.output;
    EXPECT_NE(result.output.find("Line number 170 : Error in number.\nPoint,0,Zero,Town,Nobody,-Unpublished-,300 \n"
                                 "      ^\n"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("(2:5045/17)       58 points.\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("Pointlist lines skipped, their points in no message:\n"
                                 "Error in number. (skipped)              (line 170)       pnt5045.pvt\n"
                                 "1 pointlist line skipped.\n"),
              std::string::npos)
        << result.output;
}

// A real node's point segment file (region 48, 2018: a Boss line and one
// Pvt point without flags) quoted in segment-file mode: the point is
// counted and every line of the file reaches the message.
TEST(PointlistForms, ARealPointSegmentFileIsQuotedWithItsPoint) {
    test::TempDir work;
    std::filesystem::create_directory(work.file("segments"));
    std::filesystem::create_directory(work.file("netmail"));
    test::write_file(work.file("segments/PT00042.PNT"), test::read_file(REAL + "/R48PNT"));
    test::write_file(work.file("NODELIST.200"),
                     "Host,4800,Poland,Warsaw,Host_Sysop,-Unpublished-,300,CM\r\n"
                     ",42,Node_42,Warsaw_Poland,robert_jakub,-Unpublished-,300,CM\r\n");
    test::write_file(work.file("TALLYRUN.MSG"), "Hello %1,\r\nyour segment reads:\r\n%0-- \r\n");
    std::filesystem::copy(FIXTURES + "/TALLYRUN.MIS", work.file("TALLYRUN.MIS"));
    test::BinaryResult result = test::run_tallyrun_binary(
        test::BinaryRun{work.path(),
                        {"-a", "s=2:4800/0", "m=netmail", "n=NODELIST.200", "i=4800", "e=--1,segments/PT?????.PNT"},
                        {},
                        ""});
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_NE(result.output.find("(2:4800/42)        1 points.\n"), std::string::npos) << result.output;
    const std::vector<std::string> names = test::message_names(work.file("netmail"));
    ASSERT_EQ(names.size(), 1u) << result.output;
    std::uint32_t serial = 0;
    std::optional<std::string> masked =
        test::mask_date_and_serial(test::read_file(work.file("netmail/" + names[0])), serial);
    ASSERT_TRUE(masked.has_value());
    EXPECT_EQ(message_text(names[0] + "\n" + *masked),
              "Hello robert,\r\nyour segment reads:\r\n"
              "Boss,2:4800/42\n\r"
              "Pvt,1,Point1,Warsaw_Poland,robert_jakub,-Unpublished-,300\n\r"
              ";\n\r"
              "-- \r\n");
}

}  // namespace
}  // namespace tallyrun
