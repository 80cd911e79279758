/*
 * Expands the %-codes of body texts and passes subject templates on to SubjectTemplate.
 * copy_body_text walks a body from a position that the caller keeps, and write_body_code supplies
 * the text of each code, handing those that vary by message to write_message_code. As the position
 * outlives the call, one call can stop at the split mark and the next can go on behind it.
 */
#include "message/body_codes.h"

#include <algorithm>

#include "common/number_text.h"
#include "config/settings.h"
#include "message/message_header.h"
#include "message/subject_template.h"

namespace tallyrun {
namespace {

// The first word of a name is at most as long as a header name field.
constexpr std::size_t FIRST_WORD_MAX = NAME_FIELD_SIZE;

// Without a blank find() gives npos, so the minimum falls back to the whole name or to
// FIRST_WORD_MAX. "Anna Oberova" gives "Anna"; a name that begins with a blank gives an empty
// word.
std::string_view first_word(std::string_view name) {
    std::size_t length = std::min({name.find(' '), name.size(), FIRST_WORD_MAX});
    return name.substr(0, length);
}

}  // namespace

bool is_message_code(char code) { return code == '1' || code == '2' || code == '6'; }

void write_message_code(char code, std::string_view to_name, const SegmentFileDate& date, std::string& out) {
    switch (code) {
        case '1': out += first_word(to_name); break;
        case '2': out += to_name; break;
        case '6': append_segment_file_date_text(out, date); break;
        default: break;
    }
}

void write_body_code(char code, const BodyCodeContext& context, std::string& out) {
    if (is_message_code(code)) {
        write_message_code(code, context.to_name, context.date, out);
        return;
    }
    switch (code) {
        case '%': out += '%'; break;
        case '3': out += context.settings.own_address_text; break;
        case '4': out += context.settings.sysop_name; break;
        case '5': append_zero_padded(out, static_cast<int>(context.settings.recent_max_age)); break;
        default: break;  // an unknown code vanishes with its '%'
    }
}

bool copy_body_text(std::string_view body, std::size_t& position, CopyUntil until, const BodyCodeContext& context,
                    std::string& out) {
    body = body.substr(0, body.find('\0'));  // the text ends at its NUL
    while (position < body.size()) {
        char c = body[position++];
        if (c != '%') {
            out += c;
            continue;
        }
        if (position == body.size()) {
            return false;  // a lone '%' at the end is dropped
        }
        // Both characters of a code are consumed before it is judged. So in "%%0" the 0 is plain
        // text, and "Hi%0Bye" leaves position at 4, on the B, when copying stops at the mark.
        char code = body[position++];
        if (code == '0') {
            if (until == CopyUntil::split_mark) {
                return true;
            }
            continue;
        }
        write_body_code(code, context, out);
    }
    return false;
}

std::string expand_subject(std::string_view subject_template, const NodeAddress& destination,
                           std::string_view segment_file_name) {
    std::string subject;
    expand_subject(subject, subject_template, destination, segment_file_name);
    return subject;
}

void expand_subject(std::string& subject, std::string_view subject_template, const NodeAddress& destination,
                    std::string_view segment_file_name) {
    SubjectTemplate(subject_template).expand(subject, destination, segment_file_name);
}

}  // namespace tallyrun
