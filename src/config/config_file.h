#pragma once

// TALLYRUN.CFG: the option words of the current directory, one a line.

#include <cstddef>
#include <string>

#include "config/option_target.h"

namespace tallyrun {

class TextFile;

inline constexpr const char* CONFIG_FILE_NAME = "TALLYRUN.CFG";
inline constexpr std::size_t CONFIG_LINE_SIZE = 255;

// How the reading of TALLYRUN.CFG ended.
struct ConfigFileResult {
    // read: the file is absent or every line was accepted. rejected: a line
    // holds an offending character. unreadable: the file is there but is no
    // regular file, cannot be opened, or a read of it failed. cr_line_ends:
    // its lines end in CR alone, so that it reads as one line with its
    // settings run together; none of it is applied.
    enum Status { read, rejected, unreadable, cr_line_ends };
    Status status = read;
    char offending = 0;  // rejected: the offending character
    // read: the number of lines read; rejected: the line that holds the
    // character (from 1); unreadable: the line being read when a read
    // failed, 0 when the file could not be opened.
    int line_number = 0;
    // unreadable: why, as the system says it; may be empty.
    std::string reason;
};

// Interprets TALLYRUN.CFG of the current directory (found whatever its
// letter case), line by line, up to the first rejected line. Only a file
// that does not exist counts as no configuration: one that cannot be read
// would lose the settings in it, its exclusions among them.
ConfigFileResult read_config_file(const OptionTarget& target);

// Reads one line of at most size - 1 characters into line (the rest of a
// longer physical line is thrown away). False at the end of the file.
bool read_config_line(std::string& line, std::size_t size, TextFile& file);

}  // namespace tallyrun
