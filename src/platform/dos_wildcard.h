#pragma once

#include <string_view>

namespace tallyrun {

// Matches a file name (name and extension, no directory) against a pattern
// the way MS-DOS does: letter case is ignored; name and extension are
// matched separately; '?' stands for one character, or for none at the end
// of the name or the extension; '*' stands for the rest of the name or of
// the extension. A pattern without a dot matches only names without an
// extension, so "???.MSG" takes 1.MSG and 12.msg but not 1000.MSG.
bool dos_wildcard_match(std::string_view pattern, std::string_view file_name);

}  // namespace tallyrun
