#pragma once

#include <string>

namespace tallyrun {

// printf-style formatting into a string; the system's fixed texts are
// printf formats, so they are kept exactly as they are written.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tallyrun
