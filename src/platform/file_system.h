#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tallyrun {

// What a name in the file system is, links followed. other: a FIFO, a
// device, a socket, or a link that leads nowhere. unknown: a name of a
// listing that could not be looked at (no search permission for the
// directory, an I/O error): it is there, but neither its kind nor its size
// and time are known.
enum class FileKind { regular, directory, other, unknown };

// One name of a directory, or what stat() found at a path.
struct DirectoryEntry {
    std::string name;  // without the directory
    FileKind kind = FileKind::other;
    std::uint64_t size = 0;     // bytes
    std::int64_t modified = 0;  // time of last change, calendar seconds
};

// missing: nothing of that name exists (no such file, or a component of the
// path is no directory). unreadable: it exists but cannot be opened, listed
// or read, or it is not the kind asked for (a directory, FIFO or device
// where a file was wanted).
enum class FileStatus { ok, missing, unreadable };

// A whole directory: every name but "." and "..", hidden ones included,
// sorted by name as bytes. Empty unless the status is ok; a directory whose
// reading fails partway is unreadable, never a shorter listing.
struct DirectoryListing {
    FileStatus status = FileStatus::missing;
    std::vector<DirectoryEntry> entries;
};

// What stat() found: the entry is filled only when the status is ok.
struct PathInfo {
    FileStatus status = FileStatus::missing;
    DirectoryEntry entry;
};

// What a name itself is, a symbolic link at it not followed: none when
// nothing of that name is there; other also when it cannot be looked at.
enum class NameKind { none, regular, directory, symbolic_link, fifo, device, other };

// A regular file open for reading, closed when destroyed.
class InputFile {
public:
    virtual ~InputFile() = default;
    // Bytes read into buffer (at most size), 0 at the end of the file, -1 on
    // a read error. Fewer than size bytes do not mean the end.
    virtual long read(char* buffer, std::size_t size) = 0;
    // Moves to a byte offset from the start; false when that fails (the
    // position is then unknown).
    virtual bool seek(std::int64_t offset) = 0;
    // Kind, size and time of last change as they were when the file was
    // opened; the name is the final component of the path opened.
    virtual const DirectoryEntry& info() const = 0;
    // Why the last read or seek that failed did, as the system says it
    // ("Input/output error"); empty when none failed or it is not known.
    virtual std::string failure_reason() const { return {}; }
};

struct OpenedInput {
    FileStatus status = FileStatus::missing;
    std::unique_ptr<InputFile> file;  // set exactly when the status is ok
    // Why it could not be opened, for the operator ("Permission denied",
    // "it is a directory"); may be empty when the file system does not
    // say.
    std::string reason;
};

// A file being written. Every write goes to the file system at once; none
// is held back in a buffer. Closed when destroyed if close() was not called.
class OutputFile {
public:
    virtual ~OutputFile() = default;
    // False unless every byte was written (a full disk may have taken part
    // of them). False once the file is closed.
    virtual bool write(std::string_view bytes) = 0;
    // False on any error that closing reports (a network file system may
    // report a failed write only here), and when already closed.
    virtual bool close() = 0;
    // True when the file is a terminal (a log kept on the console's device),
    // where a writer that holds text back would keep it from the reader.
    virtual bool is_terminal() const = 0;
    // True when standard output, the program's console, writes to this
    // same file (a log named /dev/stdout, or a console redirected into the
    // log): their texts then meet in one file, in the order written.
    virtual bool is_standard_output_file() const = 0;
    // Why the last write or close that failed did, as the system says it
    // ("No space left on device"); empty when none failed or it is not
    // known.
    virtual std::string failure_reason() const { return {}; }
};

// How the log file is opened: appended to, or emptied first.
enum class LogOpenMode { append, truncate };

struct CreateResult {
    // exists: something of that name is there already, of whatever kind.
    enum class Status { created, exists, failed };
    Status status = Status::failed;
    std::unique_ptr<OutputFile> file;  // set exactly when created
    std::string reason;                // why it failed, as the system says; may be empty
};

// taken: the new name exists already; it is never replaced, and the file
// keeps its old name.
enum class RenameResult { renamed, taken, failed };

// A file being written that no other program finds under a name of the
// directory until it is complete and published: where the file system has
// unnamed files it has no name at all until then, otherwise a hidden one.
// Destroyed unpublished, it leaves nothing behind (an open file is closed,
// a hidden name removed).
class UnpublishedFile {
public:
    virtual ~UnpublishedFile() = default;
    // As OutputFile::write: false unless every byte was written.
    virtual bool write(std::string_view bytes) = 0;
    // Ends the writing, with every error that the file system reports for
    // it (a network file system may report a failed write only when the
    // file is closed). False on any failure, and when already ended.
    virtual bool complete() = 0;
    // Gives the completed file the path, in one step and never replacing
    // anything: taken when the name exists (the file stays unpublished, to
    // be published otherwise); failed also before complete() and once
    // published.
    virtual RenameResult publish(const std::string& path) = 0;
    // Why the last write or complete() failed, as the system says it;
    // empty when it does not say.
    virtual std::string failure_reason() const { return {}; }
};

struct UnpublishedResult {
    // exists: only where the file has a hidden name, and that is taken.
    CreateResult::Status status = CreateResult::Status::failed;
    std::unique_ptr<UnpublishedFile> file;  // set exactly when created
    std::string reason;                     // failed: why, as the system says it
};

// An exclusive lock on one file, held until it is destroyed. The lock
// belongs to the file, not to its name: a file that is replaced by a rename
// takes its lock with it.
class FileLock {
public:
    virtual ~FileLock() = default;
};

// The reading half of the file system, for the parts that only read.
// Paths are as the user or the settings give them; a directory may end in
// '/', and the empty path stands for the current directory.
class FileReader {
public:
    virtual ~FileReader() = default;
    virtual DirectoryListing list_directory(const std::string& directory) = 0;
    // The same names and kinds as list_directory(), for look-ups by name
    // that need neither size nor time: those may be left 0, so that a
    // large directory is listed without asking after every name.
    virtual DirectoryListing list_names(const std::string& directory) { return list_directory(directory); }
    // The names and kinds of list_names(), each handed to visit as it is
    // read, in no set order, so that a directory of any size is gone
    // through in the same little memory. ok once every name was handed on;
    // unreadable also when the reading failed partway, after some names.
    virtual FileStatus visit_names(const std::string& directory,
                                   const std::function<void(const DirectoryEntry&)>& visit) {
        const DirectoryListing listing = list_names(directory);
        for (const DirectoryEntry& entry : listing.entries) {
            visit(entry);
        }
        return listing.status;
    }
    // Why the directory cannot be listed, as the system says it ("Permission
    // denied"); empty when it can be opened, or when no reason is known.
    virtual std::string listing_failure_reason(const std::string& directory) {
        static_cast<void>(directory);
        return {};
    }
    // Links followed, so a dangling link is missing. Any kind is ok.
    virtual PathInfo stat(const std::string& path) = 0;
    // Only a regular file is opened; it never waits (a FIFO is unreadable).
    virtual OpenedInput open_for_reading(const std::string& path) = 0;
    // The same, but a symbolic link at path is not followed: it is
    // unreadable, as the file of a link is none of this program's own. For
    // a file that only this program makes, which a link put in its place
    // must not redirect.
    virtual OpenedInput open_own_file_for_reading(const std::string& path) { return open_for_reading(path); }
    // What the name itself is, for the refusal of a file of the run's own
    // that is none. This default, for file systems without links, asks
    // stat().
    virtual NameKind name_kind(const std::string& path);
};

// All the file access of a run. Files are created readable and writable as
// the umask allows (0666 under it), as any program creates them.
class FileSystem : public FileReader {
public:
    // Opens the log, a regular file of the run's own: created when nothing
    // of that name is there, a symbolic link at path never followed, never
    // waiting (a FIFO with no reader would hold the open for ever), and
    // emptied (truncate) only once it is known to be a regular file.
    // nullptr when it cannot be opened or created, or is no regular file
    // (a link, a FIFO, a device, a directory): name_kind() tells which.
    virtual std::unique_ptr<OutputFile> open_log(const std::string& path, LogOpenMode mode) = 0;
    // Creates the file only if nothing of that name exists.
    virtual CreateResult create_new(const std::string& path) = 0;
    // Opens the regular file at path for appending, creating it when
    // nothing of that name exists: every write lands whole at the end of
    // the file, after what other writers appended meanwhile (O_APPEND).
    // Never waits and never follows a symbolic link at path; nullptr when
    // it cannot be opened or created, or is no regular file (a link, a
    // directory, a FIFO, a device).
    virtual std::unique_ptr<OutputFile> open_for_appending(const std::string& path) = 0;
    virtual RenameResult rename_without_replacing(const std::string& from, const std::string& to) = 0;
    // Starts a file in directory (empty or ending in its separator) that
    // is published later. hidden_name: the name it has meanwhile where it
    // cannot be without one. This way, the one every file system has, is
    // create_new() under the hidden name, rename_without_replacing() and
    // remove(); a file system with unnamed files chooses that way or its
    // own once and keeps it, so its callers never know which it is.
    virtual UnpublishedResult create_unpublished(const std::string& directory, const std::string& hidden_name);
    // Removes a file (not a directory); false when nothing was removed.
    virtual bool remove(const std::string& path) = 0;
    // Gives the file named from the name to, replacing a file of that name
    // in one step: to names the old file or the new one, never neither and
    // never part of one. False when nothing was renamed (to is a directory, or on
    // another file system; no permission).
    virtual bool rename_replacing(const std::string& from, const std::string& to) = 0;
    // Locks the regular file at path for this holder alone, creating it
    // empty when nothing of that name exists. The lock is on the file that
    // path names once it is granted (a file replaced meanwhile is let go and
    // its successor locked). Waits at most patience for another holder to
    // let go; nullptr when that is not enough, or when the file cannot be
    // opened for reading and writing or created (a directory, no permission)
    // and when path is a symbolic link, which is never followed: a link
    // that leads nowhere must not make the run create its target.
    virtual std::unique_ptr<FileLock> lock_exclusive(const std::string& path, std::chrono::milliseconds patience) = 0;
    // Forces everything written so far to the file system that holds the
    // directory onto its disk, then the directory itself with the names in
    // it, so that a power failure afterwards loses none of it: two calls
    // (syncfs, fsync) however many files were written, where forcing each
    // file would take one a file. False when the directory cannot be
    // opened or the system reports that something could not be written.
    virtual bool sync_to_disk(const std::string& directory) = 0;
    // Forces the one file at path, and its name in its directory, onto the
    // disk: for a small file that must be there before anything written
    // after it, without waiting for everything else written so far. Where
    // the system has no cheaper way, sync_to_disk() of its directory.
    // False when the file or its directory cannot be opened or the system
    // reports that something could not be written.
    virtual bool sync_file_to_disk(const std::string& path);
};

}  // namespace tallyrun
