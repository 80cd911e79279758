#include "platform/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

#include "platform/real_file_system.h"
#include "support/fake_file_system.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using test::FakeFileSystem;
using test::TempDir;

// Whole lines, pieces of lines, or whole lines as views without their LF.
enum class Reading { lines, pieces, views };

std::vector<std::string> all_lines(const std::string& bytes, std::size_t max_chars = 254,
                                   Reading reading = Reading::lines) {
    TempDir dir;
    test::write_file(dir.file("f"), bytes);
    RealFileSystem files;
    auto file = open_text_file(files, dir.file("f")).file;
    std::vector<std::string> lines;
    std::string line;
    while (reading == Reading::lines ? file->read_line(line, max_chars) : file->read_piece(line, max_chars)) {
        lines.push_back(line);
    }
    return lines;
}

TEST(TextFile, ReadsLinesTheWayDosTextModeDoes) {
    using Lines = std::vector<std::string>;
    // CR dropped wherever it stands; the LF stays with its line.
    EXPECT_EQ(all_lines("a\r\nb\rc\r\n"), (Lines{"a\n", "bc\n"}));
    // Ctrl-Z ends the file; what follows is never seen.
    EXPECT_EQ(all_lines("a\r\n\x1A"
                        "b\r\n"),
              (Lines{"a\n"}));
    // A last line without LF still arrives.
    EXPECT_EQ(all_lines("a\nlast"), (Lines{"a\n", "last"}));
    // A long line is cut, and the rest of it is never a line of its own;
    // read in pieces it arrives whole.
    EXPECT_EQ(all_lines("abcdefg\r\nhi\n", 3), (Lines{"abc", "hi\n"}));
    EXPECT_EQ(all_lines("abc\ndefg", 3), (Lines{"abc", "def"}));
    EXPECT_EQ(all_lines("abcdefg\n", 3, Reading::pieces), (Lines{"abc", "def", "g\n"}));
    // A Ctrl-Z in the rest of a cut line ends the file all the same.
    EXPECT_EQ(all_lines("abcd\x1A"
                        "efg\nhi\n",
                        3),
              (Lines{"abc"}));
    EXPECT_EQ(all_lines(""), Lines{});
    EXPECT_EQ(all_lines(std::string("\xFF\n", 2)), (Lines{"\xFF\n"}));
}

TEST(TextFile, ReturnsToASavedPosition) {
    TempDir dir;
    test::write_file(dir.file("f"), "one\r\ntwo\r\n");
    RealFileSystem files;
    auto file = open_text_file(files, dir.file("f")).file;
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
    RealFileSystem files;
    OpenedText opened = open_text_file(files, dir.file("none"));
    EXPECT_EQ(opened.status, FileStatus::missing);
    EXPECT_EQ(opened.file, nullptr);
}

TEST(TextFile, ADirectoryOrAFifoIsNoTextFile) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    // Neither waits for a writer nor reads as an empty file.
    RealFileSystem files;
    EXPECT_EQ(open_text_file(files, dir.file("pipe")).file, nullptr);
    EXPECT_EQ(open_text_file(files, dir.path()).file, nullptr);
}

TEST(OpenTextFile, AnswersAsTheFileSystemDoes) {
    FakeFileSystem files;
    files.add_file("list", "x\n");
    files.add_file("secret", "x\n");
    files.make_unreadable("secret");
    files.add_directory("dir");
    EXPECT_EQ(open_text_file(files, "none").status, FileStatus::missing);
    EXPECT_EQ(open_text_file(files, "secret").status, FileStatus::unreadable);
    EXPECT_EQ(open_text_file(files, "dir").status, FileStatus::unreadable);
    OpenedText opened = open_text_file(files, "list");
    ASSERT_EQ(opened.status, FileStatus::ok);
    ASSERT_TRUE(opened.file);
    EXPECT_EQ(opened.file->info().size, 2u);
    EXPECT_EQ(opened.file->get(), 'x');
}

// Pseudo-random text of a few kinds of bytes, CRs and LFs frequent, Ctrl-Z
// rare, long enough to need several buffers.
std::string made_up_text(std::uint32_t seed, std::size_t length) {
    static const char bytes[] = {'a', 'b', '\xE4', '\r', '\r', '\n', '\n', ' '};
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        seed = seed * 1103515245u + 12345u;
        std::uint32_t roll = (seed >> 16) % 4001;
        text += roll == 4000 ? '\x1A' : bytes[roll % sizeof bytes];
    }
    return text;
}

struct ExpectedLine {
    std::string text;
    long start;  // offset where the line begins
    long end;    // offset after it
};

// The lines as the DOS text rules define them, one byte at a time: CRs are
// skipped when the next character is wanted, Ctrl-Z ends the file.
// Read as lines, the rest of a line beyond max_chars is passed over up to
// and including its LF.
std::vector<ExpectedLine> expected_lines(const std::string& bytes, std::size_t max_chars, Reading reading) {
    const std::size_t limit = std::min(bytes.find('\x1A'), bytes.size());
    std::vector<ExpectedLine> lines;
    std::size_t pos = 0;
    for (;;) {
        ExpectedLine line{"", static_cast<long>(pos), 0};
        while (line.text.size() < max_chars) {
            while (pos < limit && bytes[pos] == '\r') {
                ++pos;
            }
            if (pos == limit) {
                break;
            }
            line.text += bytes[pos++];
            if (line.text.back() == '\n') {
                break;
            }
        }
        if (reading == Reading::lines && !line.text.empty() && line.text.back() != '\n') {
            while (pos < limit && bytes[pos] != '\n') {
                ++pos;
            }
            pos = std::min(pos + 1, limit);
        }
        line.end = static_cast<long>(pos);
        if (line.text.empty()) {
            return lines;
        }
        lines.push_back(line);
    }
}

TEST(TextFile, KeepsTheTextRulesWhereverTheReadsEnd) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        const std::string bytes = made_up_text(seed, seed * 1700);
        for (Reading reading : {Reading::lines, Reading::pieces, Reading::views}) {
            for (std::size_t max_chars : std::vector<std::size_t>{1, 3, 254, 100000}) {
                const std::vector<ExpectedLine> expected =
                    expected_lines(bytes, max_chars, reading == Reading::pieces ? Reading::pieces : Reading::lines);
                // What a read gives of the line: a view leaves out its LF.
                auto read_text = [reading](const ExpectedLine& want) {
                    return reading == Reading::views && want.text.back() == '\n'
                               ? want.text.substr(0, want.text.size() - 1)
                               : want.text;
                };
                // 0: every read gives as much as asked.
                for (std::size_t most : std::vector<std::size_t>{0, 1, 7, 8191}) {
                    SCOPED_TRACE(testing::Message() << "seed " << seed << " max " << max_chars << " per read " << most
                                                    << " reading " << static_cast<int>(reading));
                    FakeFileSystem files;
                    files.add_file("f", bytes);
                    files.set_reads("f", {most, 0, std::nullopt});
                    std::unique_ptr<TextFile> file = open_text_file(files, "f").file;
                    ASSERT_TRUE(file);
                    std::string spill;
                    auto read = [&](std::string& line) {
                        if (reading == Reading::views) {
                            std::string_view view;
                            const bool got = file->read_line_view(view, spill, max_chars);
                            line.assign(view);
                            return got;
                        }
                        return reading == Reading::lines ? file->read_line(line, max_chars)
                                                         : file->read_piece(line, max_chars);
                    };
                    std::string line;
                    std::string peeked;
                    for (const ExpectedLine& want : expected) {
                        ASSERT_EQ(file->tell(), want.start);
                        // A look ahead gives what the read then gives and
                        // leaves the file where it stands.
                        ASSERT_TRUE(file->peek_line(peeked, max_chars));
                        ASSERT_EQ(peeked, want.text);
                        ASSERT_EQ(file->tell(), want.start);
                        ASSERT_TRUE(read(line));
                        ASSERT_EQ(line, read_text(want));
                    }
                    EXPECT_FALSE(file->peek_line(peeked, max_chars));
                    EXPECT_FALSE(read(line));
                    EXPECT_EQ(file->get(), TextFile::END);
                    EXPECT_FALSE(file->failed());
                    // Back to every line, the last first, across the buffers.
                    for (auto want = expected.rbegin(); want != expected.rend(); ++want) {
                        file->seek(want->start);
                        ASSERT_TRUE(read(line));
                        ASSERT_EQ(line, read_text(*want));
                        ASSERT_EQ(file->tell(), want->end);
                    }
                }
            }
        }
    }
}

TEST(TextFile, ALongLineIsCutAndItsRestPassedOverAcrossBuffers) {
    // Ninety thousand characters of flags, as a hostile or broken nodelist
    // line may carry, and a line after it.
    const std::string flags(90000, 'F');
    FakeFileSystem files;
    files.add_file("f", ",1,Sys,Place,Name,-Unpublished-,300," + flags + "\r\n,2,Next\r\n");
    for (std::size_t most : std::vector<std::size_t>{0, 1000}) {
        files.set_reads("f", {most, 0, std::nullopt});
        std::unique_ptr<TextFile> file = open_text_file(files, "f").file;
        std::string line;
        ASSERT_TRUE(file->read_line(line, 254));
        EXPECT_EQ(line, (",1,Sys,Place,Name,-Unpublished-,300," + flags).substr(0, 254));
        ASSERT_TRUE(file->read_line(line, 254));
        EXPECT_EQ(line, ",2,Next\n");
        EXPECT_FALSE(file->read_line(line, 254));
        EXPECT_FALSE(file->failed());
    }
}

TEST(TextFile, ALongLineArrivesInPiecesAcrossBuffers) {
    std::string bytes;
    for (int i = 0; i < 10000; ++i) {
        bytes += "ab\r";
    }
    bytes += "\nnext\r\n";
    FakeFileSystem files;
    files.add_file("f", bytes);
    std::unique_ptr<TextFile> file = open_text_file(files, "f").file;
    std::string line;
    std::string joined;
    int pieces = 0;
    while (file->read_piece(line, 254) && line != "next\n") {
        ++pieces;
        EXPECT_TRUE(line.size() == 254 || line.back() == '\n') << pieces;
        joined += line;
    }
    EXPECT_EQ(pieces, 79);  // 20000 characters and the LF, 254 to a piece
    EXPECT_EQ(joined.size(), 20001u);
    EXPECT_EQ(joined.find('\r'), std::string::npos);
    EXPECT_EQ(line, "next\n");
}

// A file whose lines end in CR alone would read as one line; the reader
// tells it before, wherever the blocks of the reads end, and the reading
// then goes on where it stood.
TEST(TextFile, TellsAFileWhoseLinesEndInCrAlone) {
    const std::string long_cr_lines = std::string(9000, 'a') + "\r" + std::string(9000, 'b') + "\r";
    struct Case {
        const char* label;
        std::string bytes;
        bool cr_line_ends;
    } cases[] = {
        {"CR alone", "one\rtwo\rthree\r", true},
        {"CR alone, no CR at the end", "one\rtwo", true},
        {"CR alone across blocks", long_cr_lines, true},
        {"CR LF", "one\r\ntwo\r\n", false},
        {"LF alone", "one\ntwo\n", false},
        {"one line that ends in CR", "one\r", false},
        {"CR CR LF", "one\r\r\ntwo\r\r\n", false},
        {"CR alone before one LF", "one\rtwo\nthree\n", false},
        {"CR alone after a Ctrl-Z",
         "one\r\x1A"
         "two\rthree",
         false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        for (std::size_t most : std::vector<std::size_t>{0, 1, 4}) {
            FakeFileSystem files;
            files.add_file("f", c.bytes);
            files.set_reads("f", {most, 0, std::nullopt});
            std::unique_ptr<TextFile> file = open_text_file(files, "f").file;
            EXPECT_EQ(file->lines_end_in_cr_alone(), c.cr_line_ends) << c.label << ", reads of " << most;
            EXPECT_EQ(file->tell(), 0) << c.label;
            std::string text;
            for (int ch = file->get(); ch != TextFile::END; ch = file->get()) {
                text.push_back(static_cast<char>(ch));
            }
            std::string without_cr = c.bytes.substr(0, c.bytes.find('\x1A'));
            std::erase(without_cr, '\r');
            EXPECT_EQ(text, without_cr) << c.label;
            EXPECT_FALSE(file->failed()) << c.label;
        }
    }
    // From the middle of a file it tells the same, and reading goes on there.
    FakeFileSystem files;
    files.add_file("f", std::string(9000, 'a') + "\r" + std::string(9000, 'b') + "\rc");
    std::unique_ptr<TextFile> file = open_text_file(files, "f").file;
    std::string line;
    ASSERT_TRUE(file->read_piece(line, 8500));
    EXPECT_TRUE(file->lines_end_in_cr_alone());
    ASSERT_TRUE(file->read_piece(line, 2));
    EXPECT_EQ(line, "aa");
}

TEST(TextFile, AReadErrorIsAFailureNeverAnEnd) {
    FakeFileSystem files;
    files.add_file("short", "line one\r\nline two\r\n");
    files.set_reads("short", {0, 0, 13});
    std::unique_ptr<TextFile> file = open_text_file(files, "short").file;
    std::string line;
    ASSERT_TRUE(file->read_line(line, 254));
    EXPECT_EQ(line, "line one\n");
    ASSERT_TRUE(file->read_line(line, 254));
    EXPECT_EQ(line, "lin");  // what came before the error
    EXPECT_FALSE(file->read_line(line, 254));
    EXPECT_EQ(file->get(), TextFile::END);
    EXPECT_TRUE(file->failed());

    // A second buffer that cannot be read: the first one's lines, then the
    // failure.
    std::string long_list;
    for (int i = 0; i < 1000; ++i) {
        long_list += "2:280/" + std::to_string(1000 + i) + "\n";
    }
    files.add_file("long", long_list);
    files.set_reads("long", {0, 2, std::nullopt});
    file = open_text_file(files, "long").file;
    std::size_t characters = 0;
    while (file->read_line(line, 254)) {
        characters += line.size();
    }
    EXPECT_EQ(characters, TextFile::BUFFER_SIZE);
    EXPECT_TRUE(file->failed());

    // A read that fails in the part of a long line that is passed over: the
    // part kept arrives, then the failure.
    files.add_file("cut", std::string(300, 'x') + "\nnext\n");
    files.set_reads("cut", {0, 0, 280});
    file = open_text_file(files, "cut").file;
    ASSERT_TRUE(file->read_line(line, 254));
    EXPECT_EQ(line, std::string(254, 'x'));
    EXPECT_TRUE(file->failed());
    EXPECT_FALSE(file->read_line(line, 254));

    files.add_file("whole", "a\n");
    file = open_text_file(files, "whole").file;
    while (file->read_line(line, 254)) {
    }
    EXPECT_FALSE(file->failed());
    // A position the file refuses leaves nothing to be trusted.
    file->seek(-1);
    EXPECT_EQ(file->get(), TextFile::END);
    EXPECT_TRUE(file->failed());
}

}  // namespace
}  // namespace tallyrun
