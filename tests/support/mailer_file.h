#pragma once

// A mailer configuration file (SETUP.FD, IMSYS.CFG or FD.SYS) made up for a
// test.

#include <cstdint>
#include <string>

#include "common/ftn_address.h"
#include "config/mailer_import.h"

namespace tallyrun::test {

// The bytes of a mailer file as the mailer would leave them: zeros but for
// the six fields. Text fields are written without their NUL; the zero that
// follows ends them unless the text fills the whole field.
struct MailerFile {
    std::string netmail_dir = "/var/spool/ftn/netmail";
    FtnAddress address{2, 512, 1, 0};
    std::string sysop_name = "Joe Sysop";
    std::size_t size = 12000;

    std::string bytes() const {
        std::string file(size > 10200 ? size : 10200, '\0');
        file.replace(MAILER_NETMAIL_DIR_OFFSET, netmail_dir.size(), netmail_dir);
        const std::uint16_t words[4] = {address.node_address.zone, address.node_address.net, address.node_address.node,
                                        address.point};
        for (int i = 0; i < 4; ++i) {
            file[static_cast<std::size_t>(MAILER_ADDRESS_OFFSET + 2 * i)] = static_cast<char>(words[i] & 0xFF);
            file[static_cast<std::size_t>(MAILER_ADDRESS_OFFSET + 2 * i + 1)] = static_cast<char>(words[i] >> 8);
        }
        file.replace(MAILER_SYSOP_NAME_OFFSET, sysop_name.size(), sysop_name);
        file.resize(size);
        return file;
    }
};

}  // namespace tallyrun::test
