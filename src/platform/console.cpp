#include "platform/console.h"

#include <chrono>

namespace tallyrun {

std::int64_t console_clock_ms(void*) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

StdoutConsole::StdoutConsole(int descriptor, Holding holding, Milliseconds now_ms, void* now_context)
    : descriptor_(descriptor),
      holds_back_(holding == Holding::in_blocks && !is_terminal(descriptor)),
      terminal_(holding == Holding::in_blocks && is_terminal(descriptor)),
      now_ms_(now_ms != nullptr ? now_ms : console_clock_ms),
      now_context_(now_context) {
    if (holds_back_) {
        held_.reserve(HOLD_CAPACITY);
    }
}

StdoutConsole::~StdoutConsole() { flush(); }

void StdoutConsole::hold_on_terminal() {
    if (terminal_ && !holds_back_) {
        holds_back_ = true;
        held_.reserve(HOLD_CAPACITY);
    }
}

std::int64_t StdoutConsole::clock_ms() const { return now_ms_(now_context_); }

void StdoutConsole::write(std::string_view text) {
    if (!holds_back_) {
        put(text);
        return;
    }
    if (held_.size() + text.size() > HOLD_CAPACITY) {
        flush();
    }
    if (text.size() >= HOLD_CAPACITY) {
        put(text);  // nothing to gain from copying it first
        return;
    }
    if (!gone_) {
        held_.append(text);
    }
    if (terminal_ && clock_ms() - written_at_ms_ >= TERMINAL_INTERVAL_MS) {
        flush();
    }
}

void StdoutConsole::flush() {
    if (held_.empty()) {
        return;
    }
    put(held_);
    held_.clear();
}

}  // namespace tallyrun
