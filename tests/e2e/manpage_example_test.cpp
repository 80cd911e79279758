// The manual page's EXAMPLES run as they stand: its TALLYRUN.CFG and its
// cron script (by its crontab line) on the example net of examples/, their
// paths moved into a sandbox. A clean run mails the net and prints
// nothing, so cron mails nothing; every other exit code prints its line,
// as the README's crontab line does: 1, 5 and 28 one that asks for a look
// at the log, an error one of its own.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/run_binary.h"
#include "support/shell_command.h"
#include "support/stored_message_reader.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

const std::string SOURCE = TALLYRUN_SOURCE_DIR;

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A line of an .EX block as the reader sees it.
std::string roff_text(const std::string& line) {
    return replaced(replaced(replaced(line, "\\-", "-"), "\\(aq", "'"), "\\e", "\\");
}

// The .EX ... .EE blocks of the section EXAMPLES, line by line.
std::vector<std::vector<std::string>> example_blocks() {
    std::vector<std::vector<std::string>> blocks;
    std::istringstream in(test::read_file(SOURCE + "/doc/tallyrun.1"));
    bool inside = false, in_block = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(".SH ")) {
            inside = line == ".SH EXAMPLES";
        } else if (inside && line == ".EX") {
            in_block = true;
            blocks.emplace_back();
        } else if (line == ".EE") {
            in_block = false;
        } else if (inside && in_block) {
            blocks.back().push_back(roff_text(line));
        }
    }
    return blocks;
}

std::vector<std::string> block_starting(const std::string& first) {
    for (const std::vector<std::string>& block : example_blocks()) {
        if (!block.empty() && block.front().find(first) != std::string::npos) {
            return block;
        }
    }
    ADD_FAILURE() << "no example in doc/tallyrun.1 begins with " << first;
    return {};
}

class ManpageExampleTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* dir : {"home/fido/tallyrun", "home/fido/nodelist", "home/fido/pointlist", "home/fido/bin",
                                "var/spool/fido/netmail", "var/log/fido"}) {
            std::filesystem::create_directories(top.file(dir));
        }
        for (const auto& [file, dir] : std::vector<std::pair<std::string, std::string>>{{"REGION28.352", "nodelist"},
                                                                                        {"POINTPL.352", "pointlist"},
                                                                                        {"TALLYRUN.MSG", "tallyrun"},
                                                                                        {"TALLYRUN.MIS", "tallyrun"}}) {
            std::filesystem::copy_file(SOURCE + "/examples/" + file, top.file("home/fido/" + dir + "/" + file));
        }
        std::string settings;
        for (const std::string& line : block_starting("; TALLYRUN.CFG")) {
            settings += in_sandbox(line) + "\r\n";
        }
        test::write_file(top.file("home/fido/tallyrun/TALLYRUN.CFG"), settings);

        const std::vector<std::string> script = block_starting("#!/bin/sh");
        ASSERT_GE(script.size(), 2u);
        ASSERT_TRUE(script[1].starts_with("# /")) << "the script's second line names where it is kept";
        script_path = in_sandbox(script[1].substr(2));
        std::string text;
        for (const std::string& line : script) {
            text += in_sandbox(line) + "\n";
        }
        test::write_file(script_path, text);
        ASSERT_EQ(chmod(script_path.c_str(), 0755), 0);

        const std::vector<std::string> crontab = block_starting(" * * ");
        ASSERT_EQ(crontab.size(), 1u);
        std::istringstream fields(crontab.front());
        std::string field;
        for (int i = 0; i < 5; ++i) {
            fields >> field;
        }
        std::getline(fields >> std::ws, cron_command);
        cron_command = in_sandbox(cron_command);
    }

    // The example's paths, moved into the sandbox; the program is the one
    // under test.
    std::string in_sandbox(std::string text) const {
        text = replaced(text, "/usr/local/bin/tallyrun", test::tallyrun_binary_path());
        for (const char* root : {"/home/fido", "/var/spool/fido", "/var/log/fido"}) {
            text = replaced(text, root, top.path() + std::string(root + 1));
        }
        return text;
    }

    // The crontab line's command, as cron's shell runs it: what it prints
    // is what cron would mail.
    test::ShellResult run_from_cron() const { return test::run_shell(cron_command); }

    test::TempDir top;
    std::string script_path;
    std::string cron_command;
};

TEST_F(ManpageExampleTest, TheCronScriptMailsTheNetQuietlyAndSpeaksUpOnAnyOtherCode) {
    TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM("the cron script runs the program itself, not through Wine");
    ASSERT_EQ(cron_command, script_path) << "the crontab line runs the script";

    const test::ShellResult clean = run_from_cron();
    EXPECT_EQ(clean.exit_code, 0) << clean.output << test::read_file(top.file("home/fido/tallyrun/run.out"));
    EXPECT_EQ(clean.output, "");
    const std::vector<std::string> messages = test::message_names(top.file("var/spool/fido/netmail"));
    EXPECT_EQ(messages.size(), 8u) << test::read_file(top.file("home/fido/tallyrun/run.out"));
    const std::string log = test::read_file(top.file("var/log/fido/tallyrun.log"));
    EXPECT_NE(log.find("Exit code 0."), std::string::npos) << log;

    // A pointlist line skipped: a normal end that asks for a look.
    {
        std::string pointlist = test::read_file(top.file("home/fido/pointlist/POINTPL.352"));
        test::write_file(top.file("home/fido/pointlist/POINTPL.352"), pointlist + "Stray, Point  2:2801/65537.9\r\n");
    }
    const test::ShellResult skipped = run_from_cron();
    EXPECT_EQ(skipped.exit_code, 5) << skipped.output;
    EXPECT_EQ(skipped.output, "tallyrun ended normally with exit code 5: look at run.out and the log\n");

    // No nodelist segment: an error.
    std::filesystem::remove(top.file("home/fido/nodelist/REGION28.352"));
    const test::ShellResult failed = run_from_cron();
    EXPECT_EQ(failed.exit_code, 17) << failed.output;
    EXPECT_EQ(failed.output, "tallyrun ended with exit code 17, see run.out\n");
    EXPECT_NE(test::read_file(top.file("home/fido/tallyrun/run.out")).find("Cant find a nodelist segment for input."),
              std::string::npos);
}

}  // namespace
}  // namespace tallyrun
