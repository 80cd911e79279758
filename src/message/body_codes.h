#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/ftn_address.h"
#include "message/segment_file_date.h"

namespace tallyrun {

struct Settings;

// What the %-codes of one message's body text stand for.
struct BodyCodeContext {
    std::string_view to_name;  // the node's sysop, blanks for underscores
    const Settings& settings;
    const SegmentFileDate& date;
};

// Where copy_body_text stops.
enum class CopyUntil {
    split_mark,  // at the first %0, leaving the position behind it
    end,         // at the end of the text; %0 marks are passed over
};

// Appends to out the text of the body code that followed a '%': %% '%',
// %1 first word of the to name, %2 the to name, %3 own address text,
// %4 sysop name, %5 recent age limit, %6 segment file date; others nothing.
void write_body_code(char code, const BodyCodeContext& context, std::string& out);

// True for the codes whose text differs from message to message: %1 and
// %2 (the to name) and %6 (the file date). write_message_code() appends
// the text of one of them; the others read neither name nor date.
bool is_message_code(char code);
void write_message_code(char code, std::string_view to_name, const SegmentFileDate& date, std::string& out);

// Copies body from position to out with its codes expanded, and leaves
// position where copying stopped. The text ends at its end or at a NUL; a
// '%' at the very end is dropped. True when it stopped at a split mark.
bool copy_body_text(std::string_view body, std::size_t& position, CopyUntil until, const BodyCodeContext& context,
                    std::string& out);

// The subject from its template: %Z %N %F (also lower case) the
// destination zone, net and node with an optional one-digit width of
// leading zeros, %L the segment file name, %l its name without directory,
// any other character after '%' itself. At most SUBJECT_TEXT_MAX characters.
// The second form makes it in subject, which it empties first.
std::string expand_subject(std::string_view subject_template, const NodeAddress& destination,
                           std::string_view segment_file_name);
void expand_subject(std::string& subject, std::string_view subject_template, const NodeAddress& destination,
                    std::string_view segment_file_name);

}  // namespace tallyrun
