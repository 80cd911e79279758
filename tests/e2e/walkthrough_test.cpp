// The README's walkthroughs ("Your own net, step by step", the round, the
// region and segment-file mode after it) cannot drift from the program:
// every command, settings line (of TALLYRUN.CFG and crashmail.prefs) and
// crontab line they show stands as a line of
// tests/e2e/walkthrough.sh, which runs them on the bundled example in a
// sandbox and stops at the first that fails, and every console text they
// show is found, line after line, in what the script printed.
#include <gtest/gtest.h>

#include <cstddef>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/crashmail.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

const std::string SOURCE = TALLYRUN_SOURCE_DIR;
const std::string SCRIPT = SOURCE + "/tests/e2e/walkthrough.sh";

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The line without its indentation and trailing blanks; a message date
// (the date of an answer, "27 Dec 26  09:14:02") stands as "<date>", as
// it is the time the walkthrough ran.
std::string trimmed(const std::string& line) {
    const std::size_t first = line.find_first_not_of(' ');
    const std::size_t last = line.find_last_not_of(" \r");
    const std::string text = first == std::string::npos ? "" : line.substr(first, last + 1 - first);
    static const std::regex date("[0-9]{2} [A-Z][a-z]{2} [0-9]{2}  [0-9]{2}:[0-9]{2}:[0-9]{2}");
    return std::regex_replace(text, date, "<date>");
}

// One indented block of the walkthrough sections, its lines without the
// indentation.
struct Block {
    enum Kind { commands, settings, crontab, console } kind;
    std::vector<std::string> lines;
};

// The blocks from "## Your own net, step by step" to the next section of
// the same level.
std::vector<Block> walkthrough_blocks() {
    std::vector<Block> blocks;
    bool inside = false;
    std::vector<std::string> current;
    auto finish = [&] {
        if (current.empty()) {
            return;
        }
        const std::string& first = current.front();
        Block::Kind kind =
            first.starts_with("$ ")                                                                 ? Block::commands
            : first.starts_with("; TALLYRUN.CFG") || first.starts_with("; crashmail.prefs")         ? Block::settings
            : first.find(" * ") != std::string::npos && first.find("tallyrun") != std::string::npos ? Block::crontab
                                                                                                    : Block::console;
        blocks.push_back({kind, current});
        current.clear();
    };
    for (const std::string& line : lines_of(test::read_file(SOURCE + "/README.md"))) {
        if (line.starts_with("## ")) {
            finish();
            inside = line == "## Your own net, step by step";
            continue;
        }
        if (!inside) {
            continue;
        }
        if (line.starts_with("    ")) {
            current.push_back(line.substr(4));
        } else {
            finish();
        }
    }
    finish();
    return blocks;
}

TEST(Walkthrough, EveryCommandOfTheReadmeIsALineOfTheScript) {
    std::set<std::string> script_lines;
    std::string script = test::read_file(SCRIPT);
    ASSERT_FALSE(script.empty()) << SCRIPT;
    for (const std::string& line : lines_of(script)) {
        script_lines.insert(trimmed(line));
    }
    const std::vector<Block> blocks = walkthrough_blocks();
    int commands = 0, settings = 0, crontabs = 0;
    for (const Block& block : blocks) {
        for (const std::string& line : block.lines) {
            switch (block.kind) {
                case Block::commands:
                    EXPECT_TRUE(line.starts_with("$ ")) << "a command block holds only commands: " << line;
                    EXPECT_TRUE(script_lines.count(line.substr(2))) << "not in walkthrough.sh: " << line;
                    ++commands;
                    break;
                case Block::settings:
                    EXPECT_TRUE(script_lines.count(line)) << "settings line not in walkthrough.sh: " << line;
                    ++settings;
                    break;
                case Block::crontab:
                    EXPECT_NE(script.find("run_cron_line '" + line + "'"), std::string::npos)
                        << "crontab line not run by walkthrough.sh: " << line;
                    ++crontabs;
                    break;
                case Block::console: break;
            }
        }
    }
    // The walkthroughs are there at all: install, lists, runs, cron.
    EXPECT_GE(commands, 15);
    EXPECT_GE(settings, 10);
    EXPECT_EQ(crontabs, 1);
}

TEST(Walkthrough, TheScriptRunsAndPrintsWhatTheReadmeShows) {
    if (test::find_crashmail().empty()) {
        GTEST_SKIP() << "crashmail is not installed (Debian: apt-get install crashmail); the round of the "
                        "walkthrough tosses its answers with it";
    }
    test::TempDir sandbox("tallyrun-walkthrough");
    const test::ShellResult run =
        test::run_shell("sh " + test::shell_quoted(SCRIPT) + " " + test::shell_quoted(SOURCE) + " " +
                        test::shell_quoted(TALLYRUN_BUILD_DIR) + " " + test::shell_quoted(sandbox.path()));
    ASSERT_EQ(run.exit_code, 0) << run.output;

    // The sandbox's paths as the README spells them.
    std::string output = run.output;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{sandbox.path() + "home/fido", "/home/fido"},
                                   {sandbox.path() + "root/usr/local", "/usr/local"}}) {
        for (std::size_t at = 0; (at = output.find(from, at)) != std::string::npos; at += to.size()) {
            output.replace(at, from.size(), to);
        }
    }
    std::vector<std::string> printed;
    for (const std::string& line : lines_of(output)) {
        printed.push_back(trimmed(line));
    }
    int shown = 0;
    for (const Block& block : walkthrough_blocks()) {
        if (block.kind != Block::console) {
            continue;
        }
        ++shown;
        bool found = false;
        for (std::size_t start = 0; !found && start + block.lines.size() <= printed.size(); ++start) {
            found = true;
            for (std::size_t i = 0; found && i < block.lines.size(); ++i) {
                found = printed[start + i] == trimmed(block.lines[i]);
            }
        }
        EXPECT_TRUE(found) << "the README shows what the walkthrough does not print:\n"
                           << block.lines.front() << "\n...\nScript output:\n"
                           << output;
    }
    EXPECT_GE(shown, 6);
}

}  // namespace
}  // namespace tallyrun
