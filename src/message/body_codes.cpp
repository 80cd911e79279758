#include "message/body_codes.h"

#include <algorithm>

#include "common/ascii.h"
#include "common/number_text.h"
#include "config/settings.h"
#include "message/message_header.h"
#include "platform/dos_path.h"

namespace tallyrun {
namespace {

// The first word of a name is at most as long as a header name field.
constexpr std::size_t FIRST_WORD_MAX = NAME_FIELD_SIZE;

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
    subject_template = subject_template.substr(0, subject_template.find('\0'));
    subject.clear();
    std::size_t i = 0;
    while (i < subject_template.size() && subject.size() < SUBJECT_TEXT_MAX) {
        if (subject_template[i] != '%') {
            // The text up to the next code, in one step (a longer subject
            // is cut below).
            const std::size_t code = std::min(subject_template.find('%', i), subject_template.size());
            subject.append(subject_template, i, code - i);
            i = code;
            continue;
        }
        ++i;
        int width = 0;
        if (i < subject_template.size() && is_decimal_digit(subject_template[i])) {
            width = subject_template[i++] - '0';
        }
        if (i == subject_template.size()) {
            break;  // '%' (and a width) at the end ends the subject
        }
        char code = subject_template[i++];
        switch (code) {
            case 'Z':
            case 'z': append_unsigned(subject, destination.zone, width); break;
            case 'N':
            case 'n': append_unsigned(subject, destination.net, width); break;
            case 'F':
            case 'f': append_unsigned(subject, destination.node, width); break;
            case 'L': subject += segment_file_name; break;
            case 'l': subject += file_name_of(segment_file_name); break;
            default: subject += code; break;
        }
    }
    if (subject.size() > SUBJECT_TEXT_MAX) {
        subject.resize(SUBJECT_TEXT_MAX);
    }
}

}  // namespace tallyrun
