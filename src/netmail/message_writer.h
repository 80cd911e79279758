#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace tallyrun {

struct RunState;

// Which body text and subject a message gets.
enum MessageKind { NO_POINTS_MESSAGE = 0, POINTS_MESSAGE = 1 };

// The file date of a node's point segment file in the DOS layout: the date
// word holds the day in bits 0-4, the month in bits 5-8 and the year less
// 1980 in bits 9-15. taken is false where no file date was read.
struct SegmentFileDate {
    std::uint16_t time = 0;
    std::uint16_t date = 0;
    bool taken = false;
};

// The state of the stored-message writer for the whole run. At most one
// message is open at a time, between begin_message and finish_message.
struct MessageWriter {
    std::FILE* current_message = nullptr;
    std::string temporary_path;  // where the open message is written
    std::size_t body_position = 0;
    std::uint32_t msgid_serial = 1;
};

// 1 plus the highest numbered message (one to three digits, extension MSG
// in any letter case) in the netmail directory; below 1 when none is usable.
int next_message_number(RunState& run);

// Starts the message numbered run.counters.message_number to the node:
// header, kludge lines and the body text up to its split mark. For a points
// message with a segment file name, that file's date goes into date.
// Errors 14 and 10 are fatal.
void begin_message(RunState& run, std::string_view to_name, std::uint16_t zone, std::uint16_t net,
                   std::uint16_t node, MessageKind kind, const std::string& segment_file_name,
                   SegmentFileDate& date);

// Bytes of the walk (point lines, a quoted segment file) into the open
// message.
void write_message_text(RunState& run, std::string_view text);

// Writes the rest of the body text and the closing NUL and gives the
// message its number. run.counters.message_number then holds the number
// actually used. Error 10 (fatal) when the message cannot be completed.
void finish_message(RunState& run, std::string_view to_name, MessageKind kind,
                    const SegmentFileDate& date);

}  // namespace tallyrun
