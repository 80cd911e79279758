/*
 * Converts between packet bytes and message structures, in both directions. Reading walks the
 * bytes with one cursor, first through the fixed header and then message by message until a zero
 * word; the first problem ends it with a text in error and no packet. Writing lays out the same
 * fields in the same order, so a change to the layout has to be made on both sides.
 */
#include "support/ftn_packet.h"

namespace tallyrun::test {
namespace {

constexpr std::size_t PACKET_HEADER_SIZE = 58;
constexpr std::size_t DATE_SIZE = 20;

// Reads the packet from its start, failing softly at its end.
class ByteReader {
public:
    // Keeps a reference, so the bytes must outlive the reader.
    explicit ByteReader(const std::string& bytes) : bytes_(bytes) {}

    bool word(std::uint16_t& value) {
        if (pos_ + 2 > bytes_.size()) {
            return false;
        }
        // Low byte first: 34 12 (hex) gives 0x1234. The casts to unsigned char keep bytes from
        // 0x80 up from being sign-extended.
        value = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes_[pos_]) |
                                           (static_cast<unsigned char>(bytes_[pos_ + 1]) << 8));
        pos_ += 2;
        return true;
    }

    bool fixed(std::size_t width, std::string& text) {
        if (pos_ + width > bytes_.size()) {
            return false;
        }
        text = bytes_.substr(pos_, width);
        // Without a NUL, find gives npos and the whole field is kept.
        text = text.substr(0, text.find('\0'));
        pos_ += width;
        return true;
    }

    // A NUL-ended text of at most max_length characters before its NUL.
    bool ended(std::size_t max_length, std::string& text) {
        std::size_t end = bytes_.find('\0', pos_);
        // The NUL itself is not counted: with a limit of 35, a NUL 35 bytes on is accepted, one 36
        // bytes on is not.
        if (end == std::string::npos || end - pos_ > max_length) {
            return false;
        }
        text = bytes_.substr(pos_, end - pos_);
        pos_ = end + 1;
        return true;
    }

    void seek(std::size_t pos) { pos_ = pos; }

private:
    const std::string& bytes_;
    std::size_t pos_ = 0;
};

}  // namespace

std::optional<Packet> read_packet(const std::string& bytes, std::string& error) {
    // The 2 is for the closing word. With 60 bytes assured, the header reads below cannot fail, so
    // their results are ignored.
    if (bytes.size() < PACKET_HEADER_SIZE + 2) {
        error = "shorter than a packet header";
        return std::nullopt;
    }
    Packet packet;
    ByteReader in(bytes);
    std::uint16_t skip = 0;
    in.word(packet.header.orig_node);
    in.word(packet.header.dest_node);
    for (int i = 0; i < 7; ++i) {  // year, month, day, hour, minute, second, baud
        in.word(skip);
    }
    in.word(packet.header.packet_type);
    in.word(packet.header.orig_net);
    in.word(packet.header.dest_net);
    if (packet.header.packet_type != 2) {
        error = "packet type " + std::to_string(packet.header.packet_type);
        return std::nullopt;
    }
    // Only the first 24 bytes have been read; the rest of the header is skipped.
    in.seek(PACKET_HEADER_SIZE);
    for (;;) {
        std::uint16_t type = 0;
        if (!in.word(type)) {
            error = "packet ends without its closing word";
            return std::nullopt;
        }
        // Bytes after the closing word are not looked at.
        if (type == 0) {
            return packet;
        }
        if (type != 2) {
            error = "packed message of type " + std::to_string(type);
            return std::nullopt;
        }
        PackedMessage m;
        // The && chain reads in the order of the bytes and stops at the first field that fails. An
        // overlong name or subject therefore counts as cut short too.
        bool complete = in.word(m.orig_node) && in.word(m.dest_node) && in.word(m.orig_net) && in.word(m.dest_net) &&
                        in.word(m.attribute) && in.word(m.cost) && in.fixed(DATE_SIZE, m.date) && in.ended(35, m.to) &&
                        in.ended(35, m.from) && in.ended(71, m.subject) && in.ended(bytes.size(), m.text);
        if (!complete) {
            error = "packed message " + std::to_string(packet.messages.size() + 1) + " is cut short";
            return std::nullopt;
        }
        packet.messages.push_back(std::move(m));
    }
}

namespace {

void put_word(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

}  // namespace

std::string write_packet(const PacketRoute& route, const std::vector<PackedMessage>& messages) {
    std::string out;
    put_word(out, route.orig_node);
    put_word(out, route.dest_node);
    for (int value : {2026, 11, 27, 10, 11, 12, 0}) {  // year, month (0-11), day, time, baud
        put_word(out, static_cast<std::uint16_t>(value));
    }
    put_word(out, 2);
    put_word(out, route.orig_net);
    put_word(out, route.dest_net);
    out += '\0';                  // product code
    out += '\0';                  // serial number
    out += std::string(8, '\0');  // no password
    put_word(out, route.orig_zone);
    put_word(out, route.dest_zone);
    // 38 bytes are written by now; zeros fill the remaining 20.
    out.resize(PACKET_HEADER_SIZE, '\0');
    for (const PackedMessage& m : messages) {
        put_word(out, 2);
        put_word(out, m.orig_node);
        put_word(out, m.dest_node);
        put_word(out, m.orig_net);
        put_word(out, m.dest_net);
        put_word(out, m.attribute);
        put_word(out, m.cost);
        // Cut to 19 characters, so that at least one NUL ends the field.
        std::string date = m.date.substr(0, DATE_SIZE - 1);
        date.resize(DATE_SIZE, '\0');
        out += date;
        // Texts go out at full length, so a 36-character name makes a packet that read_packet
        // refuses.
        for (const std::string* text : {&m.to, &m.from, &m.subject, &m.text}) {
            out += *text;
            out += '\0';
        }
    }
    put_word(out, 0);
    return out;
}

}  // namespace tallyrun::test
