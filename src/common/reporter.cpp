#include "common/reporter.h"

#include <optional>

#include "common/fatal_error.h"
#include "common/format.h"
#include "platform/text_file.h"

namespace tallyrun {
namespace {

// The longest part of an offending line that an error report shows.
constexpr int ECHO_WIDTH = 80;

// What an error report shows of an offending record, and where its caret
// stands: the 1-based column of the faulty character in the echo.
struct Echo {
    std::string text;
    int caret = 1;
    int lines_passed = 0;  // line ends of the record before the faulty character
};

// Echoes the record that begins at line_start so that the caret stands under
// its column-th character (comment lines before it not counted). A record
// can run on over several lines, so the echo is the line that holds that
// character, from its start or, when the character lies beyond the echo
// width, from half the width before it. Each character outside 32 to 126,
// the line end included, shows as a blank, and so does the end of the file.
// A column past the end of the file marks the end. The file is left where
// it stood: where the reading goes on is the reader's to decide.
Echo echo_record(TextFile& file, long line_start, int column) {
    const long resume = file.tell();
    // Find the line that holds the fault and the fault's place in it.
    file.seek(line_start);
    long fault_line = line_start;
    int offset = 0;  // 0-based place of the fault in its line
    int lines_passed = 0;
    for (int read = 1; read < column; ++read) {
        int c = file.get();
        if (c == TextFile::END) {
            break;
        }
        ++offset;
        if (c == '\n') {
            fault_line = file.tell();
            offset = 0;
            ++lines_passed;
        }
    }

    const int skipped = offset < ECHO_WIDTH ? 0 : offset - ECHO_WIDTH / 2;
    file.seek(fault_line);
    for (int i = 0; i < skipped; ++i) {
        file.get();  // characters of the line before the fault, read above
    }
    Echo echo;
    echo.caret = offset - skipped + 1;
    echo.lines_passed = lines_passed;
    while (static_cast<int>(echo.text.size()) < ECHO_WIDTH) {
        int c = file.get();
        if (c == TextFile::END) {
            echo.text += ' ';
            break;
        }
        echo.text += (c >= 32 && c <= 126) ? static_cast<char>(c) : ' ';
        if (c == '\n') {
            break;
        }
    }

    file.seek(resume);
    return echo;
}

}  // namespace

Reporter::Reporter(Console& console, Clock& clock) : console_(console), clock_(clock) {}

Reporter::~Reporter() { close_log(); }

void Reporter::console(std::string_view text) { console_.write(text); }

void Reporter::flush() {
    flush_log();
    console_.flush();
}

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

void Reporter::log_exit_code(int code) {
    if (log_ != nullptr) {
        write_log(stamp_text(LEVEL_PROGRESS) + format("Exit code %d.\n", code));
    }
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

void Reporter::report(ErrorCode code, const std::string& message, int line_number, TextFile* file, long line_start,
                      int column, Severity severity, std::string_view detail) {
    // Whatever came before the error is out before it, and the report
    // itself is out before the run goes on or ends.
    flush();
    // The line named is the one that holds the fault, which a record that
    // runs on over several lines may have below its first.
    std::optional<Echo> echo;
    if (line_number > 0 && file != nullptr) {
        echo = echo_record(*file, line_start, column);
    }
    std::string text;
    if (line_number > 0) {
        text = format("Line number %d : ", line_number + (echo ? echo->lines_passed : 0));
    }
    text += message;
    report_line(text + "\n", LEVEL_ERROR);

    if (echo) {
        report_line(echo->text + "\n", LEVEL_ERROR);
        report_line(std::string(static_cast<std::size_t>(echo->caret - 1), ' ') + "^\n", LEVEL_PROGRESS);
    }
    if (!detail.empty()) {
        std::string line(detail);
        line += '\n';
        report_line(line, LEVEL_ERROR);
    }

    if (severity == Severity::fatal) {
        if (fatal_note_) {
            if (std::string note = fatal_note_(); !note.empty()) {
                report_line(note + "\n", LEVEL_ERROR);
            }
        }
        report_line("Processing aborted.\n", LEVEL_ERROR);
        log_exit_code(code);
        close_log();
        console_.flush();
        throw FatalError{code};
    }
    if (code > HIGHEST_WARNING_CODE) {
        report_line("Offending line skipped\n", LEVEL_ERROR);
        raise_exit_code(code);
    }
    flush();
}

void Reporter::fatal(ErrorCode code) {
    report_error(code, 0, nullptr, 0, 0, Severity::fatal);
    throw FatalError{code};  // not reached: the fatal report throws
}

void Reporter::fatal_with_message(ErrorCode code, const std::string& message, std::string_view detail) {
    report(code, message, 0, nullptr, 0, 0, Severity::fatal, detail);
    throw FatalError{code};  // not reached: the fatal report throws
}

void Reporter::fatal(ErrorCode code, std::string_view detail) {
    report(code, error_text(code), 0, nullptr, 0, 0, Severity::fatal, detail);
    throw FatalError{code};  // not reached: the fatal report throws
}

void Reporter::fatal_message_write(const std::string& netmail_dir, int message_number, std::string_view detail) {
    report(ERROR_MESSAGE_WRITE, message_write_error_text(netmail_dir, message_number), 0, nullptr, 0, 0,
           Severity::fatal, detail);
    throw FatalError{ERROR_MESSAGE_WRITE};  // not reached: the fatal report throws
}

void Reporter::fatal_message_write(const std::string& netmail_dir, int message_number) {
    report(ERROR_MESSAGE_WRITE, message_write_error_text(netmail_dir, message_number), 0, nullptr, 0, 0,
           Severity::fatal);
    throw FatalError{ERROR_MESSAGE_WRITE};  // not reached: the fatal report throws
}

void Reporter::fatal_own_address_range(std::string_view address_text) {
    report(ERROR_OWN_ADDRESS_RANGE, own_address_range_error_text(address_text), 0, nullptr, 0, 0, Severity::fatal);
    throw FatalError{ERROR_OWN_ADDRESS_RANGE};  // not reached: the fatal report throws
}

void Reporter::fatal_stopped(int signal_number, std::string_view signal_name) {
    flush();
    report_line(format("Stopped by %.*s (signal %d).\n", static_cast<int>(signal_name.size()), signal_name.data(),
                       signal_number),
                LEVEL_ERROR);
    if (fatal_note_) {
        if (std::string note = fatal_note_(); !note.empty()) {
            report_line(note + "\n", LEVEL_ERROR);
        }
    }
    report_line("Processing aborted.\n", LEVEL_ERROR);
    close_log();
    console_.flush();
    throw FatalError{128 + signal_number};
}

void Reporter::fatal_mailer_config_unreadable(std::string_view path) {
    report(ERROR_MAILER_CONFIG_UNREADABLE, mailer_config_unreadable_text(path), 0, nullptr, 0, 0, Severity::fatal);
    throw FatalError{ERROR_MAILER_CONFIG_UNREADABLE};  // not reached: the fatal report throws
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

bool Reporter::open_log(FileSystem& files, const std::string& path, LogOpenMode mode) {
    close_log();
    log_ = files.open_log(path, mode);
    log_path_ = path;
    // Someone watching a log on a terminal reads it line by line. A log in
    // the console's own file gets each text after the console's text
    // before it, in the order they were reported.
    log_shares_console_ = log_ != nullptr && log_->is_standard_output_file();
    log_may_hold_back_ = log_ != nullptr && !log_->is_terminal() && !log_shares_console_;
    log_holds_back_ = false;
    if (log_may_hold_back_) {
        log_held_.reserve(LOG_HOLD_CAPACITY);
    }
    return log_ != nullptr;
}

void Reporter::write_log(std::string_view text) {
    if (log_ == nullptr) {
        return;
    }
    if (!log_holds_back_) {
        // The first text (the run's header) goes out at once, so that a log
        // that can take nothing is reported where it is opened.
        if (log_shares_console_) {
            console_.flush();
        }
        put_log(text);
        log_holds_back_ = log_may_hold_back_;
        return;
    }
    if (log_held_.size() + text.size() > LOG_HOLD_CAPACITY) {
        flush_log();
    }
    if (text.size() >= LOG_HOLD_CAPACITY) {
        put_log(text);  // whole, in a write of its own
    } else if (log_ != nullptr) {
        log_held_.append(text);
    }
}

void Reporter::put_log(std::string_view bytes) {
    // A log that cannot take a line (a full disk) does not stop the mailing:
    // the console has shown the line. But the log, which an unattended run
    // is checked by, now lacks it and every line after, and the exit code
    // must say so.
    if (log_ != nullptr && !log_->write(bytes)) {
        give_up_log();
    }
}

void Reporter::flush_log() {
    if (!log_held_.empty()) {
        put_log(log_held_);
        log_held_.clear();
    }
}

void Reporter::close_log() {
    flush_log();
    if (log_ != nullptr) {
        // A network file system may report a failed write only here.
        if (!log_->close()) {
            give_up_log();
        }
        log_.reset();
    }
}

void Reporter::give_up_log() {
    // Never retried: a log that took later lines again after losing some
    // would look whole with a gap in it.
    log_.reset();
    log_held_.clear();
    console_.write(log_write_error_text(log_path_) + "\n");
    raise_exit_code(ERROR_LOG_INCOMPLETE);
}

void Reporter::raise_exit_code(int code) {
    if (code > exit_code_) {
        exit_code_ = static_cast<std::int16_t>(code);
    }
}

}  // namespace tallyrun
