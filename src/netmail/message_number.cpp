#include "netmail/message_number.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/dos_path.h"
#include "run/run_state.h"

namespace tallyrun {
namespace {

// The number of a base name made only of decimal digits; -1 for any other.
int number_of(const std::string& base_name) {
    if (base_name.empty() || base_name.size() > 9) {
        return -1;
    }
    int number = 0;
    for (char c : base_name) {
        if (c < '0' || c > '9') {
            return -1;
        }
        number = number * 10 + (c - '0');
    }
    return number;
}

}  // namespace

int next_message_number(RunState& run) {
    std::vector<DirEntry> matches = run.platform.directory.find(run.settings.netmail_dir + "???.MSG");
    if (matches.empty()) {
        return FIRST_MESSAGE_NUMBER;
    }
    int highest = -1;
    for (const DirEntry& match : matches) {
        highest = std::max(highest, number_of(split_path(match.name).name));
    }
    if (highest < 0) {
        return 0;
    }
    return std::max(highest + 1, FIRST_MESSAGE_NUMBER);
}

std::string message_file_name(int number) { return std::to_string(number) + ".msg"; }

bool message_number_taken(RunState& run, int number) {
    // The eight letter-case forms of the extension are looked up one by one:
    // reading the whole directory for every message would make a run over a
    // large region cost the square of its messages.
    const std::string base = run.settings.netmail_dir + std::to_string(number) + ".";
    for (int variant = 0; variant < 8; ++variant) {
        std::string path = base;
        path += (variant & 1) ? 'M' : 'm';
        path += (variant & 2) ? 'S' : 's';
        path += (variant & 4) ? 'G' : 'g';
        struct stat info {};
        if (lstat(path.c_str(), &info) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace tallyrun
