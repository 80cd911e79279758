#include "lists/pointlist_reader.h"

#include <string>

#include "common/ascii.h"
#include "common/reporter.h"
#include "lists/point_table.h"
#include "platform/text_file.h"

namespace tallyrun {
namespace {

constexpr int END = TextFile::END;

// The characters of one record, with the column of the last one read: the
// number of characters read for the record so far, comment lines not
// counted. The end of the file is no character and takes no column.
class RecordInput {
public:
    explicit RecordInput(TextFile& file) : file_(file) {}

    int get() {
        int c = file_.get();
        if (c != END) {
            ++column_;
        }
        return c;
    }
    int column() const { return column_; }
    void restart() { column_ = 0; }

private:
    TextFile& file_;
    int column_ = 0;
};

char as_name_char(int c) { return (c == ' ' || c == '_') ? '_' : static_cast<char>(c); }

// Reads a run of decimal digits that begins with c, kept modulo 65536; an
// empty run is 0. c is left at the character that ended the run (or END).
std::uint16_t read_number(RecordInput& in, int& c) {
    std::uint32_t value = 0;
    while (is_decimal_digit(c)) {
        value = (value * 10 + static_cast<std::uint32_t>(c - '0')) & 0xFFFFu;
        c = in.get();
    }
    return static_cast<std::uint16_t>(value);
}

// The first part of the name, taken from c on up to a comma, the end of the
// file or POINT_PART_MAX characters. An overlong part loses its trailing
// underscores and the characters up to the next comma, space or end.
std::string read_first_part(RecordInput& in, int c, bool& comma) {
    std::string part;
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
std::string read_second_part(RecordInput& in) {
    std::string part;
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
std::string join_name(std::string first, std::string second) {
    if (first.size() + second.size() > POINT_NAME_MAX) {
        if (second.size() > POINT_NAME_MAX) {
            first.clear();
            second.resize(POINT_NAME_MAX);
        } else {
            first.resize(POINT_NAME_MAX - second.size());
        }
    }
    if (!second.empty() && second[0] == '_') {
        second.erase(0, 1);
    }
    return first + ", " + second;
}

}  // namespace

int read_point(PointTable& table, Reporter& reporter, TextFile& file, std::size_t slot) {
    if (slot >= table.records.size() || slot >= table.index.size()) {
        return READ_END;
    }
    table.index[slot] = static_cast<std::uint16_t>(slot);
    return read_point_entry(table.records[slot], reporter, file, static_cast<int>(slot + 1));
}

int read_point_entry(PointEntry& entry, Reporter& reporter, TextFile& file, int ordinal) {
    RecordInput in(file);
    long line_start = file.tell();
    int c = in.get();
    while (c == ';') {
        do {
            c = in.get();
        } while (c != '\n' && c != END);
        line_start = file.tell();
        in.restart();
        c = in.get();
    }

    bool comma = false;
    std::string name = read_first_part(in, c, comma);
    if (comma) {
        std::string second = read_second_part(in);
        name = join_name(std::move(name), std::move(second));
    }
    entry = PointEntry{};
    put_point_name(entry, name.c_str());

    auto reject = [&](int column) {
        reporter.report_error(ERROR_IN_NUMBER, ordinal, &file, line_start, column, Severity::non_fatal);
        return READ_REJECTED;
    };

    do {
        c = in.get();
    } while (c == ' ' || c == '\t');
    std::uint16_t number = read_number(in, c);
    if (c == END) {
        return READ_END;
    }
    std::uint16_t zone = DEFAULT_POINT_ZONE;
    std::uint16_t net = number;
    if (c == ':') {
        zone = number;
        c = in.get();
        net = read_number(in, c);
        if (c == END) {
            return READ_END;
        }
        if (c != '/') {
            return reject(in.column());
        }
    } else if (c != '/') {
        return reject(in.column());
    }
    c = in.get();
    std::uint16_t node = read_number(in, c);
    if (c == END) {
        return READ_END;
    }
    if (c != '.') {
        return reject(in.column());
    }
    c = in.get();
    std::uint16_t point = read_number(in, c);
    if (point == 0) {
        // Under the last character of the number (or the '.' when it is
        // missing), not under the character that ended it.
        return reject(c == END ? in.column() : in.column() - 1);
    }
    entry.zone = zone;
    entry.net = net;
    entry.node = node;
    entry.point = point;
    // A last line without a line end still counts: the next call finds the
    // end of the file and answers READ_END.
    while (c != '\n' && c != END) {
        c = in.get();
    }
    return READ_STORED;
}

}  // namespace tallyrun
