/*
 * Writes a file through a Windows handle that the object owns until close() or the destructor.
 * INVALID_HANDLE_VALUE marks a closed file, on which write() and close() answer false. Their last
 * error stays in error_ for failure_reason(); the destructor drops its own.
 */
#include "platform/output_file_windows.h"

#include <algorithm>

#include "platform/file_calls_windows.h"

namespace tallyrun {

WindowsOutputFile::~WindowsOutputFile() {
    if (file_ != INVALID_HANDLE_VALUE) {
        CloseHandle(file_);
    }
}

bool WindowsOutputFile::write(std::string_view bytes) {
    if (file_ == INVALID_HANDLE_VALUE) {
        return false;
    }
    while (!bytes.empty()) {
        // WriteFile takes a 32-bit size, so larger input goes in pieces of at most 1 GiB: 2.5 GiB
        // need at least three rounds.
        const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file_, bytes.data(), size, &written, nullptr) || written == 0) {
            // A write that takes nothing without an error is a full disk.
            error_ = written == 0 && GetLastError() == ERROR_SUCCESS ? ERROR_DISK_FULL : GetLastError();
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}

bool WindowsOutputFile::close() {
    if (file_ == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool flushed = true;
    // A failed flush still goes on to CloseHandle, so the handle is not leaked.
    if (durability_ == Durability::flushed_at_close && !FlushFileBuffers(file_)) {
        error_ = GetLastError();
        flushed = false;
    }
    const bool closed = CloseHandle(file_) != 0;
    if (!closed) {
        error_ = GetLastError();
    }
    file_ = INVALID_HANDLE_VALUE;
    return flushed && closed;
}

std::string WindowsOutputFile::failure_reason() const {
    return error_ != 0 ? windows::reason_of_error(error_) : std::string();
}

bool WindowsOutputFile::is_terminal() const {
    DWORD mode = 0;
    // Other character devices, such as NUL, are FILE_TYPE_CHAR too; GetConsoleMode succeeds only
    // on a console.
    return file_ != INVALID_HANDLE_VALUE && GetFileType(file_) == FILE_TYPE_CHAR && GetConsoleMode(file_, &mode);
}

bool WindowsOutputFile::is_standard_output_file() const {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    BY_HANDLE_FILE_INFORMATION own{};
    BY_HANDLE_FILE_INFORMATION standard{};
    // The volume serial number and both halves of the file index must agree for the two handles to
    // name one file.
    return file_ != INVALID_HANDLE_VALUE && output != nullptr && output != INVALID_HANDLE_VALUE &&
           GetFileInformationByHandle(file_, &own) && GetFileInformationByHandle(output, &standard) &&
           own.dwVolumeSerialNumber == standard.dwVolumeSerialNumber && own.nFileIndexHigh == standard.nFileIndexHigh &&
           own.nFileIndexLow == standard.nFileIndexLow;
}

}  // namespace tallyrun
