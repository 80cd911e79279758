/*
 * Compares whole composed report and point lines with the expected text, blanks included, so a
 * shift of one column fails.
 */
#include "walk/walk_common.h"

#include <gtest/gtest.h>

namespace tallyrun {
namespace {

TEST(ReportLine, FillsTheMessageAndAddressPartsToTheirColumns) {
    // "  2.MSG to:  Ann Ek" has 19 characters, so 21 blanks reach column 40; the four digits of
    // 1234 leave room for 20.
    struct Case {
        int number;
        const char* name;
        std::uint16_t zone, net, node;
        std::string line;
    } cases[] = {
        {2, "Ann Ek", 2, 2801, 5, "  2.MSG to:  Ann Ek" + std::string(21, ' ') + "(2:2801/5)" + std::string(7, ' ')},
        {1234, "Ann Ek", 2, 2801, 5,
         "1234.MSG to:  Ann Ek" + std::string(20, ' ') + "(2:2801/5)" + std::string(7, ' ')},
        // A part longer than its width is kept whole.
        {17, "Abcdefghij Klmnopqrst Uvwxyzabc", 65535, 65535, 65535,
         " 17.MSG to:  Abcdefghij Klmnopqrst Uvwxyzabc(65535:65535/65535)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compose_report_line(c.number, c.name, {c.zone, c.net, c.node}), c.line) << c.name;
    }
    // 40 for the message part plus 17 for the address part.
    EXPECT_EQ(compose_report_line(2, "Ann Ek", {2, 2801, 5}).size(), 57u);
}

TEST(PointLine, PutsTheAddressInColumn46) {
    EXPECT_EQ(compose_point_line("Ann_Ek_Home", {2, 2801, 5, 1}),
              "Ann Ek Home" + std::string(34, ' ') + "2:2801/5.1\r\n");
    // 29 characters and 16 blanks make 45; the five-digit point number then runs straight into the
    // line end, as nothing is filled after it.
    const std::string longest(29, 'x');
    EXPECT_EQ(compose_point_line(longest, {2, 2801, 5, 65535}), longest + std::string(16, ' ') + "2:2801/5.65535\r\n");
}

}  // namespace
}  // namespace tallyrun
