#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tallyrun {

inline constexpr std::size_t POINT_ENTRY_SIZE = 39;
inline constexpr std::size_t POINT_NAME_MAX = 29;
inline constexpr std::uint32_t POINT_MEMORY_RESERVE = 5000;
inline constexpr std::uint32_t POINT_TABLE_MIN = 2000;
inline constexpr std::uint32_t POINT_TABLE_MAX = 12000;

// One point of the pointlist; spaces of the name are held as underscores.
// The record has no gaps (39 bytes), so its fields are unaligned: read them
// by value; a non-const reference to a field does not compile.
#pragma pack(push, 1)
struct PointEntry {
    std::uint8_t flags = 0;  // always 0 for a stored point
    char name[POINT_NAME_MAX + 1] = {};
    std::uint16_t zone = 0;
    std::uint16_t net = 0;
    std::uint16_t node = 0;
    std::uint16_t point = 0;
};
#pragma pack(pop)
static_assert(sizeof(PointEntry) == POINT_ENTRY_SIZE, "a point record is 39 bytes without gaps");

// The points of the pointlist and an index that puts them in address order.
struct PointTable {
    std::vector<PointEntry> records;  // capacity records, zeroed at creation
    std::size_t count = 0;            // records stored (kept by the run)
    // Record numbers: position k holds k until sort_points puts them in order.
    std::array<std::uint16_t, POINT_TABLE_MAX> index{};
};

// How many records the table gets; capped is true when the room was larger
// than POINT_TABLE_MAX (the run announces that in a longer wording).
struct PointCapacity {
    std::uint32_t records = 0;
    bool capped = false;
};

// Room for (free_bytes - 5000) / 39 records, capped at POINT_TABLE_MAX;
// nothing when that is below POINT_TABLE_MIN (memory is short).
std::optional<PointCapacity> plan_point_capacity(std::uint32_t free_bytes);
// Allocates capacity zeroed records (count 0). False when the allocation
// fails or capacity exceeds POINT_TABLE_MAX; the table is then empty.
bool create_point_table(PointTable& table, std::uint32_t capacity);
// Copies at most POINT_NAME_MAX characters of the NUL-terminated text into
// the entry's name and ends it with a NUL.
void put_point_name(PointEntry& entry, const char* text);
// Copies the entry's name (at most POINT_NAME_MAX characters) and a NUL
// into buffer, which holds at least POINT_NAME_MAX + 1 bytes.
void get_point_name(const PointEntry& entry, char* buffer);
// -1, 0 or +1 for the records numbered a and b by zone, net, node, point,
// each compared as an unsigned number; name and flags take no part.
int compare_points(const PointTable& table, std::uint16_t a, std::uint16_t b);
// Puts index positions 0 to count - 1 in ascending address order; only the
// record numbers move. count is held to the records the table has.
void sort_points(PointTable& table, std::size_t count);
// The record that index position names; position < count.
const PointEntry& point_at(const PointTable& table, std::size_t position);
// Frees the records; the table is empty afterwards.
void release_point_table(PointTable& table);

}  // namespace tallyrun
