#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace tallyrun {

// Number 1 is left free: tossers that scan *.MSG keep their high-water mark
// in 1.msg and never send it.
inline constexpr int FIRST_MESSAGE_NUMBER = 2;
// The highest number a message is given (the number search answers in a
// signed 16-bit range).
inline constexpr int MESSAGE_NUMBER_MAX = 32767;
// The most digits a message file name is read with: enough for
// MESSAGE_NUMBER_MAX.
inline constexpr std::size_t MESSAGE_NAME_DIGITS = 5;

// The number of a message file name: a base name of one to
// MESSAGE_NAME_DIGITS decimal digits and nothing else, and the extension
// MSG in any letter case ("7.msg" is 7, "012.MSG" is 12); -1 for any other
// name ("A.MSG", "1A.MSG", "7.MSG.BAK", "123456.MSG", "7.txt").
int message_number_of(std::string_view file_name);

// 1 plus the highest numbered message among the regular files of the
// netmail directory's listing that match "???.MSG" as MS-DOS matches it (a
// base name of one to three characters, hidden names left out), and at
// least FIRST_MESSAGE_NUMBER; a match whose name is not numbered counts as
// -1, so 0 when messages match but none is numbered.
int next_message_number(const DirectoryListing& netmail);

// The name a message file gets: the number and a lower-case ".msg".
std::string message_file_name(int number);
void append_message_file_name(std::string& out, int number);

}  // namespace tallyrun
