#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/ftn_address.h"

namespace tallyrun {

class FileReader;

// The highest MSGID serial that earlier runs of the own address are known
// to have used, from what they left besides the serial store: the record
// of the rounds (column 9) and the messages still in the netmail
// directory whose MSGID line carries the own address. A run starts above
// it whatever the store holds, so that a store that was emptied, deleted,
// lowered or cannot be used never makes a run repeat the serials of the
// run before.
struct SerialFloor {
    std::optional<std::uint32_t> serial;  // nullopt: neither shows one
    std::string source;                   // where the highest was found, for the warnings
};

// Reads the record at record_path (a missing or unreadable one shows
// nothing) and, name by name, the first kilobytes of every regular *.MSG
// file of the netmail directory (ending in its separator).
SerialFloor find_serial_floor(FileReader& files, const std::string& record_path, const std::string& netmail_dir,
                              const FtnAddress& own);

}  // namespace tallyrun
