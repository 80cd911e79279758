#include "walk/nodelist_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/text_file.h"
#include "support/real_text_file.h"
#include "support/temp_dir.h"

namespace tallyrun {
namespace {

using Texts = std::array<std::string, 8>;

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

}  // namespace
}  // namespace tallyrun
