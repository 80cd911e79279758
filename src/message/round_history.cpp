/*
 * Turns the record of earlier runs into answers for a run about to mail. Every reader here opens
 * the record through find_dos_file and passes it through read_record_lines, which cuts the stream
 * into lines. The callbacks parse each line and gather what they need, so the file is never held
 * whole. A failed read drops the nodes gathered so far, except in read_round_record, whose
 * callback has already had its lines.
 */
#include "message/round_history.h"

#include <algorithm>
#include <optional>

#include "common/calendar.h"
#include "message/round_record.h"
#include "platform/dos_file_name.h"
#include "platform/file_system.h"

namespace tallyrun {
namespace {

constexpr std::size_t READ_PIECE = 8192;

using RunKey = std::pair<LocalTime, std::uint32_t>;

}  // namespace

// The view given to take points into piece or line, both of which are reused, so it holds only
// during the call. On a failed read, an unfinished line is not handed over.
bool read_record_lines(InputFile& file, const std::function<void(std::string_view)>& take) {
    char piece[READ_PIECE];
    std::string line;
    for (;;) {
        const long got = file.read(piece, sizeof piece);
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        // One scan for each line end, the bytes before it taken at once.
        const std::string_view bytes(piece, static_cast<std::size_t>(got));
        // A line cut by a read is carried over in line: reads of "ab" and "c\nd" give "abc" at the
        // LF, then keep "d" for the next read.
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t end = bytes.find('\n', at);
            const std::string_view part = bytes.substr(at, end == std::string_view::npos ? bytes.npos : end - at);
            at = end == std::string_view::npos ? bytes.size() : end + 1;
            if (line.empty() && end != std::string_view::npos) {
                // The whole line lies in the piece: taken where it is.
                take(part.substr(0, ROUND_LINE_MAX + 1));
                continue;
            }
            // Of a longer line than a run writes, one byte more than it
            // writes is kept: enough to tell it too long.
            line.append(part.substr(0, ROUND_LINE_MAX + 1 - line.size()));
            if (end == std::string_view::npos) {
                break;
            }
            take(line);
            line.clear();
        }
    }
    // The last line may lack its LF. After a final LF line is empty, so no extra empty line is
    // reported.
    if (!line.empty()) {
        take(line);
    }
    return true;
}

// The reading passed to take is overwritten by the next line, so a callback must copy what it
// wants to keep.
RecordReading read_round_record(FileReader& files, const std::string& path,
                                const std::function<void(const RoundLineReading&)>& take) {
    OpenedInput opened = files.open_for_reading(find_dos_file(files, path));
    if (opened.status == FileStatus::missing) {
        return RecordReading::missing;
    }
    if (opened.status != FileStatus::ok) {
        return RecordReading::unreadable;
    }
    // One reading for every line: its texts keep their room from line to line.
    RoundLineReading reading;
    const bool read = read_record_lines(*opened.file, [&](std::string_view text) {
        read_round_line(text, reading);
        take(reading);
    });
    return read ? RecordReading::read : RecordReading::unreadable;
}

std::int64_t seconds_between(const LocalTime& earlier, const LocalTime& later) {
    return calendar_seconds(later) - calendar_seconds(earlier);
}

std::map<NodeAddress, LocalTime> nodes_mailed_within(FileSystem& files, const std::string& record_path,
                                                     const LocalTime& now, std::int64_t window_seconds) {
    std::map<NodeAddress, LocalTime> mailed;
    OpenedInput opened = files.open_for_reading(find_dos_file(files, record_path));
    if (opened.status != FileStatus::ok) {
        return mailed;
    }
    const bool read = read_record_lines(*opened.file, [&](std::string_view text) {
        const std::optional<RoundLine> line = parse_round_line(text);
        if (!line) {
            return;
        }
        // Both ends count: with a window of 3600, a run started exactly an hour ago is kept, one
        // of 3601 seconds ago is not, and one after now has a negative age.
        const std::int64_t age = seconds_between(line->run_time, now);
        if (age < 0 || age > window_seconds) {
            return;
        }
        // emplace leaves an existing entry alone, so a later start is put in by hand; the result
        // does not depend on the order of the lines.
        auto [at, added] = mailed.emplace(line->node, line->run_time);
        if (!added && at->second < line->run_time) {
            at->second = line->run_time;
        }
    });
    if (!read) {
        mailed.clear();
    }
    return mailed;
}

StoppedRun run_to_resume(FileSystem& files, const std::string& record_path) {
    StoppedRun stopped;
    OpenedInput opened = files.open_for_reading(find_dos_file(files, record_path));
    if (opened.status != FileStatus::ok) {
        stopped.status = opened.status == FileStatus::missing ? StoppedRun::Status::missing
                                                              : StoppedRun::Status::unreadable;
        return stopped;
    }
    InputFile& file = *opened.file;

    // The runs in the order of their first lines, and which resumed one.
    std::vector<std::pair<RunKey, bool>> runs;
    // Maps a run to its place in runs. The index is taken before the push and runs grows only when
    // the key is new, so the two stay in step.
    std::map<RunKey, std::size_t> run_index;
    const bool read = read_record_lines(file, [&](std::string_view text) {
        const std::optional<RoundLine> line = parse_round_line(text);
        if (line && run_index.emplace(RunKey{line->run_time, line->run_id}, runs.size()).second) {
            runs.emplace_back(RunKey{line->run_time, line->run_id}, line->resumed);
        }
    });
    // The first pass left the file at its end; without the rewind the second would find no lines.
    if (!read || !file.seek(0)) {
        stopped.status = StoppedRun::Status::unreadable;
        return stopped;
    }
    // Also the case when no line parses. The index of the last run below needs at least one.
    if (runs.empty()) {
        stopped.status = StoppedRun::Status::empty;
        return stopped;
    }
    std::vector<bool> chosen(runs.size(), false);
    std::size_t first = runs.size() - 1;
    chosen[first] = true;
    // With runs A (mail), B (resume) and C (resume), the walk goes from C to A and chooses all
    // three; had C not resumed, only C would be chosen.
    while (runs[first].second && first > 0) {
        --first;
        chosen[first] = true;
    }
    stopped.run_time = runs[first].first.first;
    stopped.run_id = runs[first].first.second;

    const bool read_again = read_record_lines(file, [&](std::string_view text) {
        const std::optional<RoundLine> line = parse_round_line(text);
        if (!line) {
            return;
        }
        // A run that appended meanwhile is none of those chosen.
        const auto run = run_index.find(RunKey{line->run_time, line->run_id});
        if (run != run_index.end() && chosen[run->second]) {
            stopped.mailed.push_back(line->node);
        }
    });
    // The run's time and number stay set here, so status must be checked first.
    if (!read_again) {
        stopped.status = StoppedRun::Status::unreadable;
        stopped.mailed.clear();
        return stopped;
    }
    // std::unique drops only neighbouring duplicates, hence the sort before it.
    std::sort(stopped.mailed.begin(), stopped.mailed.end());
    stopped.mailed.erase(std::unique(stopped.mailed.begin(), stopped.mailed.end()), stopped.mailed.end());
    stopped.status = StoppedRun::Status::found;
    return stopped;
}

}  // namespace tallyrun
