#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/console.h"

namespace tallyrun {

bool is_terminal(int descriptor) { return isatty(descriptor) == 1; }

void StdoutConsole::put(std::string_view text) {
    if (terminal_ && !text.empty()) {
        written_at_ms_ = clock_ms();
    }
    while (!gone_ && !text.empty()) {
        const std::size_t size = std::min<std::size_t>(text.size(), SSIZE_MAX);
        ssize_t written = ::write(descriptor_, text.data(), size);
        ++writes_made_;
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
