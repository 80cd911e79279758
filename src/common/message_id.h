#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/ftn_address.h"

namespace tallyrun {

// The MSGID of a message (FTS-0009): the address of the system that wrote
// it and a 32-bit serial. The one form in which a run writes it into its
// messages, passes it to the record of the round, keeps it there and looks
// it up in the answers' REPLY lines. Ordered by address, then serial.
struct MessageId {
    FtnAddress address;
    std::uint32_t serial = 0;

    friend auto operator<=>(const MessageId&, const MessageId&) = default;
};

// "zone:net/node.point serial": the point always written, the serial as
// eight lower-case hexadecimal digits, "2:2801/0.0 6b2a16f9".
void append_message_id(std::string& out, const MessageId& id);
std::string message_id_text(const MessageId& id);

// The MSGIDs of one address, written as append_message_id writes them with
// the address's part made once: every message of a run carries the own
// address in its MSGID kludge and its line of the record.
class MessageIdText {
public:
    explicit MessageIdText(const FtnAddress& address);

    const FtnAddress& address() const { return address_; }
    void append(std::string& out, std::uint32_t serial) const;
    // "zone:net/node.point ", the part before the serial.
    std::string_view address_text() const { return address_text_; }

private:
    FtnAddress address_;
    std::string address_text_;  // "zone:net/node.point "
};

// How strictly a MSGID text is read. written: exactly as
// append_message_id writes it (one blank, eight digits), as the record
// keeps it. incoming: as other systems write it into REPLY and MSGID
// lines, blanks around and between the two words, one to eight digits
// in either case, a domain after the address.
enum class MessageIdForm { written, incoming };

// The MSGID of the text, or nullopt when it is not one of an FTN address
// (the MSGIDs of other kinds of systems).
std::optional<MessageId> parse_message_id(std::string_view text, MessageIdForm form);

}  // namespace tallyrun
