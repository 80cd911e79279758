#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/error_codes.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace tallyrun {

class TextFile;

// Report levels and their log marks.
inline constexpr int LEVEL_PROGRESS = 0;
inline constexpr int LEVEL_OLD_LIST = 1;
inline constexpr int LEVEL_ERROR = 2;
inline constexpr const char* LOG_MARKS = "#!?$*:+-%~=";

enum class Severity { non_fatal, fatal };

// Console and log output, the numbered errors and the exit code of a run.
// The clock gives the time of each log stamp.
//
// A log that is neither a terminal nor the console's own file gets its
// texts after the first (the header, written at once so that a log that
// can take nothing is reported where it is opened) held back and written
// together, up to LOG_HOLD_CAPACITY bytes a write, instead of one write a
// report. A text is never split between two writes, so the lines of runs
// that share a log stay whole. What is held is written when the reporter
// is flushed (before the operator is asked, around an error report, before
// the messages are synced, at the end of the run) and when the log is
// closed. In the console's own file each log text follows the console text
// before it, as the two were reported.
class Reporter {
public:
    static constexpr std::size_t LOG_HOLD_CAPACITY = 4096;

    Reporter(Console& console, Clock& clock);
    ~Reporter();
    Reporter(const Reporter&) = delete;
    Reporter& operator=(const Reporter&) = delete;

    // Console text that is never logged (banner, questions, option errors).
    void console(std::string_view text);
    // Writes what the log and the console hold back, the log first, so that
    // the warning of a log that fails here is on the console as well.
    void flush();

    // Writes the text to the console and, while the log is open, a stamp and
    // the text to the log. Adds no line end.
    void report_line(std::string_view text, int level);
    // Writes "%c %2d:%02d:%02d  " for the level into the log, if open.
    void log_stamp(int level);
    // The last line of a run's log, so that an unattended run is judged by
    // its log alone: "Exit code N.", stamped; the console does not get it.
    void log_exit_code(int code);

    // Reports a numbered error. With a line number above 0 the record that
    // begins at line_start is echoed (at most 80 characters of the line that
    // holds its column-th character) with a caret under that character.
    // Fatal: reports "Processing aborted.", closes the log and throws
    // FatalError{code}. Non-fatal: raises the exit code (codes above 3). The
    // file is left where it stood; the reader decides where it goes on.
    void report_error(ErrorCode code, int line_number, TextFile* file, long line_start, int column, Severity severity);
    // report_error for the common fatal case without a line.
    [[noreturn]] void fatal(ErrorCode code);
    // A fatal error with a message of its own in place of the number's,
    // then the detail line.
    [[noreturn]] void fatal_with_message(ErrorCode code, const std::string& message, std::string_view detail);
    // The same with a line of its own right after the error's message:
    // what the error is about (the file and line, the path looked for, the
    // reason) and what to do. No line when the detail is empty.
    [[noreturn]] void fatal(ErrorCode code, std::string_view detail);
    // Error 10 (fatal) as fatal_message_write, with a detail line.
    [[noreturn]] void fatal_message_write(const std::string& netmail_dir, int message_number, std::string_view detail);
    // A line that every later fatal report shows before "Processing
    // aborted." (on the console and in the log): what the run has done
    // that the operator must know of when it ends there, such as the
    // messages written before the error. The note gives the line without
    // its line end, or "" when there is nothing to say.
    void set_fatal_note(std::function<std::string()> note) { fatal_note_ = std::move(note); }
    // Error 10 (fatal), naming the message file: the directory (ending in
    // its separator) and the number chosen or tried last ("*" below 1).
    [[noreturn]] void fatal_message_write(const std::string& netmail_dir, int message_number);
    // Error 27 (fatal), naming the own address as it was written.
    [[noreturn]] void fatal_own_address_range(std::string_view address_text);
    // The end of a run stopped by a signal: a line naming it, "Processing
    // aborted.", the log closed and the console flushed, then
    // FatalError{128 + signal_number}, as a shell reports a program that
    // the signal ended.
    [[noreturn]] void fatal_stopped(int signal_number, std::string_view signal_name);
    // Error 29 (fatal), naming the mailer's file that cannot be read.
    [[noreturn]] void fatal_mailer_config_unreadable(std::string_view path);

    void print_usage();

    // Opens the log through the file system, which must outlive the log;
    // false when the file cannot be opened (logging then stays off).
    bool open_log(FileSystem& files, const std::string& path, LogOpenMode mode);
    // False also once the log has failed: a log that cannot take a write is
    // given up.
    bool log_is_open() const { return log_ != nullptr; }
    // Writes text to the log without a stamp (the header line), in one
    // write (or held back to go with others in one), so that the lines of
    // runs that share a log stay whole. The first write that fails (a full
    // disk), whether of this text or at a flush, gives the log up: the
    // console gets the warning of error 28, the exit code is raised to 28,
    // and no further write is tried; the run goes on.
    void write_log(std::string_view text);
    // Writes what is held back, then closes the log; a close that reports
    // an error gives it up as a failed write does.
    void close_log();

    std::int16_t exit_code() const { return exit_code_; }
    // The exit code only grows.
    void raise_exit_code(int code);

private:
    // The stamp of the level as log_stamp() writes it.
    std::string stamp_text(int level) const;
    // What a log that failed leaves: the warning on the console, exit code
    // 28, and logging off.
    void give_up_log();
    // Writes the bytes to the open log now; gives it up when that fails.
    void put_log(std::string_view bytes);
    // Writes what the log holds back.
    void flush_log();
    // report_error with the message of the error already composed.
    void report(ErrorCode code, const std::string& message, int line_number, TextFile* file, long line_start,
                int column, Severity severity, std::string_view detail = {});

    Console& console_;
    Clock& clock_;
    std::unique_ptr<OutputFile> log_;
    std::string log_path_;             // as opened, for the warning when it fails
    bool log_shares_console_ = false;  // the console writes to the log's file
    bool log_may_hold_back_ = false;   // the log is neither a terminal nor that
    bool log_holds_back_ = false;      // ... and has had its first text
    std::string log_held_;
    std::int16_t exit_code_ = 0;
    std::function<std::string()> fatal_note_;
};

}  // namespace tallyrun
