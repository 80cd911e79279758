#include "message/round_record.h"

#include "common/ascii.h"
#include "common/calendar.h"
#include "common/number_scan.h"
#include "common/ftn_address_text.h"
#include "common/number_text.h"
#include "common/reporter.h"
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

}  // namespace

std::string round_line_text(const RoundLine& line) {
    std::string text;
    append_round_line(text, line);
    return text;
}

void append_round_line(std::string& text, const RoundLine& line) {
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
    text += line.file_name;
    text += '\t';
    append_node_address(text, line.node);
    text += '\t';
    append_scrubbed(text, line.sysop, ' ');
    text += '\t';
    text += line.kind == POINTS_MESSAGE ? POINTS_WORD : NO_POINTS_WORD;
    text += '\t';
    append_unsigned(text, static_cast<std::uint64_t>(line.points < 0 ? 0 : line.points));
    text += '\t';
    append_message_id(text, line.msgid);
    text += '\n';
}

std::optional<RoundLine> parse_round_line(std::string_view text) {
    if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);
    }
    std::string_view columns[9];
    bool had_tab = true;
    for (std::size_t i = 0; i < 9; ++i) {
        if (!had_tab) {
            return std::nullopt;
        }
        columns[i] = take_column(text, had_tab);
    }
    if (had_tab) {
        return std::nullopt;  // a tenth column
    }
    RoundLine line;
    const auto run_time = parse_run_time(columns[0]);
    const auto run_id = parse_decimal(columns[1], 10);
    if (!run_time || !run_id) {
        return std::nullopt;
    }
    line.run_time = *run_time;
    line.run_id = *run_id;
    if (columns[2] == REMIND_WORD) {
        line.reminder = true;
    } else if (columns[2] == RESUME_WORD) {
        line.resumed = true;
    } else if (columns[2] != MAIL_WORD) {
        return std::nullopt;
    }
    if (columns[3].empty()) {
        return std::nullopt;
    }
    line.file_name = columns[3];
    const auto node = parse_ftn_address(columns[4]);
    if (!node || node->point != 0 || columns[4].find_first_of(".@") != std::string_view::npos) {
        return std::nullopt;
    }
    line.node = node->node_address;
    line.sysop = columns[5];
    if (columns[6] == POINTS_WORD) {
        line.kind = POINTS_MESSAGE;
    } else if (columns[6] == NO_POINTS_WORD) {
        line.kind = NO_POINTS_MESSAGE;
    } else {
        return std::nullopt;
    }
    const auto points = parse_decimal(columns[7], 9);
    if (!points) {
        return std::nullopt;
    }
    line.points = static_cast<int>(*points);
    const std::optional<MessageId> msgid = parse_message_id(columns[8], MessageIdForm::written);
    if (!msgid) {
        return std::nullopt;
    }
    line.msgid = *msgid;
    return line;
}

RoundRecorder::RoundRecorder(FileSystem& files, Reporter& reporter, std::string path)
    : files_(files), reporter_(reporter), path_(std::move(path)) {}

RoundRecorder::~RoundRecorder() = default;

void RoundRecorder::start_round(const LocalTime& run_time, std::uint32_t run_id, bool reminder, bool resumed) {
    line_.run_time = run_time;
    line_.run_id = run_id;
    line_.reminder = reminder && !resumed;
    line_.resumed = resumed;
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
    line_.file_name.clear();
    append_message_file_name(line_.file_name, number);
    line_.node = to.address;
    assign_name_with_blanks(line_.sysop, to.name);
    line_.kind = kind;
    line_.points = points;
    line_.msgid = msgid;
    text_.clear();  // its room kept from line to line
    append_round_line(text_, line_);
    // One write a line: with O_APPEND it lands whole at the end, even
    // beside another run that appends at the same time.
    if (!file_->write(text_)) {
        fail();
    }
}

void RoundRecorder::fail() {
    failed_ = true;
    file_.reset();
    reporter_.report_line(
        std::string("Warning: ") + ROUND_FILE_NAME + " cannot be written; this round is not fully recorded.\n",
        LEVEL_ERROR);
    reporter_.raise_exit_code(ERROR_LOG_INCOMPLETE);
}

}  // namespace tallyrun
