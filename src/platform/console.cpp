#include "platform/console.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace tallyrun {

bool is_terminal(int descriptor) { return isatty(descriptor) == 1; }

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

void StdoutConsole::put(std::string_view text) {
    while (!gone_ && !text.empty()) {
        const std::size_t size = std::min<std::size_t>(text.size(), SSIZE_MAX);
        ssize_t written = ::write(descriptor_, text.data(), size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // The reader has gone (a pipe closed early) or the output file
            // cannot take more: the run goes on without its console.
            gone_ = true;
            break;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace tallyrun
