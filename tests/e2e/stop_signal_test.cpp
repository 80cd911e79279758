// A run stopped by SIGTERM in the middle of a large walk, its console a
// file (so its text and its log are held back until they are flushed):
// it ends with 128 + 15 after the message it was writing, which it does
// not name, and leaves only complete messages, no hidden file, and a
// console text and a log that report every message on the disk and no
// other. Its last line before the end names --resume, and the run with
// --resume mails the nodes it did not: the two together mail every node
// once, numbered on; a third finds nothing to resume. Run on a file system
// with unnamed files and, through a preloaded library that refuses them,
// as on one without.
#include <signal.h>
#include <time.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/real_file_system.h"
#include "support/made_up_net.h"
#include "support/run_binary.h"
#include "support/stored_message_reader.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

constexpr int NODES = 20000;
// Messages on the disk before the run is signalled.
constexpr std::size_t SIGNALLED_AFTER = 100;

// The numbers of the "NNN.MSG to:" report lines of the text.
std::vector<int> reported_numbers(const std::string& text) {
    std::vector<int> numbers;
    const std::string mark = ".MSG to:  ";
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
        std::size_t start = at;
        while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') {
            --start;
        }
        numbers.push_back(std::stoi(text.substr(start, at - start)));
    }
    return numbers;
}

// The last characters of the text, for a failure's message.
std::string tail_of(const std::string& text) { return text.substr(text.size() > 500 ? text.size() - 500 : 0); }

// Waits until the directory holds so many messages (the run is under way),
// at most a minute, which is no measure: the run would take longer to end.
// Only *.msg names count: the serial store and a hidden temporary are no
// message.
void wait_for_messages(const std::string& directory, std::size_t count) {
    for (int tries = 0; tries < 60000; ++tries) {
        std::error_code error;
        std::size_t names = 0;
        for (auto it = std::filesystem::directory_iterator(directory, error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
            if (it->path().filename().string().ends_with(".msg")) {
                ++names;
            }
        }
        if (names >= count) {
            return;
        }
        timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
}

class StoppedRunTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM(
            "a POSIX SIGTERM reaches Wine, not the Windows program, which stops on the console's events instead");
        if (GetParam() && !RealFileSystem::builds_unnamed_files()) {
            GTEST_SKIP() << "this build publishes by a hidden name only, as the other run does";
        }
    }
};

INSTANTIATE_TEST_SUITE_P(BothWays, StoppedRunTest, testing::Bool(), [](const testing::TestParamInfo<bool>& way) {
    return way.param ? std::string("WithoutUnnamedFiles") : std::string("WithUnnamedFiles");
});

TEST_P(StoppedRunTest, ARunSentSigtermMidWalkLeavesOnlyCompleteReportedMessages) {
    test::TempDir work;
    const test::MadeUpNet net{NODES, {{3, 2}, {9, 1}, {700, 4}}};
    test::write_made_up_net(work.path(), net);
    const std::string netmail = work.file("netmail");
    std::map<std::string, std::string> environment;
    if (GetParam()) {
        environment = {{"LD_PRELOAD", TALLYRUN_NO_UNNAMED_FILES},
                       {"NO_UNNAMED_FILES_MARK", work.file("refused")},
                       {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
    }
    test::BinaryRun run{work.path(), {"-a", "-l=TALLYRUN.LOG"}, environment, ""};
    run.watchdog_seconds = 600;
    run.meanwhile = [&](long process_id) {
        wait_for_messages(netmail, SIGNALLED_AFTER);
        kill(static_cast<pid_t>(process_id), SIGTERM);
    };
    const test::BinaryResult result = test::run_tallyrun_binary(run);
    ASSERT_EQ(result.exit_code, 128 + SIGTERM) << result.output.substr(0, 2000);
    EXPECT_EQ(std::filesystem::exists(work.file("refused")), GetParam());

    const std::string resume_line =
        "(their lines are above); tallyrun --resume, with the same settings, mails the nodes not mailed yet.\n";
    ASSERT_TRUE(result.output.ends_with(resume_line + "Processing aborted.\n")) << tail_of(result.output);
    EXPECT_NE(result.output.find("Stopped by SIGTERM (signal 15).\nWritten before the run ended: "), std::string::npos)
        << tail_of(result.output);
    const std::string log = test::read_file(work.file("TALLYRUN.LOG"));
    EXPECT_NE(log.find("Stopped by SIGTERM (signal 15).\n"), std::string::npos);
    EXPECT_NE(log.find(resume_line), std::string::npos) << tail_of(log);
    EXPECT_TRUE(log.ends_with("Processing aborted.\n")) << tail_of(log);

    // Nothing but messages, numbered from 2 without a gap, each complete.
    std::set<int> on_disk;
    for (const std::string& name : test::message_names(netmail)) {
        ASSERT_TRUE(name.ends_with(".msg")) << name << " left behind";
        on_disk.insert(std::stoi(name));
    }
    ASSERT_GE(on_disk.size(), SIGNALLED_AFTER);
    ASSERT_LT(on_disk.size(), static_cast<std::size_t>(NODES)) << "the run was not stopped";
    EXPECT_EQ(*on_disk.begin(), 2);
    EXPECT_EQ(*on_disk.rbegin(), static_cast<int>(on_disk.size()) + 1);
    for (int number : on_disk) {
        std::string bytes = test::read_file(netmail + "/" + std::to_string(number) + ".msg");
        std::uint32_t serial = 0;
        std::optional<std::string> masked = test::mask_date_and_serial(bytes, serial);
        ASSERT_TRUE(masked.has_value()) << number << ".msg is no complete message";
        ASSERT_EQ(*masked, test::expected_message(net, number - 1)) << number << ".msg";
    }

    // The console and the log report exactly the messages on the disk.
    const std::vector<int> in_log = reported_numbers(log);
    const std::vector<int> on_console = reported_numbers(result.output);
    EXPECT_EQ(std::set<int>(in_log.begin(), in_log.end()), on_disk);
    EXPECT_EQ(in_log.size(), on_disk.size());
    EXPECT_EQ(on_console, in_log);

    // The same run with --resume mails the rest, numbered on: every node
    // has exactly one message, message N going to node N - 1.
    test::BinaryRun resume{work.path(), {"-a", "-l=TALLYRUN.LOG", "--resume"}, environment, ""};
    resume.watchdog_seconds = 600;
    const test::BinaryResult resumed = test::run_tallyrun_binary(resume);
    ASSERT_EQ(resumed.exit_code, 0) << tail_of(resumed.output);
    EXPECT_NE(resumed.output.find("the " + std::to_string(on_disk.size()) + " nodes it mailed are passed over.\n"),
              std::string::npos)
        << resumed.output.substr(0, 2000);
    EXPECT_EQ(resumed.output.find("Warning:"), std::string::npos) << resumed.output.substr(0, 2000);
    const std::vector<std::string> names = test::message_names(netmail);
    ASSERT_EQ(names.size(), static_cast<std::size_t>(NODES));
    for (int node = 1; node <= NODES; ++node) {
        const std::string name = std::to_string(node + 1) + ".msg";
        std::string bytes = test::read_file(netmail + "/" + name);
        std::uint32_t serial = 0;
        std::optional<std::string> masked = test::mask_date_and_serial(bytes, serial);
        ASSERT_TRUE(masked.has_value()) << name << " is no complete message";
        ASSERT_EQ(*masked, test::expected_message(net, node)) << name;
    }
    const std::vector<int> resumed_numbers = reported_numbers(resumed.output);
    ASSERT_FALSE(resumed_numbers.empty());
    EXPECT_EQ(resumed_numbers.front(), *on_disk.rbegin() + 1);
    EXPECT_EQ(resumed_numbers.size(), NODES - on_disk.size());

    // Now the last run has finished: nothing is left to resume.
    const test::BinaryResult again = test::run_tallyrun_binary(resume);
    EXPECT_EQ(again.exit_code, 0) << tail_of(again.output);
    EXPECT_TRUE(reported_numbers(again.output).empty());
    EXPECT_NE(again.output.find("Nothing to resume: the run of "), std::string::npos) << tail_of(again.output);
    EXPECT_EQ(test::message_names(netmail).size(), static_cast<std::size_t>(NODES));
}

}  // namespace
}  // namespace tallyrun
