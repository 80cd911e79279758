#include "common/reporter.h"

#include "common/fatal_error.h"
#include "common/format.h"
#include "platform/text_file.h"

namespace tallyrun {
namespace {

// The longest part of an offending line that an error report shows.
constexpr int ECHO_WIDTH = 80;

}  // namespace

Reporter::Reporter(Console& console, Clock& clock) : console_(console), clock_(clock) {}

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
    char mark = (level >= 0 && level <= 10) ? LOG_MARKS[level] : LOG_MARKS[0];
    return format("%c %2d:%02d:%02d  ", mark, now.hour, now.minute, now.second);
}

void Reporter::log_stamp(int level) {
    if (log_ != nullptr) {
        write_log(stamp_text(level));
    }
}

void Reporter::report_error(ErrorCode code, int line_number, TextFile* file, long line_start, int column,
                            Severity severity) {
    report(code, error_text(code), line_number, file, line_start, column, severity);
}

void Reporter::report(ErrorCode code, const std::string& message, int line_number, TextFile* file,
                      long line_start, int column, Severity severity) {
    std::string text;
    if (line_number > 0) {
        text = format("Line number %d : ", line_number);
    }
    text += message;
    report_line(text + "\n", LEVEL_ERROR);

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
            echo += (c >= 32 && c <= 126) ? static_cast<char>(c) : ' ';
            if (c == '\n') {
                at_line_end = true;
                break;
            }
        }
        report_line(echo + "\n", LEVEL_ERROR);
        std::string caret(column > 1 ? static_cast<std::size_t>(column - 1) : 0, ' ');
        report_line(caret + "^\n", LEVEL_PROGRESS);
    }

    if (severity == Severity::fatal) {
        report_line("Processing aborted.\n", LEVEL_ERROR);
        close_log();
        throw FatalError{code};
    }
    if (code > HIGHEST_WARNING_CODE) {
        report_line("Offending line skipped\n", LEVEL_ERROR);
        raise_exit_code(code);
    }
    if (file != nullptr && !at_line_end) {
        int c;
        do {
            c = file->get();
        } while (c != TextFile::END && c != '\n');
    }
}

void Reporter::fatal(ErrorCode code) {
    report_error(code, 0, nullptr, 0, 0, Severity::fatal);
    throw FatalError{code};  // not reached: the fatal report throws
}

void Reporter::fatal_message_write(const std::string& netmail_dir, int message_number) {
    report(ERROR_MESSAGE_WRITE, message_write_error_text(netmail_dir, message_number), 0, nullptr, 0, 0,
           Severity::fatal);
    throw FatalError{ERROR_MESSAGE_WRITE};  // not reached: the fatal report throws
}

void Reporter::fatal_own_address_range(std::string_view address_text) {
    report(ERROR_OWN_ADDRESS_RANGE, own_address_range_error_text(address_text), 0, nullptr, 0, 0,
           Severity::fatal);
    throw FatalError{ERROR_OWN_ADDRESS_RANGE};  // not reached: the fatal report throws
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
        log_ = nullptr;
    }
}

void Reporter::raise_exit_code(int code) {
    if (code > exit_code_) {
        exit_code_ = static_cast<std::int16_t>(code);
    }
}

}  // namespace tallyrun
