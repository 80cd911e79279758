// The dry run on the bundled example net, through the built program: it
// leaves every file as it was, and shows what the same real run then does,
// with the check of the lists after the summary.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

namespace fs = std::filesystem;

constexpr long long DAY = 86400;
const std::string READY = "Ready...\n\n";
const std::string LAST_LINE = "Dry run: nothing written.\n";

const std::vector<std::string> SEGMENT_MODE = {"-p", "b=SEGMENT.MSG", "r=Your point segment %l"};

// The check of the lists on the example: the host and the hubs are skipped,
// node 7 is on the recent list, node 8 excluded, 2:2801/20 is not in the
// nodelist segment at all.
const std::string POINTLIST_CHECK =
    "Check of the lists, points that no message carried:\n"
    "Coordinator, skipped (x mails it)       (2:2801/0)         1 points.\n"
    "Hub, skipped (x mails it)               (2:2801/3)         1 points.\n"
    "In the recent list (e=-age)             (2:2801/7)         1 points.\n"
    "Excluded (e)                            (2:2801/8)         2 points.\n"
    "Not in the nodelist segment             (2:2801/20)        1 points.\n"
    "Hub, skipped (x mails it)               (2:2802/10)        1 points.\n"
    "7 of 13 Points read carried by no message.\n";
const std::string SEGMENT_CHECK =
    "Check of the lists, point segment files that no message quoted:\n"
    "In the recent list (e=-age)             (2:2801/7)       segments/PNT00007.TXT\n"
    "1 of 4 point segment files quoted by no message.\n";

// Every name under the top with its kind, size, time of last change (to
// the nanosecond) and bytes.
std::map<std::string, std::string> tree_of(const std::string& top) {
    std::map<std::string, std::string> tree;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top)) {
        const bool directory = entry.is_directory();
        tree[entry.path().string()] = (directory ? std::string("dir") : test::read_file(entry.path().string())) + "|" +
                                      std::to_string(directory ? 0 : entry.file_size()) + "|" +
                                      std::to_string(entry.last_write_time().time_since_epoch().count());
    }
    return tree;
}

// The console of a real run with the check inserted before "Ready..." and
// the dry run's last line after everything.
std::string as_dry_run(const std::string& real_output, const std::string& check) {
    std::string output = real_output;
    const std::size_t ready = output.rfind(READY);
    if (ready != std::string::npos) {
        output.insert(ready, check);
    }
    return output + LAST_LINE;
}

class DryRunTest : public testing::Test {
protected:
    void SetUp() override {
        fs::copy(TALLYRUN_EXAMPLES_DIR, work.path(), fs::copy_options::recursive);
        fs::create_directory(work.file("netmail"));
        // As ./example.sh dates them: node 7's file is recent, the others old.
        const long long now = static_cast<long long>(std::time(nullptr));
        for (const char* name : {"PNT00001.TXT", "PNT00004.TXT", "PNT00009.TXT"}) {
            test::set_file_time(work.file(std::string("segments/") + name), now - 40 * DAY);
        }
        test::set_file_time(work.file("segments/PNT00007.TXT"), now - 3 * DAY);
        // A message of an earlier run, so that the numbers do not start at
        // the first, and a temporary of a run that was killed long ago.
        test::write_file(work.file("netmail/5.msg"), "an earlier message");
        test::write_file(work.file("netmail/.tallyrun-999999999-0.tmp"), "half a message");
    }

    test::BinaryResult run(const std::vector<std::string>& arguments, const std::string& input = "") {
        return test::run_tallyrun_binary(test::BinaryRun{work.path(), arguments, {}, input});
    }

    // Runs dry, checks that nothing changed, then runs for real with the
    // same arguments; returns both.
    std::pair<test::BinaryResult, test::BinaryResult> dry_then_real(std::vector<std::string> arguments,
                                                                    std::size_t word_at,
                                                                    const std::string& input = "") {
        std::vector<std::string> dry = arguments;
        dry.insert(dry.begin() + static_cast<long>(std::min(word_at, dry.size())), "--dry-run");
        const std::map<std::string, std::string> before = tree_of(work.path());
        test::BinaryResult dry_result = run(dry, input);
        EXPECT_EQ(tree_of(work.path()), before) << dry_result.output;
        return {dry_result, run(arguments, input)};
    }

    test::TempDir work;
};

TEST_F(DryRunTest, ShowsWhatTheRealRunThenDoesInBothModesAndWritesNothing) {
    struct Case {
        std::vector<std::string> arguments;
        std::size_t word_at;  // where --dry-run goes among them
        std::string check;
        std::string first_report;  // a report line of the run, with the number it gets
    };
    const std::vector<Case> cases = {
        {{}, 0, POINTLIST_CHECK, "  6.MSG to:  Anna Ober                  (2:2801/1)         3 points.\n"},
        {SEGMENT_MODE, 1, SEGMENT_CHECK, "  6.MSG to:  Anna Ober                  (2:2801/1)         3 points.\n"},
        {SEGMENT_MODE, 3, SEGMENT_CHECK, "  6.MSG to:  Anna Ober                  (2:2801/1)         3 points.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.size() + c.word_at);
        fs::remove_all(work.path());
        fs::create_directory(work.path());
        SetUp();
        auto [dry, real] = dry_then_real(c.arguments, c.word_at);
        EXPECT_EQ(dry.exit_code, 0) << dry.output;
        EXPECT_EQ(real.exit_code, dry.exit_code);
        EXPECT_NE(real.output.find(c.first_report), std::string::npos) << real.output;
        EXPECT_EQ(dry.output, as_dry_run(real.output, c.check));
        // The real run wrote its messages, its log and its serial; the
        // temporary of the killed run is gone.
        EXPECT_TRUE(fs::exists(work.file("netmail/6.msg")));
        EXPECT_TRUE(fs::exists(work.file("TALLYRUN.LOG")));
        EXPECT_TRUE(fs::exists(work.file("netmail/.tallyrun.seq")));
        EXPECT_FALSE(fs::exists(work.file("netmail/.tallyrun-999999999-0.tmp")));
        // A real run prints no check.
        EXPECT_EQ(real.output.find("Check of the lists"), std::string::npos);
        EXPECT_EQ(real.output.find(LAST_LINE), std::string::npos);
    }
}

TEST_F(DryRunTest, EndsWithTheErrorsAndExitCodesOfTheRealRun) {
    const std::string nodelist = work.file("REGION28.352");
    test::set_file_time(nodelist, static_cast<long long>(std::time(nullptr)) - 10 * DAY);
    struct Case {
        std::vector<std::string> arguments;
        std::string input;
        int exit_code;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {{"m=nowhere"},
         "",
         10,
         "Can't open nowhere/*.MSG for write.\nThe netmail directory nowhere/ is not there: create it (it is the "
         "tosser's netmail directory), or correct m= (option m, or the mailer's configuration) to name it.\n"
         "Processing aborted.\n"},
        {{"l=nowhere/TALLYRUN.LOG"},
         "",
         4,
         "Error opening logfile.\nnowhere/TALLYRUN.LOG cannot be opened for writing (is its directory there, may "
         "the run write into it?); option l names the log.\nProcessing aborted.\n"},
        {{"b=MISSING.MSG"},
         "",
         21,
         "Can't find message body file.\nNo file MISSING.MSG in the current directory (letter case not counted); "
         "option b= names the body file.\nProcessing aborted.\n"},
        // The question on an old nodelist segment is asked as usual.
        {{"a"}, "n", 98, "Continue? (Y/N) "},
        {{"a"}, "y", 0, "Continue? (Y/N) "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.input);
        auto [dry, real] = dry_then_real(c.arguments, 1, c.input);
        EXPECT_EQ(dry.exit_code, c.exit_code) << dry.output;
        EXPECT_EQ(real.exit_code, c.exit_code) << real.output;
        EXPECT_NE(dry.output.find(c.shown), std::string::npos) << dry.output;
        if (c.exit_code == 0) {
            EXPECT_NE(dry.output.find("Check of the lists"), std::string::npos) << dry.output;
        } else {
            EXPECT_EQ(dry.output, real.output + LAST_LINE);
        }
        fs::remove_all(work.file("netmail"));
        fs::create_directory(work.file("netmail"));
        test::write_file(work.file("netmail/5.msg"), "an earlier message");
    }
}

// Without r= and -r= every message went out with an empty subject, and
// nothing said so. The dry run's check warns, for each kind.
TEST_F(DryRunTest, TheCheckWarnsOfAnEmptySubject) {
    std::string config = test::read_file(work.file("TALLYRUN.CFG"));
    for (const std::string line : {"r=Your points", "-r=No points"}) {
        const std::size_t at = config.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        config.erase(at, config.find('\n', at) + 1 - at);
    }
    test::write_file(work.file("TALLYRUN.CFG"), config);
    const test::BinaryResult result = run({"--dry-run", "-a"});
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_NE(result.output.find(POINTLIST_CHECK +
                                 "Warning: the subject of the points messages is empty: give it with r=subject.\n"
                                 "Warning: the subject of the no-points messages is empty: give it with "
                                 "-r=subject.\n" +
                                 READY),
              std::string::npos)
        << result.output;
    // With the subjects given, none.
    EXPECT_EQ(run({"--dry-run", "-a", "r=Points", "-r=None"}).output.find("Warning: the subject"), std::string::npos);
}

TEST_F(DryRunTest, InTheConfigurationFileTheWordIsOptionMinusDAsBefore) {
    // With +d the Down node 5 gets the no-points message; a --dry-run line
    // after it reads as -d and takes that back, and the run is a real one.
    const std::string config = test::read_file(work.file("TALLYRUN.CFG"));
    test::write_file(work.file("TALLYRUN.CFG"), config + "+d\n");
    test::BinaryResult with_down = run(SEGMENT_MODE);
    EXPECT_NE(with_down.output.find("Edda Vorn"), std::string::npos) << with_down.output;

    fs::remove_all(work.file("netmail"));
    fs::create_directory(work.file("netmail"));
    test::write_file(work.file("TALLYRUN.CFG"), config + "+d\n--dry-run\n");
    test::BinaryResult result = run(SEGMENT_MODE);
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(result.output.find("Edda Vorn"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find(LAST_LINE), std::string::npos) << result.output;
    EXPECT_TRUE(fs::exists(work.file("netmail/2.msg")));
}

// With several nets in the segment, the check names a file against the node
// of the included net that the walk would have mailed: here the Down node
// 2:2801/5, not node 5 of a net listed before it; and "(node N)" only where
// the included nets have no node of that number.
TEST_F(DryRunTest, TheSegmentCheckNamesTheNodeOfTheIncludedNets) {
    test::write_file(work.file("NETS.352"),
                     "Zone,2,Example_Zone,Nowhere,Zeno_Zoneman,-Unpublished-,300,CM\r\n"
                     "Host,222,Net_Other,Elsewhere,Olga_Host,-Unpublished-,300,CM\r\n"
                     ",5,Far_Five,Elsewhere,Fay_Five,-Unpublished-,300,CM\r\n"
                     ",9,Far_Nine,Elsewhere,Nils_Nine,-Unpublished-,300,CM\r\n"
                     "Host,2801,Net_Fenwick,Fenwick,Hal_Hostley,-Unpublished-,300,CM\r\n"
                     ",1,Attic_BBS,Fenwick,Anna_Ober,-Unpublished-,300,CM\r\n"
                     "Down,5,Old_Shed,Fenwick,Edda_Vorn,-Unpublished-,300,XA\r\n");
    fs::copy_file(work.file("segments/PNT00001.TXT"), work.file("segments/PNT00005.TXT"));
    std::vector<std::string> arguments = SEGMENT_MODE;
    arguments.insert(arguments.begin(), {"--dry-run", "n=NETS.352"});
    const test::BinaryResult dry = run(arguments);
    EXPECT_EQ(dry.exit_code, 0) << dry.output;
    EXPECT_NE(dry.output.find("Check of the lists, point segment files that no message quoted:\n"
                              "Not in the nodelist segment             (node 4)         segments/PNT00004.TXT\n"
                              "Down, left out (+d mails it)            (2:2801/5)       segments/PNT00005.TXT\n"
                              "Not in the nodelist segment             (node 7)         segments/PNT00007.TXT\n"
                              "Net not included (i)                    (node 9)         segments/PNT00009.TXT\n"
                              "4 of 5 point segment files quoted by no message.\n"),
              std::string::npos)
        << dry.output;
}

}  // namespace
}  // namespace tallyrun
