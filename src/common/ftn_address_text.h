#pragma once

#include <optional>
#include <string_view>

#include "common/ftn_address.h"

namespace tallyrun {

// An address as other FTN software writes it in kludge lines and as the
// round record keeps it: "zone:net/node", with ".point" after it or not
// (point 0), and "@domain" after that or not (the domain is not kept).
// Each number is one to five digits, 0 to 65535; nothing else may stand
// in the text, so a cut or garbled address is never read as another one.
std::optional<FtnAddress> parse_ftn_address(std::string_view text);

}  // namespace tallyrun
