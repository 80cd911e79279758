/*
 * Declares read_settings, which hands back the settings as one string.
 */
#pragma once

#include <string>

namespace demo {
std::string read_settings();
}
