// The bundled example net, run through the built program in both modes:
// the exit code, the console text, the log and every message file byte for
// byte (but for dates, times and the MSGID serial, which are checked by
// their form).
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/stored_message_reader.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using test::StoredMessageFile;

constexpr long long DAY = 86400;

using test::BANNER;
const std::string OPTIONS =
    "\nReading config file.\n"
    "Pointlist PNT00001.TXT for node 1 is 40 days old.\n"
    "Pointlist PNT00004.TXT for node 4 is 40 days old.\n"
    "Pointlist PNT00009.TXT for node 9 is 40 days old.\n";
const std::string LISTS =
    "Reading nodelist: REGION28.352\n"
    "Excluded from mailing list are: 2:2801/8\n"
    "Recent list found (not mailed) for: 2:2801/7\n";

std::string report(int number, const std::string& name, const std::string& address, const std::string& count) {
    std::string line = "  " + std::to_string(number) + ".MSG to:  " + name;
    line.append(40 - line.size(), ' ');
    std::string part = "(" + address + ")";
    part.append(17 - part.size(), ' ');
    return line + part + count;
}

std::string point_line(const std::string& name, const std::string& address) {
    return name + std::string(45 - name.size(), ' ') + address + "\r\n";
}

// The kludge lines of a message from the example's own address 2:2801/0.
std::string kludges(const std::string& destination) {
    return "\x01INTL " + destination +
           " 2:2801/0\r\n\x01MSGID: 2:2801/0.0 ########\r\n"
           "\x01TZUTC: 0000\r\n\x01PID: Tallyrun 1.0c 2000-05-02\r\n";
}

// One stamped line of the log: its mark and its text.
struct LogLine {
    char mark;
    std::string text;
    bool operator==(const LogLine&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LogLine& line) { return out << line.mark << " " << line.text; }

// Each line of the texts (each ending in "\n") as logged with the mark.
std::vector<LogLine> logged(char mark, const std::string& texts) {
    std::vector<LogLine> lines;
    for (std::size_t start = 0; start < texts.size();) {
        std::size_t end = std::min(texts.find('\n', start), texts.size());
        lines.push_back({mark, texts.substr(start, end - start)});
        start = end + 1;
    }
    return lines;
}

std::vector<LogLine> operator+(std::vector<LogLine> lines, const std::vector<LogLine>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// The header line as a run on the UTC day of `seconds` writes it.
std::string log_header(long long seconds) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t moment = static_cast<std::time_t>(seconds);
    std::tm day{};
    gmtime_r(&moment, &day);
    return "----------  " + std::to_string(day.tm_mday) + "-" + months[day.tm_mon] + "-" +
           std::to_string(day.tm_year + 1900) + ", Tallyrun v 1.0c 2000-05-02";
}

// Checks the log of one run that lay between the calendar seconds `started`
// and `ended` (the program runs with TZ=UTC): an empty line, the header
// line with the run's date, the stamped lines, each "<mark> hh:mm:ss  "
// with the hour padded by a blank and a time within the run, and nothing
// else. Every line ends in LF alone.
void expect_log(const std::string& log, long long started, long long ended, const std::vector<LogLine>& expected) {
    EXPECT_EQ(log.find('\r'), std::string::npos) << log;
    ASSERT_TRUE(log.ends_with('\n')) << log;
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < log.size();) {
        std::size_t end = log.find('\n', start);
        lines.push_back(log.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_GE(lines.size(), 2u) << log;
    EXPECT_EQ(lines[0], "") << log;
    EXPECT_TRUE(lines[1] == log_header(started) || lines[1] == log_header(ended)) << lines[1];

    const std::regex stamp("([#!?]) ( [0-9]|1[0-9]|2[0-3]):([0-5][0-9]):([0-5][0-9])  (.*)");
    const bool same_day = started / 86400 == ended / 86400;
    std::vector<LogLine> stamped;
    for (std::size_t k = 2; k < lines.size(); ++k) {
        std::smatch match;
        if (!std::regex_match(lines[k], match, stamp)) {
            ADD_FAILURE() << "log line " << k << " has no stamp: \"" << lines[k] << "\"";
            continue;
        }
        const long long time_of_day = std::stoll(match[2]) * 3600 + std::stoll(match[3]) * 60 + std::stoll(match[4]);
        if (same_day) {
            EXPECT_GE(time_of_day, started % 86400) << lines[k];
            EXPECT_LE(time_of_day, ended % 86400) << lines[k];
        }
        stamped.push_back({match[1].str()[0], match[5].str()});
    }
    EXPECT_EQ(stamped, expected);
}

const std::string REGARDS = "Regards,\r\nHal Hostley, 2:2801/0\r\n";

std::string no_points_body(const std::string& first_name) {
    return "Hello " + first_name +
           ",\r\n\r\n"
           "The pointlist of our region holds no points for your node. If you do\r\n"
           "have points, please send me your point segment file, or reply to this\r\n"
           "message with their names and addresses; if it has none, reply \"no\r\n"
           "points\", so that I know this message reached you.\r\n\r\n" +
           REGARDS;
}

class ExampleRunTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(TALLYRUN_EXAMPLES_DIR, work.path(), std::filesystem::copy_options::recursive);
        std::filesystem::create_directory(work.file("netmail"));
        // As ./example.sh dates them: node 7's file is recent, the others old.
        now = static_cast<long long>(std::time(nullptr));
        for (const char* name : {"PNT00001.TXT", "PNT00004.TXT", "PNT00009.TXT"}) {
            test::set_file_time(work.file(std::string("segments/") + name), now - 40 * DAY);
        }
        test::set_file_time(work.file("segments/PNT00007.TXT"), now - 3 * DAY);
    }

    test::BinaryResult run(const std::vector<std::string>& arguments) {
        started = static_cast<long long>(std::time(nullptr));
        test::BinaryResult result = test::run_tallyrun_binary(test::BinaryRun{work.path(), arguments, {}, ""});
        ended = static_cast<long long>(std::time(nullptr));
        return result;
    }

    // The log of the last run (option -l of the example's TALLYRUN.CFG).
    void expect_run_log(const std::vector<LogLine>& expected) {
        expect_log(test::read_file(work.file("TALLYRUN.LOG")), started, ended, expected);
    }

    // The message file, its date and serial masked; the serials must rise.
    std::string masked_message(int number) {
        std::string bytes = test::read_file(work.file("netmail/" + std::to_string(number) + ".msg"));
        std::uint32_t serial = 0;
        std::optional<std::string> masked = test::mask_date_and_serial(bytes, serial);
        EXPECT_TRUE(masked.has_value()) << number << ".msg has no date or MSGID of the right form";
        EXPECT_GT(serial, last_serial) << number << ".msg";
        EXPECT_LE(serial, static_cast<std::uint32_t>(std::time(nullptr)) + 100) << number << ".msg";
        last_serial = serial;
        return masked.value_or("");
    }

    static std::string expected(const std::string& to, const std::string& subject, std::uint16_t net,
                                std::uint16_t node, const std::string& text) {
        StoredMessageFile m;
        m.from = "Hal Hostley";
        m.to = to;
        m.subject = subject;
        m.date = std::string(20, '#');
        m.dest_net = net;
        m.dest_node = node;
        m.orig_net = 2801;
        m.orig_node = 0;
        m.attribute = 0x0181;
        m.text = kludges("2:" + std::to_string(net) + "/" + std::to_string(node)) + text;
        return test::stored_message_bytes(m);
    }

    test::TempDir work;
    long long now = 0;
    long long started = 0;  // calendar seconds around the last run
    long long ended = 0;
    std::uint32_t last_serial = 0;
};

TEST_F(ExampleRunTest, PointlistModeSendsEachNodeItsPoints) {
    auto result = run({});
    ASSERT_EQ(result.exit_code, 0) << result.output;
    // What the console shows from the opening of the log on goes to the
    // log as well; the memory line and "Ready..." go to the console only.
    const std::string reported =
        "Reading pointlist: POINTPL.352\n13 Points read.\nSorting points.\n" + LISTS +
        report(2, "Anna Ober", "2:2801/1", "  3 points.\n") + report(3, "Bram Tolk", "2:2801/2", " No points.\n") +
        report(4, "Dirk Stille", "2:2801/4", "  1 points.\n") + report(5, "Jaap Sluis", "2:2801/9", " No points.\n") +
        report(6, "Ivo Toren", "2:2802/1", "  1 points.\n") + report(7, "Nora Verre", "2:2803/1", "  1 points.\n") +
        "20 Nodes read, 4 of them have points.\n"
        "2 Nodes in net 2:2801 queried that have no points.\n"
        "6 Points handled.\n";
    EXPECT_EQ(result.output, BANNER + OPTIONS + "\nPlenty of memory for 12000 points.\n" + reported + "Ready...\n\n");
    expect_run_log(logged('#', reported + "Tallyrun completed.\nExit code 0.\n"));
    EXPECT_EQ(test::message_names(work.file("netmail")),
              (std::vector<std::string>{"2.msg", "3.msg", "4.msg", "5.msg", "6.msg", "7.msg"}));

    auto points_body = [](const std::string& first_name, const std::string& lines) {
        return "Hello " + first_name +
               ",\r\n\r\n"
               "This is the yearly check of the points of your net. The pointlist that\r\n"
               "I keep at 2:2801/0 holds these points for your node:\r\n\r\n" +
               lines +
               "\r\nPlease check the list and reply to this message: \"all right\" if it is\r\n"
               "right, or which point is missing, has gone or is listed wrongly.\r\n\r\n" +
               REGARDS;
    };
    const std::string subject = "Your points in the pointlist of 2:";
    EXPECT_EQ(masked_message(2), expected("Anna Ober", subject + "2801", 2801, 1,
                                          points_body("Anna", point_line("Ober, Karel ", "2:2801/1.1") +
                                                                  point_line("Ober, Lotte ", "2:2801/1.2") +
                                                                  point_line("Vink, Maarten ", "2:2801/1.5"))));
    EXPECT_EQ(masked_message(3),
              expected("Bram Tolk", "No points listed for 2:2801/2?", 2801, 2, no_points_body("Bram")));
    EXPECT_EQ(masked_message(4), expected("Dirk Stille", subject + "2801", 2801, 4,
                                          points_body("Dirk", point_line("Stille, Pim ", "2:2801/4.1"))));
    EXPECT_EQ(masked_message(5),
              expected("Jaap Sluis", "No points listed for 2:2801/9?", 2801, 9, no_points_body("Jaap")));
    EXPECT_EQ(masked_message(6), expected("Ivo Toren", subject + "2802", 2802, 1,
                                          points_body("Ivo", point_line("Toren, Tijn ", "2:2802/1.1"))));
    EXPECT_EQ(masked_message(7), expected("Nora Verre", subject + "2803", 2803, 1,
                                          points_body("Nora", point_line("Verre, Uma ", "2:2803/1.1"))));
}

TEST_F(ExampleRunTest, SegmentFileModeQuotesEachNodesOwnFile) {
    auto result = run({"-p", "b=SEGMENT.MSG", "r=Your point segment %l"});
    ASSERT_EQ(result.exit_code, 0) << result.output;
    const std::string reported = LISTS + report(2, "Anna Ober", "2:2801/1", "  3 points.\n") +
                                 report(3, "Bram Tolk", "2:2801/2", "  0 points.\n") +
                                 report(4, "Dirk Stille", "2:2801/4", "  2 points.\n") +
                                 report(5, "Jaap Sluis", "2:2801/9", "  1 points.\n") +
                                 "20 Nodes read, 3 of them have points.\n6 Points handled.\n";
    EXPECT_EQ(result.output, BANNER + OPTIONS + reported + "Ready...\n\n");
    // The age lines of the recent scan come while the options are read,
    // before the log is opened.
    expect_run_log(logged('#', reported + "Tallyrun completed.\nExit code 0.\n"));

    // The file date as %6 writes it: day, month, full year.
    char file_date[32];
    std::time_t dated = static_cast<std::time_t>(now - 40 * DAY);
    std::strftime(file_date, sizeof file_date, "%d %b %Y", std::gmtime(&dated));
    std::string date_text = file_date[0] == '0' ? std::string(file_date + 1) : std::string(file_date);
    auto segment_body = [&](const std::string& name, const std::string& quoted) {
        return "Hello " + name +
               ",\r\n\r\n"
               "This is the yearly check of the points of your net, from its\r\n"
               "coordinator at 2:2801/0. Your own point segment file,\r\ndated " +
               date_text + ", reads:\r\n\r\n" + quoted +
               "\r\nPlease reply to this message: \"all right\" if it is still right, or send\r\n"
               "me a new one.\r\n\r\n" +
               REGARDS;
    };
    // Each quoted line as read (CR dropped, LF kept), then a CR.
    EXPECT_EQ(masked_message(2), expected("Anna Ober", "Your point segment PNT00001.TXT", 2801, 1,
                                          segment_body("Anna Ober",
                                                       ";S Point segment of 2:2801/1, Attic BBS\n\rBoss,2:2801/1\n\r"
                                                       ",1,Karel_at_Home,Fenwick,Karel_Ober,-Unpublished-,300,XA\n\r"
                                                       ",2,Lotte_s_Desk,Fenwick,Lotte_Ober,-Unpublished-,300,XA\n\r"
                                                       ",5,Workshop,Fenwick,Maarten_Vink,-Unpublished-,300,XA\n\r")));
    EXPECT_EQ(masked_message(3),
              expected("Bram Tolk", "No points listed for 2:2801/2?", 2801, 2, no_points_body("Bram")));
    EXPECT_EQ(masked_message(5), expected("Jaap Sluis", "Your point segment PNT00009.TXT", 2801, 9,
                                          segment_body("Jaap Sluis",
                                                       "; The points of Canal View, written by hand\n\r"
                                                       "Wanda Sluis     2:2801/9.1\n\r")));
}

// The first round as the README advises it (e=--1: no file counts as
// recent), sent from a point: in both modes, and with the reminder's
// texts, every line of every message stays within 79 characters, and no
// text speaks of an age of -1 days.
TEST_F(ExampleRunTest, TheExampleTextsReadRightInAFirstRoundFromAPoint) {
    std::string config = test::read_file(work.file("TALLYRUN.CFG"));
    config.replace(config.find("e=-30,"), 6, "e=--1,");
    // The longest address a point of the net can have.
    config.replace(config.find("s=2:2801/0\r\n"), 12, "s=2:2801/65535.65535\r\n");
    test::write_file(work.file("TALLYRUN.CFG"), config);
    for (const std::vector<std::string>& mode :
         {std::vector<std::string>{}, std::vector<std::string>{"-p", "b=SEGMENT.MSG", "r=Your point segment %l"},
          std::vector<std::string>{"b=REMIND.MSG", "-b=REMIND.MIS"}}) {
        std::filesystem::remove_all(work.file("netmail"));
        std::filesystem::create_directory(work.file("netmail"));
        auto result = run(mode);
        ASSERT_EQ(result.exit_code, 0) << result.output;
        const std::vector<std::string> names = test::message_names(work.file("netmail"));
        EXPECT_EQ(names.size(), !mode.empty() && mode.front() == "-p" ? 5u : 7u)
            << result.output;  // node 7 is asked too
        for (const std::string& name : names) {
            std::optional<test::StoredMessageFile> m =
                test::parse_stored_message(test::read_file(work.file("netmail/" + name)));
            ASSERT_TRUE(m.has_value()) << name;
            const std::string text = test::text_after_kludges(m->text);
            EXPECT_NE(text.find("2:2801/65535.65535"), std::string::npos) << name;  // %3 wrote the point
            EXPECT_EQ(text.find("-1"), std::string::npos) << name << "\n" << text;
            for (std::size_t start = 0; start < text.size();) {
                const std::size_t end = std::min(text.find('\r', start), text.size());
                // Body lines end in CR LF; a quoted line keeps its LF
                // before the CR.
                std::string line = text.substr(start, end - start);
                if (line.starts_with('\n')) {
                    line.erase(0, 1);
                }
                if (line.ends_with('\n')) {
                    line.pop_back();
                }
                EXPECT_LE(line.size(), 79u) << name << ": " << line;
                start = end + 1;
            }
        }
    }
}

TEST_F(ExampleRunTest, AnOwnAddressOutOfRangeStopsBeforeAnyMessage) {
    // 280100 does not fit 16 bits: read modulo 65536 it would send every
    // message from 2:17956/0.
    auto result = run({"s=2:280100/0"});
    EXPECT_EQ(result.exit_code, 27);
    const std::string error = "Own address 2:280100/0 is out of range: zone, net, node and point must be 0 to 65535.\n";
    EXPECT_EQ(result.output, BANNER + OPTIONS + error + "Processing aborted.\n");
    EXPECT_TRUE(test::message_names(work.file("netmail")).empty());
    std::string log = test::read_file(work.file("TALLYRUN.LOG"));
    EXPECT_NE(log.find("  " + error), std::string::npos) << log;
    // The abort, then the exit code as the last line.
    const std::size_t last_line = log.rfind('\n', log.size() - 2) + 1;
    EXPECT_TRUE(log.substr(0, last_line).ends_with("  Processing aborted.\n")) << log;
    EXPECT_TRUE(log.substr(last_line).ends_with("  Exit code 27.\n")) << log;
}

TEST_F(ExampleRunTest, SegmentFileModeWithoutAPatternStopsBeforeAnyMessage) {
    // The configuration file names the pattern; a copy without that line.
    std::string config = test::read_file(work.file("TALLYRUN.CFG"));
    config.erase(config.find("e=-30,"), config.find('\n', config.find("e=-30,")) + 1 - config.find("e=-30,"));
    test::write_file(work.file("TALLYRUN.CFG"), config);
    auto result = run({"-p"});
    EXPECT_EQ(result.exit_code, 26);
    const std::string progress = "Reading nodelist: REGION28.352\nExcluded from mailing list are: 2:2801/8\n";
    const std::string error =
        "Segment-file mode needs e=-age,pattern with '?' for the node number.\nNo e=-age,pattern is given: give "
        "one, such as e=-30,segments/PNT?????.TXT (a run of ? stands for the node number), or p=pointlist for "
        "pointlist mode.\nProcessing aborted.\n";
    EXPECT_TRUE(result.output.ends_with(progress + error)) << result.output;
    EXPECT_TRUE(test::message_names(work.file("netmail")).empty());
    // The error and the abort are marked as errors, and only the exit code
    // follows.
    expect_run_log(logged('#', progress) + logged('?', error) + logged('#', "Exit code 26.\n"));
}

}  // namespace
}  // namespace tallyrun
