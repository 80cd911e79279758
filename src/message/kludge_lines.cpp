#include "message/kludge_lines.h"

#include "common/message_id.h"
#include "common/number_text.h"
#include "common/version.h"

namespace tallyrun {

KludgeLines::KludgeLines(const FtnAddress& own) : msgid_(own) {
    intl_end_ += ' ';
    append_node_address(intl_end_, own.node_address);
    intl_end_ += "\r\n";
    if (own.point != 0) {
        intl_end_ +=
            "\x01"
            "FMPT ";  // split: \x01F would be one character
        append_unsigned(intl_end_, own.point);
        intl_end_ += "\r\n";
    }
    pid_line_ = "\x01PID: Tallyrun ";
    pid_line_ += VERSION_TEXT;
    pid_line_ += "\r\n";
}

void KludgeLines::append(std::string& out, const NodeAddress& destination, std::uint32_t serial,
                         std::string_view utc_offset) const {
    out += "\x01INTL ";
    append_node_address(out, destination);
    out += intl_end_;
    out += "\x01MSGID: ";
    msgid_.append(out, serial);
    out += "\r\n\x01TZUTC: ";
    out += utc_offset;
    out += "\r\n";
    out += pid_line_;
}

}  // namespace tallyrun
