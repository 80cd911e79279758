/*
 * Runs take_dry_run_word over a table of argument lists and checks both its answer and the words
 * it leaves, in their order.
 */
#include "run/dry_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallyrun {
namespace {

TEST(DryRunWord, IsTakenOutWhereverItStandsInAnyLetterCase) {
    struct Case {
        std::vector<const char*> arguments;
        bool dry_run;
        std::vector<std::string> left;
    };
    const std::vector<Case> cases = {
        {{"tallyrun"}, false, {"tallyrun"}},
        {{"tallyrun", "--dry-run"}, true, {"tallyrun"}},
        {{"tallyrun", "--dry-run", "-p", "m=netmail"}, true, {"tallyrun", "-p", "m=netmail"}},
        {{"tallyrun", "-p", "--dry-run", "m=netmail"}, true, {"tallyrun", "-p", "m=netmail"}},
        {{"tallyrun", "-p", "--dry-run", "--dry-run"}, true, {"tallyrun", "-p"}},
        {{"tallyrun", "--help", "--dry-run"}, true, {"tallyrun", "--help"}},
        // Whoever asks for a preview in capitals must not get a real run.
        {{"tallyrun", "--DRY-RUN", "-p"}, true, {"tallyrun", "-p"}},
        {{"tallyrun", "--Dry-Run"}, true, {"tallyrun"}},
        // Other spellings stay option words (option -d).
        {{"tallyrun", "-dry-run", "--dry-run=1", "--dryrun"},
         false,
         {"tallyrun", "-dry-run", "--dry-run=1", "--dryrun"}},
        // The program's own name is no argument.
        {{"--dry-run", "-p"}, false, {"--dry-run", "-p"}},
    };
    for (const Case& c : cases) {
        // The function edits the vector it is given, so it gets a copy and the table stays as
        // written.
        std::vector<const char*> arguments = c.arguments;
        EXPECT_EQ(take_dry_run_word(arguments), c.dry_run) << c.arguments.size();
        // Turned into strings first, because comparing const char* elements would compare
        // addresses and not the text.
        EXPECT_EQ(std::vector<std::string>(arguments.begin(), arguments.end()), c.left);
    }
    // A list without even a program name: begin() + 1 would lie past the end, so the function has
    // to return before it forms that iterator.
    std::vector<const char*> none;
    EXPECT_FALSE(take_dry_run_word(none));
}

}  // namespace
}  // namespace tallyrun
