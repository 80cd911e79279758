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

namespace tallyrun {

// A text that is nothing but min_digits to max_digits decimal digits (no
// sign, no blank): its value, or nullopt. max_digits is at most 19, so the
// value always fits.
std::optional<std::uint64_t> parse_decimal_digits(std::string_view text, std::size_t min_digits,
                                                  std::size_t max_digits);

// The same for hexadecimal digits in either case, at most 8 of them: a
// 32-bit number as MSGID serials and the serial store write it.
std::optional<std::uint32_t> parse_hex_digits(std::string_view text, std::size_t min_digits, std::size_t max_digits);

}  // namespace tallyrun
