#pragma once

#include "platform/console.h"
#include "platform/tone.h"

namespace tallyrun {

// The keyboard of the controlling terminal, or the bytes of standard input
// when it is not a terminal (so a script can answer the prompt).
class TerminalKeyboard final : public Keyboard {
public:
    bool key_waiting() override;
    int read_key() override;
};

// The attention signal: the terminal bell, rung once per tone; the delay is
// real time. Errors are ignored.
class TerminalTone final : public Tone {
public:
    void tone_on(int hertz) override;
    void tone_off() override;
    void delay_ms(int milliseconds) override;
};

}  // namespace tallyrun
