#include "lists/address_lists.h"

#include <algorithm>

namespace tallyrun {

void AddressList::append(const NodeAddress& entry) { entries.push_back(entry); }

bool AddressList::contains(const NodeAddress& address) const {
    return std::find(entries.begin(), entries.end(), address) != entries.end();
}

void AddressList::complete(const NodeAddress& default_net) {
    for (NodeAddress& entry : entries) {
        if (entry.zone == 0) {
            entry.zone = default_net.zone;
        }
        if (entry.net == 0) {
            entry.net = default_net.net;
        }
    }
}

void AddressList::sort() { std::sort(entries.begin(), entries.end()); }

bool is_excluded(const ExcludeList& list, const NodeAddress& node) { return list.contains(node); }

bool is_recent(const RecentList& list, const NodeAddress& node) { return list.contains(node); }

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
