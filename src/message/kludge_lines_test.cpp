/*
 * Compares the kludge lines byte for byte for an own address without a point and for one with a
 * point and five-digit numbers. Each object then serves a second message, whose lines must show
 * nothing of the first.
 */
#include "message/kludge_lines.h"

#include <gtest/gtest.h>

namespace tallyrun {
namespace {

TEST(KludgeLines, OwnPartsMadeOnceEachMessagesDestinationAndSerial) {
    struct Case {
        FtnAddress own;
        std::uint16_t zone, net, node;
        std::uint32_t serial;
        const char* utc_offset;
        const char* lines;
    } cases[] = {
        {{2, 2448, 44, 0},
         2,
         2448,
         56,
         0x6553f100,
         "0300",
         "\x01INTL 2:2448/56 2:2448/44\r\n\x01MSGID: 2:2448/44.0 6553f100\r\n"
         "\x01TZUTC: 0300\r\n\x01PID: Tallyrun 1.0c 2000-05-02\r\n"},
        {{2, 40000, 65535, 33000},
         65535,
         50000,
         60000,
         0x0000000a,
         "-0500",
         "\x01INTL 65535:50000/60000 2:40000/65535\r\n\x01"
         "FMPT 33000\r\n"
         "\x01MSGID: 2:40000/65535.33000 0000000a\r\n\x01TZUTC: -0500\r\n"
         "\x01PID: Tallyrun 1.0c 2000-05-02\r\n"},
    };
    for (const Case& c : cases) {
        const KludgeLines kludges(c.own);
        // Text already in out must stay in front of the lines.
        std::string out = "text before ";
        kludges.append(out, {c.zone, c.net, c.node}, c.serial, c.utc_offset);
        EXPECT_EQ(out, std::string("text before ") + c.lines);
        // The next message's lines differ only in what is its own.
        out.clear();
        kludges.append(out, {1, 2, 3}, 0xffffffff, "0530");
        // Thirteen characters reach just past the own zone: 6 for the INTL start, 5 for 1:2/3, a
        // blank, and one digit, as both own zones are 2.
        EXPECT_EQ(out.substr(0, 13), "\x01INTL 1:2/3 " + std::to_string(c.own.node_address.zone));
        EXPECT_NE(out.find(" ffffffff\r\n\x01TZUTC: 0530\r\n\x01PID: "), std::string::npos);
    }
}

}  // namespace
}  // namespace tallyrun
