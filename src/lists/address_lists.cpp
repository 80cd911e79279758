#include "lists/address_lists.h"

#include <algorithm>

namespace tallyrun {

bool AddressList::append(const NodeAddress& entry) {
    if (count >= ADDRESS_LIST_MAX) {
        return false;
    }
    entries[count++] = entry;
    return true;
}

bool AddressList::contains(std::uint16_t zone, std::uint16_t net, std::uint16_t node) const {
    for (std::size_t i = 0; i < count; ++i) {
        const NodeAddress& e = entries[i];
        if (e.zone == zone && e.net == net && e.node == node) {
            return true;
        }
    }
    return false;
}

void AddressList::sort() {
    std::sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(count),
              [](const NodeAddress& a, const NodeAddress& b) {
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
