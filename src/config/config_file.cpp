#include "config/config_file.h"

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

ConfigFileResult read_config_file(const OptionTarget& target) {
    ConfigFileResult result;
    const std::string path = find_dos_file(target.files, CONFIG_FILE_NAME);
    OpenedText opened = open_text_file(target.files, path);
    if (opened.status == FileStatus::missing) {
        return result;
    }
    if (opened.status != FileStatus::ok) {
        result.status = ConfigFileResult::unreadable;
        result.reason = std::move(opened.reason);
        return result;
    }
    TextFile& file = *opened.file;
    target.reporter.console("\nReading config file.\n");
    // Such a file would be one line, its settings run together: none of
    // it is applied.
    if (file.lines_end_in_cr_alone()) {
        result.status = ConfigFileResult::cr_line_ends;
        result.line_number = 1;
        return result;
    }
    std::string line;
    int line_number = 0;
    for (;;) {
        const bool got = read_config_line(line, CONFIG_LINE_SIZE, file);
        // A line cut short by a failing read is never applied: its value
        // would be a different one.
        if (file.failed()) {
            result.status = ConfigFileResult::unreadable;
            result.reason = file.failure_reason();
            result.line_number = line_number + 1;
            return result;
        }
        if (!got) {
            result.line_number = line_number;
            return result;
        }
        ++line_number;
        if (char offending = apply_option(target, line)) {
            result.status = ConfigFileResult::rejected;
            result.offending = offending;
            result.line_number = line_number;
            return result;
        }
    }
}

}  // namespace tallyrun
