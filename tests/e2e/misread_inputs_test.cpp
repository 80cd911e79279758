// Inputs that would read as something else than they are, through the
// built program: a nodelist given for the pointlist, text files whose lines
// end in CR alone, address numbers above 65535, and a file of the recent
// pattern whose date cannot be taken. Each would mail wrong news (no
// points, another node's points, a message to a node that sent its list
// lately); each is refused, before the message it would spoil.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/made_up_net.h"
#include "support/run_binary.h"
#include "support/stored_message_reader.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace tallyrun {
namespace {

using test::BinaryResult;
using test::BinaryRun;

const std::string ABORTED = "Processing aborted.\n";
const std::string NOT_UNDERSTOOD = "Pointlist not understood: no line of it could be read as a point.\n";

class MisreadInputsTest : public testing::Test {
protected:
    void SetUp() override { test::write_made_up_net(work.path(), net); }

    BinaryResult run(std::vector<std::string> arguments) {
        BinaryRun binary{work.path(), std::move(arguments), {}, ""};
        binary.watchdog_seconds = 5;
        return test::run_tallyrun_binary(binary);
    }

    std::vector<std::string> messages() const { return test::message_names(work.file("netmail")); }

    // The file with each CR LF made a CR alone.
    void make_cr_only(const std::string& name) const {
        std::string bytes = test::read_file(work.file(name));
        std::erase(bytes, '\n');
        test::write_file(work.file(name), bytes);
    }

    const test::MadeUpNet net{3, {{1, 2}, {3, 1}}};
    test::TempDir work;
};

// The nodelist segment as the pointlist: its lines are node lines, none is
// rejected, and not one point is read. Every node would be told it has none.
TEST_F(MisreadInputsTest, ANodelistGivenAsThePointlistIsError30) {
    const BinaryResult result = run({"-a", "p=REGION28.123", "-l"});
    EXPECT_EQ(result.exit_code, 30) << result.output;
    const std::string why = "REGION28.123 looks like a nodelist: it holds node lines and not one point.\n";
    EXPECT_TRUE(result.output.ends_with("0 Points read.\n" + NOT_UNDERSTOOD + why + ABORTED)) << result.output;
    EXPECT_TRUE(messages().empty());
    EXPECT_NE(test::read_file(work.file("TALLYRUN.LOG")).find(why), std::string::npos);

    // A list of Boss lines whose points are all gone is a net without
    // points, and runs.
    test::write_file(work.file("POINTPL.123"), ";A Points of net 2801\r\nBoss,2:2801/1\r\nBoss,2:2801/3\r\n");
    const BinaryResult empty = run({"-a"});
    EXPECT_EQ(empty.exit_code, 0) << empty.output;
    EXPECT_EQ(messages().size(), 3u);
}

// A number field read by its leading digits alone: ",1x3," would be node 1
// (node 3's points lost, node 1 told of none), ",x3," the node of the line
// before, "Host,28O1," a net in which no node is mailed. Each is refused
// by the pass before the walk, naming the file and line, before any message.
TEST_F(MisreadInputsTest, ANumberThatIsNoNumberEndsTheRunBeforeAnyMessage) {
    const std::string original = test::read_file(work.file("REGION28.123"));
    struct Case {
        std::string from, to;
        int line;
        std::string what;
    } cases[] = {
        {",3,", ",1x3,", 5, "the number 1x3 holds characters other than digits"},
        {",3,", ",x3,", 5, "the number x3 holds characters other than digits"},
        {",3,", ",3x,", 5, "the number 3x holds characters other than digits"},
        {",3,", ",,", 5, "the number field (the second) is empty"},
        {"Host,2801,", "Host,28O1,", 2, "the number 28O1 holds characters other than digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string changed = original;
        changed.replace(changed.find(c.from), c.from.size(), c.to);
        test::write_file(work.file("REGION28.123"), changed);
        const BinaryResult result = run({"-a"});
        EXPECT_EQ(result.exit_code, 14) << result.output;
        EXPECT_TRUE(result.output.ends_with("Error reading nodelist segment.\nREGION28.123 line " +
                                            std::to_string(c.line) + ": " + c.what + ".\n" + ABORTED))
            << result.output;
        EXPECT_TRUE(messages().empty());
    }
}

// Read with the CRs dropped, each of these files is one line. Each is
// refused with the error of its file, naming it, before any message.
TEST_F(MisreadInputsTest, AFileWhoseLinesEndInCrAloneIsRefused) {
    struct Case {
        const char* file;
        int code;
        std::string ending;  // of the console text
    } cases[] = {
        {"POINTPL.123", 30, NOT_UNDERSTOOD},
        {"REGION28.123", 14, "Error reading nodelist segment.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::write_made_up_net(work.path(), net);
        make_cr_only(c.file);
        const BinaryResult result = run({"-a"});
        EXPECT_EQ(result.exit_code, c.code) << result.output;
        EXPECT_TRUE(result.output.ends_with(
            c.ending + c.file + " has lines that end in CR alone; give it CR LF or LF line ends.\n" + ABORTED))
            << result.output;
        EXPECT_TRUE(messages().empty());
    }

    // TALLYRUN.CFG: its exclusion would be lost in the glued line.
    test::write_made_up_net(work.path(), net);
    test::write_file(work.file("TALLYRUN.CFG"), test::read_file(work.file("TALLYRUN.CFG")) + "e=2:2801/3\r\n");
    make_cr_only("TALLYRUN.CFG");
    const BinaryResult config = run({"-a"});
    EXPECT_EQ(config.exit_code, 23) << config.output;
    EXPECT_EQ(config.output, test::BANNER +
                                 "\nReading config file.\nError reading config file line 1!\nTALLYRUN.CFG has lines "
                                 "that end in CR alone; give it CR LF or LF line ends.");
    EXPECT_TRUE(messages().empty());
}

// A point segment file of CR-ended lines would be quoted as one line with
// its points counted as one. The last node's file is refused before the
// first node's message.
TEST_F(MisreadInputsTest, APointSegmentFileWhoseLinesEndInCrAloneIsError14) {
    std::filesystem::create_directory(work.file("seg"));
    test::write_file(work.file("seg/PT0003.TXT"),
                     "Boss,2:2801/3\r,1,Attic,Town,Pat,-Unpublished-,300\r"
                     ",2,Cellar,Town,Pim,-Unpublished-,300\r");
    const BinaryResult result = run({"-a", "-p", "e=--1,seg/PT????.TXT"});
    EXPECT_EQ(result.exit_code, 14) << result.output;
    EXPECT_TRUE(
        result.output.ends_with("Error reading nodelist segment.\nseg/PT0003.TXT has lines that end in CR "
                                "alone; give it CR LF or LF line ends.\n" +
                                ABORTED))
        << result.output;
    EXPECT_TRUE(messages().empty());
    std::filesystem::remove(work.file("seg/PT0003.TXT"));

    // One line that ends in a CR is an ordinary file.
    test::write_file(work.file("seg/PT0001.TXT"), "Point,1,Attic,Town,Pat,-Unpublished-,300\r");
    const BinaryResult one_line = run({"-a", "-p", "e=--1,seg/PT????.TXT"});
    EXPECT_EQ(one_line.exit_code, 0) << one_line.output;
    EXPECT_NE(one_line.output.find("(2:2801/1)         1 points.\n"), std::string::npos) << one_line.output;
}

// Taken modulo 65536, 2:2801/65537.1 would be a point of node 1, and
// 67338/1.1 one of net 1802. Each is an error of its line; the nodes get
// only their own points.
TEST_F(MisreadInputsTest, ANumberAbove65535InAPointlistLineIsAnErrorOfThatLine) {
    test::write_file(work.file("POINTPL.123"),
                     ";A Points of net 2801\r\n"
                     "Point1, Of1  2:2801/1.1\r\n"
                     "Stray, Point  2:2801/65537.9\r\n"
                     "Other, Net  67338/1.1\r\n");
    const BinaryResult result = run({"-a"});
    EXPECT_EQ(result.exit_code, 5) << result.output;
    // The file's own line numbers, the comment line counted.
    EXPECT_NE(result.output.find("Line number 3 : Error in number.\nStray, Point  2:2801/65537.9 \n" +
                                 std::string(25, ' ') + "^\n"),
              std::string::npos)
        << result.output;
    EXPECT_NE(
        result.output.find("Line number 4 : Error in number.\nOther, Net  67338/1.1 \n" + std::string(16, ' ') + "^\n"),
        std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("\n1 Points read.\n"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("(2:2801/1)         1 points.\n"), std::string::npos) << result.output;
    EXPECT_EQ(messages().size(), 3u);
}

// A file of the recent pattern that cannot be looked at may be one that
// came in lately: its node would be mailed as if it had sent none.
// Permissions do not stop the superuser: as root the run is made as an
// unprivileged user.
TEST_F(MisreadInputsTest, ARecentFileThatCannotBeLookedAtIsError14) {
    TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM("the file is kept from it by POSIX permissions for an unprivileged user");
    std::filesystem::create_directory(work.file("seg"));
    test::write_file(work.file("seg/PT0002.TXT"), "Point,1,Attic,Town,Pat,-Unpublished-,300\r\n");
    test::run_without_privileges(work.path(), [&] {
        ASSERT_EQ(chmod(work.file("seg").c_str(), 0400), 0);  // listed, but not entered
        const BinaryResult result = run({"-a", "e=-30,seg/PT????.TXT"});
        chmod(work.file("seg").c_str(), 0700);
        EXPECT_EQ(result.exit_code, 14) << result.output;
        EXPECT_TRUE(result.output.ends_with(
            "Error reading nodelist segment.\nseg/PT0002.TXT cannot be looked at: its date is not known.\n" + ABORTED))
            << result.output;
        EXPECT_TRUE(messages().empty());
    });
}

}  // namespace
}  // namespace tallyrun
