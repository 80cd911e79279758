/*
 * Reads process environment variables through std::getenv, copying the text so that the result
 * outlives later changes.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace tallyrun {

std::optional<std::string> RealEnvironment::get(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

}  // namespace tallyrun
