#include "netmail/message_number.h"

#include <algorithm>

#include "common/ascii.h"
#include "netmail/taken_numbers.h"
#include "platform/directory_search.h"
#include "platform/dos_path.h"

namespace tallyrun {
namespace {

// The number of a base name made only of decimal digits; -1 for any other.
int number_of(const std::string& base_name) {
    if (base_name.empty() || base_name.size() > 9) {
        return -1;
    }
    int number = 0;
    for (char c : base_name) {
        if (!is_decimal_digit(c)) {
            return -1;
        }
        number = number * 10 + (c - '0');
    }
    return number;
}

}  // namespace

int next_message_number(FileReader& files, const std::string& netmail_dir) {
    const std::vector<DirectoryEntry> matches = search_files(files, netmail_dir + "???.MSG").entries;
    if (matches.empty()) {
        return FIRST_MESSAGE_NUMBER;
    }
    int highest = -1;
    for (const DirectoryEntry& match : matches) {
        highest = std::max(highest, number_of(split_path(match.name).name));
    }
    if (highest < 0) {
        return 0;
    }
    return std::max(highest + 1, FIRST_MESSAGE_NUMBER);
}

std::string message_file_name(int number) { return std::to_string(number) + ".msg"; }

bool message_number_taken(TakenNumbers& taken, const std::string& netmail_dir, int number) {
    // Looking up the eight letter-case forms of every number would cost a
    // large region more than writing its messages; the writer's picture of
    // the directory answers the same.
    return taken.taken(netmail_dir, number);
}

}  // namespace tallyrun
