#pragma once

// What the record of the rounds says of the runs before this one, for a
// run that is about to mail: which nodes were mailed lately (a second run
// is warned before it mails them again), and what a stopped run mailed
// (--resume mails the rest).

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ftn_address.h"
#include "platform/clock.h"

namespace tallyrun {

class FileReader;
class FileSystem;
class InputFile;
struct RoundLine;
struct RoundLineReading;

// Hands each line of the record (without its LF) to take, from where the
// file stands; of a line longer than any a run writes only its first
// ROUND_LINE_MAX + 1 bytes, so that it reads as none of the record's and
// the memory stays that of one line. False when a read fails.
bool read_record_lines(InputFile& file, const std::function<void(std::string_view)>& take);

// Reads the record at path (found whatever its letter case) in one pass,
// as a stream: take gets each line, one call a line of the file, as
// read_round_line reads it (no line, and where it is rejected, for one
// that does not read), so that a record of any length is read in the
// room of one line. missing: there is none; unreadable: it cannot be
// opened or a read fails (take may have had some lines by then).
enum class RecordReading { read, missing, unreadable };
RecordReading read_round_record(FileReader& files, const std::string& path,
                                const std::function<void(const RoundLineReading&)>& take);

// The seconds from one local time to a later one, by the calendar (a
// change of the clock for summer time is not seen); negative when `later`
// is the earlier.
std::int64_t seconds_between(const LocalTime& earlier, const LocalTime& later);

// Every node named by a line of the record whose run started at most
// window_seconds before now (and not after it), with the start of the
// latest such run. Empty when the record is missing or cannot be read:
// the run's own recording says so when it matters.
std::map<NodeAddress, LocalTime> nodes_mailed_within(FileSystem& files, const std::string& record_path,
                                                     const LocalTime& now, std::int64_t window_seconds);

// The run that --resume goes on from: the last run of the record and, when
// it resumed one itself, the runs before it back to the one first stopped.
struct StoppedRun {
    enum class Status { found, missing, unreadable, empty };
    Status status = Status::missing;
    LocalTime run_time;  // the start of the run first stopped
    std::uint32_t run_id = 0;
    std::vector<NodeAddress> mailed;  // every node their lines name, sorted, once each
};

// Reads the record (path found whatever its letter case) twice: first
// which runs there are, then the lines of those chosen. Lines that cannot be read are passed over.
StoppedRun run_to_resume(FileSystem& files, const std::string& record_path);

}  // namespace tallyrun
