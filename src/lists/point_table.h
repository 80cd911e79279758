#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tallyrun {

inline constexpr std::size_t POINT_ENTRY_SIZE = 39;
inline constexpr std::size_t POINT_NAME_MAX = 29;
inline constexpr std::uint32_t POINT_MEMORY_RESERVE = 5000;
inline constexpr std::uint32_t POINT_TABLE_MIN = 2000;
inline constexpr std::uint32_t POINT_TABLE_MAX = 12000;

// One point of the pointlist; spaces of the name are held as underscores.
struct PointEntry {
    std::uint8_t flags = 0;
    char name[POINT_NAME_MAX + 1] = {};
    std::uint16_t zone = 0;
    std::uint16_t net = 0;
    std::uint16_t node = 0;
    std::uint16_t point = 0;
};

// The points of the pointlist and an index that puts them in address order.
struct PointTable {
    std::vector<PointEntry> records;  // capacity records, zeroed at creation
    std::size_t count = 0;            // records stored (kept by the run)
    std::array<std::uint16_t, POINT_TABLE_MAX> index{};
};

// How many records the table gets; capped is true when the room was larger
// than POINT_TABLE_MAX (the run announces that in a longer wording).
struct PointCapacity {
    std::uint32_t records = 0;
    bool capped = false;
};

// Capacity for the free bytes, or nothing when memory is short.
std::optional<PointCapacity> plan_point_capacity(std::uint32_t free_bytes);
// False when the records cannot be allocated.
bool create_point_table(PointTable& table, std::uint32_t capacity);
void put_point_name(PointEntry& entry, const char* text);
// buffer: at least POINT_NAME_MAX + 1 bytes.
void get_point_name(const PointEntry& entry, char* buffer);
int compare_points(const PointTable& table, std::uint16_t a, std::uint16_t b);
void sort_points(PointTable& table, std::size_t count);
const PointEntry& point_at(const PointTable& table, std::size_t position);
void release_point_table(PointTable& table);

}  // namespace tallyrun
