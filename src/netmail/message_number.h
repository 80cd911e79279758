#pragma once

#include <string>

namespace tallyrun {

class FileReader;
class TakenNumbers;

// Number 1 is left free: tossers that scan *.MSG keep their high-water mark
// in 1.msg and never send it.
inline constexpr int FIRST_MESSAGE_NUMBER = 2;
// The highest number a message is given (the number search answers in a
// signed 16-bit range).
inline constexpr int MESSAGE_NUMBER_MAX = 32767;

// 1 plus the highest numbered message (a base name of one to three digits,
// extension MSG in any letter case) that a search of the files finds in the
// netmail directory (empty, or ending in its separator), and at least
// FIRST_MESSAGE_NUMBER; 0 when messages are there but none is numbered.
int next_message_number(FileReader& files, const std::string& netmail_dir);

// The name a message file gets: the number and a lower-case ".msg".
std::string message_file_name(int number);

// True when the netmail directory holds an ordinary file of that number
// ("<number>.MSG" in any letter case), as the writer's picture of the
// directory (taken) answers it.
bool message_number_taken(TakenNumbers& taken, const std::string& netmail_dir, int number);

}  // namespace tallyrun
