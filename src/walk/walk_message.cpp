#include "walk/walk_message.h"

#include "common/format.h"
#include "common/number_text.h"
#include "common/reporter.h"
#include "common/text_room.h"
#include "config/settings.h"
#include "message/round_record.h"
#include "walk/walk_common.h"

namespace tallyrun {

namespace {

// The text of the report lines, its room kept from message to message: the
// program runs one walk at a time, in one thread.
std::string& report_text() {
    static std::string text;
    return text;
}

}  // namespace

void send_walk_message(const WalkContext& walk, const WalkMessage& message, WriteLines write_lines) {
    RunCounters& counters = walk.counters;
    const Recipient& to = message.to;
    if (walk.planned != nullptr) {
        walk.planned->push_back(to.address);
        return;
    }
    walk.writer.begin_message(counters.message_number, to, message.kind, message.segment_file_name, message.date);
    const int points = write_lines ? write_lines() : 0;
    // The number can differ from the one begun with when another program
    // took that one meanwhile; the report names the file as written.
    counters.message_number = walk.writer.finish_message(message.kind, message.date);
    if (counters.messages_written++ == 0) {
        counters.first_message_written = counters.message_number;
    }
    counters.last_message_written = counters.message_number;
    if (walk.round_record != nullptr) {
        walk.round_record->note_published(counters.message_number, to, message.kind, points,
                                          walk.writer.last_message_id());
    }
    std::string& line = report_text();
    line.clear();
    append_report_line(line, counters.message_number, to.name, to.address);
    if (message.count == ReportedCount::no_points) {
        line += " No points.\n";
    } else {
        constexpr std::string_view POINTS = " points.\n";
        char* at = open_room(line, DECIMAL_64_MAX + POINTS.size());
        at = put_blank_padded(at, points, 3);
        close_room(line, put_text(at, POINTS));
    }
    walk.reporter.report_line(line, LEVEL_PROGRESS);
    ++counters.message_number;
}

std::string written_messages_note(const RunCounters& counters) {
    if (counters.messages_written == 0) {
        return {};
    }
    std::string note = "Written before the run ended: ";
    if (counters.messages_written == 1) {
        note += format("1 message, %d.MSG", counters.first_message_written);
    } else {
        note += format("%d messages, %d.MSG to %d.MSG", counters.messages_written, counters.first_message_written,
                       counters.last_message_written);
    }
    note += " (their lines are above); tallyrun --resume, with the same settings, mails the nodes not mailed yet.";
    return note;
}

}  // namespace tallyrun
