#pragma once

#include <string_view>

namespace tallyrun {

// a to z to upper case, as MS-DOS folds file names (toupper in the "C"
// locale, the only one the program runs in), without a call into the C
// library for every byte: a large segment directory's names are matched
// and looked up tens of thousands of times a run.
constexpr char fold_file_name_char(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Matches a file name (name and extension, no directory) against a pattern
// the way MS-DOS does: letter case is ignored; name and extension are
// matched separately; '?' stands for one character, or for none at the end
// of the name or the extension; '*' stands for the rest of the name or of
// the extension. A pattern without a dot matches only names without an
// extension, so "???.MSG" takes 1.MSG and 12.msg but not 1000.MSG.
bool dos_wildcard_match(std::string_view pattern, std::string_view file_name);

}  // namespace tallyrun
