#pragma once

#include <cstdlib>
#include <string>

#include "platform/settings_file.h"

namespace demo {
// <cstdlib> for its numbers; a name that only holds a banned one is no call.
inline long number_of(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }
inline int file_system_getenv_count = 0;
}
