/*
 * Changes and sorts lists of node addresses while keeping the search keys in step with the
 * entries, and looks up nets in the include slots.
 */
#include "lists/address_lists.h"

#include <algorithm>

namespace tallyrun {

void AddressList::append(const NodeAddress& entry) {
    entries.push_back(entry);
    sorted_keys_.clear();
}

void AddressList::complete(const NodeAddress& default_net) {
    for (NodeAddress& entry : entries) {
        const NodeAddress before = entry;
        if (entry.zone == 0) {
            entry.zone = default_net.zone;
        }
        if (entry.net == 0) {
            entry.net = default_net.net;
        }
        // A list completed already (the report completes it once more
        // after the sort) stays in order.
        if (entry != before) {
            sorted_keys_.clear();
        }
    }
}

void AddressList::sort() {
    std::sort(entries.begin(), entries.end());
    // Cleared first, so that a repeated sort leaves one key per entry: contains() trusts the keys
    // when both counts agree.
    sorted_keys_.clear();
    for (const NodeAddress& entry : entries) {
        sorted_keys_.push_back(address_key(entry));
    }
}

bool is_included_net(const IncludeNets& nets, std::uint16_t net) {
    for (std::uint16_t slot : nets.slots) {
        // Tested before the comparison, so that net 0 never matches an unused slot.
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
