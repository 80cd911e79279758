/*
 * Keeps one flag for each message number and sets the flags from the names in a directory listing.
 */
#include "message/taken_numbers.h"

#include "common/ascii.h"
#include "message/message_number.h"

namespace tallyrun {

bool TakenNumbers::taken(int number) const {
    if (number < 0 || number > MESSAGE_NUMBER_MAX) {
        return true;
    }
    const auto at = static_cast<std::size_t>(number);
    return at < numbers_.size() && numbers_[at];
}

void TakenNumbers::take(int number) {
    if (number < 0 || number > MESSAGE_NUMBER_MAX) {
        return;
    }
    // Allocated at the first number taken, with one flag more than MESSAGE_NUMBER_MAX because 0
    // has its own.
    if (numbers_.empty()) {
        numbers_.assign(static_cast<std::size_t>(MESSAGE_NUMBER_MAX) + 1, false);
    }
    numbers_[static_cast<std::size_t>(number)] = true;
}

TakenNumbers taken_message_numbers(const DirectoryListing& netmail) {
    TakenNumbers taken;
    for (const DirectoryEntry& entry : netmail.entries) {
        const int number = message_number_of(entry.name);
        // The name must equal the one built back from its number, so "010.msg" does not take 10.
        if (number >= 0 && equal_ignoring_case(entry.name, message_file_name(number))) {
            taken.take(number);
        }
    }
    return taken;
}

}  // namespace tallyrun
