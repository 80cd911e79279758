#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_system.h"
#include "platform/windows_api.h"

namespace tallyrun {

// A regular file open for reading on a handle that it owns.
class WindowsInputFile final : public InputFile {
public:
    WindowsInputFile(HANDLE file, DirectoryEntry info) : file_(file), info_(std::move(info)) {}
    ~WindowsInputFile() override;
    WindowsInputFile(const WindowsInputFile&) = delete;
    WindowsInputFile& operator=(const WindowsInputFile&) = delete;

    long read(char* buffer, std::size_t size) override;
    bool seek(std::int64_t offset) override;
    const DirectoryEntry& info() const override { return info_; }
    std::string failure_reason() const override;

private:
    HANDLE file_;
    DirectoryEntry info_;
    DWORD error_ = 0;  // of the last read or seek that failed
};

}  // namespace tallyrun
