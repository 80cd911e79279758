/*
 * Takes keys as single bytes from standard input and sounds a tone as the terminal's bell, keeping
 * no state between calls.
 */
#include "platform/terminal.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

namespace tallyrun {

bool TerminalKeyboard::key_waiting() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, 0) > 0 && (input.revents & (POLLIN | POLLHUP)) != 0;
}

int TerminalKeyboard::read_key() {
    // Unsigned, so that byte 255 stays distinct from the -1 for end or error.
    unsigned char c = 0;
    ssize_t got = read(STDIN_FILENO, &c, 1);
    return got == 1 ? c : -1;
}

void TerminalTone::tone_on(int) {
    ssize_t ignored = write(STDOUT_FILENO, "\a", 1);
    (void)ignored;
}

void TerminalTone::tone_off() {}

void TerminalTone::delay_ms(int milliseconds) {
    timespec wait{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal leaves the unslept rest in wait, so the next round sleeps only that.
    while (nanosleep(&wait, &wait) != 0) {
    }
}

}  // namespace tallyrun
