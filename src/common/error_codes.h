#pragma once

#include <string>
#include <string_view>

namespace tallyrun {

// The numbered errors of the system. The number is shown nowhere but is the
// exit code of a run that a fatal error ends; a skipped pointlist line
// (ERROR_IN_NUMBER) and a log that cannot be written to its end
// (ERROR_LOG_INCOMPLETE) raise the exit code of a run that goes on.
enum ErrorCode : int {
    ERROR_INCLUDE_CHARACTER = 1,          // unexpected separator in option I (a warning)
    ERROR_OPENING_LOG = 4,                // the log file cannot be opened
    ERROR_IN_NUMBER = 5,                  // a pointlist line without a point address
    ERROR_MESSAGE_WRITE = 10,             // a message file cannot be written
    ERROR_NO_SENDER_ADDRESS = 11,         // no own address to send from
    ERROR_OPENING_NODELIST = 12,          // the nodelist segment cannot be opened
    ERROR_READING_NODELIST = 14,          // the segment (or a file of the walk) cannot be read
    ERROR_OPENING_POINTLIST = 15,         // the chosen pointlist cannot be opened
    ERROR_POINTLIST_NOT_FOUND = 16,       // no pointlist found for the setting
    ERROR_NODELIST_NOT_FOUND = 17,        // no nodelist segment found for the setting
    ERROR_NO_SENDER_NAME = 18,            // +F without a sysop's name
    ERROR_NO_NETMAIL_DIR = 19,            // no netmail directory to write into
    ERROR_BODY_FILE_MISSING = 21,         // TALLYRUN.MSG (option b) is missing
    ERROR_NO_POINTS_FILE_MISSING = 23,    // TALLYRUN.MIS (option -b) is missing
    ERROR_INCLUDE_ZONE = 25,              // option I names another zone than the own one
    ERROR_NO_SEGMENT_PATTERN = 26,        // segment-file mode without '?' in the pattern
    ERROR_OWN_ADDRESS_RANGE = 27,         // a number of the own address beyond 0 to 65535
    ERROR_LOG_INCOMPLETE = 28,            // the log cannot be written any more (the run goes on)
    ERROR_MAILER_CONFIG_UNREADABLE = 29,  // the mailer's configuration is there but cannot be read
    ERROR_POINTLIST_NOT_UNDERSTOOD = 30,  // lines of the pointlist rejected and no point read
    ERROR_NO_ROUND_RECORDED = 31,         // --replies or --remind without a round in TALLYRUN.RND
    ERROR_USER_ABORT = 98,                // the operator said no, or did not answer
    ERROR_NO_MEMORY = 99,                 // no room for the point table
};

// Every error code above, in order: the tables of exit codes (the help,
// the README, the manual page) list each of them.
inline constexpr ErrorCode ERROR_CODES[] = {
    ERROR_INCLUDE_CHARACTER,
    ERROR_OPENING_LOG,
    ERROR_IN_NUMBER,
    ERROR_MESSAGE_WRITE,
    ERROR_NO_SENDER_ADDRESS,
    ERROR_OPENING_NODELIST,
    ERROR_READING_NODELIST,
    ERROR_OPENING_POINTLIST,
    ERROR_POINTLIST_NOT_FOUND,
    ERROR_NODELIST_NOT_FOUND,
    ERROR_NO_SENDER_NAME,
    ERROR_NO_NETMAIL_DIR,
    ERROR_BODY_FILE_MISSING,
    ERROR_NO_POINTS_FILE_MISSING,
    ERROR_INCLUDE_ZONE,
    ERROR_NO_SEGMENT_PATTERN,
    ERROR_OWN_ADDRESS_RANGE,
    ERROR_LOG_INCOMPLETE,
    ERROR_MAILER_CONFIG_UNREADABLE,
    ERROR_POINTLIST_NOT_UNDERSTOOD,
    ERROR_NO_ROUND_RECORDED,
    ERROR_USER_ABORT,
    ERROR_NO_MEMORY,
};

// Errors up to this number are warnings: they neither skip a line nor
// raise the exit code.
inline constexpr int HIGHEST_WARNING_CODE = 3;

// Exit codes that are not the number of an error.
inline constexpr int EXIT_POINT_TABLE_FULL = 1;    // the pointlist did not fit; the run went on
inline constexpr int EXIT_ARGUMENT_REJECTED = 20;  // an unknown option word on the command line
// An unknown option word in TALLYRUN.CFG, or a TALLYRUN.CFG that is there
// but cannot be read.
inline constexpr int EXIT_CONFIG_LINE_REJECTED = 23;

// The message of an error number, exactly as the operator sees it; empty
// for a number without a message. Errors 10, 27, 28 and 29 name what they
// concern: use message_write_error_text, own_address_range_error_text,
// log_write_error_text and mailer_config_unreadable_text for them (here
// they are empty too).
std::string error_text(int code);

// The message of error 10: "Can't open " + netmail_dir + the number, or "*"
// when it is not above 0, + ".MSG for write.". netmail_dir ends in its
// separator.
std::string message_write_error_text(const std::string& netmail_dir, int message_number);

// The message of error 27: "Own address " + the address text as given +
// " is out of range: zone, net, node and point must be 0 to 65535.".
std::string own_address_range_error_text(std::string_view address_text);

// The console's warning of error 28, which the log cannot take: "Warning:
// can't write to the log file " + the path opened + "; the log is
// incomplete.".
std::string log_write_error_text(const std::string& log_path);

// What follows the error of a text file whose lines end in CR alone: the
// path + " has lines that end in CR alone; give it CR LF or LF line ends.".
std::string cr_line_ends_text(std::string_view path);

// The message of error 29: the path of the mailer's file as it was opened
// + " cannot be read.".
std::string mailer_config_unreadable_text(std::string_view path);

}  // namespace tallyrun
