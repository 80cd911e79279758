#include <algorithm>
#include <memory>

#include "platform/directory_listing.h"
#include "platform/dos_path.h"
#include "platform/file_calls_windows.h"
#include "platform/file_lock_windows.h"
#include "platform/hidden_temporary.h"
#include "platform/input_file_windows.h"
#include "platform/output_file_windows.h"
#include "platform/real_file_system.h"

// The file system through the Windows API, in Windows' own terms for the
// same promises: a message is a hidden file created new (CREATE_NEW),
// forced onto the disk as it is closed (FlushFileBuffers) and moved to its
// number without replacing (MoveFileEx without MOVEFILE_REPLACE_EXISTING,
// written through); locks are LockFileEx() (on a companion file, see
// lock_exclusive()); a file of this program's own
// is never opened through a reparse point (a symbolic link or junction).
// Names are the program's bytes in the system's ANSI code page.
namespace tallyrun {

using namespace windows;

namespace {

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// What a lock's companion file is named: the locked path and this.
constexpr const char* LOCK_ENDING = ".lck";

HANDLE open_handle(const std::string& path, DWORD access, DWORD disposition, DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    return CreateFileA(system_path(path), access, SHARE_ALL, nullptr, disposition, flags, nullptr);
}

bool is_reparse_point(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileInformationByHandle(file, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Keeps the handle only when it is a regular disk file: INVALID_HANDLE_VALUE
// for anything else, which is closed again.
HANDLE only_regular(HANDLE file, bool no_reparse_point) {
    if (file == INVALID_HANDLE_VALUE) {
        return file;
    }
    DirectoryEntry entry;
    if (!entry_of_handle(file, {}, entry) || entry.kind != FileKind::regular ||
        (no_reparse_point && is_reparse_point(file))) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

// The directory's search pattern for every name in it.
std::string every_name_in(const std::string& directory) {
    if (directory.empty()) {
        return "*";
    }
    return is_path_separator(directory.back()) ? directory + "*" : directory + "\\*";
}

bool is_directory(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(system_path(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

FileStatus visit(const std::string& directory, const std::function<void(DirectoryEntry&&)>& take) {
    WIN32_FIND_DATAA found{};
    HANDLE search =
        FindFirstFileExA(every_name_in(directory).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // The root of a drive may have no name at all, not even ".".
        if (error == ERROR_FILE_NOT_FOUND && is_directory(directory)) {
            return FileStatus::ok;
        }
        return error == ERROR_DIRECTORY ? FileStatus::missing : status_of_error(error);
    }
    // Closed also when take throws.
    std::unique_ptr<void, BOOL(WINAPI*)(HANDLE)> open_search(search, FindClose);
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") {
            continue;
        }
        DirectoryEntry entry;
        entry.name = name;
        entry.kind = kind_of(found.dwFileAttributes);
        entry.size = (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        entry.modified = calendar_seconds(found.ftLastWriteTime);
        take(std::move(entry));
    } while (FindNextFileA(search, &found));
    return GetLastError() == ERROR_NO_MORE_FILES ? FileStatus::ok : FileStatus::unreadable;
}

// A new file at path for writing, never one that is there.
CreateResult create_new_file(const std::string& path, WindowsOutputFile::Durability durability) {
    CreateResult result;
    HANDLE file = open_handle(path, GENERIC_WRITE | FILE_READ_ATTRIBUTES, CREATE_NEW);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        result.status = is_taken(error) ? CreateResult::Status::exists : CreateResult::Status::failed;
        result.reason = reason_of_error(error);
        return result;
    }
    result.status = CreateResult::Status::created;
    result.file = std::make_unique<WindowsOutputFile>(file, durability);
    return result;
}

DirectoryListing list(const std::string& directory) {
    return listing_by_name([&](const std::function<void(DirectoryEntry &&)>& take) { return visit(directory, take); });
}

OpenedInput open_input(const std::string& path, bool own_file) {
    OpenedInput opened;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | (own_file ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    HANDLE file = open_handle(path, GENERIC_READ, OPEN_EXISTING, flags);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (is_directory(path)) {
            opened.status = FileStatus::unreadable;
            opened.reason = "it is a directory";
            return opened;
        }
        opened.status = status_of_error(error);
        opened.reason = reason_of_error(error);
        return opened;
    }
    DirectoryEntry entry;
    if (!entry_of_handle(file, file_name_of(path), entry) || entry.kind != FileKind::regular) {
        CloseHandle(file);
        opened.status = FileStatus::unreadable;
        opened.reason = entry.kind == FileKind::directory ? "it is a directory" : "it is no regular file";
        return opened;
    }
    if (own_file && is_reparse_point(file)) {
        CloseHandle(file);
        opened.status = FileStatus::unreadable;
        opened.reason = "it is a symbolic link or junction";
        return opened;
    }
    opened.status = FileStatus::ok;
    opened.file = std::make_unique<WindowsInputFile>(file, std::move(entry));
    return opened;
}

}  // namespace

bool RealFileSystem::builds_unnamed_files() { return false; }

DirectoryListing RealFileSystem::list_directory(const std::string& directory) { return list(directory); }

DirectoryListing RealFileSystem::list_names(const std::string& directory) { return list(directory); }

FileStatus RealFileSystem::visit_names(const std::string& directory,
                                       const std::function<void(const DirectoryEntry&)>& take) {
    return visit(directory, [&take](DirectoryEntry&& entry) { take(entry); });
}

std::string RealFileSystem::listing_failure_reason(const std::string& directory) {
    WIN32_FIND_DATAA found{};
    HANDLE search =
        FindFirstFileExA(every_name_in(directory).c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND && is_directory(directory) ? std::string() : reason_of_error(error);
    }
    FindClose(search);
    return {};
}

PathInfo RealFileSystem::stat(const std::string& path) {
    PathInfo found;
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!GetFileAttributesExA(system_path(path), GetFileExInfoStandard, &info)) {
        found.status = status_of_error(GetLastError());
        return found;
    }
    found.status = FileStatus::ok;
    found.entry.name = file_name_of(path);
    found.entry.kind = kind_of(info.dwFileAttributes);
    found.entry.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    found.entry.modified = calendar_seconds(info.ftLastWriteTime);
    return found;
}

OpenedInput RealFileSystem::open_for_reading(const std::string& path) { return open_input(path, false); }

OpenedInput RealFileSystem::open_own_file_for_reading(const std::string& path) { return open_input(path, true); }

NameKind RealFileSystem::name_kind(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(system_path(path));
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return status_of_error(GetLastError()) == FileStatus::missing ? NameKind::none : NameKind::other;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return NameKind::symbolic_link;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return NameKind::directory;
    }
    return (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? NameKind::device : NameKind::regular;
}

// The log, a file of the run's own: never through a reparse point, and
// emptied only once it is known to be a regular file.
std::unique_ptr<OutputFile> RealFileSystem::open_log(const std::string& path, LogOpenMode mode) {
    const DWORD access = mode == LogOpenMode::truncate ? GENERIC_WRITE | FILE_READ_ATTRIBUTES
                                                       : FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    HANDLE file = only_regular(
        open_handle(path, access, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT), true);
    if (file == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    if (mode == LogOpenMode::truncate && !SetEndOfFile(file)) {
        CloseHandle(file);
        return nullptr;
    }
    return std::make_unique<WindowsOutputFile>(file);
}

CreateResult RealFileSystem::create_new(const std::string& path) {
    return create_new_file(path, WindowsOutputFile::Durability::as_written);
}

std::unique_ptr<OutputFile> RealFileSystem::open_for_appending(const std::string& path) {
    // Append data only: every write lands whole at the end of the file.
    HANDLE file = only_regular(open_handle(path, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE, OPEN_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT),
                               true);
    if (file == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return std::make_unique<WindowsOutputFile>(file);
}

RenameResult RealFileSystem::rename_without_replacing(const std::string& from, const std::string& to) {
    if (MoveFileExA(system_path(from), system_path(to), MOVEFILE_WRITE_THROUGH)) {
        return RenameResult::renamed;
    }
    return is_taken(GetLastError()) ? RenameResult::taken : RenameResult::failed;
}

UnpublishedResult RealFileSystem::create_unpublished(const std::string& directory, const std::string& hidden_name) {
    way_ = Way::hidden_temporary;
    const std::string path = directory + hidden_name;
    return hidden_temporary_of(*this, path, create_new_file(path, WindowsOutputFile::Durability::flushed_at_close));
}

bool RealFileSystem::remove(const std::string& path) { return DeleteFileA(system_path(path)) != 0; }

bool RealFileSystem::rename_replacing(const std::string& from, const std::string& to) {
    // A file that another program has open for a moment (a reader, a
    // virus scanner) cannot be replaced meanwhile: tried again a few times.
    for (DWORD pause = 1; pause <= 64; pause *= 2) {
        if (MoveFileExA(system_path(from), system_path(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) {
            return false;
        }
        Sleep(pause);
    }
    return false;
}

// Windows renames nothing over a file that is open, and a lock needs an
// open file: a lock held on the file itself would keep its holder from
// replacing it (the serial store's way of writing). The lock is therefore
// held on a companion file, the path with LOCK_ENDING, which every holder
// of the path locks alike and which is never replaced; the file itself is
// made as the lock promises (created empty when missing, never through a
// reparse point) and stays free to be replaced. The companion goes away
// when its last holder closes it (FILE_FLAG_DELETE_ON_CLOSE), so nothing is
// left beside the file: while it is being deleted it cannot be opened, which
// counts as busy, and whoever comes after makes a new one.
std::unique_ptr<FileLock> RealFileSystem::lock_exclusive(const std::string& path, std::chrono::milliseconds patience) {
    constexpr DWORD NO_REPARSE = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    const std::string lock_path = path + LOCK_ENDING;
    const std::int64_t deadline = monotonic_ms() + patience.count();
    DWORD pause = 1;
    for (;;) {
        HANDLE lock = open_handle(lock_path, GENERIC_READ | GENERIC_WRITE | DELETE, OPEN_ALWAYS,
                                  NO_REPARSE | FILE_FLAG_DELETE_ON_CLOSE);
        const DWORD open_error = lock == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        lock = only_regular(lock, true);
        const bool busy = open_error == ERROR_ACCESS_DENIED;  // being deleted by its last holder
        if (lock == INVALID_HANDLE_VALUE && !busy) {
            return nullptr;
        }
        if (lock != INVALID_HANDLE_VALUE) {
            OVERLAPPED at{};
            if (LockFileEx(lock, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
                // The file itself only now, under the lock: an open of it
                // while another holder renames over it would make that
                // rename fail.
                auto held = std::make_unique<WindowsFileLock>(lock);
                HANDLE file =
                    only_regular(open_handle(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, NO_REPARSE), true);
                if (file == INVALID_HANDLE_VALUE) {
                    return nullptr;
                }
                CloseHandle(file);
                return held;
            }
            const DWORD error = GetLastError();
            CloseHandle(lock);
            if (error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
                return nullptr;  // a file system that has no locks
            }
        }
        if (monotonic_ms() >= deadline) {
            return nullptr;
        }
        Sleep(pause);
        pause = std::min<DWORD>(pause * 2, 20);
    }
}

bool RealFileSystem::sync_to_disk(const std::string& directory) {
    HANDLE opened = open_handle(directory, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (opened == INVALID_HANDLE_VALUE) {
        opened = open_handle(directory, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    }
    if (opened == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool is_directory =
        GetFileInformationByHandle(opened, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // The directory's entries are flushed where Windows lets a directory
    // be (NTFS). Where it does not (FAT, a share, no right to write), every
    // message was forced onto the disk as it was closed and moved to its
    // number written through already, which is what this promises.
    bool flushed = true;
    if (is_directory && !FlushFileBuffers(opened)) {
        const DWORD error = GetLastError();
        flushed = error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_FUNCTION || error == ERROR_INVALID_HANDLE ||
                  error == ERROR_NOT_SUPPORTED;
    }
    CloseHandle(opened);
    return is_directory && flushed;
}

bool RealFileSystem::sync_file_to_disk(const std::string& path) {
    // Not through a link in the file's place; a directory is not opened
    // this way at all.
    HANDLE opened =
        open_handle(path, GENERIC_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
    if (opened == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool flushed = FlushFileBuffers(opened) != 0;
    CloseHandle(opened);
    return sync_to_disk(split_path(path).directory) && flushed;
}

}  // namespace tallyrun
