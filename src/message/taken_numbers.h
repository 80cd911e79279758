#pragma once

#include <vector>

#include "platform/file_system.h"

namespace tallyrun {

// The message numbers that may not be given, 0 to MESSAGE_NUMBER_MAX; any
// other number counts as taken, as no message may have it.
class TakenNumbers {
public:
    bool taken(int number) const;
    // From now on the number is taken (a message got it, or something else
    // refused it).
    void take(int number);

private:
    std::vector<bool> numbers_;  // by number; missing ones are free
};

// The numbers held by the names of the netmail directory's listing: a name
// that is a number's message file name in any letter case ("7.msg",
// "7.MSG") takes it, whatever kind of entry it is, as it would on MS-DOS,
// where "7.MSG" and "7.msg" are one name. "007.msg" is another name and
// takes nothing.
TakenNumbers taken_message_numbers(const DirectoryListing& netmail);

}  // namespace tallyrun
