#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/windows_api.h"

namespace tallyrun {

// A file being written through a handle that it owns. Every write goes to
// the file system at once (WriteFile).
class WindowsOutputFile final : public OutputFile {
public:
    // flushed_at_close: close() first forces the file's bytes onto the disk
    // (FlushFileBuffers), for a message that must outlast a power failure.
    enum class Durability { as_written, flushed_at_close };
    explicit WindowsOutputFile(HANDLE file, Durability durability = Durability::as_written)
        : file_(file), durability_(durability) {}
    ~WindowsOutputFile() override;
    WindowsOutputFile(const WindowsOutputFile&) = delete;
    WindowsOutputFile& operator=(const WindowsOutputFile&) = delete;

    bool write(std::string_view bytes) override;
    bool close() override;
    std::string failure_reason() const override;
    bool is_terminal() const override;
    bool is_standard_output_file() const override;

private:
    HANDLE file_;
    Durability durability_;
    DWORD error_ = 0;  // of the last write or close that failed
};

}  // namespace tallyrun
