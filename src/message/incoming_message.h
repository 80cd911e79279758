#pragma once

// Reading a stored message that came in: a reply to one of the run's
// messages as the tosser puts it into the netmail directory. Only what
// tells whom it answers is kept: the header's subject, date and
// addresses, and the kludge lines INTL, FMPT, TOPT, MSGID, REPLY and
// TZUTC.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/ftn_address.h"
#include "common/message_id.h"
#include "message/message_header.h"
#include "platform/clock.h"

namespace tallyrun {

class FileReader;

// What a message says of its way and of the message it answers. The
// addresses are as the header and kludges give them: a zone or point that
// neither gives is left to the reader (see from_address, to_address).
struct IncomingMessage {
    std::string subject;    // up to its NUL
    std::string date_text;  // up to its NUL
    std::uint16_t origin_net = 0;
    std::uint16_t origin_node = 0;
    std::uint16_t destination_net = 0;
    std::uint16_t destination_node = 0;
    // "INTL <destination> <origin>", nodes with their zones.
    std::optional<FtnAddress> intl_destination;
    std::optional<FtnAddress> intl_origin;
    std::optional<std::uint16_t> from_point;  // FMPT
    std::optional<std::uint16_t> to_point;    // TOPT
    // "REPLY: <address> <serial>": the MSGID of the message it answers;
    // not set when the line is not of that form (another system's MSGID).
    std::optional<MessageId> reply;
    // "MSGID: <address> <serial>": its own, of the same form.
    std::optional<MessageId> msgid;
    // "TZUTC: hhmm" (FTS-4008): the offset from UTC of the header's date,
    // minutes east; not set without a readable line.
    std::optional<int> utc_offset;
};

// Where it comes from and goes to: the INTL line's zone, net and node where
// it has one, else the header's net and node in own_zone; the point of FMPT
// and TOPT, else 0.
FtnAddress from_address(const IncomingMessage& message, std::uint16_t own_zone);
FtnAddress to_address(const IncomingMessage& message, std::uint16_t own_zone);

// The header's date in either form that mail software writes:
// "DD Mon YY  HH:MM:SS" (FTS-0001) or "Www DD Mon YY HH:MM" (SEAdog). A
// two-digit year below 80 lies in 20YY. nullopt for anything else.
std::optional<LocalTime> parse_message_date(std::string_view text);

// Takes a message's bytes as they come, in pieces of any size, and keeps
// no more of them than one kludge line: a message of any length is read in
// the same little room.
class IncomingMessageParser {
public:
    // The next bytes of the file; false once the text has ended (at its
    // NUL) and no more bytes are wanted.
    bool feed(std::string_view bytes);
    // After the last bytes: the message, or nullopt when it is malformed
    // (shorter than its header, a header text without its NUL, an INTL,
    // FMPT or TOPT line, with a blank or a colon after its keyword, that
    // cannot be read or that contradicts one before it). A text without its closing NUL, or a last line without its line
    // end, is read to the end of the file.
    std::optional<IncomingMessage> finish();

    // A kludge line longer than this cannot be one of the lines read here.
    static constexpr std::size_t KLUDGE_LINE_MAX = 200;

private:
    void take_header();
    void end_line();
    void take_kludge(std::string_view line);

    unsigned char header_[HEADER_SIZE] = {};
    std::size_t header_bytes_ = 0;
    bool text_ended_ = false;
    bool malformed_ = false;
    bool at_line_start_ = true;
    bool in_kludge_ = false;
    bool kludge_overlong_ = false;
    std::string line_;
    IncomingMessage message_;
};

// Reads the stored message at path through the parser, in pieces of a few
// kilobytes. unreadable: it cannot be opened or a read fails; malformed:
// the parser's nullopt. With head_only only the first piece is read: the
// kludges that open the text, enough for a MSGID that this program wrote.
enum class IncomingStatus { ok, malformed, unreadable };
IncomingStatus read_incoming_message(FileReader& files, const std::string& path, IncomingMessage& out,
                                     bool head_only = false);

}  // namespace tallyrun
