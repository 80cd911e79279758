// A message that came into the netmail directory, as --replies and
// --remind read it: the bytes are the stored message file. Checks: the
// parser gives the same result fed at once and in pieces (their size from
// the first byte), the texts it keeps fit their header fields, a date it
// reads lies in range, and the message is taken for an answer to the
// round of a fixed record only when it carries the round's MSGID in a
// REPLY line or comes from the node with a subject that begins with "Re:".
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/fatal_error.h"
#include "common/reporter.h"
#include "fuzz_support.h"
#include "message/incoming_message.h"
#include "message/round_record.h"
#include "platform/real_file_system.h"
#include "run/round_answers.h"
#include "support/temp_dir.h"

namespace {

using tallyrun::fuzz::check;

std::optional<tallyrun::IncomingMessage> parse(std::string_view bytes, std::size_t piece) {
    tallyrun::IncomingMessageParser parser;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        if (!parser.feed(bytes.substr(at, piece))) {
            break;
        }
    }
    return parser.finish();
}

bool same(const std::optional<tallyrun::IncomingMessage>& a, const std::optional<tallyrun::IncomingMessage>& b) {
    if (a.has_value() != b.has_value()) {
        return false;
    }
    if (!a) {
        return true;
    }
    return a->subject == b->subject && a->date_text == b->date_text && a->origin_net == b->origin_net &&
           a->origin_node == b->origin_node && a->destination_net == b->destination_net &&
           a->destination_node == b->destination_node && a->intl_destination == b->intl_destination &&
           a->intl_origin == b->intl_origin && a->from_point == b->from_point && a->to_point == b->to_point &&
           a->reply == b->reply && a->msgid == b->msgid && a->utc_offset == b->utc_offset;
}

// One round of one node, 2:2801/1, mailed long before any date a message
// can carry, with the MSGID 2:2801/0.9 6b2a16f9.
std::string record() {
    tallyrun::RoundLine line;
    line.run_time = tallyrun::LocalTime{1980, 1, 1, 0, 0, 0};
    line.run_id = 1;
    line.file_name = "2.msg";
    line.node = tallyrun::NodeAddress{2, 2801, 1};
    line.sysop = "Anna Ober";
    line.msgid = tallyrun::MessageId{{2, 2801, 0, 9}, 0x6b2a16f9};
    return tallyrun::round_line_text(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t piece = 1 + data[0] % 64;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::optional<tallyrun::IncomingMessage> whole = parse(bytes, bytes.size() + 1);
    check(same(whole, parse(bytes, piece)));
    if (whole) {
        check(bytes.size() >= tallyrun::HEADER_SIZE);
        check(whole->subject.size() < tallyrun::SUBJECT_FIELD_SIZE);
        check(whole->date_text.size() < tallyrun::DATE_FIELD_SIZE);
        if (const std::optional<tallyrun::LocalTime> date = tallyrun::parse_message_date(whole->date_text)) {
            check(date->month >= 1 && date->month <= 12 && date->day >= 1 && date->day <= 31 && date->hour <= 23 &&
                  date->minute <= 59 && date->second <= 60);
        }
        if (whole->utc_offset) {
            check(*whole->utc_offset > -24 * 60 && *whole->utc_offset < 24 * 60);
        }
    }

    static const tallyrun::fuzz::ScratchDir scratch("incoming-message-fuzzer");
    static const bool made = [] {
        tallyrun::test::write_file(scratch.file(tallyrun::ROUND_FILE_NAME), record());
        return mkdir(scratch.file("netmail").c_str(), 0700) == 0;
    }();
    check(made);
    tallyrun::test::write_file(scratch.file("netmail/3.msg"), std::string(bytes));
    tallyrun::RealFileSystem files;
    tallyrun::test::FakeConsole console;
    tallyrun::test::FakeClock clock;
    tallyrun::Reporter reporter(console, clock);
    const tallyrun::MachineZone zone;
    const tallyrun::RoundAnswers nodes =
        tallyrun::find_round_answers(files, reporter, scratch.file(tallyrun::ROUND_FILE_NAME), scratch.file("netmail/"),
                                     tallyrun::FtnAddress{2, 2801, 0, 9}, tallyrun::RoundScope::last, zone);
    check(nodes.size() == 1);
    if (nodes[0].answered) {
        check(whole.has_value());
        const bool linked = whole->reply == tallyrun::MessageId{{2, 2801, 0, 9}, 0x6b2a16f9};
        const bool by_way = whole->subject.size() >= 3 && (whole->subject[0] | 0x20) == 'r' &&
                            (whole->subject[1] | 0x20) == 'e' && whole->subject[2] == ':' &&
                            tallyrun::from_address(*whole, 2) == tallyrun::FtnAddress{2, 2801, 1, 0} &&
                            tallyrun::to_address(*whole, 2) == tallyrun::FtnAddress{2, 2801, 0, 9};
        check(nodes[0].linked ? linked : by_way);
    }
    // A message that is no message is said, never silently passed over.
    check(whole.has_value() || console.text().find("/3.msg is no readable message") != std::string::npos);
    return 0;
}
