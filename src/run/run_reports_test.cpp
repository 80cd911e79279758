/*
 * Compares the exact text of both reports, captured by a fake console, including where lines wrap
 * and how the next one begins.
 */
#include "run/run_reports.h"

#include <gtest/gtest.h>

#include "common/reporter.h"
#include "support/fakes.h"

namespace tallyrun {
namespace {

class RunReportsTest : public testing::Test {
protected:
    test::FakeConsole console;
    test::FakeClock clock;
    // Declared last because members are built in order and this one takes the two above.
    Reporter reporter{console, clock};
};

TEST_F(RunReportsTest, ListsShortPiecesWithinOneNet) {
    ExcludeList list;
    // Node 3 goes in before node 1, so the expected "1,3" depends on the sort.
    list.append({1, 234, 3});
    list.append({1, 234, 1});
    list.append({1, 235, 5});
    list.sort();
    report_address_list(reporter, list, "Excluded from mailing list are:", {2, 512, 0});
    EXPECT_EQ(console.text(), "Excluded from mailing list are: 1:234/1,3 1:235/5\n");
}

TEST_F(RunReportsTest, CompletesEntriesAndWrapsAtSixtyColumns) {
    ExcludeList list;
    list.append({0, 0, 5});
    for (std::uint16_t node = 100; node < 112; ++node) {
        list.append({2, 513, node});
    }
    list.sort();
    // The header and 2:512/5 take 39 columns, 2:513/100 makes 49, and three more nodes of four
    // columns each reach 61, which ends the line.
    report_address_list(reporter, list, "Excluded from mailing list are:", {2, 512, 0});
    // The line ends once it has reached 60 columns; the next begins with a
    // full address.
    EXPECT_EQ(console.text(),
              "Excluded from mailing list are: 2:512/5 2:513/100,101,102,103\n"
              " 2:513/104,105,106,107,108,109,110,111\n");
    EXPECT_EQ(list.entries[0], (NodeAddress{2, 512, 5}));
}

TEST_F(RunReportsTest, NoPointsSummaryForOneAndForManyNets) {
    IncludeNets nets;
    nets.slots[0] = 512;
    report_no_points_summary(reporter, 3, 2, nets);
    EXPECT_EQ(console.text(), "3 Nodes in net 2:512 queried that have no points.\n");

    console.clear();
    // Nets 1001 to 1013 follow 512. The text up to 2:512 has 50 columns and each net adds five:
    // 1002 makes exactly 60, so the break comes after 1003, at 65.
    for (std::size_t k = 1; k < 14; ++k) {
        nets.slots[k] = static_cast<std::uint16_t>(1000 + k);
    }
    report_no_points_summary(reporter, 40, 2, nets);
    EXPECT_EQ(console.text(),
              "40 Nodes that have no points queried in nets 2:512,1001,1002,1003\n"
              ",1004,1005,1006,1007,1008,1009,1010,1011,1012,1013\n");
}

}  // namespace
}  // namespace tallyrun
