/*
 * Checks the order of node addresses and the lookups that rest on it. A list answers in two ways,
 * entry by entry or by halves over the keys that sort() makes, and the tests ask the same
 * questions before and after sorting, adding and completing to show that the answers agree. The
 * include nets are tested apart, as their slots end at the first 0.
 */
#include "lists/address_lists.h"

#include <gtest/gtest.h>

namespace tallyrun {
namespace {

// Turns an ordering into -1, 0 or 1, so that the reversed comparison can be checked by negating
// the expected number.
int sign_of(std::strong_ordering order) { return order < 0 ? -1 : (order > 0 ? 1 : 0); }

TEST(AddressLists, AddressesOrderByZoneNetNodeUnsigned) {
    struct Case {
        NodeAddress a, b;
        int expected;
    } cases[] = {
        {{2, 512, 1}, {2, 512, 1}, 0},  {{1, 999, 999}, {2, 1, 1}, -1},    {{2, 513, 1}, {2, 512, 999}, 1},
        {{2, 512, 1}, {2, 512, 2}, -1}, {{2, 512, 65535}, {2, 512, 1}, 1},  // unsigned: 65535 is the largest
        {{0, 0, 5}, {1, 1, 1}, -1},                                         // zone 0 before every zone
        {{2, 0, 5}, {2, 1, 1}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sign_of(c.a <=> c.b), c.expected);
        EXPECT_EQ(sign_of(c.b <=> c.a), -c.expected);
    }
}

TEST(AddressLists, LookupsMatchAllThreeNumbersExactly) {
    ExcludeList excluded;
    EXPECT_FALSE(is_excluded(excluded, {0, 0, 0}));  // an empty list matches nothing
    excluded.append({2, 512, 0});
    excluded.append({2, 512, 7});
    excluded.append({2, 512, 7});  // duplicates change no answer
    struct Case {
        std::uint16_t zone, net, node;
        bool expected;
    } cases[] = {
        {2, 512, 0, true},  {2, 512, 7, true},  {2, 512, 1, false},  // node 0 is the host alone
        {1, 512, 7, false}, {2, 513, 7, false}, {2, 512, 65535, false},
    };
    // The same answers from the list as given and, once sorted, searched
    // by halves; an entry added after the sort is found as well.
    for (bool sorted : {false, true}) {
        if (sorted) {
            excluded.append({1, 512, 9});
            // From here the lookups use the keys, with the duplicate of node 7 among them.
            excluded.sort();
        }
        for (const Case& c : cases) {
            EXPECT_EQ(is_excluded(excluded, {c.zone, c.net, c.node}), c.expected)
                << c.zone << ":" << c.net << "/" << c.node << (sorted ? " sorted" : "");
        }
        // The entry is added only in the second round, so the first must not find it.
        EXPECT_EQ(is_excluded(excluded, {1, 512, 9}), sorted);
    }
    // The append drops the keys, so the lookup goes through the entries again.
    excluded.append({1, 1, 1});
    EXPECT_TRUE(is_excluded(excluded, {1, 1, 1}));
    // Completed after a sort, an entry may stand out of order.
    ExcludeList completed;
    completed.append({0, 0, 9});
    completed.append({2, 512, 7});
    completed.sort();
    // The first entry becomes 2:512/9 and now stands before 2:512/7. The old keys end at 2:512/7,
    // so with them node 9 would be missed.
    completed.complete({2, 512, 0});
    EXPECT_TRUE(is_excluded(completed, {2, 512, 7}));
    EXPECT_TRUE(is_excluded(completed, {2, 512, 9}));
    completed.sort();
    completed.complete({2, 512, 0});  // nothing left to complete
    EXPECT_TRUE(is_excluded(completed, {2, 512, 7}));
    EXPECT_TRUE(is_excluded(completed, {2, 512, 9}));
    EXPECT_FALSE(is_excluded(completed, {2, 512, 8}));

    RecentList recent;
    recent.append({2, 512, 7});
    EXPECT_TRUE(is_recent(recent, {2, 512, 7}));
    EXPECT_FALSE(is_recent(recent, {2, 512, 0}));
}

TEST(AddressLists, The501stEntryIsKept) {
    RecentList list;
    for (std::uint16_t node = 1; node <= 501; ++node) {
        list.append({1, 1, node});
    }
    EXPECT_EQ(list.count(), 501u);
    EXPECT_TRUE(is_recent(list, {1, 1, 500}));
    EXPECT_TRUE(is_recent(list, {1, 1, 501}));
    EXPECT_FALSE(is_recent(list, {1, 1, 502}));
}

TEST(AddressLists, IncludeNetsEndAtTheFirstZeroSlot) {
    IncludeNets nets;
    EXPECT_FALSE(is_included_net(nets, 0));
    nets.slots[0] = 512;
    nets.slots[1] = 513;
    // Slot 2 stays 0, so the search ends there and never reaches 514.
    nets.slots[3] = 514;
    EXPECT_TRUE(is_included_net(nets, 512));
    EXPECT_TRUE(is_included_net(nets, 513));
    EXPECT_FALSE(is_included_net(nets, 514));
    EXPECT_FALSE(is_included_net(nets, 0));

    for (std::size_t k = 0; k < INCLUDE_NETS_MAX; ++k) {
        // Fills the slots with 1000 to 1099, leaving no 0 to end the search early.
        nets.slots[k] = static_cast<std::uint16_t>(1000 + k);
    }
    EXPECT_TRUE(is_included_net(nets, 1099));  // the 100th slot is looked at
    EXPECT_FALSE(is_included_net(nets, 1100));
}

TEST(AddressLists, SortPutsZoneAndNetZeroFirst) {
    ExcludeList list;
    list.append({2, 513, 1});
    list.append({2, 0, 9});
    list.append({0, 0, 5});
    list.append({1, 234, 3});
    list.append({1, 234, 1});
    list.sort();
    // Net 0 sorts as a plain number, so 2:0/9 comes before 2:513/1 as long as complete() has not
    // filled it in.
    const NodeAddress expected[] = {{0, 0, 5}, {1, 234, 1}, {1, 234, 3}, {2, 0, 9}, {2, 513, 1}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(list.entries[i], expected[i]) << i;
    }
}

}  // namespace
}  // namespace tallyrun
