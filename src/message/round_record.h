#pragma once

// The record of the rounds: one line for every message a run published,
// appended to TALLYRUN.RND beside TALLYRUN.CFG, so that the answers to a
// mailing can be found afterwards and the silent nodes reminded.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/ftn_address.h"
#include "common/message_id.h"
#include "message/recipient.h"
#include "platform/clock.h"

namespace tallyrun {

class FileSystem;
class OutputFile;
class Reporter;

// Where the record is kept: in the current directory, beside TALLYRUN.CFG,
// the log and TALLYRUN.SEQ; found whatever its letter case, created with
// this name.
inline constexpr const char* ROUND_FILE_NAME = "TALLYRUN.RND";

// One line of the record, one published message. A run's lines share its
// start (run_time) and its process number (run_id), which together tell
// one run's lines from another's; a reminder run marks its lines, and so
// does a run that resumes a stopped one (it belongs to that run's round).
struct RoundLine {
    LocalTime run_time;
    std::uint32_t run_id = 0;
    bool reminder = false;
    bool resumed = false;   // --resume; not a reminder then, whatever it resumes
    std::string file_name;  // as the message was named, "12.msg"
    NodeAddress node;
    std::string sysop;  // blanks for the nodelist's underscores
    MessageKind kind = POINTS_MESSAGE;
    int points = 0;
    MessageId msgid;  // as the message's MSGID line has it
};

// The line as the record holds it, its line end included: nine columns
// separated by one TAB each,
//   2026-12-25 17:20:03 <TAB> 4711 <TAB> mail <TAB> 2.msg <TAB> 2:2801/1
//   <TAB> Anna Ober <TAB> points <TAB> 3 <TAB> 2:2801/0.0 6b2a16f9 LF
// (run date and time, run's process number, "mail", "remind" or "resume", message
// file, node, sysop, "points" or "no-points", points shown, MSGID). A TAB
// or other control byte of the sysop's name becomes a blank, so that each
// line keeps its columns.
std::string round_line_text(const RoundLine& line);
// The same appended to out, for a recorder that keeps one text for all.
void append_round_line(std::string& out, const RoundLine& line);

// The nine columns of a line, and the longest line that a run writes (a
// line of the record longer than this is none of its own).
inline constexpr int ROUND_COLUMNS = 9;
inline constexpr std::size_t ROUND_LINE_MAX = 1024;

// A line of the record read back, or where it is rejected: at the first
// column from the left (1 to ROUND_COLUMNS, as the TABs separate them)
// that does not read as round_line_text writes it or that the line lacks;
// at column ROUND_COLUMNS + 1 when it has more; at column 0 when it is
// longer than ROUND_LINE_MAX.
struct RoundLineReading {
    std::optional<RoundLine> line;
    int rejected_column = 0;
    bool column_missing = false;
};

// A line of the record without its line end (a CR before it is allowed).
RoundLineReading read_round_line(std::string_view text);
// The same into reading, its line's texts reusing the room they have from
// the line read before (a reader of many lines allocates once); true when
// the line reads.
bool read_round_line(std::string_view text, RoundLineReading& reading);
// The line, when every column reads as round_line_text writes it.
std::optional<RoundLine> parse_round_line(std::string_view text);

// Where a line that does not read is rejected, for the operator:
// "rejected at column 2 (the run's process number)".
std::string round_line_rejection(const RoundLineReading& reading);

// Appends the lines of one run to the record, each in one write to the
// file opened for appending, right after its message was published. The
// file is opened at the first line, so a run that publishes nothing does
// not touch it. A line that cannot be written (the file cannot be opened,
// is no regular file, or a write fails) is said once, on the console and
// in the log, "Warning: TALLYRUN.RND cannot be written; this round is not
// fully recorded.", raises the exit code to 28 as a log that cannot be
// written does, and ends the recording; the messages go on. The file
// system and reporter are the caller's and must outlive the recorder.
class RoundRecorder {
public:
    RoundRecorder(FileSystem& files, Reporter& reporter, std::string path = ROUND_FILE_NAME);
    ~RoundRecorder();
    RoundRecorder(const RoundRecorder&) = delete;
    RoundRecorder& operator=(const RoundRecorder&) = delete;

    // What every line of this run carries: its start, its process number,
    // whether it is a reminder and whether it resumes a stopped run.
    void start_round(const LocalTime& run_time, std::uint32_t run_id, bool reminder, bool resumed = false);

    // The line of one published message: the number it got, whom it went
    // to, its kind and points shown, and its MSGID.
    void note_published(int number, const Recipient& to, MessageKind kind, int points, const MessageId& msgid);

private:
    void fail();

    FileSystem& files_;
    Reporter& reporter_;
    std::string path_;
    RoundLine line_;
    std::unique_ptr<OutputFile> file_;
    bool failed_ = false;
    std::string text_;
    std::string file_name_;  // of the message, its room kept as text_'s
    // The columns that every line of the round's run begins with, as
    // append_round_line() makes them for line_.
    std::string run_columns_;
    std::optional<MessageIdText> msgid_text_;  // of the MSGIDs' address, made once
};

}  // namespace tallyrun
