/*
 * Reads and seeks through a Windows file handle, keeping the last error code for failure_reason to
 * put into words.
 */
#include "platform/input_file_windows.h"

#include <algorithm>

#include "platform/file_calls_windows.h"

namespace tallyrun {

WindowsInputFile::~WindowsInputFile() { CloseHandle(file_); }

long WindowsInputFile::read(char* buffer, std::size_t size) {
    // Capped at 1 GiB so that the count fits both a DWORD and the 32-bit long returned; a larger
    // request gets a short read.
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(file_, buffer, wanted, &got, nullptr)) {
        error_ = GetLastError();
        return -1;
    }
    return static_cast<long>(got);
}

bool WindowsInputFile::seek(std::int64_t offset) {
    LARGE_INTEGER to{};
    to.QuadPart = offset;
    if (offset >= 0 && SetFilePointerEx(file_, to, nullptr, FILE_BEGIN)) {
        return true;
    }
    error_ = offset < 0 ? ERROR_NEGATIVE_SEEK : GetLastError();
    return false;
}

std::string WindowsInputFile::failure_reason() const {
    return error_ != 0 ? windows::reason_of_error(error_) : std::string();
}

}  // namespace tallyrun
