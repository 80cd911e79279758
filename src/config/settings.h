#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/ftn_address.h"
#include "platform/file_system.h"

namespace tallyrun {

// Longest text a setting holds; longer values are cut to it.
inline constexpr std::size_t SETTINGS_TEXT_MAX = 79;
// The netmail directory holds a little more, its trailing separator included.
inline constexpr std::size_t NETMAIL_DIR_MAX = 83;

// The mailer whose configuration the settings start from: none, the one
// whose directory IM names (IMSYS.CFG), or the one of FD (SETUP.FD).
enum class MailerConfigKind { none, from_im, from_fd };

// Every setting of a run, with its default. The mailer import, the
// configuration file and the command line change it in that order; the run
// completes it after all options.
struct Settings {
    FtnAddress own_address{2, 2, 0, 0};
    std::uint16_t walk_zone = 2;
    std::uint16_t query_zone = 2;

    bool kill_sent = true;
    bool crash = false;
    bool hold = false;
    bool include_hold = false;
    bool include_down = false;
    bool skip_coordinators = true;
    bool query_node_zero = false;
    bool pointlist_mode = false;
    bool only_no_points = false;
    bool only_points = false;
    bool use_sysop_name = false;
    bool ask_on_old_nodelist = true;
    // How the log is opened: appended to or started afresh; none, no log.
    std::optional<LogOpenMode> log_mode;
    // Where the mailer's configuration came from, and so which file it is.
    MailerConfigKind mailer_config_kind = MailerConfigKind::none;

    std::string points_body_file = "TALLYRUN.MSG";
    std::string no_points_body_file = "TALLYRUN.MIS";
    std::string subject;
    std::string no_points_subject;
    std::string sysop_name;
    std::string own_address_text;
    std::string log_file;
    std::string nodelist_name;
    std::string pointlist_name;
    std::string netmail_dir;  // ends in PATH_SEPARATOR once set
    std::string recent_spec;
    std::int16_t recent_max_age = 0;  // days; 0 means no limit
};

// Stores a value into a text setting, cut to max_length characters.
void set_text(std::string& field, std::string_view value, std::size_t max_length = SETTINGS_TEXT_MAX);

}  // namespace tallyrun
