#pragma once

namespace tallyrun {

// The attention signal of the operator prompt. A tone must never fail the
// run: implementations swallow their own errors.
class Tone {
public:
    virtual ~Tone() = default;
    virtual void tone_on(int hertz) = 0;
    virtual void tone_off() = 0;
    // Waits the given number of milliseconds (while a tone sounds).
    virtual void delay_ms(int milliseconds) = 0;
};

}  // namespace tallyrun
