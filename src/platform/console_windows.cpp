#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/console.h"

namespace tallyrun {
namespace {

// What is written at most at once: _write() takes an unsigned int.
constexpr std::size_t WRITE_MAX = 1u << 20;

// Writes every byte to the descriptor, in binary mode, so that no line end
// is changed on the way; false once a write fails.
bool write_all(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t size = std::min(bytes.size(), WRITE_MAX);
        const int written = _write(descriptor, bytes.data(), static_cast<unsigned>(size));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

bool is_terminal(int descriptor) { return _isatty(descriptor) != 0; }

// A line of the console ends in CR LF on Windows, on the console itself and
// in a file or pipe it is redirected to, as every Windows program's output
// does; the run's texts end their lines in LF alone, which is translated
// here and nowhere else. Messages, lists and the log keep their bytes.
void StdoutConsole::put(std::string_view text) {
    if (terminal_ && !text.empty()) {
        written_at_ms_ = clock_ms();
    }
    if (!gone_ && !text.empty()) {
        ++writes_made_;
    }
    _setmode(descriptor_, _O_BINARY);
    std::string lines;
    lines.reserve(text.size() + text.size() / 32 + 2);
    for (char c : text) {
        if (c == '\n') {
            lines += '\r';
        }
        lines += c;
    }
    if (!gone_ && !lines.empty() && !write_all(descriptor_, lines)) {
        // The reader has gone (a pipe closed early) or the output file
        // cannot take more: the run goes on without its console.
        gone_ = true;
    }
}

}  // namespace tallyrun
