// What the messages tell their readers beside the text, through the built
// binary: the offset from UTC of their date (TZUTC) in the zone the
// program runs in, and every other byte as in any zone; the character set
// (CHRS) of a text that is not ASCII, and the warning where the bytes do
// not tell it.
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "support/made_up_net.h"
#include "support/run_binary.h"
#include "support/stored_message_reader.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using test::MadeUpNet;

// Three messages, 2.msg to 4.msg: node 2 has a point.
const MadeUpNet NET{3, {{2, 1}}};

// The header's date text of the calendar second as the zone shows it.
std::string header_date(long long seconds, int offset_minutes) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t shifted = static_cast<std::time_t>(seconds + offset_minutes * 60LL);
    std::tm t{};
    gmtime_r(&shifted, &t);
    char text[32];
    std::snprintf(text, sizeof text, "%02d %s %02d  %02d:%02d:%02d", t.tm_mday, months[t.tm_mon], t.tm_year % 100,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

TEST(MessageKludges, EachMessageTellsTheOffsetOfTheZoneItIsDatedIn) {
    // Zones as the TZ variable gives them without the zone database, none
    // with summer time, so that the offset is the same whenever the test runs.
    const struct {
        const char* tz;
        int offset_minutes;
        const char* tzutc;
    } zones[] = {
        {"UTC0", 0, "0000"},
        {"EST5", -300, "-0500"},
        {"IST-5:30", 330, "0530"},
        {"MSK-3", 180, "0300"},
    };
    for (const auto& zone : zones) {
        test::TempDir dir;
        test::write_made_up_net(dir.path(), NET);
        const long long started = static_cast<long long>(std::time(nullptr));
        const test::BinaryResult result =
            test::run_tallyrun_binary(test::BinaryRun{dir.path(), {"-a"}, {{"TZ", zone.tz}}, ""});
        const long long ended = static_cast<long long>(std::time(nullptr));
        ASSERT_EQ(result.exit_code, 0) << zone.tz << "\n" << result.output;
        ASSERT_EQ(test::message_names(dir.file("netmail")), (std::vector<std::string>{"2.msg", "3.msg", "4.msg"}))
            << zone.tz;

        for (int node = 1; node <= NET.nodes; ++node) {
            const std::string bytes = test::read_file(dir.file("netmail/" + std::to_string(node + 1) + ".msg"));
            // The date is the zone's local time of a second of the run.
            const std::string date = bytes.substr(144, 19);
            bool dated_in_run = false;
            for (long long second = started; second <= ended && !dated_in_run; ++second) {
                dated_in_run = date == header_date(second, zone.offset_minutes);
            }
            EXPECT_TRUE(dated_in_run) << zone.tz << ": " << date;
            // Every other byte is that of a message dated in UTC.
            std::uint32_t serial = 0;
            std::optional<std::string> masked = test::mask_date_and_serial(bytes, serial);
            ASSERT_TRUE(masked.has_value()) << zone.tz << " " << node;
            std::string expected = test::expected_message(NET, node);
            const std::string utc_line = "\x01TZUTC: 0000\r\n";
            ASSERT_NE(expected.find(utc_line), std::string::npos);
            expected.replace(expected.find(utc_line), utc_line.size(),
                             std::string("\x01TZUTC: ") + zone.tzutc + "\r\n");
            EXPECT_EQ(*masked, expected) << zone.tz << " " << node;
        }
    }
}

const std::string PID_LINE = "\x01PID: Tallyrun 1.0c 2000-05-02\r\n";
const std::string CHRS_UTF8 =
    "\x01"
    "CHRS: UTF-8 4\r\n";
const std::string UTF8_REGARDS = "\xd0\xa1 \xd1\x83\xd0\xb2\xd0\xb0\xd0\xb6\xd0\xb5\xd0\xbd\xd0\xb8\xd0\xb5\xd0\xbc";
const std::string CP866_REGARDS = "\x91 \xe3\xa2\xa0\xa6\xa5\xad\xa8\xa5\xac";  // the same in CP866

// The made-up net with some of its files replaced.
struct NetRun {
    explicit NetRun(const std::map<std::string, std::string>& replaced) {
        test::write_made_up_net(dir.path(), NET);
        for (const auto& [name, bytes] : replaced) {
            test::write_file(dir.file(name), bytes);
        }
    }
    test::BinaryResult run(const std::vector<std::string>& arguments) {
        return test::run_tallyrun_binary(test::BinaryRun{dir.path(), arguments, {}, ""});
    }
    // Message n, its date and serial masked.
    std::string message(int number) {
        std::uint32_t serial = 0;
        return test::mask_date_and_serial(test::read_file(dir.file("netmail/" + std::to_string(number) + ".msg")),
                                          serial)
            .value_or("");
    }
    test::TempDir dir;
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The points body of the made-up net, and what its message to node 2
// carries of it, with another last line.
std::string points_body(const std::string& first_line, const std::string& last_line) {
    return first_line + "Hello %1,\r\nthese points are listed for your node:\r\n%0" + last_line + "\r\n";
}

TEST(MessageKludges, AUtf8BodyIsToldUtf8AndABodyOfItsOwnSetKeepsItsLineAlone) {
    const struct {
        const char* what;
        std::string body;
        std::string added;  // after the PID line
    } cases[] = {
        {"a UTF-8 body", points_body("", UTF8_REGARDS), CHRS_UTF8},
        {"a CP866 body with its own line",
         points_body("\x01"
                     "CHRS: CP866 2\r\n",
                     CP866_REGARDS),
         "\x01"
         "CHRS: CP866 2\r\n"},
        {"a UTF-8 body with its own line",
         points_body("\x01"
                     "CHRS: UTF-8 4\r\n",
                     UTF8_REGARDS),
         CHRS_UTF8},
    };
    for (const auto& c : cases) {
        NetRun net({{"TALLYRUN.MSG", c.body}});
        const test::BinaryResult result = net.run({"-a"});
        ASSERT_EQ(result.exit_code, 0) << c.what << "\n" << result.output;
        EXPECT_EQ(result.output.find("character set"), std::string::npos) << c.what << "\n" << result.output;
        // Node 2's points message: the line after PID (one CHRS line in
        // all), the body's last line; nothing else differs. The no-points
        // messages of nodes 1 and 3 are ASCII and stay as they were.
        const std::string last_line = c.body.substr(c.body.rfind('%') + 2);
        std::string expected = replaced(test::expected_message(NET, 2), PID_LINE, PID_LINE + c.added);
        expected = replaced(expected, "Regards\r\n", last_line);
        EXPECT_EQ(net.message(3), expected) << c.what;
        EXPECT_EQ(net.message(2), test::expected_message(NET, 1)) << c.what;
        EXPECT_EQ(net.message(4), test::expected_message(NET, 3)) << c.what;
    }
}

TEST(MessageKludges, EightBitTextOfNoKnownSetIsToldInTheLogAndInTheDryRun) {
    // "Sysop 1" in the nodelist as CP866 "Сисоп 1".
    std::string nodelist = test::made_up_net_files(NET).at("REGION28.123");
    nodelist = replaced(nodelist, "Sysop_1", "\x91\xa8\xe1\xae\xaf_1");
    const struct {
        const char* what;
        std::map<std::string, std::string> files;
        std::string warning;
    } cases[] = {
        {"the points body",
         {{"TALLYRUN.MSG", points_body("", CP866_REGARDS)}},
         "TALLYRUN.MSG holds 8-bit text of no known character set; put a line ^ACHRS: CP866 2 (or your set) at its "
         "top\n"},
        {"the no-points body",
         {{"TALLYRUN.MIS", "Hello %1,\r\n" + CP866_REGARDS + "\r\n"}},
         "TALLYRUN.MIS holds 8-bit text of no known character set; put a line ^ACHRS: CP866 2 (or your set) at its "
         "top\n"},
        {"a sysop name from the nodelist",
         {{"REGION28.123", nodelist}},
         "The sysop name of 2:2801/1 in REGION28.123 holds 8-bit text of no known character set; put a line ^ACHRS: "
         "CP866 2 (or your set) at the top of TALLYRUN.MIS\n"},
    };
    for (const auto& c : cases) {
        NetRun net(c.files);
        const test::BinaryResult dry = net.run({"-a", "--dry-run"});
        ASSERT_EQ(dry.exit_code, 0) << c.what << "\n" << dry.output;
        EXPECT_EQ(dry.output.find(c.warning), dry.output.rfind(c.warning)) << c.what << "\n" << dry.output;
        EXPECT_NE(dry.output.find(c.warning), std::string::npos) << c.what << "\n" << dry.output;

        const test::BinaryResult result = net.run({"-a", "-l"});
        ASSERT_EQ(result.exit_code, 0) << c.what << "\n" << result.output;
        EXPECT_NE(result.output.find(c.warning), std::string::npos) << c.what << "\n" << result.output;
        // Logged once, marked as a warning.
        const std::string log = test::read_file(net.dir.file("TALLYRUN.LOG"));
        const std::size_t at = log.find("  " + c.warning);
        ASSERT_NE(at, std::string::npos) << c.what << "\n" << log;
        EXPECT_EQ(at, log.rfind("  " + c.warning)) << c.what;
        EXPECT_EQ(log[log.rfind('\n', at) + 1], '?') << c.what << "\n" << log;
        // The bytes go as they are, with no CHRS line.
        for (int number = 2; number <= 4; ++number) {
            const std::string message = net.message(number);
            EXPECT_EQ(message.find("CHRS"), std::string::npos) << c.what << " " << number;
            EXPECT_NE(message.find(PID_LINE), std::string::npos) << c.what << " " << number;
        }
    }
}

}  // namespace
}  // namespace tallyrun
