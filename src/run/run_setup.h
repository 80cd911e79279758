#pragma once

#include <string>
#include <string_view>

#include "common/error_codes.h"
#include "common/ftn_address.h"

namespace tallyrun {

struct RunState;

// The steps that set the run up before any list is read.

// Reads "%u:%u/%u.%u", else "%u:%u/%u" with point 0, as the C library's
// formatted scan would: false when not even three numbers can be read.
bool parse_own_address(std::string_view text, FtnAddress& address);

// The mailer's directory from IM, else from FD, and its import. A variable
// set to an empty text counts as not set.
void import_from_environment(RunState& run);

// Opens the log when asked for and writes its header; error 4 when the
// file cannot be opened.
void open_log(RunState& run);

// Own address (error 11), sender name (18), netmail directory (19) and the
// first include net.
void complete_settings(RunState& run);

// A body file as bytes, at most BODY_TEXT_MAX of them; a NUL in the file
// ends the text, as it ends the text of a message. error_code (fatal) when
// the file cannot be opened or a read of it fails.
std::string read_body_text(RunState& run, const std::string& file_name, ErrorCode error_code);

inline constexpr std::size_t BODY_TEXT_MAX = 9998;

}  // namespace tallyrun
