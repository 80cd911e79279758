#pragma once

#include <string>
#include <string_view>

#include "common/error_codes.h"
#include "common/ftn_address.h"

namespace tallyrun {

struct RunState;

// The steps that set the run up before any list is read.

// How the text of the own address reads.
enum class OwnAddressScan {
    read,             // three or four numbers, each 0 to 65535
    too_few_numbers,  // not even zone, net and node (error 11)
    out_of_range,     // a number above 65535, or a negative one (error 27)
};

// Reads "%u:%u/%u.%u", else "%u:%u/%u" with point 0, as the C library's
// formatted scan would; what follows the last number is ignored. A number
// beyond 16 bits would wrap into another address, so it is out of range
// rather than read modulo 65536. The address is set only when read.
OwnAddressScan parse_own_address(std::string_view text, FtnAddress& address);

// The mailer's directory from IM, else from FD, and its import. A variable
// set to an empty text counts as not set.
void import_from_environment(RunState& run);

// Opens the log when asked for and writes its header; error 4 when the
// file cannot be opened.
void open_log(RunState& run);

// Own address (errors 11 and 27), sender name (18), netmail directory (19)
// and the first include net.
void complete_settings(RunState& run);

// Error 10 (fatal), before anything is read, when the netmail directory is
// not there, with a line that names it and says to create it or correct m=.
void check_netmail_directory(RunState& run);

// A body file as bytes, at most BODY_TEXT_MAX of them; a NUL in the file
// ends the text, as it ends the text of a message. error_code (fatal) when
// the file cannot be opened or a read of it fails.
std::string read_body_text(RunState& run, const std::string& file_name, ErrorCode error_code);

inline constexpr std::size_t BODY_TEXT_MAX = 9998;

}  // namespace tallyrun
