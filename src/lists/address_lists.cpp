#include "lists/address_lists.h"

#include <algorithm>

namespace tallyrun {

void AddressList::append(const NodeAddress& entry) { entries.push_back(entry); }

bool AddressList::contains(std::uint16_t zone, std::uint16_t net, std::uint16_t node) const {
    for (const NodeAddress& e : entries) {
        if (e.zone == zone && e.net == net && e.node == node) {
            return true;
        }
    }
    return false;
}

void AddressList::sort() {
    std::sort(entries.begin(), entries.end(), [](const NodeAddress& a, const NodeAddress& b) {
        return compare_node_addresses(a, b) < 0;
    });
}

int compare_node_addresses(const NodeAddress& a, const NodeAddress& b) {
    if (a.zone != b.zone) {
        return a.zone < b.zone ? -1 : 1;
    }
    if (a.net != b.net) {
        return a.net < b.net ? -1 : 1;
    }
    if (a.node != b.node) {
        return a.node < b.node ? -1 : 1;
    }
    return 0;
}

bool is_excluded(const ExcludeList& list, std::uint16_t zone, std::uint16_t net, std::uint16_t node) {
    return list.contains(zone, net, node);
}

bool is_recent(const RecentList& list, std::uint16_t zone, std::uint16_t net, std::uint16_t node) {
    return list.contains(zone, net, node);
}

bool is_included_net(const IncludeNets& nets, std::uint16_t net) {
    for (std::uint16_t slot : nets.slots) {
        if (slot == 0) {
            return false;
        }
        if (slot == net) {
            return true;
        }
    }
    return false;
}

}  // namespace tallyrun
