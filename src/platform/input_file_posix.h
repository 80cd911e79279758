#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_system.h"

namespace tallyrun {

// A regular file open for reading on a descriptor that it owns.
class PosixInputFile final : public InputFile {
public:
    PosixInputFile(int descriptor, DirectoryEntry info) : descriptor_(descriptor), info_(std::move(info)) {}
    ~PosixInputFile() override;
    PosixInputFile(const PosixInputFile&) = delete;
    PosixInputFile& operator=(const PosixInputFile&) = delete;

    long read(char* buffer, std::size_t size) override;
    bool seek(std::int64_t offset) override;
    const DirectoryEntry& info() const override { return info_; }
    std::string failure_reason() const override;

private:
    int descriptor_;
    DirectoryEntry info_;
    int error_ = 0;  // of the last read or seek that failed
};

}  // namespace tallyrun
