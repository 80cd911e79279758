#include "message/message_header.h"

#include <algorithm>

#include "common/month_names.h"
#include "common/number_text.h"
#include "config/settings.h"

namespace tallyrun {
namespace {

void put_text(std::array<unsigned char, HEADER_SIZE>& bytes, HeaderField field, std::string_view value) {
    // At most the field's size less one, then NULs to the end of the field.
    const std::size_t kept = std::min(value.size(), header_size(field) - 1);
    std::copy_n(value.begin(), kept, bytes.begin() + static_cast<std::ptrdiff_t>(header_offset(field)));
}

void put_word(std::array<unsigned char, HEADER_SIZE>& bytes, HeaderField field, std::uint16_t value) {
    const std::size_t offset = header_offset(field);
    bytes[offset] = static_cast<unsigned char>(value & 0xFF);
    bytes[offset + 1] = static_cast<unsigned char>(value >> 8);
}

}  // namespace

std::array<unsigned char, HEADER_SIZE> encode_header(const StoredMessageHeader& header) {
    std::array<unsigned char, HEADER_SIZE> bytes{};
    put_text(bytes, HeaderField::from_name, header.from_name);
    put_text(bytes, HeaderField::to_name, header.to_name);
    put_text(bytes, HeaderField::subject, header.subject);
    put_text(bytes, HeaderField::date_text, header.date_text);
    put_word(bytes, HeaderField::times_read, header.times_read);
    put_word(bytes, HeaderField::destination_node, header.destination_node);
    put_word(bytes, HeaderField::origin_node, header.origin_node);
    put_word(bytes, HeaderField::cost, header.cost);
    put_word(bytes, HeaderField::origin_net, header.origin_net);
    put_word(bytes, HeaderField::destination_net, header.destination_net);
    put_word(bytes, HeaderField::reply_to, header.reply_to);
    put_word(bytes, HeaderField::attribute, header.attribute);
    put_word(bytes, HeaderField::next_reply, header.next_reply);
    return bytes;
}

std::string message_date_text(const LocalTime& local) {
    std::string text;
    append_zero_padded(text, local.day, 2);
    text += ' ';
    text += month_name(local.month);
    text += ' ';
    append_zero_padded(text, local.year % 100, 2);
    text += "  ";
    append_zero_padded(text, local.hour, 2);
    text += ':';
    append_zero_padded(text, local.minute, 2);
    text += ':';
    append_zero_padded(text, local.second, 2);
    return text;
}

std::uint16_t message_attribute(const Settings& settings) {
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
    out.assign(name);
    std::replace(out.begin(), out.end(), '_', ' ');
}

}  // namespace tallyrun
