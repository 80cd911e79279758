#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/ftn_address.h"
#include "common/message_id.h"

namespace tallyrun {

// The kludge lines that open every message's text, each begun with the
// byte 0x01 and ended in CR LF: INTL to the destination from the own node,
// FMPT with the own point when it is not 0, MSGID with the own address and
// the message's serial as eight lower-case hexadecimal digits, TZUTC with
// the offset from UTC of the message's date, and PID. What comes from the
// own address and the version is made once, when the lines are made for an
// address; a message adds only its destination, serial and offset.
class KludgeLines {
public:
    explicit KludgeLines(const FtnAddress& own);

    const FtnAddress& own() const { return msgid_.address(); }

    // The MSGID that the lines of a message with this serial carry.
    MessageId message_id(std::uint32_t serial) const { return {own(), serial}; }

    // utc_offset is the offset as TZUTC writes it (append_utc_offset).
    void append(std::string& out, const NodeAddress& destination, std::uint32_t serial,
                std::string_view utc_offset) const;

private:
    MessageIdText msgid_;
    // What lies between the parts of a message: from the INTL line's own
    // node (and the FMPT line) to the MSGID's serial, and from the TZUTC
    // offset to the end of the PID line.
    std::string after_destination_;
    std::string after_offset_;
};

}  // namespace tallyrun
