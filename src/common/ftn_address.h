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

// A full FTN address: the node and the point, each number unsigned 16-bit,
// written "%u:%u/%u.%u", or "%u:%u/%u" for a node. Ordered as a node
// address, then by point.
struct FtnAddress {
    constexpr FtnAddress() = default;
    constexpr FtnAddress(const NodeAddress& node, std::uint16_t point_number)
        : node_address(node), point(point_number) {}
    // The four numbers as the address is written.
    constexpr FtnAddress(std::uint16_t zone, std::uint16_t net, std::uint16_t node, std::uint16_t point_number)
        : node_address{zone, net, node}, point(point_number) {}

    // The node that the point belongs to (or the node itself, point 0).
    NodeAddress node_address;
    std::uint16_t point = 0;

    friend auto operator<=>(const FtnAddress&, const FtnAddress&) = default;
};

}  // namespace tallyrun
