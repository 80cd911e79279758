/*
 * Lays the fields of a stored message out as its fixed 190-byte header and makes the date text,
 * attribute bits and blank-separated names that go into it. encode_header writes through one
 * forward-moving offset into a zeroed array, so the order of its calls alone decides where each
 * field lands.
 */
#include "message/message_header.h"

#include <algorithm>

#include "common/number_text.h"
#include "common/version.h"
#include "config/settings.h"

namespace tallyrun {
namespace {

// Nothing here checks the offset against the array, so the callers' sizes must add up: 36 + 36 +
// 72 + 20 bytes of text, six words, 8 zero bytes and three words make 190.
class HeaderBytes {
public:
    explicit HeaderBytes(std::array<unsigned char, HEADER_SIZE>& bytes) : bytes_(bytes) {}

    // At most field_size - 1 characters, then NULs to the end of the field.
    void text(std::string_view value, std::size_t field_size) {
        std::size_t kept = std::min(value.size(), field_size - 1);
        std::copy_n(value.begin(), kept, bytes_.begin() + static_cast<std::ptrdiff_t>(offset_));
        // Moves by the whole field, not by what was copied: "Pat" fills 3 bytes, and the other 33
        // stay NUL from the array's initialisation.
        offset_ += field_size;
    }
    void word(std::uint16_t value) {
        bytes_[offset_] = static_cast<unsigned char>(value & 0xFF);
        bytes_[offset_ + 1] = static_cast<unsigned char>(value >> 8);
        offset_ += 2;
    }
    // Writes nothing, and relies on the array having started out zeroed.
    void zeros(std::size_t count) { offset_ += count; }

private:
    std::array<unsigned char, HEADER_SIZE>& bytes_;
    std::size_t offset_ = 0;
};

}  // namespace

std::array<unsigned char, HEADER_SIZE> encode_header(const StoredMessageHeader& header) {
    std::array<unsigned char, HEADER_SIZE> bytes{};
    HeaderBytes out(bytes);
    out.text(header.from_name, NAME_FIELD_SIZE);
    out.text(header.to_name, NAME_FIELD_SIZE);
    out.text(header.subject, SUBJECT_FIELD_SIZE);
    out.text(header.date_text, DATE_FIELD_SIZE);
    out.word(header.times_read);
    out.word(header.destination_node);
    out.word(header.origin_node);
    out.word(header.cost);
    out.word(header.origin_net);
    out.word(header.destination_net);
    out.zeros(8);
    out.word(header.reply_to);
    out.word(header.attribute);
    out.word(header.next_reply);
    return bytes;
}

std::string message_date_text(const LocalTime& local) {
    std::string text;
    append_zero_padded(text, local.day, 2);
    text += ' ';
    text += month_name(local.month);
    text += ' ';
    // The padding matters here: 2000 % 100 is 0 and must come out as "00".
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
