// TALLYRUN.CFG: the line reader and the file as a whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_file.h"
#include "config/options.h"
#include "platform/text_file.h"
#include "support/fake_file_system.h"
#include "support/fakes.h"
#include "support/option_setup.h"
#include "support/real_text_file.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using test::TempDir;

std::vector<std::string> lines_of(const std::string& bytes) {
    TempDir dir;
    test::write_file(dir.file("lines.cfg"), bytes);
    auto file = test::open_real_text_file(dir.file("lines.cfg"));
    std::vector<std::string> lines;
    std::string line;
    while (read_config_line(line, CONFIG_LINE_SIZE, *file)) {
        lines.push_back(line);
    }
    return lines;
}

TEST(ReadConfigLine, SplitsCutsAndKeepsTheLastLine) {
    const std::string long_line = std::string(254, 'a') + std::string(46, 'g');
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a\nb\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},                // the last line needs no line feed
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},  // CR bytes are dropped
        {"a\rb\n", {"ab"}},
        {"a\nb\x1a"
         "c\nd\n",
         {"a", "b"}},  // Ctrl-Z ends the file
        {long_line + "\nnext\n", {std::string(254, 'a'), "next"}},
        {std::string(254, 'b') + "\nnext", {std::string(254, 'b'), "next"}},
        {long_line, {std::string(254, 'a')}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lines_of(c.bytes), c.lines) << testing::PrintToString(c.bytes);
    }
}

class ConfigFileTest : public testing::Test {
protected:
    ConfigFileResult read(const std::string& contents, const std::string& name = "TALLYRUN.CFG") {
        test::write_file(dir.file(name), contents);
        return read_config_file(options.target());
    }

    TempDir dir;
    test::ScopedWorkingDirectory cwd{dir.path()};
    test::FakePlatform fake;
    test::OptionSetup options{fake};
};

TEST_F(ConfigFileTest, MissingFileIsNoError) {
    const ConfigFileResult result = read_config_file(options.target());
    EXPECT_EQ(result.status, ConfigFileResult::read);
    EXPECT_EQ(result.line_number, 0);
    EXPECT_EQ(fake.console.text(), "");
}

TEST_F(ConfigFileTest, ReadsEveryLineWhateverTheNameCase) {
    const ConfigFileResult result = read("; settings\n\nc\r\nm=/mail\n-k\n+f=Net_Coordinator", "tallyrun.cfg");
    EXPECT_EQ(result.status, ConfigFileResult::read);
    EXPECT_EQ(result.line_number, 6);
    EXPECT_EQ(fake.console.text(), "\nReading config file.\n");
    EXPECT_TRUE(options.settings.crash);
    EXPECT_EQ(options.settings.netmail_dir, "/mail/");
    EXPECT_FALSE(options.settings.kill_sent);
    EXPECT_TRUE(options.settings.use_sysop_name);  // the last line, without a line feed
    EXPECT_EQ(options.settings.sysop_name, "Net Coordinator");
}

TEST_F(ConfigFileTest, StopsAtTheFirstRejectedLine) {
    struct Case {
        std::string contents;
        char result;
        int line;
        bool crash;  // false once the -c line has been read
    } cases[] = {
        {"c\n;comment\n\nq\n-c\n", 'Q', 4, true},
        {"c\n  ; indented comment\n-c\n", ' ', 2, true},
        {"c\n?\n-c\n", '?', 2, true},
        {"c\n-c\ng", 'G', 3, false},
        // The line is cut at 254 characters; its rest is not read as a line.
        {"c\n;" + std::string(260, 'g') + "\n-c\nj\n", 'J', 4, false},
    };
    for (const Case& c : cases) {
        test::OptionSetup fresh{fake};
        test::write_file(dir.file("TALLYRUN.CFG"), c.contents);
        const ConfigFileResult result = read_config_file(fresh.target());
        EXPECT_EQ(result.status, ConfigFileResult::rejected) << c.contents;
        EXPECT_EQ(result.offending, c.result) << c.contents;
        EXPECT_EQ(result.line_number, c.line) << c.contents;
        EXPECT_EQ(fresh.settings.crash, c.crash) << c.contents;
    }
}

// Lines that end in CR alone would run together into one setting (here the
// own address would swallow the rest, and the exclusion be lost): nothing
// of such a file is applied. One line that ends in a CR is an ordinary file.
TEST_F(ConfigFileTest, AFileWhoseLinesEndInCrAloneAppliesNothing) {
    ConfigFileResult result = read("c\re=2:2801/5\rs=2:2801/0\r");
    EXPECT_EQ(result.status, ConfigFileResult::cr_line_ends);
    EXPECT_EQ(result.line_number, 1);
    EXPECT_FALSE(options.settings.crash);

    test::OptionSetup fresh{fake};
    test::write_file(dir.file("TALLYRUN.CFG"), "c\r");
    result = read_config_file(fresh.target());
    EXPECT_EQ(result.status, ConfigFileResult::read);
    EXPECT_TRUE(fresh.settings.crash);
}

// A file that is there but cannot be read would lose its settings (its
// exclusions among them) without a word if it counted as absent.
TEST(ConfigFileOnFakeDisk, AFileThatIsThereButCannotBeReadIsNoMissingFile) {
    const std::string settings = "e=2:2801/7\r\nc\r\n-k\r\nm=/var/spool/netmail\r\n";
    struct Case {
        const char* what;
        void (*set_up)(test::FakeFileSystem& files, const std::string& settings);
        int line;              // being read when the read failed; 0: not opened
        bool exclusion_taken;  // the first line was applied before the failure
    } cases[] = {
        {"a directory", [](auto& files, const auto&) { files.add_directory("TALLYRUN.CFG"); }, 0, false},
        {"a FIFO", [](auto& files, const auto&) { files.add_other("tallyrun.cfg"); }, 0, false},
        {"no permission",
         [](auto& files, const auto& text) {
             files.add_file("Tallyrun.Cfg", text);
             files.make_unreadable("Tallyrun.Cfg");
         },
         0, false},
        {"the first read fails",
         [](auto& files, const auto& text) {
             files.add_file("TALLYRUN.CFG", text);
             files.set_reads("TALLYRUN.CFG", {0, 1, std::nullopt});
         },
         1, false},
        // Within "-k": the line is not applied, cut short as it is.
        {"a read fails in the third line",
         [](auto& files, const auto& text) {
             files.add_file("TALLYRUN.CFG", text);
             files.set_reads("TALLYRUN.CFG", {0, 0, 16});
         },
         3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::FakeFileSystem files;
        c.set_up(files, settings);
        test::FakePlatform fake(files);
        test::OptionSetup options{fake};
        const ConfigFileResult result = read_config_file(options.target());
        EXPECT_EQ(result.status, ConfigFileResult::unreadable);
        EXPECT_EQ(result.line_number, c.line);
        EXPECT_EQ(options.exclude_list.count(), c.exclusion_taken ? 1u : 0u);
        EXPECT_TRUE(options.settings.kill_sent);
    }
}

TEST_F(ConfigFileTest, ExcludeZoneAndNetCarryOverIntoTheCommandLine) {
    EXPECT_EQ(read("e=2:512/1\n").status, ConfigFileResult::read);
    const char* argv[] = {"tallyrun", "e=3", "e=4:5/6"};
    EXPECT_EQ(apply_arguments(options.target(), 3, argv), 0);
    ASSERT_EQ(options.exclude_list.count(), 3u);
    EXPECT_EQ(options.exclude_list.entries[1], (NodeAddress{2, 512, 3}));
    EXPECT_EQ(options.exclude_list.entries[2], (NodeAddress{4, 5, 6}));
}

}  // namespace
}  // namespace tallyrun
