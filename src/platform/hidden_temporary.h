#pragma once

#include <string>

#include "platform/file_system.h"

namespace tallyrun {

// An unpublished file under a hidden name of its directory, made, renamed
// and removed through files (which must outlive it): the way of
// publishing that every file system has. A process that is killed leaves
// the file under that name for a later run to remove.
UnpublishedResult create_hidden_temporary(FileSystem& files, const std::string& path);

}  // namespace tallyrun
