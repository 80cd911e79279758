#pragma once

#include "platform/file_system.h"
#include "platform/windows_api.h"

namespace tallyrun {

// A LockFileEx() held on a handle of its own, which it owns.
class WindowsFileLock final : public FileLock {
public:
    explicit WindowsFileLock(HANDLE file) : file_(file) {}
    // Closing the handle lets the lock go.
    ~WindowsFileLock() override;
    WindowsFileLock(const WindowsFileLock&) = delete;
    WindowsFileLock& operator=(const WindowsFileLock&) = delete;

private:
    HANDLE file_;
};

}  // namespace tallyrun
