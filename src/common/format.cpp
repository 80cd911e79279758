#include "common/format.h"

#include <cstdarg>
#include <cstdio>

namespace tallyrun {

std::string format(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    va_list copy;
    va_copy(copy, args);
    // Nearly every text fits the buffer and is formatted once; a longer one
    // is formatted again into a string of its length.
    char buffer[256];
    int length = std::vsnprintf(buffer, sizeof buffer, pattern, args);
    std::string text;
    if (length > 0 && static_cast<std::size_t>(length) < sizeof buffer) {
        text.assign(buffer, static_cast<std::size_t>(length));
    } else if (length > 0) {
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), pattern, copy);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(copy);
    va_end(args);
    return text;
}

}  // namespace tallyrun
