#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tallyrun {

// The directory separator that this program adds to a path (where a DOS
// setting would end in a backslash, the netmail directory ends in this
// character). Windows takes it as it takes its own '\\', so a path keeps
// one form on every system; what the user writes is kept as written.
inline constexpr char PATH_SEPARATOR = '/';

// True for a character after which a path's next component begins: the
// separator, and on Windows also '\\' and the ':' of a drive ("C:NODE.045").
constexpr bool is_path_separator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/' || c == ':';
#else
    return c == PATH_SEPARATOR;
#endif
}

// Where the final component of the path begins: after its last separator,
// or 0.
std::size_t name_start_of(std::string_view path);

// A path cut the way the list and segment patterns are read: the directory
// with its trailing separator (or empty), the name, and the extension with
// its leading dot (or empty). A drive ("C:") is part of the directory.
struct PathParts {
    std::string directory;
    std::string name;
    std::string extension;
};

// The extension starts at the last dot of the final component; a component
// that begins with its only dot (".profile") has no extension.
PathParts split_path(std::string_view path);
std::string join_path(const PathParts& parts);

// Name and extension of the final component ("NODE.045" of "/seg/NODE.045").
std::string file_name_of(std::string_view path);

// Appends PATH_SEPARATOR unless the text already ends in it. An empty text
// stays empty.
void ensure_trailing_separator(std::string& directory);

}  // namespace tallyrun
