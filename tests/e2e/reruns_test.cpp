// A second run over the same nodes within a day: it says so before its
// first message, on the console and in the log, and mails as before. A
// --resume without the record of a stopped run mails nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/made_up_net.h"
#include "support/run_binary.h"
#include "support/stored_message_reader.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

TEST(Reruns, ASecondRunIsWarnedOnTheConsoleAndInTheLog) {
    test::TempDir work;
    const test::MadeUpNet net{3, {{2, 1}}};
    test::write_made_up_net(work.path(), net);
    const test::BinaryResult first = test::run_tallyrun_binary(test::BinaryRun{work.path(), {"-a"}, {}, ""});
    ASSERT_EQ(first.exit_code, 0) << first.output;
    EXPECT_EQ(first.output.find("Warning:"), std::string::npos) << first.output;

    const std::string warning = "Warning: 3 of the nodes to mail were mailed less than a minute ago (TALLYRUN.RND).\n";
    // A dry run says it too, and writes nothing.
    const test::BinaryResult dry = test::run_tallyrun_binary(test::BinaryRun{work.path(), {"--dry-run", "-a"}, {}, ""});
    EXPECT_EQ(dry.exit_code, 0) << dry.output;
    EXPECT_NE(dry.output.find(warning + "  5.MSG to:  Sysop 1"), std::string::npos) << dry.output;

    const test::BinaryResult second =
        test::run_tallyrun_binary(test::BinaryRun{work.path(), {"-a", "-l=TALLYRUN.LOG"}, {}, ""});
    EXPECT_EQ(second.exit_code, 0) << second.output;
    EXPECT_NE(second.output.find("Reading nodelist: REGION28.123\n" + warning + "  5.MSG to:  Sysop 1"),
              std::string::npos)
        << second.output;
    const std::string log = test::read_file(work.file("TALLYRUN.LOG"));
    const std::size_t at = log.find("  " + warning);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log[at - 10], '?') << log;  // the mark of a warning
    // The run went on: the same three messages again, numbered on.
    EXPECT_EQ(test::message_names(work.file("netmail")),
              (std::vector<std::string>{"2.msg", "3.msg", "4.msg", "5.msg", "6.msg", "7.msg"}));
    for (int node = 1; node <= 3; ++node) {
        std::uint32_t serial = 0;
        EXPECT_EQ(test::mask_date_and_serial(test::read_file(work.file("netmail/" + std::to_string(node + 4) + ".msg")),
                                             serial),
                  test::expected_message(net, node));
    }
}

TEST(Reruns, ResumeWithoutTheRecordOfAStoppedRunMailsNothing) {
    test::TempDir work;
    test::write_made_up_net(work.path(), test::MadeUpNet{3, {{2, 1}}});
    const test::BinaryResult result =
        test::run_tallyrun_binary(test::BinaryRun{work.path(), {"-a", "--resume"}, {}, ""});
    EXPECT_EQ(result.exit_code, 31) << result.output;
    EXPECT_TRUE(result.output.ends_with(
        "No round recorded: TALLYRUN.RND is missing or holds no line of a round.\n"
        "--resume goes on from the last run that TALLYRUN.RND in the current directory records; without it the "
        "nodes already mailed are not known: run in the directory of the stopped run, or leave --resume out and "
        "exclude them (e=).\nProcessing aborted.\n"))
        << result.output;
    EXPECT_TRUE(test::message_names(work.file("netmail")).empty());
}

}  // namespace
}  // namespace tallyrun
