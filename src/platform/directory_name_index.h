#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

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
    // find() is asked for.
    DirectoryNameIndex(const std::string& directory, std::size_t name_length);

    // What find_dos_file(directory + name) answers: that path when it
    // exists as written, else the directory's entry equal to the name but
    // for letter case (the first in name order), else the path as written.
    std::string find(std::string_view name) const;

private:
    std::string directory_;  // as given
    std::string resolved_;   // as found on disk
    std::unordered_map<std::string, std::string> by_folded_name_;
};

}  // namespace tallyrun
