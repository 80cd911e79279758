#include "platform/text_file.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using test::TempDir;

std::vector<std::string> all_lines(const std::string& bytes, std::size_t max_chars = 254) {
    TempDir dir;
    test::write_file(dir.file("f"), bytes);
    auto file = TextFile::open(dir.file("f"));
    std::vector<std::string> lines;
    std::string line;
    while (file->read_line(line, max_chars)) {
        lines.push_back(line);
    }
    return lines;
}

TEST(TextFile, ReadsLinesTheWayDosTextModeDoes) {
    using Lines = std::vector<std::string>;
    // CR dropped wherever it stands; the LF stays with its line.
    EXPECT_EQ(all_lines("a\r\nb\rc\r\n"), (Lines{"a\n", "bc\n"}));
    // Ctrl-Z ends the file; what follows is never seen.
    EXPECT_EQ(all_lines("a\r\n\x1A" "b\r\n"), (Lines{"a\n"}));
    // A last line without LF still arrives.
    EXPECT_EQ(all_lines("a\nlast"), (Lines{"a\n", "last"}));
    // A long line arrives in pieces.
    EXPECT_EQ(all_lines("abcdefg\n", 3), (Lines{"abc", "def", "g\n"}));
    EXPECT_EQ(all_lines(""), Lines{});
    EXPECT_EQ(all_lines(std::string("\xFF\n", 2)), (Lines{"\xFF\n"}));
}

TEST(TextFile, ReturnsToASavedPosition) {
    TempDir dir;
    test::write_file(dir.file("f"), "one\r\ntwo\r\n");
    auto file = TextFile::open(dir.file("f"));
    std::string line;
    file->read_line(line, 254);
    long second = file->tell();
    EXPECT_EQ(second, 5);
    file->read_line(line, 254);
    EXPECT_FALSE(file->read_line(line, 254));
    file->seek(second);
    ASSERT_TRUE(file->read_line(line, 254));
    EXPECT_EQ(line, "two\n");
}

TEST(TextFile, MissingFileCannotBeOpened) {
    TempDir dir;
    EXPECT_EQ(TextFile::open(dir.file("none")), nullptr);
}

}  // namespace
}  // namespace tallyrun
