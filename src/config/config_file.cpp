#include "config/options.h"

#include "common/reporter.h"
#include "platform/dos_file_name.h"
#include "platform/text_file.h"

namespace tallyrun {

bool read_config_line(std::string& line, std::size_t size, TextFile& file) {
    line.clear();
    const std::size_t max_chars = size > 0 ? size - 1 : 0;
    int c = file.get();
    if (c == TextFile::END) {
        return false;
    }
    while (c != TextFile::END && c != '\n') {
        if (line.size() < max_chars) {
            line.push_back(static_cast<char>(c));
        }
        // Beyond max_chars the rest of the physical line is read and dropped.
        c = file.get();
    }
    // A last line without a line feed is a line like any other: a setting
    // the user wrote is never ignored for want of a final line end.
    return true;
}

char read_config_file(const OptionTarget& target, int& line_number) {
    line_number = 0;
    // A file that is there but cannot be read counts as absent, like one
    // that is not there.
    OpenedText opened = open_text_file(target.files, find_dos_file(target.files, CONFIG_FILE_NAME));
    if (opened.status != FileStatus::ok) {
        return 0;
    }
    TextFile& file = *opened.file;
    target.reporter.console("\nReading config file.\n");
    std::string line;
    while (read_config_line(line, CONFIG_LINE_SIZE, file)) {
        ++line_number;
        if (char offending = apply_option(target, line)) {
            return offending;
        }
    }
    return 0;
}

}  // namespace tallyrun
