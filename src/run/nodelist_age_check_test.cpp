#include "run/nodelist_age_check.h"

#include <gtest/gtest.h>

#include "run/fatal_error.h"
#include "run/run_state.h"
#include "support/fakes.h"

namespace tallyrun {
namespace {

using test::FakePlatform;

// Asks with the given key pressed (-1: nobody answers); the error that
// ended the run, or 0.
int asked_with(FakePlatform& fake, int key) {
    if (key >= 0) {
        fake.keyboard.press(key);
    }
    RunState run{fake.platform};
    try {
        ask_to_continue(run);
    } catch (const FatalError& error) {
        return error.code;
    }
    return 0;
}

TEST(AskToContinue, YesJaAndEnterGoOn) {
    for (int key : {'y', 'Y', 'j', 'J'}) {
        FakePlatform fake;
        EXPECT_EQ(asked_with(fake, key), 0) << key;
        EXPECT_EQ(fake.console.text(), std::string("Continue? (Y/N) ") + static_cast<char>(key) + "\n");
    }
    FakePlatform fake;
    EXPECT_EQ(asked_with(fake, 13), 0);
    EXPECT_EQ(fake.console.text(), "Continue? (Y/N) \n");
}

TEST(AskToContinue, AnyOtherAnswerOrNoneEndsTheRunWithError98) {
    for (int key : std::initializer_list<int>{'n', 'N', 'x', ' ', 10, 27, 0}) {
        FakePlatform fake;
        EXPECT_EQ(asked_with(fake, key), 98) << key;
        std::string echo = (key >= 32 && key < 127) ? std::string(1, static_cast<char>(key)) : "";
        EXPECT_EQ(fake.console.text(),
                  "Continue? (Y/N) " + echo + "User abort or timeout.\nProcessing aborted.\n")
            << key;
    }
    FakePlatform fake;
    std::int64_t start = fake.clock.now_seconds();
    EXPECT_EQ(asked_with(fake, -1), 98);
    EXPECT_EQ(fake.clock.now_seconds() - start, 286);  // the time-out of 300 seconds
    EXPECT_EQ(fake.console.text(), "Continue? (Y/N) User abort or timeout.\nProcessing aborted.\n");
}

}  // namespace
}  // namespace tallyrun
