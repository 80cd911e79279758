/*
 * Formats printf-style text in two passes, one to measure and one to write; a failed or empty
 * result gives an empty string.
 */
#include "run/format.h"

#include <cstdarg>
#include <cstdio>

namespace tallyrun {

std::string format(const char* pattern, ...) {
    va_list args;
    va_start(args, pattern);
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, pattern, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        // Room for the terminating zero, cut off again below: "42" takes 3 bytes, then 2.
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), pattern, args);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(args);
    return text;
}

}  // namespace tallyrun
