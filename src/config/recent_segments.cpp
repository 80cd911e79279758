#include "config/recent_segments.h"

#include <array>

#include "common/ascii.h"
#include "common/format.h"
#include "common/number_text.h"
#include "common/reporter.h"
#include "lists/address_lists.h"
#include "platform/directory_search.h"
#include "platform/dos_file_name.h"
#include "platform/dos_path.h"
#include "platform/kept_listing.h"

namespace tallyrun {
namespace {

constexpr std::array<int, 12> MONTH_LENGTHS = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Division and remainder that round towards minus infinity, so that years
// before 1980 continue the four-year blocks backwards.
int floor_div(int a, int b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }
int floor_mod(int a, int b) { return a - floor_div(a, b) * b; }

std::uint16_t day_number_of(const LocalTime& date) { return day_number(date.year - 1980, date.month, date.day); }

}  // namespace

std::uint16_t day_number(int year_from_1980, int month, int day) {
    int y = year_from_1980;
    long days = 1461L * floor_div(y, 4) + 365L * floor_mod(y, 4);
    if (floor_mod(y, 4) != 0) {
        days += 1;  // the leap day that opens each block of four years
    }
    for (int m = 1; m < month && m <= 12; ++m) {
        days += MONTH_LENGTHS[static_cast<std::size_t>(m - 1)];
    }
    days += day - 1;
    if (floor_mod(y, 4) == 0 && month > 2) {
        days += 1;
    }
    return static_cast<std::uint16_t>(static_cast<unsigned long>(days) & 0xFFFFu);
}

namespace {

// note_recent_segment() with the line of a file too old appended to
// old_files instead of reported.
void note_segment(const RecentScan& scan, const std::string& name, const LocalTime& modified, std::size_t field_start,
                  std::size_t field_length, std::uint16_t today, std::string& old_files) {
    if (field_length == 0 || field_start > name.size() || name.size() - field_start < field_length) {
        return;
    }
    std::uint32_t node = 0;
    for (std::size_t i = field_start; i < field_start + field_length; ++i) {
        char c = name[i];
        if (!is_decimal_digit(c)) {
            return;
        }
        node = node * 10u + static_cast<std::uint32_t>(c - '0');
        if (node > 0xFFFFu) {
            return;  // no node has such a number
        }
    }
    if (modified.month < 1 || modified.month > 12) {
        return;  // a date that cannot be aged: the node is mailed as usual
    }
    auto age = static_cast<std::int16_t>(static_cast<std::uint16_t>(today - day_number_of(modified)));
    std::int16_t limit = scan.max_age;
    if (limit == 0 || age < limit) {
        scan.recent_list.append({scan.own_zone, 0, static_cast<std::uint16_t>(node)});
    } else {
        // "Pointlist %s for node %u is %d days old.", put together without
        // a format pass: a large region has thousands of such files.
        old_files += "Pointlist ";
        old_files += name.c_str();  // as %s takes it
        old_files += " for node ";
        append_unsigned(old_files, node);
        old_files += " is ";
        append_zero_padded(old_files, age);
        old_files += " days old.\n";
    }
}

// Reports the lines of the files too old to count, gathered over the scan,
// and empties them. A large region has thousands, and the console holds
// lines back on a terminal only from the walk on: written one by one they
// made a run by hand a tenth slower. A log, where one is open, still gets
// each as a stamped line of its own.
void report_old_files(Reporter& reporter, std::string& old_files) {
    if (reporter.log_is_open()) {
        for (std::size_t start = 0; start < old_files.size();) {
            const std::size_t end = old_files.find('\n', start) + 1;
            reporter.report_line(std::string_view(old_files).substr(start, end - start), LEVEL_PROGRESS);
            start = end;
        }
    } else if (!old_files.empty()) {
        reporter.report_line(old_files, LEVEL_PROGRESS);
    }
    old_files.clear();
}

}  // namespace

void note_recent_segment(const RecentScan& scan, const std::string& name, const LocalTime& modified,
                         std::size_t field_start, std::size_t field_length, std::uint16_t today) {
    std::string old_file;
    note_segment(scan, name, modified, field_start, field_length, today, old_file);
    report_old_files(scan.reporter, old_file);
}

void scan_recent_segments(const RecentScan& scan, FileReader& files, Clock& clock, const std::string& pattern) {
    std::uint16_t today = day_number_of(clock.now_local());
    PathParts parts = split_path(pattern);
    std::string name = parts.name + parts.extension;
    std::size_t field_start = name.find('?');
    if (field_start == std::string::npos) {
        return;
    }
    std::size_t field_end = name.find_first_not_of('?', field_start);
    std::size_t field_length = (field_end == std::string::npos ? name.size() : field_end) - field_start;

    // The whole directory is listed, and kept for the walk, which looks its
    // nodes' files up there: a large one is then listed once for both.
    KeptListing own;
    KeptListing& kept = scan.kept_listing != nullptr ? *scan.kept_listing : own;
    const DirectoryListing& found = kept.list(files, clock, find_dos_file(files, parts.directory));
    // A directory that is there but cannot be read would leave every node
    // that sent its segment lately off the recent list, to be mailed as if
    // it had sent none. Only one that is not there holds no files.
    if (found.status == FileStatus::unreadable) {
        scan.reporter.fatal(ERROR_READING_NODELIST);
    }
    std::string old_files;
    RememberedZonedTime local_time;
    for (const DirectoryEntry& entry : found.entries) {
        if (!is_search_match(entry, name, UnknownKinds::kept)) {
            continue;
        }
        // A file whose date cannot be taken may be a recent one: passed
        // over, its node would be mailed as if it had sent none.
        if (entry.kind == FileKind::unknown) {
            report_old_files(scan.reporter, old_files);
            scan.reporter.fatal(ERROR_READING_NODELIST, format("%s%s cannot be looked at: its date is not known.",
                                                               parts.directory.c_str(), entry.name.c_str()));
        }
        note_segment(scan, entry.name, local_time.of(entry.modified).local, field_start, field_length, today, old_files);
    }
    report_old_files(scan.reporter, old_files);
}

}  // namespace tallyrun
