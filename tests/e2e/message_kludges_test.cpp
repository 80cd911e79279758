// What the messages tell their readers beside the text, through the built
// binary: the offset from UTC of their date (TZUTC) in the zone the
// program runs in, and every other byte as in any zone.
#include <gtest/gtest.h>

#include <ctime>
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
        ASSERT_EQ(test::message_names(dir.file("netmail")),
                  (std::vector<std::string>{"2.msg", "3.msg", "4.msg"}))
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

}  // namespace
}  // namespace tallyrun
