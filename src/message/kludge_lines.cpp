/*
 * Puts together the kludge lines of a message from ready pieces. The constructor joins what
 * depends on the own address and the version into two strings, and append lays these between the
 * destination, serial and offset in one pass. The pieces carry the line ends, so their order in
 * append must not change.
 */
#include "message/kludge_lines.h"

#include "common/message_id.h"
#include "common/number_text.h"
#include "common/text_room.h"
#include "common/version.h"

namespace tallyrun {
namespace {

constexpr std::string_view INTL_START = "\x01INTL ";
constexpr std::string_view TZUTC_START = "\r\n\x01TZUTC: ";

}  // namespace

KludgeLines::KludgeLines(const FtnAddress& own) : msgid_(own) {
    // This blank parts the destination, which append writes just before it, from the own node:
    // "2:2448/56 2:2448/44".
    after_destination_ += ' ';
    append_node_address(after_destination_, own.node_address);
    after_destination_ += "\r\n";
    if (own.point != 0) {
        after_destination_ +=
            "\x01"
            "FMPT ";  // split: \x01F would be one character
        append_unsigned(after_destination_, own.point);
        after_destination_ += "\r\n";
    }
    after_destination_ += "\x01MSGID: ";
    after_destination_ += msgid_.address_text();
    after_offset_ = "\r\n\x01PID: Tallyrun ";
    after_offset_ += VERSION_TEXT;
    after_offset_ += "\r\n";
}

void KludgeLines::append(std::string& out, const NodeAddress& destination, std::uint32_t serial,
                         std::string_view utc_offset) const {
    // Made for every message: put together in place.
    char* at = open_room(out, INTL_START.size() + NODE_ADDRESS_TEXT_MAX + after_destination_.size() + 8 +
                                  TZUTC_START.size() + utc_offset.size() + after_offset_.size());
    at = put_text(at, INTL_START);
    at = put_node_address(at, destination);
    at = put_text(at, after_destination_);
    at = put_hex8(at, serial);
    at = put_text(at, TZUTC_START);
    at = put_text(at, utc_offset);
    at = put_text(at, after_offset_);
    // The room was opened for the longest address; at marks where the text really ends.
    close_room(out, at);
}

}  // namespace tallyrun
