#include "run/run_setup.h"

#include <gtest/gtest.h>

#include "common/fatal_error.h"
#include "run/run_state.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using test::FakePlatform;
using test::TempDir;

TEST(ParseOwnAddress, TakesFourOrThreeNumbers) {
    struct Case {
        const char* text;
        bool ok;
        FtnAddress address;
    } cases[] = {
        {"1:234/5", true, {1, 234, 5, 0}},
        {"1:234/5.7", true, {1, 234, 5, 7}},
        {"2:512/1.0 trailing", true, {2, 512, 1, 0}},
        {" 2: 512/ 1", true, {2, 512, 1, 0}},  // "%u" skips blanks before a number
        {"2:70000/1", true, {2, 4464, 1, 0}},   // kept modulo 65536
        {"234/5", false, {}},
        {"1:234", false, {}},
        {"1 :234/5", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        FtnAddress address{9, 9, 9, 9};
        EXPECT_EQ(parse_own_address(c.text, address), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(address.zone, c.address.zone) << c.text;
            EXPECT_EQ(address.net, c.address.net) << c.text;
            EXPECT_EQ(address.node, c.address.node) << c.text;
            EXPECT_EQ(address.point, c.address.point) << c.text;
        }
    }
}

class RunSetupTest : public testing::Test {
protected:
    int fatal_code(void (*step)(RunState&)) {
        try {
            step(run);
        } catch (const FatalError& error) {
            return error.code;
        }
        return 0;
    }

    FakePlatform fake;
    RunState run{fake.platform};
};

TEST_F(RunSetupTest, CompletesTheSettings) {
    run.settings.own_address_text = "2:512/34.5";
    run.settings.netmail_dir = "/mail/";
    run.settings.sysop_name = "Net Coordinator";
    EXPECT_EQ(fatal_code(complete_settings), 0);
    EXPECT_EQ(run.settings.own_address.point, 5);
    EXPECT_EQ(run.sender_name, "Tallyrun");  // the name is used only under +f
    EXPECT_EQ(run.include_nets.slots[0], 512);

    run.settings.use_sysop_name = true;
    run.include_nets.slots[0] = OWN_NET_MARK;
    run.include_nets.slots[1] = 513;
    EXPECT_EQ(fatal_code(complete_settings), 0);
    EXPECT_EQ(run.sender_name, "Net Coordinator");
    EXPECT_EQ(run.include_nets.slots[0], 512);
    EXPECT_EQ(run.include_nets.slots[1], 513);
}

TEST_F(RunSetupTest, MissingSettingsEndTheRun) {
    EXPECT_EQ(fatal_code(complete_settings), 11);
    EXPECT_EQ(fake.console.text(), "FD.SYS not found and no sender's address specified.\nProcessing aborted.\n");

    run.settings.own_address_text = "2:512/1";
    run.settings.use_sysop_name = true;
    EXPECT_EQ(fatal_code(complete_settings), 18);

    run.settings.use_sysop_name = false;
    EXPECT_EQ(fatal_code(complete_settings), 19);
}

TEST_F(RunSetupTest, ReadsBodyTextsUpTo9998Bytes) {
    TempDir dir;
    std::string big(10000, 'a');
    big[9997] = 'z';
    test::write_file(dir.file("big.msg"), big);
    test::write_file(dir.file("empty.mis"), "");
    test::write_file(dir.file("nul.msg"), std::string("ab\0cd", 5));
    test::write_file(dir.file("lines.msg"), "Hello %1\r\n%0bye\r\n");

    std::string text = read_body_text(run, dir.file("big.msg"), ERROR_BODY_FILE_MISSING);
    EXPECT_EQ(text.size(), 9998u);
    EXPECT_EQ(text.back(), 'z');
    EXPECT_EQ(read_body_text(run, dir.file("empty.mis"), ERROR_NO_POINTS_FILE_MISSING), "");
    EXPECT_EQ(read_body_text(run, dir.file("nul.msg"), ERROR_BODY_FILE_MISSING), "ab");
    EXPECT_EQ(read_body_text(run, dir.file("LINES.MSG"), ERROR_BODY_FILE_MISSING), "Hello %1\r\n%0bye\r\n");

    try {
        read_body_text(run, dir.file("TALLYRUN.MIS"), ERROR_NO_POINTS_FILE_MISSING);
        FAIL() << "a missing body file was read";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.code, 23);
    }
    EXPECT_EQ(fake.console.text(), "Can't find no points message file.\nProcessing aborted.\n");
}

TEST_F(RunSetupTest, LogHeaderAndErrorFour) {
    TempDir dir;
    fake.clock.set_local(LocalTime{2026, 12, 2, 8, 0, 0});
    run.settings.log_mode = 2;
    run.settings.log_file = dir.file("TALLYRUN.LOG");
    EXPECT_EQ(fatal_code(open_log), 0);
    run.reporter.close_log();
    EXPECT_EQ(test::read_file(dir.file("TALLYRUN.LOG")), "\n----------  2-Dec-2026, Tallyrun v 1.0c 2000-05-02\n");

    fake.clock.set_local(LocalTime{2026, 13, 2, 8, 0, 0});
    run.settings.log_mode = 1;
    EXPECT_EQ(fatal_code(open_log), 0);
    run.reporter.close_log();
    EXPECT_NE(test::read_file(dir.file("TALLYRUN.LOG")).find("2-***-2026"), std::string::npos);

    run.settings.log_file = dir.file("missing/TALLYRUN.LOG");
    fake.console.clear();
    EXPECT_EQ(fatal_code(open_log), 4);
    EXPECT_EQ(fake.console.text(), "Error opening logfile.\nProcessing aborted.\n");
}

TEST_F(RunSetupTest, ImportsFromImBeforeFd) {
    fake.environment.set("FD", "/fd");
    import_from_environment(run);
    EXPECT_EQ(run.settings.mailer_config_kind, 2);
    fake.environment.set("IM", "/im");
    import_from_environment(run);
    EXPECT_EQ(run.settings.mailer_config_kind, 1);
}

}  // namespace
}  // namespace tallyrun
