/*
 * Opens one file through a RealFileSystem made for the call, keeping only the reader from the
 * result.
 */
#include "support/real_text_file.h"

#include "platform/real_file_system.h"

namespace tallyrun::test {

std::unique_ptr<TextFile> open_real_text_file(const std::string& path) {
    RealFileSystem files;
    return open_text_file(files, path).file;
}

}  // namespace tallyrun::test
