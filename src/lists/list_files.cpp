#include "lists/list_files.h"

#include <cstdint>
#include <vector>

#include "common/ascii.h"
#include "common/error_detail.h"
#include "common/format.h"
#include "common/reporter.h"
#include "platform/clock.h"
#include "platform/directory_search.h"
#include "platform/dos_file_name.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"

namespace tallyrun {
namespace {

bool is_directory(FileReader& files, const std::string& path) {
    PathInfo info = files.stat(path);
    return info.status == FileStatus::ok && info.entry.kind == FileKind::directory;
}

std::string extension_of(const std::string& file_name) { return split_path(file_name).extension; }

// Day number b is older than d when d is higher by less than half a year,
// or lower by more than half a year (it then belongs to the next year).
// Best day 0 stands for "none yet".
bool is_newer_day(int d, int b) {
    return b == 0 || (d > b && d - b < NEWER_WINDOW_DAYS) || (d < b && b - d > NEWER_WINDOW_DAYS);
}

// The search pattern of a list setting: without a file name the default
// series, a name without extension with any extension, a full name as it
// stands (it may hold wildcards).
std::string series_pattern(PathParts parts, std::string_view base_name, std::string_view extension) {
    if (parts.name.empty()) {
        parts.name = std::string(base_name);
        parts.extension = std::string(extension);
    } else if (parts.extension.empty()) {
        parts.extension = LIST_WILDCARD_EXT;
    }
    return join_path(parts);
}

}  // namespace

bool is_skipped_extension(std::string_view extension) {
    if (extension.size() != 4 || extension[0] != '.') {
        return false;
    }
    if (equal_ignoring_case(extension, ".BAK") || equal_ignoring_case(extension, ".BAT")) {
        return true;
    }
    char letter = upper_ascii(extension[1]);
    bool archive_letter =
        letter == 'A' || letter == 'J' || letter == 'L' || letter == 'R' || letter == 'S' || letter == 'Z';
    return archive_letter && is_decimal_digit(extension[2]) && is_decimal_digit(extension[3]);
}

std::optional<int> list_day_number(std::string_view extension) {
    if (extension.size() != 4 || extension[0] != '.' || !is_decimal_digit(extension[1]) ||
        !is_decimal_digit(extension[2]) || !is_decimal_digit(extension[3]) || extension[1] == '9') {
        return std::nullopt;
    }
    return (extension[1] - '0') * 100 + (extension[2] - '0') * 10 + (extension[3] - '0');
}

namespace {

// The newest list file among the matches, in the order the search gave
// them (the rules of find_newest_list).
bool choose_newest(const std::vector<DirectoryEntry>& matches, std::string& chosen) {
    if (matches.empty()) {
        return false;
    }
    std::size_t choice = 0;
    std::string previous_extension = extension_of(matches[0].name);
    int best_day = list_day_number(previous_extension).value_or(0);
    for (std::size_t i = 1; i < matches.size(); ++i) {
        std::string extension = extension_of(matches[i].name);
        if (is_skipped_extension(extension)) {
            continue;
        }
        if (is_skipped_extension(previous_extension)) {
            choice = i;
        }
        previous_extension = extension;
        std::optional<int> day = list_day_number(extension);
        if (day && is_newer_day(*day, best_day)) {
            choice = i;
            best_day = *day;
        }
    }
    if (equal_ignoring_case(extension_of(matches[choice].name), ".BAK")) {
        return false;
    }
    chosen = matches[choice].name;
    return true;
}

}  // namespace

bool find_newest_list(FileReader& files, const std::string& pattern, std::string& chosen) {
    return choose_newest(search_files(files, pattern).entries, chosen);
}

std::string find_list_file(FileReader& files, Reporter& reporter, std::string& setting, std::string_view base_name,
                           std::string_view extension, ErrorCode error_code) {
    PathParts parts = split_path(setting);
    std::vector<DirectoryEntry> matches = search_files(files, series_pattern(parts, base_name, extension)).entries;
    // A setting that names a directory without its trailing separator
    // ("n=lists") is taken as that directory, but only when it names no list
    // series: with files NL.??? beside a directory NL, n=NL is that series.
    if (matches.empty() && !setting.empty() && !is_path_separator(setting.back()) &&
        is_directory(files, find_dos_file(files, setting))) {
        parts = split_path(setting + PATH_SEPARATOR);
        matches = search_files(files, series_pattern(parts, base_name, extension)).entries;
    }

    std::string chosen;
    if (!choose_newest(matches, chosen)) {
        // Where it was looked for, so that a wrong directory or name in
        // the setting shows.
        reporter.fatal(error_code,
                       format("No file %s (letter case not counted)%s; option %s names the list, its directory or "
                              "its series.",
                              looked_for_text(series_pattern(parts, base_name, extension)).c_str(),
                              matches.empty() ? "" : " but a .BAK copy, which is never taken",
                              error_code == ERROR_NODELIST_NOT_FOUND ? "n=" : "p="));
    }
    setting = parts.directory + chosen;
    return setting;
}

bool nodelist_is_old(FileReader& files, Clock& clock, Reporter& reporter, std::string& nodelist_name,
                     long long* days_old) {
    std::string path =
        find_list_file(files, reporter, nodelist_name, "REGION28", LIST_WILDCARD_EXT, ERROR_NODELIST_NOT_FOUND);
    const std::string found = find_dos_file(files, path);
    OpenedInput opened = files.open_for_reading(found);
    if (opened.status != FileStatus::ok) {
        reporter.fatal(ERROR_READING_NODELIST, unreadable_file_text(found, opened.reason));
    }
    const std::int64_t changed = opened.file->info().modified;
    opened.file.reset();
    const std::int64_t age = clock.now_seconds() - changed;
    long long days = (age + AGE_ROUNDING_SECONDS) / SECONDS_PER_DAY;
    if (days_old != nullptr) {
        *days_old = days;
    }
    return days > MAX_LIST_AGE_DAYS;
}

}  // namespace tallyrun
