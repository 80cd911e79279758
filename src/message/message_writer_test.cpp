/*
 * Drives a MessageWriter through whole messages and checks the files it leaves, byte for byte or
 * at fixed header offsets, along with the numbers it returns, the console text and the fatal
 * codes. One fixture writes into a real temporary directory; the other uses an in-memory file
 * system in which creates, writes, closes, renames and syncs can be made to fail. A message runs
 * from begin_message through optional write_message_text calls to finish_message, with start_walk
 * before it where the directory's listing matters. Clock and process number are faked, so dates,
 * serials and temporary names are fixed. The writer refers to the fixture's settings and texts, so
 * a test changes them in place and looks for the effect in the next message.
 */
#include "message/message_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "common/format.h"
#include "common/month_names.h"
#include "common/reporter.h"
#include "config/settings.h"
#include "message/character_set.h"
#include "message/message_header.h"
#include "message/message_number.h"
#include "message/serial_store.h"
#include "platform/directory_search.h"
#include "support/fake_file_system.h"
#include "support/fakes.h"
#include "support/fatal_code.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

constexpr std::int64_t NOW = 1700000000;  // 0x6553F100

// A writer set up to write messages into a fresh netmail directory, with
// the message number kept the way a walk keeps it.
struct WriterFixture {
    // The order of these members matters: the writer refers to the ones above it, so they must be
    // made before it and destroyed after it. The directory comes first, so that it is still there
    // when the writer goes and removes a message left open.
    test::TempDir dir;
    test::FakePlatform fake;
    Settings settings;
    MessageTexts texts;
    Reporter reporter{fake.console, fake.clock};
    int message_number = -1;  // chosen or given last, as a walk keeps it
    // Held in an optional so that a test can destroy the writer while the directory and the
    // console live on to be looked at.
    std::optional<MessageWriter> writer_storage;
    MessageWriter& writer;

    // The writer is made before settings and texts are filled in. That works because it keeps
    // references and reads both when a message is begun. start_walk has to come last, since it
    // lists netmail_dir; for the empty directory it gives 2, the number the tests then expect.
    WriterFixture()
        : writer(writer_storage.emplace(reporter, fake.clock, fake.files, fake.processes, settings, texts, nullptr,
                                        &fake.stop)) {
        fake.clock.set(NOW);
        // The local time is NOW in UTC, so the offset is zero and the tests that leave the clock
        // alone get a TZUTC line of 0000.
        fake.clock.set_local(LocalTime{2023, 11, 14, 22, 13, 20});
        Settings& s = settings;
        s.netmail_dir = dir.path();
        s.own_address = FtnAddress{2, 2448, 44, 0};
        s.own_address_text = "2:2448/44";
        s.sysop_name = "Pat Coordinator";
        s.subject = "Points of %Z:%N/%F";
        s.no_points_subject = "No points for %4F";
        s.kill_sent = true;
        texts.sender_name = "Pat Coordinator";
        texts.points_body = "Hello %1,\r\nyour points:\r\n%0\r\nRegards, %4\r\n";
        texts.no_points_body = "Hello %2, none here.\r\n";
        message_number = writer.start_walk();
    }

    // Every name in the directory, hidden ones included.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            found.push_back(entry.path().filename().string());
        }
        // directory_iterator gives names in no particular order; sorting lets a test compare them
        // with a fixed list.
        std::sort(found.begin(), found.end());
        return found;
    }

    std::string message(int number) const { return test::read_file(dir.file(format("%d.msg", number))); }

    // Begins the message with the number kept, as a walk does.
    void begin(std::string_view to_name, std::uint16_t zone, std::uint16_t net, std::uint16_t node, MessageKind kind,
               const std::string& segment_file_name, const SegmentFileDate& date) {
        writer.begin_message(message_number, Recipient{to_name, {zone, net, node}}, kind, segment_file_name, date);
    }
    // Finishes it; the number kept is then the one it was given.
    void finish(MessageKind kind, const SegmentFileDate& date) {
        // The number given can be higher than the one begun with, when that one was taken. It is
        // stored as it is, so a test that writes several messages adds 1 itself before the next.
        message_number = writer.finish_message(kind, date);
    }

    // A complete message without walk text to a node of net 2:2448. The segment file name is empty
    // and the date is left as constructed, so %6 would write nothing here.
    void no_points_message(std::string_view to_name, std::uint16_t node) {
        SegmentFileDate date;
        begin(to_name, 2, 2448, node, NO_POINTS_MESSAGE, "", date);
        finish(NO_POINTS_MESSAGE, date);
    }
};

// Gives the text of a fixed-width header field, padded with NULs. A text longer than width would
// be cut without notice, so the expected texts have to fit with room for a closing NUL: the date
// "14 Nov 23  22:13:20" has 19 characters in its field of 20.
std::string nul_filled(std::string_view text, std::size_t width) {
    std::string field(text);
    field.resize(width, '\0');
    return field;
}

// Builds the 26 bytes that follow the four text fields, from offset 164 to 190, each number as two
// bytes with the low one first: 56 becomes 38 00. The own node is fixed at 44 and both nets at
// 2448, so a swap of the two nets would not show here; the test with addresses above 32767 tells
// them apart.
std::string header_numbers(std::uint16_t destination_node, std::uint16_t attribute) {
    auto word = [](std::uint16_t value) {
        return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    };
    return word(0) + word(destination_node) + word(44) + word(0) + word(2448) + word(2448) + std::string(8, '\0') +
           word(0) + word(attribute) + word(0);
}

// Follows one recipient name through the message: the header gets it with blanks for the
// underscores, while %1 gives its first word, "Zive". The walk's line goes where %0 stands in the
// body.
TEST(MessageWriter, WritesAPointsMessageByteForByte) {
    WriterFixture f;
    SegmentFileDate date;
    f.begin("Zive_Vever_Riru", 2, 2448, 56, POINTS_MESSAGE, "", date);
    // The line brings its own line end, and the body has another one right after %0. That is why
    // the expected text has an empty line before "Regards".
    f.writer.write_message_text("Ann Point                                    2:2448/56.1\r\n");
    f.finish(POINTS_MESSAGE, date);

    // The attribute 0x0181 is Private and Local (0x0101) plus 0x0080 for kill_sent, which the
    // fixture turns on.
    std::string expected = nul_filled("Pat Coordinator", 36) + nul_filled("Zive Vever Riru", 36) +
                           nul_filled("Points of 2:2448/56", 72) + nul_filled("14 Nov 23  22:13:20", 20) +
                           header_numbers(56, 0x0181);
    // Checks the expectation itself: with a field of the wrong width here, each later byte would
    // be compared at the wrong place.
    ASSERT_EQ(expected.size(), HEADER_SIZE);
    expected +=
        "\x01INTL 2:2448/56 2:2448/44\r\n"
        "\x01MSGID: 2:2448/44.0 6553f100\r\n"
        "\x01TZUTC: 0000\r\n"
        "\x01PID: Tallyrun 1.0c 2000-05-02\r\n"
        "Hello Zive,\r\nyour points:\r\n"
        "Ann Point                                    2:2448/56.1\r\n"
        "\r\nRegards, Pat Coordinator\r\n";
    // Added as a single character because appending a string literal stops at its first NUL and
    // would add nothing.
    expected += '\0';
    EXPECT_EQ(f.message(2), expected);
    EXPECT_EQ(f.message_number, 2);
    EXPECT_EQ(f.names(), std::vector<std::string>{"2.msg"});
}

// A point number in the own address adds an FMPT line and shows in the MSGID, while INTL keeps the
// bare node. Turning kill_sent off and hold and crash on changes the attribute from 0x0181 to
// 0x0303.
TEST(MessageWriter, OwnPointHoldCrashAndTheNoPointsSubject) {
    WriterFixture f;
    f.settings.own_address.point = 7;
    f.settings.kill_sent = false;
    f.settings.hold = true;
    f.settings.crash = true;
    f.no_points_message("Zive_Vever", 5);

    std::string text = f.message(2);
    ASSERT_GT(text.size(), HEADER_SIZE);
    // Offset 72 is the subject, after two names of 36 bytes each. The 4 in %4F pads the node with
    // zeros: 5 becomes 0005.
    EXPECT_EQ(text.substr(72, 72), nul_filled("No points for 0005", 72));
    EXPECT_EQ(text.substr(186, 2), "\x03\x03");  // 0x0303: Private, Crash, Local, Hold
    // "\x01" stands in a literal of its own because a hex escape takes in the hex digits that
    // follow it: written together with FMPT, the F would become part of the escape. INTL, MSGID,
    // TZUTC and PID start with letters that are no hex digits and need no such split.
    EXPECT_EQ(text.substr(HEADER_SIZE), std::string("\x01INTL 2:2448/5 2:2448/44\r\n"
                                                    "\x01"
                                                    "FMPT 7\r\n"
                                                    "\x01MSGID: 2:2448/44.7 6553f100\r\n"
                                                    "\x01TZUTC: 0000\r\n"
                                                    "\x01PID: Tallyrun 1.0c 2000-05-02\r\n"
                                                    "Hello Zive Vever, none here.\r\n") +
                                            '\0');
}

// The sender's 40 characters are cut to 35, so that the field of 36 still ends in a NUL. The
// recipient's name has 29 + 5 = 34 characters and fits, leaving two NULs. That INTL starts right
// at HEADER_SIZE shows that the long name did not push the later fields along.
TEST(MessageWriter, FallsBackToTheSubjectAndCutsLongNames) {
    WriterFixture f;
    f.settings.no_points_subject.clear();
    f.texts.sender_name = std::string(40, 'S');
    f.no_points_message(std::string(29, 'T') + "_Tail", 5);
    std::string text = f.message(2);
    EXPECT_EQ(text.substr(0, 36), std::string(35, 'S') + '\0');
    EXPECT_EQ(text.substr(36, 36), std::string(29, 'T') + " Tail" + std::string(2, '\0'));
    EXPECT_EQ(text.substr(72, 72), nul_filled("Points of 2:2448/5", 72));
    EXPECT_EQ(text.substr(HEADER_SIZE, 5), "\x01INTL");
}

TEST(MessageWriter, KludgeAddressesAboveThirtyTwoThousandStayPositive) {
    WriterFixture f;
    // Net 40000, node 65535 and point 33000 would print as negative numbers if they passed through
    // a signed 16-bit type on the way to the kludge lines.
    f.settings.own_address = FtnAddress{2, 40000, 65535, 33000};
    SegmentFileDate date;
    f.begin("Zive", 65535, 50000, 60000, NO_POINTS_MESSAGE, "", date);
    f.finish(NO_POINTS_MESSAGE, date);
    std::string text = f.message(2);
    EXPECT_NE(text.find("\x01INTL 65535:50000/60000 2:40000/65535\r\n\x01"
                        "FMPT 33000\r\n"
                        "\x01MSGID: 2:40000/65535.33000 "),
              std::string::npos);
    // From offset 166: destination node 60000 (0xEA60), own node 65535, a zero word, own net 40000
    // (0x9C40) and destination net 50000 (0xC350), low bytes first. The length is given because
    // the zero word would otherwise end the literal.
    EXPECT_EQ(text.substr(166, 10), std::string("\x60\xEA\xFF\xFF\0\0\x40\x9C\x50\xC3", 10));
}

TEST(MessageWriter, MsgidSerialsRiseStrictly) {
    WriterFixture f;
    auto msgid_of = [&](int number) {
        std::string text = f.message(number);
        // The 20 characters skipped are the 8 of the tag with its control byte and blank, and the
        // 12 of "2:2448/44.0 ". The offset holds only while the own address keeps that length.
        std::size_t at = text.find("\x01MSGID: ");
        return at == std::string::npos ? std::string() : text.substr(at + 20, 8);
    };
    f.no_points_message("A", 1);
    f.message_number += 1;
    f.no_points_message("B", 2);  // the same second
    f.message_number += 1;
    // The clock alone would now give 6553f09c, below serials already used. The writer goes on from
    // its last serial instead, and the third message gets 6553f102. Once the clock is ahead again,
    // at NOW + 100, its seconds are used: 6553f164.
    f.fake.clock.set(NOW - 100);  // the clock goes back
    f.no_points_message("C", 3);
    f.message_number += 1;
    f.fake.clock.set(NOW + 100);
    f.no_points_message("D", 4);
    EXPECT_EQ(msgid_of(2), "6553f100");
    EXPECT_EQ(msgid_of(3), "6553f101");
    EXPECT_EQ(msgid_of(4), "6553f102");
    EXPECT_EQ(msgid_of(5), "6553f164");
}

// The date text is kept from message to message within one second, and
// must still follow the clock when it moves on, back or by a whole day.
TEST(MessageWriter, EachMessageIsDatedByTheClockAsItIsWritten) {
    WriterFixture f;
    // The first two moments are equal, so the kept date text may be used again. The fifth has the
    // same time of day as the fourth and differs only in the day, which a comparison of hours,
    // minutes and seconds alone would miss.
    const LocalTime moments[] = {
        {2023, 11, 14, 22, 13, 20}, {2023, 11, 14, 22, 13, 20}, {2023, 11, 14, 22, 13, 21},
        {2023, 11, 14, 22, 13, 19}, {2023, 11, 15, 22, 13, 19}, {2024, 1, 2, 3, 4, 5},
    };
    const char* const dates[] = {
        "14 Nov 23  22:13:20", "14 Nov 23  22:13:20", "14 Nov 23  22:13:21",
        "14 Nov 23  22:13:19", "15 Nov 23  22:13:19", "02 Jan 24  03:04:05",
    };
    for (std::size_t i = 0; i < std::size(moments); ++i) {
        f.fake.clock.set_local(moments[i]);
        f.no_points_message("A", 1);
        // The date field starts at 144, after the two names and the 72 bytes of subject.
        EXPECT_EQ(f.message(f.message_number).substr(144, 20), nul_filled(dates[i], 20)) << i;
        f.message_number += 1;
    }
}

// The TZUTC line gives the offset of the message's own date: on both
// sides of a change of summer time, and at its end, when the same local
// second comes twice (Central European time: 01:00 UTC on 29 March and
// 25 October 2026).
TEST(MessageWriter, EachMessageTellsTheOffsetFromUtcOfItsDate) {
    constexpr std::int64_t SUMMER_TIME_STARTS = 1774746000;
    constexpr std::int64_t SUMMER_TIME_ENDS = 1792890000;
    WriterFixture f;
    // The first call sets the offset that holds from the start, in minutes; each of the next two
    // changes it from the given second on.
    f.fake.clock.set_utc_offset(60);
    f.fake.clock.set_utc_offset(120, SUMMER_TIME_STARTS);
    f.fake.clock.set_utc_offset(60, SUMMER_TIME_ENDS);
    // The third and fourth cases have the same date text, 02:30:00, one hour apart and with
    // different offsets: 00:30 UTC plus two hours and 01:30 UTC plus one. A kept offset must
    // therefore not be reused just because the local time is unchanged. The fifth repeats the
    // fourth second, where reuse is right.
    const struct {
        std::int64_t seconds;
        const char* date;
        const char* kludge;
    } cases[] = {
        {SUMMER_TIME_STARTS - 1, "29 Mar 26  01:59:59", "\x01TZUTC: 0100\r\n"},
        {SUMMER_TIME_STARTS, "29 Mar 26  03:00:00", "\x01TZUTC: 0200\r\n"},
        {SUMMER_TIME_ENDS - 1800, "25 Oct 26  02:30:00", "\x01TZUTC: 0200\r\n"},
        {SUMMER_TIME_ENDS + 1800, "25 Oct 26  02:30:00", "\x01TZUTC: 0100\r\n"},
        {SUMMER_TIME_ENDS + 1800, "25 Oct 26  02:30:00", "\x01TZUTC: 0100\r\n"},
    };
    for (const auto& c : cases) {
        f.fake.clock.set(c.seconds);
        f.no_points_message("A", 1);
        const std::string text = f.message(f.message_number);
        EXPECT_EQ(text.substr(144, 20), nul_filled(c.date, 20)) << c.seconds;
        // Right after the MSGID line, before PID.
        const std::size_t msgid_end = text.find("\r\n", text.find("\x01MSGID: ")) + 2;
        // The 5 extra characters are the control byte and "PID:" of the next line, so the
        // comparison also shows that nothing stands between the two lines.
        EXPECT_EQ(text.substr(msgid_end, std::string_view(c.kludge).size() + 5), std::string(c.kludge) + "\x01PID:")
            << c.seconds;
        f.message_number += 1;
    }
}

// A message whose text is UTF-8 says so after its PID line; one whose
// body brings its own CHRS line keeps that one alone; 8-bit text of no
// known set (in a body, or in a sysop's name from the nodelist) goes as
// it is, and the run is told once what to do.
TEST(MessageWriter, TellsTheCharacterSetOfItsTextWhereItIsKnown) {
    const std::string utf8 = "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82";  // "Привет"
    const std::string cp866 = "\x8f\xe0\xa8\xa2\xa5\xe2";                         // the same in CP866
    const std::string own_line =
        "\x01"
        "CHRS: CP866 2\r\n";
    const std::string body_warning =
        "TALLYRUN.MSG holds 8-bit text of no known character set; put a line ^ACHRS: CP866 2 (or your set) at its "
        "top\n";
    const std::string name_warning =
        "The sysop name of 2:2448/1 in NODELIST.122 holds 8-bit text of no known character set; put a line ^ACHRS: "
        "CP866 2 (or your set) at the top of TALLYRUN.MSG\n";
    // The CHRS line must be true of the whole message. A body with its own line decides for
    // itself, and no warning follows even for an 8-bit name. In the last case body and name are in
    // different sets, so neither line would be right: none is written, and the warning differs
    // from that for a plain ASCII body.
    const struct {
        const char* what;
        std::string body;
        std::string to_name;
        bool utf8_line;
        std::string console;
    } cases[] = {
        {"ASCII", "Hello %1\r\n", "Zive_Rizad", false, ""},
        {"a UTF-8 body", utf8 + " %1\r\n", "Zive_Rizad", true, ""},
        {"a UTF-8 name", "Hello %1\r\n", "Zive_" + utf8, true, ""},
        {"a body of its own set", own_line + cp866 + " %1\r\n", "Zive_" + cp866, false, ""},
        {"a body of no known set", cp866 + " %1\r\n", "Zive_Rizad", false, body_warning},
        {"a name of no known set", "Hello %1\r\n", "Zive_" + cp866, false, name_warning},
        {"a UTF-8 body to such a name", utf8 + " %1\r\n", "Zive_" + cp866, false,
         "The sysop name of 2:2448/1 in NODELIST.122 holds 8-bit text that is not UTF-8 as TALLYRUN.MSG is; messages "
         "to such names go without a CHRS line\n"},
    };
    for (const auto& c : cases) {
        // A new writer for each case, because the notes of what has been warned about are kept in
        // the writer; with a shared one, a later case could stay silent on account of an earlier
        // one.
        WriterFixture f;
        f.settings.nodelist_name = "NODELIST.122";
        f.texts.points_body = c.body;
        for (int k = 0; k < 2; ++k) {  // told once, not for every message
            SegmentFileDate date;
            f.begin(c.to_name, 2, 2448, 1, POINTS_MESSAGE, "", date);
            f.finish(POINTS_MESSAGE, date);
            const std::string text = f.message(f.message_number).substr(HEADER_SIZE);
            const std::size_t body_start = text.find("\x01PID: ");
            ASSERT_NE(body_start, std::string::npos) << c.what;
            // Cuts the text after the PID line's end, where either the CHRS line or the body
            // itself has to start.
            std::string after_pid = text.substr(text.find("\r\n", body_start) + 2);
            if (c.utf8_line) {
                EXPECT_TRUE(after_pid.starts_with(CHRS_UTF8_LINE)) << c.what;
                after_pid.erase(0, CHRS_UTF8_LINE.size());
            }
            // The body follows as it is, with its own line if it has one.
            EXPECT_EQ(after_pid.substr(0, 6), c.body.substr(0, 6)) << c.what;
            // The first and the last occurrence are at the same place when there is one CHRS line,
            // and both searches give npos when there is none, so this fails only for two or more.
            EXPECT_EQ(text.find("CHRS:"), text.rfind("CHRS:")) << c.what << ": a second CHRS line";
            f.message_number += 1;
        }
        // Compared after both messages, so a warning given a second time would show as extra text.
        EXPECT_EQ(f.fake.console.text(), c.console) << c.what;
    }
}

// What every message shares is made once, but settings and texts are
// still read anew for every message: a change between two messages shows
// in the second.
TEST(MessageWriter, TextsAndSettingsChangedBetweenMessagesShowInTheNext) {
    WriterFixture f;
    // Each code draws on a different source: %3 on own_address_text, %4 on sysop_name, %5 on
    // recent_max_age. The second message changes them all, so a stale value from any of them would
    // be seen.
    f.texts.no_points_body = "%3 %4 %5 days, hello %1\r\n";
    f.settings.recent_max_age = 30;
    f.no_points_message("Zive_Vever", 5);
    const std::string first = f.message(2);
    EXPECT_NE(first.find("\x01INTL 2:2448/5 2:2448/44\r\n\x01MSGID: 2:2448/44.0 "), std::string::npos);
    const std::string first_end = "2:2448/44 Pat Coordinator 30 days, hello Zive\r\n";
    // The 1 taken off besides the length is for the NUL that closes the message.
    EXPECT_EQ(first.substr(first.size() - first_end.size() - 1), first_end + '\0');

    f.message_number += 1;
    f.texts.no_points_body = "%3 %4 %5 days, bye %2\r\n";
    f.texts.sender_name = "Sam Sender";
    // The address is held twice, as numbers for the kludge lines and as text for %3. Both have to
    // be changed together, or the message would give two different senders.
    f.settings.own_address = FtnAddress{2, 2448, 45, 3};
    f.settings.own_address_text = "2:2448/45.3";
    f.settings.sysop_name = "Sam Sender";
    f.settings.recent_max_age = 14;
    f.no_points_message("Zive_Vever", 5);
    const std::string second = f.message(3);
    EXPECT_EQ(second.substr(0, 10), "Sam Sender");
    EXPECT_NE(second.find("\x01INTL 2:2448/5 2:2448/45\r\n\x01"
                          "FMPT 3\r\n\x01MSGID: 2:2448/45.3 "),
              std::string::npos);
    const std::string end = "2:2448/45.3 Sam Sender 14 days, bye Zive Vever\r\n";
    EXPECT_EQ(second.substr(second.size() - end.size() - 1), end + '\0');
}

// The subject templates are taken apart once as well: one changed, or the
// no-points one cleared, between two messages shows in the second.
TEST(MessageWriter, SubjectChangedBetweenMessagesShowsInTheNext) {
    WriterFixture f;
    f.no_points_message("Zive", 5);
    EXPECT_EQ(f.message(2).substr(72, 72), nul_filled("No points for 0005", 72));
    f.message_number += 1;
    f.settings.no_points_subject = "None for %Z:%N/%F";
    f.no_points_message("Zive", 6);
    EXPECT_EQ(f.message(3).substr(72, 72), nul_filled("None for 2:2448/6", 72));
    f.message_number += 1;
    // With the no-points subject empty, the message falls back to the general one, which changes
    // in the same step. "Points at 2448" thus shows both that the fallback is taken and that its
    // new text is used.
    f.settings.no_points_subject.clear();
    f.settings.subject = "Points at %N";
    f.no_points_message("Zive", 7);
    EXPECT_EQ(f.message(4).substr(72, 72), nul_filled("Points at 2448", 72));
}

TEST(MessageWriter, MsgidSerialsStayAboveWhatTheSerialStoreHolds) {
    WriterFixture f;
    test::FakeFileSystem state_files;
    // The stored serial, 6553f200, is above the clock's 6553f100, as if an earlier run had got
    // ahead of the clock. The next serial is therefore the stored one plus 1.
    state_files.add_file(SERIAL_FILE_NAME, "6553f200\n");
    SerialStore serials(state_files, f.fake.processes, f.reporter);
    // A second writer on the same directory as the fixture's own, which stays idle. The serial
    // file lives in a separate in-memory file system, so it does not turn up among the messages.
    MessageWriter writer(f.reporter, f.fake.clock, f.fake.files, f.fake.processes, f.settings, f.texts, &serials);
    writer.start_walk();
    auto msgid_of_next = [&] {
        SegmentFileDate date;
        writer.begin_message(2, Recipient{"A", {2, 2448, 1}}, NO_POINTS_MESSAGE, "", date);
        // Each message is begun at 2, which is taken from the second one on, so the text must be
        // read under the number returned and not under the one asked for.
        int number = writer.finish_message(NO_POINTS_MESSAGE, date);
        std::string text = f.message(number);
        std::size_t at = text.find("\x01MSGID: ");
        return at == std::string::npos ? std::string() : text.substr(at + 20, 8);
    };
    EXPECT_EQ(msgid_of_next(), "6553f201");
    EXPECT_EQ(msgid_of_next(), "6553f202");
    f.fake.clock.set(NOW + 0x10000);  // past the stored serial: the clock again
    EXPECT_EQ(msgid_of_next(), "6554f100");
    serials.finish();
    // After finish the file holds the last serial given out, here the one that came from the
    // clock, ready for the next run to start above it.
    EXPECT_EQ(state_files.contents(SERIAL_FILE_NAME), "6554f100\n");
}

// Past ffffffff there is no serial above: the clock's seconds once more,
// as the store's warning says, never a wrap to 00000000.
TEST(MessageWriter, MsgidSerialsNeverWrapToZero) {
    WriterFixture f;
    test::FakeFileSystem state_files;
    // Two serials are left above this one, fffffffe and ffffffff. The third message then takes the
    // clock's 6553f100 and the fourth goes on from there with 6553f101.
    state_files.add_file(SERIAL_FILE_NAME, "fffffffd\n");
    SerialStore serials(state_files, f.fake.processes, f.reporter);
    MessageWriter writer(f.reporter, f.fake.clock, f.fake.files, f.fake.processes, f.settings, f.texts, &serials);
    writer.start_walk();
    std::vector<std::string> msgids;
    for (int i = 0; i < 4; ++i) {
        SegmentFileDate date;
        writer.begin_message(2, Recipient{"A", {2, 2448, 1}}, NO_POINTS_MESSAGE, "", date);
        const std::string text = f.message(writer.finish_message(NO_POINTS_MESSAGE, date));
        const std::size_t at = text.find("\x01MSGID: ");
        msgids.push_back(at == std::string::npos ? std::string() : text.substr(at + 20, 8));
    }
    EXPECT_EQ(msgids, (std::vector<std::string>{"fffffffe", "ffffffff", "6553f100", "6553f101"}));
    EXPECT_NE(f.fake.console.text().find("holds the highest serial there is"), std::string::npos)
        << f.fake.console.text();
}

TEST(MessageWriter, BodyWithoutSplitMarkGetsTheWalkLinesAtItsEnd) {
    WriterFixture f;
    f.texts.points_body = "Body%";  // the lone '%' at the end is dropped
    SegmentFileDate date;
    f.begin("Zive", 2, 2448, 56, POINTS_MESSAGE, "", date);
    f.writer.write_message_text("[walk]");
    f.finish(POINTS_MESSAGE, date);
    std::string text = f.message(2);
    // Four characters of "Body", six of "[walk]" and the closing NUL make 11. The length has to be
    // given for the NUL to be part of the comparison.
    EXPECT_EQ(text.substr(text.size() - 11), std::string("Body[walk]\0", 11));
}

TEST(MessageWriter, SegmentFileDateAndNames) {
    WriterFixture f;
    f.settings.subject = "Your %l";
    f.texts.points_body = "of %6:\r\n%0--\r\n%6";
    // The walk hands in the name and date of the file it quotes.
    std::string segment = f.dir.file("seg/PT0056.TXT");
    // The local form of this moment depends on the time zone of the machine that runs the test.
    // The expected date text is therefore made from the same local time and not written out as a
    // fixed day.
    const std::int64_t changed = 925648566;  // May 1999
    LocalTime local = local_time_of(changed);
    std::string date_text = format("%d %s %d", local.day, month_name(local.month), local.year);

    const SegmentFileDate date = segment_file_date_of(local);
    f.begin("Zive", 2, 2448, 56, POINTS_MESSAGE, segment, date);
    // The line end is the wrong way round on purpose of the check: walk bytes must reach the
    // message unchanged.
    f.writer.write_message_text(",1,Ann\n\r");
    f.finish(POINTS_MESSAGE, date);
    std::string text = f.message(2);
    EXPECT_EQ(text.substr(72, 72), nul_filled("Your PT0056.TXT", 72));
    std::string expected_end = "of " + date_text + ":\r\n,1,Ann\n\r--\r\n" + date_text + '\0';
    EXPECT_EQ(text.substr(text.size() - expected_end.size()), expected_end);

    // A no-points message takes no file date: %6 writes nothing.
    f.message_number = 3;
    // Both codes come out empty, leaving "[] ": there is no date for %6, and %L writes nothing in
    // a body although a segment file name was handed in.
    f.texts.no_points_body = "[%6] %L";
    SegmentFileDate none;
    f.begin("Zive", 2, 2448, 57, NO_POINTS_MESSAGE, f.dir.file("seg/PT0057.TXT"), none);
    f.finish(NO_POINTS_MESSAGE, none);
    std::string second = f.message(3);
    EXPECT_EQ(second.substr(second.size() - 6), std::string("\r\n[] \0", 6));
}

// While a message is written no message file is there to see: nothing
// where the file system has unnamed files, otherwise only its hidden
// temporary file, named with the writer's process number.
void expect_no_message_visible(WriterFixture& f) {
    // Asks the real file system which way it works, so the same test holds on systems with and
    // without unnamed files.
    if (f.fake.real_files.publishes_unnamed()) {
        EXPECT_TRUE(f.names().empty());
    } else {
        EXPECT_EQ(f.names(), std::vector<std::string>{".tallyrun-4242-0.tmp"});
    }
    EXPECT_TRUE(search_files(f.fake.files, f.dir.path() + "*.*").entries.empty());
}

TEST(MessageWriter, AMessageInTheMakingIsHiddenFromTossers) {
    WriterFixture f;
    SegmentFileDate date;
    f.begin("Zive", 2, 2448, 56, POINTS_MESSAGE, "", date);
    expect_no_message_visible(f);
    // More than the buffer holds, so bytes reach the file before finish_message; the next check
    // shows that this does not make a message visible either.
    f.writer.write_message_text(std::string(3 * MessageFile::BUFFER_SIZE, 'p'));  // past the buffer
    expect_no_message_visible(f);
    f.finish(POINTS_MESSAGE, date);
    EXPECT_EQ(f.names(), std::vector<std::string>{"2.msg"});
    EXPECT_NE(f.message(2).find(std::string(3 * MessageFile::BUFFER_SIZE, 'p') + "\r\n"), std::string::npos);
}

// begin_message and finish_message both look for a caught signal. In the first block, the message
// finished earlier stays as 2.msg and the second is not begun; in the second, the open one is
// discarded before it gets a name. The exit code is 128 plus the signal's number: 143 for SIGTERM,
// 129 for SIGHUP.
TEST(MessageWriter, AStopSignalEndsTheRunBetweenMessagesAndNeverNamesOneInTheMaking) {
    {
        SCOPED_TRACE("caught between two messages");
        WriterFixture f;
        f.fake.stop.catch_signals();
        f.no_points_message("Ann", 1);
        f.fake.stop.raise(SIGTERM);
        EXPECT_EQ(test::fatal_code([&] { f.no_points_message("Bram", 2); }), 128 + SIGTERM);
        EXPECT_EQ(f.names(), std::vector<std::string>{"2.msg"});
        EXPECT_EQ(f.fake.console.text(), "Stopped by SIGTERM (signal 15).\nProcessing aborted.\n");
    }
    {
        SCOPED_TRACE("caught while a message is written");
        WriterFixture f;
        f.fake.stop.catch_signals();
        SegmentFileDate date;
        f.begin("Zive", 2, 2448, 56, POINTS_MESSAGE, "", date);
        f.writer.write_message_text("Ann Point\r\n");
        f.fake.stop.raise(SIGHUP);
        EXPECT_EQ(test::fatal_code([&] { f.finish(POINTS_MESSAGE, date); }), 128 + SIGHUP);
        EXPECT_TRUE(f.names().empty());
        EXPECT_EQ(f.fake.console.text(), "Stopped by SIGHUP (signal 1).\nProcessing aborted.\n");
    }
}

TEST(MessageWriter, AMessageLeftOpenIsRemovedWithTheRun) {
    WriterFixture f;
    SegmentFileDate date;
    f.begin("Zive", 2, 2448, 56, POINTS_MESSAGE, "", date);
    f.writer.write_message_text("Ann Point\r\n");
    // From here on f.writer refers to an object that is gone, so the rest of the test may use only
    // the directory.
    f.writer_storage.reset();  // a fatal error ends the run between the two calls
    EXPECT_TRUE(f.names().empty());
}

TEST(MessageWriter, NeverReplacesAFileThatAppearsMeanwhile) {
    WriterFixture f;
    // Another letter case of a number is seen when the walk lists the
    // directory; a file of the message's own name that appears meanwhile is
    // refused by the rename.
    test::write_file(f.dir.file("3.MSG"), "another, upper case");
    // The result is checked but not stored: the message is still begun at 2, the number kept since
    // the fixture was made. When 2.msg then appears, finish_message is refused 2, passes over 3,
    // which this listing noted as taken by 3.MSG, and ends at 4.
    ASSERT_EQ(f.writer.start_walk(), 4);
    SegmentFileDate date;
    f.begin("Zive", 2, 2448, 56, POINTS_MESSAGE, "", date);
    test::write_file(f.dir.file("2.msg"), "a tosser's message");
    f.finish(POINTS_MESSAGE, date);
    EXPECT_EQ(f.message_number, 4);
    EXPECT_EQ(test::read_file(f.dir.file("2.msg")), "a tosser's message");
    EXPECT_EQ(test::read_file(f.dir.file("3.MSG")), "another, upper case");
    EXPECT_EQ(f.message(4).substr(0, 15), "Pat Coordinator");
    EXPECT_EQ(f.names(), (std::vector<std::string>{"2.msg", "3.MSG", "4.msg"}));
}

TEST(MessageWriter, AfterNineHundredNinetyNineTheUnsentMessagesStay) {
    WriterFixture f;
    test::write_file(f.dir.file("999.msg"), "old 999");
    test::write_file(f.dir.file("1000.msg"), "unsent 1000");
    f.message_number = f.writer.start_walk();
    // The number proposed is the one after 999 even though 1000.msg exists. It is finish_message
    // that finds 1000 taken and moves on to 1001, so a caller must use the number returned.
    ASSERT_EQ(f.message_number, 1000);
    f.no_points_message("Zive", 5);
    EXPECT_EQ(f.message_number, 1001);
    EXPECT_EQ(test::read_file(f.dir.file("1000.msg")), "unsent 1000");
    EXPECT_EQ(f.message(1001).substr(36, 4), "Zive");
}

TEST(MessageWriter, NetmailDirectoryThatCannotHoldFilesIsError10) {
    WriterFixture f;
    test::write_file(f.dir.file("plain"), "a file, not a directory");
    // Changed after start_walk, so the failure comes from begin_message, when it tries to make the
    // file below something that is no directory.
    f.settings.netmail_dir = f.dir.file("plain/");
    SegmentFileDate date;
    EXPECT_EQ(test::fatal_code([&] { f.begin("Zive", 2, 2448, 56, POINTS_MESSAGE, "", date); }), 10);
    EXPECT_NE(f.fake.console.text().find("Can't open " + f.dir.file("plain/") + "2.MSG for write."), std::string::npos);
    EXPECT_EQ(f.names(), std::vector<std::string>{"plain"});
}

// Runs a message in a child process whose files may not grow beyond
// limit bytes (as on a full disk); the child's exit code is the error.
int exit_code_with_file_limit(WriterFixture& f, rlim_t limit, std::size_t walk_bytes) {
    // The limit set below holds for the whole process and, with the hard limit lowered as well,
    // could not be raised again by an ordinary user. In a child it ends with the child, and the
    // test's own process goes on without it.
    pid_t child = fork();
    if (child == 0) {
        // Going past the limit raises SIGXFSZ, which by default kills the process. Ignored, it
        // lets the write fail with an error instead, and that is what the writer has to handle.
        signal(SIGXFSZ, SIG_IGN);
        rlimit small{limit, limit};
        setrlimit(RLIMIT_FSIZE, &small);
        int code = test::fatal_code([&] {
            SegmentFileDate date;
            f.begin("Zive", 2, 2448, 56, POINTS_MESSAGE, "", date);
            f.writer.write_message_text(std::string(walk_bytes, 'p'));
            f.finish(POINTS_MESSAGE, date);
        });
        // _exit skips the fixture's destructors and the flushing of copied output buffers. The
        // parent still needs the directory to look at, and the test's output must not appear
        // twice.
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal gives -1, which matches neither the 10 of a failed message nor the
    // 0 of a written one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MessageWriter, AMessageThatCannotBeWrittenWhollyIsError10AndLeavesNothing) {
    std::size_t whole_size = 0;
    {
        WriterFixture reference;
        SegmentFileDate date;
        reference.begin("Zive", 2, 2448, 56, POINTS_MESSAGE, "", date);
        reference.finish(POINTS_MESSAGE, date);
        // Measured and not written as a number, so that the limits one byte short and just enough
        // stay right when the texts change. The fixed clock keeps the size the same from one
        // fixture to the next.
        whole_size = reference.message(2).size();
    }
    struct Case {
        const char* what;
        rlim_t limit;
        std::size_t walk_bytes;
    };
    const std::vector<Case> cases = {
        {"full within the header", 100, 0},
        {"full while the walk writes", 4096, 100000},
        {"no room for the closing NUL", whole_size - 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriterFixture f;
        EXPECT_EQ(exit_code_with_file_limit(f, c.limit, c.walk_bytes), 10);
        EXPECT_TRUE(f.names().empty());
    }
    // Just enough room: the message is written.
    WriterFixture f;
    EXPECT_EQ(exit_code_with_file_limit(f, whole_size, 0), 0);
    EXPECT_EQ(f.names(), std::vector<std::string>{"2.msg"});
}

// A writer on the in-memory file system, where every fault can be had.
struct FakeDiskWriter {
    // Comes before the platform, which is made with a reference to it, and goes after the writer
    // that uses it.
    test::FakeFileSystem files;
    test::FakePlatform fake{files};
    Settings settings;
    MessageTexts texts;
    Reporter reporter{fake.console, fake.clock};
    std::optional<MessageWriter> writer_storage;
    MessageWriter& writer;

    FakeDiskWriter()
        : writer(writer_storage.emplace(reporter, fake.clock, fake.files, fake.processes, settings, texts, nullptr,
                                        &fake.stop)) {
        files.add_directory("netmail");
        // The slash at the end is needed: file names are put directly after this text, as "Can't
        // open netmail/2.MSG" shows.
        settings.netmail_dir = "netmail/";
        settings.own_address = FtnAddress{2, 2448, 44, 0};
        settings.subject = "Points of %Z:%N/%F";
        texts.sender_name = "Pat Coordinator";
        texts.points_body = "Hello %1,\r\n%0Regards\r\n";
    }

    // One points message with the walk's bytes, begun at number; the
    // number it got, or the code of the error that ended the run.
    int message(int number, std::size_t walk_bytes = 10) {
        int got = 0;
        int code = test::fatal_code([&] {
            SegmentFileDate date;
            writer.begin_message(number, Recipient{"Zive", {2, 2448, 56}}, POINTS_MESSAGE, "", date);
            writer.write_message_text(std::string(walk_bytes, 'p'));
            got = writer.finish_message(POINTS_MESSAGE, date);
        });
        // An error code is given back as a negative number, so that a run ended with 10 cannot be
        // taken for message number 10.
        return code != 0 ? -code : got;
    }

    std::vector<std::string> netmail_names() {
        std::vector<std::string> names;
        for (const DirectoryEntry& entry : files.list_directory("netmail").entries) {
            names.push_back(entry.name);
        }
        return names;
    }
};

TEST(MessageWriter, OnAnyFaultNothingOfTheMessageIsLeftAndError10NamesItsNumber) {
    std::size_t whole_size = 0;
    {
        FakeDiskWriter reference;
        ASSERT_EQ(reference.message(2), 2);
        whole_size = reference.files.contents("netmail/2.msg")->size();
    }
    struct Case {
        const char* what;
        std::function<void(FakeDiskWriter&)> fault;
        std::string number_named;
    } cases[] = {
        {"a create that fails", [](FakeDiskWriter& w) { w.files.fail_create("netmail"); }, "2"},
        {"a disk full from the first byte", [](FakeDiskWriter& w) { w.files.fill_disk_after(0); }, "2"},
        {"a disk full within the header", [](FakeDiskWriter& w) { w.files.fill_disk_after(100); }, "2"},
        {"a disk full before the closing NUL",
         [whole_size](FakeDiskWriter& w) { w.files.fill_disk_after(whole_size - 1); }, "2"},
        {"a close that reports an error", [](FakeDiskWriter& w) { w.files.fail_close("netmail"); }, "2"},
        {"a rename that fails", [](FakeDiskWriter& w) { w.files.fail_rename_to("netmail"); }, "2"},
        {"a rename that fails after a number found taken",
         [](FakeDiskWriter& w) {
             w.files.add_file("netmail/2.MSG", "a tosser's");
             // The listing notes 2 as taken by 2.MSG, so finish_message goes on to 3, where the
             // rename fails. The error must then name 3, the number tried last, and not the 2 the
             // message was begun with.
             w.writer.start_walk();
             w.files.fail_rename_to("netmail/3.msg");
         },
         "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDiskWriter w;
        const std::vector<std::string> before = w.netmail_names();
        c.fault(w);
        // Taken after the fault is set up, because the last case adds a file of its own, which has
        // to be there afterwards just as before.
        const std::vector<std::string> there = w.netmail_names();
        EXPECT_EQ(w.message(2, 100000), -10);
        EXPECT_EQ(w.fake.console.text(), "Can't open netmail/" + c.number_named +
                                             ".MSG for write.\n"
                                             "Processing aborted.\n");
        EXPECT_EQ(w.netmail_names(), there);
        EXPECT_TRUE(w.files.renamed().empty());
    }
    // Just enough room: the message is written.
    FakeDiskWriter w;
    // Exactly the bytes of the reference message, written here with the same ten walk bytes: a
    // full disk must not be reported when the last byte still fits.
    w.files.fill_disk_after(whole_size);
    EXPECT_EQ(w.message(2), 2);
    EXPECT_EQ(w.netmail_names(), std::vector<std::string>{"2.msg"});
}

TEST(MessageWriter, TheMessagesNamedAreForcedToTheDiskInOneSync) {
    // Each sync as the directory and the renames done before it.
    using Syncs = std::vector<std::pair<std::string, std::size_t>>;
    auto syncs_of = [](const test::FakeFileSystem& files) {
        Syncs found;
        for (const test::FakeFileSystem::Sync& sync : files.synced()) {
            EXPECT_TRUE(sync.succeeded);
            // after_renames counts from the start of the file system, not from the sync before.
            // That is why the second sync below shows 4, with one new message after the first
            // three.
            found.emplace_back(sync.directory, sync.after_renames);
        }
        return found;
    };

    FakeDiskWriter w;
    EXPECT_TRUE(w.writer.sync_messages());
    EXPECT_EQ(syncs_of(w.files), Syncs{}) << "nothing named, nothing to force";
    for (int number = 2; number <= 4; ++number) {
        ASSERT_EQ(w.message(number), number);
    }
    EXPECT_TRUE(w.writer.sync_messages());
    EXPECT_EQ(syncs_of(w.files), (Syncs{{"netmail", 3}})) << "one sync after the three renames";
    EXPECT_TRUE(w.writer.sync_messages());
    EXPECT_EQ(w.files.synced().size(), 1u) << "nothing named since";
    ASSERT_EQ(w.message(5), 5);
    EXPECT_TRUE(w.writer.sync_messages());
    EXPECT_EQ(syncs_of(w.files), (Syncs{{"netmail", 3}, {"netmail", 4}}));

    // A message that failed is not named and asks for nothing; a sync that
    // fails says so and is not repeated.
    FakeDiskWriter failing;
    ASSERT_EQ(failing.message(2), 2);
    failing.files.fail_rename_to("netmail/3.msg");
    ASSERT_EQ(failing.message(3), -10);
    failing.files.fail_sync("netmail");
    // One message was named before the other failed, so there is something to force, and the
    // failure is reported. The call after it returns true with no further sync, so a caller has to
    // act on the first false: it is not told again.
    EXPECT_FALSE(failing.writer.sync_messages());
    EXPECT_TRUE(failing.writer.sync_messages());
    ASSERT_EQ(failing.files.synced().size(), 1u);
    EXPECT_FALSE(failing.files.synced()[0].succeeded);
    EXPECT_EQ(failing.files.synced()[0].after_renames, 1u);
}

TEST(MessageWriter, AWalkListsTheNetmailDirectoryOnceAndClearsWhatKilledRunsLeft) {
    FakeDiskWriter w;
    // Marks process 88 as running, so its temporary counts as in use and stays. No process 77
    // runs, so .tallyrun-77-0.tmp was left behind and is removed.
    w.fake.processes.start(88);
    for (const char* name : {"999.MSG", "1000.msg", "1001.MSG", ".tallyrun-77-0.tmp", ".tallyrun-88-0.tmp"}) {
        w.files.add_file(std::string("netmail/") + name, "there before");
    }
    EXPECT_EQ(w.writer.start_walk(), 1000);
    EXPECT_EQ(w.files.removed(), std::vector<std::string>{"netmail/.tallyrun-77-0.tmp"});
    // 1000 and 1001 are taken by names the three-digit search does not see,
    // one of them in upper case; the rename alone would not refuse that.
    EXPECT_EQ(w.message(1000), 1002);
    EXPECT_EQ(w.message(1003), 1003);
    // One listing for the walk and two messages: the writer passes over 1000 and 1001 from what
    // start_walk noted, without looking at the directory again.
    EXPECT_EQ(w.files.listed(), std::vector<std::string>{"netmail"});
    using Rename = std::pair<std::string, std::string>;
    // Both messages go through the same temporary name. It is free again for the second because
    // the first was renamed before the next was begun.
    EXPECT_EQ(w.files.renamed(), (std::vector<Rename>{{"netmail/.tallyrun-4242-0.tmp", "netmail/1002.msg"},
                                                      {"netmail/.tallyrun-4242-0.tmp", "netmail/1003.msg"}}));
    EXPECT_EQ(w.netmail_names(), (std::vector<std::string>{".tallyrun-88-0.tmp", "1000.msg", "1001.MSG", "1002.msg",
                                                           "1003.msg", "999.MSG"}));
    EXPECT_EQ(w.files.contents("netmail/1001.MSG"), "there before");
}

TEST(MessageWriter, TheNumberIsSoughtWhateverTheDirectorysLetterCaseButTheMessageMadeAsNamed) {
    FakeDiskWriter w;
    w.files.add_file("netmail/5.msg", "there before");
    w.files.add_file("netmail/.tallyrun-77-0.tmp", "left by a killed run");
    // The directory exists as "netmail". start_walk finds it in spite of the capitals, gives the
    // number after 5 and clears the temporary, but the message's file is made under the path
    // exactly as set, which does not exist here, so begin_message ends with error 10.
    w.settings.netmail_dir = "NETMAIL/";
    EXPECT_EQ(w.writer.start_walk(), 6);
    EXPECT_EQ(w.files.removed(), std::vector<std::string>{"netmail/.tallyrun-77-0.tmp"});
    EXPECT_EQ(w.message(6), -10);
    EXPECT_EQ(w.fake.console.text(), "Can't open NETMAIL/6.MSG for write.\nProcessing aborted.\n");
    EXPECT_EQ(w.netmail_names(), std::vector<std::string>{"5.msg"});
}

// Numbering from 2 again would put new messages below the unsent ones that
// the listing failed to show.
TEST(MessageWriter, ANetmailDirectoryThatCannotBeListedGivesNoNumber) {
    FakeDiskWriter w;
    w.files.add_file("netmail/9.msg", "unsent");
    w.files.add_file("netmail/.tallyrun-77-0.tmp", "left by a killed run");
    w.files.make_unreadable("netmail");
    EXPECT_LT(w.writer.start_walk(), 1);
    // Without a complete listing nothing is cleared either: the temporary of process 77 stays,
    // although the process is not running.
    EXPECT_TRUE(w.files.removed().empty());
}

TEST(MessageWriter, PastTheLastNumberIsError10) {
    FakeDiskWriter w;
    w.files.add_file("netmail/32767.msg", "the last one");
    w.writer.start_walk();
    // The last number, 32767, is taken, so the search moves to 32768, which is past the range. The
    // error names that number, and the message that holds 32767 is left as it was.
    EXPECT_EQ(w.message(32767), -10);
    EXPECT_EQ(w.fake.console.text(), "Can't open netmail/32768.MSG for write.\nProcessing aborted.\n");
    EXPECT_EQ(w.netmail_names(), std::vector<std::string>{"32767.msg"});
}

}  // namespace
}  // namespace tallyrun
