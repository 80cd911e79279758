// Reading a message that came in: the header and the kludges that tell
// whom it answers, in pieces of any size, and every way it can be
// malformed.
#include "message/incoming_message.h"

#include <gtest/gtest.h>

#include "support/answer_message.h"
#include "support/fake_file_system.h"
#include "support/stored_message_reader.h"

namespace tallyrun {
namespace {

// The message goes from 2801/1 to 2801/0, which is what the address tests expect when no INTL line
// says otherwise. The parsed header gives no zone, so that must come from a kludge or from the
// caller.
std::string message_bytes(const std::string& text, const std::string& subject = "Re: your points",
                          const std::string& date = "27 Dec 26  10:11:12") {
    test::StoredMessageFile m = test::answer_message(2801, 1, text, subject, date);
    m.from = "Anna Ober";
    return test::stored_message_bytes(m);
}

// REPLY names the same address as the INTL destination with TOPT 9. No FMPT is given, so the
// sender's point must come out as 0.
const std::string KLUDGES =
    "\x01INTL 2:2801/0 2:2801/1\r\x01TOPT 9\r\x01MSGID: 2:2801/1 12345678\r"
    "\x01REPLY: 2:2801/0.9 6b2a16f9\r";

// Stops at the first false from feed and still asks finish for the result. piece must be above 0,
// or at would not advance; substr shortens the last piece by itself, and empty bytes reach finish
// without any feed.
std::optional<IncomingMessage> parse_in_pieces(const std::string& bytes, std::size_t piece) {
    IncomingMessageParser parser;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        if (!parser.feed(std::string_view(bytes).substr(at, piece))) {
            break;
        }
    }
    return parser.finish();
}

TEST(IncomingMessage, ReadsHeaderAndKludgesInPiecesOfAnySize) {
    const std::string bytes = message_bytes(KLUDGES + "Hello Hal,\rall fine.\r\x01Via 2:2801/0\r");
    // Size 1 cuts everywhere. With size 7 one piece straddles the end of the 190-byte header: 27
    // pieces cover 189 bytes, so the next holds the last header byte and the first six of the
    // text. Size 190 ends a piece exactly there.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{190}, bytes.size()}) {
        std::optional<IncomingMessage> m = parse_in_pieces(bytes, piece);
        ASSERT_TRUE(m.has_value()) << piece;
        EXPECT_EQ(m->subject, "Re: your points");
        EXPECT_EQ(m->date_text, "27 Dec 26  10:11:12");
        // The caller's zone 1 must lose to zone 2 of the INTL line, whose second address is the
        // origin.
        EXPECT_EQ(from_address(*m, 1), (FtnAddress{2, 2801, 1, 0})) << piece;
        EXPECT_EQ(to_address(*m, 1), (FtnAddress{2, 2801, 0, 9})) << piece;
        EXPECT_EQ(m->reply, (MessageId{{2, 2801, 0, 9}, 0x6b2a16f9u})) << piece;
    }
}

TEST(IncomingMessage, WithoutKludgesTheHeaderAndTheOwnZoneGiveTheWay) {
    std::optional<IncomingMessage> m = parse_in_pieces(message_bytes("Hello\r\n"), 4096);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(from_address(*m, 3), (FtnAddress{3, 2801, 1, 0}));
    EXPECT_EQ(to_address(*m, 3), (FtnAddress{3, 2801, 0, 0}));
    EXPECT_FALSE(m->reply.has_value());
}

TEST(IncomingMessage, KludgesOnlyCountAtTheStartOfALineAndBeforeTheNul) {
    const struct {
        std::string text;
        bool reply;
    } cases[] = {
        // The last line has no line end, nor the text its NUL: read to the end.
        {"\x01REPLY: 2:2801/0.9 6b2a16f9", true},
        {"\x01REPLY: 2:2801/0.9@fidonet 6B2A16F9\r\n", true},
        {"quoted \x01REPLY: 2:2801/0.9 6b2a16f9\r", false},
        {std::string("text") + '\0' + "\x01REPLY: 2:2801/0.9 6b2a16f9\r", false},
        // Another system's MSGID form is no link, and no fault either.
        {"\x01REPLY: <abc@example.org> 1234\r", false},
        {"\x01REPLY: 2:2801/0.9 6b2a16f9 extra\r", false},
        {"\x01REPLY: 2:2801/0.9 6b2a16f9a\r", false},
        {"\x01REPLY: 2:2801/0.9 " + std::string(300, '1') + "\r", false},
    };
    for (const auto& c : cases) {
        // The cut at 190 keeps the header alone, so the case's text follows without a closing NUL.
        // A REPLY line that cannot be read, even one longer than KLUDGE_LINE_MAX, leaves reply
        // unset but must not make the message malformed.
        std::optional<IncomingMessage> m = parse_in_pieces(message_bytes("").substr(0, 190) + c.text, 4096);
        ASSERT_TRUE(m.has_value()) << c.text;
        EXPECT_EQ(m->reply.has_value(), c.reply) << c.text;
    }
}

TEST(IncomingMessage, ALineEndOrTheNulIsFoundAtAnyPlaceOfAPiece) {
    const std::string reply = "\x01REPLY: 2:2801/0.9 6b2a16f9\r";
    // The lengths move the line end over every offset in a small piece. With pieces of 16 the text
    // starts at offset 14 (190 = 11 * 16 + 14), so at length 1 a CR LF is split: CR ends one piece
    // and LF begins the next.
    for (std::size_t length = 0; length <= 40; ++length) {
        for (const char* end : {"\r", "\n", "\r\n"}) {
            const std::string line = std::string(length, 'q') + end;
            for (std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{16}, std::size_t{4096}}) {
                // The line's end starts the next line: its kludge counts.
                std::optional<IncomingMessage> m = parse_in_pieces(message_bytes(line + line + reply), piece);
                ASSERT_TRUE(m.has_value()) << length << " " << piece;
                EXPECT_TRUE(m->reply.has_value()) << length << " " << piece;
                // The NUL ends the text: the kludge on the line after it
                // does not count.
                m = parse_in_pieces(message_bytes(std::string(length, 'q') + '\0' + "\r" + reply), piece);
                ASSERT_TRUE(m.has_value()) << length << " " << piece;
                EXPECT_FALSE(m->reply.has_value()) << length << " " << piece;
            }
        }
    }
}

TEST(IncomingMessage, MalformedMessagesAreNoMessage) {
    std::string no_nul_in_subject = message_bytes("x");
    // The subject takes bytes 72 to 143 and the date 144 to 163; filling a field to its last byte
    // leaves no room for its NUL.
    std::fill(no_nul_in_subject.begin() + 72, no_nul_in_subject.begin() + 144, 'S');
    std::string no_nul_in_date = message_bytes("x");
    std::fill(no_nul_in_date.begin() + 144, no_nul_in_date.begin() + 164, '1');
    // 189 bytes are one short of a header, and 99999 and 70000 do not fit in 16 bits. The last
    // INTL line names two good addresses, but its 300 blanks take it past KLUDGE_LINE_MAX, which
    // for INTL is a fault and not just a line to skip.
    const std::string bad[] = {
        "",
        message_bytes("").substr(0, 189),
        no_nul_in_subject,
        no_nul_in_date,
        message_bytes("\x01INTL 2:2801/0\r"),
        message_bytes("\x01INTL 2:2801/0 2:2801/1.5\r"),
        message_bytes("\x01INTL 2:2801/0 2:2801/1 2:2801/2\r"),
        message_bytes("\x01INTL 2:2801/0 2:2801/1\r\x01INTL 2:2801/0 2:2801/2\r"),
        message_bytes("\x01INTL 2:2801/0 2:99999/1\r"),
        message_bytes("\x01"
                      "FMPT x\r"),
        message_bytes("\x01"
                      "FMPT 70000\r"),
        message_bytes("\x01TOPT 1\r\x01TOPT 2\r"),
        message_bytes("\x01INTL 2:2801/0 2:2801/1" + std::string(300, ' ') + "\r"),
    };
    for (const std::string& bytes : bad) {
        EXPECT_FALSE(parse_in_pieces(bytes, 4096).has_value()) << bytes.size();
    }
    // The same kludge twice alike is no contradiction.
    EXPECT_TRUE(parse_in_pieces(message_bytes("\x01TOPT 1\r\x01TOPT 1\r"), 4096).has_value());
}

TEST(IncomingMessage, DatesOfBothFormsAreRead) {
    // The weekday is not checked against the date: 13 Jan 2027 is a Wednesday, yet the text with
    // Mon is read. The form with a weekday has no seconds and gives 0; the other form needs them,
    // so one ending at 10:11 is refused.
    const struct {
        const char* text;
        std::optional<LocalTime> date;
    } cases[] = {
        {"27 Dec 26  10:11:12", LocalTime{2026, 12, 27, 10, 11, 12}},
        {"01 Jan 99  00:00:00", LocalTime{1999, 1, 1, 0, 0, 0}},
        {"Sun  3 Jan 27 09:05", LocalTime{2027, 1, 3, 9, 5, 0}},
        {"Mon 13 Jan 27 19:05", LocalTime{2027, 1, 13, 19, 5, 0}},
        {"27 Dez 26  10:11:12", std::nullopt},
        {"27 Dec 26  25:11:12", std::nullopt},
        {"27 Dec 26  10:11", std::nullopt},
        {"27 Dec 26  10:11:12x", std::nullopt},
        {"", std::nullopt},
        {"32 Dec 26  10:11:12", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_message_date(c.text), c.date) << c.text;
    }
}

TEST(IncomingMessage, AFileIsReadToItsEndOrItsNulAndAFailedReadIsUnreadable) {
    test::FakeFileSystem files;
    const std::string long_body = KLUDGES + std::string(20000, 'b') + "\r";
    files.add_file("net/2.msg", message_bytes(long_body));
    files.add_file("net/3.msg", message_bytes(long_body));
    // Offset 9000 lies in the run of b, behind all the kludges: a REPLY that came before the
    // failed read does not make the result ok.
    files.set_reads("net/3.msg", test::FakeFileSystem::Reads{.fail_at_offset = 9000});
    files.add_file("net/4.msg", "short");
    IncomingMessage m;
    EXPECT_EQ(read_incoming_message(files, "net/2.msg", m), IncomingStatus::ok);
    EXPECT_EQ(m.reply->serial, 0x6b2a16f9u);
    EXPECT_EQ(read_incoming_message(files, "net/3.msg", m), IncomingStatus::unreadable);
    EXPECT_EQ(read_incoming_message(files, "net/4.msg", m), IncomingStatus::malformed);
    EXPECT_EQ(read_incoming_message(files, "net/5.msg", m), IncomingStatus::unreadable);
}

}  // namespace
}  // namespace tallyrun
