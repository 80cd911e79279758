#include "netmail/message_writer.h"

#include "common/format.h"
#include "common/version.h"
#include "netmail/body_codes.h"
#include "netmail/message_header.h"
#include "run/run_state.h"

namespace tallyrun {
namespace {

const std::string& body_of(const RunState& run, MessageKind kind) {
    return kind == POINTS_MESSAGE ? run.points_body : run.no_points_body;
}

const std::string& subject_template_of(const Settings& settings, MessageKind kind) {
    if (kind == NO_POINTS_MESSAGE && !settings.no_points_subject.empty()) {
        return settings.no_points_subject;
    }
    return settings.subject;
}

// The serial of the next MSGID: the clock's seconds, or one more than the
// last serial when the clock has not moved past it, so serials rise
// strictly through a run.
std::uint32_t take_msgid_serial(RunState& run) {
    std::int64_t now = run.platform.clock.now_seconds();
    std::uint32_t& serial = run.writer.msgid_serial;
    if (now > static_cast<std::int64_t>(serial) && now <= static_cast<std::int64_t>(UINT32_MAX)) {
        serial = static_cast<std::uint32_t>(now);
    } else {
        ++serial;
    }
    return serial;
}

// The kludge lines: INTL always, FMPT for an own point, MSGID and PID.
std::string kludge_lines(const FtnAddress& own, std::uint16_t zone, std::uint16_t net, std::uint16_t node,
                         std::uint32_t serial) {
    std::string lines = format("%cINTL %u:%u/%u %u:%u/%u\r\n", 1, unsigned{zone}, unsigned{net}, unsigned{node},
                               unsigned{own.zone}, unsigned{own.net}, unsigned{own.node});
    if (own.point != 0) {
        lines += format("%cFMPT %u\r\n", 1, unsigned{own.point});
    }
    lines += format("%cMSGID: %u:%u/%u.%u %04x%04x\r\n", 1, unsigned{own.zone}, unsigned{own.net},
                    unsigned{own.node}, unsigned{own.point}, static_cast<unsigned>(serial >> 16),
                    static_cast<unsigned>(serial & 0xFFFF));
    lines += format("%cPID: Tallyrun %s\r\n", 1, VERSION_TEXT);
    return lines;
}

// Error 10 names the message number; the open message goes first, so the
// run leaves no part of it behind.
[[noreturn]] void fail_message(RunState& run) {
    run.writer.current_message.discard();
    run.reporter.fatal_message_write(run.settings.netmail_dir, run.counters.message_number);
}

void write_or_fail(RunState& run, std::string_view bytes) {
    if (!run.writer.current_message.write(bytes)) {
        fail_message(run);
    }
}

}  // namespace

void begin_message(RunState& run, std::string_view to_name, std::uint16_t zone, std::uint16_t net,
                   std::uint16_t node, MessageKind kind, const std::string& segment_file_name,
                   SegmentFileDate& date) {
    const Settings& settings = run.settings;
    const std::string& body = body_of(run, kind);
    if (kind == POINTS_MESSAGE && !segment_file_name.empty() && !read_segment_file_date(segment_file_name, date)) {
        run.reporter.fatal(ERROR_READING_NODELIST);
    }
    std::string subject = expand_subject(subject_template_of(settings, kind), zone, net, node, segment_file_name);

    if (!run.writer.current_message.create(settings.netmail_dir)) {
        run.reporter.fatal_message_write(run.settings.netmail_dir, run.counters.message_number);
    }

    std::string name = name_with_blanks(to_name);
    StoredMessageHeader header;
    header.from_name = run.sender_name;
    header.to_name = name;
    header.subject = subject;
    std::uint32_t serial = take_msgid_serial(run);
    header.date_text = message_date_text(run.platform.clock.now_local());
    header.destination_node = node;
    header.origin_node = settings.own_address.node;
    header.origin_net = settings.own_address.net;
    header.destination_net = net;
    header.attribute = message_attribute(settings);
    std::array<unsigned char, HEADER_SIZE> header_bytes = encode_header(header);

    std::string text(reinterpret_cast<const char*>(header_bytes.data()), header_bytes.size());
    text += kludge_lines(settings.own_address, zone, net, node, serial);
    run.writer.body_position = 0;
    copy_body_text(body, run.writer.body_position, CopyUntil::split_mark, BodyCodeContext{name, settings, date},
                   text);
    write_or_fail(run, text);
}

void write_message_text(RunState& run, std::string_view text) { write_or_fail(run, text); }

void finish_message(RunState& run, std::string_view to_name, MessageKind kind, const SegmentFileDate& date) {
    MessageFile& message = run.writer.current_message;
    if (!message.is_open()) {
        return;  // nothing was begun (begin_message ends the run when it fails)
    }
    std::string name = name_with_blanks(to_name);
    std::string text;
    copy_body_text(body_of(run, kind), run.writer.body_position, CopyUntil::end,
                   BodyCodeContext{name, run.settings, date}, text);
    text += '\0';
    write_or_fail(run, text);
    if (!message.close()) {
        run.reporter.fatal_message_write(run.settings.netmail_dir, run.counters.message_number);
    }

    // The message is complete; now it gets a number that no file holds, so
    // that a message of an earlier run (or a tosser's) is never replaced.
    int number = std::max(run.counters.message_number, FIRST_MESSAGE_NUMBER);
    for (;;) {
        run.counters.message_number = number;
        if (number > MESSAGE_NUMBER_MAX) {
            fail_message(run);
        }
        if (!message_number_taken(run, number)) {
            MessageFile::Naming naming = message.name_as(run.settings.netmail_dir + message_file_name(number));
            if (naming == MessageFile::Naming::named) {
                return;
            }
            if (naming == MessageFile::Naming::failed) {
                fail_message(run);
            }
        }
        ++number;
    }
}

}  // namespace tallyrun
