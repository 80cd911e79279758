/*
 * Releases a held file lock by closing its own handle.
 */
#include "platform/file_lock_windows.h"

namespace tallyrun {

WindowsFileLock::~WindowsFileLock() { CloseHandle(file_); }

}  // namespace tallyrun
