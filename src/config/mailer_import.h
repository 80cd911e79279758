#pragma once

#include <cstddef>
#include <string>

#include "common/ftn_address.h"

namespace tallyrun {

class FileReader;
class InputFile;
class Reporter;
struct Settings;

// Where the mailer keeps the fields in IMSYS.CFG, SETUP.FD and FD.SYS
// (byte offsets from the start of the file; widths of the text fields,
// which end earlier at a NUL byte).
inline constexpr long MAILER_NETMAIL_DIR_OFFSET = 9477;
inline constexpr std::size_t MAILER_NETMAIL_DIR_WIDTH = 78;
inline constexpr long MAILER_ADDRESS_OFFSET = 9976;  // zone, net, node, point, low byte first
inline constexpr long MAILER_SYSOP_NAME_OFFSET = 10069;
inline constexpr std::size_t MAILER_SYSOP_NAME_WIDTH = 79;

// The six fields as read from one of the mailer's files.
struct MailerFields {
    enum Status { complete, too_short, unreadable };
    Status status = unreadable;
    std::string netmail_dir;  // as stored, no separator added
    FtnAddress address;
    std::string sysop_name;
};

// Reads the fields from an open file, wherever it stands. too_short when
// the file ends before a field does (nothing of it is then usable),
// unreadable when a read or the move to the fields fails.
MailerFields read_mailer_fields(InputFile& file);

// Reads the netmail directory, the own address and the sysop's name from
// the mailer's configuration in the given directory (IMSYS.CFG or SETUP.FD
// by settings.mailer_config_kind, else FD.SYS when that one does not
// exist) into the settings and says so on the reporter's console.
// An empty directory, or no file of either name, imports nothing; a file
// too short imports nothing and says so. Error 29 (fatal) when the file
// found is there but cannot be read: no regular file (a directory, a FIFO),
// no permission, or a read that fails.
void import_mailer_config(Settings& settings, Reporter& reporter, FileReader& files, const std::string& directory);

}  // namespace tallyrun
