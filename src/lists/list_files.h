#pragma once

#include <string>
#include <string_view>

namespace tallyrun {

struct RunState;

inline constexpr const char* LIST_WILDCARD_EXT = ".???";
inline constexpr int MAX_LIST_AGE_DAYS = 8;

// Resolves a list setting (file, directory or base name) to the newest file
// of its series, writes that path back into the setting and returns it.
// Raises error_code (fatal) when nothing is found.
std::string find_list_file(RunState& run, std::string& setting, std::string_view base_name,
                           std::string_view extension, int error_code);

// Resolves settings.nodelist_name, then answers whether the segment is
// older than MAX_LIST_AGE_DAYS days. Errors 17 and 14 are fatal.
bool nodelist_is_old(RunState& run);

}  // namespace tallyrun
