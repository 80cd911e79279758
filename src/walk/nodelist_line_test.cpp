#include "walk/nodelist_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "support/fake_file_system.h"
#include "support/real_text_file.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using Texts = std::array<std::string, 8>;

// The line is a std::string and not a C string because one case carries a NUL inside it. Texts
// that a case does not list are empty strings, which is what the split must leave in the fields it
// never reached.
struct SplitCase {
    const char* what;
    std::string line;
    NodelistSplit result;
    Texts texts;
};

// The fields as texts of their own, to compare with a case's.
Texts as_texts(const NodelistFields& fields) {
    Texts texts;
    std::copy(fields.texts.begin(), fields.texts.end(), texts.begin());
    return texts;
}

constexpr NodelistSplit COMPLETE = NodelistSplit::complete;
constexpr NodelistSplit SHORT = NodelistSplit::short_of_fields;

const std::string LONG_40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
// The 26 capitals and "abc": 29 characters, the most a field keeps.
const std::string FIRST_29 = LONG_40.substr(0, 29);

TEST(SplitNodelistLine, SplitsEntriesAsTheWalksNeedThem) {
    const std::vector<SplitCase> cases = {
        {"comment", ";S Region 28 nodelist, Friday\n", COMPLETE, {}},
        {"host with user flags",
         "Host,512,Some_Net,Town,Zive_Vever,1-555-0100,33600,CM,XA,V34,U,ENC\n",
         COMPLETE,
         {"Host", "512", "Some_Net", "Town", "Zive_Vever", "1-555-0100", "33600", "CM,XA,V34"}},
        {"ordinary node, empty flags",
         ",5,Sys,Town,A_B,-Unpublished-,300,\n",
         COMPLETE,
         {"", "5", "Sys", "Town", "A_B", "-Unpublished-", "300", ""}},
        {"no comma after the speed",
         ",5,Sys,Town,A_B,-Unpublished-,300\n",
         SHORT,
         {"", "5", "Sys", "Town", "A_B", "-Unpublished-", "300", ""}},
        {"only LF", "\n", SHORT, {}},
        {"empty", "", SHORT, {}},
        {"leading blank", " ,5,Sys,Town,A_B,-,300,\n", SHORT, {}},
        {"blank in the sysop name", ",5,Sys,Town,A B,-,300,\n", SHORT, {"", "5", "Sys", "Town", "A"}},
        {"blank in the phone, in the second block of bytes",
         ",5,Sys,Town,A_B,-Unpub lished-,300,\n",
         SHORT,
         {"", "5", "Sys", "Town", "A_B", "-Unpub"}},
        {"seventh comma the last byte of a block", ",1,S,T,N,P,3000,CM\n", COMPLETE,
         {"", "1", "S", "T", "N", "P", "3000", "CM"}},
        {"blank right after the seventh comma", ",1,S,T,N,P,300, X\n", COMPLETE, {"", "1", "S", "T", "N", "P", "300", ""}},
        {"flags beginning with U", ",5,S,T,N,P,300,U,ENC\n", COMPLETE, {"", "5", "S", "T", "N", "P", "300", "U,ENC"}},
        {"lower-case u does not end the flags",
         ",5,S,T,N,P,300,CM,u,x\n",
         COMPLETE,
         {"", "5", "S", "T", "N", "P", "300", "CM,u,x"}},
        {"blank ends the flags",
         ",5,S,T,N,P,300,CM,XA more text\n",
         COMPLETE,
         {"", "5", "S", "T", "N", "P", "300", "CM,XA"}},
        {"0xFF ends the flags", ",5,S,T,N,P,300,CM\xFFXA\n", COMPLETE, {"", "5", "S", "T", "N", "P", "300", "CM"}},
        {"long field cut, next one after its comma",
         ",5," + LONG_40 + ",Town,N,P,300,CM\n",
         COMPLETE,
         {"", "5", FIRST_29, "Town", "N", "P", "300", "CM"}},
        {"long flags cut",
         ",5,S,T,N,P,300," + LONG_40 + "\n",
         COMPLETE,
         {"", "5", "S", "T", "N", "P", "300", FIRST_29}},
        {"last line without LF", "Hub,100,S,T,N,P,300,XA", COMPLETE, {"Hub", "100", "S", "T", "N", "P", "300", "XA"}},
        {"NUL ends the text", std::string(",5,S,T\0,N,P,300,\n", 17), SHORT, {"", "5", "S", "T"}},
        {"comma and U at the very end", ",5,S,T,N,P,300,XA,U", COMPLETE, {"", "5", "S", "T", "N", "P", "300", "XA"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.what);
        NodelistFields fields;
        fields.texts.fill("stale");
        EXPECT_EQ(split_nodelist_line(c.line, fields), c.result);
        EXPECT_EQ(as_texts(fields), c.texts);
        // The walks' split: the same answer and fields, no flags.
        Texts without_flags = c.texts;
        without_flags[FIELD_FLAGS].clear();
        fields.texts.fill("stale");
        EXPECT_EQ(split_nodelist_entry(c.line, fields), c.result);
        EXPECT_EQ(as_texts(fields), without_flags);
    }
}

// A long line is cut at 254 characters and the rest of it passed over: it
// is never taken for a nodelist line of its own.
TEST(ReadTextLine, CutsLongLinesAt254) {
    test::TempDir dir;
    std::string long_line(300, 'x');
    test::write_file(dir.file("seg"), long_line + "\r\n,1,S\r\n\x1A;after the end\r\n");
    auto file = test::open_real_text_file(dir.file("seg"));
    ASSERT_NE(file, nullptr);
    std::vector<std::string> lines;
    std::string_view line;
    std::string spill;
    while (read_text_line(*file, line, spill)) {
        lines.push_back(std::string(line));
    }
    EXPECT_EQ(lines, (std::vector<std::string>{std::string(254, 'x'), ",1,S"}));
}

// Made-up nodelist text: lines of fields of a few characters, with the
// bytes that end fields and lines, CR LF and lone CRs, Ctrl-Z, and now and
// then a line far past the 254 characters kept.
std::string made_up_segment(std::uint32_t seed, std::size_t lines) {
    static const std::string pieces[] = {
        ",", ",", ",", "Host", "Zone", "12", "A_B", " ", "\xFF", "Pvt", "300", "CM,XA", ";", "\r\n", "\n", "\r", "\t",
        "U,x", std::string(1, '\0'),
    };
    std::string text;
    for (std::size_t line = 0; line < lines; ++line) {
        seed = seed * 1103515245u + 12345u;
        const std::uint32_t roll = (seed >> 16) % 64;
        const std::size_t line_start = text.size();
        if (roll == 0) {
            text += std::string(240 + seed % 30, 'x');  // on both sides of the cut
        } else if (roll == 1) {
            text += ";A comment";
        } else {
            text += ",5,Some_System,Town,Zive_Vever,1-555-0100,9600,CM,XA,V34,IBN";
        }
        for (std::uint32_t i = roll % 5; i > 0; --i) {  // a few bytes of trouble, anywhere in it
            seed = seed * 1103515245u + 12345u;
            const std::size_t at = line_start + (seed >> 8) % (text.size() - line_start + 1);
            text.insert(at, pieces[(seed >> 20) % std::size(pieces)]);
        }
        text += (roll % 3 == 0) ? "\r\n" : "\n";
    }
    if (seed % 2 == 0) {
        text += ",7,S,T,N,P,300,XA";  // a last line without its LF
    }
    if (seed % 3 == 0) {
        // The end of the text, in one of its last lines.
        text.insert(text.end() - static_cast<std::ptrdiff_t>(seed % 3000), '\x1A');
    }
    return text;
}

// The reading of a line and its split in one scan gives what the reading
// and then the split give, for every line and wherever the buffer's end
// and the reads' ends fall.
TEST(ReadNodelistEntry, ReadsAndSplitsAsTheReadAndThenTheSplitDo) {
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
        const std::string bytes = made_up_segment(seed, 700);
        for (std::size_t most : std::vector<std::size_t>{0, 1, 37, 255, 8191}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " per read " << most);
            test::FakeFileSystem files;
            files.add_file("one", bytes);
            files.add_file("other", bytes);
            files.set_reads("one", {most, 0, std::nullopt});
            files.set_reads("other", {most, 0, std::nullopt});
            std::unique_ptr<TextFile> fused = open_text_file(files, "one").file;
            std::unique_ptr<TextFile> apart = open_text_file(files, "other").file;
            ASSERT_TRUE(fused && apart);
            std::string fused_spill;
            std::string apart_spill;
            std::string_view fused_line;
            std::string_view apart_line;
            NodelistFields fused_fields;
            NodelistFields apart_fields;
            NodelistSplit split = NodelistSplit::complete;
            int lines = 0;
            for (;;) {
                fused_fields.texts.fill("stale");
                const bool got = read_nodelist_entry(*fused, fused_line, fused_spill, fused_fields, split);
                ASSERT_EQ(got, read_text_line(*apart, apart_line, apart_spill)) << "line " << lines;
                if (!got) {
                    break;
                }
                ++lines;
                ASSERT_EQ(fused_line, apart_line) << "line " << lines;
                if (!fused_line.empty() && fused_line[0] == ';') {
                    continue;  // the walks split no comment line
                }
                ASSERT_EQ(split, split_nodelist_entry(apart_line, apart_fields)) << "line " << lines;
                ASSERT_EQ(as_texts(fused_fields), as_texts(apart_fields)) << "line " << lines;
                ASSERT_EQ(fused->tell(), apart->tell()) << "line " << lines;
            }
            EXPECT_GT(lines, 600);  // not all of them ended by a Ctrl-Z
        }
    }
}

}  // namespace
}  // namespace tallyrun
