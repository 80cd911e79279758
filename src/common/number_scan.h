#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tallyrun {

// Reads an unsigned decimal number the way the C library's "%u" conversion
// does: leading white space is skipped, an optional sign is taken, then at
// least one digit. The value wraps modulo 2^32 (a '-' negates it). On
// success pos moves behind the last digit; without a digit nothing is read
// and pos stays.
std::optional<std::uint32_t> scan_unsigned(std::string_view text, std::size_t& pos);

// The same for "%d": a signed 32-bit value (wrapping).
std::optional<std::int32_t> scan_signed(std::string_view text, std::size_t& pos);

}  // namespace tallyrun
