#include "common/number_text.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/text_room.h"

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

// The decimal digits of value, most significant first, ending just before
// end; returns where they start. Most numbers of a message fit 32 bits,
// and their divisions cost less at that width.
template <typename Unsigned>
char* digits_before(char* end, Unsigned value) {
    while (value >= 100) {
        const unsigned pair = static_cast<unsigned>(value % 100) * 2;
        value /= 100;
        end -= 2;
        end[0] = DIGIT_PAIRS[pair];
        end[1] = DIGIT_PAIRS[pair + 1];
    }
    if (value >= 10) {
        const unsigned pair = static_cast<unsigned>(value) * 2;
        end -= 2;
        end[0] = DIGIT_PAIRS[pair];
        end[1] = DIGIT_PAIRS[pair + 1];
    } else {
        *--end = static_cast<char>('0' + value);
    }
    return end;
}

// How many decimal digits value has: from its highest bit, the digits
// of the lowest value of that many bits, one more where it reaches the
// next power of ten (an odd value does where an even one does: the
// powers of ten above 1 are even).
std::size_t decimal_length(std::uint32_t value) {
    static constexpr std::uint32_t POWERS_OF_TEN[DECIMAL_32_MAX] = {
        1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
    const int bits = std::bit_width(value | 1);                        // 1 to 32
    const std::size_t digits = static_cast<std::size_t>(bits * 1233 >> 12);  // 1233 / 4096: log10(2), low
    return digits + ((value | 1) >= POWERS_OF_TEN[digits] ? 1 : 0);  // 0 has a digit too
}

std::uint64_t magnitude(std::int64_t value) {
    // Negated as unsigned, so the lowest value has its magnitude too.
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// The text of append_digits at `at`; returns its end. The digits of a
// 32-bit value are written where they go, those of a wider one copied.
char* put_digits(char* at, std::uint64_t value, bool negative, int min_width, char fill) {
    if (!negative && value <= UINT32_MAX) {
        // Most numbers: at most a padding before them.
        if (min_width > 1) {
            const std::size_t count = decimal_length(static_cast<std::uint32_t>(value));
            if (count < static_cast<std::size_t>(min_width)) {
                at = put_bytes(at, static_cast<std::size_t>(min_width) - count, fill);
            }
        }
        return put_decimal(at, static_cast<std::uint32_t>(value));
    }
    char digits[DECIMAL_64_MAX];
    char* const digits_end = digits + DECIMAL_64_MAX;
    const char* first = nullptr;
    std::size_t count = 0;
    if (value <= UINT32_MAX) {
        count = decimal_length(static_cast<std::uint32_t>(value));
    } else {
        first = digits_before(digits_end, value);
        count = static_cast<std::size_t>(digits_end - first);
    }
    const std::size_t length = count + (negative ? 1 : 0);
    const std::size_t padding =
        min_width > 0 && static_cast<std::size_t>(min_width) > length ? static_cast<std::size_t>(min_width) - length : 0;
    if (fill == ' ') {
        at = put_bytes(at, padding, ' ');
    }
    if (negative) {
        *at++ = '-';
    }
    if (fill == '0') {
        at = put_bytes(at, padding, '0');
    }
    if (first != nullptr) {
        return put_text(at, std::string_view(first, count));
    }
    digits_before(at + count, static_cast<std::uint32_t>(value));
    return at + count;
}

// The whole text is put together first and appended in one step; a
// padding wider than any the messages ask for in the text's room.
void append_digits(std::string& out, std::uint64_t value, bool negative, int min_width, char fill) {
    constexpr std::size_t TEXT_MAX = 32;
    const std::size_t most = std::max(min_width > 0 ? static_cast<std::size_t>(min_width) : 0, DECIMAL_64_MAX);
    if (most <= TEXT_MAX) {
        char text[TEXT_MAX];
        out.append(text, static_cast<std::size_t>(put_digits(text, value, negative, min_width, fill) - text));
        return;
    }
    close_room(out, put_digits(open_room(out, most), value, negative, min_width, fill));
}

constexpr char HEX_DIGITS[] = "0123456789abcdef";

// The lowest count hexadecimal digits of value at `at`; returns their end.
char* put_hex(char* at, std::uint32_t value, int count) {
    for (int k = count - 1; k >= 0; --k) {
        at[k] = HEX_DIGITS[value & 0xF];
        value >>= 4;
    }
    return at + count;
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

void append_hex4(std::string& out, std::uint16_t value) {
    char digits[4];
    out.append(digits, static_cast<std::size_t>(put_hex(digits, value, 4) - digits));
}

void append_hex8(std::string& out, std::uint32_t value) {
    char digits[8];
    out.append(digits, static_cast<std::size_t>(put_hex8(digits, value) - digits));
}

void append_node_address(std::string& out, const NodeAddress& address) {
    // Put together whole and appended in one step: every message's report
    // line, record line and kludges carry addresses.
    char text[NODE_ADDRESS_TEXT_MAX];
    out.append(text, static_cast<std::size_t>(put_node_address(text, address) - text));
}

char* put_decimal(char* at, std::uint32_t value) {
    // The numbers of the messages have at most five digits mostly (nets,
    // nodes, points, message numbers): those are written by length.
    if (value < 100) {
        if (value < 10) {
            *at = static_cast<char>('0' + value);
            return at + 1;
        }
        at[0] = DIGIT_PAIRS[2 * value];
        at[1] = DIGIT_PAIRS[2 * value + 1];
        return at + 2;
    }
    if (value < 10000) {
        const std::uint32_t high = value / 100;
        const std::uint32_t low = 2 * (value % 100);
        if (high < 10) {
            at[0] = static_cast<char>('0' + high);
            at[1] = DIGIT_PAIRS[low];
            at[2] = DIGIT_PAIRS[low + 1];
            return at + 3;
        }
        at[0] = DIGIT_PAIRS[2 * high];
        at[1] = DIGIT_PAIRS[2 * high + 1];
        at[2] = DIGIT_PAIRS[low];
        at[3] = DIGIT_PAIRS[low + 1];
        return at + 4;
    }
    if (value < 100000) {  // a large run's message numbers, and zones, nets and nodes above 9999
        const std::uint32_t rest = value % 10000;
        const std::uint32_t high = 2 * (rest / 100);
        const std::uint32_t low = 2 * (rest % 100);
        at[0] = static_cast<char>('0' + value / 10000);
        at[1] = DIGIT_PAIRS[high];
        at[2] = DIGIT_PAIRS[high + 1];
        at[3] = DIGIT_PAIRS[low];
        at[4] = DIGIT_PAIRS[low + 1];
        return at + 5;
    }
    char* const end = at + decimal_length(value);
    digits_before(end, value);
    return end;
}

char* put_zero_padded(char* at, std::int64_t value, int min_width) {
    return put_digits(at, magnitude(value), value < 0, min_width, '0');
}

char* put_blank_padded(char* at, std::int64_t value, int min_width) {
    return put_digits(at, magnitude(value), value < 0, min_width, ' ');
}

char* put_hex8(char* at, std::uint32_t value) {
    // Every message's MSGID and record line: a byte's two digits at a time.
    for (int k = 6; k >= 0; k -= 2) {
        const unsigned byte = value & 0xFF;
        at[k] = HEX_DIGITS[byte >> 4];
        at[k + 1] = HEX_DIGITS[byte & 0xF];
        value >>= 8;
    }
    return at + 8;
}

char* put_node_address(char* at, const NodeAddress& address) {
    // A message writes its destination's address into its kludges, its
    // report line and its line of the record: the text of the address
    // written last is kept and copied when the same address comes again,
    // all the room it may take at once.
    struct Written {
        NodeAddress address;
        bool made = false;
        std::size_t length = 0;
        char text[NODE_ADDRESS_TEXT_MAX] = {};
    };
    thread_local Written last;
    if (!last.made || last.address != address) {
        char* end = put_decimal(last.text, address.zone);
        *end++ = ':';
        end = put_decimal(end, address.net);
        *end++ = '/';
        end = put_decimal(end, address.node);
        last.length = static_cast<std::size_t>(end - last.text);
        last.address = address;
        last.made = true;
    }
    std::memcpy(at, last.text, NODE_ADDRESS_TEXT_MAX);
    return at + last.length;
}

}  // namespace tallyrun
