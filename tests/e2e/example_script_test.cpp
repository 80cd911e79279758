// ./example.sh as the README tells a new user to run it: a dry run after a
// real run leaves that run's messages as they were, a dry run without a
// work folder makes one and writes no message into it, and only the
// example's own files are copied. The program is the one built for the
// tests (TALLYRUN), so the script builds nothing here.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/run_binary.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

// The netmail folder's files with their bytes: the messages and the hidden
// serial store beside them.
std::map<std::string, std::string> netmail_of(const std::string& work) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(work + "/netmail")) {
        files[entry.path().filename().string()] = test::read_file(entry.path().string());
    }
    return files;
}

struct ExampleScript {
    test::ShellResult run(const std::string& words) const {
        return test::run_shell("WORK_DIR=" + test::shell_quoted(work) +
                               " TALLYRUN=" + test::shell_quoted(test::tallyrun_binary_path()) + " sh " +
                               test::shell_quoted(std::string(TALLYRUN_SOURCE_DIR) + "/example.sh") + " " + words);
    }
    test::TempDir top;
    std::string work = top.file("example");
};

TEST(ExampleScript, ADryRunLeavesTheLastRunsMessagesAlone) {
    TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM("example.sh runs the program itself, not through Wine");
    const ExampleScript script;
    const test::ShellResult real = script.run("");
    ASSERT_EQ(real.exit_code, 0) << real.output;
    const std::map<std::string, std::string> written = netmail_of(script.work);
    ASSERT_EQ(written.size(), 7u) << real.output;  // 2.msg to 7.msg and .tallyrun.seq
    ASSERT_EQ(written.count(".tallyrun.seq"), 1u) << real.output;
    const std::string log = test::read_file(script.work + "/TALLYRUN.LOG");

    for (const char* words : {"--dry-run", "segments --dry-run"}) {
        const test::ShellResult dry = script.run(words);
        EXPECT_EQ(dry.exit_code, 0) << words << "\n" << dry.output;
        EXPECT_NE(dry.output.find("Dry run: nothing written.\n"), std::string::npos) << dry.output;
        // The numbers go on from the messages there, as a real run's would.
        EXPECT_NE(dry.output.find("  8.MSG to:  Anna Ober "), std::string::npos) << words << "\n" << dry.output;
        EXPECT_EQ(netmail_of(script.work), written) << words;
        EXPECT_EQ(test::read_file(script.work + "/TALLYRUN.LOG"), log) << words;
    }
    // A real run starts afresh.
    const test::ShellResult again = script.run("");
    EXPECT_EQ(again.exit_code, 0) << again.output;
    EXPECT_EQ(netmail_of(script.work).size(), 7u);
}

TEST(ExampleScript, ADryRunWithoutAWorkFolderMakesOneAndWritesNoMessage) {
    TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM("example.sh runs the program itself, not through Wine");
    const ExampleScript script;
    const test::ShellResult dry = script.run("--dry-run");
    EXPECT_EQ(dry.exit_code, 0) << dry.output;
    EXPECT_NE(dry.output.find("  2.MSG to:  Anna Ober "), std::string::npos) << dry.output;
    EXPECT_TRUE(netmail_of(script.work).empty());
    EXPECT_FALSE(std::filesystem::exists(script.work + "/TALLYRUN.LOG"));
}

TEST(ExampleScript, CopiesOnlyTheExamplesOwnFiles) {
    TALLYRUN_SKIP_FOR_WINDOWS_PROGRAM("example.sh runs the program itself, not through Wine");
    const ExampleScript script;
    ASSERT_EQ(script.run("").exit_code, 0);
    for (const auto& entry : std::filesystem::directory_iterator(TALLYRUN_EXAMPLES_DIR)) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(std::filesystem::exists(script.work + "/" + name), !name.starts_with(".")) << name;
    }
}

}  // namespace
}  // namespace tallyrun
