#include "message/round_record.h"

#include <array>

#include "common/ascii.h"
#include "common/calendar.h"
#include "common/format.h"
#include "common/ftn_address_text.h"
#include "common/number_scan.h"
#include "common/number_text.h"
#include "common/reporter.h"
#include "common/text_room.h"
#include "message/message_header.h"
#include "message/message_number.h"
#include "platform/dos_file_name.h"
#include "platform/file_system.h"

namespace tallyrun {
namespace {

constexpr const char* MAIL_WORD = "mail";
constexpr const char* REMIND_WORD = "remind";
constexpr const char* RESUME_WORD = "resume";
constexpr const char* POINTS_WORD = "points";
constexpr const char* NO_POINTS_WORD = "no-points";

// Splits off the text up to the next TAB (or the end).
std::string_view take_column(std::string_view& rest, bool& had_tab) {
    // had_tab tells an empty last column from a missing one: "a" and a TAB give "a" with had_tab
    // true, then an empty column with had_tab false.
    const std::size_t tab = rest.find('\t');
    std::string_view column = rest.substr(0, tab);
    had_tab = tab != std::string_view::npos;
    rest = had_tab ? rest.substr(tab + 1) : std::string_view();
    return column;
}

// A number of `digits` decimal digits at pos.
std::optional<int> fixed_digits(std::string_view text, std::size_t pos, std::size_t digits) {
    const std::optional<std::uint64_t> value = parse_decimal_digits(text.substr(pos, digits), digits, digits);
    return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
}

// "YYYY-MM-DD HH:MM:SS".
std::optional<LocalTime> parse_run_time(std::string_view text) {
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' ||
        text[16] != ':') {
        return std::nullopt;
    }
    const auto year = fixed_digits(text, 0, 4);
    const auto month = fixed_digits(text, 5, 2);
    const auto day = fixed_digits(text, 8, 2);
    const auto hour = fixed_digits(text, 11, 2);
    const auto minute = fixed_digits(text, 14, 2);
    const auto second = fixed_digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) {
        return std::nullopt;
    }
    const LocalTime time{*year, *month, *day, *hour, *minute, *second};
    if (!is_valid_date_time(time)) {
        return std::nullopt;
    }
    return time;
}

// A decimal number of at most `max_digits` digits and nothing else.
std::optional<std::uint32_t> parse_decimal(std::string_view text, std::size_t max_digits) {
    const std::optional<std::uint64_t> value = parse_decimal_digits(text, 1, max_digits);
    if (!value || *value > UINT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*value);
}

// Reads column `column` (1 to ROUND_COLUMNS) of a line of the record into
// line; false when it does not read as round_line_text writes it.
bool read_column(RoundLine& line, int column, std::string_view text) {
    switch (column) {
        case 1: {
            const std::optional<LocalTime> run_time = parse_run_time(text);
            if (run_time) {
                line.run_time = *run_time;
            }
            return run_time.has_value();
        }
        case 2: {
            const std::optional<std::uint32_t> run_id = parse_decimal(text, 10);
            if (run_id) {
                line.run_id = *run_id;
            }
            return run_id.has_value();
        }
        case 3:
            line.reminder = text == REMIND_WORD;
            line.resumed = text == RESUME_WORD;
            return line.reminder || line.resumed || text == MAIL_WORD;
        case 4: line.file_name = text; return !text.empty();
        case 5: {
            const std::optional<FtnAddress> node = parse_ftn_address(text);
            if (!node || node->point != 0 || text.find_first_of(".@") != std::string_view::npos) {
                return false;
            }
            line.node = node->node_address;
            return true;
        }
        case 6: line.sysop = text; return true;
        case 7:
            line.kind = text == POINTS_WORD ? POINTS_MESSAGE : NO_POINTS_MESSAGE;
            return text == POINTS_WORD || text == NO_POINTS_WORD;
        case 8: {
            const std::optional<std::uint32_t> points = parse_decimal(text, 9);
            if (points) {
                line.points = static_cast<int>(*points);
            }
            return points.has_value();
        }
        case 9: {
            const std::optional<MessageId> msgid = parse_message_id(text, MessageIdForm::written);
            if (msgid) {
                line.msgid = *msgid;
            }
            return msgid.has_value();
        }
        default: return false;
    }
}

// What each column holds, as a rejection names it.
const char* column_name(int column) {
    static constexpr const char* NAMES[ROUND_COLUMNS] = {"the run's date and time",
                                                         "the run's process number",
                                                         "mail, remind or resume",
                                                         "the message file",
                                                         "the node",
                                                         "the sysop",
                                                         "points or no-points",
                                                         "the points shown",
                                                         "the MSGID"};
    return column >= 1 && column <= ROUND_COLUMNS ? NAMES[column - 1] : "";
}

}  // namespace

std::string round_line_rejection(const RoundLineReading& reading) {
    const int column = reading.rejected_column;
    if (column == 0) {
        return "rejected: it is longer than any line a run writes";
    }
    if (column > ROUND_COLUMNS) {
        return format("rejected at column %d: a line of the record has %d", column, ROUND_COLUMNS);
    }
    return format("rejected at column %d (%s)%s", column, column_name(column),
                  reading.column_missing ? ", which it lacks" : "");
}

std::string round_line_text(const RoundLine& line) {
    std::string text;
    append_round_line(text, line);
    return text;
}

namespace {

// The three columns that every line of one run shares: its start, its
// process number and what kind of run it is, each with its TAB.
void append_run_columns(std::string& text, const RoundLine& line) {
    const LocalTime& t = line.run_time;
    append_zero_padded(text, t.year, 4);
    text += '-';
    append_zero_padded(text, t.month, 2);
    text += '-';
    append_zero_padded(text, t.day, 2);
    text += ' ';
    append_zero_padded(text, t.hour, 2);
    text += ':';
    append_zero_padded(text, t.minute, 2);
    text += ':';
    append_zero_padded(text, t.second, 2);
    text += '\t';
    append_unsigned(text, line.run_id);
    text += '\t';
    text += line.resumed ? RESUME_WORD : line.reminder ? REMIND_WORD : MAIL_WORD;
    text += '\t';
}

// The columns of one message, from its file name to the line end.
struct MessageColumns {
    std::string_view file_name;
    NodeAddress node;
    std::string_view sysop;
    bool sysop_underscores = false;  // its '_' are blanks, as in a nodelist
    MessageKind kind = NO_POINTS_MESSAGE;
    int points = 0;
    std::uint32_t serial = 0;
};

// The byte that the sysop column holds for each byte of a name: control
// bytes become blanks, and so do the underscores of a nodelist's names
// (second table). One look-up a byte, for every line of the record.
using ByteTable = std::array<char, 256>;
constexpr ByteTable sysop_bytes(bool underscores) {
    ByteTable table{};
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        table[static_cast<std::size_t>(b)] = is_control_byte(c) || (underscores && c == '_') ? ' ' : c;
    }
    return table;
}
constexpr ByteTable SYSOP_BYTES = sysop_bytes(false);
constexpr ByteTable NODELIST_SYSOP_BYTES = sysop_bytes(true);

// msgid: the MSGIDs of the line's address. Written for every message, so
// put together in place.
void append_message_columns(std::string& text, const MessageColumns& line, const MessageIdText& msgid) {
    const std::string_view kind = line.kind == POINTS_MESSAGE ? POINTS_WORD : NO_POINTS_WORD;
    const std::string_view msgid_address = msgid.address_text();
    char* at = open_room(text, line.file_name.size() + NODE_ADDRESS_TEXT_MAX + line.sysop.size() + kind.size() +
                                   DECIMAL_32_MAX + msgid_address.size() + 8 + 6);
    at = put_text(at, line.file_name);
    *at++ = '\t';
    at = put_node_address(at, line.node);
    *at++ = '\t';
    const ByteTable& sysop_byte = line.sysop_underscores ? NODELIST_SYSOP_BYTES : SYSOP_BYTES;
    for (const char c : line.sysop) {
        *at++ = sysop_byte[static_cast<unsigned char>(c)];
    }
    *at++ = '\t';
    at = put_text(at, kind);
    *at++ = '\t';
    at = put_decimal(at, static_cast<std::uint32_t>(line.points < 0 ? 0 : line.points));
    *at++ = '\t';
    at = put_text(at, msgid_address);
    at = put_hex8(at, line.serial);
    *at++ = '\n';
    close_room(text, at);
}

}  // namespace

void append_round_line(std::string& text, const RoundLine& line) {
    append_run_columns(text, line);
    append_message_columns(text, {line.file_name, line.node, line.sysop, false, line.kind, line.points, line.msgid.serial},
                           MessageIdText(line.msgid.address));
}

bool read_round_line(std::string_view text, RoundLineReading& reading) {
    reading.rejected_column = 0;
    reading.column_missing = false;
    if (text.size() > ROUND_LINE_MAX) {
        reading.line.reset();
        return false;
    }
    if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
    }
    // Into the line read before, so that its texts keep their room.
    RoundLine& line = reading.line ? *reading.line : reading.line.emplace();
    bool had_tab = true;
    for (int column = 1; column <= ROUND_COLUMNS; ++column) {
        if (!had_tab) {
            reading.rejected_column = column;
            reading.column_missing = true;
            reading.line.reset();
            return false;
        }
        if (!read_column(line, column, take_column(text, had_tab))) {
            reading.rejected_column = column;
            reading.line.reset();
            return false;
        }
    }
    if (had_tab) {
        reading.rejected_column = ROUND_COLUMNS + 1;
        reading.line.reset();
        return false;
    }
    return true;
}

RoundLineReading read_round_line(std::string_view text) {
    RoundLineReading reading;
    read_round_line(text, reading);
    return reading;
}

std::optional<RoundLine> parse_round_line(std::string_view text) { return read_round_line(text).line; }

RoundRecorder::RoundRecorder(FileSystem& files, Reporter& reporter, std::string path)
    : files_(files), reporter_(reporter), path_(std::move(path)) {
    append_run_columns(run_columns_, line_);
}

// Defined here because the header only forward-declares OutputFile, and unique_ptr needs the
// complete type to delete it.
RoundRecorder::~RoundRecorder() = default;

void RoundRecorder::start_round(const LocalTime& run_time, std::uint32_t run_id, bool reminder, bool resumed) {
    line_.run_time = run_time;
    line_.run_id = run_id;
    line_.reminder = reminder && !resumed;
    line_.resumed = resumed;
    run_columns_.clear();
    append_run_columns(run_columns_, line_);
}

void RoundRecorder::note_published(int number, const Recipient& to, MessageKind kind, int points,
                                   const MessageId& msgid) {
    if (failed_) {
        return;
    }
    if (file_ == nullptr) {
        // The record of earlier runs, whatever its letter case; a new one
        // gets the name as given.
        file_ = files_.open_for_appending(find_dos_file(files_, path_));
        if (file_ == nullptr) {
            fail();
            return;
        }
    }
    // The run's columns are made once, not for every message.
    text_.assign(run_columns_);  // its room kept from line to line
    if (!msgid_text_ || msgid_text_->address() != msgid.address) {
        msgid_text_.emplace(msgid.address);
    }
    file_name_.clear();
    append_message_file_name(file_name_, number);
    append_message_columns(text_, {file_name_, to.address, to.name, true, kind, points, msgid.serial}, *msgid_text_);
    // One write a line: with O_APPEND it lands whole at the end, even
    // beside another run that appends at the same time.
    if (!file_->write(text_)) {
        fail();
    }
}

void RoundRecorder::fail() {
    // The flag makes later note_published calls return at once, which keeps the warning to one. It
    // is needed beside the reset, since a null file_ alone would mean "not opened yet" and lead to
    // another attempt.
    failed_ = true;
    file_.reset();
    reporter_.report_line(
        std::string("Warning: ") + ROUND_FILE_NAME + " cannot be written; this round is not fully recorded.\n",
        LEVEL_ERROR);
    reporter_.raise_exit_code(ERROR_LOG_INCOMPLETE);
}

}  // namespace tallyrun
