#pragma once

#include <cstdint>
#include <string>

#include "platform/file_system.h"
#include "platform/windows_api.h"

// What the Windows files of the platform layer share: kinds, times and
// statuses of the file API's answers, and the reasons it gives, told as a
// POSIX system tells them so that the operator reads the same words.
namespace tallyrun::windows {

// The empty path names the current directory, as for the user.
inline const char* system_path(const std::string& path) { return path.empty() ? "." : path.c_str(); }

// Calendar seconds of a FILETIME (100 ns since 1601).
std::int64_t calendar_seconds(const FILETIME& time);

FileKind kind_of(DWORD attributes);

// No such file, or a path of which a directory is missing: the file is not
// there. Anything else means it is there but out of reach.
FileStatus status_of_error(DWORD error);

// The reason for the error as the operator reads it ("No such file or
// directory", "Permission denied"; Windows' own text for the rest).
std::string reason_of_error(DWORD error);

// True when the error says the name is taken.
inline bool is_taken(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

// Kind, size and time of the open file (a disk file or directory), or
// false for anything else (a console, pipe or device).
bool entry_of_handle(HANDLE file, std::string name, DirectoryEntry& entry);

// Milliseconds of a clock that only goes forward.
std::int64_t monotonic_ms();

}  // namespace tallyrun::windows
