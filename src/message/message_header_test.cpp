/*
 * Checks the encoded header byte by byte, the date text, the attribute bits and the conversion of
 * a local time into DOS date and time words. The header tests fill a StoredMessageHeader, encode
 * it and cut single fields out of the result by offset.
 */
#include "message/message_header.h"

#include <gtest/gtest.h>

#include <string>

#include "config/settings.h"
#include "message/segment_file_date.h"

namespace tallyrun {
namespace {

// The explicit size keeps the NULs inside a field, so the padding is compared along with the text.
std::string field(const std::array<unsigned char, HEADER_SIZE>& bytes, std::size_t offset, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(bytes.data()) + offset, size);
}

TEST(StoredMessageHeader, FieldsAtTheirOffsetsLowByteFirst) {
    StoredMessageHeader header;
    header.from_name = "Pat";
    header.to_name = "Zive Vever";
    header.subject = "Points";
    header.date_text = "09 May 99  12:36:06";
    // The four numbers use eight different bytes, so swapped bytes and swapped fields both show
    // up.
    header.destination_node = 0x0102;
    header.origin_node = 0x0304;
    header.origin_net = 0x0506;
    header.destination_net = 0x0708;
    header.attribute = 0x0181;
    auto bytes = encode_header(header);

    EXPECT_EQ(field(bytes, 0, 36), "Pat" + std::string(33, '\0'));
    EXPECT_EQ(field(bytes, 36, 36), "Zive Vever" + std::string(26, '\0'));
    EXPECT_EQ(field(bytes, 72, 72), "Points" + std::string(66, '\0'));
    // The length 20 is needed because a string built from the bare literal would end before the
    // NUL that closes the field.
    EXPECT_EQ(field(bytes, 144, 20), std::string("09 May 99  12:36:06\0", 20));
    // The words start at 164, the sum of the text fields: 36 + 36 + 72 + 20.
    EXPECT_EQ(field(bytes, 164, 26), std::string("\0\0"              // times read
                                                 "\x02\x01"          // destination node
                                                 "\x04\x03"          // origin node
                                                 "\0\0"              // cost
                                                 "\x06\x05"          // origin net
                                                 "\x08\x07"          // destination net
                                                 "\0\0\0\0\0\0\0\0"  // reserved
                                                 "\0\0"              // reply to
                                                 "\x81\x01"          // attribute
                                                 "\0\0",             // next reply
                                                 26));
}

TEST(StoredMessageHeader, LongTextsEndInANulWithinTheirFields) {
    StoredMessageHeader header;
    header.from_name = std::string(40, 'f');
    // Exactly as long as the field, the shortest text that must lose a character to the closing
    // NUL.
    header.to_name = std::string(36, 't');
    header.subject = std::string(80, 's');
    header.date_text = std::string(25, 'd');
    // This word follows the date directly, so an overlong date that spilled over, or a wrong step
    // past it, would disturb the check at offset 164.
    header.times_read = 0xFFFF;
    auto bytes = encode_header(header);
    EXPECT_EQ(field(bytes, 0, 36), std::string(35, 'f') + '\0');
    EXPECT_EQ(field(bytes, 36, 36), std::string(35, 't') + '\0');
    EXPECT_EQ(field(bytes, 72, 72), std::string(71, 's') + '\0');
    EXPECT_EQ(field(bytes, 144, 20), std::string(19, 'd') + '\0');
    EXPECT_EQ(field(bytes, 164, 2), "\xFF\xFF");
}

TEST(MessageDateText, TwoBlanksBetweenYearAndHour) {
    EXPECT_EQ(message_date_text(LocalTime{1999, 5, 9, 12, 36, 6}), "09 May 99  12:36:06");
    EXPECT_EQ(message_date_text(LocalTime{2024, 12, 31, 0, 0, 0}), "31 Dec 24  00:00:00");
    EXPECT_EQ(message_date_text(LocalTime{2000, 1, 1, 23, 59, 59}), "01 Jan 00  23:59:59");
}

TEST(MessageAttribute, PrivateLocalAndTheSettings) {
    Settings s;
    // Set here so that the first expectation does not hang on this setting's default; hold and
    // crash are left at theirs and must be off.
    s.kill_sent = false;
    EXPECT_EQ(message_attribute(s), 0x0101);
    s.kill_sent = true;
    // 0x0001 and 0x0100 are there from the start, and Kill/Sent adds 0x0080.
    EXPECT_EQ(message_attribute(s), 0x0181);
    s.hold = true;
    EXPECT_EQ(message_attribute(s), 0x0381);
    s.hold = false;
    s.crash = true;
    EXPECT_EQ(message_attribute(s), 0x0183);
}

TEST(SegmentFileDate, DosWordsOfALocalMoment) {
    SegmentFileDate date = segment_file_date_of(LocalTime{1999, 5, 9, 12, 36, 7});
    EXPECT_TRUE(date.taken);
    // The year is counted from 1980, so 1999 is stored as 19.
    EXPECT_EQ(date.date, (19 << 9) | (5 << 5) | 9);
    // Seconds are stored in steps of two, so 7 becomes 3 and the odd second is lost.
    EXPECT_EQ(date.time, (12 << 11) | (36 << 5) | 3);
    EXPECT_EQ(segment_file_date_text(date), "9 May 1999");
    // The date word cannot hold a year before 1980: no date is taken.
    EXPECT_FALSE(segment_file_date_of(LocalTime{1979, 12, 31, 0, 0, 0}).taken);
    // Seven bits hold the year, so 1980 + 127 = 2107 is the last one that fits.
    EXPECT_TRUE(segment_file_date_of(LocalTime{2107, 12, 31, 0, 0, 0}).taken);
    EXPECT_FALSE(segment_file_date_of(LocalTime{2108, 1, 1, 0, 0, 0}).taken);
}

}  // namespace
}  // namespace tallyrun
