/*
 * Translates what the Windows file API answers into the platform layer's kinds, statuses, calendar
 * times and error texts. entry_of_handle() fills a whole entry from an open handle with the help
 * of kind_of() and calendar_seconds(); the other functions each convert a single value, and none
 * keeps state.
 */
#include "platform/file_calls_windows.h"

#include <cerrno>
#include <cstring>

namespace tallyrun::windows {

std::int64_t calendar_seconds(const FILETIME& time) {
    const std::uint64_t ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    constexpr std::int64_t TICKS_PER_SECOND = 10000000;
    constexpr std::int64_t SECONDS_1601_TO_1970 = 11644473600;
    // 116444736010000000 ticks are 11644473601 s since 1601 and so give 1; parts of a second are
    // cut off, and times before 1970 come out negative.
    return static_cast<std::int64_t>(ticks / TICKS_PER_SECOND) - SECONDS_1601_TO_1970;
}

FileKind kind_of(DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return FileKind::directory;
    }
    return (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? FileKind::other : FileKind::regular;
}

FileStatus status_of_error(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH:
        case ERROR_INVALID_DRIVE: return FileStatus::missing;
        default: return FileStatus::unreadable;
    }
}

std::string reason_of_error(DWORD error) {
    // Stays 0 for an error without a POSIX wording here, which then gets the system's own text.
    int posix = 0;
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE: posix = ENOENT; break;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: posix = EACCES; break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: posix = ENOSPC; break;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: posix = EEXIST; break;
        case ERROR_WRITE_PROTECT: posix = EROFS; break;
        default: break;
    }
    if (posix != 0) {
        return std::strerror(posix);
    }
    char text[512] = {};
    DWORD size = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                sizeof text, nullptr);
    // System messages usually end in a full stop and a line break, which strerror() texts lack.
    while (size > 0 && (text[size - 1] == '\n' || text[size - 1] == '\r' || text[size - 1] == '.')) {
        --size;
    }
    // Reached when no message was found, and also when trimming left nothing.
    if (size == 0) {
        return "Windows error " + std::to_string(error);
    }
    return std::string(text, size);
}

bool entry_of_handle(HANDLE file, std::string name, DirectoryEntry& entry) {
    BY_HANDLE_FILE_INFORMATION info{};
    // Both checks come before the entry is touched, so on false the caller's entry is unchanged.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)) {
        return false;
    }
    entry.name = std::move(name);
    entry.kind = kind_of(info.dwFileAttributes);
    entry.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    entry.modified = calendar_seconds(info.ftLastWriteTime);
    return true;
}

// The 64-bit count does not wrap after some 49.7 days as the 32-bit one does.
std::int64_t monotonic_ms() { return static_cast<std::int64_t>(GetTickCount64()); }

}  // namespace tallyrun::windows
