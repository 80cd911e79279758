#include "platform/console.h"

namespace tallyrun {

StdoutConsole::StdoutConsole(int descriptor, Holding holding)
    : descriptor_(descriptor), holds_back_(holding == Holding::unless_terminal && !is_terminal(descriptor)) {
    if (holds_back_) {
        held_.reserve(HOLD_CAPACITY);
    }
}

StdoutConsole::~StdoutConsole() { flush(); }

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
}

void StdoutConsole::flush() {
    put(held_);
    held_.clear();
}

}  // namespace tallyrun
