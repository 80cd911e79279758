#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace tallyrun {

// The names of one directory, read once, for finding many files in it the
// way find_dos_file() finds each: the own point segment files of a large
// region, where reading the directory again for every node that has no file
// would cost the square of the region's size. Names added meanwhile in
// another letter case than asked for are not seen; a name as asked for
// always is.
class DirectoryNameIndex {
public:
    // directory: empty or ending in a separator, found whatever its letter
    // case. Only names of name_length characters are kept, the only ones
    // find() is asked for. The file reader must outlive the index.
    DirectoryNameIndex(FileReader& files, const std::string& directory, std::size_t name_length);
    // The same on the machine's own file system.
    DirectoryNameIndex(const std::string& directory, std::size_t name_length);

    // What find_dos_file(directory + name) answers: that path when it
    // exists as written, else the directory's entry equal to the name but
    // for letter case (the exact one, else the first in name order), else
    // the path as written.
    std::string find(std::string_view name) const;

private:
    FileReader& files_;
    std::string directory_;  // as given
    std::string resolved_;   // as found on disk
    // The kept names; those equal but for letter case stand together, in
    // name order among themselves.
    std::vector<std::string> names_;
};

}  // namespace tallyrun
