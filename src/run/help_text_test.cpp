/*
 * Checks which command lines ask for help, and that the fuller help text keeps its layout and
 * agrees with the option letters and error numbers of the program. The text tests work on what
 * help_text() returns: help_lines() cuts it into lines, section() picks the block below a heading,
 * and listed_option_forms() turns the option block into a map from letter to written forms. All of
 * this leans on the layout of the help, so a changed heading, indent or blank line can fail a test
 * although the wording is right.
 */
#include "run/help_text.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/ascii.h"
#include "common/error_codes.h"
#include "platform/stop_signals.h"

namespace tallyrun {
namespace {

// Puts a program name in front, so a case lists its arguments alone and {} becomes argc 1. The
// array has no closing null pointer as main's argv has: help_request() has to go by argc.
HelpRequest request_for(std::vector<const char*> arguments) {
    std::vector<const char*> argv{"tallyrun"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return help_request(static_cast<int>(argv.size()), argv.data());
}

TEST(HelpRequest, OnlyALoneHelpWordAsksForHelp) {
    struct Case {
        std::vector<const char*> arguments;
        HelpRequest expected;
    } cases[] = {
        {{"help"}, HelpRequest::full_help},
        {{"HELP"}, HelpRequest::full_help},
        {{"hElP"}, HelpRequest::full_help},
        {{"-help"}, HelpRequest::full_help},
        {{"-Help"}, HelpRequest::full_help},
        {{"/help"}, HelpRequest::full_help},
        {{"/HELP"}, HelpRequest::full_help},
        {{"-?"}, HelpRequest::full_help},
        {{"?"}, HelpRequest::usage},
        {{"?x"}, HelpRequest::usage},
        {{"??"}, HelpRequest::usage},
        {{"?help"}, HelpRequest::usage},
        {{"/?"}, HelpRequest::usage},
        // Option words that only look like help.
        {{"-h"}, HelpRequest::none},
        {{"h"}, HelpRequest::none},
        {{"+help"}, HelpRequest::none},
        {{"---help"}, HelpRequest::none},
        {{"-/help"}, HelpRequest::none},
        {{"--helps"}, HelpRequest::none},
        {{"hel"}, HelpRequest::none},
        {{"--help="}, HelpRequest::none},
        {{"/-?"}, HelpRequest::none},
        {{"-??"}, HelpRequest::none},
        {{""}, HelpRequest::none},
        {{"--version"}, HelpRequest::none},
        // Among other arguments every word is an option word.
        {{"help", "-a"}, HelpRequest::none},
        {{"?", "-a"}, HelpRequest::none},
        {{"-?", "-?"}, HelpRequest::none},
        {{}, HelpRequest::none},
    };
    for (const Case& c : cases) {
        // The brackets keep an empty argument visible in a failure: {""} shows as "[]", {"?",
        // "-a"} as "[?][-a]".
        std::string shown;
        for (const char* word : c.arguments) {
            shown += std::string("[") + word + "]";
        }
        EXPECT_EQ(request_for(c.arguments), c.expected) << shown;
    }
}

std::vector<std::string> help_lines() {
    std::vector<std::string> lines;
    std::istringstream in(help_text());
    // The line end that closes the text yields no extra empty line, so back() is the last line
    // with words; blank lines in between stay as empty strings, which section() needs.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The lines after the heading up to the next empty line.
std::vector<std::string> section(const std::string& heading) {
    std::vector<std::string> lines = help_lines();
    std::vector<std::string> body;
    bool inside = false;
    for (const std::string& line : lines) {
        if (inside && line.empty()) {
            break;
        }
        if (inside) {
            body.push_back(line);
        }
        // Set after the two tests above, so the heading itself stays out of the body and blank
        // lines before it do not end the search.
        inside = inside || line.starts_with(heading);
    }
    // An ASSERT cannot stand in a function that returns a value, so the caller goes on with an
    // empty list after this failure.
    EXPECT_FALSE(body.empty()) << "no section " << heading;
    return body;
}

TEST(HelpText, FitsAnEightyColumnTerminal) {
    const std::string text = help_text();
    // Stops here on an empty text, on which front() and back() are undefined.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front(), '\n') << "a blank line must part it from the banner";
    EXPECT_EQ(text.back(), '\n');
    for (const std::string& line : help_lines()) {
        EXPECT_LE(line.size(), 79u) << line;
        for (char c : line) {
            // Printable ASCII alone makes one byte one column; a tab or a multi-byte character
            // would make the size check above meaningless.
            EXPECT_TRUE(c >= ' ' && c <= '~') << "byte " << static_cast<int>(c) << " in: " << line;
        }
    }
    EXPECT_NE(help_lines().back().find("tallyrun(1)"), std::string::npos);
}

// The forms of the option words that the help lists, by option letter: the
// first field of each entry line (up to two blanks), split at ", ".
std::map<char, std::set<std::string>> listed_option_forms() {
    std::map<char, std::set<std::string>> forms;
    for (const std::string& line : section("Option words:")) {
        if (!line.starts_with("  ") || line.size() < 3 || line[2] == ' ') {
            continue;  // the syntax lines and the continuation of a meaning
        }
        // Searching from column 2 passes over the indent: in "  x, -x  text" the blanks are found
        // at 7, and 7 - 2 = 5 characters give "x, -x". Without a second pair of blanks the huge
        // count makes substr() take the rest of the line.
        std::string field = line.substr(2, line.find("  ", 2) - 2);
        for (std::size_t start = 0; start < field.size();) {
            // The blank belongs to the separator: "e=-age,pattern" has a bare comma and stays one
            // form.
            std::size_t end = field.find(", ", start);
            std::string form = field.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // The prefix signs are skipped to find the key, so "h" and "-+h" both land under 'H';
            // a form of signs alone is dropped.
            std::size_t letter = form.find_first_not_of("/-+");
            if (letter != std::string::npos) {
                forms[upper_ascii(form[letter])].insert(form);
            }
            start = end == std::string::npos ? field.size() : end + 2;
        }
    }
    return forms;
}

TEST(HelpText, ListsEveryOptionLetterWithTheFormsItsPrefixesTake) {
    const std::map<char, std::set<std::string>> forms = listed_option_forms();
    std::string letters;
    // The map is sorted by character, so the digit comes first and the letters follow in order,
    // whatever the order of the entries in the help.
    for (const auto& [letter, unused] : forms) {
        letters += letter;
    }
    EXPECT_EQ(letters, "0ABCDEFHIKLMNPRSXZ") << "the option letters of the language, no more and no fewer";

    // Where a prefix changes what an option does, the help shows that form.
    const std::map<char, std::vector<std::string>> prefixed = {
        {'0', {"+0"}},
        {'A', {"-a"}},
        {'B', {"-b=file"}},
        {'C', {"c", "-c"}},
        {'D', {"+d"}},
        {'E', {"e=-age,pattern"}},
        {'F', {"+f", "-f"}},
        {'H', {"h", "-h", "+h", "-+h"}},
        {'I', {"-i=...", "+i=..."}},
        {'K', {"k", "-k"}},
        {'L', {"-l[=file]"}},
        {'P', {"p=pointlist", "-p=pointlist", "+p", "-p"}},
        {'R', {"-r=subject"}},
        {'X', {"x", "-x"}},
    };
    // Asks only that the wanted forms are there; further forms of a letter pass, and M, N, S and Z
    // are checked by their letter alone.
    for (const auto& [letter, wanted] : prefixed) {
        auto found = forms.find(letter);
        ASSERT_NE(found, forms.end()) << letter;
        for (const std::string& form : wanted) {
            EXPECT_TRUE(found->second.count(form)) << "option " << letter << " lacks the form " << form;
        }
    }
}

TEST(HelpText, ListsEveryExitCodeOnce) {
    // A multiset, because a set would swallow a code that is listed twice.
    std::multiset<int> listed;
    for (const std::string& line : section("Exit codes:")) {
        ASSERT_GE(line.size(), 8u) << line;
        EXPECT_EQ(line.substr(5, 2), "  ") << line;
        // stoi() skips the blanks before a right-aligned number but throws when there is no digit,
        // so each line of this section has to start with a code; a meaning cannot run on to a
        // second line.
        listed.insert(std::stoi(line.substr(0, 5)));
    }
    std::set<int> expected = {0, EXIT_POINT_TABLE_FULL, ERROR_MESSAGE_WRITE, EXIT_ARGUMENT_REJECTED,
                              EXIT_CONFIG_LINE_REJECTED};
    // A run stopped by a signal while it writes: 128 + the signal.
    expected.insert({128 + SIGNAL_HANGUP, 128 + SIGNAL_INTERRUPT, 128 + SIGNAL_TERMINATE});
    // Every error ends the run (or a run that goes on) with its number,
    // the warnings excepted, so a new one shows here.
    for (int code : ERROR_CODES) {
        if (code > HIGHEST_WARNING_CODE) {
            expected.insert(code);
        }
    }
    for (int code : expected) {
        EXPECT_EQ(listed.count(code), 1u) << "exit code " << code;
    }
    // Also covers listed codes outside the expected set, which the loop above does not look at.
    for (int code : listed) {
        EXPECT_EQ(listed.count(code), 1u) << "exit code " << code << " listed twice";
    }
}

}  // namespace
}  // namespace tallyrun
