/*
 * Checks the three steps of refusing a mistyped long option: which words count as long options,
 * which known one is suggested, and the exact text shown.
 */
#include "run/long_options.h"

#include <gtest/gtest.h>

namespace tallyrun {
namespace {

TEST(LongOptions, WhichWordsAreLongOptions) {
    for (const char* word : {"--dryrun", "--help", "--DR", "--xy=1"}) {
        EXPECT_TRUE(is_long_option_word(word)) << word;
    }
    // One letter, no letter right after the dashes, or a single dash: the
    // option language reads them as before.
    for (const char* word : {"--d", "--b=file", "-dry-run", "---dry-run", "--1x", "--", "dryrun"}) {
        EXPECT_FALSE(is_long_option_word(word)) << word;
    }
}

TEST(LongOptions, TyposPointToTheKnownOption) {
    struct Case {
        const char* word;
        const char* meant;  // nullptr: none is close
    } cases[] = {
        {"--dryrun", "--dry-run"},  {"--DRYRUN", "--dry-run"}, {"--dyr-run", "--dry-run"}, {"--dry-runn", "--dry-run"},
        {"--versoin", "--version"}, {"--halp", "--help"},      {"--replys", "--replies"},  {"--remid", "--remind"},
        {"--preview", nullptr},     {"--hlp", "--help"},       {"--elp", "--help"},        {"--verbose", nullptr},
    };
    for (const Case& c : cases) {
        std::optional<std::string_view> meant = closest_long_option(c.word);
        if (c.meant == nullptr) {
            // The message is evaluated only when the check fails, and then meant holds a value, so
            // reading it is allowed.
            EXPECT_FALSE(meant.has_value()) << c.word << " -> " << *meant;
        } else {
            // With value_or a missing suggestion shows up as a plain mismatch with "none".
            EXPECT_EQ(meant.value_or("none"), c.meant) << c.word;
        }
    }
    // At 5000 characters the word is over the limit of 40 and is turned away before a table is
    // built.
    EXPECT_FALSE(closest_long_option(std::string(5000, 'x')).has_value());
}

TEST(LongOptions, RefusalText) {
    EXPECT_EQ(unknown_long_option_text("--dryrun"),
              "Unknown option --dryrun\ndid you mean --dry-run?\nsee tallyrun --help\n");
    EXPECT_EQ(unknown_long_option_text("--preview"), "Unknown option --preview\nsee tallyrun --help\n");
    // Known words in other letter case, and "--d", which belongs to the option language, give no
    // refusal.
    EXPECT_EQ(unknown_long_option_text("--DRY-RUN"), "");
    EXPECT_EQ(unknown_long_option_text("--Version"), "");
    EXPECT_EQ(unknown_long_option_text("--d"), "");
}

}  // namespace
}  // namespace tallyrun
