#pragma once

#include <cstdint>
#include <string_view>

#include "lists/address_lists.h"

namespace tallyrun {

class Reporter;

// Reports the (sorted) list on lines of about 60 columns, the header first;
// entries of zone 0 or net 0 are completed on the way as
// AddressList::complete() does and keep the completed values.
void report_address_list(Reporter& reporter, AddressList& list, std::string_view header,
                         const NodeAddress& default_net);

// The summary line(s) of the nodes queried that have no points.
void report_no_points_summary(Reporter& reporter, int no_points_sent, std::uint16_t query_zone,
                              const IncludeNets& nets);

}  // namespace tallyrun
