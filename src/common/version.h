/*
 * Supplies the version text and turns month numbers into fixed three-letter names.
 */
#pragma once

#include <array>
#include <string_view>

namespace tallyrun {

inline constexpr const char* VERSION_TEXT = "1.0c 2000-05-02";

// Index 0 stands for any month number outside 1 to 12.
inline constexpr std::array<const char*, 13> MONTH_NAMES = {"***", "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

inline const char* month_name(int month) {
    // The range is tested before the cast, as -1 would become a huge index; 0 and 13 give "***".
    return (month >= 1 && month <= 12) ? MONTH_NAMES[static_cast<std::size_t>(month)] : MONTH_NAMES[0];
}

}  // namespace tallyrun
