#include "config/mailer_import.h"

#include <gtest/gtest.h>

#include "common/reporter.h"
#include "config/settings.h"
#include "support/fakes.h"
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
};

TEST_F(MailerFileImportTest, StoredTextsAreTakenToTheirWidth) {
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
        Settings fresh;
        fresh.mailer_config_kind = 2;
        import_mailer_config(fresh, reporter, dir.path());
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
        fresh.mailer_config_kind = 2;
        import_mailer_config(fresh, reporter, dir.path());
        if (c.complete) {
            EXPECT_EQ(fresh.sysop_name, "Joe Sysop") << c.size;
            EXPECT_EQ(console.text(), "\n" + dir.file("SETUP.FD") + " found and read.\n") << c.size;
        } else {
            EXPECT_EQ(fresh.netmail_dir, "") << c.size;
            EXPECT_EQ(fresh.own_address_text, "") << c.size;
            EXPECT_EQ(fresh.own_address.net, 2) << c.size;
            EXPECT_EQ(fresh.sysop_name, "") << c.size;
            EXPECT_EQ(console.text(),
                      "\n" + dir.file("SETUP.FD") + " is too short to hold the settings, nothing imported.\n")
                << c.size;
        }
    }
}

}  // namespace
}  // namespace tallyrun
