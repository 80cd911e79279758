#pragma once

#include <cstdint>

namespace tallyrun {

// A full FTN address; every field is an unsigned 16-bit number, written
// "%u:%u/%u.%u", or "%u:%u/%u" for a node.
struct FtnAddress {
    std::uint16_t zone = 0;
    std::uint16_t net = 0;
    std::uint16_t node = 0;
    std::uint16_t point = 0;

    friend bool operator==(const FtnAddress&, const FtnAddress&) = default;
};

// The address of a node: the entry type of the exclusion and recent lists.
struct NodeAddress {
    std::uint16_t zone = 0;
    std::uint16_t net = 0;
    std::uint16_t node = 0;
};

inline bool operator==(const NodeAddress& a, const NodeAddress& b) {
    return a.zone == b.zone && a.net == b.net && a.node == b.node;
}

}  // namespace tallyrun
