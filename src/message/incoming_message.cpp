/*
 * Reads a stored message into an IncomingMessage: the fixed-size header first, then the kludge
 * lines of its text, while ordinary lines are skipped. read_incoming_message feeds the file piece
 * by piece to an IncomingMessageParser, where feed finds the line ends, end_line passes each
 * kludge line to take_kludge, and finish hands over the result. The parser keeps its state between
 * calls, so a piece may end anywhere. Bad or contradictory addressing sets malformed_, which makes
 * finish return nothing.
 */
#include "message/incoming_message.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/ascii.h"
#include "common/calendar.h"
#include "common/utc_offset.h"
#include "common/number_scan.h"
#include "common/ftn_address_text.h"
#include "common/month_names.h"
#include "platform/byte_search.h"
#include "platform/file_system.h"

namespace tallyrun {
namespace {

// The position of the first byte that ends a line (CR, LF, or the NUL
// that ends the text) from position on, or the end.
std::size_t line_end_from(std::string_view bytes, std::size_t position) {
    return ByteSet<'\r', '\n', '\0'>::find_first(bytes, position);
}

constexpr char KLUDGE_MARK = '\x01';
constexpr std::size_t READ_PIECE = 4096;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// The words of a text separated by blanks.
template <std::size_t N>
std::size_t split_words(std::string_view text, std::array<std::string_view, N>& words) {
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && is_blank(text[pos])) {
            ++pos;
        }
        if (pos == text.size()) {
            break;
        }
        const std::size_t start = pos;
        while (pos < text.size() && !is_blank(text[pos])) {
            ++pos;
        }
        // One word too many ends the split before it could be written past the array. With room
        // for two, "a b c" returns 3, so a caller that compares with 2 refuses it. The words are
        // views into text and last no longer than it does.
        if (count == N) {
            return N + 1;
        }
        words[count++] = text.substr(start, pos - start);
    }
    return count;
}

std::optional<std::uint16_t> parse_point_number(std::string_view text) {
    // Five digits reach up to 99999, so the value is checked against 65535 before it is narrowed
    // to 16 bits.
    const std::optional<std::uint64_t> value = parse_decimal_digits(trimmed(text), 1, 5);
    if (!value || *value > 65535) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(*value);
}

// The text after the keyword of a kludge line, when the line has that
// keyword followed by a blank, a colon (as some systems write INTL:,
// FMPT: and TOPT:) or nothing; nullopt for a line of another keyword.
std::optional<std::string_view> keyword_argument(std::string_view line, std::string_view keyword) {
    if (line.substr(0, keyword.size()) != keyword) {
        return std::nullopt;
    }
    std::string_view rest = line.substr(keyword.size());
    // What is returned still has its leading blanks: "FMPT 5" and "FMPT: 5" both give " 5", while
    // "FMPTX 5" is another keyword.
    if (rest.empty() || is_blank(rest.front())) {
        return rest;
    }
    if (rest.front() == ':') {
        return rest.substr(1);
    }
    return std::nullopt;
}

// A number of exactly `digits` digits at pos, moving pos behind it.
std::optional<int> take_digits(std::string_view text, std::size_t& pos, std::size_t digits) {
    // On failure pos stays where it was, which lets take_day try again with fewer digits. A text
    // with too few characters left fails in the same way.
    const std::optional<std::uint64_t> value = parse_decimal_digits(text.substr(pos, digits), digits, digits);
    if (!value) {
        return std::nullopt;
    }
    pos += digits;
    return static_cast<int>(*value);
}

// One or two digits (a day written " 5" or "5" by some systems).
std::optional<int> take_day(std::string_view text, std::size_t& pos) {
    while (pos < text.size() && text[pos] == ' ') {
        ++pos;
    }
    // Two digits are tried first, since taking one from "15" would leave the 5 behind and break
    // the parse of what follows.
    std::optional<int> two = take_digits(text, pos, 2);
    if (two) {
        return two;
    }
    return take_digits(text, pos, 1);
}

// Moves pos only on a match, so take_month can try one name after another from the same place.
bool take_text(std::string_view text, std::size_t& pos, std::string_view expected) {
    if (text.substr(pos, expected.size()) != expected) {
        return false;
    }
    pos += expected.size();
    return true;
}

std::optional<int> take_month(std::string_view text, std::size_t& pos) {
    for (int month = 1; month <= 12; ++month) {
        if (take_text(text, pos, month_name(month))) {
            return month;
        }
    }
    return std::nullopt;
}

bool take_blanks(std::string_view text, std::size_t& pos) {
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] == ' ') {
        ++pos;
    }
    return pos > start;
}

// The header stores its words low byte first; putting them together by hand gives the same number
// on any machine. Bytes 34 12 (hex) make 0x1234.
std::uint16_t header_word(const unsigned char* header, HeaderField field) {
    const std::size_t offset = header_offset(field);
    return static_cast<std::uint16_t>(header[offset] | (header[offset + 1] << 8));
}

// The text of a header field up to its NUL; false when the field has none.
bool header_text(const unsigned char* header, HeaderField field, std::string* out) {
    const std::size_t offset = header_offset(field);
    const std::size_t size = header_size(field);
    // The search is bounded by the field's size, so a field filled to its end without a NUL does
    // not run on into the next one. A null out asks for this check alone.
    const void* nul = std::memchr(header + offset, 0, size);
    if (nul == nullptr) {
        return false;
    }
    if (out != nullptr) {
        out->assign(reinterpret_cast<const char*>(header + offset),
                    static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - (header + offset)));
    }
    return true;
}

}  // namespace

// The header holds no zone that is read here, so own_zone fills in unless an INTL line gave the
// full address. The point is set last because taking over the INTL address replaces the whole
// value; without an FMPT line it is 0.
FtnAddress from_address(const IncomingMessage& message, std::uint16_t own_zone) {
    FtnAddress address{own_zone, message.origin_net, message.origin_node, 0};
    if (message.intl_origin) {
        address = *message.intl_origin;
    }
    address.point = message.from_point.value_or(0);
    return address;
}

// Works as from_address does, with the destination half of INTL and the point from TOPT.
FtnAddress to_address(const IncomingMessage& message, std::uint16_t own_zone) {
    FtnAddress address{own_zone, message.destination_net, message.destination_node, 0};
    if (message.intl_destination) {
        address = *message.intl_destination;
    }
    address.point = message.to_point.value_or(0);
    return address;
}

// Reads two forms: "01 Jan 86  02:34:56" and SEAdog's "Mon  1 Jan 86 02:34". Each take_ helper
// moves pos past what it has read, so their order is the order of the fields, and the first that
// fails ends the parse.
std::optional<LocalTime> parse_message_date(std::string_view text) {
    std::size_t pos = 0;
    // SEAdog puts the day of the week in front.
    const bool seadog = text.size() >= 4 && text[3] == ' ' && !(text[0] >= '0' && text[0] <= '9') && text[0] != ' ';
    // The test for a leading blank keeps a padded date such as "  5 Jan" from passing for a
    // weekday, though its fourth character is a blank as well.
    if (seadog) {
        pos = 4;
    }
    LocalTime t;
    const auto day = take_day(text, pos);
    if (!day || !take_blanks(text, pos)) {
        return std::nullopt;
    }
    const auto month = take_month(text, pos);
    if (!month || !take_blanks(text, pos)) {
        return std::nullopt;
    }
    const auto year = take_digits(text, pos, 2);
    if (!year || !take_blanks(text, pos)) {
        return std::nullopt;
    }
    while (pos < text.size() && text[pos] == ' ') {
        ++pos;
    }
    // take_day serves for the hour too, which may therefore have one digit or a leading blank; the
    // minute needs two digits.
    const auto hour = take_day(text, pos);
    if (!hour || !take_text(text, pos, ":")) {
        return std::nullopt;
    }
    const auto minute = take_digits(text, pos, 2);
    if (!minute) {
        return std::nullopt;
    }
    int second = 0;
    // The weekday form has no seconds, so second stays 0 and any ":" after its minutes is refused
    // below as trailing text.
    if (!seadog) {
        if (!take_text(text, pos, ":")) {
            return std::nullopt;
        }
        const auto seconds = take_digits(text, pos, 2);
        if (!seconds) {
            return std::nullopt;
        }
        second = *seconds;
    }
    if (trimmed(text.substr(pos)).size() != 0) {
        return std::nullopt;
    }
    // Two-digit years turn at 80: 79 becomes 2079 and 80 becomes 1980.
    t.year = *year < 80 ? 2000 + *year : 1900 + *year;
    t.month = *month;
    t.day = *day;
    t.hour = *hour;
    t.minute = *minute;
    t.second = second;
    // The digits alone would let through a day 45 or an hour 77, so the fields are checked
    // together here.
    if (!is_valid_date_time(t)) {
        return std::nullopt;
    }
    return t;
}

// Returns true while more text may follow and false once the NUL that ends it has been seen; bytes
// after that are ignored.
bool IncomingMessageParser::feed(std::string_view bytes) {
    if (text_ended_) {
        return false;
    }
    if (header_bytes_ < HEADER_SIZE) {
        // The header may arrive over several calls, each adding no more than is still lacking. The
        // call that completes it runs take_header once and goes on with the rest of its bytes as
        // text.
        const std::size_t taken = std::min(bytes.size(), HEADER_SIZE - header_bytes_);
        std::memcpy(header_ + header_bytes_, bytes.data(), taken);
        header_bytes_ += taken;
        bytes.remove_prefix(taken);
        if (header_bytes_ < HEADER_SIZE) {
            return true;
        }
        take_header();
    }
    for (std::size_t i = 0; i < bytes.size();) {
        // The first byte of a line alone decides whether it is a kludge line. An empty line leaves
        // at_line_start_ set, and a line carried over from the last call is not judged again. The
        // mark itself is skipped, so line_ begins with the keyword.
        if (at_line_start_ && bytes[i] != '\0' && bytes[i] != '\r' && bytes[i] != '\n') {
            at_line_start_ = false;
            in_kludge_ = bytes[i] == KLUDGE_MARK;
            if (in_kludge_) {
                ++i;
            }
        }
        const std::size_t end = line_end_from(bytes, i);
        if (in_kludge_) {
            // Of a longer kludge line than any read here, only enough is
            // kept to tell it too long. The rest of an ordinary line says
            // nothing and is skipped.
            const std::size_t room = KLUDGE_LINE_MAX - line_.size();
            // line_ never grows beyond KLUDGE_LINE_MAX, so room cannot wrap below zero. A line of
            // exactly that length still counts as whole; one byte more sets the flag, which then
            // holds until end_line.
            const std::size_t size = end - i;
            line_.append(bytes.substr(i, std::min(size, room)));
            kludge_overlong_ = kludge_overlong_ || size > room;
        }
        // No line end in this piece: the line stays open, and the next call adds to it.
        if (end == bytes.size()) {
            return true;
        }
        end_line();
        if (bytes[end] == '\0') {
            text_ended_ = true;
            return false;
        }
        // In a CR LF pair the LF ends an empty line of its own, for which end_line has no kludge
        // to take.
        i = end + 1;
    }
    return true;
}

void IncomingMessageParser::take_header() {
    // The sender and addressee fields are only checked for their NUL; subject and date are kept as
    // well. The chain stops at the first bad field, so later texts may stay empty, but finish then
    // withholds the message.
    if (!header_text(header_, HeaderField::from_name, nullptr) ||
        !header_text(header_, HeaderField::to_name, nullptr) ||
        !header_text(header_, HeaderField::subject, &message_.subject) ||
        !header_text(header_, HeaderField::date_text, &message_.date_text)) {
        malformed_ = true;
    }
    message_.destination_node = header_word(header_, HeaderField::destination_node);
    message_.origin_node = header_word(header_, HeaderField::origin_node);
    message_.origin_net = header_word(header_, HeaderField::origin_net);
    message_.destination_net = header_word(header_, HeaderField::destination_net);
}

void IncomingMessageParser::end_line() {
    // The kludge is taken before line_ is cleared, since take_kludge reads it through a view.
    if (in_kludge_) {
        take_kludge(line_);
    }
    line_.clear();
    in_kludge_ = false;
    kludge_overlong_ = false;
    at_line_start_ = true;
}

// INTL, FMPT and TOPT decide the addresses, so one that is overlong, unreadable or at odds with an
// earlier one makes the message malformed. The other keywords are extras: an overlong line of
// theirs is passed over.
void IncomingMessageParser::take_kludge(std::string_view line) {
    if (const std::optional<std::string_view> intl = keyword_argument(line, "INTL")) {
        std::array<std::string_view, 2> words;
        std::optional<FtnAddress> destination;
        std::optional<FtnAddress> origin;
        // INTL names the destination first, then the origin.
        if (!kludge_overlong_ && split_words(*intl, words) == 2) {
            destination = parse_ftn_address(words[0]);
            origin = parse_ftn_address(words[1]);
        }
        // A repeated line is accepted when it says the same. Both INTL addresses are set together,
        // so testing the destination is enough before reading the origin. A point is refused here
        // because FMPT and TOPT carry it.
        if (!destination || !origin || destination->point != 0 || origin->point != 0 ||
            (message_.intl_destination &&
             (*message_.intl_destination != *destination || *message_.intl_origin != *origin))) {
            malformed_ = true;
            return;
        }
        message_.intl_destination = destination;
        message_.intl_origin = origin;
        return;
    }
    const std::optional<std::string_view> fmpt = keyword_argument(line, "FMPT");
    // TOPT is looked for only when the line is not FMPT, so fmpt alone tells which argument and
    // which slot the code below uses.
    const std::optional<std::string_view> topt = fmpt ? std::nullopt : keyword_argument(line, "TOPT");
    if (fmpt || topt) {
        std::optional<std::uint16_t> point = kludge_overlong_ ? std::nullopt : parse_point_number(fmpt ? *fmpt : *topt);
        std::optional<std::uint16_t>& slot = fmpt ? message_.from_point : message_.to_point;
        if (!point || (slot && *slot != *point)) {
            malformed_ = true;
            return;
        }
        slot = point;
        return;
    }
    if (kludge_overlong_) {
        return;
    }
    // The first value kept stands, and a later line that differs is ignored rather than held
    // against the message. The 6 is the length of "REPLY:" and of "MSGID:".
    if (line.starts_with("REPLY:")) {
        if (!message_.reply) {
            message_.reply = parse_message_id(line.substr(6), MessageIdForm::incoming);
        }
    } else if (line.starts_with("MSGID:")) {
        if (!message_.msgid) {
            message_.msgid = parse_message_id(line.substr(6), MessageIdForm::incoming);
        }
    } else if (const std::optional<std::string_view> tzutc = keyword_argument(line, "TZUTC")) {
        if (!message_.utc_offset) {
            message_.utc_offset = parse_utc_offset(trimmed(*tzutc));
        }
    }
}

std::optional<IncomingMessage> IncomingMessageParser::finish() {
    if (header_bytes_ < HEADER_SIZE) {
        return std::nullopt;
    }
    // A text without its NUL ends here, so a kludge line that the file breaks off without a line
    // end still counts. Setting text_ended_ keeps a second call from ending the line again.
    if (!text_ended_) {
        end_line();
        text_ended_ = true;
    }
    if (malformed_) {
        return std::nullopt;
    }
    return message_;
}

// out is written only when the status is ok; on the other results it keeps what it held.
IncomingStatus read_incoming_message(FileReader& files, const std::string& path, IncomingMessage& out,
                                     bool head_only) {
    OpenedInput opened = files.open_for_reading(path);
    if (opened.status != FileStatus::ok) {
        return IncomingStatus::unreadable;
    }
    IncomingMessageParser parser;
    char piece[READ_PIECE];
    for (;;) {
        const long got = opened.file->read(piece, sizeof piece);
        if (got < 0) {
            return IncomingStatus::unreadable;
        }
        // With head_only one read is all there is: the header has to be within it, and kludge
        // lines beyond it are not seen. A read error, checked before this, discards what was
        // parsed so far.
        if (got == 0 || !parser.feed(std::string_view(piece, static_cast<std::size_t>(got))) || head_only) {
            break;
        }
    }
    std::optional<IncomingMessage> message = parser.finish();
    if (!message) {
        return IncomingStatus::malformed;
    }
    out = std::move(*message);
    return IncomingStatus::ok;
}

}  // namespace tallyrun
