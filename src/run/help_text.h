#pragma once

#include <string>

namespace tallyrun {

// What a command line asks for before any setting is read.
enum class HelpRequest {
    none,       // an ordinary run: the arguments are option words
    usage,      // the short usage text of the reporter
    full_help,  // the fuller help of help_text()
};

// Only a lone argument asks for help; among other arguments every word is
// an option word. '?' followed by anything, and "/?", ask for the usage;
// help, -help, /help and --help in any letter case, and -?, for the fuller
// help. -h stays option H. argv[0] is the program name.
HelpRequest help_request(int argc, const char* const* argv);

// The fuller help: synopsis, both modes, every option word with its prefix
// forms, every exit code the program can end with, the environment and a
// pointer to the manual page. Starts with a line end (it follows the
// banner) and ends with one; no line is wider than 79 columns.
std::string help_text();

}  // namespace tallyrun
