// The four tables of exit codes a person reads, the help of the built
// program (--help), the README's "Exit codes" in brief, the one of
// doc/manual.md in full and the manual page's EXIT STATUS, list the same
// codes, each once: a code added to one of them and not to the others
// fails here.
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

const std::string SOURCE = TALLYRUN_SOURCE_DIR;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    const std::size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last + 1 - first);
}

using Codes = std::map<std::string, int>;  // code -> how often it is listed

// Counts each code of a cell that lists several ("129, 130, 143", or the
// manual's ".BR 129 \", \" 130"), separated by commas, quotes and blanks.
void count_codes(Codes& codes, const std::string& cell) {
    std::string code;
    for (const char c : cell + ' ') {
        if (c == ',' || c == '"' || c == ' ') {
            if (!code.empty()) {
                ++codes[code];
            }
            code.clear();
        } else {
            code += c;
        }
    }
}

// "  %3d  meaning" lines after "Exit codes:" up to the next empty line.
Codes help_codes() {
    test::TempDir dir;
    const test::BinaryResult help = test::run_tallyrun_binary(test::BinaryRun{dir.path(), {"--help"}, {}, ""});
    EXPECT_EQ(help.exit_code, 0);
    Codes codes;
    bool inside = false;
    for (const std::string& line : lines_of(help.output)) {
        if (inside && line.empty()) {
            break;
        }
        if (inside) {
            const std::string row = line.substr(
                line.find_first_not_of(' ') == std::string::npos ? line.size() : line.find_first_not_of(' '));
            ++codes[row.substr(0, row.find("  "))];
        }
        inside = inside || line == "Exit codes:";
    }
    return codes;
}

// Markdown heading level of a line ("### Exit codes" is 3), 0 for no heading.
std::size_t heading_level(const std::string& line) {
    const std::size_t hashes = line.find_first_not_of('#');
    return hashes != std::string::npos && hashes > 0 && line[hashes] == ' ' ? hashes : 0;
}

// The first cell of each row of the table under the heading given (the
// README's brief one, the manual's in full), up to the next heading of the
// same level or above.
Codes markdown_codes(const std::string& file, const std::string& heading) {
    Codes codes;
    bool inside = false;
    for (const std::string& line : lines_of(test::read_file(SOURCE + "/" + file))) {
        const std::size_t level = heading_level(line);
        if (level != 0 && (inside ? level <= heading_level(heading) : line == heading)) {
            inside = line == heading;
            continue;
        }
        if (inside && line.starts_with("| ") && !line.starts_with("| code")) {
            count_codes(codes, trimmed(line.substr(1, line.find('|', 1) - 1)));
        }
    }
    return codes;
}

// The tag of each ".TP" paragraph of the section EXIT STATUS.
Codes manual_codes() {
    Codes codes;
    bool inside = false;
    bool tag_next = false;
    for (const std::string& line : lines_of(test::read_file(SOURCE + "/doc/tallyrun.1"))) {
        if (line.starts_with(".SH ")) {
            inside = line == ".SH EXIT STATUS";
            continue;
        }
        if (inside && tag_next && line.starts_with(".B ")) {
            ++codes[trimmed(line.substr(3))];
        } else if (inside && tag_next && line.starts_with(".BR ")) {
            count_codes(codes, line.substr(4));
        }
        tag_next = inside && line == ".TP";
    }
    return codes;
}

TEST(ExitCodeTables, TheHelpTheReadmeAndTheManualListTheSameCodes) {
    const Codes help = help_codes();
    ASSERT_GE(help.size(), 20u) << "the help lists too few exit codes";
    EXPECT_EQ(markdown_codes("README.md", "## Exit codes"), help) << "README.md, \"Exit codes\"";
    EXPECT_EQ(markdown_codes("doc/manual.md", "### Exit codes"), help) << "doc/manual.md, \"Exit codes\"";
    EXPECT_EQ(manual_codes(), help) << "doc/tallyrun.1, EXIT STATUS";
    for (const auto& [code, times] : help) {
        EXPECT_EQ(times, 1) << "exit code " << code << " listed " << times << " times";
    }
}

}  // namespace
}  // namespace tallyrun
