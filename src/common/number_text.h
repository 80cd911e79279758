#pragma once

// Numbers written into a text the way the system's printf conversions
// write them, appended straight to the text: the report line, the header's
// date, the kludges and the subject are made for every message, and a
// format pass for each of their numbers cost more than all the rest of
// making the message.

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/ftn_address.h"

namespace tallyrun {

// "%0*u" and "%u": value in decimal, with leading zeros up to min_digits
// (0 or less: none).
void append_unsigned(std::string& out, std::uint64_t value, int min_digits = 0);

// "%0*d" and "%d": value in decimal, a '-' in front when negative, with
// zeros between sign and digits until the whole takes min_width characters.
void append_zero_padded(std::string& out, std::int64_t value, int min_width = 0);

// "%*d": value in decimal as "%d" writes it, with blanks in front until the
// whole takes min_width characters.
void append_blank_padded(std::string& out, std::int64_t value, int min_width);

// "%04x" of a 16-bit value: exactly four lower-case hexadecimal digits.
void append_hex4(std::string& out, std::uint16_t value);

// "%08x" of a 32-bit value: exactly eight lower-case hexadecimal digits.
void append_hex8(std::string& out, std::uint32_t value);

// "%u:%u/%u": a node's address as the report lines, point lines and
// kludges write it.
void append_node_address(std::string& out, const NodeAddress& address);

// The same texts written into a buffer of the caller's, for the lines of a
// message that are put together whole and appended in one step: each
// writes at `at` and returns the end of what it wrote, which takes at most
// the size named beside it. put_node_address may write bytes of no meaning
// after that end, within the NODE_ADDRESS_TEXT_MAX bytes from `at`.
constexpr std::size_t DECIMAL_32_MAX = 10;                     // "%u" of a 32-bit value
constexpr std::size_t DECIMAL_64_MAX = 20;                     // "%d" of a 64-bit value
constexpr std::size_t NODE_ADDRESS_TEXT_MAX = 3 * 5 + 2;       // "%u:%u/%u"
char* put_decimal(char* at, std::uint32_t value);              // "%u"
char* put_zero_padded(char* at, std::int64_t value, int min_width);   // "%0*d", max(min_width, 20)
char* put_blank_padded(char* at, std::int64_t value, int min_width);  // "%*d", max(min_width, 20)
char* put_hex8(char* at, std::uint32_t value);                 // "%08x", 8 bytes
char* put_node_address(char* at, const NodeAddress& address);  // "%u:%u/%u"

}  // namespace tallyrun
