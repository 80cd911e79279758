// TALLYRUN.CFG: the line reader and the file as a whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/options.h"
#include "platform/text_file.h"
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
        {"a\nb", {"a", "b"}},                    // the last line needs no line feed
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},      // CR bytes are dropped
        {"a\rb\n", {"ab"}},
        {"a\nb\x1a" "c\nd\n", {"a", "b"}},       // Ctrl-Z ends the file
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
    char read(const std::string& contents, const std::string& name = "TALLYRUN.CFG") {
        test::write_file(dir.file(name), contents);
        return read_config_file(options.target(), line_number);
    }

    TempDir dir;
    test::ScopedWorkingDirectory cwd{dir.path()};
    test::FakePlatform fake;
    test::OptionSetup options{fake};
    int line_number = -1;
};

TEST_F(ConfigFileTest, MissingFileIsNoError) {
    EXPECT_EQ(read_config_file(options.target(), line_number), 0);
    EXPECT_EQ(line_number, 0);
    EXPECT_EQ(fake.console.text(), "");
}

TEST_F(ConfigFileTest, ReadsEveryLineWhateverTheNameCase) {
    EXPECT_EQ(read("; settings\n\nc\r\nm=/mail\n-k\n+f=Net_Coordinator", "tallyrun.cfg"), 0);
    EXPECT_EQ(line_number, 6);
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
        int line = 0;
        EXPECT_EQ(read_config_file(fresh.target(), line), c.result) << c.contents;
        EXPECT_EQ(line, c.line) << c.contents;
        EXPECT_EQ(fresh.settings.crash, c.crash) << c.contents;
    }
}

TEST_F(ConfigFileTest, ExcludeZoneAndNetCarryOverIntoTheCommandLine) {
    EXPECT_EQ(read("e=2:512/1\n"), 0);
    const char* argv[] = {"tallyrun", "e=3", "e=4:5/6"};
    EXPECT_EQ(apply_arguments(options.target(), 3, argv), 0);
    ASSERT_EQ(options.exclude_list.count(), 3u);
    EXPECT_EQ(options.exclude_list.entries[1], (NodeAddress{2, 512, 3}));
    EXPECT_EQ(options.exclude_list.entries[2], (NodeAddress{4, 5, 6}));
}

}  // namespace
}  // namespace tallyrun
