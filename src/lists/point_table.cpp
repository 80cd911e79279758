#include "lists/point_table.h"

namespace tallyrun {

// Placeholder until the point table lands.
std::optional<PointCapacity> plan_point_capacity(std::uint32_t) { return std::nullopt; }
bool create_point_table(PointTable&, std::uint32_t) { return false; }
void put_point_name(PointEntry&, const char*) {}
void get_point_name(const PointEntry&, char* buffer) { buffer[0] = 0; }
int compare_points(const PointTable&, std::uint16_t, std::uint16_t) { return 0; }
void sort_points(PointTable&, std::size_t) {}
const PointEntry& point_at(const PointTable& table, std::size_t position) {
    return table.records[table.index[position]];
}
void release_point_table(PointTable& table) { table.records.clear(); }

}  // namespace tallyrun
