// The question on an old nodelist segment, answered by typing on a terminal
// or by a script, with the settings imported from the mailer (FD).
#include <signal.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/pseudo_terminal.h"
#include "support/run_binary.h"
#include "support/stored_message_reader.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using test::BinaryRun;
using test::PseudoTerminal;
using test::StoredMessageFile;
using test::TempDir;

using test::BANNER;
const std::string QUESTION = "Continue? (Y/N) ";

constexpr long long DAY = 86400;

// SETUP.FD as the mailer leaves it, with the netmail directory, the
// address 2:512/1.0 and the sysop's name at their places.
std::string setup_fd(const std::string& netmail_dir) {
    std::string file(10200, '\0');
    file.replace(9477, netmail_dir.size(), netmail_dir);
    const unsigned char address[8] = {2, 0, 0, 2, 1, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        file[static_cast<std::size_t>(9976 + i)] = static_cast<char>(address[i]);
    }
    file.replace(10069, 9, "Joe Sysop");
    return file;
}

// The no-points message to 2:512/2, its date and MSGID serial masked.
std::string message_to_node_2() {
    StoredMessageFile m;
    m.from = "Tallyrun";
    m.to = "Ann Node";
    m.date = std::string(20, '#');
    m.dest_net = 512;
    m.dest_node = 2;
    m.orig_net = 512;
    m.orig_node = 1;
    m.attribute = 0x0181;  // private, kill/sent, local
    m.text =
        "\x01INTL 2:512/2 2:512/1\r\n\x01MSGID: 2:512/1.0 ########\r\n"
        "\x01TZUTC: 0000\r\n\x01PID: Tallyrun 1.0c 2000-05-02\r\nNo points.\r\n";
    return test::stored_message_bytes(m);
}

// A working directory with the body files and a nodelist segment a month
// old that lists one node of net 512 (which has no point segment file), a
// mailer directory and a netmail directory.
class OldNodelistTest : public testing::Test {
protected:
    void SetUp() override {
        test::write_file(work.file("TALLYRUN.MSG"), "Points: %0\r\n");
        test::write_file(work.file("TALLYRUN.MIS"), "No points.\r\n");
        test::write_file(segment,
                         ";A Region 28 nodelist segment\r\n"
                         "Host,512,Net_512,Town,Hal_Host,-Unpublished-,300,CM\r\n"
                         ",2,Node_2,Town,Ann_Node,-Unpublished-,300,CM\r\n");
        test::set_file_time(segment, static_cast<long long>(std::time(nullptr)) - 30 * DAY);
        test::write_file(mailer.file("SETUP.FD"), setup_fd(netmail.path()));
    }

    BinaryRun run_with(std::vector<std::string> arguments, std::string input = "") const {
        // Segment-file mode needs a pattern for the nodes' own segments.
        arguments.insert(arguments.begin(), {"n=" + segment, "e=-0,PT????.TXT"});
        return BinaryRun{work.path(), arguments, {{"FD", mailer.path()}}, input};
    }

    // What the run shows up to the question.
    std::string up_to_the_question() const {
        return BANNER + "\n" + mailer.file("SETUP.FD") + " found and read.\n" + "Warning: " + segment +
               " is older than 8 days\n" + QUESTION;
    }

    // How the run ends when it does not go on: why it asked, and what
    // lets a run go on.
    std::string aborted() const {
        return "User abort or timeout.\n" + segment +
               " was last changed 30 days ago: give -a to go on without asking, or a newer nodelist segment.\n"
               "Processing aborted.\n";
    }

    // What the run shows once it goes on past the question.
    std::string the_run_going_on() const {
        return "Reading nodelist: " + segment + "\n" +
               "  2.MSG to:  Ann Node                   (2:512/2)          0 points.\n"
               "2 Nodes read, 0 of them have points.\n"
               "0 Points handled.\n"
               "Ready...\n\n";
    }

    // A run that went on has written the one message; one that ended at the
    // question has written nothing. The directory and the record of the
    // rounds are emptied for the next run.
    void expect_messages_of_a_run_that(bool went_on, const std::string& answer) const {
        std::vector<std::string> names = test::message_names(netmail.path());
        if (!went_on) {
            EXPECT_TRUE(names.empty()) << answer;
            return;
        }
        ASSERT_EQ(names, std::vector<std::string>{"2.msg"}) << answer;
        std::string bytes = test::read_file(netmail.file("2.msg"));
        std::uint32_t serial = 0;
        std::optional<std::string> masked = test::mask_date_and_serial(bytes, serial);
        ASSERT_TRUE(masked.has_value()) << answer << ": no complete message (" << bytes.size() << " bytes)";
        EXPECT_EQ(*masked, message_to_node_2()) << answer;
        std::filesystem::remove(netmail.file("2.msg"));
        // The next run mails the node anew, not a second time.
        std::filesystem::remove(work.file("TALLYRUN.RND"));
    }

    TempDir work, mailer, netmail;
    const std::string segment = work.file("REGION28.123");
};

// The output as the operator saw it, without the bell that a slow start of
// the answer may have rung.
std::string without_bells(std::string text) {
    std::erase(text, '\a');
    return text;
}

bool line_mode(const termios& mode) {
    return (mode.c_lflag & ICANON) != 0 && (mode.c_lflag & ECHO) != 0 && (mode.c_iflag & ICRNL) != 0;
}

TEST_F(OldNodelistTest, TheOperatorAnswersOnTheTerminal) {
    TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM(
        "the test drives it through a pseudo terminal, which Wine does not make its console");
    struct Case {
        const char* name;
        std::string key;
        int exit_code;
        std::string after_the_key;
    } cases[] = {
        {"y", "y", 0, "y\n" + the_run_going_on()},
        // Enter sends a carriage return, which the terminal must not turn
        // into a line feed on its way to the program.
        {"Enter", "\r", 0, "\n" + the_run_going_on()},
        {"n", "n", 98, "n" + aborted()},
        {"Ctrl-C", "\x03", 128 + SIGINT, ""},  // ends the program at once
    };
    for (const Case& c : cases) {
        PseudoTerminal pty;
        pid_t pid = pty.start_tallyrun(run_with({}));
        ASSERT_TRUE(pty.wait_for_output(QUESTION)) << pty.output();
        ASSERT_TRUE(pty.wait_for_key_mode()) << pty.output();
        pty.type(c.key);
        EXPECT_EQ(pty.wait_for_exit(pid), c.exit_code) << c.name;
        EXPECT_TRUE(line_mode(pty.mode())) << "the terminal was not given back after " << c.name;
        EXPECT_EQ(without_bells(pty.output()), up_to_the_question() + c.after_the_key) << c.name;
        expect_messages_of_a_run_that(c.exit_code == 0, c.name);
    }
}

TEST_F(OldNodelistTest, AScriptAnswersOnStandardInput) {
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        int exit_code;
        std::string after_the_warning;
    } cases[] = {
        {{}, "y\n", 0, QUESTION + "y\n" + the_run_going_on()},
        {{}, "\r", 0, QUESTION + "\n" + the_run_going_on()},
        {{}, "no", 98, QUESTION + "n" + aborted()},
        // At the end of the input no answer can come: like the time-out, at once.
        {{}, "", 98, QUESTION + aborted()},
        {{"-a"}, "", 0, the_run_going_on()},  // no question
    };
    for (const Case& c : cases) {
        auto result = test::run_tallyrun_binary(run_with(c.arguments, c.input));
        EXPECT_EQ(result.exit_code, c.exit_code) << c.input;
        EXPECT_EQ(result.output, BANNER + "\n" + mailer.file("SETUP.FD") + " found and read.\n" +
                                     "Warning: " + segment + " is older than 8 days\n" + c.after_the_warning)
            << c.input;
        expect_messages_of_a_run_that(c.exit_code == 0, c.input);
    }
}

TEST_F(OldNodelistTest, ARunFromCronLogsWhyItStoppedAndTheRemedy) {
    // No terminal and no input, as from cron: the log alone must tell the
    // segment's name and age, what lets the next run go on, and the exit
    // code.
    BinaryRun cron = run_with({"l=cron.log"});
    auto result = test::run_tallyrun_binary(cron);
    EXPECT_EQ(result.exit_code, 98);
    const std::string log = test::read_file(work.file("cron.log"));
    EXPECT_NE(log.find("  Warning: " + segment + " is older than 8 days\n"), std::string::npos) << log;
    EXPECT_NE(log.find("  User abort or timeout.\n"), std::string::npos) << log;
    EXPECT_NE(log.find("  " + segment +
                       " was last changed 30 days ago: give -a to go on without asking, or a newer nodelist "
                       "segment.\n"),
              std::string::npos)
        << log;
    const std::size_t last_line = log.rfind('\n', log.size() - 2) + 1;
    EXPECT_TRUE(log.substr(0, last_line).ends_with("  Processing aborted.\n")) << log;
    EXPECT_TRUE(log.substr(last_line).ends_with("  Exit code 98.\n")) << log;

    // The remedy works, and that run's log ends with its exit code too.
    result = test::run_tallyrun_binary(run_with({"l=cron.log", "-a"}));
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_TRUE(test::read_file(work.file("cron.log")).ends_with("  Exit code 0.\n"));
}

}  // namespace
}  // namespace tallyrun
