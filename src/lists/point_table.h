#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/ftn_address.h"

namespace tallyrun {

inline constexpr std::size_t POINT_ENTRY_SIZE = 39;
inline constexpr std::size_t POINT_NAME_MAX = 29;
inline constexpr std::uint32_t POINT_MEMORY_RESERVE = 5000;
inline constexpr std::uint32_t POINT_TABLE_MIN = 2000;
inline constexpr std::uint32_t POINT_TABLE_MAX = 12000;

// A 16-bit unsigned number held in two bytes, low byte first. It needs no
// alignment, so a point record has no gaps; it reads and assigns like a
// std::uint16_t. printf-style formats need it converted: unsigned(value).
class Unaligned16 {
public:
    constexpr Unaligned16() = default;
    constexpr Unaligned16(std::uint16_t value)
        : bytes_{static_cast<std::uint8_t>(value & 0xFFu), static_cast<std::uint8_t>(value >> 8)} {}
    constexpr operator std::uint16_t() const { return static_cast<std::uint16_t>(bytes_[0] | (bytes_[1] << 8)); }

private:
    std::uint8_t bytes_[2] = {0, 0};
};

// One point of the pointlist, 39 bytes without gaps; spaces of the name are
// held as underscores.
struct PointEntry {
    std::uint8_t flags = 0;  // always 0 for a stored point
    char name[POINT_NAME_MAX + 1] = {};
    Unaligned16 zone;
    Unaligned16 net;
    Unaligned16 node;
    Unaligned16 point;

    FtnAddress address() const { return {zone, net, node, point}; }
    NodeAddress node_address() const { return {zone, net, node}; }
};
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
