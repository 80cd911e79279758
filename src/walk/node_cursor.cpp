#include "walk/node_cursor.h"

#include <algorithm>

#include "common/number_scan.h"
#include "common/reporter.h"
#include "config/settings.h"
#include "platform/dos_file_name.h"
#include "platform/dos_wildcard.h"
#include "platform/text_file.h"

namespace tallyrun {
namespace {

// The C text of a field: a NUL byte of a hostile line ends it there, as it
// would end it in every message and report it goes into.
std::string_view c_text(std::string_view text) { return text.substr(0, text.find('\0')); }

// Which Down and Hold lines the settings leave out.
std::optional<NodeOutcome> left_out_by_keyword(const Settings& settings, std::string_view keyword) {
    if (equal_ignoring_case(keyword, "DOWN") && !settings.include_down) {
        return NodeOutcome::down_left_out;
    }
    if (equal_ignoring_case(keyword, "HOLD") && !settings.include_hold) {
        return NodeOutcome::hold_left_out;
    }
    return std::nullopt;
}

}  // namespace

NodeCursor::NodeCursor(const WalkContext& walk, const std::string& path)
    : walk_(walk), address_{walk.settings.walk_zone, 0, 0} {
    OpenedText opened = open_text_file(walk.files, find_dos_file(walk.files, path));
    if (opened.status != FileStatus::ok) {
        walk_.reporter.fatal(ERROR_OPENING_NODELIST);
    }
    file_ = std::move(opened.file);
    // Read with its CRs dropped, such a segment is one line, its first
    // node with the others' fields glued on.
    if (file_->lines_end_in_cr_alone()) {
        walk_.reporter.fatal(ERROR_READING_NODELIST, cr_line_ends_text(path));
    }
}

NodeCursor::~NodeCursor() = default;

bool NodeCursor::read_entry() {
    NodeLine& line = line_;
    while (read_text_line(*file_, text_)) {
        if (text_[0] == ';') {
            continue;
        }
        ++walk_.counters.nodes_read;
        if (split_nodelist_line(text_, line.fields) != NodelistSplit::complete) {
            walk_.reporter.fatal(ERROR_READING_NODELIST);
        }
        std::size_t pos = 0;
        if (std::optional<std::uint32_t> value = scan_unsigned(line.fields.texts[FIELD_NUMBER], pos)) {
            number_ = static_cast<std::uint16_t>(*value);
        }
        line.number = number_;
        line.sysop_name.assign(c_text(line.fields.texts[FIELD_SYSOP]));  // keeps its room from line to line
        std::replace(line.sysop_name.begin(), line.sysop_name.end(), '_', ' ');

        const std::string_view keyword = line.fields.texts[FIELD_KEYWORD];
        if (equal_ignoring_case(keyword, "POINT")) {
            continue;
        }
        line.left_out = left_out_by_keyword(walk_.settings, keyword);
        line.zone_line = equal_ignoring_case(keyword, "ZONE");
        line.net_line = line.zone_line || equal_ignoring_case(keyword, "REGION") ||
                        equal_ignoring_case(keyword, "HOST");
        line.hub_line = equal_ignoring_case(keyword, "HUB");
        return true;
    }
    if (file_->failed()) {
        // A segment that cannot be read to its end would silently leave
        // its remaining nodes without a message.
        walk_.reporter.fatal(ERROR_READING_NODELIST);
    }
    return false;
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
