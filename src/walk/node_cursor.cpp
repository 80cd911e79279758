#include "walk/node_cursor.h"

#include <algorithm>

#include "common/ascii.h"
#include "common/error_detail.h"
#include "common/format.h"
#include "common/number_scan.h"
#include "common/reporter.h"
#include "config/settings.h"
#include "platform/dos_file_name.h"
#include "platform/text_file.h"

namespace tallyrun {
namespace {

// The C text of a field: a NUL byte of a hostile line ends it there, as it
// would end it in every message and report it goes into.
std::string_view c_text(std::string_view text) { return text.substr(0, text.find('\0')); }

// The keywords that the walks tell apart; any other keyword (or none) is a
// plain node.
enum class Keyword { node, zone, region, host, hub, down, hold, point };

// The keyword, whatever its letter case, told by its length and first
// letter and then one comparison: every line of the segment has one.
Keyword keyword_of(std::string_view text) {
    const auto is = [text](std::string_view word) { return equal_ignoring_case(text, word); };
    switch (text.size()) {
        case 3: return is("HUB") ? Keyword::hub : Keyword::node;
        case 4:
            switch (upper_ascii(text[0])) {
                case 'Z': return is("ZONE") ? Keyword::zone : Keyword::node;
                case 'H': return is("HOST") ? Keyword::host : (is("HOLD") ? Keyword::hold : Keyword::node);
                case 'D': return is("DOWN") ? Keyword::down : Keyword::node;
                default: return Keyword::node;
            }
        case 5: return is("POINT") ? Keyword::point : Keyword::node;
        case 6: return is("REGION") ? Keyword::region : Keyword::node;
        default: return Keyword::node;
    }
}

// Which Down and Hold lines the settings leave out.
std::optional<NodeOutcome> left_out_by_keyword(const Settings& settings, Keyword keyword) {
    if (keyword == Keyword::down && !settings.include_down) {
        return NodeOutcome::down_left_out;
    }
    if (keyword == Keyword::hold && !settings.include_hold) {
        return NodeOutcome::hold_left_out;
    }
    return std::nullopt;
}

// What keeps a line that does not split from being a nodelist entry: the
// first character that ended a field before the seventh comma.
std::string split_failure(std::string_view line) {
    if (line.empty()) {
        return "an empty line; a nodelist line holds at least the 7 fields up to the speed";
    }
    if (line[0] == ' ') {
        return "the line begins with a blank";
    }
    int field = 1;
    for (char c : line) {
        switch (c) {
            case ',': ++field; break;
            case ' ': return format("a blank in field %d, where it ends the field", field);
            case '\0': return format("a NUL byte in field %d", field);
            case '\xFF': return format("a byte 0xFF in field %d", field);
            default: break;
        }
    }
    return format("the line ends after %d of the 7 fields up to the speed", field);
}

// What is wrong with the number field of an entry, or nothing, its value
// then in number: it holds one to five digits (leading zeros aside) of a
// number up to 65535 and nothing else. Only its leading digits read as a
// number would make ",5x2," node 5, ",x52," the node of the line before and
// "Host,50O45," a net that hides all of its nodes.
std::optional<std::string> number_fault(std::string_view text, std::uint16_t& number) {
    // Most numbers: up to five digits, so no value can run past 99999.
    if (!text.empty() && text.size() <= 5) {
        std::uint32_t value = 0;
        bool digits = true;
        for (char c : text) {
            const auto digit = static_cast<std::uint32_t>(static_cast<unsigned char>(c) - '0');
            digits = digits && digit <= 9;
            value = value * 10 + digit;
        }
        if (digits && value <= 0xFFFF) {
            number = static_cast<std::uint16_t>(value);
            return std::nullopt;
        }
    }
    if (text.empty()) {
        return std::string("the number field (the second) is empty");
    }
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return format("the number %s holds characters other than digits", std::string(c_text(text)).c_str());
        }
        if (value <= 0xFFFF) {  // past it the value only has to stay past it
            value = value * 10 + static_cast<std::uint32_t>(c - '0');
        }
    }
    if (value > 0xFFFF) {
        // Taken modulo 65536 it would be another node, mailed under this
        // one's name, or a net that hides a node.
        return format("the number %s is not one of 0 to 65535", std::string(text).c_str());
    }
    number = static_cast<std::uint16_t>(value);
    return std::nullopt;
}

}  // namespace

NodeCursor::NodeCursor(const WalkContext& walk, const std::string& path, NodeCursorUse use)
    : walk_(walk), path_(find_dos_file(walk.files, path)), use_(use), address_{walk.settings.walk_zone, 0, 0} {
    OpenedText opened = open_text_file(walk.files, path_);
    if (opened.status != FileStatus::ok) {
        walk_.reporter.fatal(ERROR_OPENING_NODELIST,
                             opened.status == FileStatus::missing
                                 ? path_ + " is no longer there."
                                 : path_ + " is there but cannot be opened" +
                                       (opened.reason.empty() ? "." : ": " + opened.reason + "."));
    }
    file_ = std::move(opened.file);
    // Read with its CRs dropped, such a segment is one line, its first
    // node with the others' fields glued on.
    if (file_->lines_end_in_cr_alone()) {
        walk_.reporter.fatal(ERROR_READING_NODELIST, cr_line_ends_text(path_));
    }
}

NodeCursor::~NodeCursor() = default;

bool NodeCursor::read_entry() {
    NodeLine& line = line_;
    std::string_view text;
    NodelistSplit split = NodelistSplit::complete;
    while (read_nodelist_entry(*file_, text, spill_, line.fields, split)) {
        ++line_number_;
        if (!text.empty() && text[0] == ';') {
            continue;
        }
        ++walk_.counters.nodes_read;
        if (split != NodelistSplit::complete) {
            fail_at_line(split_failure(text));
        }
        if (std::optional<std::string> fault = number_fault(line.fields.texts[FIELD_NUMBER], line.number)) {
            fail_at_line(*fault);
        }
        if (use_ == NodeCursorUse::walk) {
            // No field holds a NUL byte (it ends the field), so the field is
            // its C text. The name keeps its room from line to line.
            const std::string_view sysop = line.fields.texts[FIELD_SYSOP];
            line.sysop_name.resize(sysop.size());
            std::transform(sysop.begin(), sysop.end(), line.sysop_name.begin(),
                           [](char c) { return c == '_' ? ' ' : c; });
        }

        const Keyword keyword = keyword_of(line.fields.texts[FIELD_KEYWORD]);
        if (keyword == Keyword::point) {
            continue;
        }
        line.left_out = left_out_by_keyword(walk_.settings, keyword);
        line.zone_line = keyword == Keyword::zone;
        line.net_line = line.zone_line || keyword == Keyword::region || keyword == Keyword::host;
        line.hub_line = keyword == Keyword::hub;
        ++entries_read_;
        return true;
    }
    if (file_->failed()) {
        // A segment that cannot be read to its end would silently leave
        // its remaining nodes without a message.
        walk_.reporter.fatal(ERROR_READING_NODELIST,
                             format("%s cannot be read past line %d: %s.", path_.c_str(), line_number_,
                                    failed_read_text(file_->failure_reason()).c_str()));
    }
    return false;
}

void NodeCursor::fail_at_line(std::string_view what) const {
    walk_.reporter.fatal(ERROR_READING_NODELIST,
                         format("%s line %d: %s.", path_.c_str(), line_number_, std::string(what).c_str()));
}

bool NodeCursor::next() {
    do {
        if (!read_entry()) {
            return false;
        }
        if (line_.left_out) {
            // It would have been the node of its number in the current net.
            note_outcome(walk_.ledger, {address_.zone, address_.net, line_.number}, *line_.left_out);
        }
    } while (line_.left_out);
    if (line_.zone_line) {
        address_.zone = line_.number;
    }
    if (line_.net_line) {
        address_.net = line_.number;
        address_.node = 0;
    } else {
        address_.node = line_.number;
    }
    return true;
}

}  // namespace tallyrun
