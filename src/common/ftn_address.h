#pragma once

#include <compare>
#include <cstdint>

namespace tallyrun {

// The address of a node: the entry type of the exclusion and recent lists
// and the key by which nodes and points are matched. Addresses order by
// zone, then net, then node, each compared as an unsigned number.
struct NodeAddress {
    std::uint16_t zone = 0;
    std::uint16_t net = 0;
    std::uint16_t node = 0;

    friend auto operator<=>(const NodeAddress&, const NodeAddress&) = default;
};

// True when both nodes lie in one net of one zone.
constexpr bool same_net(const NodeAddress& a, const NodeAddress& b) { return a.zone == b.zone && a.net == b.net; }

// A full FTN address; every field is an unsigned 16-bit number, written
// "%u:%u/%u.%u", or "%u:%u/%u" for a node. Ordered as a node address, then
// by point.
struct FtnAddress {
    std::uint16_t zone = 0;
    std::uint16_t net = 0;
    std::uint16_t node = 0;
    std::uint16_t point = 0;

    // The node that the point belongs to (or the node itself, point 0).
    constexpr NodeAddress node_address() const { return {zone, net, node}; }

    friend auto operator<=>(const FtnAddress&, const FtnAddress&) = default;
};

}  // namespace tallyrun
