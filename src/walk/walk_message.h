#pragma once

// One message of a nodelist walk, from its start to its report line.

#include <string>
#include <type_traits>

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

// What writes a message's lines into it and answers the points they show:
// the walk's callable, referred to rather than copied, so that handing it
// over costs no allocation however much it captures. Null, or an empty
// function, writes nothing. It must outlive the call it is passed to.
class WriteLines {
public:
    WriteLines(std::nullptr_t) {}  // NOLINT: null writes nothing
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, WriteLines>>>
    WriteLines(F&& write) {  // NOLINT: passed on as the walks pass lambdas
        if constexpr (std::is_constructible_v<bool, F&>) {
            if (!static_cast<bool>(write)) {
                return;
            }
        }
        object_ = const_cast<void*>(static_cast<const void*>(&write));
        call_ = [](void* object) { return (*static_cast<std::remove_reference_t<F>*>(object))(); };
    }
    explicit operator bool() const { return call_ != nullptr; }
    int operator()() const { return call_(object_); }

private:
    void* object_ = nullptr;
    int (*call_)(void*) = nullptr;
};

// Sends the message and reports it: begins it as the counters'
// message_number, lets write_lines (if any) write the walk's lines into it
// and return the points they show, finishes it, reports its line
// (compose_report_line with the number the message got, then the count
// part) at level 0 and moves message_number past that number. Errors as
// begin_message and finish_message (10, fatal) and those of write_lines.
void send_walk_message(const WalkContext& walk, const WalkMessage& message, WriteLines write_lines);

// The line a run that ends with an error after some messages shows before
// "Processing aborted.": which messages it wrote. "" when it wrote none.
std::string written_messages_note(const RunCounters& counters);

}  // namespace tallyrun
