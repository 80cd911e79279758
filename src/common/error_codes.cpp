/*
 * Builds the texts of the numbered errors; nothing here prints, logs or ends a run. A fixed
 * message comes from one switch over the code, while a message that names a path, an address or a
 * message number is put together by a function of its own from its arguments. The functions share
 * no state and return new strings, so they can be called in any order.
 */
#include "common/error_codes.h"

namespace tallyrun {

std::string error_text(int code) {
    // The code arrives as a plain int, so the compiler does not point out an enumerator without a
    // case: a new error number needs its text added here, or it ends at the empty default.
    switch (code) {
        case ERROR_INCLUDE_CHARACTER: return "Warning: unexpected character in I option. Comma assumed.";
        case ERROR_OPENING_LOG: return "Error opening logfile.";
        case ERROR_IN_NUMBER: return "Error in number.";
        case ERROR_NO_SENDER_ADDRESS: return "FD.SYS not found and no sender's address specified.";
        case ERROR_OPENING_NODELIST: return "Can't open nodelist segment.";
        case ERROR_READING_NODELIST: return "Error reading nodelist segment.";
        case ERROR_OPENING_POINTLIST: return "Error opening input point list.";
        case ERROR_POINTLIST_NOT_FOUND: return "Can't find a pointlist for input.";
        case ERROR_NODELIST_NOT_FOUND: return "Cant find a nodelist segment for input.";
        case ERROR_NO_SENDER_NAME: return "FD.SYS not found and F option specified without name.";
        case ERROR_NO_NETMAIL_DIR: return "FD.SYS not found and no netmail directory specified.";
        case ERROR_BODY_FILE_MISSING: return "Can't find message body file.";
        case ERROR_NO_POINTS_FILE_MISSING: return "Can't find no points message file.";
        case ERROR_INCLUDE_ZONE: return "Zone in include list, must be your own zone.";
        case ERROR_NO_SEGMENT_PATTERN: return "Segment-file mode needs e=-age,pattern with '?' for the node number.";
        case ERROR_POINTLIST_NOT_UNDERSTOOD: return "Pointlist not understood: no line of it could be read as a point.";
        case ERROR_NO_ROUND_RECORDED: return "No round recorded: TALLYRUN.RND is missing or holds no line of a round.";
        case ERROR_USER_ABORT: return "User abort or timeout.";
        case ERROR_NO_MEMORY: return "Not enough memory.";
        default: return "";
    }
}

std::string message_write_error_text(const std::string& netmail_dir, int message_number) {
    std::string number = message_number > 0 ? std::to_string(message_number) : "*";
    return "Can't open " + netmail_dir + number + ".MSG for write.";
}

std::string own_address_range_error_text(std::string_view address_text) {
    // The view is copied into a std::string first because + does not join a literal to a
    // string_view.
    return "Own address " + std::string(address_text) +
           " is out of range: zone, net, node and point must be 0 to 65535.";
}

std::string log_write_error_text(const std::string& log_path) {
    return "Warning: can't write to the log file " + log_path + "; the log is incomplete.";
}

std::string mailer_config_unreadable_text(std::string_view path) { return std::string(path) + " cannot be read."; }

std::string cr_line_ends_text(std::string_view path) {
    return std::string(path) + " has lines that end in CR alone; give it CR LF or LF line ends.";
}

}  // namespace tallyrun
