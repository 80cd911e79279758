#pragma once

// The hidden files that messages are written under until they are
// complete: their names, and the removal of those that a run which was
// killed left behind.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace tallyrun {

class Processes;

// ".tallyrun-<process>-<sequence>.tmp": hidden (a leading dot), so that no
// mailer or tosser takes it for a message, and marked with the number of
// the process that writes it, so that a later run can tell whether its
// writer still runs. process_id above 0.
std::string temporary_message_name(int process_id, std::uint32_t sequence);

// The process number of a name made by temporary_message_name(); 0 for any
// other name (also one of another program or another form).
int process_of_temporary(std::string_view name);

// Removes the regular files of the netmail directory's listing that are
// temporaries of a process which no longer runs: never one of this
// process, nor of a process that runs (its message is in the making).
// netmail_dir: the directory listed, empty or ending in its separator.
// Returns how many were removed; one that cannot be removed stays.
int remove_abandoned_temporaries(FileSystem& files, Processes& processes, const std::string& netmail_dir,
                                 const DirectoryListing& listing);

}  // namespace tallyrun
