// The program's start: banner, usage and the settings it cannot do without.
#include <gtest/gtest.h>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using test::BinaryRun;
using test::run_tallyrun_binary;

using test::BANNER;
const std::string USAGE =
    "\n"
    "\nTALLYRUN [+0] [-a] [[-]b=message] [+d] [e=zone,net,node[[,zone,net],node]....]"
    "\n         [e=-age,matchlistspec] [[+]f=sendersname] [[+|-]h] [[-]i=[net[,net..]]"
    "\n         [[-]l[=logfile]] [m=maildir] [n=nodelist] [p=pointlist] [[-]r=subject]"
    "\n         [s=senders#] [[-]x] [z=zone] [?]"
    "\n";

TEST(Usage, QuestionFormsAndHelpShowTheUsage) {
    test::TempDir dir;
    for (const char* word : {"?", "?anything", "/?", "--help"}) {
        auto result = run_tallyrun_binary(BinaryRun{dir.path(), {word}, {}, ""});
        EXPECT_EQ(result.exit_code, 0) << word;
        EXPECT_EQ(result.output, BANNER + USAGE) << word;
    }
}

TEST(Usage, VersionPrintsTheVersion) {
    auto result = run_tallyrun_binary(BinaryRun{"", {"--version"}, {}, ""});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.output, "Tallyrun 1.0c 2000-05-02\n");
}

TEST(Usage, NoSettingsAtAllEndsWithErrorEleven) {
    test::TempDir dir;
    auto result = run_tallyrun_binary(BinaryRun{dir.path(), {}, {}, ""});
    EXPECT_EQ(result.exit_code, 11);
    EXPECT_EQ(result.output,
              BANNER + "FD.SYS not found and no sender's address specified.\nProcessing aborted.\n");
}

}  // namespace
}  // namespace tallyrun
