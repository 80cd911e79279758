/*
 * Parses a subject template into a list of pieces at construction, then walks that list for each
 * message to build its subject. The literal text is gathered in one string, and a text piece holds
 * only an offset and a length into it, while a code piece holds its letter and width. Expanding
 * changes nothing in the object, so one template can serve message after message.
 */
#include "message/subject_template.h"

#include <algorithm>

#include "common/ascii.h"
#include "common/number_text.h"
#include "common/text_room.h"
#include "message/message_header.h"
#include "platform/dos_path.h"

namespace tallyrun {

SubjectTemplate::SubjectTemplate(std::string_view subject_template) : made_from_(subject_template) {
    auto add_text = [&](std::string_view text) {
        if (text.empty()) {
            return;
        }
        // The last text piece ends where texts_ ends, so lengthening it is enough: "a%%b" becomes
        // the single piece "a%b".
        if (!pieces_.empty() && pieces_.back().code == 0) {
            pieces_.back().length += text.size();  // joins the text before it
        } else {
            pieces_.push_back(Piece{texts_.size(), text.size(), 0, 0});
        }
        texts_ += text;
    };
    subject_template = subject_template.substr(0, subject_template.find('\0'));
    std::size_t i = 0;
    while (i < subject_template.size()) {
        if (subject_template[i] != '%') {
            const std::size_t code = std::min(subject_template.find('%', i), subject_template.size());
            add_text(subject_template.substr(i, code - i));
            i = code;
            continue;
        }
        ++i;
        int width = 0;
        // Only one digit is read as the width: "%12Z" has width 1 and the code '2', which is no
        // code, and so yields the text "2Z".
        if (i < subject_template.size() && is_decimal_digit(subject_template[i])) {
            width = subject_template[i++] - '0';
        }
        if (i == subject_template.size()) {
            break;  // '%' (and a width) at the end ends the subject
        }
        const char code = subject_template[i++];
        switch (code) {
            case 'Z':
            case 'z': pieces_.push_back(Piece{0, 0, 'Z', width}); break;
            case 'N':
            case 'n': pieces_.push_back(Piece{0, 0, 'N', width}); break;
            case 'F':
            case 'f':
                pieces_.push_back(Piece{0, 0, 'F', width});
                join_address();
                break;
            case 'L':
            // The letter keeps its case here, unlike the numbers: 'L' writes the segment file name
            // as given, 'l' only its file_name_of part.
            case 'l': pieces_.push_back(Piece{0, 0, code, 0}); break;
            default: add_text(std::string_view(&code, 1)); break;
        }
    }
}

// "%Z:%N/%F" without widths is the address as the kludges and the report
// line write it: one piece, so that the three are not written one by one.
void SubjectTemplate::join_address() {
    const std::size_t count = pieces_.size();
    if (count < 5) {
        return;
    }
    auto is_number = [&](std::size_t i, char code) { return pieces_[i].code == code && pieces_[i].width == 0; };
    auto is_text = [&](std::size_t i, char c) {
        return pieces_[i].code == 0 && pieces_[i].length == 1 && texts_[pieces_[i].start] == c;
    };
    // Called just after an 'F' is added, so the address can only be the last five pieces. A width,
    // or longer text as in "%Z::%N/%F", leaves them apart.
    const std::size_t first = count - 5;
    if (is_number(first, 'Z') && is_text(first + 1, ':') && is_number(first + 2, 'N') && is_text(first + 3, '/') &&
        is_number(first + 4, 'F')) {
        pieces_.resize(first);
        pieces_.push_back(Piece{0, 0, 'A', 0});
    }
}

void SubjectTemplate::expand(std::string& subject, const NodeAddress& destination,
                             std::string_view segment_file_name) const {
    // Written in place up to the longest subject; a number begun before
    // that may pass it by its width, and the subject is cut there.
    constexpr std::size_t NUMBER_MAX = NODE_ADDRESS_TEXT_MAX;  // a width of one digit, an address
    char text[SUBJECT_TEXT_MAX + NUMBER_MAX];
    char* const limit = text + SUBJECT_TEXT_MAX;
    char* at = text;
    auto put_cut = [&](std::string_view part) {
        return put_text(at, part.substr(0, static_cast<std::size_t>(limit - at)));
    };
    for (const Piece& piece : pieces_) {
        // A number may have run past limit; without this stop, limit - at would be negative and
        // the cast in put_cut would make it a huge length.
        if (at >= limit) {
            break;
        }
        switch (piece.code) {
            case 0: at = put_cut(std::string_view(texts_).substr(piece.start, piece.length)); break;
            case 'Z': at = put_zero_padded(at, destination.zone, piece.width); break;
            case 'N': at = put_zero_padded(at, destination.net, piece.width); break;
            case 'F': at = put_zero_padded(at, destination.node, piece.width); break;
            case 'A': at = put_node_address(at, destination); break;
            case 'L': at = put_cut(segment_file_name); break;
            default: at = put_cut(file_name_of(segment_file_name)); break;
        }
    }
    // With six characters of room left, 65535:65535/65535 is written whole and cut here to
    // "65535:".
    subject.assign(text, static_cast<std::size_t>(std::min(at, limit) - text));
}

}  // namespace tallyrun
