#pragma once

#include <string>

#include "platform/file_system.h"

namespace tallyrun {

// Finds a file named the way a DOS user names it. When a file of exactly
// this path exists, the path comes back unchanged; otherwise each component
// that does not exist as written is looked up in its directory ignoring
// letter case (TALLYRUN.CFG finds tallyrun.cfg), the exact name first, else
// the first in name order. When nothing fits, the path comes back as given,
// so that opening it fails as usual. Files the system creates are created
// with the exact name given, not through this.
std::string find_dos_file(FileReader& files, const std::string& path);

}  // namespace tallyrun
