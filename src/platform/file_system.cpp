#include "platform/file_system.h"

#include "platform/dos_path.h"

// What a file system does where it has nothing better of its own.
namespace tallyrun {

bool FileSystem::sync_file_to_disk(const std::string& path) { return sync_to_disk(split_path(path).directory); }

}  // namespace tallyrun
