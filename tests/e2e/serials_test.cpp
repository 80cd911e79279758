// MSGID serials across the runs in one directory, through the built
// binary: runs one after the other, at the same time and after a killed
// one never repeat a serial, and a state file that cannot be used is
// reported on the console and in the log while the run goes on.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/made_up_net.h"
#include "support/pseudo_terminal.h"
#include "support/run_binary.h"
#include "support/stored_message_reader.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using test::BinaryResult;
using test::MadeUpNet;

// 18 nodes, 7 of them with points: 18 messages a run.
const MadeUpNet NET{18, {{1, 2}, {3, 1}, {4, 3}, {8, 1}, {11, 2}, {15, 1}, {18, 4}}};

std::string report(int number, int node, int points) {
    std::string line = std::to_string(number);
    line = std::string(3 - line.size(), ' ') + line + ".MSG to:  Sysop " + std::to_string(node);
    line.append(40 - line.size(), ' ');
    std::string address = "(2:2801/" + std::to_string(node) + ")";
    address.append(17 - address.size(), ' ');
    if (points == 0) {
        return line + address + " No points.\n";
    }
    std::string count = std::to_string(points);
    return line + address + std::string(3 - count.size(), ' ') + count + " points.\n";
}

// The console of a run over the net into an empty netmail directory, with
// a line (a warning) before the first message.
std::string console_of(const MadeUpNet& net, const std::string& before_messages = "") {
    int points = 0;
    for (const auto& [node, count] : net.points) {
        points += count;
    }
    std::string text = test::BANNER + "\nReading config file.\n\nPlenty of memory for 12000 points.\n"
                       "Reading pointlist: POINTPL.123\n" + std::to_string(points) + " Points read.\n"
                       "Sorting points.\nReading nodelist: REGION28.123\n" + before_messages;
    for (int node = 1; node <= net.nodes; ++node) {
        auto found = net.points.find(node);
        text += report(node + 1, node, found == net.points.end() ? 0 : found->second);
    }
    const int without = net.nodes - static_cast<int>(net.points.size());
    text += std::to_string(net.nodes + 1) + " Nodes read, " + std::to_string(net.points.size()) +
            " of them have points.\n" + std::to_string(without) + " Nodes in net 2:2801 queried that have no points.\n" +
            std::to_string(points) + " Points handled.\nReady...\n\n";
    return text;
}

class SerialsTest : public testing::Test {
protected:
    void SetUp() override { test::write_made_up_net(work.path(), NET); }

    BinaryResult run(std::vector<std::string> arguments) const {
        return test::run_tallyrun_binary(test::BinaryRun{work.path(), std::move(arguments), {}, ""});
    }

    // A netmail directory of its own for a run (option m).
    std::string netmail(const std::string& name) const {
        std::filesystem::create_directories(work.file(name));
        return "m=" + name;
    }

    // The serials of messages 2 up in the directory, each message checked
    // byte for byte (but for its date and serial) against its node's.
    std::vector<std::uint32_t> serials_in(const std::string& directory, const MadeUpNet& net, int count) const {
        std::vector<std::uint32_t> serials;
        for (int number = 2; number < count + 2; ++number) {
            const std::string name = directory + "/" + std::to_string(number) + ".msg";
            std::uint32_t serial = 0;
            std::optional<std::string> masked = test::mask_date_and_serial(test::read_file(work.file(name)), serial);
            EXPECT_EQ(masked, test::expected_message(net, number - 1)) << name;
            serials.push_back(serial);
        }
        return serials;
    }

    std::string state() const { return test::read_file(work.file("TALLYRUN.SEQ")); }

    test::TempDir work;
};

std::string hex(std::uint32_t serial) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x\n", serial);
    return text;
}

TEST_F(SerialsTest, RunsBackToBackWriteNoMsgidTwice) {
    // The second run starts within the seconds the first one took, where
    // serials from the clock alone would repeat.
    BinaryResult first = run({"-a"});
    BinaryResult second = run({"-a", netmail("second")});
    ASSERT_EQ(first.exit_code, 0) << first.output;
    ASSERT_EQ(second.exit_code, 0) << second.output;
    EXPECT_EQ(first.output, console_of(NET));
    EXPECT_EQ(second.output, console_of(NET));

    std::vector<std::uint32_t> serials = serials_in("netmail", NET, NET.nodes);
    std::vector<std::uint32_t> later = serials_in("second", NET, NET.nodes);
    EXPECT_GT(later.front(), serials.back());
    serials.insert(serials.end(), later.begin(), later.end());
    EXPECT_TRUE(std::is_sorted(serials.begin(), serials.end()));
    EXPECT_EQ(std::set<std::uint32_t>(serials.begin(), serials.end()).size(), serials.size());

    // The state file holds the last serial used, and nothing else is left.
    EXPECT_EQ(state(), hex(serials.back()));
    EXPECT_EQ(test::file_names(work.path()),
              (std::vector<std::string>{"POINTPL.123", "REGION28.123", "TALLYRUN.CFG", "TALLYRUN.MIS",
                                        "TALLYRUN.MSG", "TALLYRUN.SEQ", "netmail", "second"}));
}

TEST_F(SerialsTest, AStateFileAheadOfTheClockIsContinuedWhateverItsCase) {
    test::write_file(work.file("tallyrun.seq"), "  0XFEDCBA00\r\n");
    BinaryResult result = run({"-a"});
    ASSERT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(result.output, console_of(NET));
    std::vector<std::uint32_t> serials = serials_in("netmail", NET, NET.nodes);
    for (std::size_t i = 0; i < serials.size(); ++i) {
        EXPECT_EQ(serials[i], 0xfedcba01u + i);
    }
    EXPECT_EQ(test::read_file(work.file("tallyrun.seq")), hex(serials.back()));
    EXPECT_FALSE(std::filesystem::exists(work.file("TALLYRUN.SEQ")));
}

TEST_F(SerialsTest, TwoRunsAtOnceShareNoSerial) {
    // Enough messages for several blocks each, so that the runs take turns
    // at the state file while both write.
    const MadeUpNet big{700, {{5, 1}, {300, 2}}};
    test::write_made_up_net(work.path(), big);
    const std::string options[2] = {netmail("one"), netmail("two")};
    BinaryResult results[2];
    std::thread runs[2];
    for (int i = 0; i < 2; ++i) {
        runs[i] = std::thread([&, i] { results[i] = run({"-a", options[i]}); });
    }
    for (std::thread& each : runs) {
        each.join();
    }
    std::set<std::uint32_t> all;
    std::uint32_t highest = 0;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(results[i].exit_code, 0) << results[i].output;
        EXPECT_EQ(results[i].output.find("Warning"), std::string::npos) << results[i].output;
        std::vector<std::uint32_t> serials = serials_in(i == 0 ? "one" : "two", big, big.nodes);
        EXPECT_TRUE(std::is_sorted(serials.begin(), serials.end()));
        all.insert(serials.begin(), serials.end());
        highest = std::max(highest, serials.back());
    }
    EXPECT_EQ(all.size(), 2u * big.nodes);
    EXPECT_EQ(state(), hex(highest));
}

TEST_F(SerialsTest, ARunAfterAKilledOneStartsAboveEverySerialItUsed) {
    // More report lines than the terminal holds: once the test stops
    // reading, the run cannot end by itself before it is killed.
    const MadeUpNet big{3000, {{3, 2}}};
    test::write_made_up_net(work.path(), big);
    test::PseudoTerminal terminal;
    pid_t pid = terminal.start_tallyrun(test::BinaryRun{work.path(), {"-a"}, {}, ""});
    ASSERT_TRUE(terminal.wait_for_output("  6.MSG to:  Sysop 5 ")) << terminal.output();
    kill(pid, SIGKILL);
    ASSERT_EQ(terminal.wait_for_exit(pid), 128 + SIGKILL);

    std::uint32_t highest = 0;
    for (const std::string& name : test::file_names(work.file("netmail"))) {
        std::uint32_t serial = 0;
        if (test::mask_date_and_serial(test::read_file(work.file("netmail/" + name)), serial)) {
            highest = std::max(highest, serial);
        }
    }
    ASSERT_GT(highest, 0u);

    test::write_made_up_net(work.path(), NET);
    BinaryResult next = run({"-a", netmail("next")});
    ASSERT_EQ(next.exit_code, 0) << next.output;
    EXPECT_GT(serials_in("next", NET, NET.nodes).front(), highest);
}

TEST_F(SerialsTest, AStateFileThatCannotBeUsedIsReportedOnceAndTheRunGoesOn) {
    // Both hold for root: a directory is neither read nor replaced.
    std::filesystem::create_directory(work.file("TALLYRUN.SEQ"));
    BinaryResult result = run({"-a", "l"});
    ASSERT_EQ(result.exit_code, 0) << result.output;
    const std::string warning = "Warning: TALLYRUN.SEQ cannot be read; MSGID serials come from the clock.\n";
    EXPECT_EQ(result.output, console_of(NET, warning));
    std::vector<std::uint32_t> serials = serials_in("netmail", NET, NET.nodes);
    EXPECT_TRUE(std::is_sorted(serials.begin(), serials.end()));
    EXPECT_TRUE(std::filesystem::is_directory(work.file("TALLYRUN.SEQ")));

    // In the log as an error or warning, stamped with its mark "?".
    std::string log = test::read_file(work.file("TALLYRUN.LOG"));
    std::size_t at = log.find(warning);
    ASSERT_NE(at, std::string::npos) << log;
    ASSERT_GE(at, 12u);
    EXPECT_EQ(log[at - 12], '?') << log;
    EXPECT_EQ(log.find(warning, at + 1), std::string::npos) << log;
    EXPECT_TRUE(log.ends_with("  Exit code 0.\n")) << log;
    EXPECT_NE(log.find("  Tallyrun completed.\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace tallyrun
