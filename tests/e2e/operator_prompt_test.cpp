// The question on an old nodelist segment, answered by typing on a terminal
// or by a script, with the settings imported from the mailer (FD).
#include <signal.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "support/pseudo_terminal.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using test::BinaryRun;
using test::PseudoTerminal;
using test::TempDir;

using test::BANNER;
const std::string QUESTION = "Continue? (Y/N) ";
const std::string ABORTED = "User abort or timeout.\nProcessing aborted.\n";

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

// A working directory with the body files and a nodelist segment a month
// old, a mailer directory and a netmail directory.
class OldNodelistTest : public testing::Test {
protected:
    void SetUp() override {
        test::write_file(work.file("TALLYRUN.MSG"), "Points: %0\r\n");
        test::write_file(work.file("TALLYRUN.MIS"), "No points.\r\n");
        test::write_file(segment, ";A Region 28 nodelist segment\r\n");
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

    TempDir work, mailer, netmail;
    const std::string segment = work.file("REGION28.123");
};

// The output as the operator saw it, without the bell that a slow start of
// the answer may have rung.
std::string without_bells(std::string text) {
    std::erase(text, '\a');
    return text;
}

bool line_mode(const termios& mode) { return (mode.c_lflag & ICANON) != 0 && (mode.c_lflag & ECHO) != 0; }

TEST_F(OldNodelistTest, TheOperatorAnswersOnTheTerminal) {
    struct Case {
        std::string key;
        int exit_code;
        std::string after_the_key;
    } cases[] = {
        {"y", 0, "y\nReading nodelist: " + segment + "\n"},
        {"n", 98, "n" + ABORTED},
        {"\x03", 128 + SIGINT, ""},  // Ctrl-C ends the program at once
    };
    for (const Case& c : cases) {
        PseudoTerminal pty;
        pid_t pid = pty.start_tallyrun(run_with({}));
        ASSERT_TRUE(pty.wait_for_output(QUESTION)) << pty.output();
        ASSERT_TRUE(pty.wait_for_key_mode()) << pty.output();
        pty.type(c.key);
        EXPECT_EQ(pty.wait_for_exit(pid), c.exit_code) << c.key;
        EXPECT_TRUE(line_mode(pty.mode())) << "the terminal was not given back after " << c.key;

        std::string shown = without_bells(pty.output());
        EXPECT_EQ(shown.substr(0, up_to_the_question().size() + c.after_the_key.size()),
                  up_to_the_question() + c.after_the_key)
            << c.key;
        if (c.exit_code == 0) {
            EXPECT_TRUE(shown.ends_with("Ready...\n\n")) << shown;
        } else {
            EXPECT_EQ(shown.size(), up_to_the_question().size() + c.after_the_key.size()) << shown;
        }
    }
}

TEST_F(OldNodelistTest, AScriptAnswersOnStandardInput) {
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        int exit_code;
        std::string after_the_warning;
    } cases[] = {
        {{}, "y\n", 0, QUESTION + "y\n"},
        {{}, "\r", 0, QUESTION + "\n"},
        {{}, "no", 98, QUESTION + "n" + ABORTED},
        // At the end of the input no answer can come: like the time-out, at once.
        {{}, "", 98, QUESTION + ABORTED},
        {{"-a"}, "", 0, ""},  // no question
    };
    for (const Case& c : cases) {
        auto result = test::run_tallyrun_binary(run_with(c.arguments, c.input));
        EXPECT_EQ(result.exit_code, c.exit_code) << c.input;
        std::string expected = BANNER + "\n" + mailer.file("SETUP.FD") + " found and read.\n" + "Warning: " +
                               segment + " is older than 8 days\n" + c.after_the_warning;
        EXPECT_EQ(result.output.substr(0, expected.size()), expected) << c.input;
        if (c.exit_code == 0) {
            EXPECT_TRUE(result.output.ends_with("Ready...\n\n")) << result.output;
        } else {
            EXPECT_EQ(result.output, expected);
        }
    }
}

}  // namespace
}  // namespace tallyrun
