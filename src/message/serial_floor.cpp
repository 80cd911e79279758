/*
 * Finds the highest MSGID serial already used under one address by going through the round record
 * and then the netmail directory's messages. Both passes feed the same floor, which only rises and
 * remembers where its value came from. Lines and messages that do not read, or that carry another
 * address, are passed over.
 */
#include "message/serial_floor.h"

#include "common/ascii.h"
#include "message/incoming_message.h"
#include "message/round_history.h"
#include "message/round_record.h"
#include "platform/dos_file_name.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"

namespace tallyrun {
namespace {

// On a tie the earlier source stays, so a serial found in both places is credited to the record.
void raise_to(SerialFloor& floor, std::uint32_t serial, const std::string& source) {
    if (!floor.serial || serial > *floor.serial) {
        floor.serial = serial;
        floor.source = source;
    }
}

}  // namespace

SerialFloor find_serial_floor(FileReader& files, const std::string& record_path, const std::string& netmail_dir,
                              const FtnAddress& own) {
    SerialFloor floor;
    const std::string record_name = file_name_of(record_path);
    read_round_record(files, record_path, [&](const RoundLineReading& reading) {
        if (reading.line && reading.line->msgid.address == own) {
            raise_to(floor, reading.line->msgid.serial, record_name);
        }
    });

    std::string directory = find_dos_file(files, netmail_dir);
    // The directory is listed under its name as found; the separator is added only for joining
    // file names to it.
    const std::string listed = directory;
    if (!directory.empty() && directory.back() != PATH_SEPARATOR) {
        directory += PATH_SEPARATOR;
    }
    IncomingMessage message;
    files.visit_names(listed, [&](const DirectoryEntry& entry) {
        const std::string& name = entry.name;
        // Five characters are the least that leave a name before ".MSG"; the check also keeps
        // size() - 4 from wrapping round.
        if (entry.kind != FileKind::regular || name.size() < 5 ||
            !equal_ignoring_case(std::string_view(name).substr(name.size() - 4), ".MSG")) {
            return;
        }
        if (read_incoming_message(files, directory + name, message, true) == IncomingStatus::ok && message.msgid &&
            message.msgid->address == own) {
            raise_to(floor, message.msgid->serial, netmail_dir + name);
        }
    });
    return floor;
}

}  // namespace tallyrun
