#pragma once

// One message of a nodelist walk, from its start to its report line.

#include <functional>
#include <string>

#include "message/message_writer.h"
#include "message/segment_file_date.h"
#include "walk/run_counters.h"
#include "walk/walk_context.h"

namespace tallyrun {

// How the report line of a message ends.
enum class ReportedCount {
    points,     // "%3d points.\n" with the points the message shows
    no_points,  // " No points.\n": the pointlist walk's no-points message
};

// The message that a walk sends to one node.
struct WalkMessage {
    WalkMessage(const Recipient& recipient, MessageKind message_kind) : to(recipient), kind(message_kind) {}

    Recipient to;
    MessageKind kind;
    // The point segment file that the message quotes or names (subject %L
    // and %l, body %6); empty and not taken in pointlist mode.
    std::string segment_file_name;
    SegmentFileDate date;
    ReportedCount count = ReportedCount::points;
};

// Sends the message and reports it: begins it as the counters'
// message_number, lets write_lines (if any) write the walk's lines into it
// and return the points they show, finishes it, reports its line
// (compose_report_line with the number the message got, then the count
// part) at level 0 and moves message_number past that number. Errors as
// begin_message and finish_message (10, fatal) and those of write_lines.
void send_walk_message(const WalkContext& walk, const WalkMessage& message, const std::function<int()>& write_lines);

// The line a run that ends with an error after some messages shows before
// "Processing aborted.": which messages it wrote. "" when it wrote none.
std::string written_messages_note(const RunCounters& counters);

}  // namespace tallyrun
