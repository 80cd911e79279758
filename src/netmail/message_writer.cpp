#include "netmail/message_writer.h"

#include "run/run_state.h"

namespace tallyrun {

// Placeholder until the message writer lands.
int next_message_number(RunState&) { return 0; }

void begin_message(RunState&, std::string_view, std::uint16_t, std::uint16_t, std::uint16_t,
                   MessageKind, const std::string&, SegmentFileDate&) {}

void write_message_text(RunState&, std::string_view) {}

void finish_message(RunState&, std::string_view, MessageKind, const SegmentFileDate&) {}

}  // namespace tallyrun
