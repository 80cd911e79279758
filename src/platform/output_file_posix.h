#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace tallyrun {

// A file being written through a descriptor that it owns.
class PosixOutputFile final : public OutputFile {
public:
    // synced_at_close: close() first forces the file's bytes onto the disk
    // (fsync), for a file that must outlast a power failure once it has
    // been closed and the file system has no cheaper way to promise that.
    enum class Durability { as_written, synced_at_close };
    explicit PosixOutputFile(int descriptor, Durability durability = Durability::as_written)
        : descriptor_(descriptor), durability_(durability) {}
    ~PosixOutputFile() override;
    PosixOutputFile(const PosixOutputFile&) = delete;
    PosixOutputFile& operator=(const PosixOutputFile&) = delete;

    bool write(std::string_view bytes) override;
    bool close() override;
    std::string failure_reason() const override;
    bool is_terminal() const override;
    bool is_standard_output_file() const override;

private:
    int descriptor_;
    Durability durability_;
    int error_ = 0;  // of the last write or close that failed
};

// A new file at path (never one that is there) for writing.
CreateResult create_new_output_file(const std::string& path, PosixOutputFile::Durability durability);

}  // namespace tallyrun
