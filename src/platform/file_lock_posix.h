#pragma once

#include "platform/file_system.h"

namespace tallyrun {

// A flock() held on a descriptor of its own, which it owns.
class PosixFileLock final : public FileLock {
public:
    explicit PosixFileLock(int descriptor) : descriptor_(descriptor) {}
    // Closing the only descriptor of this open lets the lock go.
    ~PosixFileLock() override;
    PosixFileLock(const PosixFileLock&) = delete;
    PosixFileLock& operator=(const PosixFileLock&) = delete;

private:
    int descriptor_;
};

}  // namespace tallyrun
