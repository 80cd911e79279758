/*
 * Sends each report to the console and, while a log is open, to the log as well with a mark and
 * the time in front. Errors go through report_error, which builds the text, echoes the offending
 * line with a caret under the column, and then either throws FatalError or raises the exit code
 * and moves the file past that line. The log handle and the exit code are the state shared between
 * calls; with no log open, reports reach the console alone.
 */
#include "run/reporter.h"

#include "config/settings.h"
#include "platform/text_file.h"
#include "run/fatal_error.h"
#include "run/format.h"
#include "run/run_counters.h"

namespace tallyrun {
namespace {

// The longest part of an offending line that an error report shows.
constexpr int ECHO_WIDTH = 80;

// A code without a text here gives an empty string, so its report is a line with no message. Code
// 10 is absent because error_text builds that one from the directory and message number.
const char* fixed_error_text(int code) {
    switch (code) {
        case 1: return "Warning: unexpected character in I option. Comma assumed.";
        case 4: return "Error opening logfile.";
        case 5: return "Error in number.";
        case 11: return "FD.SYS not found and no sender's address specified.";
        case 12: return "Can't open nodelist segment.";
        case 14: return "Error reading nodelist segment.";
        case 15: return "Error opening input point list.";
        case 16: return "Can't find a pointlist for input.";
        case 17: return "Cant find a nodelist segment for input.";
        case 18: return "FD.SYS not found and F option specified without name.";
        case 19: return "FD.SYS not found and no netmail directory specified.";
        case 21: return "Can't find message body file.";
        case 23: return "Can't find no points message file.";
        case 25: return "Zone in include list, must be your own zone.";
        case 26: return "Segment-file mode needs e=-age,pattern with '?' for the node number.";
        case 98: return "User abort or timeout.";
        case 99: return "Not enough memory.";
        default: return "";
    }
}

}  // namespace

std::string error_text(int code, const std::string& netmail_dir, int message_number) {
    if (code == 10) {
        std::string number = message_number > 0 ? std::to_string(message_number) : "*";
        return "Can't open " + netmail_dir + number + ".MSG for write.";
    }
    return fixed_error_text(code);
}

Reporter::Reporter(Console& console, Clock& clock, const Settings& settings,
                   const RunCounters& counters)
    : console_(console), clock_(clock), settings_(settings), counters_(counters) {}

Reporter::~Reporter() { close_log(); }

void Reporter::console(std::string_view text) { console_.write(text); }

void Reporter::report_line(std::string_view text, int level) {
    console_.write(text);
    if (log_ != nullptr) {
        // Stamp and text in one write: a line per report, not two.
        std::string stamped = stamp_text(level);
        stamped += text;
        write_log(stamped);
    }
}

std::string Reporter::stamp_text(int level) const {
    LocalTime now = clock_.now_local();
    // A level outside 0 to 10 takes the first mark instead of being used as an index.
    char mark = (level >= 0 && level <= 10) ? LOG_MARKS[level] : LOG_MARKS[0];
    return format("%c %2d:%02d:%02d  ", mark, now.hour, now.minute, now.second);
}

// Writes no line end, so the next write_log continues on the stamped line.
void Reporter::log_stamp(int level) {
    if (log_ != nullptr) {
        write_log(stamp_text(level));
    }
}

void Reporter::report_error(int code, int line_number, TextFile* file, long line_start, int column,
                            Severity severity) {
    std::string message;
    if (line_number > 0) {
        message = format("Line number %d : ", line_number);
    }
    message += error_text(code, settings_.netmail_dir, counters_.message_number);
    report_line(message + "\n", LEVEL_ERROR);

    bool at_line_end = false;
    if (line_number > 0 && file != nullptr) {
        file->seek(line_start);
        std::string echo;
        while (static_cast<int>(echo.size()) < ECHO_WIDTH) {
            int c = file->get();
            if (c == TextFile::END) {
                echo += ' ';
                at_line_end = true;
                break;
            }
            // Control and non-ASCII characters become one space each, the line end included, so
            // the caret below still counts in characters.
            echo += (c >= 32 && c <= 126) ? static_cast<char>(c) : ' ';
            if (c == '\n') {
                at_line_end = true;
                break;
            }
        }
        report_line(echo + "\n", LEVEL_ERROR);
        // Columns count from 1: column 5 puts four spaces before the caret, and 0 or 1 puts none.
        std::string caret(column > 1 ? static_cast<std::size_t>(column - 1) : 0, ' ');
        report_line(caret + "^\n", LEVEL_PROGRESS);
    }

    if (severity == Severity::fatal) {
        report_line("Processing aborted.\n", LEVEL_ERROR);
        close_log();
        throw FatalError{code};
    }
    if (code > 3) {
        report_line("Offending line skipped\n", LEVEL_ERROR);
        raise_exit_code(code);
    }
    // A line of exactly 80 characters fills the echo before its line end is read, so the rest is
    // taken here. When the echo did reach the line end, reading on would swallow the following
    // line.
    if (file != nullptr && !at_line_end) {
        int c;
        do {
            c = file->get();
        } while (c != TextFile::END && c != '\n');
    }
}

void Reporter::fatal(int code) {
    report_error(code, 0, nullptr, 0, 0, Severity::fatal);
    throw FatalError{code};  // not reached: the fatal report throws
}

void Reporter::print_usage() {
    console_.write(
        "\n"
        "\nTALLYRUN [+0] [-a] [[-]b=message] [+d] [e=zone,net,node[[,zone,net],node]....]"
        "\n         [e=-age,matchlistspec] [[+]f=sendersname] [[+|-]h] [[-]i=[net[,net..]]"
        "\n         [[-]l[=logfile]] [m=maildir] [n=nodelist] [p=pointlist] [[-]r=subject]"
        "\n         [s=senders#] [[-]x] [z=zone] [?]"
        "\n");
}

bool Reporter::open_log(const std::string& path, LogOpenMode mode) {
    // The old log is closed even if the new one fails to open; log_ is then null and reports go to
    // the console only.
    close_log();
    log_ = std::fopen(path.c_str(), mode == LogOpenMode::truncate ? "w" : "a");
    return log_ != nullptr;
}

void Reporter::write_log(std::string_view text) {
    if (log_ != nullptr) {
        std::fwrite(text.data(), 1, text.size(), log_);
        std::fflush(log_);
    }
}

void Reporter::close_log() {
    if (log_ != nullptr) {
        std::fclose(log_);
        // The null lets close_log run again harmlessly, as when the destructor follows a fatal
        // report.
        log_ = nullptr;
    }
}

// Keeps the highest code seen: 5, then 14, then 12 leaves 14.
void Reporter::raise_exit_code(int code) {
    if (code > exit_code_) {
        exit_code_ = static_cast<std::int16_t>(code);
    }
}

}  // namespace tallyrun
