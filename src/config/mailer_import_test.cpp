#include "config/mailer_import.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "common/fatal_error.h"
#include "config/options.h"
#include "run/run_setup.h"
#include "run/run_state.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using test::FakePlatform;
using test::TempDir;
using test::write_file;

// The bytes of a mailer file as the mailer would leave them: zeros but for
// the six fields. Text fields are written without their NUL; the zero that
// follows ends them unless the text fills the whole field.
struct MailerFile {
    std::string netmail_dir = "/var/spool/ftn/netmail";
    FtnAddress address{2, 512, 1, 0};
    std::string sysop_name = "Joe Sysop";
    std::size_t size = 12000;

    std::string bytes() const {
        std::string file(size > 10200 ? size : 10200, '\0');
        file.replace(MAILER_NETMAIL_DIR_OFFSET, netmail_dir.size(), netmail_dir);
        const std::uint16_t words[4] = {address.zone, address.net, address.node, address.point};
        for (int i = 0; i < 4; ++i) {
            file[static_cast<std::size_t>(MAILER_ADDRESS_OFFSET + 2 * i)] = static_cast<char>(words[i] & 0xFF);
            file[static_cast<std::size_t>(MAILER_ADDRESS_OFFSET + 2 * i + 1)] = static_cast<char>(words[i] >> 8);
        }
        file.replace(MAILER_SYSOP_NAME_OFFSET, sysop_name.size(), sysop_name);
        file.resize(size);
        return file;
    }
};

std::string without_separator(std::string directory) {
    directory.pop_back();
    return directory;
}

class MailerImportTest : public testing::Test {
protected:
    // Step 3 of the run, as the program does it.
    void import_with(const std::map<std::string, std::string>& variables) {
        for (const auto& [name, value] : variables) {
            fake.environment.set(name, value);
        }
        import_from_environment(run);
    }
    void expect_nothing_imported() {
        EXPECT_EQ(run.settings.netmail_dir, "");
        EXPECT_EQ(run.settings.own_address_text, "");
        EXPECT_EQ(run.settings.sysop_name, "");
        EXPECT_EQ(run.settings.own_address.zone, 2);  // the default 2:2/0.0
        EXPECT_EQ(run.settings.own_address.net, 2);
    }

    TempDir dir;
    FakePlatform fake;
    RunState run{fake.platform};
};

TEST_F(MailerImportTest, ReadsTheSixFieldsOfSetupFd) {
    MailerFile mailer;
    mailer.address = {2, 512, 1, 0};  // 512 is 0x0200: the high byte matters
    write_file(dir.file("SETUP.FD"), mailer.bytes());
    write_file(dir.file("FD.SYS"), MailerFile{"/other", {9, 9, 9, 9}, "Other"}.bytes());
    import_with({{"FD", without_separator(dir.path())}});

    EXPECT_EQ(run.settings.mailer_config_kind, 2);
    EXPECT_EQ(run.settings.netmail_dir, "/var/spool/ftn/netmail/");
    EXPECT_EQ(run.settings.own_address_text, "2:512/1.0");
    EXPECT_EQ(run.settings.own_address.zone, 2);
    EXPECT_EQ(run.settings.own_address.net, 512);
    EXPECT_EQ(run.settings.own_address.node, 1);
    EXPECT_EQ(run.settings.own_address.point, 0);
    EXPECT_EQ(run.settings.sysop_name, "Joe Sysop");
    EXPECT_EQ(fake.console.text(), "\n" + dir.file("SETUP.FD") + " found and read.\n");
}

TEST_F(MailerImportTest, DirectoryWithTrailingSeparatorGivesTheSamePath) {
    write_file(dir.file("SETUP.FD"), MailerFile{}.bytes());
    import_with({{"FD", dir.path()}});
    EXPECT_EQ(fake.console.text(), "\n" + dir.file("SETUP.FD") + " found and read.\n");
}

TEST_F(MailerImportTest, ImComesBeforeFdAndFallsBackToFdSysInItsOwnDirectory) {
    TempDir fd_dir;
    write_file(fd_dir.file("SETUP.FD"), MailerFile{"/fd", {1, 1, 1, 1}, "From FD"}.bytes());
    write_file(dir.file("FD.SYS"), MailerFile{"/im", {3, 634, 7, 2}, "From IM"}.bytes());
    import_with({{"IM", dir.path()}, {"FD", fd_dir.path()}});

    EXPECT_EQ(run.settings.mailer_config_kind, 1);
    EXPECT_EQ(run.settings.netmail_dir, "/im/");
    EXPECT_EQ(run.settings.own_address_text, "3:634/7.2");
    EXPECT_EQ(run.settings.sysop_name, "From IM");
    EXPECT_EQ(fake.console.text(), "\n" + dir.file("FD.SYS") + " found and read.\n");

    write_file(dir.file("IMSYS.CFG"), MailerFile{"/imsys", {4, 5, 6, 7}, "IMSYS"}.bytes());
    fake.console.clear();
    import_with({});
    EXPECT_EQ(run.settings.netmail_dir, "/imsys/");
    EXPECT_EQ(fake.console.text(), "\n" + dir.file("IMSYS.CFG") + " found and read.\n");
}

TEST_F(MailerImportTest, FileNamesAreFoundWhateverTheirLetterCase) {
    write_file(dir.file("Setup.Fd"), MailerFile{"/lower", {2, 2, 2, 2}, "Case"}.bytes());
    import_with({{"FD", dir.path()}});
    EXPECT_EQ(run.settings.netmail_dir, "/lower/");
    EXPECT_EQ(fake.console.text(), "\n" + dir.file("Setup.Fd") + " found and read.\n");
}

TEST_F(MailerImportTest, StoredTextsAreTakenToTheirWidth) {
    struct Case {
        std::string stored_dir, netmail_dir;
        std::string stored_name, sysop_name;
    } cases[] = {
        {"/mail/", "/mail/", "A", "A"},
        {"", "", "", ""},  // an empty directory stays empty: the run asks for option m
        // 78 bytes without a NUL give 78 characters; what follows is not read.
        {std::string(78, 'd') + "XYZ", std::string(78, 'd') + "/", std::string(79, 'n') + "XYZ",
         std::string(79, 'n')},
    };
    for (const Case& c : cases) {
        MailerFile mailer;
        mailer.netmail_dir = c.stored_dir;
        mailer.sysop_name = c.stored_name;
        std::string bytes = mailer.bytes();
        write_file(dir.file("SETUP.FD"), bytes);
        RunState fresh{fake.platform};
        fresh.settings.mailer_config_kind = 2;
        import_mailer_config(fresh, dir.path());
        EXPECT_EQ(fresh.settings.netmail_dir, c.netmail_dir) << c.stored_dir;
        EXPECT_EQ(fresh.settings.sysop_name, c.sysop_name) << c.stored_name;
    }
}

TEST_F(MailerImportTest, NoFileOrNoDirectoryImportsNothingSilently) {
    import_with({{"FD", dir.path()}});
    expect_nothing_imported();
    EXPECT_EQ(fake.console.text(), "");

    mkdir(dir.file("SETUP.FD").c_str(), 0700);  // a directory of that name is no file
    import_with({});
    expect_nothing_imported();
    EXPECT_EQ(fake.console.text(), "");

    import_mailer_config(run, "");
    expect_nothing_imported();
}

TEST_F(MailerImportTest, AnEmptyVariableCountsAsNotSet) {
    write_file(dir.file("SETUP.FD"), MailerFile{}.bytes());
    import_with({{"IM", ""}, {"FD", dir.path()}});
    EXPECT_EQ(run.settings.mailer_config_kind, 2);
    EXPECT_EQ(run.settings.netmail_dir, "/var/spool/ftn/netmail/");

    // Neither the current directory nor the root is tried for an empty FD.
    TempDir current;
    write_file(current.file("FD.SYS"), MailerFile{}.bytes());
    write_file(current.file("SETUP.FD"), MailerFile{}.bytes());
    test::ScopedWorkingDirectory in_current(current.path());
    FakePlatform other_fake;
    other_fake.environment.set("FD", "");
    RunState other{other_fake.platform};
    import_from_environment(other);
    EXPECT_EQ(other.settings.mailer_config_kind, 0);
    EXPECT_EQ(other.settings.netmail_dir, "");
    EXPECT_EQ(other_fake.console.text(), "");
}

TEST_F(MailerImportTest, ALongDirectoryIsReadLikeAnyOther) {
    std::string deep = dir.path();
    for (int i = 0; i < 4; ++i) {
        deep += std::string(40, static_cast<char>('a' + i)) + "/";
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    ASSERT_GT(deep.size(), 160u);
    write_file(deep + "SETUP.FD", MailerFile{}.bytes());
    import_with({{"FD", deep}});
    EXPECT_EQ(run.settings.own_address_text, "2:512/1.0");
    EXPECT_EQ(fake.console.text(), "\n" + deep + "SETUP.FD found and read.\n");
}

TEST_F(MailerImportTest, AFileTooShortForTheFieldsImportsNothing) {
    const std::size_t name_end = MAILER_SYSOP_NAME_OFFSET + 9;  // "Joe Sysop" without its NUL
    struct Case {
        std::size_t size;
        bool complete;
    } cases[] = {
        {0, false},
        {9000, false},                           // ends before the netmail directory
        {MAILER_NETMAIL_DIR_OFFSET + 5, false},  // inside the directory
        {MAILER_ADDRESS_OFFSET + 7, false},      // inside the point number
        {MAILER_SYSOP_NAME_OFFSET, false},       // just before the name
        {name_end, false},                       // the name without its NUL
        {name_end + 1, true},                    // the name with its NUL: all there
    };
    for (const Case& c : cases) {
        MailerFile mailer;
        mailer.size = c.size;
        write_file(dir.file("SETUP.FD"), mailer.bytes());
        fake.console.clear();
        RunState fresh{fake.platform};
        fresh.settings.mailer_config_kind = 2;
        import_mailer_config(fresh, dir.path());
        if (c.complete) {
            EXPECT_EQ(fresh.settings.sysop_name, "Joe Sysop") << c.size;
            EXPECT_EQ(fake.console.text(), "\n" + dir.file("SETUP.FD") + " found and read.\n") << c.size;
        } else {
            EXPECT_EQ(fresh.settings.netmail_dir, "") << c.size;
            EXPECT_EQ(fresh.settings.own_address_text, "") << c.size;
            EXPECT_EQ(fresh.settings.own_address.net, 2) << c.size;
            EXPECT_EQ(fresh.settings.sysop_name, "") << c.size;
            EXPECT_EQ(fake.console.text(),
                      "\n" + dir.file("SETUP.FD") + " is too short to hold the settings, nothing imported.\n")
                << c.size;
        }
    }
}

TEST_F(MailerImportTest, AShortFileOfTheKindIsNotReplacedByFdSys) {
    MailerFile short_file;
    short_file.size = 100;
    write_file(dir.file("IMSYS.CFG"), short_file.bytes());
    write_file(dir.file("FD.SYS"), MailerFile{}.bytes());
    import_with({{"IM", dir.path()}});
    expect_nothing_imported();
    EXPECT_EQ(fake.console.text(),
              "\n" + dir.file("IMSYS.CFG") + " is too short to hold the settings, nothing imported.\n");
}

TEST_F(MailerImportTest, OptionsMSAndFOverrideWhatWasImported) {
    write_file(dir.file("SETUP.FD"), MailerFile{"/imported", {2, 512, 1, 0}, "Joe Sysop"}.bytes());
    import_with({{"FD", dir.path()}});
    ASSERT_EQ(run.settings.own_address_text, "2:512/1.0");

    EXPECT_EQ(apply_option(run, "m=/given"), 0);
    EXPECT_EQ(apply_option(run, "s=1:234/5.6"), 0);
    EXPECT_EQ(apply_option(run, "+f=Net_Coordinator"), 0);
    complete_settings(run);
    EXPECT_EQ(run.settings.netmail_dir, "/given/");
    EXPECT_EQ(run.settings.own_address.zone, 1);
    EXPECT_EQ(run.settings.own_address.net, 234);
    EXPECT_EQ(run.settings.own_address.node, 5);
    EXPECT_EQ(run.settings.own_address.point, 6);
    EXPECT_EQ(run.sender_name, "Net Coordinator");

    // Without them the imported values are the run's: the address is
    // parsed from the imported text, the name is the sender's under +f.
    FakePlatform other_fake;
    other_fake.environment.set("FD", dir.path());
    RunState other{other_fake.platform};
    import_from_environment(other);
    EXPECT_EQ(apply_option(other, "+f"), 0);
    complete_settings(other);
    EXPECT_EQ(other.settings.netmail_dir, "/imported/");
    EXPECT_EQ(other.settings.own_address.net, 512);
    EXPECT_EQ(other.include_nets.slots[0], 512);  // the own net
    EXPECT_EQ(other.sender_name, "Joe Sysop");
}

TEST_F(MailerImportTest, TheImportedZoneIsTheOwnZoneWhileOptionsAreRead) {
    write_file(dir.file("SETUP.FD"), MailerFile{"/mail", {3, 634, 7, 0}, "Joe"}.bytes());
    TempDir segments;
    write_file(segments.file("NODE.045"), "");
    import_with({{"FD", dir.path()}});

    // An address given with S is not yet in force while options are read.
    EXPECT_EQ(apply_option(run, "s=2:512/1"), 0);
    EXPECT_EQ(apply_option(run, "i=3:634,3:635"), 0);
    EXPECT_EQ(run.include_nets.slots[0], 634);
    EXPECT_EQ(run.include_nets.slots[1], 635);
    EXPECT_EQ(apply_option(run, "e=-0," + segments.file("NODE.???")), 0);
    ASSERT_EQ(run.recent_list.count, 1u);
    EXPECT_EQ(run.recent_list.entries[0].zone, 3);
    EXPECT_EQ(run.recent_list.entries[0].node, 45);

    EXPECT_THROW(apply_option(run, "i=2:512"), FatalError);  // error 25: not the own zone
}

}  // namespace
}  // namespace tallyrun
