#include "common/utc_offset.h"

#include "common/number_text.h"

namespace tallyrun {

void append_utc_offset(std::string& out, int minutes_east) {
    // Widened first: the magnitude of the lowest int does not fit an int.
    long long minutes = minutes_east;
    if (minutes < 0) {
        out += '-';
        minutes = -minutes;
    }
    append_unsigned(out, static_cast<std::uint64_t>(minutes / 60), 2);
    append_unsigned(out, static_cast<std::uint64_t>(minutes % 60), 2);
}

}  // namespace tallyrun
