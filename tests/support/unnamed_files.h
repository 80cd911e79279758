#pragma once

#include <string>

namespace tallyrun::test {

// True when a file can be made without a name in directory (O_TMPFILE) and
// then be given one through /proc, as the message writer does where it
// can: a message in the making then has no name at all. The probe leaves
// nothing behind.
bool unnamed_files_work(const std::string& directory);

}  // namespace tallyrun::test
