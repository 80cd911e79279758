#include <conio.h>
#include <io.h>

#include "platform/terminal.h"
#include "platform/windows_api.h"

// The keyboard and the tone on the Windows console. The console hands keys
// one at a time without echo through the C library's _kbhit() and _getch(),
// Enter as a carriage return (13), so no mode needs to be changed and given
// back. A key of two codes (a cursor or function key, 0 or 224 first) comes
// as its first code; the second is dropped. Input that is no console (a
// file or pipe) gives its bytes as keys, as on POSIX.
namespace tallyrun {
namespace {

bool pipe_has_input(HANDLE input) {
    DWORD available = 0;
    if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) {
        return true;  // the writer has gone: the end is there to be read
    }
    return available > 0;
}

}  // namespace

TerminalKeyboard::TerminalKeyboard(int fd) : fd_(fd) {}

TerminalKeyboard::~TerminalKeyboard() { leave_key_mode(); }

void TerminalKeyboard::enter_key_mode() { key_mode_ = _isatty(fd_) != 0; }

void TerminalKeyboard::leave_key_mode() { key_mode_ = false; }

bool TerminalKeyboard::key_waiting() {
    enter_key_mode();
    if (key_mode_) {
        return _kbhit() != 0;
    }
    HANDLE input = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
    if (input == INVALID_HANDLE_VALUE) {
        return true;  // read_key() answers the end at once
    }
    return GetFileType(input) != FILE_TYPE_PIPE || pipe_has_input(input);
}

int TerminalKeyboard::read_key() {
    enter_key_mode();
    if (key_mode_) {
        const int key = _getch();
        if (key == 0 || key == 224) {
            (void)_getch();
        }
        leave_key_mode();
        return key & 0xFF;
    }
    unsigned char c = 0;
    return _read(fd_, &c, 1) == 1 ? c : -1;
}

// The console's own sound: Beep() plays the tone for as long as the
// delay lasts. Without a console window nothing sounds.
TerminalTone::TerminalTone() : fd_(-1), owns_fd_(true) {}

TerminalTone::TerminalTone(int fd) : fd_(fd), owns_fd_(false) {}

TerminalTone::~TerminalTone() { tone_off(); }

void TerminalTone::find_sound() {
    if (sound_ != Sound::unknown) {
        return;
    }
    const bool console = owns_fd_ ? GetConsoleWindow() != nullptr : _isatty(fd_) != 0;
    sound_ = console ? Sound::speaker : Sound::none;
}

void TerminalTone::tone_on(int hertz) {
    find_sound();
    sounding_ = true;
    hertz_ = hertz;
}

void TerminalTone::tone_off() { sounding_ = false; }

void TerminalTone::delay_ms(int milliseconds) {
    if (milliseconds <= 0) {
        return;
    }
    // Beep() takes 37 to 32767 Hz and returns when the tone has ended.
    if (sounding_ && sound_ == Sound::speaker && hertz_ >= 37 && hertz_ <= 32767 &&
        Beep(static_cast<DWORD>(hertz_), static_cast<DWORD>(milliseconds))) {
        return;
    }
    Sleep(static_cast<DWORD>(milliseconds));
}

}  // namespace tallyrun
