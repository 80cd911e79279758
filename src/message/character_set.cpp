/*
 * Judges which character set a text's bytes show and decides from that whether a message gets the
 * UTF-8 CHRS line. text_bytes sorts a text into ASCII, strict UTF-8 or other 8-bit text;
 * body_character_set puts a CHRS line of the body's own before that finding. needs_utf8_line then
 * weighs the body's state against the to name, and the two warning functions word the cases where
 * the set stays unknown.
 */
#include "message/character_set.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/number_text.h"

namespace tallyrun {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence that starts at `at`, or 0.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char second_low = 0x80;
    unsigned char second_high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            second_low = 0xA0;  // overlong below U+0800
        } else if (lead == 0xED) {
            second_high = 0x9F;  // surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            second_low = 0x90;  // overlong below U+10000
        } else if (lead == 0xF4) {
            second_high = 0x8F;  // above U+10FFFF
        }
    } else {
        return 0;  // a continuation byte without a lead, C0, C1 or F5 to FF
    }
    // The length test must come first, as byte(1) would otherwise read past the end of a text cut
    // short. Only the second byte has narrowed limits: E0 9F BF fails here because 9F is below A0.
    if (text.size() - at < length || byte(1) < second_low || byte(1) > second_high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (!is_continuation(byte(k))) {
            return 0;
        }
    }
    return length;
}

}  // namespace

TextBytes text_bytes(std::string_view text) {
    // Every message's to name is looked at, and most are plain ASCII:
    // eight bytes at a time up to the first with a high bit.
    std::size_t at = 0;
    // The last bytes, up to seven, are left to the loop below. A group with a high bit is left
    // whole to it as well, so that it finds the exact byte where a sequence starts.
    for (; at + sizeof(std::uint64_t) <= text.size(); at += sizeof(std::uint64_t)) {
        std::uint64_t eight = 0;
        // Copying avoids an unaligned read, and as the mask tests the same bit in each byte, the
        // byte order of the machine does not matter.
        std::memcpy(&eight, text.data() + at, sizeof eight);
        if ((eight & 0x8080808080808080u) != 0) {
            break;
        }
    }
    bool eight_bit = false;
    while (at < text.size()) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            ++at;
            continue;
        }
        eight_bit = true;
        const std::size_t length = utf8_sequence_length(text, at);
        if (length == 0) {
            return TextBytes::other_8bit;
        }
        // Steps over the whole sequence, so its continuation bytes are not taken for leads.
        at += length;
    }
    return eight_bit ? TextBytes::utf8 : TextBytes::ascii;
}

bool declares_character_set(std::string_view text) {
    // The literal is in two parts because C is a hex digit: in one part, the escape would take it
    // in as \x01C.
    constexpr std::string_view KLUDGE =
        "\x01"
        "CHRS:";
    // A match in the middle of a line does not count, so the search goes on one byte further for a
    // later one that does.
    for (std::size_t at = text.find(KLUDGE); at != std::string_view::npos; at = text.find(KLUDGE, at + 1)) {
        if (at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r') {
            return true;
        }
    }
    return false;
}

BodyCharacterSet body_character_set(std::string_view body) {
    if (declares_character_set(body)) {
        return BodyCharacterSet::declared;
    }
    switch (text_bytes(body)) {
        case TextBytes::ascii: return BodyCharacterSet::ascii;
        case TextBytes::utf8: return BodyCharacterSet::utf8;
        case TextBytes::other_8bit: break;
    }
    return BodyCharacterSet::unknown;
}

// One line speaks for the whole message, so a UTF-8 body goes without it when the name is in some
// other 8-bit set. An ASCII body fits either way and leaves the choice to the name.
bool needs_utf8_line(BodyCharacterSet body, TextBytes to_name) {
    switch (body) {
        case BodyCharacterSet::utf8: return to_name != TextBytes::other_8bit;
        case BodyCharacterSet::ascii: return to_name == TextBytes::utf8;
        case BodyCharacterSet::declared:
        case BodyCharacterSet::unknown: return false;
    }
    return false;
}

std::string unknown_body_set_warning(std::string_view body_file) {
    std::string line(body_file);
    line += " holds 8-bit text of no known character set; put a line ^ACHRS: CP866 2 (or your set) at its top\n";
    return line;
}

std::string unknown_name_set_warning(const NodeAddress& address, std::string_view nodelist, std::string_view body_file,
                                     bool body_is_utf8) {
    std::string line = "The sysop name of ";
    append_node_address(line, address);
    line += " in ";
    line += nodelist;
    if (body_is_utf8) {
        // A line in the body would not help: its own text is UTF-8.
        line += " holds 8-bit text that is not UTF-8 as ";
        line += body_file;
        line += " is; messages to such names go without a CHRS line\n";
        return line;
    }
    line += " holds 8-bit text of no known character set; put a line ^ACHRS: CP866 2 (or your set) at the top of ";
    line += body_file;
    line += '\n';
    return line;
}

}  // namespace tallyrun
