#include "message/serial_store.h"

#include <algorithm>
#include <cinttypes>

#include "common/ascii.h"
#include "common/format.h"
#include "common/number_scan.h"
#include "common/number_text.h"
#include "common/reporter.h"
#include "message/round_record.h"
#include "platform/dos_file_name.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"
#include "platform/processes.h"

namespace tallyrun {
namespace {

// A state file longer than this is not one this program wrote.
constexpr std::size_t STATE_TEXT_MAX = 64;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::optional<std::uint32_t> parse_serial_text(std::string_view text) {
    while (!text.empty() && is_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_space(text.back())) {
        text.remove_suffix(1);
    }
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    }
    // Leading zeros beyond eight digits say nothing more.
    while (text.size() > 8 && text.front() == '0') {
        text.remove_prefix(1);
    }
    return parse_hex_digits(text, 1, 8);
}

std::string serial_text(std::uint32_t serial) {
    std::string text;
    append_serial_text(text, serial);
    return text;
}

void append_serial_text(std::string& out, std::uint32_t serial) {
    append_hex8(out, serial);
    out += '\n';
}

SerialStore::SerialStore(FileSystem& files, Processes& processes, Reporter& reporter, std::string path)
    : files_(files),
      processes_(processes),
      reporter_(reporter),
      path_(std::move(path)),
      shown_name_(file_name_of(path_)) {}

std::uint32_t SerialStore::take(std::uint32_t proposed) {
    switch (state_) {
        case State::unopened: return first_take(proposed);
        case State::passive: return proposed;
        case State::recording: break;
    }
    if (proposed <= last_) {
        // The proposals have wrapped round past the highest serial.
        warn(Warning::used_up);
        state_ = State::passive;
        return proposed;
    }
    if (proposed > reserved_) {
        return reserve(proposed);
    }
    last_ = proposed;
    return proposed;
}

void SerialStore::keep_in(const std::string& netmail_dir) {
    netmail_dir_ = netmail_dir;
    path_ = netmail_dir + SERIAL_FILE_NAME;
    shown_name_ = path_;
    earlier_path_ = EARLIER_SERIAL_FILE_NAME;
}

std::optional<std::uint32_t> SerialStore::above_floor(std::uint32_t proposed) const {
    if (!floor_.serial || *floor_.serial < proposed) {
        return proposed;
    }
    if (*floor_.serial == UINT32_MAX) {
        return std::nullopt;
    }
    return *floor_.serial + 1;
}

std::uint32_t SerialStore::first_take(std::uint32_t proposed) {
    path_ = find_dos_file(files_, path_);
    if (mode_ == Mode::read_write) {
        remove_abandoned_temporaries();
    }
    if (std::optional<std::uint32_t> raised = above_floor(proposed)) {
        proposed = *raised;
    } else {
        warn(Warning::used_up);
        state_ = State::passive;
        return proposed;
    }
    // A run of an earlier version kept its serials in the current
    // directory; this one starts above them.
    if (!earlier_path_.empty()) {
        const Reading earlier = read_earlier_state();
        std::optional<std::uint32_t> raised = above(earlier, proposed);
        if (!raised) {
            warn(Warning::used_up, &earlier_path_);
            state_ = State::passive;
            return proposed;
        }
        proposed = *raised;
    }
    if (mode_ == Mode::read_only) {
        // A file that is replaced only by a rename reads whole without the lock.
        state_ = State::passive;
        Reading reading = read_state();
        if (reading.kind == Reading::Kind::unreadable || reading.kind == Reading::Kind::no_serial) {
            warn(Warning::cannot_read);
            return proposed;
        }
        std::optional<std::uint32_t> serial = above(reading, proposed);
        if (!serial) {
            warn(Warning::used_up);
        }
        return serial.value_or(proposed);
    }
    state_ = State::recording;
    // Whether it was empty before the lock, which makes an empty file of
    // a missing one.
    found_empty_ = read_state().kind == Reading::Kind::empty;
    return reserve(proposed);
}

std::uint32_t SerialStore::take_without_lock(std::uint32_t proposed) {
    Reading reading = read_state();
    if (reading.kind == Reading::Kind::unreadable) {
        return not_used(proposed, "cannot be read");
    }
    if (!floor_.serial) {
        return not_used(proposed, "cannot be written");
    }
    warn(Warning::cannot_write);
    return above(reading, proposed).value_or(proposed);
}

std::uint32_t SerialStore::not_used(std::uint32_t proposed, const char* what) {
    state_ = State::passive;
    if (!floor_.serial) {
        const std::string directory = netmail_dir_.empty() ? split_path(path_).directory : netmail_dir_;
        reporter_.fatal_message_write(
            directory, 0,
            format("MSGID serials cannot be kept apart from those used before: %s %s (a link, FIFO or directory "
                   "in its place, or no permission), and neither %s nor the netmail directory shows a serial of "
                   "this address. Remove it, or make it a file this run can read and write, and run again.",
                   shown_name_.c_str(), what, ROUND_FILE_NAME));
    }
    if (!warned_) {
        warned_ = true;
        reporter_.report_line(format("Warning: %s %s; MSGID serials go on above %08" PRIx32 ", the highest of %s.\n",
                                     shown_name_.c_str(), what, *floor_.serial, floor_.source.c_str()),
                              LEVEL_ERROR);
    }
    return proposed;
}

void SerialStore::warn_repaired(const Reading& reading) {
    std::string found;
    switch (reading.kind) {
        case Reading::Kind::empty: found = "is empty"; break;
        case Reading::Kind::no_serial: found = "holds no serial"; break;
        case Reading::Kind::serial:
            if (!floor_.serial || reading.serial >= *floor_.serial) {
                return;
            }
            found = format("holds %08" PRIx32 ", below the serials used before", reading.serial);
            break;
        case Reading::Kind::nothing:
        case Reading::Kind::unreadable: return;
    }
    if (warned_) {
        return;
    }
    warned_ = true;
    const std::string above =
        floor_.serial ? format("above %08" PRIx32 ", the highest of %s", *floor_.serial, floor_.source.c_str())
                      : std::string("above the clock");
    reporter_.report_line(
        format("Warning: %s %s; it is written anew %s.\n", shown_name_.c_str(), found.c_str(), above.c_str()),
        LEVEL_ERROR);
}

void SerialStore::remove_abandoned_temporaries() {
    const PathParts parts = split_path(path_);
    const std::string prefix = temporary_name(0);  // up to and with the dot before the number
    const std::string stem = prefix.substr(0, prefix.size() - 1);
    const DirectoryListing listing = files_.list_names(parts.directory);
    for (const DirectoryEntry& entry : listing.entries) {
        const std::string& name = entry.name;
        if (entry.kind != FileKind::regular || name.size() <= stem.size() ||
            !equal_ignoring_case(std::string_view(name).substr(0, stem.size()), stem)) {
            continue;
        }
        const std::optional<std::uint64_t> id = parse_decimal_digits(std::string_view(name).substr(stem.size()), 1, 9);
        if (id && static_cast<int>(*id) != processes_.own_id() && !processes_.is_running(static_cast<int>(*id))) {
            files_.remove(parts.directory + name);
        }
    }
}

// Hidden: a dot before the name, unless it is hidden already; then a dot
// and the process number.
std::string SerialStore::temporary_name(int process_id) const {
    PathParts parts = split_path(path_);
    const std::string name = parts.name + parts.extension;
    return format("%s%s.%d", name.starts_with('.') ? "" : ".", name.c_str(), process_id);
}

std::uint32_t SerialStore::reserve(std::uint32_t proposed) {
    const bool first_block = !reserved_any_;
    std::unique_ptr<FileLock> lock = files_.lock_exclusive(path_, LOCK_PATIENCE);
    if (lock == nullptr) {
        state_ = State::passive;
        if (first_block) {
            return take_without_lock(proposed);
        }
        warn(Warning::cannot_write);
        return proposed;
    }
    Reading reading = read_state();
    if (first_block) {
        if (reading.kind == Reading::Kind::unreadable) {
            return not_used(proposed, "cannot be read");
        }
        if (reading.kind == Reading::Kind::empty && !found_empty_) {
            reading.kind = Reading::Kind::nothing;  // made by the lock
        }
    } else if (reading.kind == Reading::Kind::unreadable || reading.kind == Reading::Kind::no_serial) {
        // Whatever it holds is replaced by this run's record.
        warn(Warning::cannot_read);
    }
    std::optional<std::uint32_t> first = above(reading, proposed);
    if (!first) {
        warn(Warning::used_up);
        state_ = State::passive;
        return proposed;
    }
    const std::uint32_t end = *first + std::min<std::uint32_t>(next_block_ - 1, UINT32_MAX - *first);
    if (!write_state(end)) {
        if (first_block) {
            return not_used(*first, "cannot be written");
        }
        warn(Warning::cannot_write);
        state_ = State::passive;
        return *first;
    }
    if (first_block) {
        // What it held below what was used before is replaced now.
        warn_repaired(reading);
    }
    reserved_ = end;
    reserved_any_ = true;
    next_block_ = std::min(next_block_ * 2, LARGEST_BLOCK);
    last_ = *first;
    return *first;
}

void SerialStore::finish() {
    if (state_ != State::recording) {
        return;
    }
    state_ = State::unopened;
    const std::uint32_t recorded = reserved_;
    reserved_any_ = false;
    next_block_ = FIRST_BLOCK;
    if (last_ == recorded) {
        return;  // the block is used up: the file holds the last serial already
    }
    std::unique_ptr<FileLock> lock = files_.lock_exclusive(path_, LOCK_PATIENCE);
    if (lock == nullptr) {
        return;
    }
    // The file still holds this run's block end unless another run has
    // reserved since, above it; then it stays as it is. One that cannot be
    // read may hold such a block too: it is not lowered to this run's own.
    Reading reading = read_state();
    if (reading.kind == Reading::Kind::unreadable || reading.kind == Reading::Kind::no_serial) {
        warn(Warning::cannot_read);
        return;
    }
    const bool ours = reading.kind == Reading::Kind::serial && reading.serial == recorded;
    if (ours || reading.kind != Reading::Kind::serial || reading.serial < last_) {
        write_state(last_);
    }
}

std::optional<std::uint32_t> SerialStore::above(const Reading& reading, std::uint32_t proposed) {
    if (reading.kind != Reading::Kind::serial || reading.serial < proposed) {
        return proposed;
    }
    if (reading.serial == UINT32_MAX) {
        return std::nullopt;
    }
    return reading.serial + 1;
}

SerialStore::Reading SerialStore::read_state() { return read_file(path_, true); }

// Only a serial counts: an earlier version's file that cannot be read is
// not this version's to mend, and its serials lie far behind the clock by
// now unless a run of it has only just ended.
SerialStore::Reading SerialStore::read_earlier_state() {
    Reading reading = read_file(find_dos_file(files_, earlier_path_), false);
    if (reading.kind != Reading::Kind::serial) {
        reading.kind = Reading::Kind::nothing;
    }
    return reading;
}

SerialStore::Reading SerialStore::read_file(const std::string& path, bool own_file) {
    Reading reading;
    OpenedInput opened = own_file ? files_.open_own_file_for_reading(path) : files_.open_for_reading(path);
    if (opened.status == FileStatus::missing) {
        return reading;
    }
    reading.kind = Reading::Kind::unreadable;
    if (opened.status != FileStatus::ok) {
        return reading;
    }
    std::string text;
    char buffer[STATE_TEXT_MAX + 1];
    for (;;) {
        long got = opened.file->read(buffer, sizeof buffer);
        if (got < 0) {
            return reading;
        }
        if (got == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > STATE_TEXT_MAX) {
            reading.kind = Reading::Kind::no_serial;
            return reading;
        }
    }
    if (text.empty()) {
        reading.kind = Reading::Kind::empty;
        return reading;
    }
    reading.kind = Reading::Kind::no_serial;
    if (std::optional<std::uint32_t> serial = parse_serial_text(text)) {
        reading.kind = Reading::Kind::serial;
        reading.serial = *serial;
    }
    return reading;
}

// The new state goes into a hidden file of its own beside the old one and
// then replaces it by a rename, so that no run (nor a crash) ever finds
// half a state file. The process number keeps the temporary names of two
// runs apart; one of this name is a leftover of a killed run.
bool SerialStore::write_state(std::uint32_t serial) {
    const std::string directory = split_path(path_).directory;
    const std::string temporary = directory + temporary_name(processes_.own_id());
    CreateResult created = files_.create_new(temporary);
    if (created.status == CreateResult::Status::exists && files_.remove(temporary)) {
        created = files_.create_new(temporary);
    }
    if (created.file == nullptr) {
        return false;
    }
    const bool written = created.file->write(serial_text(serial)) && created.file->close();
    if (!written || !files_.rename_replacing(temporary, path_)) {
        files_.remove(temporary);
        return false;
    }
    // On the disk before a message with a serial of the block is
    // published: after a power failure the store is never found lower
    // than a serial that a message on the disk carries. The file alone is
    // forced, not the messages written so far, which the end of the run
    // forces all at once: a large run waits for the disk once, not once a
    // block. A disk that cannot say so fails the messages' own sync at the
    // end of the run, where it is reported.
    files_.sync_file_to_disk(path_);
    return true;
}

void SerialStore::warn(Warning warning, const std::string* file) {
    if (warned_) {
        return;
    }
    warned_ = true;
    const char* name = file != nullptr ? file->c_str() : shown_name_.c_str();
    switch (warning) {
        case Warning::cannot_read:
            reporter_.report_line(format("Warning: %s cannot be read; MSGID serials come from the clock.\n", name),
                                  LEVEL_ERROR);
            break;
        case Warning::cannot_write:
            reporter_.report_line(
                format("Warning: %s cannot be written; this run's MSGID serials are not recorded.\n", name),
                LEVEL_ERROR);
            break;
        case Warning::used_up:
            reporter_.report_line(
                format("Warning: %s holds the highest serial there is; MSGID serials come from the clock.\n", name),
                LEVEL_ERROR);
            break;
    }
}

}  // namespace tallyrun
