#include <linux/kd.h>
#include <sys/ioctl.h>

#include "platform/speaker_posix.h"

namespace tallyrun::speaker {
namespace {

// The speaker's clock on a PC, from which the kernel derives a tone.
constexpr int SPEAKER_CLOCK_HZ = 1193180;

}  // namespace

bool present(int descriptor) {
    char keyboard_type = 0;
    return ioctl(descriptor, KDGKBTYPE, &keyboard_type) == 0;  // only a virtual console answers this
}

bool sound(int descriptor, int hertz, unsigned limit_ms) {
    unsigned long count = static_cast<unsigned long>(SPEAKER_CLOCK_HZ / hertz) & 0xFFFF;
    return ioctl(descriptor, KDMKTONE, (limit_ms << 16) | count) == 0;
}

void silence(int descriptor) { ioctl(descriptor, KDMKTONE, 0); }

}  // namespace tallyrun::speaker
