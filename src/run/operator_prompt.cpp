#include "run/operator_prompt.h"

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace tallyrun {
namespace {

// The time base lies this far back, so that the first signal sounds as
// soon as the clock has moved on by one second.
constexpr std::int64_t TIME_BASE_BACK_SECONDS = 15;
constexpr std::int64_t SIGNAL_REPEAT_SECONDS = 16;
constexpr int SIGNAL_HERTZ[] = {600, 800, 1000};
constexpr int SIGNAL_TONE_MS = 300;
// Between two looks at the keyboard the wait rests this long, so that it
// does not keep a processor busy for minutes; a key is still noticed at
// once to the eye.
constexpr int POLL_PAUSE_MS = 10;

// Switches the speaker off when the wait is left while a tone sounds.
class SpeakerGuard {
public:
    explicit SpeakerGuard(Tone& tone) : tone_(tone) {}
    ~SpeakerGuard() {
        if (sounding_) {
            tone_.tone_off();
        }
    }
    SpeakerGuard(const SpeakerGuard&) = delete;
    SpeakerGuard& operator=(const SpeakerGuard&) = delete;

    void on(int hertz) {
        sounding_ = true;
        tone_.tone_on(hertz);
    }
    void off() {
        tone_.tone_off();
        sounding_ = false;
    }

private:
    Tone& tone_;
    bool sounding_ = false;
};

// The rising three-tone signal. True when a key came during a tone: the
// rest of the signal is then not played and the speaker is left on, for
// the caller to switch off before it reads the key.
bool play_signal(SpeakerGuard& speaker, Tone& tone, Keyboard& keyboard) {
    for (int hertz : SIGNAL_HERTZ) {
        speaker.on(hertz);
        tone.delay_ms(SIGNAL_TONE_MS);
        if (hertz != SIGNAL_HERTZ[2] && keyboard.key_waiting()) {
            return true;
        }
    }
    speaker.off();
    return false;
}

// Printable keys are shown as typed; a control code (Enter, Esc, the first
// code of a cursor key) would act on the terminal instead, so it is not.
bool shows_as_typed(int key) { return key >= 0x20 && key < 0x7F; }

}  // namespace

int wait_for_key(Platform& platform, int timeout_seconds) {
    Keyboard& keyboard = platform.keyboard;
    Tone& tone = platform.tone;
    const std::int64_t time_base = platform.clock.now_seconds() - TIME_BASE_BACK_SECONDS;
    std::int64_t last_signal = time_base;
    SpeakerGuard speaker(tone);
    // The operator must see the question that the key answers.
    platform.console.flush();

    while (!keyboard.key_waiting()) {
        std::int64_t now = platform.clock.now_seconds();
        if (now - time_base > timeout_seconds) {
            return 0;
        }
        if (now - last_signal >= SIGNAL_REPEAT_SECONDS) {
            if (play_signal(speaker, tone, keyboard)) {
                break;
            }
            last_signal = now;
        } else {
            tone.delay_ms(POLL_PAUSE_MS);
        }
    }
    speaker.off();

    int key = keyboard.read_key();
    if (key < 0) {
        return 0;  // the input has ended: no key can come, as after the time-out
    }
    key &= 0xFF;
    if (shows_as_typed(key)) {
        platform.console.write(std::string(1, static_cast<char>(key)));
    }
    return key;
}

}  // namespace tallyrun
