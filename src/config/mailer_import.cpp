#include "config/mailer_import.h"

#include <array>
#include <optional>

#include "common/format.h"
#include "common/reporter.h"
#include "config/settings.h"
#include "platform/dos_file_name.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"

namespace tallyrun {
namespace {

// The part of the mailer's file that holds the fields, from the first
// byte of the netmail directory to the last byte the sysop's name may use.
constexpr long REGION_START = MAILER_NETMAIL_DIR_OFFSET;
constexpr std::size_t REGION_SIZE = MAILER_SYSOP_NAME_OFFSET + MAILER_SYSOP_NAME_WIDTH - REGION_START;

using Region = std::array<unsigned char, REGION_SIZE>;

// Reads into the region until it is full or the file ends; the number of
// bytes read, or nothing on a read error.
std::optional<std::size_t> read_region(InputFile& file, Region& region) {
    std::size_t got = 0;
    while (got < region.size()) {
        long read = file.read(reinterpret_cast<char*>(region.data()) + got, region.size() - got);
        if (read < 0) {
            return std::nullopt;
        }
        if (read == 0) {
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    return got;
}

// A text field ended by a NUL, at most `width` bytes of which are read. No
// value when the file ends before the NUL or the width is reached.
std::optional<std::string> text_field(const Region& region, std::size_t got, long offset, std::size_t width) {
    std::size_t start = static_cast<std::size_t>(offset - REGION_START);
    std::string text;
    for (std::size_t i = 0; i < width; ++i) {
        if (start + i >= got) {
            return std::nullopt;
        }
        unsigned char c = region[start + i];
        if (c == 0) {
            return text;
        }
        text += static_cast<char>(c);
    }
    return text;
}

std::uint16_t word_at(const Region& region, long offset) {
    std::size_t at = static_cast<std::size_t>(offset - REGION_START);
    return static_cast<std::uint16_t>(region[at] | (region[at + 1] << 8));
}

}  // namespace

MailerFields read_mailer_fields(InputFile& file) {
    MailerFields fields;
    Region region{};
    std::optional<std::size_t> read = std::nullopt;
    if (file.seek(REGION_START)) {
        read = read_region(file, region);
    }
    if (!read) {
        fields.status = MailerFields::unreadable;
        return fields;
    }
    const std::size_t got = *read;
    std::optional<std::string> netmail_dir =
        text_field(region, got, MAILER_NETMAIL_DIR_OFFSET, MAILER_NETMAIL_DIR_WIDTH);
    std::optional<std::string> sysop_name = text_field(region, got, MAILER_SYSOP_NAME_OFFSET, MAILER_SYSOP_NAME_WIDTH);
    std::size_t address_end = static_cast<std::size_t>(MAILER_ADDRESS_OFFSET + 8 - REGION_START);
    if (!netmail_dir || !sysop_name || got < address_end) {
        fields.status = MailerFields::too_short;
        return fields;
    }
    fields.netmail_dir = *netmail_dir;
    fields.sysop_name = *sysop_name;
    fields.address.node_address.zone = word_at(region, MAILER_ADDRESS_OFFSET);
    fields.address.node_address.net = word_at(region, MAILER_ADDRESS_OFFSET + 2);
    fields.address.node_address.node = word_at(region, MAILER_ADDRESS_OFFSET + 4);
    fields.address.point = word_at(region, MAILER_ADDRESS_OFFSET + 6);
    fields.status = MailerFields::complete;
    return fields;
}

void import_mailer_config(Settings& settings, Reporter& reporter, FileReader& files, const std::string& directory) {
    if (directory.empty()) {
        return;  // names no directory: nothing to import
    }
    std::string folder = directory;
    ensure_trailing_separator(folder);

    const char* own_file = settings.mailer_config_kind == MailerConfigKind::from_im ? "IMSYS.CFG" : "SETUP.FD";
    // Only a file that is not there gives way to FD.SYS, or to no import.
    // One that is there but cannot be read (no regular file, no permission,
    // an I/O error) ends the run: its address and netmail directory would
    // otherwise be silently replaced by others, or by none.
    std::string path = find_dos_file(files, folder + own_file);
    OpenedInput opened = files.open_for_reading(path);
    if (opened.status == FileStatus::missing) {
        path = find_dos_file(files, folder + "FD.SYS");
        opened = files.open_for_reading(path);
    }
    if (opened.status == FileStatus::missing) {
        return;
    }
    if (opened.status != FileStatus::ok) {
        reporter.fatal_mailer_config_unreadable(path);
    }
    MailerFields fields = read_mailer_fields(*opened.file);
    opened.file.reset();

    switch (fields.status) {
        case MailerFields::too_short:
            reporter.console(format("\n%s is too short to hold the settings, nothing imported.\n", path.c_str()));
            return;
        case MailerFields::unreadable: reporter.fatal_mailer_config_unreadable(path);
        case MailerFields::complete: break;
    }

    // An empty stored directory stays empty (the run then asks for option
    // m) rather than becoming the root directory.
    set_text(settings.netmail_dir, fields.netmail_dir, NETMAIL_DIR_MAX);
    ensure_trailing_separator(settings.netmail_dir);
    settings.own_address = fields.address;
    settings.own_address_text =
        format("%u:%u/%u.%u", unsigned{fields.address.node_address.zone}, unsigned{fields.address.node_address.net},
               unsigned{fields.address.node_address.node}, unsigned{fields.address.point});
    set_text(settings.sysop_name, fields.sysop_name);
    reporter.console(format("\n%s found and read.\n", path.c_str()));
}

}  // namespace tallyrun
