/*
 * Runs the operator's question and the age check that leads to it on a fake console, keyboard and
 * clock, and judges them by the screen text, the log and the error number that ended the run. A
 * key has to be pressed before the call under test, because the wait for it happens inside that
 * call. The first tests call ask_to_continue() directly; the last ones go through
 * check_nodelist_age() with a segment file whose time is set back from the fake clock.
 */
#include "run/nodelist_age_check.h"

#include <gtest/gtest.h>

#include "run/run_state.h"
#include "support/fake_file_system.h"
#include "support/fakes.h"
#include "support/fatal_code.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using test::FakePlatform;
using test::TempDir;

// Asks with the given key pressed (-1: nobody answers); the error that
// ended the run, or 0.
int asked_with(FakePlatform& fake, int key) {
    // 0 is a key like others here; a negative value leaves the keyboard empty, so the wait runs
    // into its time-out.
    if (key >= 0) {
        fake.keyboard.press(key);
    }
    RunState run{fake.platform};
    // No reason is given, so the expected texts have nothing between the abort message and
    // "Processing aborted."
    return test::fatal_code([&] { ask_to_continue(run); });
}

TEST(AskToContinue, YesJaAndEnterGoOn) {
    for (int key : {'y', 'Y', 'j', 'J'}) {
        FakePlatform fake;
        EXPECT_EQ(asked_with(fake, key), 0) << key;
        // The echo shows the key as typed, though the answer is compared in upper case.
        EXPECT_EQ(fake.console.text(), std::string("Continue? (Y/N) ") + static_cast<char>(key) + "\n");
    }
    FakePlatform fake;
    EXPECT_EQ(asked_with(fake, 13), 0);
    EXPECT_EQ(fake.console.text(), "Continue? (Y/N) \n");
}

TEST(AskToContinue, AnyOtherAnswerOrNoneEndsTheRunWithError98) {
    // The type is spelled out because a braced list of char and int values has no common type to
    // deduce. 10 is a line feed, not the 13 of Enter, and so it refuses.
    for (int key : std::initializer_list<int>{'n', 'N', 'x', ' ', 10, 27, 0}) {
        FakePlatform fake;
        EXPECT_EQ(asked_with(fake, key), 98) << key;
        // Only printable keys are echoed, and a refusal adds no line end: 'n' gives "nUser abort
        // or timeout."
        std::string echo = (key >= 32 && key < 127) ? std::string(1, static_cast<char>(key)) : "";
        EXPECT_EQ(fake.console.text(), "Continue? (Y/N) " + echo + "User abort or timeout.\nProcessing aborted.\n")
            << key;
    }
    FakePlatform fake;
    std::int64_t start = fake.clock.now_seconds();
    EXPECT_EQ(asked_with(fake, -1), 98);
    EXPECT_EQ(fake.clock.now_seconds() - start, 286);  // the time-out of 300 seconds
    EXPECT_EQ(fake.console.text(), "Continue? (Y/N) User abort or timeout.\nProcessing aborted.\n");
}

TEST(AskToContinue, TheSegmentDirectoryIsListedAnewAfterTheQuestion) {
    test::FakeFileSystem files;
    files.add_directory("seg", 100);
    files.add_file("seg/PT00001.PNT", "Boss,2:2800/1\r\n", 50);
    FakePlatform fake{files};
    fake.clock.set(1000);
    RunState run{fake.platform};
    // Fills the listing before the question, so that there is something for a yes to clear; a
    // refused answer ends the run before that step.
    run.segment_pass.recent_listing.list(files, fake.clock, "seg/");
    fake.keyboard.press('y');
    EXPECT_EQ(test::fatal_code([&] { ask_to_continue(run); }), 0);
    EXPECT_FALSE(run.segment_pass.recent_listing.take(files, "seg/").has_value());
}

// A keyboard that notes what the console and the log showed when it was
// first asked for a key.
class WatchingKeyboard final : public Keyboard {
public:
    WatchingKeyboard(Keyboard& keys, const test::FakeConsole& console, const test::FakeFileSystem& files)
        : keys_(keys), console_(console), files_(files) {}
    bool key_waiting() override {
        // Taken once and before the call is passed on, so neither the echo nor later output can
        // get into the picture. If a key were read without key_waiting() first, both strings would
        // stay empty.
        if (!asked_) {
            asked_ = true;
            console_shown_ = console_.text();
            log_shown_ = files_.contents("TALLYRUN.LOG").value_or("");
        }
        return keys_.key_waiting();
    }
    int read_key() override { return keys_.read_key(); }

    std::string console_shown_;
    std::string log_shown_;

private:
    Keyboard& keys_;
    const test::FakeConsole& console_;
    const test::FakeFileSystem& files_;
    bool asked_ = false;
};

TEST(AskToContinue, TheQuestionAndAllBeforeItAreOutWhenTheOperatorIsAsked) {
    test::FakeFileSystem files;
    FakePlatform fake(files);
    fake.clock.set_local(LocalTime{2026, 12, 22, 9, 5, 7});
    // Output is now held until a flush, so the question shows up in text() only if it was flushed
    // before the wait.
    fake.console.hold_back();
    WatchingKeyboard keyboard(fake.keyboard, fake.console, files);
    Platform platform = fake.platform;
    // The same platform with the keyboard alone exchanged: the run polls the watcher, which passes
    // on to fake.keyboard, where the key is pressed.
    Platform watched{platform.console, keyboard,       platform.clock,     platform.tone, platform.environment,
                     platform.memory,  platform.files, platform.processes, platform.stop};
    RunState run{watched};
    ASSERT_TRUE(run.reporter.open_log(files, "TALLYRUN.LOG", LogOpenMode::truncate));
    run.reporter.write_log("header\n");
    run.reporter.report_line("Warning: REGION28.123 is older than 60 days\n", LEVEL_OLD_LIST);
    fake.keyboard.press('y');
    EXPECT_EQ(test::fatal_code([&] { ask_to_continue(run); }), 0);
    EXPECT_EQ(keyboard.console_shown_, "Warning: REGION28.123 is older than 60 days\nContinue? (Y/N) ");
    // The hour is padded with a blank, 9 as " 9", hence two blanks after the mark.
    EXPECT_EQ(keyboard.log_shown_, "header\n!  9:05:07  Warning: REGION28.123 is older than 60 days\n");
    // The answer's echo is held again, until the next flush.
    EXPECT_EQ(fake.console.held(), "y\n");
}

// The age check on a segment last changed the given number of days before
// the fake clock's now, with the operator's key (-1: none) and option -a
// (ask off). The error that ended the run, or 0.
struct AgeCheck {
    // The order of the members matters: run is built on fake.platform, so fake has to be
    // constructed before it and destroyed after it.
    FakePlatform fake;
    TempDir dir;
    RunState run{fake.platform};

    int check(int age_days, int key, bool ask = true) {
        test::write_file(dir.file("REGION28.123"), ";A segment\r\n");
        // 30 days are 30 * 86400 = 2592000 seconds before the fake now, far beyond the limit of 8
        // days; 2 days are 172800, within it.
        test::set_file_time(dir.file("REGION28.123"), fake.clock.now_seconds() - age_days * 86400LL);
        // The directory, not the file: the check has to find the segment in it.
        run.settings.nodelist_name = dir.path();
        run.settings.ask_on_old_nodelist = ask;
        if (key >= 0) {
            fake.keyboard.press(key);
        }
        return test::fatal_code([&] { check_nodelist_age(run); });
    }
};

TEST(CheckNodelistAge, AnOldSegmentIsReportedAndTheOperatorAsked) {
    AgeCheck age;
    ASSERT_TRUE(age.run.reporter.open_log(age.fake.files, age.dir.file("run.log"), LogOpenMode::truncate));
    EXPECT_EQ(age.check(30, 'y'), 0);
    std::string warning = "Warning: " + age.dir.file("REGION28.123") + " is older than 8 days\n";
    EXPECT_EQ(age.fake.console.text(), warning + "Continue? (Y/N) y\n");
    // The name was the directory before the call; the check has put the file it found in its
    // place, and the messages show that name.
    EXPECT_EQ(age.run.settings.nodelist_name, age.dir.file("REGION28.123"));
    age.run.reporter.close_log();
    // The warning is logged with its own mark; the question is not logged.
    std::string log = test::read_file(age.dir.file("run.log"));
    EXPECT_EQ(log.substr(0, 2), "! ");
    // The time itself is not compared, only its width: mark, blank, eight characters and two
    // blanks make 12. The exact size also rules out any further line in the log.
    EXPECT_EQ(log.size(), std::string("! 22:13:20  ").size() + warning.size());
    EXPECT_TRUE(log.ends_with("  " + warning)) << log;

    AgeCheck refused;
    EXPECT_EQ(refused.check(30, 'n'), 98);
    // The warning names the limit, 8 days, while the reason after the abort message names the real
    // age, 30.
    EXPECT_EQ(refused.fake.console.text(),
              "Warning: " + refused.dir.file("REGION28.123") +
                  " is older than 8 days\nContinue? (Y/N) nUser abort or timeout.\n" +
                  refused.dir.file("REGION28.123") +
                  " was last changed 30 days ago: give -a to go on without asking, or a newer nodelist "
                  "segment.\nProcessing aborted.\n");
}

TEST(CheckNodelistAge, WithoutTheQuestionOrWithAFreshSegmentNoKeyIsRead) {
    AgeCheck unasked;
    EXPECT_EQ(unasked.check(30, -1, false), 0);  // option -a
    EXPECT_EQ(unasked.fake.console.text(), "Warning: " + unasked.dir.file("REGION28.123") + " is older than 8 days\n");
    // Not one poll: a wait with no key pressed would have ended in error 98.
    EXPECT_EQ(unasked.fake.keyboard.polls(), 0);

    AgeCheck fresh;
    // The 'n' is a trap: had it been read, the run would have ended with 98; instead it is still
    // waiting below.
    EXPECT_EQ(fresh.check(2, 'n'), 0);
    EXPECT_EQ(fresh.fake.console.text(), "");
    EXPECT_EQ(fresh.fake.keyboard.keys_left(), 1u);
}

}  // namespace
}  // namespace tallyrun
