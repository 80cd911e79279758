#include "config/mailer_import.h"

#include <gtest/gtest.h>

#include "common/reporter.h"
#include "config/settings.h"
#include "platform/real_file_system.h"
#include "support/fake_file_system.h"
#include "support/fakes.h"
#include "support/fatal_code.h"
#include "support/mailer_file.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using test::MailerFile;
using test::write_file;

// The import from a given directory; the choice of the directory from the
// environment is the run's and is tested with it.
class MailerFileImportTest : public testing::Test {
protected:
    test::TempDir dir;
    test::FakeConsole console;
    test::FakeClock clock;
    Reporter reporter{console, clock};
    RealFileSystem files;
};

TEST_F(MailerFileImportTest, StoredTextsAreTakenToTheirWidth) {
    struct Case {
        std::string stored_dir, netmail_dir;
        std::string stored_name, sysop_name;
    } cases[] = {
        {"/mail/", "/mail/", "A", "A"},
        {"", "", "", ""},  // an empty directory stays empty: the run asks for option m
        // 78 bytes without a NUL give 78 characters; what follows is not read.
        {std::string(78, 'd') + "XYZ", std::string(78, 'd') + "/", std::string(79, 'n') + "XYZ", std::string(79, 'n')},
    };
    for (const Case& c : cases) {
        MailerFile mailer;
        mailer.netmail_dir = c.stored_dir;
        mailer.sysop_name = c.stored_name;
        std::string bytes = mailer.bytes();
        write_file(dir.file("SETUP.FD"), bytes);
        Settings fresh;
        fresh.mailer_config_kind = MailerConfigKind::from_fd;
        import_mailer_config(fresh, reporter, files, dir.path());
        EXPECT_EQ(fresh.netmail_dir, c.netmail_dir) << c.stored_dir;
        EXPECT_EQ(fresh.sysop_name, c.sysop_name) << c.stored_name;
    }
}

TEST_F(MailerFileImportTest, AFileTooShortForTheFieldsImportsNothing) {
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
        console.clear();
        Settings fresh;
        fresh.mailer_config_kind = MailerConfigKind::from_fd;
        import_mailer_config(fresh, reporter, files, dir.path());
        const std::string path = dir.file("SETUP.FD");
        if (c.complete) {
            EXPECT_EQ(fresh.sysop_name, "Joe Sysop") << c.size;
            EXPECT_EQ(console.text(), "\n" + path + " found and read.\n") << c.size;
        } else {
            EXPECT_EQ(fresh.netmail_dir, "") << c.size;
            EXPECT_EQ(fresh.own_address_text, "") << c.size;
            EXPECT_EQ(fresh.own_address.node_address.net, 2) << c.size;
            EXPECT_EQ(fresh.sysop_name, "") << c.size;
            EXPECT_EQ(console.text(),
                      "\n" + path + " is too short to hold the settings, nothing imported.\n")
                << c.size;
        }
    }
}

// A file of the mailer that is there but cannot be read ends the run: its
// address and netmail directory would otherwise be replaced by FD.SYS's,
// or by none, without a word.
TEST_F(MailerFileImportTest, AFileThatIsThereButCannotBeReadIsError29) {
    struct Case {
        const char* what;
        void (*set_up)(test::FakeFileSystem& disk);
        const char* shown;  // the file named
    } cases[] = {
        {"the first read fails",
         [](auto& disk) {
             disk.set_reads("mailer/SETUP.FD", {0, 1, std::nullopt});
         },
         "mailer/SETUP.FD"},
        {"a read within the netmail directory fails",
         [](auto& disk) {
             disk.set_reads("mailer/SETUP.FD", {0, 0, MAILER_NETMAIL_DIR_OFFSET + 3});
         },
         "mailer/SETUP.FD"},
        {"a read within the name fails, after short reads",
         [](auto& disk) {
             disk.set_reads("mailer/SETUP.FD", {100, 0, MAILER_SYSOP_NAME_OFFSET + 2});
         },
         "mailer/SETUP.FD"},
        {"no permission", [](auto& disk) { disk.make_unreadable("mailer/SETUP.FD"); }, "mailer/SETUP.FD"},
        {"FD.SYS that cannot be read, in place of a missing SETUP.FD",
         [](auto& disk) {
             disk.remove("mailer/SETUP.FD");
             disk.make_unreadable("mailer/FD.SYS");
         },
         "mailer/FD.SYS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::FakeFileSystem fake_files;
        fake_files.add_file("mailer/SETUP.FD", MailerFile{}.bytes());
        fake_files.add_file("mailer/FD.SYS", MailerFile{"/other", {9, 9, 9, 9}, "Other"}.bytes());
        c.set_up(fake_files);
        console.clear();
        Settings fresh;
        fresh.mailer_config_kind = MailerConfigKind::from_fd;
        EXPECT_EQ(test::fatal_code([&] { import_mailer_config(fresh, reporter, fake_files, "mailer"); }),
                  ERROR_MAILER_CONFIG_UNREADABLE);
        EXPECT_EQ(fresh.netmail_dir, "");
        EXPECT_EQ(fresh.own_address_text, "");
        EXPECT_EQ(fresh.sysop_name, "");
        EXPECT_EQ(console.text(), std::string(c.shown) + " cannot be read.\nProcessing aborted.\n");
    }
}

TEST_F(MailerFileImportTest, AFileReadInSmallPiecesIsReadWhole) {
    // Read in small pieces, the fields are whole all the same.
    test::FakeFileSystem fake_files;
    fake_files.add_file("mailer/SETUP.FD", MailerFile{}.bytes());
    fake_files.set_reads("mailer/SETUP.FD", {7, 0, std::nullopt});
    Settings fresh;
    fresh.mailer_config_kind = MailerConfigKind::from_fd;
    console.clear();
    import_mailer_config(fresh, reporter, fake_files, "mailer");
    EXPECT_EQ(fresh.netmail_dir, "/var/spool/ftn/netmail/");
    EXPECT_EQ(fresh.sysop_name, "Joe Sysop");
}

}  // namespace
}  // namespace tallyrun
