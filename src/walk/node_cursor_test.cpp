/*
 * Runs the cursor over small segments held in memory and compares what it yields with expected
 * text. The lines are built by entry(), joined into a file of the fake file system and read back
 * through a real NodeCursor, whose address, recipient and line kinds are checked together. One
 * test follows zone, net and node from line to line; the other follows the Down and Hold lines
 * into the ledger, first left out and then admitted.
 */
#include "walk/node_cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/format.h"
#include "support/fake_file_system.h"
#include "support/walk_fixture.h"
#include "walk/walk_ledger.h"

namespace tallyrun {
namespace {

// A segment in memory, its lines joined by CR LF, walked with walk zone 7.
struct CursorWalk {
    explicit CursorWalk(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) {
            text += line + "\r\n";
        }
        files.add_file("R.001", text);
        // A zone that no segment here names, so an address in zone 7 shows that no ZONE line has
        // been met yet.
        setup.settings.walk_zone = 7;
    }

    // Each entry the cursor yields, as "zone:net/node sysop" with the kinds
    // of line it was.
    std::vector<std::string> entries() {
        // Each call starts a new cursor at the first line, but the counters belong to setup, so
        // nodes_read adds up over calls.
        NodeCursor nodes(setup.walk(), "R.001");
        std::vector<std::string> result;
        while (nodes.next()) {
            const NodeAddress& at = nodes.address();
            const Recipient to = nodes.recipient();
            // The recipient is valid only until the next move, so its name is copied into the text
            // here.
            std::string text = format("%u:%u/%u %s", at.zone, at.net, at.node, std::string(to.name).c_str());
            EXPECT_EQ(to.address, at) << text;
            text += nodes.line().zone_line ? " zone" : "";
            text += nodes.line().net_line ? " net" : "";
            text += nodes.line().hub_line ? " hub" : "";
            text += nodes.coordinator() ? " coordinator" : "";
            result.push_back(text);
        }
        return result;
    }

    // The order matters: members are constructed as declared, and each of the next two is built
    // from the one before it.
    test::FakeFileSystem files;
    test::FakePlatform fake{files};
    test::WalkSetup setup{fake};
};

std::string entry(const std::string& keyword, const std::string& number, const std::string& sysop) {
    // Seven commas, so the fields up to the speed are complete; a shorter line would be a fatal
    // error. For the same reason sysop may hold no blank, only underscores.
    return keyword + "," + number + ",System,Town," + sysop + ",-Unpublished-,300,CM";
}

TEST(NodeCursor, TakesTheAddressThatEachEntryStandsFor) {
    // "0000012" is longer than five digits and takes the longer way through the number check, and
    // 65535 is the highest number accepted.
    CursorWalk walk({";A segment", entry("", "5", "Before_Zone"), entry("rEgIoN", "28", "Rex"), entry("", "1", "Ann"),
                     entry("Host", "2801", "Hal"), entry("Hub", "3", "Cy"), entry("Pvt", "4", "Di"),
                     entry("Point", "9", "Io"), entry("", "09", "After_Point"), entry("Down", "6", "Ed"),
                     entry("Zone", "3", "Zed"), entry("", "2", "Bo"), entry("zone", "1", "Zoe"),
                     entry("", "0", "Nil"), entry("", "65535", "Max"), entry("", "0000012", "Twelve"),
                     entry("Hosts", "8", "Ho"), entry("hOLD", "9", "Held")});
    EXPECT_EQ(walk.entries(), (std::vector<std::string>{
                                  "7:0/5 Before Zone",  // the walk zone until the first ZONE line
                                  "7:28/0 Rex net coordinator",
                                  "7:28/1 Ann",
                                  "7:2801/0 Hal net coordinator",
                                  "7:2801/3 Cy hub coordinator",
                                  "7:2801/4 Di",
                                  // Leading zeros are no other number.
                                  "7:2801/9 After Point",
                                  // A ZONE line is also the zone's own net.
                                  "3:3/0 Zed zone net coordinator",
                                  "3:3/2 Bo",
                                  "1:1/0 Zoe zone net coordinator",
                                  "1:1/0 Nil coordinator",
                                  "1:1/65535 Max",
                                  "1:1/12 Twelve",
                                  "1:1/8 Ho",  // no keyword: a node
                              }));
    // The 14 entries yielded, plus the Point, the Down and the Hold line.
    EXPECT_EQ(walk.setup.counters.nodes_read, 17);  // every line but the comment
}

TEST(NodeCursor, NotesTheDownAndHoldLinesItLeavesOutWithTheNodeTheyStandFor) {
    CursorWalk walk({entry("Host", "2801", "Hal"), entry("Down", "5", "Ed"), entry("", "1", "Ann"),
                     entry("hold", "6", "Fi"), entry("Point", "1", "Io"), entry("Zone", "3", "Zed"),
                     entry("DOWN", "3", "Same_As_Zone")});
    WalkLedger ledger;
    WalkContext context = walk.setup.walk();
    context.ledger = &ledger;
    // The entries the cursor yields, and what the ledger noted meanwhile.
    auto walk_through = [&] {
        // Emptied for each walk, so the second result holds no notes of the first.
        ledger = {};
        NodeCursor nodes(context, "R.001");
        int entries = 0;
        while (nodes.next()) {
            ++entries;
        }
        std::vector<std::string> noted;
        for (const LedgerEntry& e : ledger.entries()) {
            // Two words are enough, as the cursor itself notes only the outcomes for Down and Hold
            // lines.
            noted.push_back(format("%u:%u/%u %s", e.address.zone, e.address.net, e.address.node,
                                   e.outcome == NodeOutcome::down_left_out ? "down" : "hold"));
        }
        return std::make_pair(entries, noted);
    };
    // Hal, Ann and Zed are yielded. The last Down line comes after Zone 3, which also set the net
    // to 3, so it is noted as 3:3/3.
    EXPECT_EQ(walk_through(),
              std::make_pair(3, std::vector<std::string>{"7:2801/5 down", "7:2801/6 hold", "3:3/3 down"}));
    // Admitted, they are entries of the walk and nothing is noted.
    walk.setup.settings.include_down = true;
    // The context was made before these changes, so the second walk sees them only because it
    // refers to the settings of setup.
    walk.setup.settings.include_hold = true;
    // The three lines left out before now count, 3+3 = 6; the Point line is still skipped.
    EXPECT_EQ(walk_through(), std::make_pair(6, std::vector<std::string>{}));
}

}  // namespace
}  // namespace tallyrun
