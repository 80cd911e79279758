/*
 * Reads numbers out of message file names, makes names from numbers, and picks where a run starts
 * counting. That start is only a lower bound: finish_message in the writer steps past numbers
 * already taken.
 */
#include "message/message_number.h"

#include <algorithm>

#include "common/ascii.h"
#include "common/number_text.h"
#include "common/number_scan.h"
#include "common/text_room.h"
#include "platform/listing_lookup.h"

namespace tallyrun {

int message_number_of(std::string_view file_name) {
    const std::size_t dot = file_name.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot > MESSAGE_NAME_DIGITS ||
        !equal_ignoring_case(file_name.substr(dot), ".MSG")) {
        return -1;
    }
    // Five digits give at most 99999, so the cast to int loses nothing.
    const std::optional<std::uint64_t> number = parse_decimal_digits(file_name.substr(0, dot), 1, MESSAGE_NAME_DIGITS);
    return number ? static_cast<int>(*number) : -1;
}

int next_message_number(const DirectoryListing& netmail) {
    bool matched = false;
    int highest = -1;
    for (const DirectoryEntry& entry : netmail.entries) {
        // 1000.msg does not match, so beside 999.msg the answer is 1000 again.
        if (is_wildcard_match(entry, "???.MSG")) {
            matched = true;
            highest = std::max(highest, message_number_of(entry.name));
        }
    }
    if (!matched) {
        return FIRST_MESSAGE_NUMBER;
    }
    if (highest < 0) {
        return 0;
    }
    // With only 1.msg there, or 0.msg, the result is still 2.
    return std::max(highest + 1, FIRST_MESSAGE_NUMBER);
}

std::string message_file_name(int number) {
    std::string name;
    append_message_file_name(name, number);
    return name;
}

void append_message_file_name(std::string& out, int number) {
    // Made twice for every message: its name and its line of the record.
    constexpr std::string_view EXTENSION = ".msg";
    // The cast below would turn -1 into 4294967295, so negative numbers go another way.
    if (number < 0) {
        append_zero_padded(out, number);
        out += EXTENSION;
        return;
    }
    // Opens room for the longest number, then close_room cuts out to the end actually written.
    char* at = open_room(out, DECIMAL_32_MAX + EXTENSION.size());
    at = put_decimal(at, static_cast<std::uint32_t>(number));
    close_room(out, put_text(at, EXTENSION));
}

}  // namespace tallyrun
