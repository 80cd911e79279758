#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace tallyrun {

// The state of the stored-message writer for the whole run.
struct MessageWriter {
    std::FILE* current_message = nullptr;
    std::size_t body_position = 0;
    std::uint32_t msgid_serial = 1;
};

}  // namespace tallyrun
