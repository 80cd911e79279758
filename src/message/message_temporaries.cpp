/*
 * Builds the names of unfinished message files, reads the process number back out of them and
 * deletes those whose process is gone. Parsing is strict because its result decides what is
 * deleted: 0 means that the file is left alone.
 */
#include "message/message_temporaries.h"

#include <climits>

#include "common/ascii.h"
#include "platform/processes.h"

namespace tallyrun {
namespace {

constexpr std::string_view PREFIX = ".tallyrun-";
constexpr std::string_view SUFFIX = ".tmp";

// The value of the decimal digits at the front of text, which it then
// leaves; nothing when there are none or they exceed limit.
bool take_number(std::string_view& text, long long limit, long long& value) {
    std::size_t digits = 0;
    value = 0;
    while (digits < text.size() && is_decimal_digit(text[digits])) {
        value = value * 10 + (text[digits] - '0');
        // Tested after each digit, so value stays far inside a long long however many digits
        // follow.
        if (value > limit) {
            return false;
        }
        ++digits;
    }
    text.remove_prefix(digits);
    return digits > 0;
}

}  // namespace

std::string temporary_message_name(int process_id, std::uint32_t sequence) {
    return std::string(PREFIX) + std::to_string(process_id) + "-" + std::to_string(sequence) + std::string(SUFFIX);
}

int process_of_temporary(std::string_view name) {
    if (!name.starts_with(PREFIX) || !name.ends_with(SUFFIX)) {
        return 0;
    }
    // The prefix ends in '-' and the suffix starts with '.', so the two cannot overlap in a short
    // name and the subtraction cannot wrap.
    std::string_view rest = name.substr(PREFIX.size(), name.size() - PREFIX.size() - SUFFIX.size());
    long long process = 0;
    long long sequence = 0;
    // ".tallyrun-12.tmp" leaves rest empty after the 12, so emptiness is tested before the first
    // character is read.
    if (!take_number(rest, INT_MAX, process) || rest.empty() || rest[0] != '-') {
        return 0;
    }
    rest.remove_prefix(1);
    if (!take_number(rest, UINT32_MAX, sequence) || !rest.empty()) {
        return 0;
    }
    return static_cast<int>(process);
}

int remove_abandoned_temporaries(FileSystem& files, Processes& processes, const std::string& netmail_dir,
                                 const DirectoryListing& listing) {
    const int own = processes.own_id();
    int removed = 0;
    for (const DirectoryEntry& entry : listing.entries) {
        if (entry.kind != FileKind::regular) {
            continue;
        }
        const int process = process_of_temporary(entry.name);
        // Zero covers foreign names as well as a written process number 0, and neither reaches
        // is_running.
        if (process <= 0 || process == own || processes.is_running(process)) {
            continue;
        }
        if (files.remove(netmail_dir + entry.name)) {
            ++removed;
        }
    }
    return removed;
}

}  // namespace tallyrun
