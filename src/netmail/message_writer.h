#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "netmail/message_file.h"
#include "netmail/message_number.h"
#include "netmail/segment_file_date.h"
#include "netmail/taken_numbers.h"

namespace tallyrun {

struct RunState;

// Which body text and subject a message gets.
enum MessageKind { NO_POINTS_MESSAGE = 0, POINTS_MESSAGE = 1 };

// The state of the stored-message writer for the whole run. At most one
// message is open at a time, between begin_message and finish_message; one
// still open when the run ends (a fatal error) is removed with its writer.
struct MessageWriter {
    MessageFile current_message;
    std::size_t body_position = 0;
    std::uint32_t msgid_serial = 1;
    TakenNumbers taken_numbers;  // which numbers the netmail directory holds
};

// Starts the message numbered run.counters.message_number to the node:
// header, kludge lines and the body text up to its split mark, written to a
// message file that no tosser sees yet. For a points message with a segment
// file name, that file's date goes into date. Errors 14 and 10 are fatal.
void begin_message(RunState& run, std::string_view to_name, std::uint16_t zone, std::uint16_t net,
                   std::uint16_t node, MessageKind kind, const std::string& segment_file_name,
                   SegmentFileDate& date);

// Bytes of the walk (point lines, a quoted segment file) into the open
// message. Error 10 (fatal) when they cannot be written.
void write_message_text(RunState& run, std::string_view text);

// Writes the rest of the body text and the closing NUL and gives the
// message its number: run.counters.message_number, or the next free one
// when that is taken (an existing file is never replaced).
// run.counters.message_number then holds the number actually used. Error
// 10 (fatal) when the message cannot be completed; nothing is left behind.
void finish_message(RunState& run, std::string_view to_name, MessageKind kind,
                    const SegmentFileDate& date);

}  // namespace tallyrun
