/*
 * Releases a held file lock by closing its own descriptor.
 */
#include "platform/file_lock_posix.h"

#include <unistd.h>

namespace tallyrun {

PosixFileLock::~PosixFileLock() { ::close(descriptor_); }

}  // namespace tallyrun
