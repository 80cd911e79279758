#pragma once

// Reading back what the run wrote into a netmail directory: the stored
// message files (a 190-byte header, the text and a NUL), independently of
// the code that wrote them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tallyrun::test {

inline constexpr std::size_t STORED_HEADER_SIZE = 190;

// One stored message, its header fields decoded (texts up to their first
// NUL, numbers little-endian).
struct StoredMessageFile {
    std::string from;
    std::string to;
    std::string subject;
    std::string date;  // the 20-byte field up to its NUL
    std::uint16_t times_read = 0;
    std::uint16_t dest_node = 0;
    std::uint16_t orig_node = 0;
    std::uint16_t cost = 0;
    std::uint16_t orig_net = 0;
    std::uint16_t dest_net = 0;
    std::uint16_t reply_to = 0;
    std::uint16_t attribute = 0;
    std::uint16_t next_reply = 0;
    std::string text;  // the bytes after the header, without the closing NUL
};

// nullopt when the bytes are shorter than a header or do not end in a NUL.
std::optional<StoredMessageFile> parse_stored_message(const std::string& bytes);

// The bytes of a stored message with these fields: each text NUL-filled to
// its width (a longer one is cut), the numbers little-endian, the reserved
// bytes 0, then the text and a NUL. Tests build expected files with it.
std::string stored_message_bytes(const StoredMessageFile& message);

// The two fields that differ from run to run made comparable: the 20-byte
// date ("%02d %s %02d  %02d:%02d:%02d" and a NUL) becomes 20 '#', and the
// eight hexadecimal digits of the MSGID serial become "########". The
// serial goes to serial. nullopt when either is not of its form.
std::optional<std::string> mask_date_and_serial(const std::string& bytes, std::uint32_t& serial);

// The kludge lines at the start of a message text, each without its 0x01
// and its CR LF.
std::vector<std::string> kludge_lines(const std::string& text);

// The text after the kludge lines.
std::string text_after_kludges(const std::string& text);

// The names of everything in the directory, hidden files included (a
// left-over temporary file shows), sorted by name.
std::vector<std::string> file_names(const std::string& directory);

// The names in a netmail directory as file_names() gives them, but for the
// MSGID serial store that every run which writes a message keeps there.
std::vector<std::string> message_names(const std::string& netmail_directory);

}  // namespace tallyrun::test
