/*
 * Builds the bytes that stand before a message's text, and the values that need work first: date,
 * attribute bits and names with blanks. The caller fills a StoredMessageHeader, and encode_header
 * copies it field by field through put_text and put_word. Both write only a field's own content,
 * so the zeros around it must be in the buffer beforehand.
 */
#include "message/message_header.h"

#include <algorithm>
#include <cstring>

#include "common/month_names.h"
#include "common/number_text.h"
#include "config/settings.h"

namespace tallyrun {
namespace {

// The field's place as constants: looked up at run time, it cost a walk
// over the layout for every field of every message.
template <HeaderField FIELD>
void put_text(unsigned char* bytes, std::string_view value) {
    // At most the field's size less one, then NULs to the end of the field.
    constexpr std::size_t offset = header_offset(FIELD);
    // A name of 40 characters keeps 35 of its 36-byte field, and the last byte stays 0.
    const std::size_t kept = std::min(value.size(), header_size(FIELD) - 1);
    // An empty view may hold a null pointer, which memcpy must not get even for 0 bytes.
    if (kept > 0) {
        std::memcpy(bytes + offset, value.data(), kept);
    }
}

template <HeaderField FIELD>
void put_word(unsigned char* bytes, std::uint16_t value) {
    constexpr std::size_t offset = header_offset(FIELD);
    // Shifts give the same order on any host: 0x0102 is stored as 02 01.
    bytes[offset] = static_cast<unsigned char>(value & 0xFF);
    bytes[offset + 1] = static_cast<unsigned char>(value >> 8);
}

}  // namespace

std::array<unsigned char, HEADER_SIZE> encode_header(const StoredMessageHeader& header) {
    // These zeros end the texts and are the reserved bytes, which no put call writes.
    std::array<unsigned char, HEADER_SIZE> bytes{};
    encode_header(header, bytes.data());
    return bytes;
}

void encode_header(const StoredMessageHeader& header, unsigned char* bytes) {
    put_text<HeaderField::from_name>(bytes, header.from_name);
    put_text<HeaderField::to_name>(bytes, header.to_name);
    put_text<HeaderField::subject>(bytes, header.subject);
    put_text<HeaderField::date_text>(bytes, header.date_text);
    put_word<HeaderField::times_read>(bytes, header.times_read);
    put_word<HeaderField::destination_node>(bytes, header.destination_node);
    put_word<HeaderField::origin_node>(bytes, header.origin_node);
    put_word<HeaderField::cost>(bytes, header.cost);
    put_word<HeaderField::origin_net>(bytes, header.origin_net);
    put_word<HeaderField::destination_net>(bytes, header.destination_net);
    put_word<HeaderField::reply_to>(bytes, header.reply_to);
    put_word<HeaderField::attribute>(bytes, header.attribute);
    put_word<HeaderField::next_reply>(bytes, header.next_reply);
}

std::string message_date_text(const LocalTime& local) {
    std::string text;
    append_zero_padded(text, local.day, 2);
    text += ' ';
    text += month_name(local.month);
    text += ' ';
    // 2005 gives "05".
    append_zero_padded(text, local.year % 100, 2);
    // 9 characters before these two blanks and 8 after make 19, so the 20-byte field keeps its
    // NUL.
    text += "  ";
    append_zero_padded(text, local.hour, 2);
    text += ':';
    append_zero_padded(text, local.minute, 2);
    text += ':';
    append_zero_padded(text, local.second, 2);
    return text;
}

std::uint16_t message_attribute(const Settings& settings) {
    // The settings only add bits to 0x0101: with kill_sent alone the result is 0x0181. Hold and
    // Crash may both be set.
    std::uint16_t attribute = ATTR_PRIVATE | ATTR_LOCAL;
    if (settings.kill_sent) {
        attribute |= ATTR_KILL_SENT;
    }
    if (settings.hold) {
        attribute |= ATTR_HOLD;
    }
    if (settings.crash) {
        attribute |= ATTR_CRASH;
    }
    return attribute;
}

std::string name_with_blanks(std::string_view name) {
    std::string result;
    assign_name_with_blanks(result, name);
    return result;
}

void assign_name_with_blanks(std::string& out, std::string_view name) {
    // Reuses the storage out already has when it is large enough.
    out.assign(name);
    std::replace(out.begin(), out.end(), '_', ' ');
}

}  // namespace tallyrun
