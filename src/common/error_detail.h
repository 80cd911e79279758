#pragma once

// The line after an error that says what it is about: the texts that name
// a file looked for, or one that is there but cannot be read.

#include <string>
#include <string_view>

namespace tallyrun {

// "NAME in DIRECTORY" for a path, "NAME in the current directory" for one
// without a directory: where a file was looked for.
std::string looked_for_text(std::string_view path);

// "<path> is there but cannot be read: <reason>." (without the reason when
// the file system gave none).
std::string unreadable_file_text(std::string_view path, std::string_view reason);

// The reason of a read that failed as the system gave it, or "the read
// failed" when it gave none: what follows "cannot be read to its end: ".
std::string failed_read_text(std::string_view reason);

}  // namespace tallyrun
