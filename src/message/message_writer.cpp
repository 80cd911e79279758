#include "message/message_writer.h"

#include <algorithm>

#include "common/reporter.h"
#include "common/utc_offset.h"
#include "config/settings.h"
#include "message/body_codes.h"
#include "message/body_template.h"
#include "message/character_set.h"
#include "message/kludge_lines.h"
#include "message/message_header.h"
#include "message/message_number.h"
#include "message/message_temporaries.h"
#include "message/serial_store.h"
#include "platform/clock.h"
#include "platform/dos_file_name.h"
#include "platform/processes.h"
#include "platform/stop_signals.h"

namespace tallyrun {
namespace {

const std::string& body_of(const MessageTexts& texts, MessageKind kind) {
    return kind == POINTS_MESSAGE ? texts.points_body : texts.no_points_body;
}

// Where the writer keeps the taken-apart body text of the kind.
std::size_t body_index(MessageKind kind) { return kind == POINTS_MESSAGE ? 1 : 0; }

const std::string& body_file_of(const Settings& settings, MessageKind kind) {
    return kind == POINTS_MESSAGE ? settings.points_body_file : settings.no_points_body_file;
}

const std::string& subject_template_of(const Settings& settings, MessageKind kind) {
    if (kind == NO_POINTS_MESSAGE && !settings.no_points_subject.empty()) {
        return settings.no_points_subject;
    }
    return settings.subject;
}

}  // namespace

MessageWriter::MessageWriter(Reporter& reporter, Clock& clock, FileSystem& files, Processes& processes,
                             const Settings& settings, const MessageTexts& texts, SerialStore* serials,
                             StopSignals* stop)
    : reporter_(reporter),
      clock_(clock),
      files_(files),
      processes_(processes),
      settings_(settings),
      texts_(texts),
      current_message_(files, processes.own_id()),
      serials_(serials),
      stop_(stop) {}

int MessageWriter::start_walk() {
    // One listing serves the whole walk: reading the directory again, or
    // looking up the letter-case forms of every number, would cost a large
    // region more than writing its messages. A file that another program
    // adds meanwhile under a message's exact name is kept by the rename,
    // which never replaces. Names and kinds are all it needs of a netmail
    // directory that may hold thousands of messages. The directory is
    // found whatever its letter case, as the next number has always been
    // sought; the messages are made under the name as the settings give it.
    const std::string directory = find_dos_file(files_, settings_.netmail_dir);
    const DirectoryListing netmail = files_.list_names(directory);
    // A directory that is there but cannot be read to its end hides the
    // numbers already given: counting from 2 again would put new messages
    // below unsent ones. One that is not there takes no message anyway.
    if (netmail.status == FileStatus::unreadable) {
        return 0;
    }
    remove_abandoned_temporaries(files_, processes_, directory, netmail);
    taken_numbers_ = taken_message_numbers(netmail);
    return next_message_number(netmail);
}

// The clock's seconds, or one more than the last serial when the clock has
// not moved past it, so serials rise strictly through a run; the store
// raises that above what other runs have recorded. Past the highest serial
// there is none above: the clock's seconds once more (the store warns that
// the serials now come from the clock), never a wrap to 0.
std::uint32_t MessageWriter::take_msgid_serial() {
    std::int64_t now = clock_.now_seconds();
    if (now > static_cast<std::int64_t>(msgid_serial_) && now <= static_cast<std::int64_t>(UINT32_MAX)) {
        msgid_serial_ = static_cast<std::uint32_t>(now);
    } else if (msgid_serial_ == UINT32_MAX && now > 0 && now < static_cast<std::int64_t>(UINT32_MAX)) {
        msgid_serial_ = static_cast<std::uint32_t>(now);
    } else {
        ++msgid_serial_;
    }
    if (serials_ != nullptr) {
        msgid_serial_ = serials_->take(msgid_serial_);
    }
    return msgid_serial_;
}

// The body text of the kind, taken apart again only when the text or the
// settings its codes write are not what it was made from: a run's are
// the same for every message, and the messages stay as if each went
// through its body byte by byte.
const BodyTemplate& MessageWriter::body_template(MessageKind kind) {
    const std::string& body = body_of(texts_, kind);
    BodyTemplate& made = bodies_[body_index(kind)];
    if (!made.made_from(body, settings_)) {
        made = BodyTemplate(body, settings_);
        // Told where the body is first used, in a real run and a dry one.
        bool& warned = warned_of_body_[body_index(kind)];
        if (made.character_set() == BodyCharacterSet::unknown && !warned) {
            warned = true;
            reporter_.report_line(unknown_body_set_warning(body_file_of(settings_, kind)), LEVEL_ERROR);
        }
    }
    return made;
}

// The same for the subject template of the kind.
const SubjectTemplate& MessageWriter::subject_template(MessageKind kind) {
    const std::string& text = subject_template_of(settings_, kind);
    SubjectTemplate& made = subjects_[body_index(kind)];
    if (!made.made_from(text)) {
        made = SubjectTemplate(text);
    }
    return made;
}

// A sysop's name goes into the header and into the greeting: 8-bit text in
// a set the bytes do not tell shows as wrong as a body would. Once a run,
// with the first node it concerns; a body that names its own set is taken
// to name that of the nodelist as well.
bool MessageWriter::needs_chrs_line(const Recipient& to, MessageKind kind, BodyCharacterSet body) {
    if (body == BodyCharacterSet::declared) {
        return false;
    }
    const TextBytes name = text_bytes(header_.to_name);
    if (name == TextBytes::other_8bit && body != BodyCharacterSet::unknown && !warned_of_to_name_) {
        warned_of_to_name_ = true;
        reporter_.report_line(unknown_name_set_warning(to.address, settings_.nodelist_name,
                                                       body_file_of(settings_, kind), body == BodyCharacterSet::utf8),
                              LEVEL_ERROR);
    }
    return needs_utf8_line(body, name);
}

// The kludges' parts of the own address, made again only when it changed.
const KludgeLines& MessageWriter::kludge_lines() {
    const FtnAddress& own = settings_.own_address;
    if (!kludges_ || kludges_->own() != own) {
        kludges_.emplace(own);
    }
    return *kludges_;
}

// A large run writes hundreds of messages a second, all with the same date
// and offset. Both come from one reading of the clock, and both are made
// anew when either changes: at the end of summer time the same local
// second comes twice, an hour apart, with two offsets.
void MessageWriter::take_date() {
    const ZonedTime now = clock_.now_zoned();
    if (date_time_ != now) {
        header_.date_text = message_date_text(now.local);
        utc_offset_text_.clear();
        append_utc_offset(utc_offset_text_, now.utc_offset_minutes);
        date_time_ = now;
    }
}

// A run asked to stop ends between messages: those named are complete and
// reported, and the one in the making is never named.
void MessageWriter::stop_if_asked() {
    const int signal_number = stop_ != nullptr ? stop_->caught() : 0;
    if (signal_number != 0) {
        current_message_.discard();
        reporter_.fatal_stopped(signal_number, stop_signal_name(signal_number));
    }
}

// Error 10 names the message number; the open message goes first, so the
// run leaves no part of it behind.
void MessageWriter::fail_message() {
    current_message_.discard();
    reporter_.fatal_message_write(settings_.netmail_dir, number_, failure_detail());
}

// The system's reason for the failure, when it gave one.
std::string MessageWriter::failure_detail() const {
    const std::string& reason = current_message_.failure_reason();
    return reason.empty() ? std::string() : "The system says: " + reason + ".";
}

void MessageWriter::write_or_fail(std::string_view bytes) {
    if (!current_message_.write(bytes)) {
        fail_message();
    }
}

// A message is made in texts that the writer keeps from message to
// message, so that making one allocates nothing once the first is made.
void MessageWriter::begin_message(int number, const Recipient& to, MessageKind kind,
                                  const std::string& segment_file_name, const SegmentFileDate& date) {
    stop_if_asked();
    number_ = number;
    const BodyTemplate& body = body_template(kind);
    subject_template(kind).expand(header_.subject, to.address, segment_file_name);

    if (!current_message_.create(settings_.netmail_dir)) {
        reporter_.fatal_message_write(settings_.netmail_dir, number_, failure_detail());
    }

    assign_name_with_blanks(header_.to_name, to.name);
    header_.from_name = texts_.sender_name;
    std::uint32_t serial = take_msgid_serial();
    take_date();
    header_.destination_node = to.address.node;
    header_.origin_node = settings_.own_address.node_address.node;
    header_.origin_net = settings_.own_address.node_address.net;
    header_.destination_net = to.address.net;
    header_.attribute = message_attribute(settings_);
    text_.assign(HEADER_SIZE, '\0');
    encode_header(header_, reinterpret_cast<unsigned char*>(text_.data()));
    const KludgeLines& kludges = kludge_lines();
    last_message_id_ = kludges.message_id(serial);
    kludges.append(text_, to.address, serial, utc_offset_text_);
    if (needs_chrs_line(to, kind, body.character_set())) {
        text_ += CHRS_UTF8_LINE;
    }
    body.append_head(text_, header_.to_name, date);
    if (!current_message_.write_taking(text_)) {
        fail_message();
    }
}

void MessageWriter::write_message_text(std::string_view text) { write_or_fail(text); }

int MessageWriter::finish_message(MessageKind kind, const SegmentFileDate& date) {
    if (!current_message_.is_open()) {
        return number_;  // nothing was begun (begin_message ends the run when it fails)
    }
    text_.clear();  // the greeting's name is header_.to_name still, as begin_message made it
    bodies_[body_index(kind)].append_tail(text_, header_.to_name, date);
    text_ += '\0';
    write_or_fail(text_);
    if (!current_message_.close()) {
        reporter_.fatal_message_write(settings_.netmail_dir, number_, failure_detail());
    }
    stop_if_asked();

    // The message is complete; now it gets a number that no file holds, so
    // that a message of an earlier run (or a tosser's) is never replaced.
    for (number_ = std::max(number_, FIRST_MESSAGE_NUMBER);; ++number_) {
        if (number_ > MESSAGE_NUMBER_MAX) {
            fail_message();
        }
        if (taken_numbers_.taken(number_)) {
            continue;
        }
        path_.assign(settings_.netmail_dir);
        append_message_file_name(path_, number_);
        switch (current_message_.name_as(path_)) {
            case MessageFile::Naming::named:
                taken_numbers_.take(number_);
                named_since_sync_ = true;
                return number_;
            case MessageFile::Naming::taken: taken_numbers_.take(number_); break;
            case MessageFile::Naming::failed: fail_message();
        }
    }
}

bool MessageWriter::sync_messages() {
    if (!named_since_sync_) {
        return true;
    }
    named_since_sync_ = false;
    return files_.sync_to_disk(settings_.netmail_dir);
}

}  // namespace tallyrun
