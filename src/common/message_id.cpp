/*
 * Writes a MSGID as an address and an eight-digit serial, and parses one back. Both ways of
 * writing go through append_address_part, so the text that MessageIdText prepares in its
 * constructor matches what append_message_id writes. The parser splits the text at its first blank
 * and leaves the two words to the address and hexadecimal parsers.
 */
#include "common/message_id.h"

#include "common/ftn_address_text.h"
#include "common/number_scan.h"
#include "common/number_text.h"

namespace tallyrun {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// "zone:net/node.point " of a MSGID, up to its serial.
void append_address_part(std::string& out, const FtnAddress& address) {
    append_node_address(out, address.node_address);
    out += '.';
    append_unsigned(out, address.point);
    out += ' ';
}

}  // namespace

void append_message_id(std::string& out, const MessageId& id) {
    append_address_part(out, id.address);
    append_hex8(out, id.serial);
}

MessageIdText::MessageIdText(const FtnAddress& address) : address_(address) {
    append_address_part(address_text_, address);
}

void MessageIdText::append(std::string& out, std::uint32_t serial) const {
    out += address_text_;
    append_hex8(out, serial);
}

std::string message_id_text(const MessageId& id) {
    std::string text;
    append_message_id(text, id);
    return text;
}

std::optional<MessageId> parse_message_id(std::string_view text, MessageIdForm form) {
    const bool incoming = form == MessageIdForm::incoming;
    if (incoming) {
        while (!text.empty() && is_blank(text.front())) {
            text.remove_prefix(1);
        }
        while (!text.empty() && is_blank(text.back())) {
            text.remove_suffix(1);
        }
    }
    std::size_t blank = 0;
    while (blank < text.size() && !is_blank(text[blank])) {
        ++blank;
    }
    // Without a blank there is no serial. Past this check blank + 1 is at most the size, so the
    // substr calls below cannot throw.
    if (blank == text.size()) {
        return std::nullopt;
    }
    std::size_t serial_start = blank + 1;
    if (incoming) {
        while (serial_start < text.size() && is_blank(text[serial_start])) {
            ++serial_start;
        }
    } else if (text[blank] != ' ') {
        // The split above stops at a tab as well, which the written form does not allow.
        return std::nullopt;
    }
    const std::optional<FtnAddress> address = parse_ftn_address(text.substr(0, blank));
    const std::optional<std::uint32_t> serial = parse_hex_digits(text.substr(serial_start), incoming ? 1 : 8, 8);
    if (!address || !serial) {
        return std::nullopt;
    }
    // parse_ftn_address accepts a domain and drops it, so the written form, which has none, must
    // look for the '@' itself.
    if (!incoming && text.substr(0, blank).find('@') != std::string_view::npos) {
        return std::nullopt;
    }
    return MessageId{*address, *serial};
}

}  // namespace tallyrun
