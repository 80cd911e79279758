#include "lists/point_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

namespace tallyrun {
namespace {

// The offsets pin the layout: one byte of flags, 30 of name from 1 to 30, then four numbers of two
// bytes at 31, 33, 35 and 37, which end at 39.
static_assert(offsetof(PointEntry, name) == 1);
static_assert(offsetof(PointEntry, zone) == 31);
static_assert(offsetof(PointEntry, point) == 37);

TEST(PlanPointCapacity, KeepsTheReserveAndTheLimits) {
    constexpr std::uint32_t reserve = POINT_MEMORY_RESERVE;
    struct Case {
        std::uint32_t free_bytes;
        bool fits;
        std::uint32_t records;
        bool capped;
    } cases[] = {
        {reserve + 2000 * 39, true, 2000, false},
        {reserve + 2000 * 39 - 1, false, 0, false},
        {reserve + 3000 * 39 + 38, true, 3000, false},  // integer division
        {reserve + 12000 * 39, true, 12000, false},
        {reserve + 12001 * 39, true, 12000, true},
        {0xFFFFFFFFu, true, 12000, true},
        {reserve - 1, false, 0, false},  // less than the reserve: no room, no wrap
        {0, false, 0, false},
    };
    for (const Case& c : cases) {
        std::optional<PointCapacity> planned = plan_point_capacity(c.free_bytes);
        // ASSERT rather than EXPECT, since the lines below read through the optional and must not
        // run when it is unexpectedly empty.
        ASSERT_EQ(planned.has_value(), c.fits) << c.free_bytes;
        if (c.fits) {
            EXPECT_EQ(planned->records, c.records) << c.free_bytes;
            EXPECT_EQ(planned->capped, c.capped) << c.free_bytes;
        }
    }
}

TEST(CreatePointTable, GivesZeroedRecordsUpToTheIndexSize) {
    PointTable table;
    ASSERT_TRUE(create_point_table(table, 2000));
    ASSERT_EQ(table.records.size(), 2000u);
    EXPECT_EQ(table.records[1999].point, 0);
    EXPECT_EQ(table.records[1999].name[0], '\0');

    // The table still holds 2000 records here, so the check after this shows that a refused
    // capacity drops them too.
    EXPECT_FALSE(create_point_table(table, POINT_TABLE_MAX + 1));
    EXPECT_TRUE(table.records.empty());

    ASSERT_TRUE(create_point_table(table, POINT_TABLE_MAX));
    release_point_table(table);
    EXPECT_TRUE(table.records.empty());
    EXPECT_EQ(table.count, 0u);
}

TEST(PointName, KeepsAtMost29Characters) {
    struct Case {
        std::string text;
        std::string kept;
    } cases[] = {
        {"", ""},
        {"Rizad,_Zive_", "Rizad,_Zive_"},
        {std::string(29, 'a'), std::string(29, 'a')},
        {std::string(29, 'a') + "bcd", std::string(29, 'a')},
    };
    for (const Case& c : cases) {
        PointEntry entry;
        // The filler would show up after the text if put_point_name left out the closing NUL.
        std::fill(std::begin(entry.name), std::end(entry.name), 'x');
        put_point_name(entry, c.text.c_str());
        char buffer[POINT_NAME_MAX + 1];
        get_point_name(entry, buffer);
        EXPECT_EQ(std::string(buffer), c.kept) << c.text;
    }
    // A name field without its NUL (never stored so, but read safely).
    PointEntry entry;
    // All 30 bytes are filled, so only the length limit can stop the copy, after 29 characters.
    std::fill(std::begin(entry.name), std::end(entry.name), 'y');
    char buffer[POINT_NAME_MAX + 1];
    get_point_name(entry, buffer);
    EXPECT_EQ(std::string(buffer), std::string(29, 'y'));
}

class SortPointsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(create_point_table(table, POINT_TABLE_MIN)); }

    // Uses count as the number of the new record and as its index position, so count may rise only
    // at the end. The letter names the record by its order of adding, A for record 0; the zeroed
    // bytes behind it end the string.
    void add(std::uint16_t zone, std::uint16_t net, std::uint16_t node, std::uint16_t point) {
        PointEntry& entry = table.records[table.count];
        entry.zone = zone;
        entry.net = net;
        entry.node = node;
        entry.point = point;
        entry.name[0] = static_cast<char>('A' + table.count);
        table.index[table.count] = static_cast<std::uint16_t>(table.count);
        ++table.count;
    }

    std::vector<std::string> sorted_names() {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < table.count; ++i) {
            names.emplace_back(point_at(table, i).name);
        }
        return names;
    }

    PointTable table;
};

TEST_F(SortPointsTest, OrdersByZoneNetNodePointAsUnsigned) {
    add(2, 512, 34, 40000);  // A: above 32767, still after 5
    add(2, 512, 34, 5);      // B
    add(1, 65535, 1, 1);     // C: the lower zone wins over any net
    add(2, 511, 900, 1);     // D
    add(2, 512, 33, 7);      // E
    add(2, 512, 34, 5);      // F: the same address as B, both stay
    add(65535, 1, 1, 1);     // G
    sort_points(table, table.count);

    std::vector<std::string> names = sorted_names();
    ASSERT_EQ(names.size(), 7u);
    EXPECT_EQ(names[0], "C");
    EXPECT_EQ(names[1], "D");
    EXPECT_EQ(names[2], "E");
    // B and F have equal addresses and the sort is not stable, so either order is right.
    EXPECT_TRUE((names[3] == "B" && names[4] == "F") || (names[3] == "F" && names[4] == "B"));
    EXPECT_EQ(names[5], "A");
    EXPECT_EQ(names[6], "G");
    // Only record numbers moved: record 0 is still the first one added.
    EXPECT_EQ(std::string(table.records[0].name), "A");
    EXPECT_EQ(compare_points(table, 1, 5), 0);
    // Record 0 has point 40000 and record 1 has point 5. Read as signed 16-bit numbers, 40000
    // would be negative and the result would turn round.
    EXPECT_EQ(compare_points(table, 0, 1), 1);
    EXPECT_EQ(compare_points(table, 2, 6), -1);
}

// A list in order stays so; one point out of place anywhere in it, even
// the first or the last, and it is sorted.
TEST_F(SortPointsTest, SortsAListInOrderSaveForOnePoint) {
    for (std::size_t out_of_place : {0, 8, 20, 39, 40, 41}) {  // 41: none
        SCOPED_TRACE(out_of_place);
        table.count = 0;
        for (std::uint16_t k = 0; k < 41; ++k) {
            // Node k + 1; the one out of place goes to node 0 or 50.
            const std::uint16_t node = k == out_of_place ? (k == 0 ? 50 : 0) : k + 1;
            add(2, 512, node, static_cast<std::uint16_t>(k == 40 ? 40000 : 1));
        }
        sort_points(table, table.count);
        for (std::size_t i = 1; i < table.count; ++i) {
            ASSERT_LT(point_at(table, i - 1).address(), point_at(table, i).address()) << i;
        }
    }
}

// Record 1 has the lower point number and moves ahead of record 0. Record 2 has the lowest address
// of the three, so it would come first if the sort reached past the two positions.
TEST_F(SortPointsTest, SortsOnlyThePositionsCounted) {
    add(2, 2, 2, 2);
    add(2, 2, 2, 1);
    add(1, 1, 1, 1);  // outside the count given to the sort
    sort_points(table, 2);
    EXPECT_EQ(table.index[0], 1);
    EXPECT_EQ(table.index[1], 0);
    EXPECT_EQ(table.index[2], 2);

    sort_points(table, 0);  // nothing to sort, nothing moves
    EXPECT_EQ(table.index[0], 1);
}

}  // namespace
}  // namespace tallyrun
