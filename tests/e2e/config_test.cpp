// Settings from TALLYRUN.CFG and the command line, through the built program.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using test::BinaryRun;
using test::run_tallyrun_binary;
using test::TempDir;

using test::BANNER;
const std::string READING = "\nReading config file.\n";
const std::string HELP_POINTER = "\nsee tallyrun --help\n";
// The one node read is the Zone line of NO_MAIL_SEGMENT; its comment line does not count.
const std::string END_OF_RUN = "1 Nodes read, 0 of them have points.\n0 Points handled.\nReady...\n\n";
// A nodelist segment of one line that no run here mails: a zone's own
// line, which coordinators are skipped by default. (A segment without any
// node line ends the run.)
const std::string NO_MAIL_SEGMENT = ";A nodelist segment\r\nZone,9,Zone_9,Town,Zed,-Unpublished-,300,CM\r\n";

constexpr long long DAY = 86400;

// A working directory with the two body files, which every complete run
// reads, and the netmail directory that the runs here name.
class ConfigRunTest : public testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so these files go into a directory that
    // no other test has touched.
    void SetUp() override {
        test::write_file(dir.file("TALLYRUN.MSG"), "Points: %0\r\n");
        test::write_file(dir.file("TALLYRUN.MIS"), "No points.\r\n");
        std::filesystem::create_directory(dir.file("netmail"));
    }

    // The program works in the temporary directory, so relative names in the arguments and in the
    // configuration file are found there.
    test::BinaryResult run(const std::vector<std::string>& arguments) {
        return run_tallyrun_binary(BinaryRun{dir.path(), arguments, {}, ""});
    }

    TempDir dir;
};

// The command line's n replaces the file's: no REGION28.100 exists here, only REGION28.200. Its
// e=3 adds to the file's exclude instead, which gives 2:512/1,3.
TEST_F(ConfigRunTest, CommandLineOverridesTheConfigFile) {
    std::filesystem::create_directory(dir.file("seg"));
    // The program runs with TZ=UTC: noon of a UTC day is that day.
    long long today = static_cast<long long>(std::time(nullptr)) / DAY * DAY;
    test::write_file(dir.file("seg/PNT00005.TXT"), "");
    // The node number comes from the file name, here 5. Dated today, the file is within the 14
    // days of e=-14, so node 5 is listed as recent and not mailed.
    test::set_file_time(dir.file("seg/PNT00005.TXT"), today + DAY / 2);
    test::write_file(dir.file("seg/PNT00006.TXT"), "");
    // Twenty days is past the limit of 14, so node 6 is reported with the age of its file and is
    // missing from the recent list.
    test::set_file_time(dir.file("seg/PNT00006.TXT"), today - 20 * DAY + DAY / 2);

    test::write_file(dir.file("REGION28.200"), NO_MAIL_SEGMENT);
    test::write_file(dir.file("tallyrun.cfg"),
                     "; Tallyrun settings\r\n"
                     "\r\n"
                     "m=netmail\r\n"
                     "s=2:512/1\r\n"
                     "n=REGION28.100\r\n"
                     "i=512;513\r\n"
                     "e=2:512/1\r\n"
                     "e=-14,SEG/PNT?????.TXT");  // the last line has no line feed
    auto result = run({"n=REGION28.200", "e=3", "-l=run.log"});
    // The program takes its own date. Had midnight passed since today was computed, node 6's file
    // could be 21 days old instead of the 20 expected below, so the result would say nothing.
    if (static_cast<long long>(std::time(nullptr)) / DAY * DAY != today) {
        GTEST_SKIP() << "the day changed during the run";
    }
    EXPECT_EQ(result.exit_code, 0) << result.output;
    // The whole output is compared, so the order counts too: the warning for i=512;513 and the age
    // of PNT00006.TXT come up while the options are read, before the nodelist.
    EXPECT_EQ(result.output, BANNER + READING +
                                 "Warning: unexpected character in I option. Comma assumed.\n"
                                 "Pointlist PNT00006.TXT for node 6 is 20 days old.\n"
                                 "Reading nodelist: REGION28.200\n"
                                 "Sorting excludes...\n"
                                 "Excluded from mailing list are: 2:512/1,3\n"
                                 "Recent list found (not mailed) for: 2:512/5\n" +
                                 END_OF_RUN);

    // Everything reported while the options are read comes before the log.
    std::string log = test::read_file(dir.file("run.log"));
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the log begins with its separator line.
    EXPECT_EQ(log.rfind("\n----------  ", 0), 0u) << log;
    EXPECT_EQ(log.find("Warning"), std::string::npos) << log;
    EXPECT_EQ(log.find("Pointlist PNT"), std::string::npos) << log;
    EXPECT_NE(log.find("  Reading nodelist: REGION28.200\n"), std::string::npos) << log;
}

TEST_F(ConfigRunTest, TheLastLineWithoutLineFeedIsRead) {
    // Without the last line the run would end with error 19 (no netmail
    // directory).
    test::write_file(dir.file("REGION28.100"), NO_MAIL_SEGMENT);
    test::write_file(dir.file("TALLYRUN.CFG"), "s=2:512/1\ne=-0,PT????.TXT\nm=netmail");
    auto result = run({});
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(result.output, BANNER + READING + "Reading nodelist: REGION28.100\n" + END_OF_RUN);
}

TEST_F(ConfigRunTest, ANameOfASeriesAndOfADirectoryNamesTheSeries) {
    // Every nodelist here has its own name and number, so the "Reading" line tells which one was
    // picked. The series pl.017 is in lower case and is still found by p=PL, then reported as it
    // is spelled on disk.
    test::write_file(dir.file("NL.017"), NO_MAIL_SEGMENT);
    test::write_file(dir.file("pl.017"), "");
    std::filesystem::create_directory(dir.file("NL"));
    test::write_file(dir.file("NL/REGION28.100"), NO_MAIL_SEGMENT);
    std::filesystem::create_directory(dir.file("PL"));
    test::write_file(dir.file("PL/POINTPL.100"), "");
    std::filesystem::create_directory(dir.file("ONLY"));
    test::write_file(dir.file("ONLY/REGION28.101"), NO_MAIL_SEGMENT);
    // In pointlist mode the pointlist is read and sorted before the nodelist is opened. The
    // pointlists here are empty, hence 0 points.
    auto reading = [](const std::string& pointlist, const std::string& nodelist) {
        return "\nPlenty of memory for 12000 points.\nReading pointlist: " + pointlist +
               "\n0 Points read.\nSorting points.\nReading nodelist: " + nodelist + "\n";
    };
    // NL alone names the series NL.017 although a directory NL exists, while NL/ names the
    // directory. ONLY has no series, so the plain name falls back to the directory and finds
    // REGION28.101 in it.
    struct Case {
        std::vector<std::string> arguments;
        std::string reading;
    } cases[] = {
        {{"n=NL", "p=PL"}, reading("pl.017", "NL.017")},
        {{"n=NL/", "p=PL/"}, reading("PL/POINTPL.100", "NL/REGION28.100")},
        {{"n=ONLY", "p=PL/"}, reading("PL/POINTPL.100", "ONLY/REGION28.101")},  // no series of that name
    };
    for (const Case& c : cases) {
        auto arguments = c.arguments;
        arguments.insert(arguments.begin(), {"m=netmail", "s=2:512/1"});
        auto result = run(arguments);
        EXPECT_EQ(result.exit_code, 0) << result.output;
        // This test writes no configuration file, so READING does not follow the banner.
        EXPECT_EQ(result.output, BANNER + c.reading + END_OF_RUN) << testing::PrintToString(c.arguments);
    }
}

TEST_F(ConfigRunTest, RejectedWordsEndTheRun) {
    // One net more than option i has room for: nets 201 to 301, and, short
    // enough for a configuration line, net 1 a hundred times and then 2.
    std::string nets_101 = "i=201";
    // With 201 already there, the loop brings the list to 101 nets. The first hundred fit, and the
    // error names the 3 that begins 301.
    for (int net = 202; net <= 301; ++net) {
        nets_101 += ',';
        nets_101 += std::to_string(net);
    }
    std::string short_nets_101 = "i=";
    // Repeated nets are not merged: each 1 takes up room, so the 2 is the 101st entry and the one
    // refused. This line has 203 characters, where the list of three-digit nets has 405.
    for (int k = 0; k < 100; ++k) {
        short_nets_101 += "1,";
    }
    short_nets_101 += "2";
    // The character reported is the one where reading stopped, in upper case: g gives 'G', and
    // z=65538 stops at the 8 that would take 6553 past 65535. A bad word in the file ends with 23
    // and its line number, blank lines counted, and one on the command line with 20. The first
    // error ends the run: after the indented comment in the file, the "?" argument is never
    // reported. The foreign zone in option i has its own code, 25, and no line number.
    struct Case {
        std::string config;  // empty: no configuration file
        std::vector<std::string> arguments;
        int exit_code;
        std::string output;  // after the banner
    } cases[] = {
        {"m=netmail\n\ng\ns=2:512/1\n",
         {},
         23,
         READING + "Error reading config file line 3!\nUnknown option or illegal character 'G'" + HELP_POINTER},
        {"  ; indented\n",
         {"c", "?"},
         23,
         READING + "Error reading config file line 1!\nUnknown option or illegal character ' '" + HELP_POINTER},
        {"", {"m=netmail", "?"}, 20, "\nUnknown option or illegal character '?'" + HELP_POINTER},
        {"", {"/?", "s=2:512/1"}, 20, "\nUnknown option or illegal character '?'" + HELP_POINTER},
        {"m=netmail\n",
         {"s=2:512/1", "e=2:512/1, 2", "q"},
         20,
         READING + "\nUnknown option or illegal character ' '" + HELP_POINTER},
        {"", {"z=65538"}, 20, "\nUnknown option or illegal character '8'" + HELP_POINTER},
        {"", {"b=" + std::string(79, 'x') + "Y"}, 20, "\nUnknown option or illegal character 'Y'" + HELP_POINTER},
        {"i=1:512\n",
         {},
         25,
         READING + "Zone in include list, must be your own zone.\nOption i names zone 1, but only nets of the own "
                   "zone 2 (the mailer's configuration's, else 2) can be included; see tallyrun --help\n"
                   "Processing aborted.\n"},
        {"", {"s=2:512/1", nets_101}, 20, "\nUnknown option or illegal character '3'" + HELP_POINTER},
        {"m=netmail\n" + short_nets_101 + "\n",
         {},
         23,
         READING + "Error reading config file line 2!\nUnknown option or illegal character '2'" + HELP_POINTER},
    };
    for (const Case& c : cases) {
        // All cases share one directory, so the file of the case before must go. Otherwise the
        // third case, which has none, would read the indented comment of the second and end with
        // 23 instead of 20. Removing a file that does not exist is no error.
        std::filesystem::remove(dir.file("TALLYRUN.CFG"));
        if (!c.config.empty()) {
            test::write_file(dir.file("TALLYRUN.CFG"), c.config);
        }
        auto result = run(c.arguments);
        EXPECT_EQ(result.exit_code, c.exit_code) << c.config << testing::PrintToString(c.arguments);
        EXPECT_EQ(result.output, BANNER + c.output) << c.config << testing::PrintToString(c.arguments);
    }
}

}  // namespace
}  // namespace tallyrun
