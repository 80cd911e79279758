#pragma once

// Text files of the machine's own file system, for the tests of the
// readers that take a TextFile, over real temporary files.

#include <memory>
#include <string>

#include "platform/text_file.h"

namespace tallyrun::test {

// The file at path as a TextFile; nullptr when it is no regular file that
// can be opened for reading.
std::unique_ptr<TextFile> open_real_text_file(const std::string& path);

}  // namespace tallyrun::test
