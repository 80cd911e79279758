/*
 * Splits a body text into pieces once and joins them again for each message. The constructor
 * gathers the constant text in texts_ and lists in pieces_ either a range of it or a code to fill
 * in later, with tail_start_ parting head from tail. append_head and append_tail each run their
 * share through append_pieces, and made_from tells whether the inputs are still the same.
 */
#include "message/body_template.h"

#include "config/settings.h"
#include "message/body_codes.h"

namespace tallyrun {
BodyTemplate::BodyTemplate(std::string_view body, const Settings& settings)
    : body_(body),
      own_address_text_(settings.own_address_text),
      sysop_name_(settings.sysop_name),
      recent_max_age_(settings.recent_max_age) {
    // The codes expanded here read neither the to name nor the date.
    const SegmentFileDate no_date;
    const BodyCodeContext constant{{}, settings, no_date};
    bool split = false;
    auto add_text = [&](auto&& write) {
        // A code may write nothing, being unknown or standing for an empty setting; comparing
        // sizes keeps empty pieces out of the list.
        const std::size_t before = texts_.size();
        write();
        if (texts_.size() == before) {
            return;
        }
        // Text joins the last piece only when that is text too and lies behind the split. In
        // "ab%0cd" the mark sets tail_start_ to 1 with one piece listed, so "c" opens a new piece
        // instead of growing the head.
        if (!pieces_.empty() && pieces_.back().code == 0 && pieces_.size() > tail_start_) {
            pieces_.back().length += texts_.size() - before;  // joins the text before it
        } else {
            pieces_.push_back(Piece{before, texts_.size() - before, 0});
        }
    };

    // The rules of copy_body_text(): the text ends at its NUL, a '%' at
    // its very end is dropped, the first %0 splits it and later ones vanish.
    body = body.substr(0, body.find('\0'));
    std::size_t position = 0;
    while (position < body.size()) {
        const char c = body[position++];
        if (c != '%') {
            add_text([&] { texts_ += c; });
            continue;
        }
        if (position == body.size()) {
            break;
        }
        const char code = body[position++];
        if (code == '0') {
            if (!split) {
                split = true;
                tail_start_ = pieces_.size();
            }
        } else if (is_message_code(code)) {
            pieces_.push_back(Piece{0, 0, code});
        } else {
            add_text([&] { write_body_code(code, constant, texts_); });
        }
    }
    // With no mark every piece belongs to the head, and append_tail writes nothing.
    if (!split) {
        tail_start_ = pieces_.size();
    }
    character_set_ = body_character_set(texts_);
}

// The body is compared whole, with anything behind a NUL, since body_ was copied before the
// constructor cut it.
bool BodyTemplate::made_from(std::string_view body, const Settings& settings) const {
    return body == body_ && settings.own_address_text == own_address_text_ && settings.sysop_name == sysop_name_ &&
           settings.recent_max_age == recent_max_age_;
}

void BodyTemplate::append_pieces(std::string& out, std::size_t first, std::size_t end, std::string_view to_name,
                                 const SegmentFileDate& date) const {
    for (std::size_t i = first; i < end; ++i) {
        const Piece& piece = pieces_[i];
        if (piece.code == 0) {
            out.append(texts_, piece.start, piece.length);
            continue;
        }
        write_message_code(piece.code, to_name, date, out);
    }
}

void BodyTemplate::append_head(std::string& out, std::string_view to_name, const SegmentFileDate& date) const {
    append_pieces(out, 0, tail_start_, to_name, date);
}

void BodyTemplate::append_tail(std::string& out, std::string_view to_name, const SegmentFileDate& date) const {
    append_pieces(out, tail_start_, pieces_.size(), to_name, date);
}

}  // namespace tallyrun
