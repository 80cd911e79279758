/*
 * Tests the steps that get a run ready: parsing the own address, completing the settings, reading
 * the body text, opening the log and importing a mailer's configuration. The fixtures build a
 * RunState on a FakePlatform; a step changes the run, and the test then reads the settings, the
 * texts or the nets, and the wording from the fake console. test::fatal_code turns a fatal end
 * into its number, with 0 for a step that returns. Where the steps are joined, the import comes
 * first, the options next and complete_settings last, since each builds on what the one before
 * left. Console text piles up, so a test clears it before it compares a further step's whole
 * output.
 */
#include "run/run_setup.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <map>

#include "common/error_codes.h"
#include "common/fatal_error.h"
#include "config/mailer_import.h"
#include "config/options.h"
#include "run/run_state.h"
#include "support/fake_file_system.h"
#include "support/fakes.h"
#include "support/fatal_code.h"
#include "support/mailer_file.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using test::FakePlatform;
using test::MailerFile;
using test::TempDir;
using test::write_file;

// The range has to be checked before a number is narrowed to 16 bits: 280100 less 4 times 65536
// leaves 17956, which would pass as a net. How many numbers there are is decided before their
// range, so "2:70000" has too few, while "2:70000/1 trailing" is out of range.
TEST(ParseOwnAddress, TakesFourOrThreeNumbersEachWithin16Bits) {
    using enum OwnAddressScan;
    // Lets the rows name the results without their type. A row that expects a failure leaves its
    // address empty, since the loop does not compare with it then.
    struct Case {
        const char* text;
        OwnAddressScan result;
        FtnAddress address;
    } cases[] = {
        {"1:234/5", read, {1, 234, 5, 0}},
        {"1:234/5.7", read, {1, 234, 5, 7}},
        {"2:512/1.0 trailing", read, {2, 512, 1, 0}},
        {" 2: 512/ 1", read, {2, 512, 1, 0}},  // "%u" skips blanks before a number
        {"65535:65535/65535.65535", read, {65535, 65535, 65535, 65535}},
        {"2:00065535/1", read, {2, 65535, 1, 0}},  // leading zeros are no part of the size
        {"+2:512/-0", read, {2, 512, 0, 0}},       // signs as "%u" takes them
        {"2:512/1.x", read, {2, 512, 1, 0}},       // a fourth number that is none
        {"234/5", too_few_numbers, {}},
        {"1:234", too_few_numbers, {}},
        {"1 :234/5", too_few_numbers, {}},
        {"", too_few_numbers, {}},
        {"2:70000", too_few_numbers, {}},  // too few comes first
        {"2:280100/0", out_of_range, {}},  // would send from 2:17956/0
        {"2:65536/1", out_of_range, {}},   // would send from 2:0/1
        {"65536:1/1", out_of_range, {}},
        {"2:512/65536", out_of_range, {}},
        {"2:512/1.65536", out_of_range, {}},
        {"2:512/1.4294967296", out_of_range, {}},  // would wrap to point 0
        {"2:512/1.99999999999999999999", out_of_range, {}},
        {"2:-1/0", out_of_range, {}},        // "%u" reads it as 4294967295
        {"2:512/-65535", out_of_range, {}},  // "%u" reads it as 4294901761
        {"2:512/1.-1", out_of_range, {}},
        {"2:70000/1 trailing", out_of_range, {}},
    };
    for (const Case& c : cases) {
        // No row gives a 9, so the start value shows two things: a failed parse leaves the address
        // as it was, and a text of three numbers sets the point to 0 instead of leaving it alone.
        FtnAddress address{9, 9, 9, 9};
        EXPECT_EQ(parse_own_address(c.text, address), c.result) << c.text;
        const FtnAddress expected = c.result == read ? c.address : FtnAddress{9, 9, 9, 9};
        EXPECT_EQ(address.node_address.zone, expected.node_address.zone) << c.text;
        EXPECT_EQ(address.node_address.net, expected.node_address.net) << c.text;
        EXPECT_EQ(address.node_address.node, expected.node_address.node) << c.text;
        EXPECT_EQ(address.point, expected.point) << c.text;
    }
}

// GoogleTest builds a new fixture for each test, so settings, console text and the clock of one
// test do not reach the next. Within one test they do carry over from step to step, and several
// tests here build on that.
class RunSetupTest : public testing::Test {
protected:
    // The code of the fatal error that the step of the run ends with, or 0.
    int fatal_code(void (*step)(RunState&)) {
        // The lambda binds the fixture's run, so a step such as complete_settings or open_log can
        // be passed by its bare name.
        return test::fatal_code([&] { step(run); });
    }

    // Must stay declared before run: members are built in this order and destroyed in reverse, and
    // run keeps a reference to fake.platform for its whole life.
    FakePlatform fake;
    RunState run{fake.platform};
};

TEST_F(RunSetupTest, CompletesTheSettings) {
    run.settings.own_address_text = "2:512/34.5";
    run.settings.netmail_dir = "/mail/";
    run.settings.sysop_name = "Net Coordinator";
    EXPECT_EQ(fatal_code(complete_settings), 0);
    // The text 2:512/34.5 has been parsed into numbers; 5 is its point.
    EXPECT_EQ(run.settings.own_address.point, 5);
    EXPECT_EQ(run.texts.sender_name, "Tallyrun");  // the name is used only under +f
    // No option included a net, so the own net, 512, takes the first slot.
    EXPECT_EQ(run.include_nets.slots[0], 512);

    run.settings.use_sysop_name = true;
    // The mark holds a place for the own net, which is not known until the address is parsed.
    // Completing the settings replaces it in its slot with 512 and leaves the 513 beside it alone.
    run.include_nets.slots[0] = OWN_NET_MARK;
    run.include_nets.slots[1] = 513;
    EXPECT_EQ(fatal_code(complete_settings), 0);
    EXPECT_EQ(run.texts.sender_name, "Net Coordinator");
    EXPECT_EQ(run.include_nets.slots[0], 512);
    EXPECT_EQ(run.include_nets.slots[1], 513);
}

// Follows complete_settings through its checks in their order: address (11), sender name (18),
// netmail directory (19). Each part mends the setting that stopped the part before, so the same
// run gets one check further.
TEST_F(RunSetupTest, MissingSettingsEndTheRun) {
    // Error 11 says whether a TALLYRUN.CFG is in the current directory
    // (a run in the wrong directory has no settings at all), where else
    // the address could have come from, and how to give it.
    const std::string error_11 = "FD.SYS not found and no sender's address specified.\n";
    EXPECT_EQ(fatal_code(complete_settings), 11);
    EXPECT_EQ(fake.console.text(), error_11 +
                                       "No TALLYRUN.CFG is in the current directory (run Tallyrun in the "
                                       "directory of its TALLYRUN.CFG), the command line gives none, and "
                                       "neither IM nor FD names a mailer's configuration: give it with "
                                       "s=zone:net/node.\nProcessing aborted.\n");
    // The file is stored in lower case and the message still says that TALLYRUN.CFG is there, so
    // letter case does not matter to this lookup either.
    test::FakeFileSystem disk;
    disk.add_file("tallyrun.cfg", "m=netmail\n");
    FakePlatform with_config(disk);
    RunState in_its_directory{with_config.platform};
    // Set by hand, without an import. Together with the file on the disk it selects the other
    // wording: both places were there, but neither gave an address.
    in_its_directory.settings.mailer_config_kind = MailerConfigKind::from_fd;
    EXPECT_EQ(test::fatal_code([&] { complete_settings(in_its_directory); }), 11);
    EXPECT_EQ(with_config.console.text(), error_11 +
                                       "TALLYRUN.CFG in the current directory gives no own address, and neither "
                                       "the command line nor the mailer's configuration that IM or FD names "
                                       "gives one: give it with s=zone:net/node.\nProcessing aborted.\n");
    fake.console.clear();
    // An address that is given but incomplete ends with the same code 11. The explanation differs:
    // it quotes the text instead of listing where an address could come from.
    run.settings.own_address_text = "2:512";
    EXPECT_EQ(fatal_code(complete_settings), 11);
    EXPECT_EQ(fake.console.text(), error_11 +
                                       "The own address \"2:512\" (option s) has no zone, net and node; write it "
                                       "s=zone:net/node.\nProcessing aborted.\n");

    run.settings.own_address_text = "2:512/1";
    // The netmail directory is still empty here, so getting 18 and not 19 shows that the name is
    // checked before the directory.
    run.settings.use_sysop_name = true;
    fake.console.clear();
    EXPECT_EQ(fatal_code(complete_settings), 18);
    EXPECT_EQ(fake.console.text(), error_text(ERROR_NO_SENDER_NAME) +
                                       "\nOption +f sends the messages from the sysop's name, but neither f=name "
                                       "nor the mailer's configuration gives one.\nProcessing aborted.\n");

    // Without +f no sysop's name is needed, and the check goes on to the directory.
    run.settings.use_sysop_name = false;
    fake.console.clear();
    EXPECT_EQ(fatal_code(complete_settings), 19);
    EXPECT_EQ(fake.console.text(), error_text(ERROR_NO_NETMAIL_DIR) +
                                       "\nNeither option m nor the mailer's configuration (IM or FD) gives the "
                                       "netmail directory: give it with m=directory.\nProcessing aborted.\n");
}

TEST_F(RunSetupTest, AnOwnAddressOutOfRangeEndsTheRunBeforeTheOtherChecks) {
    // Neither a sender name (+f without one) nor a netmail directory: the
    // address is checked first, as error 11 is.
    run.settings.use_sysop_name = true;
    // Text after the numbers does not stop the parse, and the message quotes the whole setting as
    // it was given.
    run.settings.own_address_text = "2:280100/0 ; the region";
    EXPECT_EQ(fatal_code(complete_settings), 27);
    EXPECT_EQ(fake.console.text(),
              "Own address 2:280100/0 ; the region is out of range: zone, net, node and point must be 0 to "
              "65535.\nProcessing aborted.\n");
    // The run ended before the own net was filled in. A net cut to 16 bits would show up here as
    // 17956.
    EXPECT_EQ(run.include_nets.slots[0], 0);
}

TEST_F(RunSetupTest, ReadsBodyTextsUpTo9998Bytes) {
#ifdef _WIN32
    GTEST_SKIP() << "one body file is named nul.msg, which Windows takes for its NUL device";
#endif
    TempDir dir;
    // 10000 bytes with the only z at index 9997, which is the 9998th byte. Size and last character
    // together show that the text is cut right after it.
    std::string big(10000, 'a');
    big[9997] = 'z';
    test::write_file(dir.file("big.msg"), big);
    test::write_file(dir.file("empty.mis"), "");
    // The length is given because a string built from the literal alone would end at the zero
    // byte. The file holds all five bytes; the text read from it ends before the zero, as "ab".
    test::write_file(dir.file("nul.msg"), std::string("ab\0cd", 5));
    test::write_file(dir.file("lines.msg"), "Hello %1\r\n%0bye\r\n");

    std::string text = read_body_text(run, dir.file("big.msg"), ERROR_BODY_FILE_MISSING);
    EXPECT_EQ(text.size(), 9998u);
    EXPECT_EQ(text.back(), 'z');
    // An empty file is not the same as an absent one: it gives an empty text and no error.
    EXPECT_EQ(read_body_text(run, dir.file("empty.mis"), ERROR_NO_POINTS_FILE_MISSING), "");
    EXPECT_EQ(read_body_text(run, dir.file("nul.msg"), ERROR_BODY_FILE_MISSING), "ab");
    // The file was written as lines.msg, so the name is matched without regard to case. The line
    // ends and the % marks come back unchanged; reading does not fill them in.
    EXPECT_EQ(read_body_text(run, dir.file("LINES.MSG"), ERROR_BODY_FILE_MISSING), "Hello %1\r\n%0bye\r\n");

    // The caller's last argument decides which error an absent file ends with: 23 for the no
    // points text here, 21 for the message body in the next test.
    EXPECT_EQ(test::fatal_code([&] { read_body_text(run, dir.file("TALLYRUN.MIS"), ERROR_NO_POINTS_FILE_MISSING); }),
              23);
    EXPECT_EQ(fake.console.text(), "Can't find no points message file.\nNo file TALLYRUN.MIS in " + dir.path() +
                                       " (letter case not counted); option -b= names the body file.\nProcessing "
                                       "aborted.\n");
}

// In each row the name exists but the content cannot be had in full. The code and first line are
// those of an absent body file; the detail line alone tells the cases apart.
TEST(BodyText, AFileThatCannotBeReadWhollyEndsTheRun) {
    struct Case {
        const char* what;
        void (*set_up)(test::FakeFileSystem& files);
        const char* detail;
    } cases[] = {
        {"a directory", [](test::FakeFileSystem& files) { files.add_directory("TALLYRUN.MSG"); },
         "TALLYRUN.MSG is there but cannot be read."},
        {"a FIFO", [](test::FakeFileSystem& files) { files.add_other("TALLYRUN.MSG"); },
         "TALLYRUN.MSG is there but cannot be read."},
        {"no permission",
         [](test::FakeFileSystem& files) {
             files.add_file("TALLYRUN.MSG", "Hello");
             files.make_unreadable("TALLYRUN.MSG");
         },
         "TALLYRUN.MSG is there but cannot be read."},
        {"a read that fails halfway",
         [](test::FakeFileSystem& files) {
             // This file can be opened, and the failure comes during the read. What was read up to
             // then must not be used as the body, or nodes would get a message cut short.
             files.add_file("TALLYRUN.MSG", "Hello %1,\r\nyour points:\r\n%0");
             files.set_reads("TALLYRUN.MSG", {4, 0, 12});
         },
         "TALLYRUN.MSG cannot be read to its end: the read failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets its own disk, declared before the platform that uses it so that it
        // outlives both the platform and the run.
        test::FakeFileSystem files;
        c.set_up(files);
        FakePlatform fake(files);
        RunState run{fake.platform};
        EXPECT_EQ(test::fatal_code([&] { read_body_text(run, "TALLYRUN.MSG", ERROR_BODY_FILE_MISSING); }), 21);
        EXPECT_EQ(fake.console.text(),
                  std::string("Can't find message body file.\n") + c.detail + "\nProcessing aborted.\n");
    }
}

TEST_F(RunSetupTest, LogHeaderAndErrorFour) {
    TempDir dir;
    fake.clock.set_local(LocalTime{2026, 12, 2, 8, 0, 0});
    run.settings.log_mode = LogOpenMode::truncate;
    run.settings.log_file = dir.file("TALLYRUN.LOG");
    EXPECT_EQ(fatal_code(open_log), 0);
    // Closes the log so that its text can be read back from the file, and so that the next
    // open_log starts from a closed one.
    run.reporter.close_log();
    EXPECT_EQ(test::read_file(dir.file("TALLYRUN.LOG")), "\n----------  2-Dec-2026, Tallyrun v 1.0c 2000-05-02\n");

    // There is no month 13. The header then shows *** in place of a month name, and opening the
    // log still succeeds.
    fake.clock.set_local(LocalTime{2026, 13, 2, 8, 0, 0});
    run.settings.log_mode = LogOpenMode::append;
    EXPECT_EQ(fatal_code(open_log), 0);
    run.reporter.close_log();
    EXPECT_NE(test::read_file(dir.file("TALLYRUN.LOG")).find("2-***-2026"), std::string::npos);

    // The directory "missing" was never made. open_log does not create it but ends the run with
    // error 4 and names the path.
    run.settings.log_file = dir.file("missing/TALLYRUN.LOG");
    fake.console.clear();
    EXPECT_EQ(fatal_code(open_log), 4);
    EXPECT_EQ(fake.console.text(), "Error opening logfile.\n" + dir.file("missing/TALLYRUN.LOG") +
                                       " cannot be opened for writing (is its directory there, may the run write "
                                       "into it?); option l names the log.\nProcessing aborted.\n");
}

// No mailer file is written in this test: the kind follows from which variable is set. FD stays
// set for the second import, so from_im shows that IM wins over it.
TEST_F(RunSetupTest, ImportsFromImBeforeFd) {
    fake.environment.set("FD", "/fd");
    import_from_environment(run);
    EXPECT_EQ(run.settings.mailer_config_kind, MailerConfigKind::from_fd);
    fake.environment.set("IM", "/im");
    import_from_environment(run);
    EXPECT_EQ(run.settings.mailer_config_kind, MailerConfigKind::from_im);
}

// The directory must not be empty, since pop_back on an empty string is undefined. The callers
// pass TempDir::path(), which ends with a separator.
std::string without_separator(std::string directory) {
    directory.pop_back();
    return directory;
}

// The mailer import as the run makes it, from the environment's IM or FD.
class MailerImportTest : public testing::Test {
protected:
    // The import from the mailer's directory, as the run starts it.
    void import_with(const std::map<std::string, std::string>& variables) {
        // The variables are added to those already set and none is removed, so a later call with
        // an empty map repeats the import with the earlier ones.
        for (const auto& [name, value] : variables) {
            fake.environment.set(name, value);
        }
        import_from_environment(run);
    }
    // Both forms of the address are checked, the text and the numbers, so an import that stopped
    // after filling in a part of the settings would be noticed.
    void expect_nothing_imported() {
        EXPECT_EQ(run.settings.netmail_dir, "");
        EXPECT_EQ(run.settings.own_address_text, "");
        EXPECT_EQ(run.settings.sysop_name, "");
        EXPECT_EQ(run.settings.own_address.node_address.zone, 2);  // the default 2:2/0.0
        EXPECT_EQ(run.settings.own_address.node_address.net, 2);
    }

    // The mailer's files are real ones in this temporary directory; only the environment that
    // points to them is faked.
    TempDir dir;
    FakePlatform fake;
    RunState run{fake.platform};
};

TEST_F(MailerImportTest, ReadsTheSixFieldsOfSetupFd) {
    MailerFile mailer;
    mailer.address = {2, 512, 1, 0};  // 512 is 0x0200: the high byte matters
    write_file(dir.file("SETUP.FD"), mailer.bytes());
    // A second file that would also do, with values the test does not expect. A 9 or "Other" in
    // the settings would mean that FD.SYS was read although SETUP.FD is there.
    write_file(dir.file("FD.SYS"), MailerFile{"/other", {9, 9, 9, 9}, "Other"}.bytes());
    // The directory is passed without its last separator, so the import has to add one to arrive
    // at the path that the console line shows.
    import_with({{"FD", without_separator(dir.path())}});

    EXPECT_EQ(run.settings.mailer_config_kind, MailerConfigKind::from_fd);
    EXPECT_EQ(run.settings.netmail_dir, "/var/spool/ftn/netmail/");
    // The address is imported twice, as text and as numbers. The text is what complete_settings
    // parses later; the numbers are in force while the options are read.
    EXPECT_EQ(run.settings.own_address_text, "2:512/1.0");
    EXPECT_EQ(run.settings.own_address.node_address.zone, 2);
    EXPECT_EQ(run.settings.own_address.node_address.net, 512);
    EXPECT_EQ(run.settings.own_address.node_address.node, 1);
    EXPECT_EQ(run.settings.own_address.point, 0);
    EXPECT_EQ(run.settings.sysop_name, "Joe Sysop");
    EXPECT_EQ(fake.console.text(), "\n" + dir.file("SETUP.FD") + " found and read.\n");
}

// The counterpart of the test above: a separator that is already there must not be doubled in the
// path.
TEST_F(MailerImportTest, DirectoryWithTrailingSeparatorGivesTheSamePath) {
    write_file(dir.file("SETUP.FD"), MailerFile{}.bytes());
    import_with({{"FD", dir.path()}});
    EXPECT_EQ(fake.console.text(), "\n" + dir.file("SETUP.FD") + " found and read.\n");
}

TEST_F(MailerImportTest, ImComesBeforeFdAndFallsBackToFdSysInItsOwnDirectory) {
    TempDir fd_dir;
    // A good file of the first choice, but in FD's directory. It is not looked at once IM is set,
    // even though IM's directory has only the fallback FD.SYS.
    write_file(fd_dir.file("SETUP.FD"), MailerFile{"/fd", {1, 1, 1, 1}, "From FD"}.bytes());
    write_file(dir.file("FD.SYS"), MailerFile{"/im", {3, 634, 7, 2}, "From IM"}.bytes());
    import_with({{"IM", dir.path()}, {"FD", fd_dir.path()}});

    EXPECT_EQ(run.settings.mailer_config_kind, MailerConfigKind::from_im);
    // The file was given "/im"; the setting ends with a separator, so file names can be appended
    // to it directly.
    EXPECT_EQ(run.settings.netmail_dir, "/im/");
    EXPECT_EQ(run.settings.own_address_text, "3:634/7.2");
    EXPECT_EQ(run.settings.sysop_name, "From IM");
    EXPECT_EQ(fake.console.text(), "\n" + dir.file("FD.SYS") + " found and read.\n");

    // With IMSYS.CFG now beside it, FD.SYS is passed over. The second import also replaces the
    // values that the first one set.
    write_file(dir.file("IMSYS.CFG"), MailerFile{"/imsys", {4, 5, 6, 7}, "IMSYS"}.bytes());
    fake.console.clear();
    import_with({});
    EXPECT_EQ(run.settings.netmail_dir, "/imsys/");
    EXPECT_EQ(fake.console.text(), "\n" + dir.file("IMSYS.CFG") + " found and read.\n");
}

TEST_F(MailerImportTest, FileNamesAreFoundWhateverTheirLetterCase) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows finds every name whatever its case, so a name that exists as written comes back as written";
#endif
    write_file(dir.file("Setup.Fd"), MailerFile{"/lower", {2, 2, 2, 2}, "Case"}.bytes());
    import_with({{"FD", dir.path()}});
    EXPECT_EQ(run.settings.netmail_dir, "/lower/");
    // The line shows the name as it is spelled on the disk, not SETUP.FD as the import looks for
    // it.
    EXPECT_EQ(fake.console.text(), "\n" + dir.file("Setup.Fd") + " found and read.\n");
}

TEST_F(MailerImportTest, NoFileOrNoDirectoryImportsNothingSilently) {
    import_with({{"FD", dir.path()}});
    expect_nothing_imported();
    EXPECT_EQ(fake.console.text(), "");

    // Called directly, because an empty variable counts as not set and import_from_environment
    // would not pass an empty directory on.
    import_mailer_config(run.settings, run.reporter, fake.files, "");
    expect_nothing_imported();
}

TEST_F(MailerImportTest, ADirectoryOfTheNameIsThereButCannotBeRead) {
    // FD.SYS does not stand in for it: the file of the kind is there.
    test::make_directory(dir.file("SETUP.FD"));
    write_file(dir.file("FD.SYS"), MailerFile{"/other", {9, 9, 9, 9}, "Other"}.bytes());
    // A file that is there but cannot be read ends the run with 29, while an absent one is passed
    // over in silence and a short one gives only a notice.
    EXPECT_EQ(test::fatal_code([&] { import_with({{"FD", dir.path()}}); }), 29);
    expect_nothing_imported();
    EXPECT_EQ(fake.console.text(), dir.file("SETUP.FD") + " cannot be read.\nProcessing aborted.\n");
}

TEST_F(MailerImportTest, AnEmptyVariableCountsAsNotSet) {
    write_file(dir.file("SETUP.FD"), MailerFile{}.bytes());
    // If the empty IM counted as set, it would win over FD and the good SETUP.FD would not be
    // read.
    import_with({{"IM", ""}, {"FD", dir.path()}});
    EXPECT_EQ(run.settings.mailer_config_kind, MailerConfigKind::from_fd);
    EXPECT_EQ(run.settings.netmail_dir, "/var/spool/ftn/netmail/");

    // Neither the current directory nor the root is tried for an empty FD.
    TempDir current;
    // Bait: an empty directory joined with a file name would give a relative path, and these two
    // files would then be found in the current directory.
    write_file(current.file("FD.SYS"), MailerFile{}.bytes());
    write_file(current.file("SETUP.FD"), MailerFile{}.bytes());
    // Declared after current, so it ends first and the directory is no longer in use when current
    // goes away.
    test::ScopedWorkingDirectory in_current(current.path());
    // The fixture's run already holds imported values, so the empty result needs a platform and a
    // run of its own.
    FakePlatform other_fake;
    other_fake.environment.set("FD", "");
    RunState other{other_fake.platform};
    import_from_environment(other);
    EXPECT_EQ(other.settings.mailer_config_kind, MailerConfigKind::none);
    EXPECT_EQ(other.settings.netmail_dir, "");
    EXPECT_EQ(other_fake.console.text(), "");
}

TEST_F(MailerImportTest, ALongDirectoryIsReadLikeAnyOther) {
    std::string deep = dir.path();
    for (int i = 0; i < 4; ++i) {
        // Each level adds 40 letters and a separator. Four of them make 164 characters, more than
        // 160 before the temporary path is even counted.
        deep += std::string(40, static_cast<char>('a' + i)) + "/";
        ASSERT_TRUE(test::make_directory(deep));
    }
    ASSERT_GT(deep.size(), 160u);
    write_file(deep + "SETUP.FD", MailerFile{}.bytes());
    import_with({{"FD", deep}});
    EXPECT_EQ(run.settings.own_address_text, "2:512/1.0");
    EXPECT_EQ(fake.console.text(), "\n" + deep + "SETUP.FD found and read.\n");
}

TEST_F(MailerImportTest, AShortFileOfTheKindIsNotReplacedByFdSys) {
    MailerFile short_file;
    // Cuts the file's content to 100 bytes. The import still settles on IMSYS.CFG as the file of
    // the kind, so the complete FD.SYS beside it is not used; the run goes on without imported
    // settings.
    short_file.size = 100;
    write_file(dir.file("IMSYS.CFG"), short_file.bytes());
    write_file(dir.file("FD.SYS"), MailerFile{}.bytes());
    import_with({{"IM", dir.path()}});
    expect_nothing_imported();
    EXPECT_EQ(fake.console.text(),
              "\n" + dir.file("IMSYS.CFG") + " is too short to hold the settings, nothing imported.\n");
}

// Options have to be applied after the import and before complete_settings: the import would
// overwrite them, and complete_settings turns the address text and the name into what the run
// uses.
TEST_F(MailerImportTest, OptionsMSAndFOverrideWhatWasImported) {
    write_file(dir.file("SETUP.FD"), MailerFile{"/imported", {2, 512, 1, 0}, "Joe Sysop"}.bytes());
    import_with({{"FD", dir.path()}});
    ASSERT_EQ(run.settings.own_address_text, "2:512/1.0");

    EXPECT_EQ(apply_option(run.option_target(), "m=/given"), 0);
    EXPECT_EQ(apply_option(run.option_target(), "s=1:234/5.6"), 0);
    // The underscore stands for a blank, which gives the sender name "Net Coordinator". The same
    // word also turns on the use of the name.
    EXPECT_EQ(apply_option(run.option_target(), "+f=Net_Coordinator"), 0);
    // Called without fatal_code, as no error is expected: a FatalError thrown here would fail the
    // test.
    complete_settings(run);
    EXPECT_EQ(run.settings.netmail_dir, "/given/");
    EXPECT_EQ(run.settings.own_address.node_address.zone, 1);
    EXPECT_EQ(run.settings.own_address.node_address.net, 234);
    EXPECT_EQ(run.settings.own_address.node_address.node, 5);
    EXPECT_EQ(run.settings.own_address.point, 6);
    EXPECT_EQ(run.texts.sender_name, "Net Coordinator");

    // Without them the imported values are the run's: the address is
    // parsed from the imported text, the name is the sender's under +f.
    FakePlatform other_fake;
    other_fake.environment.set("FD", dir.path());
    RunState other{other_fake.platform};
    import_from_environment(other);
    EXPECT_EQ(apply_option(other.option_target(), "+f"), 0);
    complete_settings(other);
    EXPECT_EQ(other.settings.netmail_dir, "/imported/");
    EXPECT_EQ(other.settings.own_address.node_address.net, 512);
    EXPECT_EQ(other.include_nets.slots[0], 512);  // the own net
    EXPECT_EQ(other.texts.sender_name, "Joe Sysop");
}

TEST_F(MailerImportTest, TheImportedZoneIsTheOwnZoneWhileOptionsAreRead) {
    write_file(dir.file("SETUP.FD"), MailerFile{"/mail", {3, 634, 7, 0}, "Joe"}.bytes());
    TempDir segments;
    write_file(segments.file("NODE.045"), "");
    import_with({{"FD", dir.path()}});

    // An address given with S is not yet in force while options are read.
    EXPECT_EQ(apply_option(run.option_target(), "s=2:512/1"), 0);
    // Accepted because both nets are in zone 3, the imported one, although the address text now
    // says 2:512/1. The slots keep the net numbers without the zone.
    EXPECT_EQ(apply_option(run.option_target(), "i=3:634,3:635"), 0);
    EXPECT_EQ(run.include_nets.slots[0], 634);
    EXPECT_EQ(run.include_nets.slots[1], 635);
    // NODE.045 matches the pattern, and the digits in the place of the question marks give node
    // 45. The name holds no zone, so the entry takes the own zone, 3.
    EXPECT_EQ(apply_option(run.option_target(), "e=-0," + segments.file("NODE.???")), 0);
    ASSERT_EQ(run.recent_list.count(), 1u);
    EXPECT_EQ(run.recent_list.entries[0].zone, 3);
    EXPECT_EQ(run.recent_list.entries[0].node, 45);

    // Zone 2 is the zone of the address given with s=, yet it is refused, because 3 stays the own
    // zone until complete_settings runs.
    EXPECT_THROW(apply_option(run.option_target(), "i=2:512"), FatalError);  // error 25: not the own zone
}

}  // namespace
}  // namespace tallyrun
