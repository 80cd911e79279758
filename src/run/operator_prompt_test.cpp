/*
 * Runs wait_for_key against a fake clock that moves on as the code under test waits, so minutes
 * pass at once and tone times can be compared to the millisecond. Keys, or the end of the input,
 * are scheduled before the call. Tone events, console text and clock then show how the wait went,
 * since a return of 0 alone cannot tell a time-out from a pressed 0 or ended input.
 */
#include "run/operator_prompt.h"

#include <gtest/gtest.h>

#include "support/fakes.h"

namespace tallyrun {
namespace {

using test::FakePlatform;
using test::FakeTone;

class OperatorPromptTest : public testing::Test {
protected:
    // Milliseconds since the start of the wait.
    std::int64_t since_start(std::int64_t at_ms) const { return at_ms - start_ms; }
    std::vector<int> hertz_played() const {
        std::vector<int> played;
        for (const FakeTone::Event& e : fake.tone.events()) {
            if (e.hertz != 0) {
                played.push_back(e.hertz);
            }
        }
        return played;
    }

    FakePlatform fake;
    const std::int64_t start_ms = fake.clock.now_ms();
};

TEST_F(OperatorPromptTest, AKeyAlreadyWaitingIsReturnedAtOnceWithoutATone) {
    fake.keyboard.press('j');
    EXPECT_EQ(wait_for_key(fake.platform, PROMPT_TIMEOUT), 'j');
    EXPECT_EQ(fake.console.text(), "j");
    EXPECT_TRUE(hertz_played().empty());
    EXPECT_FALSE(fake.tone.is_on());
    EXPECT_EQ(fake.clock.now_ms(), start_ms);
}

TEST_F(OperatorPromptTest, AKeyDuringTheFirstToneEndsTheSignal) {
    // The first signal starts one second into the wait.
    fake.keyboard.press_at_ms('y', start_ms + 1100);
    // The key comes at 1100 ms, inside the tone from 1000 to 1300; the keyboard is looked at when
    // the tone is over, not during it.
    EXPECT_EQ(wait_for_key(fake.platform, PROMPT_TIMEOUT), 'y');
    EXPECT_EQ(hertz_played(), std::vector<int>{600});
    ASSERT_EQ(fake.tone.events().size(), 2u);
    EXPECT_EQ(fake.tone.events()[1].hertz, 0);
    EXPECT_EQ(since_start(fake.tone.events()[1].at_ms), 1300);  // when the tone's 300 ms were over
    EXPECT_FALSE(fake.tone.is_on());
    EXPECT_EQ(fake.console.text(), "y");
}

TEST_F(OperatorPromptTest, AKeyDuringTheSecondToneEndsTheSignal) {
    fake.keyboard.press_at_ms('n', start_ms + 1400);
    EXPECT_EQ(wait_for_key(fake.platform, PROMPT_TIMEOUT), 'n');
    EXPECT_EQ(hertz_played(), (std::vector<int>{600, 800}));
    EXPECT_FALSE(fake.tone.is_on());
}

TEST_F(OperatorPromptTest, WithoutAKeyEighteenSignalsSoundAndTheWaitEndsAt286Seconds) {
    EXPECT_EQ(wait_for_key(fake.platform, PROMPT_TIMEOUT), 0);
    EXPECT_EQ(since_start(fake.clock.now_ms()) / 1000, 286);
    EXPECT_EQ(fake.keyboard.reads(), 0);
    EXPECT_EQ(fake.console.text(), "");
    EXPECT_FALSE(fake.tone.is_on());

    const auto& events = fake.tone.events();
    // Three tones and one switch-off for each signal. The eighteenth starts at 1 + 16 x 17 = 273
    // seconds; the next, at 289, would come after the time-out.
    ASSERT_EQ(events.size(), 18u * 4u);
    for (std::size_t k = 0; k < 18; ++k) {
        const FakeTone::Event* signal = &events[4 * k];
        // The interval runs from start to start: last_signal keeps the time read before the tones,
        // so their 900 ms do not shift the next signal.
        std::int64_t expected_start = (1 + 16 * static_cast<std::int64_t>(k)) * 1000;
        // Each starts within a moment of its second and is 3 x 300 ms long.
        EXPECT_GE(since_start(signal[0].at_ms), expected_start) << k;
        EXPECT_LT(since_start(signal[0].at_ms), expected_start + 100) << k;
        EXPECT_EQ(signal[0].hertz, 600);
        EXPECT_EQ(signal[1].hertz, 800);
        EXPECT_EQ(signal[2].hertz, 1000);
        EXPECT_EQ(signal[3].hertz, 0);
        EXPECT_EQ(signal[1].at_ms - signal[0].at_ms, 300);
        EXPECT_EQ(signal[2].at_ms - signal[1].at_ms, 300);
        EXPECT_EQ(signal[3].at_ms - signal[2].at_ms, 300);
    }
}

TEST_F(OperatorPromptTest, TheTimeOutIsCountedFromFifteenSecondsBack) {
    struct Case {
        int timeout;
        std::int64_t ends_at_seconds;
    } cases[] = {{300, 286}, {20, 6}, {15, 1}, {0, 0}};
    // A limit of 20 ends at 6, as 6 + 15 is the first sum above 20. With 0 the first look is
    // already past the limit; with 15 the time-out falls due in the same second as the first
    // signal and is tested first.
    for (const Case& c : cases) {
        FakePlatform local;
        std::int64_t start = local.clock.now_seconds();
        EXPECT_EQ(wait_for_key(local.platform, c.timeout), 0) << c.timeout;
        EXPECT_EQ(local.clock.now_seconds() - start, c.ends_at_seconds) << c.timeout;
    }
}

TEST_F(OperatorPromptTest, AKeyLateInTheWaitIsStillTaken) {
    // At 285 seconds the count stands at 300, which is not yet past the limit.
    fake.keyboard.press('Y', fake.clock.now_seconds() + 285);
    EXPECT_EQ(wait_for_key(fake.platform, PROMPT_TIMEOUT), 'Y');
    EXPECT_EQ(since_start(fake.clock.now_ms()) / 1000, 285);
    EXPECT_EQ(hertz_played().size(), 18u * 3u);
}

TEST_F(OperatorPromptTest, ATwoCodeKeyGivesItsFirstCodeAndLeavesTheSecond) {
    fake.keyboard.press(0);
    fake.keyboard.press(0x48);  // cursor up
    EXPECT_EQ(wait_for_key(fake.platform, PROMPT_TIMEOUT), 0);
    // To the caller this 0 looks like a time-out; the second code stays for the next read.
    EXPECT_EQ(fake.keyboard.keys_left(), 1u);
    EXPECT_EQ(fake.clock.now_ms(), start_ms);  // returned at once, not by the time-out
    EXPECT_EQ(fake.console.text(), "");
}

TEST_F(OperatorPromptTest, ControlKeysAreReturnedButNotEchoed) {
    // 0x7F and 0xE9 lie above the echoed range, which ends at 0x7E; 0xE9 also shows that codes
    // over 127 come back positive.
    for (int key : {13, 27, 4, 0x7F, 0xE9}) {
        FakePlatform local;
        local.keyboard.press(key);
        EXPECT_EQ(wait_for_key(local.platform, PROMPT_TIMEOUT), key);
        EXPECT_EQ(local.console.text(), "") << key;
    }
}

TEST_F(OperatorPromptTest, EndedInputAnswersLikeTheTimeOutAtOnce) {
    // Ended input has to count as a waiting key, or the loop would run on; the negative code read
    // then becomes 0.
    fake.keyboard.close_input();
    EXPECT_EQ(wait_for_key(fake.platform, PROMPT_TIMEOUT), 0);
    EXPECT_EQ(fake.clock.now_ms(), start_ms);
    EXPECT_TRUE(hertz_played().empty());
    EXPECT_EQ(fake.console.text(), "");

    // Input that ends during the wait ends it then, between two signals.
    FakePlatform local;
    std::int64_t start = local.clock.now_seconds();
    // Signals sound at 1 and 17 seconds and the next is due at 33, so 20 falls into a silent
    // stretch of polling.
    local.keyboard.close_input(start + 20);
    EXPECT_EQ(wait_for_key(local.platform, PROMPT_TIMEOUT), 0);
    EXPECT_EQ(local.clock.now_seconds() - start, 20);
    EXPECT_FALSE(local.tone.is_on());
}

}  // namespace
}  // namespace tallyrun
