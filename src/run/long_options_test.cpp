#include "run/long_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallyrun {
namespace {

TEST(LongOptions, MisspeltLongOptionsAreRefusedInEveryForm) {
    struct Case {
        const char* word;
        const char* meant;  // the hint; nullptr: refused without one
    } refused[] = {
        // Not written with exactly two dashes.
        {"-dryrun", "--dry-run"},
        {"-dry-run", "--dry-run"},
        {"---dry-run", "--dry-run"},
        {"+--dry-run", "--dry-run"},
        {"+dry-run", "--dry-run"},
        {"/dry-run", "--dry-run"},
        {"dry-run", "--dry-run"},
        {"dryrun", "--dry-run"},
        {"DRYRUN", "--dry-run"},
        {"-replies", "--replies"},
        {"replies", "--replies"},
        {"-replies=all", "--replies=all"},
        {"replies=ALL", "--replies=all"},
        {"-remind", "--remind"},
        {"remind", "--remind"},
        {"-resume", "--resume"},
        {"-version", "--version"},
        {"VERSION", "--version"},
        // Two typos away.
        {"-remnd", "--remind"},
        {"-rplies", "--replies"},
        {"dyr-rn", "--dry-run"},
        // The first letters of --dry-run, option d with a value otherwise.
        {"-dry", "--dry-run"},
        {"DRY", "--dry-run"},
        {"+dry-r", "--dry-run"},
        // "--" and two letters that are no long option.
        {"--dryrun", "--dry-run"},
        {"--hepl", "--help"},
        {"--preview", nullptr},
        {"--dry-run=1", "--dry-run"},
    };
    for (const Case& c : refused) {
        std::string expected = std::string("Unknown option ") + c.word + "\n";
        if (c.meant != nullptr) {
            expected += std::string("did you mean ") + c.meant + "?\n";
        }
        expected += "see tallyrun --help\n";
        EXPECT_EQ(refused_word_text(c.word), expected) << c.word;
    }
    EXPECT_EQ(refused_word_text(std::string(5000, 'x')), "");
}

TEST(LongOptions, OptionWordsAndKnownLongOptionsAreKept) {
    for (const char* word : {// the long options, in any letter case
                             "--dry-run", "--DRY-RUN", "--Version", "--help", "--HELP", "--replies", "--replies=All",
                             "--remind", "--RESUME",
                             // the option language read in the ordinary way
                             "-d", "--d", "--h", "+d", "-r=Reminder", "-rReminder", "r=remind", "-r:remind",
                             "-r=replies", "+i", "-a", "x", "-x", "+0", "m=netmail", "-l=remind.log", "n=dryrun",
                             "e=2:5045/17", "-p", "p=pnt5045.pvt", "-b=TALLYRUN.MIS", "f=Dry_Runner", "-rem",
                             // the help words keep their meaning
                             "help", "-help", "/help", "-?", "?", "/?", "-h", "h",
                             // nothing to read
                             "", "-", "--", "+-"}) {
        EXPECT_EQ(refused_word_text(word), "") << word;
    }
}

TEST(LongOptions, AreTakenOutWhereverTheyStand) {
    std::vector<const char*> arguments = {"tallyrun", "--REPLIES=All", "-a",        "--remind",
                                          "--resume", "--Dry-Run",     "m=netmail", "--replies"};
    LongOptionWords words = take_long_options(arguments);
    EXPECT_TRUE(words.round.replies && words.round.replies_all && words.round.remind && words.round.resume);
    EXPECT_TRUE(words.dry_run);
    EXPECT_FALSE(words.alone.has_value());
    EXPECT_EQ(words.refusal, "");
    EXPECT_EQ(std::vector<std::string>(arguments.begin(), arguments.end()),
              (std::vector<std::string>{"tallyrun", "-a", "m=netmail"}));

    // The first of --help and --version is done alone; the program's name
    // is no argument.
    std::vector<const char*> alone = {"--dry-run", "-a", "--VERSION", "--help"};
    words = take_long_options(alone);
    EXPECT_EQ(words.alone, LongOption::version);
    EXPECT_FALSE(words.dry_run);

    // The first refused word is the one shown.
    std::vector<const char*> refused = {"tallyrun", "-a", "-dryrun", "remind"};
    words = take_long_options(refused);
    EXPECT_EQ(words.refusal, "Unknown option -dryrun\ndid you mean --dry-run?\nsee tallyrun --help\n");
}

}  // namespace
}  // namespace tallyrun
