#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/output_file_posix.h"

namespace tallyrun {

// A file of the directory (O_TMPFILE) that has no name until it is linked
// under one; it owns its descriptor.
class UnnamedFile final : public UnpublishedFile {
public:
    // link_through_proc: shared by every unnamed file of one file system,
    // set once a link with AT_EMPTY_PATH has been refused for want of the
    // privilege, after which the files are linked through /proc/self/fd.
    UnnamedFile(int descriptor, bool& link_through_proc)
        : output_(descriptor), descriptor_(descriptor), link_through_proc_(link_through_proc) {}
    // Closing the only descriptor of a file that has no name frees it.
    ~UnnamedFile() override = default;
    UnnamedFile(const UnnamedFile&) = delete;
    UnnamedFile& operator=(const UnnamedFile&) = delete;

    bool write(std::string_view bytes) override { return !completed_ && output_.write(bytes); }
    // The descriptor stays open for the link; every write went to the file
    // system at once, so there is nothing more to end.
    bool complete() override;
    RenameResult publish(const std::string& path) override;
    std::string failure_reason() const override { return output_.failure_reason(); }

private:
    PosixOutputFile output_;  // owns the descriptor
    int descriptor_;          // -1 once published
    bool completed_ = false;
    bool& link_through_proc_;
};

// The path of the descriptor's own file under /proc, which a link follows
// to the file itself. Made for every message a run links, so in a buffer
// of its own rather than on the heap.
class ProcPath {
public:
    explicit ProcPath(int descriptor);
    const char* c_str() const { return text_; }

private:
    char text_[32] = {};  // "/proc/self/fd/", the digits of an int, a NUL
};

// True when /proc names the open file: without it an unnamed file could
// not be linked by a process without the privilege of AT_EMPTY_PATH.
bool proc_names(int descriptor);

}  // namespace tallyrun
