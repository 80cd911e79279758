// MSGID serials across the runs into one netmail directory, through the
// built binary: runs one after the other (from any current directory), at
// the same time and after a killed one never repeat a serial, the serials
// never wrap to 0, and a state file that cannot be used (a link in its
// place among them) is reported on the console and in the log while the
// run goes on.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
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
    TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM(
        "the test drives it through a pseudo terminal, which Wine does not make its console");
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

// A store that cannot be used, with nothing else that shows the serials
// used before (no record, no message of the own address): the run ends
// before its first message, naming the store and what to do.
TEST_F(SerialsTest, AStoreThatCannotBeUsedWithoutRecordOrMessagesStopsTheRun) {
    TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM(
        "one case is a POSIX symbolic link, which Wine follows where Windows would show a reparse point");
    for (const char* kind : {"directory", "link"}) {
        SCOPED_TRACE(kind);
        std::filesystem::remove_all(work.file("netmail"));
        std::filesystem::create_directory(work.file("netmail"));
        if (std::string(kind) == "directory") {
            std::filesystem::create_directory(work.file("netmail/.tallyrun.seq"));
        } else {
            std::filesystem::create_symlink(work.file("nowhere"), work.file("netmail/.tallyrun.seq"));
        }
        BinaryResult result = run({"-a", "l"});
        EXPECT_EQ(result.exit_code, 10) << result.output;
        EXPECT_NE(result.output.find("Can't open netmail/*.MSG for write.\nMSGID serials cannot be kept apart from "
                                     "those used before: netmail/.tallyrun.seq cannot be read (a link, FIFO or "
                                     "directory in its place, or no permission), and neither TALLYRUN.RND nor the "
                                     "netmail directory shows a serial of this address. Remove it, or make it a "
                                     "file this run can read and write, and run again.\nProcessing aborted.\n"),
                  std::string::npos)
            << result.output;
        EXPECT_EQ(test::file_names(work.file("netmail")), std::vector<std::string>{".tallyrun.seq"});
        EXPECT_FALSE(std::filesystem::exists(work.file("nowhere")));
        EXPECT_FALSE(std::filesystem::exists(work.file("TALLYRUN.RND")));
    }
}

// After a run of more messages than it took seconds, whose serials ran
// ahead of the clock, the store is lost in each of the ways a store is
// lost; the next run right after it still repeats none of its serials:
// it starts above what the record and the messages in the netmail
// directory show, and says what it found where that is news.
TEST_F(SerialsTest, AfterAnyLossOfTheStoreTheNextRunRepeatsNoSerial) {
    TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM(
        "one case is a dangling POSIX symbolic link, which Wine follows where Windows would show a reparse point");
    const MadeUpNet region{3000, {{3, 2}, {2999, 1}}};
    const std::string store = "netmail/.tallyrun.seq";
    const std::string cannot_read = "Warning: netmail/.tallyrun.seq cannot be read; MSGID serials go on above ";
    const std::string repaired = "Warning: netmail/.tallyrun.seq ";
    const struct {
        const char* name;
        std::function<void(const test::TempDir&)> lose;
        std::string warning;  // the start of the warning; empty: none
    } cases[] = {
        {"emptied", [&](const auto& w) { test::write_file(w.file(store), ""); },
         repaired + "is empty; it is written anew above "},
        {"deleted", [&](const auto& w) { std::filesystem::remove(w.file(store)); }, ""},
        {"deleted, and the messages sent (only the record shows them)",
         [&](const auto& w) {
             std::filesystem::remove_all(w.file("netmail"));
             std::filesystem::create_directory(w.file("netmail"));
         },
         ""},
        {"deleted with the record (only the messages show them)",
         [&](const auto& w) {
             std::filesystem::remove(w.file(store));
             std::filesystem::remove(w.file("TALLYRUN.RND"));
         },
         ""},
        {"lowered by hand", [&](const auto& w) { test::write_file(w.file(store), "00000010\n"); },
         repaired + "holds 00000010, below the serials used before; it is written anew above "},
        {"a dangling link in its place",
         [&](const auto& w) {
             std::filesystem::remove(w.file(store));
             std::filesystem::create_symlink(w.file("nowhere"), w.file(store));
         },
         cannot_read},
        {"a link to an old copy",
         [&](const auto& w) {
             test::write_file(w.file("old-copy"), "00000010\n");
             std::filesystem::remove(w.file(store));
             std::filesystem::create_symlink(w.file("old-copy"), w.file(store));
         },
         cannot_read},
        {"a FIFO in its place",
         [&](const auto& w) {
             std::filesystem::remove(w.file(store));
             ASSERT_EQ(mkfifo(w.file(store).c_str(), 0600), 0);
         },
         cannot_read},
        {"a directory in its place",
         [&](const auto& w) {
             std::filesystem::remove(w.file(store));
             std::filesystem::create_directory(w.file(store));
         },
         cannot_read},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        test::write_made_up_net(dir.path(), region);
        const auto run_in = [&] { return test::run_tallyrun_binary(test::BinaryRun{dir.path(), {"-a"}, {}, ""}); };
        BinaryResult first = run_in();
        ASSERT_EQ(first.exit_code, 0) << first.output.substr(0, 2000);
        const auto serials_of = [&] {
            std::set<std::uint32_t> serials;
            for (const std::string& name : test::message_names(dir.file("netmail"))) {
                std::uint32_t serial = 0;
                if (name.ends_with(".msg") &&
                    test::mask_date_and_serial(test::read_file(dir.file("netmail/" + name)), serial)) {
                    serials.insert(serial);
                }
            }
            return serials;
        };
        const std::set<std::uint32_t> before = serials_of();
        ASSERT_EQ(before.size(), 3000u);
        c.lose(dir);
        const std::set<std::uint32_t> kept = serials_of();  // unless the messages were sent meanwhile

        BinaryResult second = run_in();
        ASSERT_EQ(second.exit_code, 0) << second.output.substr(0, 2000);
        // The warning of the store, if any, and that of a second mailing.
        const std::string rerun = "Warning: 3000 of the nodes to mail were mailed ";
        std::vector<std::string> warnings;
        for (std::size_t at = second.output.find("Warning:"); at != std::string::npos;
             at = second.output.find("Warning:", at + 1)) {
            if (second.output.compare(at, rerun.size(), rerun) != 0) {
                warnings.push_back(second.output.substr(at, second.output.find('\n', at) - at));
            }
        }
        if (c.warning.empty()) {
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        } else {
            ASSERT_EQ(warnings.size(), 1u) << second.output.substr(0, 2000);
            EXPECT_TRUE(warnings[0].starts_with(c.warning)) << warnings[0];
        }
        std::set<std::uint32_t> after = serials_of();
        for (std::uint32_t serial : kept) {
            after.erase(serial);
        }
        ASSERT_EQ(after.size(), 3000u);
        EXPECT_GT(*after.begin(), *before.rbegin()) << "the second run repeats serials of the first";
    }
}

// A store locked by another run, beyond the patience of a rewrite: the
// run warns, mails above the store and the record, and the run after it
// finds this run's serials in the record although the store never got
// them.
TEST_F(SerialsTest, ARunBesideAStoreLockedElsewhereIsNotRepeatedByTheNext) {
    TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM(
        "the test holds the store with flock(), which a Windows program neither sees nor takes");
    const MadeUpNet region{600, {{3, 2}}};
    test::write_made_up_net(work.path(), region);
    ASSERT_EQ(run({"-a"}).exit_code, 0);
    const std::vector<std::uint32_t> first = all_serials();
    std::vector<std::uint32_t> second;
    {
        const int descriptor = open(work.file("netmail/.tallyrun.seq").c_str(), O_RDWR);
        ASSERT_GE(descriptor, 0);
        ASSERT_EQ(flock(descriptor, LOCK_EX), 0);
        BinaryResult locked = run({"-a"});
        close(descriptor);
        ASSERT_EQ(locked.exit_code, 0) << locked.output.substr(0, 2000);
        EXPECT_NE(locked.output.find("Warning: netmail/.tallyrun.seq cannot be written; this run's MSGID serials are "
                                     "not recorded.\n"),
                  std::string::npos);
    }
    ASSERT_EQ(run({"-a"}).exit_code, 0);
    const std::vector<std::uint32_t> all = all_serials();
    EXPECT_EQ(all.size(), 3 * first.size());
    EXPECT_TRUE(all_distinct(all));
}

// A killed run's temporary of the store stays for ever unless a later run
// removes it; one of a run that still runs is left alone.
TEST_F(SerialsTest, TemporariesOfTheStoreLeftByDeadRunsAreRemoved) {
    TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM(
        "Wine numbers its processes apart from Linux's, so the test's own process is none the program knows");
    test::write_file(work.file("netmail/.tallyrun.seq.999999"), "00000001\n");
    const std::string own_temporary = "netmail/.tallyrun.seq." + std::to_string(getpid());
    test::write_file(work.file(own_temporary), "00000001\n");
    BinaryResult result = run({"-a"});
    ASSERT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(result.output, console_of(NET));
    EXPECT_FALSE(std::filesystem::exists(work.file("netmail/.tallyrun.seq.999999")));
    EXPECT_TRUE(std::filesystem::exists(work.file(own_temporary)));
}

}  // namespace
}  // namespace tallyrun
