#pragma once

#include <array>
#include <cstddef>

namespace tallyrun {

// The months as the message header, the segment file date, the log header
// and the reading of an answer's date write them. Index 0 stands for any
// month number outside 1 to 12.
inline constexpr std::array<const char*, 13> MONTH_NAMES = {"***", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

inline const char* month_name(int month) {
    return (month >= 1 && month <= 12) ? MONTH_NAMES[static_cast<std::size_t>(month)] : MONTH_NAMES[0];
}

}  // namespace tallyrun
