#include "lists/pointlist_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "common/ascii.h"
#include "common/reporter.h"
#include "lists/nodelist_form.h"
#include "lists/point_table.h"
#include "platform/text_file.h"

namespace tallyrun {
namespace {

constexpr int END = TextFile::END;
// The most of a line that a report quotes.
constexpr std::size_t ECHOED_LINE_MAX = 80;
// What one record gave inside the reader: a result, or nothing for a Boss
// or node line, or a record of nothing but blank and comment lines before a
// nodelist-form line, which is read past like a comment line.
using Step = std::optional<ReadResult>;
constexpr std::nullopt_t PASSED_OVER = std::nullopt;

// The form of the line that begins where the file stands; the file stays
// there (looked at, not read and gone back to: the list is read once).
PointlistLineForm form_of_next_line(TextFile& file) {
    // Most often the buffer holds the line's start, with no CR or Ctrl-Z
    // in it: the form is told from there without a copy.
    if (std::string_view start; file.peek_buffered(start, LINE_FORM_WIDTH)) {
        return pointlist_line_form(start);
    }
    std::string prefix;
    file.peek_line(prefix, LINE_FORM_WIDTH);
    return pointlist_line_form(prefix);
}

// Reads on up to and including the next line end, or to the end of the file.
void skip_line(TextFile& file) {
    int c;
    do {
        c = file.get();
    } while (c != '\n' && c != END);
}

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\n'; }

// The file's own number of the line that begins at offset (comment and
// empty lines counted), counted on from where the last count stopped, so
// that the reports of a whole file cost one more reading of it at most.
// The file stays where it stood.
int line_number_at(TextFile& file, NodelistFormState& state, long offset) {
    const long resume = file.tell();
    if (offset < state.lines_counted_to) {
        state.lines_counted_to = 0;
        state.lines_before = 0;
    }
    file.seek(state.lines_counted_to);
    while (file.tell() < offset) {
        const int c = file.get();
        if (c == END) {
            break;
        }
        if (c == '\n') {
            ++state.lines_before;
        }
    }
    state.lines_counted_to = file.tell();
    file.seek(resume);
    return state.lines_before + 1;
}

// Reports error 5 for the record that begins at line_start, with the caret
// at column, and moves the file on to the line after the record's first,
// where the next record begins.
ReadResult reject(Reporter& reporter, TextFile& file, NodelistFormState& state, long line_start, int column) {
    const int line_number = line_number_at(file, state, line_start);
    state.rejected_line = line_number;
    reporter.report_error(ERROR_IN_NUMBER, line_number, &file, line_start, column, Severity::non_fatal);
    file.seek(line_start);
    skip_line(file);
    return ReadResult::rejected;
}

// The characters of one name-form record, with the column of the last one
// read: the number of characters read for the record so far. The end of
// the file is no character and takes no column. A record ends at a line end
// that a nodelist-form line follows, as it ends at the end of the file:
// from there on get() gives END and at_nodelist_line() is true, with the
// file at the start of that line. Inside a record a line that begins with
// ';' is part of the name (a line end does not end the record); only when
// the record then ends before a nodelist-form line does it count as the
// comment line it was meant to be.
class RecordInput {
public:
    explicit RecordInput(TextFile& file) : file_(file) {}

    int get() {
        if (at_nodelist_line_) {
            return END;
        }
        const bool line_start = after_line_end_;
        if (line_start) {
            after_line_end_ = false;
            if (form_of_next_line(file_) == PointlistLineForm::nodelist) {
                at_nodelist_line_ = true;
                return END;
            }
        }
        int c = file_.get();
        if (c != END) {
            ++column_;
            if (line_start) {
                in_comment_line_ = c == ';';
            }
            blank_ = blank_ && (in_comment_line_ || is_blank(c));
            after_line_end_ = c == '\n';
        }
        return c;
    }
    int column() const { return column_; }
    // True when the record ended before a nodelist-form line.
    bool at_nodelist_line() const { return at_nodelist_line_; }
    // True while every line read holds nothing but spaces and tabs, or is a
    // comment line after the record's first line.
    bool blank() const { return blank_; }

private:
    TextFile& file_;
    int column_ = 0;
    bool after_line_end_ = false;
    bool at_nodelist_line_ = false;
    bool in_comment_line_ = false;
    bool blank_ = true;
};

// The characters of one line that lies whole in the file's buffer, as
// RecordInput would give them, its line end as one LF: for the usual
// record, which its first line holds whole. A record that would read on
// past that LF (its name or address runs over the line end) has overrun:
// what it read is no answer, and it is read again through RecordInput.
class LineInput {
public:
    explicit LineInput(std::string_view text) : text_(text) {}

    int get() {
        if (column_ < text_.size()) {
            return static_cast<unsigned char>(text_[column_++]);
        }
        if (column_ == text_.size()) {
            ++column_;
            return '\n';
        }
        overran_ = true;
        return END;
    }
    int column() const { return static_cast<int>(column_); }
    bool overran() const { return overran_; }

private:
    std::string_view text_;  // the line without its LF (or CR LF)
    std::size_t column_ = 0;
    bool overran_ = false;
};

// A text of at most CAPACITY characters, held in place: every point's name
// is built of two parts, and the table keeps no more than 29 characters.
template <std::size_t CAPACITY>
class ShortText {
public:
    void push_back(char c) {
        if (size_ < CAPACITY) {  // the readers never ask for more
            text_[size_++] = c;
        }
    }
    void pop_back() { --size_; }
    char back() const { return text_[size_ - 1]; }
    char operator[](std::size_t at) const { return text_[at]; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }
    // Keeps the first size characters (it never grows the text).
    void cut(std::size_t size) { size_ = std::min(size, size_); }
    void erase_first() {
        std::memmove(text_, text_ + 1, size_ - 1);
        --size_;
    }
    void append(std::string_view more) {
        more = more.substr(0, CAPACITY - size_);
        std::memcpy(text_ + size_, more.data(), more.size());
        size_ += more.size();
    }
    std::string_view view() const { return {text_, size_}; }
    // The text ended by a NUL (a NUL in it ends it there, as in the table).
    const char* c_str() {
        text_[size_] = '\0';
        return text_;
    }

private:
    char text_[CAPACITY + 1];
    std::size_t size_ = 0;
};

using NamePart = ShortText<POINT_PART_MAX>;
// Both parts and the ", " between them.
using RecordName = ShortText<2 * POINT_PART_MAX + 2>;

char as_name_char(int c) { return (c == ' ' || c == '_') ? '_' : static_cast<char>(c); }

// Reads a run of decimal digits that begins with c; an empty run is 0. c is
// left at the character that ended the run (or END). A number above 65535
// names no zone, net, node or point (taken modulo 65536 it would name
// another): nullopt, with c at the digit that carries it beyond, whose
// column is in.column().
template <typename Input>
std::optional<std::uint16_t> read_number(Input& in, int& c) {
    std::uint32_t value = 0;
    while (is_decimal_digit(c)) {
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        if (value > 0xFFFFu) {
            return std::nullopt;
        }
        c = in.get();
    }
    return static_cast<std::uint16_t>(value);
}

// The first part of the name, taken from c on up to a comma, the end of the
// file or POINT_PART_MAX characters. An overlong part loses its trailing
// underscores and the characters up to the next comma, space or end.
template <typename Input>
NamePart read_first_part(Input& in, int c, bool& comma) {
    NamePart part;
    int last = 0;
    comma = false;
    std::size_t taken = 0;
    while (c != END) {
        ++taken;
        if (c == ',') {
            comma = true;
            return part;
        }
        part.push_back(as_name_char(c));
        last = c;
        if (taken == POINT_PART_MAX) {
            break;
        }
        c = in.get();
    }
    if (taken < POINT_PART_MAX) {
        return part;  // the file ended
    }
    while (part.size() > 1 && part.back() == '_') {
        part.pop_back();
    }
    if (last != ' ') {
        do {
            c = in.get();
        } while (c != ',' && c != ' ' && c != END);
        comma = c == ',';
    }
    return part;
}

// The second part, after the comma: up to two spaces in a row, the end of
// the file or POINT_PART_MAX characters, the rest of an overlong part
// skipped up to the next space or tab.
template <typename Input>
NamePart read_second_part(Input& in) {
    NamePart part;
    int previous = 0;
    int last = 0;
    std::size_t taken = 0;
    while (taken < POINT_PART_MAX) {
        int c = in.get();
        if (c == END) {
            break;
        }
        ++taken;
        part.push_back(as_name_char(c));
        last = c;
        if (c == ' ' && previous == ' ') {
            break;
        }
        previous = c;
    }
    if (part.size() >= 2 && part[part.size() - 1] == '_' && part[part.size() - 2] == '_') {
        part.pop_back();
    }
    if (taken == POINT_PART_MAX && last != ' ' && last != '\t') {
        int c;
        do {
            c = in.get();
        } while (c != ' ' && c != '\t' && c != END);
    }
    return part;
}

// Fits both parts into POINT_NAME_MAX characters, the second part first.
RecordName join_name(NamePart first, NamePart second) {
    if (first.size() + second.size() > POINT_NAME_MAX) {
        if (second.size() > POINT_NAME_MAX) {
            first.clear();
            second.cut(POINT_NAME_MAX);
        } else {
            first.cut(POINT_NAME_MAX - second.size());
        }
    }
    if (!second.empty() && second[0] == '_') {
        second.erase_first();
    }
    RecordName name;
    name.append(first.view());
    name.append(", ");
    name.append(second.view());
    return name;
}

// The name of a name-form record: its first part, then, after a comma,
// its second.
template <typename Input>
RecordName read_record_name(Input& in) {
    bool comma = false;
    const NamePart first = read_first_part(in, in.get(), comma);
    if (comma) {
        return join_name(first, read_second_part(in));
    }
    RecordName name;
    name.append(first.view());
    return name;
}

// What the address of a name-form record gave: the address, with the
// character that ended its point number; the column whose character it is
// refused at; or the end of the record before the address was complete.
struct RecordAddress {
    enum class Outcome { read, rejected, ended };
    Outcome outcome = Outcome::read;
    FtnAddress address;
    int after = END;
    int column = 0;

    static RecordAddress rejected_at(int at) { return {Outcome::rejected, {}, END, at}; }
    static RecordAddress record_ended() { return {Outcome::ended, {}, END, 0}; }
};

// The address after the name, blanks before it: zone:net/node.point, or
// net/node.point in DEFAULT_POINT_ZONE. Point 0 is refused (no point).
template <typename Input>
RecordAddress read_record_address(Input& in) {
    int c;
    do {
        c = in.get();
    } while (c == ' ' || c == '\t');
    std::optional<std::uint16_t> number = read_number(in, c);
    if (!number) {
        return RecordAddress::rejected_at(in.column());
    }
    if (c == END) {
        return RecordAddress::record_ended();
    }
    std::uint16_t zone = DEFAULT_POINT_ZONE;
    std::optional<std::uint16_t> net = number;
    if (c == ':') {
        zone = *number;
        c = in.get();
        net = read_number(in, c);
        if (!net) {
            return RecordAddress::rejected_at(in.column());
        }
        if (c == END) {
            return RecordAddress::record_ended();
        }
        if (c != '/') {
            return RecordAddress::rejected_at(in.column());
        }
    } else if (c != '/') {
        return RecordAddress::rejected_at(in.column());
    }
    c = in.get();
    std::optional<std::uint16_t> node = read_number(in, c);
    if (!node) {
        return RecordAddress::rejected_at(in.column());
    }
    if (c == END) {
        return RecordAddress::record_ended();
    }
    if (c != '.') {
        return RecordAddress::rejected_at(in.column());
    }
    c = in.get();
    std::optional<std::uint16_t> point = read_number(in, c);
    if (!point) {
        return RecordAddress::rejected_at(in.column());
    }
    if (*point == 0) {
        // Under the last character of the number (or the '.' when it is
        // missing), not under the character that ended it.
        return RecordAddress::rejected_at(c == END ? in.column() : in.column() - 1);
    }
    return {RecordAddress::Outcome::read, FtnAddress{zone, *net, *node, *point}, c, 0};
}

// The usual name-form record: a whole point line in the buffer, name and
// address on it, read as read_name_form_record reads it. False, with the
// file untouched, for any other record (rejected ones included).
bool read_buffered_record(PointEntry& entry, TextFile& file) {
    std::string_view line;
    std::size_t taken = 0;
    if (!file.buffered_line(line, taken)) {
        return false;
    }
    LineInput in(line);
    RecordName name = read_record_name(in);
    const RecordAddress address = read_record_address(in);
    if (in.overran() || address.outcome != RecordAddress::Outcome::read) {
        return false;
    }
    entry = PointEntry{};
    put_point_name(entry, name.c_str());
    entry.zone = address.address.node_address.zone;
    entry.net = address.address.node_address.net;
    entry.node = address.address.node_address.node;
    entry.point = address.address.point;
    // After the point number the rest of the line is passed over.
    file.pass_buffered(taken);
    return true;
}

// One name-form record, from where the file stands (the start of a line
// that is no comment line). The record is written before its address has
// been read; after a rejected record the next call overwrites it.
Step read_name_form_record(PointEntry& entry, Reporter& reporter, TextFile& file, NodelistFormState& state) {
    if (read_buffered_record(entry, file)) {
        return ReadResult::stored;
    }
    const long line_start = file.tell();
    RecordInput in(file);
    RecordName name = read_record_name(in);
    entry = PointEntry{};
    put_point_name(entry, name.c_str());

    const RecordAddress address = read_record_address(in);
    switch (address.outcome) {
        case RecordAddress::Outcome::read: break;
        case RecordAddress::Outcome::rejected: return reject(reporter, file, state, line_start, address.column);
        case RecordAddress::Outcome::ended:
            // The end of the file before a complete address ends the
            // reading; a nodelist-form line there ends only this record:
            // blank and comment lines are read past, anything else lacks
            // its address, which was due at the line end.
            if (!in.at_nodelist_line()) {
                state.ended_in_record = name.view().find_first_not_of("_\t\r\n") != std::string_view::npos;
                return ReadResult::end;
            }
            if (in.blank()) {
                return PASSED_OVER;
            }
            return reject(reporter, file, state, line_start, in.column());
    }
    entry.zone = address.address.node_address.zone;
    entry.net = address.address.node_address.net;
    entry.node = address.address.node_address.node;
    entry.point = address.address.point;
    // A last line without a line end still counts: the next call finds the
    // end of the file and answers end.
    if (address.after != '\n' && address.after != END) {
        skip_line(file);
    }
    return ReadResult::stored;
}

// One nodelist-form line, from where the file stands (its start). A Boss or
// node line only moves the state on: it is passed over.
Step read_nodelist_form_line(PointEntry& entry, Reporter& reporter, TextFile& file, NodelistFormState& state) {
    const long line_start = file.tell();
    std::string line;
    file.read_line(line, NODELIST_FORM_LINE_MAX + 1);
    if (line.size() > NODELIST_FORM_LINE_MAX && line.back() != '\n') {
        return reject(reporter, file, state, line_start, static_cast<int>(NODELIST_FORM_LINE_MAX) + 1);
    }
    const NodelistFormLine parsed = parse_nodelist_form_line(line, state);
    if (parsed.kind == NodelistFormKind::context) {
        state.lost_node_line = -1;
    } else if (parsed.lost_node) {
        state.lost_node_line = line_start;
    } else if (parsed.node_unknown && state.lost_node_line >= 0) {
        // A point of the block of a Boss or node line that cannot be read
        // (reported above): read on, each point of the block would be
        // rejected and its node told it has none. The list is refused.
        file.seek(state.lost_node_line);
        std::string lost;
        file.read_line(lost, ECHOED_LINE_MAX);
        for (char& c : lost) {
            c = (c >= 32 && c <= 126) ? c : ' ';
        }
        while (!lost.empty() && lost.back() == ' ') {
            lost.pop_back();
        }
        const bool boss = equal_ignoring_case(std::string_view(lost).substr(0, 5), "BOSS,");
        reporter.fatal_with_message(
            ERROR_POINTLIST_NOT_UNDERSTOOD,
            std::string("Pointlist not understood: the points after a ") + (boss ? "Boss" : "node") +
                " line that cannot be read belong to no known node.",
            file.info().name + " line " + std::to_string(line_number_at(file, state, state.lost_node_line)) + ": " +
                lost + " (above); its node would be told it has no points. Correct the line and run again.");
    }
    switch (parsed.kind) {
        case NodelistFormKind::point:
            entry = PointEntry{};
            put_point_name(entry, parsed.name.c_str());
            entry.zone = parsed.address.node_address.zone;
            entry.net = parsed.address.node_address.net;
            entry.node = parsed.address.node_address.node;
            entry.point = parsed.address.point;
            return ReadResult::stored;
        case NodelistFormKind::context: return PASSED_OVER;
        case NodelistFormKind::malformed: break;
    }
    return reject(reporter, file, state, line_start, parsed.column);
}

}  // namespace

ReadResult read_point(PointTable& table, Reporter& reporter, TextFile& file, NodelistFormState& state,
                      std::size_t slot) {
    if (slot >= table.records.size() || slot >= table.index.size()) {
        return ReadResult::end;
    }
    table.index[slot] = static_cast<std::uint16_t>(slot);
    return read_point_entry(table.records[slot], reporter, file, state);
}

ReadResult read_point_entry(PointEntry& entry, Reporter& reporter, TextFile& file, NodelistFormState& state) {
    // Each turn reads at least one character, so the loop ends with the file.
    for (;;) {
        Step result = PASSED_OVER;
        switch (form_of_next_line(file)) {
            case PointlistLineForm::comment: skip_line(file); break;
            case PointlistLineForm::nodelist:
                result = read_nodelist_form_line(entry, reporter, file, state);
                break;
            case PointlistLineForm::name:
                result = read_name_form_record(entry, reporter, file, state);
                break;
        }
        if (result) {
            return *result;
        }
    }
}

}  // namespace tallyrun
