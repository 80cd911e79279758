/*
 * Converts between the raw bytes of a stored message and a struct of its fields, and picks kludge
 * lines and file names apart for comparison. Builder and parser share one layout: texts and date
 * up to byte 164, six words, eight reserved bytes from 176, three words from 184, then the text
 * from 190 and a closing NUL. The offsets are written out separately in the builder, the parser
 * and the masking code, so a layout change has to be made in all of them.
 */
#include "support/stored_message_reader.h"

#include <algorithm>
#include <filesystem>
#include <regex>

#include "message/serial_store.h"

namespace tallyrun::test {
namespace {

// A field that fills its whole width has no NUL; find() then gives npos and the full width is
// kept.
std::string text_field(const std::string& bytes, std::size_t offset, std::size_t width) {
    std::string field = bytes.substr(offset, width);
    return field.substr(0, field.find('\0'));
}

// Low byte first: F0 0A gives 0x0AF0, 2800. The casts to unsigned char keep a byte of 0x80 or more
// from sign-extending over the high byte. The caller must have checked that offset + 1 is inside
// the string.
std::uint16_t word_at(const std::string& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                      (static_cast<unsigned char>(bytes[offset + 1]) << 8));
}

// Length of the kludge block at the start of the text.
std::size_t kludge_block_length(const std::string& text) {
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == '\x01') {
        std::size_t end = text.find("\r\n", pos);
        // A kludge line without its CR LF takes the rest of the text with it, so nothing is left
        // as body.
        if (end == std::string::npos) {
            return text.size();
        }
        pos = end + 2;
    }
    return pos;
}

void put_text(std::string& bytes, const std::string& text, std::size_t width) {
    std::string field = text.substr(0, width);
    field.resize(width, '\0');
    bytes += field;
}

void put_word(std::string& bytes, std::uint16_t value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
}

}  // namespace

std::string stored_message_bytes(const StoredMessageFile& m) {
    std::string bytes;
    put_text(bytes, m.from, 36);
    put_text(bytes, m.to, 36);
    put_text(bytes, m.subject, 72);
    put_text(bytes, m.date, 20);
    // The order is the file's: the destination comes first for the nodes, but the origin comes
    // first for the nets.
    for (std::uint16_t word : {m.times_read, m.dest_node, m.orig_node, m.cost, m.orig_net, m.dest_net}) {
        put_word(bytes, word);
    }
    bytes.append(8, '\0');
    for (std::uint16_t word : {m.reply_to, m.attribute, m.next_reply}) {
        put_word(bytes, word);
    }
    return bytes + m.text + '\0';
}

std::optional<std::string> mask_date_and_serial(const std::string& bytes, std::uint32_t& serial) {
    static const std::regex date_form(
        "[0-3][0-9] (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9][0-9]  [0-2][0-9]:[0-5][0-9]:[0-5][0-9]");
    // The size check comes first because the fixed offsets below rely on it. The pattern covers
    // exactly 19 characters, as in "01 Jan 24  12:34:56", so the NUL at 163 is tested on its own.
    if (bytes.size() <= STORED_HEADER_SIZE || bytes[163] != '\0' ||
        !std::regex_match(bytes.substr(144, 19), date_form)) {
        return std::nullopt;
    }
    std::string masked = bytes;
    // Both masks are as long as what they replace, so every other byte keeps its offset.
    masked.replace(144, 20, std::string(20, '#'));
    static const std::regex msgid("\x01MSGID: [0-9]+:[0-9]+/[0-9]+\\.[0-9]+ ([0-9a-f]{8})\r\n");
    std::smatch found;
    if (!std::regex_search(masked, found, msgid)) {
        return std::nullopt;
    }
    // Eight hexadecimal digits always fit 32 bits. The serial is set only here, so a nullopt
    // return leaves the caller's value as it was.
    serial = static_cast<std::uint32_t>(std::stoul(found[1].str(), nullptr, 16));
    masked.replace(static_cast<std::size_t>(found.position(1)), 8, "########");
    return masked;
}

// At least one byte must follow the header: 191 bytes ending in a NUL parse as a message with
// empty text.
std::optional<StoredMessageFile> parse_stored_message(const std::string& bytes) {
    if (bytes.size() <= STORED_HEADER_SIZE || bytes.back() != '\0') {
        return std::nullopt;
    }
    StoredMessageFile message;
    message.from = text_field(bytes, 0, 36);
    message.to = text_field(bytes, 36, 36);
    message.subject = text_field(bytes, 72, 72);
    message.date = text_field(bytes, 144, 20);
    message.times_read = word_at(bytes, 164);
    message.dest_node = word_at(bytes, 166);
    message.orig_node = word_at(bytes, 168);
    message.cost = word_at(bytes, 170);
    message.orig_net = word_at(bytes, 172);
    message.dest_net = word_at(bytes, 174);
    message.reply_to = word_at(bytes, 184);
    message.attribute = word_at(bytes, 186);
    message.next_reply = word_at(bytes, 188);
    message.text = bytes.substr(STORED_HEADER_SIZE, bytes.size() - STORED_HEADER_SIZE - 1);
    return message;
}

std::vector<std::string> kludge_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    const std::size_t block = kludge_block_length(text);
    while (pos < block) {
        // An unfinished last line makes find() return npos, which min() turns into the block's
        // end. With "\x01A\r\n\x01B" the block is 6 long: the first pass yields "A" and moves to
        // 4, the second yields "B" and moves to 8, which ends the loop.
        std::size_t end = std::min(text.find("\r\n", pos), block);
        lines.push_back(text.substr(pos + 1, end - pos - 1));
        pos = end + 2;
    }
    return lines;
}

std::string text_after_kludges(const std::string& text) { return text.substr(kludge_block_length(text)); }

std::vector<std::string> file_names(const std::string& directory) {
    std::vector<std::string> names;
    std::error_code error;
    // A directory that cannot be opened gives an empty list, because the error code keeps the
    // constructor from throwing.
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        names.push_back(entry.path().filename().string());
    }
    // The order is by character, not by number: "10.msg" comes before "2.msg".
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> message_names(const std::string& netmail_directory) {
    std::vector<std::string> names = file_names(netmail_directory);
    std::erase(names, SERIAL_FILE_NAME);
    return names;
}

}  // namespace tallyrun::test
