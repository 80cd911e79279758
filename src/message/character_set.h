#pragma once

// What a message's texts say of their character set, for the CHRS kludge
// line (FTS-5003) that readers go by: an ASCII text needs none, a UTF-8
// text is told as UTF-8, and a body text may bring its own line for any
// other set, which the program cannot tell from the bytes.

#include <string>
#include <string_view>

#include "common/ftn_address.h"

namespace tallyrun {

// The line a message of UTF-8 text gets after its other kludges.
inline constexpr std::string_view CHRS_UTF8_LINE =
    "\x01"
    "CHRS: UTF-8 4\r\n";

enum class TextBytes {
    ascii,       // no byte above 127
    utf8,        // bytes above 127, and the whole is valid UTF-8
    other_8bit,  // bytes above 127 of a set that the bytes do not tell
};

// Valid UTF-8 is taken strictly: no overlong forms, no surrogates, nothing
// above U+10FFFF, no sequence cut short.
TextBytes text_bytes(std::string_view text);

// True when a line of the text (at its start or after a line end) is a
// CHRS kludge line: the byte 0x01, then "CHRS:".
bool declares_character_set(std::string_view text);

// How a body text stands, as it goes into every message of its kind.
enum class BodyCharacterSet {
    ascii,     // no CHRS line needed (a to name may still ask for one)
    utf8,      // gets CHRS_UTF8_LINE
    declared,  // brings its own CHRS line, which stays the only one
    unknown,   // 8-bit text of no known set: no line, and a warning
};

BodyCharacterSet body_character_set(std::string_view body);

// Whether a message of a body in that state, to a sysop of that name,
// gets CHRS_UTF8_LINE: when what it carries of both is UTF-8 with at least
// one byte above 127 and the body names no set of its own.
bool needs_utf8_line(BodyCharacterSet body, TextBytes to_name);

// The warning of a body file of 8-bit text of no known set, and of a
// sysop's name from the nodelist (of the node at `address`) that is: what
// to put where so that readers show it right. Each a line with its end.
std::string unknown_body_set_warning(std::string_view body_file);
std::string unknown_name_set_warning(const NodeAddress& address, std::string_view nodelist, std::string_view body_file,
                                     bool body_is_utf8);

}  // namespace tallyrun
