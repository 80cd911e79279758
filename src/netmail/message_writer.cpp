#include "netmail/message_writer.h"

#include <algorithm>

#include "common/number_text.h"
#include "common/reporter.h"
#include "common/version.h"
#include "config/settings.h"
#include "netmail/body_codes.h"
#include "netmail/message_header.h"
#include "netmail/message_number.h"
#include "netmail/message_temporaries.h"
#include "netmail/serial_store.h"
#include "platform/clock.h"
#include "platform/dos_file_name.h"
#include "platform/processes.h"

namespace tallyrun {
namespace {

const std::string& body_of(const MessageTexts& texts, MessageKind kind) {
    return kind == POINTS_MESSAGE ? texts.points_body : texts.no_points_body;
}

const std::string& subject_template_of(const Settings& settings, MessageKind kind) {
    if (kind == NO_POINTS_MESSAGE && !settings.no_points_subject.empty()) {
        return settings.no_points_subject;
    }
    return settings.subject;
}

// "zone:net/node" of an address, as the kludges write it.
void append_node_address(std::string& out, std::uint16_t zone, std::uint16_t net, std::uint16_t node) {
    append_unsigned(out, zone);
    out += ':';
    append_unsigned(out, net);
    out += '/';
    append_unsigned(out, node);
}

// The kludge lines: INTL always, FMPT for an own point, MSGID and PID.
void append_kludge_lines(std::string& out, const FtnAddress& own, const Recipient& to, std::uint32_t serial) {
    out += "\x01INTL ";
    append_node_address(out, to.zone, to.net, to.node);
    out += ' ';
    append_node_address(out, own.zone, own.net, own.node);
    out += "\r\n";
    if (own.point != 0) {
        out += "\x01" "FMPT ";  // split: \x01F would be one character
        append_unsigned(out, own.point);
        out += "\r\n";
    }
    out += "\x01MSGID: ";
    append_node_address(out, own.zone, own.net, own.node);
    out += '.';
    append_unsigned(out, own.point);
    out += ' ';
    append_hex4(out, static_cast<std::uint16_t>(serial >> 16));
    append_hex4(out, static_cast<std::uint16_t>(serial & 0xFFFF));
    out += "\r\n\x01PID: Tallyrun ";
    out += VERSION_TEXT;
    out += "\r\n";
}

}  // namespace

MessageWriter::MessageWriter(Reporter& reporter, Clock& clock, FileSystem& files, Processes& processes,
                             const Settings& settings, const MessageTexts& texts, SerialStore* serials)
    : reporter_(reporter),
      clock_(clock),
      files_(files),
      processes_(processes),
      settings_(settings),
      texts_(texts),
      current_message_(files, processes.own_id()),
      serials_(serials) {}

int MessageWriter::start_walk() {
    // One listing serves the whole walk: reading the directory again, or
    // looking up the letter-case forms of every number, would cost a large
    // region more than writing its messages. A file that another program
    // adds meanwhile under a message's exact name is kept by the rename,
    // which never replaces. The directory is found whatever its letter
    // case, as the next number has always been sought; the messages are
    // made under the name as the settings give it.
    const std::string directory = find_dos_file(files_, settings_.netmail_dir);
    const DirectoryListing netmail = files_.list_directory(directory);
    remove_abandoned_temporaries(files_, processes_, directory, netmail);
    taken_numbers_ = taken_message_numbers(netmail);
    return next_message_number(netmail);
}

// The clock's seconds, or one more than the last serial when the clock has
// not moved past it, so serials rise strictly through a run; the store
// raises that above what other runs have recorded.
std::uint32_t MessageWriter::take_msgid_serial() {
    std::int64_t now = clock_.now_seconds();
    if (now > static_cast<std::int64_t>(msgid_serial_) && now <= static_cast<std::int64_t>(UINT32_MAX)) {
        msgid_serial_ = static_cast<std::uint32_t>(now);
    } else {
        ++msgid_serial_;
    }
    if (serials_ != nullptr) {
        msgid_serial_ = serials_->take(msgid_serial_);
    }
    return msgid_serial_;
}

// A large run writes hundreds of messages a second, all with the same date.
const std::string& MessageWriter::date_text() {
    const LocalTime now = clock_.now_local();
    if (date_time_ != now) {
        date_text_ = message_date_text(now);
        date_time_ = now;
    }
    return date_text_;
}

// Error 10 names the message number; the open message goes first, so the
// run leaves no part of it behind.
void MessageWriter::fail_message() {
    current_message_.discard();
    reporter_.fatal_message_write(settings_.netmail_dir, number_);
}

void MessageWriter::write_or_fail(std::string_view bytes) {
    if (!current_message_.write(bytes)) {
        fail_message();
    }
}

void MessageWriter::begin_message(int number, const Recipient& to, MessageKind kind,
                                  const std::string& segment_file_name, const SegmentFileDate& date) {
    number_ = number;
    const std::string& body = body_of(texts_, kind);
    std::string subject =
        expand_subject(subject_template_of(settings_, kind), to.zone, to.net, to.node, segment_file_name);

    if (!current_message_.create(settings_.netmail_dir)) {
        reporter_.fatal_message_write(settings_.netmail_dir, number_);
    }

    std::string name = name_with_blanks(to.name);
    StoredMessageHeader header;
    header.from_name = texts_.sender_name;
    header.to_name = name;
    header.subject = subject;
    std::uint32_t serial = take_msgid_serial();
    header.date_text = date_text();
    header.destination_node = to.node;
    header.origin_node = settings_.own_address.node;
    header.origin_net = settings_.own_address.net;
    header.destination_net = to.net;
    header.attribute = message_attribute(settings_);
    std::array<unsigned char, HEADER_SIZE> header_bytes = encode_header(header);

    std::string text(reinterpret_cast<const char*>(header_bytes.data()), header_bytes.size());
    append_kludge_lines(text, settings_.own_address, to, serial);
    body_position_ = 0;
    copy_body_text(body, body_position_, CopyUntil::split_mark, BodyCodeContext{name, settings_, date}, text);
    write_or_fail(text);
}

void MessageWriter::write_message_text(std::string_view text) { write_or_fail(text); }

int MessageWriter::finish_message(const Recipient& to, MessageKind kind, const SegmentFileDate& date) {
    if (!current_message_.is_open()) {
        return number_;  // nothing was begun (begin_message ends the run when it fails)
    }
    std::string name = name_with_blanks(to.name);
    std::string text;
    copy_body_text(body_of(texts_, kind), body_position_, CopyUntil::end, BodyCodeContext{name, settings_, date},
                   text);
    text += '\0';
    write_or_fail(text);
    if (!current_message_.close()) {
        reporter_.fatal_message_write(settings_.netmail_dir, number_);
    }

    // The message is complete; now it gets a number that no file holds, so
    // that a message of an earlier run (or a tosser's) is never replaced.
    for (number_ = std::max(number_, FIRST_MESSAGE_NUMBER);; ++number_) {
        if (number_ > MESSAGE_NUMBER_MAX) {
            fail_message();
        }
        if (taken_numbers_.taken(number_)) {
            continue;
        }
        switch (current_message_.name_as(settings_.netmail_dir + message_file_name(number_))) {
            case MessageFile::Naming::named:
                taken_numbers_.take(number_);
                return number_;
            case MessageFile::Naming::taken:
                taken_numbers_.take(number_);
                break;
            case MessageFile::Naming::failed:
                fail_message();
        }
    }
}

}  // namespace tallyrun
