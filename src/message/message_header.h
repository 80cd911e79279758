#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace tallyrun {

struct Settings;

// The stored-message header of FTS-0001: 190 bytes before the message text.
inline constexpr std::size_t HEADER_SIZE = 190;
inline constexpr std::size_t NAME_FIELD_SIZE = 36;
inline constexpr std::size_t SUBJECT_FIELD_SIZE = 72;
inline constexpr std::size_t DATE_FIELD_SIZE = 20;
// Characters kept of a name and of the subject: one less than the field, so
// that a NUL always ends it (tossers read the fields as NUL-ended texts).
inline constexpr std::size_t NAME_TEXT_MAX = NAME_FIELD_SIZE - 1;
inline constexpr std::size_t SUBJECT_TEXT_MAX = SUBJECT_FIELD_SIZE - 1;

// The fields of the header in their order, each at the offset of the sum
// of the sizes before it: the one layout by which messages are written
// and the messages that come in are read.
enum class HeaderField {
    from_name,
    to_name,
    subject,
    date_text,
    times_read,
    destination_node,
    origin_node,
    cost,
    origin_net,
    destination_net,
    reserved,
    reply_to,
    attribute,
    next_reply,
};
struct HeaderFieldLayout {
    HeaderField field;
    std::size_t size;
};
inline constexpr HeaderFieldLayout HEADER_FIELDS[] = {
    {HeaderField::from_name, NAME_FIELD_SIZE},
    {HeaderField::to_name, NAME_FIELD_SIZE},
    {HeaderField::subject, SUBJECT_FIELD_SIZE},
    {HeaderField::date_text, DATE_FIELD_SIZE},
    {HeaderField::times_read, 2},
    {HeaderField::destination_node, 2},
    {HeaderField::origin_node, 2},
    {HeaderField::cost, 2},
    {HeaderField::origin_net, 2},
    {HeaderField::destination_net, 2},
    {HeaderField::reserved, 8},
    {HeaderField::reply_to, 2},
    {HeaderField::attribute, 2},
    {HeaderField::next_reply, 2},
};

// Where the field starts in the header.
constexpr std::size_t header_offset(HeaderField field) {
    std::size_t offset = 0;
    for (const HeaderFieldLayout& layout : HEADER_FIELDS) {
        if (layout.field == field) {
            return offset;
        }
        offset += layout.size;
    }
    return offset;
}
constexpr std::size_t header_size(HeaderField field) {
    for (const HeaderFieldLayout& layout : HEADER_FIELDS) {
        if (layout.field == field) {
            return layout.size;
        }
    }
    return 0;
}
static_assert(header_offset(HeaderField::next_reply) + 2 == HEADER_SIZE);

inline constexpr std::uint16_t ATTR_PRIVATE = 0x0001;
inline constexpr std::uint16_t ATTR_CRASH = 0x0002;
inline constexpr std::uint16_t ATTR_KILL_SENT = 0x0080;
inline constexpr std::uint16_t ATTR_LOCAL = 0x0100;
inline constexpr std::uint16_t ATTR_HOLD = 0x0200;

// The header fields as this system fills them. Texts longer than their
// field allows are cut when the header is encoded.
struct StoredMessageHeader {
    std::string from_name;
    std::string to_name;
    std::string subject;
    std::string date_text;  // message_date_text()
    std::uint16_t times_read = 0;
    std::uint16_t destination_node = 0;
    std::uint16_t origin_node = 0;
    std::uint16_t cost = 0;
    std::uint16_t origin_net = 0;
    std::uint16_t destination_net = 0;
    std::uint16_t reply_to = 0;
    std::uint16_t attribute = 0;
    std::uint16_t next_reply = 0;
};

// The header's 190 bytes: texts NUL-filled to their fields (names cut to
// NAME_TEXT_MAX, the subject to SUBJECT_TEXT_MAX, the date to 19
// characters), numbers low byte first, the 8 reserved bytes 0.
std::array<unsigned char, HEADER_SIZE> encode_header(const StoredMessageHeader& header);
// The same into the HEADER_SIZE bytes at `bytes`, which are all 0 before.
void encode_header(const StoredMessageHeader& header, unsigned char* bytes);

// "%02d %s %02d  %02d:%02d:%02d": day, month abbreviation, year modulo 100,
// hour, minute, second; 19 characters for any date a clock gives.
std::string message_date_text(const LocalTime& local);

// Private and Local, plus Kill/Sent, Hold and Crash as the settings ask.
std::uint16_t message_attribute(const Settings& settings);

// The text with every '_' written as a blank (nodelist names); the second
// form puts it into out, replacing what out held.
std::string name_with_blanks(std::string_view name);
void assign_name_with_blanks(std::string& out, std::string_view name);

}  // namespace tallyrun
