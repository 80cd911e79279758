#pragma once

#include "platform/console.h"
#include "platform/tone.h"

namespace tallyrun {

// The operator's keyboard on standard input (or on the descriptor given,
// which stays the caller's). What follows is the POSIX terminal's way;
// the Windows console takes keys one at a time without echo as it is, and
// gives Enter as 13 (terminal_windows.cpp).
//
// When the input is a terminal, keys are taken one at a time, without
// waiting for Enter, without the terminal's own echo (the prompt echoes
// the key itself) and as typed, so that Enter comes as a carriage return
// (13), not as a line feed. The terminal is switched to that mode at the
// first look for a key, and back to its former mode after the key has been
// read, when the keyboard goes away, at exit, and when Ctrl-C, a hang-up or
// a termination signal ends the program (the signal then takes its usual
// course). What is left unread of a key (the rest of a cursor key's
// sequence) is dropped then, so that it does not reach the shell. On a
// stop (Ctrl-Z) the terminal gets its former mode until the program goes on.
//
// When the input is not a terminal, its bytes are the keys, so that a
// script can answer; at its end read_key() answers -1 at once.
class TerminalKeyboard final : public Keyboard {
public:
    explicit TerminalKeyboard(int fd = 0);
    ~TerminalKeyboard() override;
    TerminalKeyboard(const TerminalKeyboard&) = delete;
    TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;

    // True when a key, or the end of the input, can be read without waiting.
    bool key_waiting() override;
    // One byte of the input (0 to 255), waiting for it when none is there;
    // -1 at the end of the input or on a read error.
    int read_key() override;

private:
    void enter_key_mode();
    void leave_key_mode();

    int fd_;
    bool key_mode_ = false;
};

// The attention signal. On Windows the console's Beep() sounds the tone
// while the delay lasts. On a Linux virtual console the speaker sounds (each
// tone limited to one second by the kernel, so it can never stay on);
// where the kernel refuses that, or on any other terminal, the terminal
// bell rings once as each signal begins. Without a terminal nothing
// sounds. Errors are ignored: a tone never fails the run.
class TerminalTone final : public Tone {
public:
    // The controlling terminal, opened when the first tone is wanted.
    TerminalTone();
    // The terminal on the given descriptor, which stays the caller's.
    explicit TerminalTone(int fd);
    ~TerminalTone() override;
    TerminalTone(const TerminalTone&) = delete;
    TerminalTone& operator=(const TerminalTone&) = delete;

    void tone_on(int hertz) override;
    void tone_off() override;
    // Waits in real time.
    void delay_ms(int milliseconds) override;

private:
    enum class Sound { unknown, speaker, bell, none };
    void find_sound();

    int fd_;
    bool owns_fd_;
    Sound sound_ = Sound::unknown;
    bool sounding_ = false;
    int hertz_ = 0;  // of the tone that sounds
};

}  // namespace tallyrun
