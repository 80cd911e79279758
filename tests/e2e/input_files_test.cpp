// Input files that are there but cannot be read, through the built program:
// a FIFO, a device, a directory or a link in a circle where a file is
// wanted. None of them may make the run wait or spin, and none counts as a
// missing file: each ends the run with its own error before any message.
// Every run has a watchdog that ends it, and fails the test, should it
// hang.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/made_up_net.h"
#include "support/mailer_file.h"
#include "support/run_binary.h"
#include "support/stored_message_reader.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using test::BinaryResult;
using test::BinaryRun;

const std::string ABORTED = "Processing aborted.\n";
const std::string READING = "\nReading config file.\n";

enum class Special { fifo, dev_zero, directory, link_circle };

const char* name_of(Special special) {
    switch (special) {
        case Special::fifo: return "a FIFO";
        case Special::dev_zero: return "a link to /dev/zero";
        case Special::directory: return "a directory";
        case Special::link_circle: return "a link in a circle";
    }
    return "";
}

// Why the program says it cannot read the special file.
const char* reason_of(Special special) {
    switch (special) {
        case Special::fifo:
        case Special::dev_zero: return "it is no regular file";
        case Special::directory: return "it is a directory";
        case Special::link_circle: return "Too many levels of symbolic links";
    }
    return "";
}

// Puts the special file at path, in place of whatever is there.
void make_special(const std::string& path, Special special) {
    std::filesystem::remove_all(path);
    switch (special) {
        case Special::fifo: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path; break;
        case Special::dev_zero: std::filesystem::create_symlink("/dev/zero", path); break;
        case Special::directory: std::filesystem::create_directory(path); break;
        case Special::link_circle: std::filesystem::create_symlink(path, path); break;
    }
}

constexpr Special ALL[] = {Special::fifo, Special::dev_zero, Special::directory, Special::link_circle};

class InputFilesTest : public testing::Test {
protected:
    void SetUp() override { test::write_made_up_net(work.path(), test::MadeUpNet{3, {{1, 2}}}); }

    BinaryResult run(std::vector<std::string> arguments, std::map<std::string, std::string> environment = {}) {
        BinaryRun binary{work.path(), std::move(arguments), std::move(environment), ""};
        binary.watchdog_seconds = 1;
        return test::run_tallyrun_binary(binary);
    }

    void expect_no_message() const { EXPECT_TRUE(test::message_names(work.file("netmail")).empty()); }

    test::TempDir work;
};

TEST_F(InputFilesTest, AConfigFileThatCannotBeReadIsExitCode23) {
    TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM(
        "FIFOs, links in a circle and permissions are POSIX's, and the reasons Windows' own texts");
    for (Special special : ALL) {
        SCOPED_TRACE(name_of(special));
        make_special(work.file("TALLYRUN.CFG"), special);
        BinaryResult result = run({"-a"});
        EXPECT_FALSE(result.watchdog_fired);
        EXPECT_EQ(result.exit_code, 23);
        EXPECT_EQ(result.output, test::BANNER + "Error reading config file line 0!\nTALLYRUN.CFG cannot be read: " +
                                     reason_of(special) + ".\n");
        expect_no_message();
    }
}

TEST_F(InputFilesTest, AMailerConfigurationThatCannotBeReadIsError29) {
    std::filesystem::create_directory(work.file("fd"));
    // FD.SYS is there, but does not stand in for a SETUP.FD that is there.
    test::write_file(work.file("fd/FD.SYS"), test::MailerFile{}.bytes());
    for (Special special : ALL) {
        SCOPED_TRACE(name_of(special));
        make_special(work.file("fd/SETUP.FD"), special);
        BinaryResult result = run({"-a"}, {{"FD", work.file("fd")}});
        EXPECT_FALSE(result.watchdog_fired);
        EXPECT_EQ(result.exit_code, 29);
        EXPECT_EQ(result.output, test::BANNER + work.file("fd/SETUP.FD") + " cannot be read.\n" + ABORTED);
        expect_no_message();
    }
}

TEST_F(InputFilesTest, AMissingBodyFileNamesWhereItWasLookedFor) {
    struct Case {
        const char* file;
        std::vector<std::string> arguments;
        int code;
        std::string text;
    } cases[] = {
        {"TALLYRUN.MSG",
         {"-a", "l"},
         21,
         "Can't find message body file.\nNo file TALLYRUN.MSG in the current directory (letter case not counted); "
         "option b= names the body file.\n"},
        {"TALLYRUN.MIS",
         {"-a", "l", "-b=texts/none.mis"},
         23,
         "Can't find no points message file.\nNo file none.mis in texts/ (letter case not counted); option -b= "
         "names the body file.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string body = test::read_file(work.file(c.file));
        std::filesystem::remove(work.file(c.file));
        std::filesystem::remove(work.file("TALLYRUN.LOG"));
        BinaryResult result = run(c.arguments);
        EXPECT_EQ(result.exit_code, c.code);
        EXPECT_EQ(result.output, test::BANNER + READING + c.text + ABORTED);
        expect_no_message();
        // The log has the same lines, and the last one names the exit code.
        const std::string log = test::read_file(work.file("TALLYRUN.LOG"));
        EXPECT_NE(log.find(c.text.substr(c.text.find('\n') + 1)), std::string::npos) << log;
        EXPECT_TRUE(log.ends_with("  Exit code " + std::to_string(c.code) + ".\n")) << log;
        test::write_file(work.file(c.file), body);
    }
}

TEST_F(InputFilesTest, AListNotFoundNamesThePatternAndTheDirectorySearched) {
    std::filesystem::create_directory(work.file("lists"));
    struct Case {
        std::vector<std::string> arguments;
        int code;
        std::string text;
    } cases[] = {
        {{"-a", "p=lists/"},
         16,
         "Can't find a pointlist for input.\nNo file POINTPL.??? in lists/ (letter case not counted); option p= "
         "names the list, its directory or its series.\n"},
        {{"-a", "n=lists/net28"},
         17,
         "Cant find a nodelist segment for input.\nNo file net28.??? in lists/ (letter case not counted); option "
         "n= names the list, its directory or its series.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        BinaryResult result = run(c.arguments);
        EXPECT_EQ(result.exit_code, c.code);
        EXPECT_TRUE(result.output.ends_with(c.text + ABORTED)) << result.output;
        expect_no_message();
    }
}

TEST_F(InputFilesTest, ABodyFileThatCannotBeReadIsError21Or23) {
    TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM(
        "FIFOs, links in a circle and permissions are POSIX's, and the reasons Windows' own texts");
    struct Case {
        const char* file;
        int code;
        const char* text;
    } cases[] = {
        {"TALLYRUN.MSG", 21, "Can't find message body file.\n"},
        {"TALLYRUN.MIS", 23, "Can't find no points message file.\n"},
    };
    for (const Case& c : cases) {
        const std::string body = test::read_file(work.file(c.file));
        for (Special special : ALL) {
            SCOPED_TRACE(std::string(c.file) + " as " + name_of(special));
            make_special(work.file(c.file), special);
            BinaryResult result = run({"-a"});
            EXPECT_FALSE(result.watchdog_fired);
            EXPECT_EQ(result.exit_code, c.code);
            // It says that the file is there, and why it cannot be read.
            EXPECT_EQ(result.output, test::BANNER + READING + c.text + c.file +
                                         " is there but cannot be read: " + reason_of(special) + ".\n" + ABORTED);
            expect_no_message();
        }
        std::filesystem::remove(work.file(c.file));
        test::write_file(work.file(c.file), body);
    }
}

TEST_F(InputFilesTest, APointSegmentFileThatCannotBeReadIsError14BeforeAnyMessage) {
    TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM(
        "FIFOs, links in a circle and permissions are POSIX's, and the reasons Windows' own texts");
    std::filesystem::create_directory(work.file("seg"));
    test::write_file(work.file("seg/PT0001.TXT"), "Boss,2:2801/1\r\n,1,Point,Town,Pat,-Unpublished-,300\r\n");
    for (Special special : ALL) {
        SCOPED_TRACE(name_of(special));
        make_special(work.file("seg/PT0002.TXT"), special);
        std::filesystem::remove_all(work.file("netmail"));
        std::filesystem::create_directory(work.file("netmail"));
        BinaryResult result = run({"-a", "-p", "e=--1,seg/PT????.TXT"});
        EXPECT_FALSE(result.watchdog_fired);
        EXPECT_EQ(result.exit_code, 14);
        const std::string expected =
            "Reading nodelist: REGION28.123\nError reading nodelist segment.\n"
            "seg/PT0002.TXT, the point segment file of 2:2801/2, is there but cannot "
            "be read: " +
            std::string(reason_of(special)) + ".\n" + ABORTED;
        EXPECT_TRUE(result.output.ends_with(expected)) << result.output;
        // Found before the walk: node 1 has no message to be sent twice
        // after the fix, and node 2 none that would say it has no points.
        EXPECT_EQ(test::message_names(work.file("netmail")), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace tallyrun
