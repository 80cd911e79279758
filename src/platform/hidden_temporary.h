#pragma once

#include <string>

#include "platform/file_system.h"

namespace tallyrun {

// An unpublished file under a hidden name of its directory, made, renamed
// and removed through files (which must outlive it): the way of
// publishing that every file system has. A process that is killed leaves
// the file under that name for a later run to remove.
UnpublishedResult create_hidden_temporary(FileSystem& files, const std::string& path);

// The same for a file that the caller has created new under the hidden
// path already, its own way (one forced onto the disk when it is closed).
UnpublishedResult hidden_temporary_of(FileSystem& files, const std::string& path, CreateResult created);

}  // namespace tallyrun
