#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/error_codes.h"

namespace tallyrun {

class Clock;
class FileReader;
class Reporter;

inline constexpr const char* LIST_WILDCARD_EXT = ".???";
inline constexpr int MAX_LIST_AGE_DAYS = 8;
// Day numbers less than this far apart compare the plain way; further apart
// the lower one belongs to the next year.
inline constexpr int NEWER_WINDOW_DAYS = 183;
inline constexpr long long AGE_ROUNDING_SECONDS = 42200;
inline constexpr long long SECONDS_PER_DAY = 86400;

// Resolves a list setting (directory, base name or file pattern) through
// a search of the files to the newest file of its series, stores that path
// in the setting and returns it: the directory as spelled, the name as on
// disk. Fatal error_code when nothing is found.
std::string find_list_file(FileReader& files, Reporter& reporter, std::string& setting, std::string_view base_name,
                           std::string_view extension, ErrorCode error_code);

// Searches pattern (directory and DOS wildcard) and puts the name of the
// newest list file (name and extension only) into chosen. False when
// nothing matches or the choice is a .BAK file.
bool find_newest_list(FileReader& files, const std::string& pattern, std::string& chosen);

// True for ".BAK", ".BAT" and a letter A, J, L, R, S or Z followed by two
// digits, in any case (copies and archives of a list).
bool is_skipped_extension(std::string_view extension);

// The day number 0 to 899 of an extension of three digits (".123"), or
// nothing (".950", ".12", ".A23").
std::optional<int> list_day_number(std::string_view extension);

// Resolves the nodelist setting (error 17) in place, then answers whether
// the segment was last changed more than MAX_LIST_AGE_DAYS days before the
// clock's time, rounded: the time as the opened file gives it. Error 14
// (fatal) when the file cannot be opened (no regular file, or gone since
// the search).
// days_old, when given, gets the age in those whole days.
bool nodelist_is_old(FileReader& files, Clock& clock, Reporter& reporter, std::string& nodelist_name,
                     long long* days_old = nullptr);

}  // namespace tallyrun
