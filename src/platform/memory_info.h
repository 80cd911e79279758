#pragma once

#include <cstdint>

namespace tallyrun {

// The figure of free memory that sizes the point table.
class MemoryInfo {
public:
    virtual ~MemoryInfo() = default;
    // Bytes still free, capped at 0xFFFFFFFF.
    virtual std::uint32_t free_bytes() = 0;
};

// Reads the available physical memory of the machine. When the figure
// cannot be had it answers 0xFFFFFFFF: on this platform memory is not
// scarce, and the table is capped at its fixed maximum anyway.
class RealMemoryInfo final : public MemoryInfo {
public:
    std::uint32_t free_bytes() override;
};

}  // namespace tallyrun
