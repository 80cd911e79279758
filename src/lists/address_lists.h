#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/ftn_address.h"

namespace tallyrun {

inline constexpr std::size_t INCLUDE_NETS_MAX = 100;
// In the first include slot: "the own net", filled in after all options.
inline constexpr std::uint16_t OWN_NET_MARK = 0xFFFF;

// Zone, net and node in one number, in that order of significance: the
// numbers order as the addresses do.
constexpr std::uint64_t address_key(const NodeAddress& address) {
    return (std::uint64_t{address.zone} << 32) | (std::uint64_t{address.net} << 16) | address.node;
}

// A list of node addresses in the order they were given. It grows with
// every entry, so no setting is ever dropped; duplicates are allowed.
// The entries are changed only through append(), complete() and sort().
struct AddressList {
    std::vector<NodeAddress> entries;

    std::size_t count() const { return entries.size(); }
    void append(const NodeAddress& entry);
    // True when an entry is exactly this address; node 0 matches only
    // node 0 (the zone, region or host line itself).
    bool contains(const NodeAddress& address) const {
        // Keys for every entry (none for none): the list is as sort() left it.
        if (sorted_keys_.size() == entries.size()) {
            // Most nodes asked lie outside the list's range of addresses
            // (a recent list holds nodes of one net).
            const std::uint64_t key = address_key(address);
            return !sorted_keys_.empty() && key >= sorted_keys_.front() && key <= sorted_keys_.back() &&
                   std::binary_search(sorted_keys_.begin(), sorted_keys_.end(), key);
        }
        return std::find(entries.begin(), entries.end(), address) != entries.end();
    }
    // Gives the entries written without zone or net (zone 0, net 0) the
    // zone or the net of default_net (the address of a net, its node is
    // not looked at); before sort(), so that they take their places among
    // the entries that came whole.
    void complete(const NodeAddress& default_net);
    // Sorts the entries by address (for the report). From then on until
    // the next change contains() searches them by halves: both walks ask
    // for every node they select.
    void sort();

private:
    // The entries as numbers that order as the addresses do, made by
    // sort(); emptied by every change, after which contains() goes through
    // the entries one by one.
    std::vector<std::uint64_t> sorted_keys_;
};

// Nodes that get no message at all (option E).
struct ExcludeList : AddressList {};
// Nodes whose own point segment is recent (the recent form of option E).
struct RecentList : AddressList {};

// The nets whose nodes are queried: the slots up to the first 0, or all 100.
struct IncludeNets {
    std::array<std::uint16_t, INCLUDE_NETS_MAX> slots{};
};

inline bool is_excluded(const ExcludeList& list, const NodeAddress& node) { return list.contains(node); }
inline bool is_recent(const RecentList& list, const NodeAddress& node) { return list.contains(node); }
// The zone is not part of this test; the walks compare it with query_zone.
bool is_included_net(const IncludeNets& nets, std::uint16_t net);

}  // namespace tallyrun
