#pragma once

#include <cstdint>
#include <string>

#include "common/ftn_address.h"
#include "common/message_id.h"

namespace tallyrun {

// The kludge lines that open every message's text, each begun with the
// byte 0x01 and ended in CR LF: INTL to the destination from the own node,
// FMPT with the own point when it is not 0, MSGID with the own address and
// the message's serial as eight lower-case hexadecimal digits, and PID.
// What comes from the own address and the version is made once, when the
// lines are made for an address; a message adds only its destination and
// serial.
class KludgeLines {
public:
    explicit KludgeLines(const FtnAddress& own);

    const FtnAddress& own() const { return own_; }

    // The MSGID that the lines of a message with this serial carry.
    MessageId message_id(std::uint32_t serial) const { return {own_, serial}; }

    void append(std::string& out, const NodeAddress& destination, std::uint32_t serial) const;

private:
    FtnAddress own_;
    std::string intl_end_;     // " zone:net/node\r\n" of the own node, then FMPT
    std::string msgid_end_;    // "\r\n" and the PID line
};

}  // namespace tallyrun
