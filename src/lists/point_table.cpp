#include "lists/point_table.h"

#include <algorithm>
#include <new>

namespace tallyrun {

std::optional<PointCapacity> plan_point_capacity(std::uint32_t free_bytes) {
    constexpr std::uint32_t entry_size = POINT_ENTRY_SIZE;
    // The comparison comes first because the unsigned subtraction would wrap below the reserve.
    // 83000 free bytes leave 78000, room for 2000 records.
    const std::uint32_t room = free_bytes < POINT_MEMORY_RESERVE ? 0 : (free_bytes - POINT_MEMORY_RESERVE) / entry_size;
    if (room < POINT_TABLE_MIN) {
        return std::nullopt;
    }
    if (room > POINT_TABLE_MAX) {
        return PointCapacity{POINT_TABLE_MAX, true};
    }
    return PointCapacity{room, false};
}

bool create_point_table(PointTable& table, std::uint32_t capacity) {
    // Freed before the capacity is checked, so a refused request also empties the table.
    release_point_table(table);
    // The index has room for POINT_TABLE_MAX record numbers and no more.
    if (capacity > POINT_TABLE_MAX) {
        return false;
    }
    try {
        table.records.assign(capacity, PointEntry{});
    } catch (const std::bad_alloc&) {
        release_point_table(table);
        return false;
    }
    return true;
}

void put_point_name(PointEntry& entry, const char* text) {
    std::size_t length = 0;
    while (length < POINT_NAME_MAX && text[length] != '\0') {
        entry.name[length] = text[length];
        ++length;
    }
    entry.name[length] = '\0';
}

void get_point_name(const PointEntry& entry, char* buffer) {
    std::size_t length = 0;
    while (length < POINT_NAME_MAX && entry.name[length] != '\0') {
        buffer[length] = entry.name[length];
        ++length;
    }
    buffer[length] = '\0';
}

int compare_points(const PointTable& table, std::uint16_t a, std::uint16_t b) {
    const std::strong_ordering order = table.records[a].address() <=> table.records[b].address();
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void sort_points(PointTable& table, std::size_t count) {
    count = std::min(count, table.records.size());
    // The four numbers as one key, in the order compare_points() weighs
    // them: the same answer to every comparison, so the same order, at a
    // fraction of the cost of a sort's many comparisons.
    const auto key = [&table](std::uint16_t record) {
        const PointEntry& entry = table.records[record];
        return std::uint64_t{entry.zone} << 48 | std::uint64_t{entry.net} << 32 | std::uint64_t{entry.node} << 16 |
               std::uint64_t{entry.point};
    };
    // A list in address order already with no two points at one address
    // (as pointlists are kept) has that order as its only one: nothing to
    // move. Points that share an address keep whatever order the sort
    // gives them.
    const auto first = table.index.begin();
    const auto last = first + static_cast<std::ptrdiff_t>(count);
    if (std::adjacent_find(first, last, [&key](std::uint16_t a, std::uint16_t b) { return key(a) >= key(b); }) ==
        last) {
        return;
    }
    std::sort(first, last, [&key](std::uint16_t a, std::uint16_t b) { return key(a) < key(b); });
}

const PointEntry& point_at(const PointTable& table, std::size_t position) {
    return table.records[table.index[position]];
}

void release_point_table(PointTable& table) {
    table.records.clear();
    // clear alone would keep the memory allocated; shrink_to_fit asks for its return.
    table.records.shrink_to_fit();
    table.count = 0;
}

}  // namespace tallyrun
