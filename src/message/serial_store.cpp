#include "message/serial_store.h"

#include <algorithm>
#include <cinttypes>

#include "common/ascii.h"
#include "common/format.h"
#include "common/number_text.h"
#include "common/reporter.h"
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
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : text) {
        int digit = hex_digit_value(c);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > UINT32_MAX) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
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
    path_ = netmail_dir + SERIAL_FILE_NAME;
    shown_name_ = path_;
    earlier_path_ = EARLIER_SERIAL_FILE_NAME;
}

std::uint32_t SerialStore::first_take(std::uint32_t proposed) {
    path_ = find_dos_file(files_, path_);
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
        if (reading.kind == Reading::Kind::unreadable) {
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
    return reserve(proposed);
}

std::uint32_t SerialStore::take_without_lock(std::uint32_t proposed) {
    Reading reading = read_state();
    if (reading.kind == Reading::Kind::unreadable) {
        warn(Warning::cannot_read);
        return proposed;
    }
    warn(Warning::cannot_write);
    return above(reading, proposed).value_or(proposed);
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
    if (reading.kind == Reading::Kind::unreadable) {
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
        warn(Warning::cannot_write);
        state_ = State::passive;
        return *first;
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
    if (reading.kind == Reading::Kind::unreadable) {
        warn(Warning::cannot_read);
        return;
    }
    const bool ours = reading.kind == Reading::Kind::serial && reading.serial == recorded;
    if (ours || reading.kind == Reading::Kind::nothing || reading.serial < last_) {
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
    if (reading.kind == Reading::Kind::unreadable) {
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
            return reading;
        }
    }
    if (text.empty()) {
        // Made for the lock by a run that wrote nothing into it: no serial yet.
        reading.kind = Reading::Kind::nothing;
        return reading;
    }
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
    // Hidden: a dot before the name, unless it is hidden already.
    PathParts parts = split_path(path_);
    const std::string name = parts.name + parts.extension;
    const std::string temporary =
        parts.directory + format("%s%s.%d", name.starts_with('.') ? "" : ".", name.c_str(), processes_.own_id());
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
