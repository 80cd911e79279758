#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "message/serial_floor.h"

namespace tallyrun {

class FileSystem;
class Processes;
class Reporter;

// Where the runs keep their last MSGID serial: a hidden file in the netmail
// directory, beside the messages whose serials it keeps apart (so that runs
// from any current directory into one netmail directory share it), found
// whatever its letter case, created with this name. Hidden, so that no
// tosser or editor takes it for a message.
inline constexpr const char* SERIAL_FILE_NAME = ".tallyrun.seq";
// Where earlier versions kept it: in the current directory. It is read,
// never written, so that a run starts above the serials they used.
inline constexpr const char* EARLIER_SERIAL_FILE_NAME = "TALLYRUN.SEQ";

// The serial in the text of the state file: one hexadecimal number of at
// most 32 bits, with or without "0x", digits in either case, blanks, CR
// and line ends around it. nullopt for anything else (two numbers, an empty
// text, a number too big).
std::optional<std::uint32_t> parse_serial_text(std::string_view text);

// The text the state file is written with: eight lower-case hexadecimal
// digits and a line end, as the serial appears in the MSGID lines.
std::string serial_text(std::uint32_t serial);
void append_serial_text(std::string& out, std::uint32_t serial);

// Keeps the MSGID serials of one run apart from those of every earlier run
// in the directory and of any run at the same time. The state file holds a
// serial that no run has gone past; a run takes serials above it.
//
// The file is rewritten once per block of serials, not per message: before
// the first serial of a block is used, the block's end is recorded, so a
// run that is killed has recorded at least every serial it used. A run's
// first block holds FIRST_BLOCK serials and each further one twice as many
// as the one before, up to LARGEST_BLOCK: a small run reserves little it
// does not use, a large one rewrites the file a few times only. Each
// rewrite is a short read-modify-write under the lock of the state file
// itself (no lock file beside it, so deleting the one file resets the
// store), and replaces the file by a complete temporary one; the lock is
// never held while a message is written, nor while the operator is asked.
// Nothing is touched before the first serial is taken.
//
// When the file cannot be read or written (or its lock is not granted), the
// run is told once, at level 2, and goes on with the serials the clock
// gives (above the file's serial when that could be read). The file is
// never lowered below a serial that another run may have recorded: a file
// that cannot be read at the end of the run is left as it is. A link in
// its place is never followed (no target is read, locked or created): it
// cannot be read, and is replaced by a file when the lock is granted. The
// file system, processes (whose own number names the temporary file) and
// reporter are the caller's and must outlive the store.
class SerialStore {
public:
    // read_only: the file is read for the first serial and never written,
    // created or locked.
    enum class Mode { read_write, read_only };

    SerialStore(FileSystem& files, Processes& processes, Reporter& reporter, std::string path = SERIAL_FILE_NAME);
    SerialStore(const SerialStore&) = delete;
    SerialStore& operator=(const SerialStore&) = delete;

    // Takes effect at the first serial taken; read_write unless chosen.
    void choose(Mode mode) { mode_ = mode; }

    // Before the first serial: the state file is SERIAL_FILE_NAME in the
    // netmail directory (ending in its separator), named so in the
    // warnings, and the first serial lies above what an earlier version's
    // EARLIER_SERIAL_FILE_NAME in the current directory holds as well.
    void keep_in(const std::string& netmail_dir);

    // Before the first serial: what the record and the netmail directory
    // show of the serials used before (find_serial_floor). The first serial
    // lies above it. A store that is empty, holds no serial or one below
    // it is written anew above it, with one warning that says what it
    // held. A store that cannot be used (a link, a FIFO or a directory in
    // its place, one that cannot be read, locked or written) is not used
    // then, with a warning, as long as the floor holds a serial; without
    // one nothing tells which serials were used before, and the first
    // take ends the run with error 10 before the message is published.
    void set_floor(const SerialFloor& floor) { floor_ = floor; }

    // The serial for the next MSGID. proposed is what the clock gives (the
    // clock's seconds, or one above the last serial when the clock has not
    // passed it): that, or the first serial above what the state file holds
    // when the file is ahead. Serials taken rise strictly while the file can
    // be used.
    std::uint32_t take(std::uint32_t proposed);

    // At the normal end of the run: the file gets the last serial taken in
    // place of the block's end, unless another run has recorded a higher one
    // meanwhile. Nothing when no serial was recorded. Should the lock or the
    // rewrite fail the block's end stays, which no run repeats: no warning.
    // A file that cannot be read then is left as it is, with the warning:
    // what it holds may be another run's block, above this run's serials.
    // A later take reserves anew.
    void finish();

    static constexpr std::uint32_t FIRST_BLOCK = 256;
    static constexpr std::uint32_t LARGEST_BLOCK = 4096;
    // How long a rewrite waits for another run's; it takes milliseconds.
    static constexpr std::chrono::milliseconds LOCK_PATIENCE{5000};

private:
    // What the state file says.
    struct Reading {
        // nothing: no file, or an empty one (made for the lock by a run
        // that wrote nothing into it); no_serial: a file that holds
        // something else; unreadable: one that cannot be opened or read.
        enum class Kind { nothing, empty, serial, no_serial, unreadable } kind = Kind::nothing;
        std::uint32_t serial = 0;
    };
    enum class Warning { cannot_read, cannot_write, used_up };
    // unopened: nothing read yet. recording: blocks are reserved in the
    // file. passive: the proposals are taken as they come.
    enum class State { unopened, recording, passive };

    std::uint32_t first_take(std::uint32_t proposed);
    // The proposal raised above the floor; nullopt when the floor is the
    // highest serial there is.
    std::optional<std::uint32_t> above_floor(std::uint32_t proposed) const;
    // The store cannot be used for the first serial: with a floor the
    // run goes on above it (the warning says so), else error 10.
    std::uint32_t not_used(std::uint32_t proposed, const char* what);
    // A readable store below the floor, or of no serial: said once.
    void warn_repaired(const Reading& reading);
    // Removes the temporaries that runs which no longer run left beside
    // the store.
    void remove_abandoned_temporaries();
    std::string temporary_name(int process_id) const;
    // What the earlier version's file in the current directory holds.
    Reading read_earlier_state();
    std::uint32_t reserve(std::uint32_t proposed);
    // The first take when the lock is refused: the file read without it,
    // so that at least its serial is stayed above.
    std::uint32_t take_without_lock(std::uint32_t proposed);
    Reading read_state();
    // Reads a state file: through open_for_reading, or with own_file
    // through open_own_file_for_reading.
    Reading read_file(const std::string& path, bool own_file);
    bool write_state(std::uint32_t serial);
    // Names the state file, or the file given (an earlier version's).
    void warn(Warning warning, const std::string* file = nullptr);
    // The serial above the one read, for a proposal at or below it; nullopt
    // when the file holds the highest serial there is.
    static std::optional<std::uint32_t> above(const Reading& reading, std::uint32_t proposed);

    FileSystem& files_;
    Processes& processes_;
    Reporter& reporter_;
    std::string path_;          // as given until the first take, then as found
    std::string shown_name_;    // the name the warnings give
    std::string earlier_path_;  // an earlier version's file; empty: none
    std::string netmail_dir_;   // as the settings give it; empty: not kept there
    SerialFloor floor_;
    Mode mode_ = Mode::read_write;
    State state_ = State::unopened;
    std::uint32_t reserved_ = 0;              // the end of the block recorded last
    bool reserved_any_ = false;               // since the first take, or since finish()
    std::uint32_t next_block_ = FIRST_BLOCK;  // serials the next block holds
    std::uint32_t last_ = 0;                  // the serial taken last
    bool warned_ = false;
    bool found_empty_ = false;  // the file was there, empty, before the first lock
};

}  // namespace tallyrun
