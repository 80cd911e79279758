// Faults of the machine around the program, through the built binary: a
// netmail directory that takes no files, a disk that fills up for the
// messages or for the log, a console pipe closed early, a run ended in the
// middle, a nodelist segment that goes away, a log that cannot be opened,
// and numbers already taken. Whatever happens, a message file is
// either complete or not there, and no file of anyone else is replaced; a
// run that is killed leaves nothing else on a file system with unnamed
// files, elsewhere at most the hidden file of the message it was writing,
// which the next run removes.
// The tests run as root in CI, so every fault is one that holds for root.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/real_file_system.h"
#include "support/made_up_net.h"
#include "support/pseudo_terminal.h"
#include "support/run_binary.h"
#include "support/stored_message_reader.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace tallyrun {
namespace {

using test::BinaryResult;
using test::BinaryRun;
using test::MadeUpNet;

const std::string START = test::BANNER + "\nReading config file.\n";
const std::string ABORTED = "Processing aborted.\n";

bool is_temporary_name(const std::string& name) { return name.starts_with(".tallyrun-") && name.ends_with(".tmp"); }

// The name of a hidden message file of the process, its sequence left out.
std::string temporary_lead(long process_id) { return ".tallyrun-" + std::to_string(process_id) + "-"; }

class FaultTest : public testing::Test {
protected:
    void write_net(const MadeUpNet& made_up) {
        net = made_up;
        test::write_made_up_net(work.path(), net);
    }

    BinaryResult run(std::vector<std::string> arguments,
                     std::optional<test::FileSizeLimit> limit = std::nullopt) const {
        return test::run_tallyrun_binary(BinaryRun{work.path(), std::move(arguments), {}, "", limit});
    }

    std::string netmail() const { return work.file("netmail"); }

    // The names in the netmail directory that are not hidden temporaries;
    // a failed expectation for any other hidden name, and for more than
    // the temporaries that the killed process may have left (at most one),
    // or one not of that process.
    std::vector<std::string> message_names(long killed_process, int temporaries_allowed = 1) const {
        std::vector<std::string> names;
        int temporaries = 0;
        for (const std::string& name : test::message_names(netmail())) {
            if (name.starts_with(".")) {
                EXPECT_TRUE(is_temporary_name(name)) << name;
                EXPECT_TRUE(name.starts_with(temporary_lead(killed_process))) << name;
                ++temporaries;
            } else {
                names.push_back(name);
            }
        }
        EXPECT_LE(temporaries, temporaries_allowed) << "hidden temporaries left behind";
        return names;
    }

    // A run after the killed one removes what that left, and leaves none of
    // its own.
    void expect_next_run_clears_away_what_was_left() const {
        BinaryResult next = run({"-a"});
        EXPECT_EQ(next.exit_code, 0) << next.output;
        for (const std::string& name : test::message_names(netmail())) {
            EXPECT_FALSE(name.starts_with(".")) << name << " left after the next run";
        }
    }

    // The message file holds exactly the message to the node.
    void expect_message_to(const std::string& name, int node) const {
        std::string bytes = test::read_file(netmail() + "/" + name);
        std::uint32_t serial = 0;
        std::optional<std::string> masked = test::mask_date_and_serial(bytes, serial);
        ASSERT_TRUE(masked.has_value()) << name << " is no complete message (" << bytes.size() << " bytes)";
        EXPECT_EQ(*masked, test::expected_message(net, node)) << name;
    }

    test::TempDir work;
    MadeUpNet net;
};

TEST_F(FaultTest, ANetmailDirectoryThatTakesNoFilesStopsTheRunBeforeAnyWrite) {
    TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM("the system's reasons are Windows' own texts");
    // Root may write into any directory whatever its mode; the others
    // refuse a new file to root as well. The mode is tried as an
    // unprivileged user.
    struct Case {
        const char* what;
        std::string option;
        std::string shown_as;
        std::string plain_file;  // a regular file in the way, or empty
        std::string reason;      // as the system gives it
    } cases[] = {
        {"a regular file", "m=netmail", "netmail/", "netmail", "Not a directory"},
        {"a path below a regular file", "m=plain/netmail", "plain/netmail/", "plain", "Not a directory"},
        {"a directory of a file system without new files", "m=/proc", "/proc/", "", "No such file or directory"},
        {"a directory without write permission", "m=netmail", "netmail/", "", "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool by_mode = c.plain_file.empty() && c.option == "m=netmail";
        std::filesystem::remove_all(work.path());
        std::filesystem::create_directory(work.path());
        write_net(MadeUpNet{3, {{2, 1}}});
        if (!c.plain_file.empty()) {
            std::filesystem::remove(work.file(c.plain_file));
            test::write_file(work.file(c.plain_file), "left alone\r\n");
        }
        const auto check = [&] {
            if (by_mode) {
                std::filesystem::permissions(netmail(),
                                             std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
            }
            const std::vector<std::string> before = test::file_names(work.path());

            BinaryResult result = run({"-a", c.option});
            EXPECT_EQ(result.exit_code, 10);
            EXPECT_TRUE(result.output.ends_with(
                "Reading nodelist: REGION28.123\n"
                "Can't open " +
                c.shown_as + "2.MSG for write.\nThe system says: " + c.reason + ".\n" + ABORTED))
                << result.output;
            EXPECT_EQ(test::file_names(work.path()), before);
            if (!c.plain_file.empty()) {
                EXPECT_EQ(test::read_file(work.file(c.plain_file)), "left alone\r\n");
            } else if (by_mode) {
                EXPECT_TRUE(test::message_names(netmail()).empty());
                std::filesystem::permissions(netmail(), std::filesystem::perms::owner_all);
            }
        };
        if (by_mode) {
            test::run_without_privileges(work.path(), check);
        } else {
            check();
        }
    }
}

// Node 4 has so many points that its message is larger than the disk can
// still take; the three messages before it are small.
const MadeUpNet FILLS_UP{6, {{2, 1}, {4, 80}}};
constexpr long long DISK_LEFT = 4096;

TEST_F(FaultTest, ADiskThatFillsUpEndsTheRunWithError10AndKeepsTheMessagesBefore) {
    TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM(
        "the full disk is a file-size limit of a Linux process, which Wine reports otherwise");
    // The program ignores the file-size signal itself: whatever it was
    // started with, the write that finds the disk full fails, where the
    // signal would have ended the program halfway through the message to
    // node 4 and left that message's hidden file behind.
    for (bool ignored_by_the_caller : {true, false}) {
        SCOPED_TRACE(ignored_by_the_caller ? "signal ignored when started" : "signal at its default");
        std::filesystem::remove_all(work.path());
        std::filesystem::create_directory(work.path());
        write_net(FILLS_UP);
        BinaryResult result = run({"-a"}, test::FileSizeLimit{DISK_LEFT, ignored_by_the_caller});
        EXPECT_EQ(result.exit_code, 10);
        EXPECT_NE(result.output.find("  4.MSG to:  Sysop 3 "), std::string::npos) << result.output;
        // The messages written before it are named, so that a rerun can
        // leave their nodes out.
        // (The file size limit stands in for the full disk.)
        EXPECT_TRUE(
            result.output.ends_with(" No points.\nCan't open netmail/5.MSG for write.\n"
                                    "The system says: File too large.\n"
                                    "Written before the run ended: 3 messages, 2.MSG to 4.MSG (their lines "
                                    "are above); tallyrun --resume, with the same settings, mails the nodes "
                                    "not mailed yet.\n" +
                                    ABORTED))
            << result.output;
        // Nothing of the message that did not fit is left, not even its
        // temporary file.
        EXPECT_EQ(test::message_names(netmail()), (std::vector<std::string>{"2.msg", "3.msg", "4.msg"}));
        for (int node = 1; node <= 3; ++node) {
            expect_message_to(std::to_string(node + 1) + ".msg", node);
        }
    }
}

// A run killed on a file system with unnamed files, and as on one without
// them (the program preloaded with a library that refuses them, which
// leaves a mark when it has).
class KilledRunTest : public FaultTest, public testing::WithParamInterface<bool> {
protected:
    bool without_unnamed_files() const { return GetParam(); }
    void SetUp() override {
        TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM(
            "Wine numbers its processes apart from Linux's, so the hidden file a killed run leaves is named with a "
            "number the test does not know");
        if (without_unnamed_files()) {
            TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM("no preloaded library reaches it; it publishes by a hidden name");
        }
        if (without_unnamed_files() && !RealFileSystem::builds_unnamed_files()) {
            GTEST_SKIP() << "this build publishes by a hidden name only, as the other run does";
        }
    }
    std::map<std::string, std::string> environment() const {
        if (!without_unnamed_files()) {
            return {};
        }
        // A preloaded library comes before the AddressSanitizer's runtime.
        return {{"LD_PRELOAD", TALLYRUN_NO_UNNAMED_FILES},
                {"NO_UNNAMED_FILES_MARK", mark()},
                {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
    }
    std::string mark() const { return work.file("refused"); }
    // Nothing is left but complete messages where the file system has
    // unnamed files, and the one hidden file at most elsewhere.
    int temporaries_allowed() const {
        if (without_unnamed_files()) {
            EXPECT_TRUE(std::filesystem::exists(mark())) << "unnamed files were not refused";
            return 1;
        }
        EXPECT_FALSE(std::filesystem::exists(mark()));
        // A Windows program publishes by a hidden name everywhere.
        return !test::runs_windows_program() && test::publishes_unnamed_files_in(work.path()) ? 0 : 1;
    }
};

INSTANTIATE_TEST_SUITE_P(BothWays, KilledRunTest, testing::Bool(), [](const testing::TestParamInfo<bool>& way) {
    return way.param ? std::string("WithoutUnnamedFiles") : std::string("WithUnnamedFiles");
});

TEST_P(KilledRunTest, ARunKilledWhileItWritesLeavesOnlyCompleteMessages) {
    // More report lines than the terminal holds: once the test stops
    // reading, the run cannot end by itself before it is killed.
    write_net(MadeUpNet{3000, {{3, 2}, {9, 1}, {700, 4}}});
    test::PseudoTerminal terminal;
    pid_t pid = terminal.start_tallyrun(BinaryRun{work.path(), {"-a"}, environment(), ""});
    ASSERT_TRUE(terminal.wait_for_output("  6.MSG to:  Sysop 5 ")) << terminal.output();
    kill(pid, SIGKILL);
    ASSERT_EQ(terminal.wait_for_exit(pid), 128 + SIGKILL) << terminal.output().substr(0, 2000);

    // Numbers 2 up without a gap, each file the whole message to its node.
    std::vector<std::string> names = message_names(static_cast<long>(pid), temporaries_allowed());
    ASSERT_GE(names.size(), 5u);
    ASSERT_LT(names.size(), 3000u) << "the run was not stopped";
    std::vector<std::string> numbered;
    for (std::size_t i = 0; i < names.size(); ++i) {
        numbered.push_back(std::to_string(i + 2) + ".msg");
    }
    std::sort(numbered.begin(), numbered.end());
    ASSERT_EQ(names, numbered);
    for (std::size_t i = 0; i < names.size(); ++i) {
        expect_message_to(std::to_string(i + 2) + ".msg", static_cast<int>(i) + 1);
    }
    // Every message reported was there.
    const std::string last_reported = std::to_string(names.size() + 2) + ".MSG to:  Sysop ";
    EXPECT_EQ(terminal.output().find(last_reported), std::string::npos) << last_reported;
    expect_next_run_clears_away_what_was_left();
}

TEST_F(FaultTest, ANodelistSegmentThatGoesAwayAfterItWasFoundEndsTheRunWithError12) {
    TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM(
        "the test drives it through a pseudo terminal, which Wine does not make its console");
    // The run finds the segment and tests its age, then waits for the
    // operator to confirm the old segment: meanwhile it goes away.
    struct Case {
        const char* what;
        void (*change)(const std::string& path);
        const char* detail;
    } cases[] = {
        {"removed", [](const std::string& path) { std::filesystem::remove(path); },
         "REGION28.123 is no longer there.\n"},
        {"replaced by a directory",
         [](const std::string& path) {
             std::filesystem::remove(path);
             std::filesystem::create_directory(path);
         },
         "REGION28.123 is there but cannot be opened: it is a directory.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(work.file("REGION28.123"));
        write_net(MadeUpNet{3, {{2, 1}}});
        test::set_file_time(work.file("REGION28.123"), static_cast<long long>(std::time(nullptr)) - 30 * 86400);

        test::PseudoTerminal terminal;
        pid_t pid = terminal.start_tallyrun(BinaryRun{work.path(), {}, {}, ""});
        ASSERT_TRUE(terminal.wait_for_output("Continue? (Y/N) ")) << terminal.output();
        ASSERT_TRUE(terminal.wait_for_key_mode()) << terminal.output();
        c.change(work.file("REGION28.123"));
        terminal.type("y");
        EXPECT_EQ(terminal.wait_for_exit(pid), 12);
        EXPECT_TRUE(terminal.output().ends_with(
            std::string("y\nReading nodelist: REGION28.123\nCan't open nodelist segment.\n") + c.detail + ABORTED))
            << terminal.output();
        EXPECT_TRUE(test::message_names(netmail()).empty());
    }
}

TEST_F(FaultTest, ALogInADirectoryThatDoesNotExistEndsTheRunWithError4OnTheConsoleOnly) {
    write_net(MadeUpNet{3, {{2, 1}}});
    const std::vector<std::string> before = test::file_names(work.path());
    for (const char* option : {"l=nolog/TALLYRUN.LOG", "-l=nolog/TALLYRUN.LOG"}) {
        BinaryResult result = run({"-a", option});
        EXPECT_EQ(result.exit_code, 4) << option;
        EXPECT_EQ(result.output, START +
                                     "Error opening logfile.\nnolog/TALLYRUN.LOG cannot be opened for writing "
                                     "(is its directory there, may the run write into it?); option l names "
                                     "the log.\n" +
                                     ABORTED)
            << option;
        EXPECT_EQ(test::file_names(work.path()), before) << option;
        EXPECT_TRUE(test::message_names(netmail()).empty()) << option;
    }
}

// A netmail directory that is not there ended the run at the first
// message, "Can't open .../2.MSG for write.", naming neither the directory
// nor the option. It ends before anything is read, and says what to do;
// --replies, which only reads it, says it cannot list it, with the
// system's reason.
TEST_F(FaultTest, AMissingNetmailDirectoryNamesItAndOptionM) {
    write_net(MadeUpNet{3, {{2, 1}}});
    std::filesystem::remove_all(netmail());
    for (const char* dry : {"-a", "--dry-run"}) {
        const BinaryResult result = run({"-a", dry});
        EXPECT_EQ(result.exit_code, 10) << result.output;
        EXPECT_EQ(result.output.substr(0, result.output.find("Processing aborted.\n")),
                  START +
                      "Can't open netmail/*.MSG for write.\nThe netmail directory netmail/ is not there: create "
                      "it (it is the tosser's netmail directory), or correct m= (option m, or the mailer's "
                      "configuration) to name it.\n")
            << result.output;
    }
    EXPECT_FALSE(std::filesystem::exists(netmail()));

    std::filesystem::create_directory(netmail());
    ASSERT_EQ(run({"-a"}).exit_code, 0);
    std::filesystem::remove_all(netmail());
    const BinaryResult replies = run({"--replies"});
    EXPECT_EQ(replies.exit_code, 10) << replies.output;
    EXPECT_TRUE(replies.output.ends_with(
        "Can't list the netmail directory netmail/.\nThe system says: No such file or directory. The answers are "
        "read there, and without them a reminder would go to nodes that did answer: correct m= (option m, or the "
        "mailer's configuration), or let the run read the directory.\n" +
        ABORTED))
        << replies.output;
}

// A FIFO named TALLYRUN.LOG held the run in its open for ever; a link in
// its place was written through, and with -l its target emptied. The log is
// a regular file of the run's own: anything else there is error 4 before
// any message, with a line that says what it is, and nothing of it is
// touched.
TEST_F(FaultTest, ALogThatIsNoRegularFileOfItsOwnIsError4) {
    TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM(
        "its cases are POSIX symbolic links and FIFOs, which Wine follows or shows as files");
    write_net(MadeUpNet{3, {{2, 1}}});
    test::write_file(work.file("target"), "someone else's\n");
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"a symbolic link",
         [&](const std::string& path) { std::filesystem::create_symlink(work.file("target"), path); }},
        {"a directory", [](const std::string& path) { std::filesystem::create_directory(path); }},
    };
    for (const Case& c : cases) {
        for (const std::vector<std::string>& options :
             std::vector<std::vector<std::string>>{{"l"}, {"-l"}, {"l", "--dry-run"}}) {
            SCOPED_TRACE(std::string(c.what) + " " + options.back());
            c.make(work.file("TALLYRUN.LOG"));
            std::vector<std::string> arguments{"-a"};
            arguments.insert(arguments.end(), options.begin(), options.end());
            test::BinaryRun binary{work.path(), arguments, {}, ""};
            binary.watchdog_seconds = 20;
            const BinaryResult result = test::run_tallyrun_binary(binary);
            EXPECT_FALSE(result.watchdog_fired);
            EXPECT_EQ(result.exit_code, 4) << result.output;
            EXPECT_NE(result.output.find("Error opening logfile.\nTALLYRUN.LOG is " + std::string(c.what) +
                                         ", not a regular file: the log is written only into a file of its own. "
                                         "Remove it, or name another file with option l.\n" +
                                         ABORTED),
                      std::string::npos)
                << result.output;
            EXPECT_TRUE(test::message_names(netmail()).empty());
            EXPECT_EQ(test::read_file(work.file("target")), "someone else's\n");
            std::filesystem::remove(work.file("TALLYRUN.LOG"));
        }
    }
}

// A link in the place of TALLYRUN.RND was appended through. It is not
// followed: the round is mailed, said to be unrecorded, and ends with 28.
TEST_F(FaultTest, ARecordThatIsALinkIsNotWrittenThrough) {
    TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM(
        "the link is a POSIX symbolic link, which Wine follows where Windows would show a reparse point");
    write_net(MadeUpNet{3, {{2, 1}}});
    test::write_file(work.file("target"), "someone else's\n");
    std::filesystem::create_symlink(work.file("target"), work.file("TALLYRUN.RND"));
    const BinaryResult result = run({"-a"});
    EXPECT_EQ(result.exit_code, 28) << result.output;
    EXPECT_NE(result.output.find("Warning: TALLYRUN.RND cannot be written; this round is not fully recorded.\n"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(test::message_names(netmail()).size(), 3u);
    EXPECT_EQ(test::read_file(work.file("target")), "someone else's\n");
}

TEST_F(FaultTest, ALogThatFillsUpIsReportedOnceAndTheMailingGoesOn) {
    // The log is already so large that the file-size cap lets it take only
    // part of this run's header: from there on the disk is full for it,
    // while the messages, each far below the cap, still fit.
    constexpr long long CAP = 4096;
    const std::string earlier(CAP - 20, 'x');
    const std::string lost = "Warning: can't write to the log file TALLYRUN.LOG; the log is incomplete.\n";
    struct Case {
        const char* what;
        const char* removed;  // a file the run needs, or nullptr
        int exit_code;
    } cases[] = {
        {"a run that ends normally", nullptr, 28},
        {"a run that an error ends keeps the error's code", "TALLYRUN.MIS", 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(work.path());
        std::filesystem::create_directory(work.path());
        write_net(MadeUpNet{3, {{2, 1}}});
        if (c.removed != nullptr) {
            std::filesystem::remove(work.file(c.removed));
        }
        // The same run with room for its log shows what the console must.
        const BinaryResult roomy = run({"-a", "l=ROOMY.LOG"});
        std::filesystem::remove_all(netmail());
        std::filesystem::create_directory(netmail());
        std::filesystem::remove(work.file("TALLYRUN.RND"));  // no second run of the same nodes
        test::write_file(work.file("TALLYRUN.LOG"), earlier);

        BinaryResult result = run({"-a", "l"}, test::FileSizeLimit{CAP, true});
        EXPECT_EQ(result.exit_code, c.exit_code) << result.output;
        ASSERT_TRUE(roomy.output.starts_with(START));
        EXPECT_EQ(result.output, START + lost + roomy.output.substr(START.size()));
        const std::string log = test::read_file(work.file("TALLYRUN.LOG"));
        EXPECT_EQ(log.size(), static_cast<std::size_t>(CAP));
        EXPECT_TRUE(log.starts_with(earlier + "\n----------  ")) << log.substr(earlier.size());
        if (c.removed == nullptr) {
            EXPECT_EQ(test::message_names(netmail()), (std::vector<std::string>{"2.msg", "3.msg", "4.msg"}));
            for (int node = 1; node <= 3; ++node) {
                expect_message_to(std::to_string(node + 1) + ".msg", node);
            }
        }
    }
}

// The first lines of text.
std::string head(const std::string& text, int lines) {
    std::size_t end = 0;
    for (int line = 0; line < lines && end != std::string::npos; ++line) {
        end = text.find('\n', end);
        end = end == std::string::npos ? end : end + 1;
    }
    return text.substr(0, end);
}

TEST_F(FaultTest, AConsolePipeClosedEarlyStopsNeitherTheLogNorTheMessages) {
    TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM(
        "a console pipe closed early ends a Wine process by SIGPIPE before Windows sees the write fail");
    // Far more console text than a pipe holds, so the run is still writing
    // to it when its reader has gone.
    constexpr int NODES = 3000;
    write_net(MadeUpNet{NODES, {{3, 2}, {9, 1}}});
    const BinaryResult reference = run({"-a", "-l=REFERENCE.LOG"});
    ASSERT_GT(reference.output.size(), 2u * 65536u);
    const std::string reference_log = test::read_file(work.file("REFERENCE.LOG"));
    for (int lines_read : {3, 0}) {
        SCOPED_TRACE(std::to_string(lines_read) + " lines read");
        std::filesystem::remove_all(netmail());
        std::filesystem::create_directory(netmail());
        std::filesystem::remove(work.file("TALLYRUN.RND"));  // no second run of the same nodes
        BinaryRun piped{work.path(), {"-a", "-l"}, {}, ""};
        piped.output_lines_read = lines_read;
        BinaryResult result = test::run_tallyrun_binary(piped);
        EXPECT_EQ(result.exit_code, reference.exit_code);
        EXPECT_EQ(result.output, head(reference.output, lines_read));
        // The log is the whole run's, line for line (the times aside).
        const std::string log = test::read_file(work.file("TALLYRUN.LOG"));
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'),
                  std::count(reference_log.begin(), reference_log.end(), '\n'));
        const std::size_t last_line = log.rfind('\n', log.size() - 2) + 1;
        EXPECT_TRUE(log.substr(0, last_line).ends_with("  Tallyrun completed.\n")) << log.substr(log.size() - 200);
        EXPECT_TRUE(log.substr(last_line).ends_with("  Exit code 0.\n")) << log.substr(log.size() - 200);
        EXPECT_EQ(test::message_names(netmail()).size(), static_cast<std::size_t>(NODES));
        for (int node = 1; node <= NODES; ++node) {
            expect_message_to(std::to_string(node + 1) + ".msg", node);
        }
    }
}

TEST_F(FaultTest, MessagesBesideNumbers999And1000TakeFreeNumbersAndReplaceNothing) {
    write_net(MadeUpNet{4, {{2, 1}}});
    // A tosser's messages, their names in other letter cases; 1000 is past
    // the three digits of the number search, 1002 lies in the run's way.
    const std::vector<std::pair<std::string, std::string>> old_files = {
        {"999.MSG", test::expected_message(MadeUpNet{1, {}}, 1)},
        {"1000.Msg", std::string("\0\x01 not a message at all \xff", 26)},
        {"1002.msg", test::expected_message(MadeUpNet{9, {{9, 3}}}, 9)},
    };
    for (const auto& [name, bytes] : old_files) {
        test::write_file(netmail() + "/" + name, bytes);
    }
    BinaryResult result = run({"-a"});
    EXPECT_EQ(result.exit_code, 0) << result.output;
    for (const char* line :
         {"1001.MSG to:  Sysop 1 ", "1003.MSG to:  Sysop 2 ", "1004.MSG to:  Sysop 3 ", "1005.MSG to:  Sysop 4 "}) {
        EXPECT_NE(result.output.find(line), std::string::npos) << line << " in\n" << result.output;
    }
    EXPECT_EQ(test::message_names(netmail()), (std::vector<std::string>{"1000.Msg", "1001.msg", "1002.msg", "1003.msg",
                                                                        "1004.msg", "1005.msg", "999.MSG"}));
    for (const auto& [name, bytes] : old_files) {
        EXPECT_EQ(test::read_file(netmail() + "/" + name), bytes) << name << " was changed";
    }
    expect_message_to("1001.msg", 1);
    expect_message_to("1003.msg", 2);
    expect_message_to("1004.msg", 3);
    expect_message_to("1005.msg", 4);
}

}  // namespace
}  // namespace tallyrun
