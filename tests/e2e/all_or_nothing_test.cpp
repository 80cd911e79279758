// A run that an input error ends writes no message: the nodelist segment
// and every point segment file the walk will quote are read through
// before the first message, so that fixing the input and running again
// never sends a node its message twice.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/made_up_net.h"
#include "support/run_binary.h"
#include "support/stored_message_reader.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using test::BinaryResult;
using test::BinaryRun;
using test::MadeUpNet;

const std::string ABORTED = "Processing aborted.\n";
const MadeUpNet NET{8, {{2, 1}, {6, 2}}};

class AllOrNothingTest : public testing::Test {
protected:
    // The made-up net with the line put in after node 4's (line 6 of the
    // segment), so that it stands at line 7, and point segment files for
    // nodes 2 and 6 for segment-file mode.
    void write_net_with(const std::string& line) {
        std::filesystem::remove_all(work.path());
        std::filesystem::create_directory(work.path());
        test::write_made_up_net(work.path(), NET);
        std::string nodelist = test::read_file(work.file("REGION28.123"));
        const std::size_t after_node_4 = nodelist.find(",5,System_5");
        nodelist.insert(after_node_4, line + "\r\n");
        test::write_file(work.file("REGION28.123"), nodelist);
        std::filesystem::create_directory(work.file("seg"));
        test::write_file(work.file("seg/PT0002.TXT"), "Boss,2:2801/2\r\n,1,P,Town,Pat,-Unpublished-,300\r\n");
        test::write_file(work.file("seg/PT0006.TXT"), "Point,1,P,Town,Pia,-Unpublished-,300\r\n");
    }

    BinaryResult run(std::vector<std::string> arguments) {
        return test::run_tallyrun_binary(BinaryRun{work.path(), std::move(arguments), {}, ""});
    }

    std::vector<std::string> netmail() const { return test::message_names(work.file("netmail")); }

    test::TempDir work;
};

const std::vector<std::vector<std::string>> BOTH_MODES = {
    {"-a", "l"},
    {"-a", "l", "-p", "e=--1,seg/PT????.TXT"},
};

TEST_F(AllOrNothingTest, ABadNodelistLineEndsTheRunBeforeAnyMessageInBothModes) {
    struct Case {
        std::string line;
        std::string what;
    } cases[] = {
        {"", "an empty line; a nodelist line holds at least the 7 fields up to the speed"},
        {" ,9,System_9,Town,Sysop_9,-Unpublished-,300,CM", "the line begins with a blank"},
        {",9,System_9,Town,Sysop_9", "the line ends after 5 of the 7 fields up to the speed"},
        // Taken modulo 65536 these were node 1, mailed node 1's points
        // under another name, and net 1802, which hid the nodes after it.
        {",65537,System_x,Town,Sysop_x,-Unpublished-,300,CM", "the number 65537 is not one of 0 to 65535"},
        {"Host,67338,Net,Town,Hal,-Unpublished-,300,CM", "the number 67338 is not one of 0 to 65535"},
    };
    for (const Case& c : cases) {
        for (const std::vector<std::string>& mode : BOTH_MODES) {
            SCOPED_TRACE(c.line + " " + testing::PrintToString(mode));
            write_net_with(c.line);
            const std::string error =
                "Error reading nodelist segment.\nREGION28.123 line 7: " + c.what + ".\n" + ABORTED;
            BinaryResult result = run(mode);
            EXPECT_EQ(result.exit_code, 14);
            EXPECT_TRUE(result.output.ends_with("Reading nodelist: REGION28.123\n" + error)) << result.output;
            EXPECT_EQ(netmail(), std::vector<std::string>{});
            // The log has the same lines.
            const std::string log = test::read_file(work.file("TALLYRUN.LOG"));
            EXPECT_NE(log.find("  REGION28.123 line 7: " + c.what + ".\n"), std::string::npos) << log;

            // A dry run finds the same error.
            std::vector<std::string> dry = mode;
            dry.push_back("--dry-run");
            BinaryResult preview = run(dry);
            EXPECT_EQ(preview.exit_code, 14);
            EXPECT_TRUE(preview.output.ends_with(error + "Dry run: nothing written.\n")) << preview.output;
        }
    }
}

TEST_F(AllOrNothingTest, AnInputErrorAfterTheFirstNodesLeavesNothingToSendTwice) {
    // The case: fixing the line and running again mails every node
    // once, and only then.
    write_net_with("");
    ASSERT_EQ(run({"-a"}).exit_code, 14);
    EXPECT_EQ(netmail(), std::vector<std::string>{});
    std::string nodelist = test::read_file(work.file("REGION28.123"));
    nodelist.erase(nodelist.find("\r\n\r\n"), 2);
    test::write_file(work.file("REGION28.123"), nodelist);
    BinaryResult result = run({"-a"});
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(netmail().size(), 8u);
}

TEST_F(AllOrNothingTest, AReadThatFailsGivesTheSystemsReason) {
    TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM("the failing read is one of Linux's /proc, and the reason Windows' own text");
    // The memory of the process reads as a regular file whose first page
    // is not mapped: a read there fails with an I/O error.
    write_net_with("");
    if (!std::filesystem::exists("/proc/self/mem")) {
        GTEST_SKIP() << "no /proc";
    }
    std::filesystem::remove(work.file("REGION28.123"));
    std::filesystem::create_symlink("/proc/self/mem", work.file("REGION28.123"));
    BinaryResult result = run({"-a"});
    EXPECT_EQ(result.exit_code, 14);
    EXPECT_TRUE(
        result.output.ends_with("Error reading nodelist segment.\nREGION28.123 cannot be read past line 0: "
                                "Input/output error.\n" +
                                ABORTED))
        << result.output;
    EXPECT_EQ(netmail(), std::vector<std::string>{});
}

TEST_F(AllOrNothingTest, ASegmentWithoutANodeLineEndsTheRun) {
    for (const std::vector<std::string>& mode : BOTH_MODES) {
        SCOPED_TRACE(testing::PrintToString(mode));
        write_net_with("");
        test::write_file(work.file("REGION28.123"), ";A Made-up net without nodes\r\n;S nothing\r\n\x1a");
        BinaryResult result = run(mode);
        EXPECT_EQ(result.exit_code, 14);
        EXPECT_TRUE(
            result.output.ends_with("Error reading nodelist segment.\nREGION28.123 holds no node line, "
                                    "only comments and POINT lines: no node could be mailed. Is it the "
                                    "nodelist segment (option n)?\n" +
                                    ABORTED))
            << result.output;
        EXPECT_EQ(netmail(), std::vector<std::string>{});
    }
}

TEST_F(AllOrNothingTest, AWellFormedRunIsUnchanged) {
    // A number with leading zeros is still its number; a segment of only
    // Down nodes has node lines and runs as before.
    write_net_with(",0009,System_9,Town,Sysop_9,-Unpublished-,300,CM");
    BinaryResult result = run({"-a"});
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_NE(result.output.find("(2:2801/9)"), std::string::npos) << result.output;
    EXPECT_EQ(netmail().size(), 9u);
    for (int node = 1; node <= 4; ++node) {
        std::uint32_t serial = 0;
        const std::string name = "netmail/" + std::to_string(node + 1) + ".msg";
        EXPECT_EQ(test::mask_date_and_serial(test::read_file(work.file(name)), serial).value_or(""),
                  test::expected_message(NET, node))
            << name;
    }

    write_net_with("");
    test::write_file(work.file("REGION28.123"),
                     "Host,2801,Net_Host,Town,Hal_Host,-Unpublished-,300,CM\r\n"
                     "Down,1,System_1,Town,Sysop_1,-Unpublished-,300,CM\r\n");
    result = run({"-a"});
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(netmail(), std::vector<std::string>{});
}

}  // namespace
}  // namespace tallyrun
