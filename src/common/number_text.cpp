#include "common/number_text.h"

#include <cstring>

namespace tallyrun {
namespace {

// The two digits of every value below 100, looked up a pair at a time:
// the numbers of a report line, a record line and a date are written for
// every message, and a division per digit was most of their cost.
constexpr char DIGIT_PAIRS[] =
    "0001020304050607080910111213141516171819"
    "2021222324252627282930313233343536373839"
    "4041424344454647484950515253545556575859"
    "6061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of value, most significant first, at the end of a
// buffer of DIGITS_MAX; returns where they start.
constexpr int DIGITS_MAX = 20;  // of the largest 64-bit value

char* decimal_digits(std::uint64_t value, char (&buffer)[DIGITS_MAX]) {
    char* start = buffer + DIGITS_MAX;
    while (value >= 100) {
        const std::uint64_t pair = value % 100 * 2;
        value /= 100;
        *--start = DIGIT_PAIRS[pair + 1];
        *--start = DIGIT_PAIRS[pair];
    }
    if (value >= 10) {
        const std::uint64_t pair = value * 2;
        *--start = DIGIT_PAIRS[pair + 1];
        *--start = DIGIT_PAIRS[pair];
    } else {
        *--start = static_cast<char>('0' + value);
    }
    return start;
}

std::uint64_t magnitude(std::int64_t value) {
    // Negated as unsigned, so the lowest value has its magnitude too.
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// The whole text is put together first and appended in one step.
void append_digits(std::string& out, std::uint64_t value, bool negative, int min_width, char fill) {
    char buffer[DIGITS_MAX];
    const char* start = decimal_digits(value, buffer);
    const std::size_t digits = static_cast<std::size_t>(buffer + DIGITS_MAX - start);
    const int length = static_cast<int>(digits) + (negative ? 1 : 0);
    if (min_width <= length) {
        if (negative) {
            out += '-';
        }
        out.append(start, digits);
        return;
    }
    const std::size_t padding = static_cast<std::size_t>(min_width - length);
    if (fill == ' ') {
        out.append(padding, ' ');
    }
    if (negative) {
        out += '-';
    }
    if (fill == '0') {
        out.append(padding, '0');
    }
    out.append(start, digits);
}

}  // namespace

void append_unsigned(std::string& out, std::uint64_t value, int min_digits) {
    append_digits(out, value, false, min_digits, '0');
}

void append_zero_padded(std::string& out, std::int64_t value, int min_width) {
    append_digits(out, magnitude(value), value < 0, min_width, '0');
}

void append_blank_padded(std::string& out, std::int64_t value, int min_width) {
    append_digits(out, magnitude(value), value < 0, min_width, ' ');
}

namespace {

constexpr char HEX_DIGITS[] = "0123456789abcdef";

// The lowest count hexadecimal digits of value, appended in one step.
void append_hex(std::string& out, std::uint32_t value, int count) {
    char digits[8];
    for (int k = count - 1; k >= 0; --k) {
        digits[k] = HEX_DIGITS[value & 0xF];
        value >>= 4;
    }
    out.append(digits, static_cast<std::size_t>(count));
}

}  // namespace

void append_hex4(std::string& out, std::uint16_t value) { append_hex(out, value, 4); }

void append_hex8(std::string& out, std::uint32_t value) { append_hex(out, value, 8); }

namespace {

// Copies the decimal digits of value to end; returns the end of them.
char* put_decimal(char* end, std::uint16_t value) {
    char buffer[DIGITS_MAX];
    const char* start = decimal_digits(value, buffer);
    const std::size_t digits = static_cast<std::size_t>(buffer + DIGITS_MAX - start);
    std::memcpy(end, start, digits);
    return end + digits;
}

}  // namespace

void append_node_address(std::string& out, const NodeAddress& address) {
    // Put together whole and appended in one step: every message's report
    // line, record line and kludges carry addresses.
    char text[3 * 5 + 2];
    char* end = put_decimal(text, address.zone);
    *end++ = ':';
    end = put_decimal(end, address.net);
    *end++ = '/';
    end = put_decimal(end, address.node);
    out.append(text, static_cast<std::size_t>(end - text));
}

}  // namespace tallyrun
