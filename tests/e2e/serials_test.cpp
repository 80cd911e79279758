// MSGID serials across the runs into one netmail directory, through the
// built binary: runs one after the other (from any current directory), at
// the same time and after a killed one never repeat a serial, the serials
// never wrap to 0, and a state file that cannot be used (a link in its
// place among them) is reported on the console and in the log while the
// run goes on.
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
    std::string text = test::BANNER +
                       "\nReading config file.\n\nPlenty of memory for 12000 points.\n"
                       "Reading pointlist: POINTPL.123\n" +
                       std::to_string(points) +
                       " Points read.\n"
                       "Sorting points.\nReading nodelist: REGION28.123\n" +
                       before_messages;
    for (int node = 1; node <= net.nodes; ++node) {
        auto found = net.points.find(node);
        text += report(node + 1, node, found == net.points.end() ? 0 : found->second);
    }
    const int without = net.nodes - static_cast<int>(net.points.size());
    text += std::to_string(net.nodes + 1) + " Nodes read, " + std::to_string(net.points.size()) +
            " of them have points.\n" + std::to_string(without) +
            " Nodes in net 2:2801 queried that have no points.\n" + std::to_string(points) +
            " Points handled.\nReady...\n\n";
    return text;
}

class SerialsTest : public testing::Test {
protected:
    void SetUp() override { test::write_made_up_net(work.path(), NET); }

    BinaryResult run(std::vector<std::string> arguments, const std::string& directory = "") const {
        return test::run_tallyrun_binary(
            test::BinaryRun{directory.empty() ? work.path() : directory, std::move(arguments), {}, ""});
    }

    // The serials of messages first up in the netmail directory, each
    // message checked byte for byte (but for its date and serial) against
    // its node's, message `first` going to node 1.
    std::vector<std::uint32_t> serials_in(const MadeUpNet& net, int count, int first = 2) const {
        std::vector<std::uint32_t> serials;
        for (int number = first; number < first + count; ++number) {
            const std::string name = "netmail/" + std::to_string(number) + ".msg";
            std::uint32_t serial = 0;
            std::optional<std::string> masked = test::mask_date_and_serial(test::read_file(work.file(name)), serial);
            EXPECT_EQ(masked, test::expected_message(net, number - first + 1)) << name;
            serials.push_back(serial);
        }
        return serials;
    }

    // The serial of every message in the netmail directory (not of a
    // temporary that a killed run left).
    std::vector<std::uint32_t> all_serials() const {
        std::vector<std::uint32_t> serials;
        for (const std::string& name : test::message_names(work.file("netmail"))) {
            if (!name.ends_with(".msg")) {
                continue;
            }
            std::uint32_t serial = 0;
            EXPECT_TRUE(test::mask_date_and_serial(test::read_file(work.file("netmail/" + name)), serial)) << name;
            serials.push_back(serial);
        }
        return serials;
    }

    std::string state() const { return test::read_file(work.file("netmail/.tallyrun.seq")); }

    test::TempDir work;
};

std::string hex(std::uint32_t serial) {
    char text[16];
    std::snprintf(text, sizeof text, "%08x\n", serial);
    return text;
}

bool all_distinct(const std::vector<std::uint32_t>& serials) {
    return std::set<std::uint32_t>(serials.begin(), serials.end()).size() == serials.size();
}

// The second run starts within the seconds the first one took, where
// serials from the clock alone would repeat, and from another directory
// (by hand beside a cron job), into the same netmail directory: the store
// there keeps them apart.
TEST_F(SerialsTest, RunsFromTwoDirectoriesIntoOneNetmailDirectoryWriteNoMsgidTwice) {
    const std::string elsewhere = work.file("elsewhere/");
    std::filesystem::create_directory(elsewhere);
    test::write_made_up_net(elsewhere, NET);
    BinaryResult first = run({"-a"});
    BinaryResult second = run({"-a", "m=" + work.file("netmail")}, elsewhere);
    ASSERT_EQ(first.exit_code, 0) << first.output;
    ASSERT_EQ(second.exit_code, 0) << second.output;
    EXPECT_EQ(first.output, console_of(NET));

    std::vector<std::uint32_t> serials = serials_in(NET, NET.nodes);
    std::vector<std::uint32_t> later = serials_in(NET, NET.nodes, NET.nodes + 2);
    EXPECT_GT(later.front(), serials.back());
    serials.insert(serials.end(), later.begin(), later.end());
    EXPECT_TRUE(std::is_sorted(serials.begin(), serials.end()));
    EXPECT_TRUE(all_distinct(serials));

    // The state file holds the last serial used, hidden beside the
    // messages; no state file is left in either current directory.
    EXPECT_EQ(state(), hex(serials.back()));
    EXPECT_EQ(test::file_names(work.file("netmail")).size(), 2u * NET.nodes + 1);
    for (const std::string& directory : {work.path(), elsewhere}) {
        EXPECT_FALSE(std::filesystem::exists(directory + "TALLYRUN.SEQ")) << directory;
    }
    EXPECT_FALSE(std::filesystem::exists(elsewhere + "netmail/.tallyrun.seq"));
}

TEST_F(SerialsTest, AStateFileAheadOfTheClockIsContinuedWhateverItsCase) {
    test::write_file(work.file("netmail/.TallyRun.Seq"), "  0XFEDCBA00\r\n");
    BinaryResult result = run({"-a"});
    ASSERT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(result.output, console_of(NET));
    std::vector<std::uint32_t> serials = serials_in(NET, NET.nodes);
    for (std::size_t i = 0; i < serials.size(); ++i) {
        EXPECT_EQ(serials[i], 0xfedcba01u + i);
    }
    EXPECT_EQ(test::read_file(work.file("netmail/.TallyRun.Seq")), hex(serials.back()));
    EXPECT_FALSE(std::filesystem::exists(work.file("netmail/.tallyrun.seq")));
}

// An earlier version kept TALLYRUN.SEQ in the current directory: a run
// starts above it, and leaves it as it is.
TEST_F(SerialsTest, AnEarlierVersionsStateFileIsStayedAbove) {
    test::write_file(work.file("tallyrun.seq"), "fedcba00\r\n");
    BinaryResult result = run({"-a"});
    ASSERT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(result.output, console_of(NET));
    std::vector<std::uint32_t> serials = serials_in(NET, NET.nodes);
    EXPECT_EQ(serials.front(), 0xfedcba01u);
    EXPECT_EQ(state(), hex(serials.back()));
    EXPECT_EQ(test::read_file(work.file("tallyrun.seq")), "fedcba00\r\n");
}

// fffffffd went on to 00000000. Past ffffffff the serials come from the
// clock, as the warning says.
TEST_F(SerialsTest, TheSerialsNeverWrapToZero) {
    test::write_file(work.file("netmail/.tallyrun.seq"), "fffffffd\n");
    BinaryResult result = run({"-a"});
    ASSERT_EQ(result.exit_code, 0) << result.output;
    const std::string warning =
        "Warning: netmail/.tallyrun.seq holds the highest serial there is; MSGID serials come from the clock.\n";
    EXPECT_NE(result.output.find(report(3, 2, 0) + warning + report(4, 3, 1)), std::string::npos) << result.output;
    std::vector<std::uint32_t> serials = serials_in(NET, NET.nodes);
    EXPECT_EQ(serials[0], 0xfffffffeu);
    EXPECT_EQ(serials[1], 0xffffffffu);
    EXPECT_EQ(std::count(serials.begin(), serials.end(), 0u), 0);
    EXPECT_TRUE(all_distinct(serials));
    EXPECT_EQ(state(), "ffffffff\n");
}

TEST_F(SerialsTest, TwoRunsAtOnceShareNoSerial) {
    // Enough messages for several blocks each, so that the runs take turns
    // at the state file while both write, from two current directories
    // into one netmail directory.
    const MadeUpNet big{700, {{5, 1}, {300, 2}}};
    test::write_made_up_net(work.path(), big);
    const std::string elsewhere = work.file("elsewhere/");
    std::filesystem::create_directory(elsewhere);
    test::write_made_up_net(elsewhere, big);
    const std::string directories[2] = {work.path(), elsewhere};
    BinaryResult results[2];
    std::thread runs[2];
    for (int i = 0; i < 2; ++i) {
        runs[i] = std::thread([&, i] { results[i] = run({"-a", "m=" + work.file("netmail")}, directories[i]); });
    }
    for (std::thread& each : runs) {
        each.join();
    }
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(results[i].exit_code, 0) << results[i].output;
        EXPECT_EQ(results[i].output.find("Warning"), std::string::npos) << results[i].output;
    }
    const std::vector<std::uint32_t> serials = all_serials();
    EXPECT_EQ(serials.size(), 2u * big.nodes);
    EXPECT_TRUE(all_distinct(serials));
    EXPECT_EQ(state(), hex(*std::max_element(serials.begin(), serials.end())));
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

    const std::vector<std::uint32_t> killed = all_serials();
    ASSERT_FALSE(killed.empty());
    const std::uint32_t highest = *std::max_element(killed.begin(), killed.end());
    // Its last messages' temporaries go; the next run continues the numbers.
    test::write_made_up_net(work.path(), NET);
    BinaryResult next = run({"-a"});
    ASSERT_EQ(next.exit_code, 0) << next.output;
    const std::vector<std::uint32_t> all = all_serials();
    ASSERT_EQ(all.size(), killed.size() + NET.nodes);
    std::vector<std::uint32_t> added;
    for (std::uint32_t serial : all) {
        if (std::find(killed.begin(), killed.end(), serial) == killed.end()) {
            added.push_back(serial);
        }
    }
    ASSERT_EQ(added.size(), static_cast<std::size_t>(NET.nodes));
    EXPECT_GT(*std::min_element(added.begin(), added.end()), highest);
}

// One failed read of the store at the end of a run wrote that run's last
// serial over it, below the block of another run that was still writing.
// Here it becomes unreadable after the run's last block was reserved: the
// run leaves it as it is, with the warning.
TEST_F(SerialsTest, AStoreThatCannotBeReadAtTheEndIsLeftAsItIs) {
    // Blocks of 256, 512, 1024 and 2048 serials: the last is reserved for
    // message 1794 and covers the rest. More report lines follow than the
    // terminal holds, so the run waits for the test to read on.
    const MadeUpNet big{3800, {{3, 2}}};
    test::write_made_up_net(work.path(), big);
    test::PseudoTerminal terminal;
    pid_t pid = terminal.start_tallyrun(test::BinaryRun{work.path(), {"-a"}, {}, ""});
    ASSERT_TRUE(terminal.wait_for_output("1800.MSG to:  Sysop 1799 ")) << terminal.output();
    test::write_file(work.file("netmail/spoiled"), "not a serial\n");
    std::filesystem::rename(work.file("netmail/spoiled"), work.file("netmail/.tallyrun.seq"));
    ASSERT_EQ(terminal.wait_for_exit(pid), 0) << terminal.output();
    EXPECT_EQ(state(), "not a serial\n");
    EXPECT_NE(terminal.output().find("Warning: netmail/.tallyrun.seq cannot be read; MSGID serials come from the "
                                     "clock.\n"),
              std::string::npos)
        << terminal.output().substr(terminal.output().size() - 400);
}

TEST_F(SerialsTest, AStateFileThatCannotBeUsedIsReportedOnceAndTheRunGoesOn) {
    // Both hold for root: a directory is neither read nor replaced.
    std::filesystem::create_directory(work.file("netmail/.tallyrun.seq"));
    BinaryResult result = run({"-a", "l"});
    ASSERT_EQ(result.exit_code, 0) << result.output;
    const std::string warning = "Warning: netmail/.tallyrun.seq cannot be read; MSGID serials come from the clock.\n";
    EXPECT_EQ(result.output, console_of(NET, warning));
    std::vector<std::uint32_t> serials = serials_in(NET, NET.nodes);
    EXPECT_TRUE(std::is_sorted(serials.begin(), serials.end()));
    EXPECT_TRUE(std::filesystem::is_directory(work.file("netmail/.tallyrun.seq")));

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

// A link in the store's place (a dangling one made the run create its
// target) is never followed: the target stays as it was, or is not made.
TEST_F(SerialsTest, ALinkInTheStoresPlaceIsNotFollowed) {
    for (bool dangling : {true, false}) {
        SCOPED_TRACE(dangling ? "dangling" : "to a file");
        std::filesystem::remove_all(work.file("netmail"));
        std::filesystem::create_directory(work.file("netmail"));
        std::filesystem::remove(work.file("target"));
        std::filesystem::remove(work.file("TALLYRUN.RND"));  // no second run of the same nodes
        if (!dangling) {
            test::write_file(work.file("target"), "00000010\n");
        }
        std::filesystem::create_symlink(work.file("target"), work.file("netmail/.tallyrun.seq"));
        BinaryResult result = run({"-a"});
        ASSERT_EQ(result.exit_code, 0) << result.output;
        EXPECT_EQ(result.output,
                  console_of(NET,
                             "Warning: netmail/.tallyrun.seq cannot be read; MSGID serials come from the "
                             "clock.\n"));
        EXPECT_EQ(std::filesystem::exists(work.file("target")), !dangling);
        if (!dangling) {
            EXPECT_EQ(test::read_file(work.file("target")), "00000010\n");
        }
        EXPECT_TRUE(std::filesystem::is_symlink(work.file("netmail/.tallyrun.seq")));
    }
}

}  // namespace
}  // namespace tallyrun
