// Expands arbitrary body texts and subject templates. Input layout: byte 0
// gives the length of the subject template (modulo what is left), the
// template follows, the rest is the body text. Checks: the subject fits its
// field with room for the NUL, no NUL gets into a message text, and a body
// copied in two parts (up to the split mark, then the rest) gives the same
// text as copied at once with the split mark passed over, and the body
// taken apart once (BodyTemplate) writes the same two parts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "message/body_codes.h"
#include "message/body_template.h"
#include "message/message_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::size_t template_length = data[0] % (input.size() + 1);
    std::string_view subject_template = input.substr(0, template_length);
    std::string_view body = input.substr(template_length);

    std::string subject = tallyrun::expand_subject(subject_template, {65535, 0, 4096}, "/points/segments/PNT04096.TXT");
    if (subject.size() > tallyrun::SUBJECT_TEXT_MAX || subject.find('\0') != std::string::npos) {
        __builtin_trap();
    }

    tallyrun::Settings settings;
    settings.own_address_text = "2:2448/44.1";
    settings.sysop_name = "Pat Coordinator";
    settings.recent_max_age = -32768;
    tallyrun::SegmentFileDate date{0xFFFF, 0xFFFF, (data[0] & 1) != 0};
    tallyrun::BodyCodeContext context{"Zive Vever Riru", settings, date};

    std::size_t position = 0;
    std::string in_parts;
    tallyrun::copy_body_text(body, position, tallyrun::CopyUntil::split_mark, context, in_parts);
    if (position > body.size()) {
        __builtin_trap();
    }
    const std::size_t head_size = in_parts.size();
    tallyrun::copy_body_text(body, position, tallyrun::CopyUntil::end, context, in_parts);

    const tallyrun::BodyTemplate prepared(body, settings);
    std::string head;
    std::string tail;
    prepared.append_head(head, context.to_name, date);
    prepared.append_tail(tail, context.to_name, date);
    if (head != in_parts.substr(0, head_size) || tail != in_parts.substr(head_size)) {
        __builtin_trap();
    }

    std::size_t start = 0;
    std::string at_once;
    tallyrun::copy_body_text(body, start, tallyrun::CopyUntil::end, context, at_once);
    if (in_parts != at_once || at_once.find('\0') != std::string::npos) {
        __builtin_trap();
    }
    return 0;
}
