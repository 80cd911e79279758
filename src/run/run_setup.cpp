#include "run/run_setup.h"

#include <optional>

#include "common/ascii.h"
#include "common/error_codes.h"
#include "common/error_detail.h"
#include "common/format.h"
#include "common/month_names.h"
#include "common/number_scan.h"
#include "common/version.h"
#include "config/config_file.h"
#include "config/mailer_import.h"
#include "platform/dos_file_name.h"
#include "platform/dos_path.h"
#include "run/run_state.h"

namespace tallyrun {
namespace {

// A variable set to an empty text counts as not set, as "SET IM=" removes
// the variable on the mailer's home system.
std::optional<std::string> mailer_variable(Environment& environment, const char* name) {
    std::optional<std::string> value = environment.get(name);
    if (value && value->empty()) {
        return std::nullopt;
    }
    return value;
}

// Whether a number as "%u" read it (blanks, an optional sign, digits) lies
// within 0 to 65535. The digits are taken whole, not modulo 2^32, and a '-'
// in front of anything but zeros makes the number negative.
bool fits_address_field(std::string_view number) {
    // The blanks and the sign are skipped by hand because the text handed in is the whole stretch
    // that the scan consumed, not just its digits.
    std::size_t at = 0;
    while (at < number.size() && is_scan_space(number[at])) {
        ++at;
    }
    const bool negative = at < number.size() && number[at] == '-';
    if (at < number.size() && (number[at] == '-' || number[at] == '+')) {
        ++at;
    }
    std::uint32_t value = 0;
    for (; at < number.size(); ++at) {
        // The check after each digit keeps the value at 65535 or less before the next
        // multiplication, so it cannot overflow: a row of twenty nines is refused at its fifth
        // digit, when the value is 99999.
        value = value * 10u + static_cast<std::uint32_t>(number[at] - '0');
        if (value > 0xFFFFu) {
            return false;
        }
    }
    return !negative || value == 0;
}

// What error 11 leaves out: the mailer's file is only one of the places
// the own address can come from, and often none was meant to be used.
std::string no_address_detail(const Settings& s, bool config_file_here) {
    if (!s.own_address_text.empty()) {
        return format(
            "The own address \"%s\" (option s) has no zone, net and node; write it "
            "s=zone:net/node.",
            s.own_address_text.c_str());
    }
    // Run in another directory than that of its TALLYRUN.CFG, the run has
    // no settings at all: that is the first thing to tell.
    const std::string config =
        config_file_here ? "TALLYRUN.CFG in the current directory gives no own address"
                         : "No TALLYRUN.CFG is in the current directory (run Tallyrun in the directory of its "
                           "TALLYRUN.CFG)";
    if (s.mailer_config_kind == MailerConfigKind::none) {
        return config +
               ", the command line gives none, and neither IM nor FD names a mailer's configuration: give it "
               "with s=zone:net/node.";
    }
    return config +
           ", and neither the command line nor the mailer's configuration that IM or FD names gives one: give it "
           "with s=zone:net/node.";
}

}  // namespace

OwnAddressScan parse_own_address(std::string_view text, FtnAddress& address) {
    std::uint16_t numbers[4] = {};
    const char separators[3] = {':', '/', '.'};
    std::size_t pos = 0;
    int read = 0;
    bool in_range = true;
    for (int i = 0; i < 4; ++i) {
        const std::size_t start = pos;
        std::optional<std::uint32_t> value = scan_unsigned(text, pos);
        if (!value) {
            break;
        }
        in_range = in_range && fits_address_field(text.substr(start, pos - start));
        numbers[i] = static_cast<std::uint16_t>(*value);
        read = i + 1;
        if (i == 3 || pos >= text.size() || text[pos] != separators[i]) {
            break;
        }
        ++pos;
    }
    if (read < 3) {
        return OwnAddressScan::too_few_numbers;
    }
    if (!in_range) {
        return OwnAddressScan::out_of_range;
    }
    address.node_address = {numbers[0], numbers[1], numbers[2]};
    address.point = read == 4 ? numbers[3] : 0;
    return OwnAddressScan::read;
}

void import_from_environment(RunState& run) {
    std::optional<std::string> directory = mailer_variable(run.platform.environment, "IM");
    if (directory) {
        // The kind is set before the import and stays set even if no file is found there;
        // no_address_detail chooses its wording by it.
        run.settings.mailer_config_kind = MailerConfigKind::from_im;
    } else if ((directory = mailer_variable(run.platform.environment, "FD"))) {
        run.settings.mailer_config_kind = MailerConfigKind::from_fd;
    }
    if (directory) {
        import_mailer_config(run.settings, run.reporter, run.platform.files, *directory);
    }
}

void open_log(RunState& run) {
    if (!run.settings.log_mode) {
        return;
    }
    FileSystem& files = run.platform.files;
    const std::string path = find_dos_file(files, run.settings.log_file);
    if (!run.reporter.open_log(files, path, *run.settings.log_mode)) {
        // The log is a regular file of the run's own: one written through a
        // link, or a FIFO that holds the run, is someone else's.
        const char* what = nullptr;
        switch (files.name_kind(path)) {
            case NameKind::symbolic_link: what = "a symbolic link"; break;
            case NameKind::fifo: what = "a FIFO"; break;
            case NameKind::device: what = "a device"; break;
            case NameKind::directory: what = "a directory"; break;
            case NameKind::none:
            case NameKind::regular:
            case NameKind::other: break;
        }
        if (what != nullptr) {
            run.reporter.fatal(ERROR_OPENING_LOG,
                               format("%s is %s, not a regular file: the log is written only into a file of its "
                                      "own. Remove it, or name another file with option l.",
                                      path.c_str(), what));
        }
        run.reporter.fatal(ERROR_OPENING_LOG,
                           format("%s cannot be opened for writing (is its directory there, may the run write "
                                  "into it?); option l names the log.",
                                  path.c_str()));
    }
    LocalTime today = run.platform.clock.now_local();
    run.reporter.write_log(format("\n----------  %d-%s-%d, Tallyrun v %s\n", today.day, month_name(today.month),
                                  today.year, VERSION_TEXT));
}

void check_netmail_directory(RunState& run) {
    FileSystem& files = run.platform.files;
    const std::string& directory = run.settings.netmail_dir;
    std::string path = directory;
    while (!path.empty() && path.back() == PATH_SEPARATOR) {
        path.pop_back();
    }
    if (path.empty() || files.name_kind(find_dos_file(files, path)) != NameKind::none) {
        return;  // there: what may be wrong with it the first message says
    }
    // Not there. Below a regular file it never can be: the system says so
    // at the first message ("Not a directory").
    NameKind above = NameKind::none;
    while (above == NameKind::none) {
        const std::size_t separator = path.rfind(PATH_SEPARATOR);
        if (separator == std::string::npos || separator == 0) {
            above = NameKind::directory;  // the current directory, or the root
            break;
        }
        path.resize(separator);
        above = files.name_kind(find_dos_file(files, path));
    }
    if (above == NameKind::directory || above == NameKind::symbolic_link) {
        run.reporter.fatal_message_write(
            directory, 0,
            format("The netmail directory %s is not there: create it (it is the tosser's netmail directory), or "
                   "correct m= (option m, or the mailer's configuration) to name it.",
                   directory.c_str()));
    }
}

void complete_settings(RunState& run) {
    Settings& s = run.settings;
    switch (parse_own_address(s.own_address_text, s.own_address)) {
        case OwnAddressScan::read: break;
        case OwnAddressScan::too_few_numbers:
            run.reporter.fatal(ERROR_NO_SENDER_ADDRESS,
                               no_address_detail(s, run.platform.files.name_kind(find_dos_file(
                                                        run.platform.files, CONFIG_FILE_NAME)) != NameKind::none));
        case OwnAddressScan::out_of_range: run.reporter.fatal_own_address_range(s.own_address_text);
    }
    run.texts.sender_name = s.use_sysop_name ? s.sysop_name : std::string("Tallyrun");
    if (run.texts.sender_name.empty()) {
        run.reporter.fatal(ERROR_NO_SENDER_NAME,
                           "Option +f sends the messages from the sysop's name, but neither f=name nor the mailer's "
                           "configuration gives one.");
    }
    if (s.netmail_dir.empty()) {
        run.reporter.fatal(ERROR_NO_NETMAIL_DIR,
                           "Neither option m nor the mailer's configuration (IM or FD) gives the netmail directory: "
                           "give it with m=directory.");
    }
    if (run.include_nets.slots[0] == 0 || run.include_nets.slots[0] == OWN_NET_MARK) {
        run.include_nets.slots[0] = s.own_address.node_address.net;
    }
}

std::string read_body_text(RunState& run, const std::string& file_name, ErrorCode error_code) {
    FileReader& files = run.platform.files;
    const std::string path = find_dos_file(files, file_name);
    OpenedInput opened = files.open_for_reading(path);
    if (opened.status == FileStatus::missing) {
        // The error code also decides which option the message names, so a caller has to pass the
        // code that belongs to its kind of body file.
        run.reporter.fatal(error_code, format("No file %s (letter case not counted); option %s names the body file.",
                                              looked_for_text(file_name).c_str(),
                                              error_code == ERROR_BODY_FILE_MISSING ? "b=" : "-b="));
    }
    if (opened.status != FileStatus::ok) {
        run.reporter.fatal(error_code, unreadable_file_text(path, opened.reason));
    }
    std::string text(BODY_TEXT_MAX, '\0');
    std::size_t length = 0;
    // A read may give fewer bytes than asked for, so the loop goes on until the limit or the end
    // of the file. Bytes past the limit are dropped without an error.
    while (length < BODY_TEXT_MAX) {
        long got = opened.file->read(text.data() + length, BODY_TEXT_MAX - length);
        if (got < 0) {
            // A body cut short by a failing disk would go out in every
            // message as if it were whole.
            run.reporter.fatal(error_code, path + " cannot be read to its end: " +
                                               failed_read_text(opened.file->failure_reason()) + ".");
        }
        if (got == 0) {
            break;
        }
        length += static_cast<std::size_t>(got);
    }
    opened.file.reset();
    // The text is cut to the bytes read before the search for a NUL, so that the zeros the buffer
    // was filled with are not taken for one in the file.
    text.resize(length);
    std::size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        text.resize(nul);
    }
    return text;
}

}  // namespace tallyrun
