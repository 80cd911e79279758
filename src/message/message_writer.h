#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "message/body_template.h"
#include "message/kludge_lines.h"
#include "message/message_file.h"
#include "message/message_header.h"
#include "message/recipient.h"
#include "message/segment_file_date.h"
#include "message/subject_template.h"
#include "message/taken_numbers.h"
#include "platform/clock.h"

namespace tallyrun {

class FileSystem;
class Processes;
class Reporter;
class SerialStore;
class StopSignals;
struct Settings;

// The texts every message of a run is made of: the sender's name and the
// two body texts (TALLYRUN.MSG for a points message, TALLYRUN.MIS for the
// no-points message), with their %-codes not yet expanded.
struct MessageTexts {
    std::string sender_name;
    std::string points_body;
    std::string no_points_body;
};

// Writes the run's stored messages into the netmail directory of the
// settings. At most one message is open at a time, between begin_message
// and finish_message; one still open when the writer goes (a fatal error
// ended the run) is removed with it. The reporter, clock, file system,
// processes, settings and texts are the caller's and must outlive the
// writer; settings and texts are read anew for every message. With a
// serial store (the caller's too) the MSGID serials also stay above those
// of earlier and simultaneous runs; without one they come from the clock
// alone. With stop signals (the caller's too) a run asked to stop ends
// before its next message: see begin_message and finish_message.
class MessageWriter {
public:
    MessageWriter(Reporter& reporter, Clock& clock, FileSystem& files, Processes& processes, const Settings& settings,
                  const MessageTexts& texts, SerialStore* serials = nullptr, StopSignals* stop = nullptr);
    MessageWriter(const MessageWriter&) = delete;
    MessageWriter& operator=(const MessageWriter&) = delete;

    // Lists the netmail directory once for the walk that starts, before
    // its first message: removes the temporaries that killed runs left
    // there (remove_abandoned_temporaries), notes the numbers the messages
    // there hold, and returns next_message_number of that listing (below 1
    // when no number can be had, also when the directory is there but
    // cannot be listed to its end; the walk reports that). Without it only
    // a file of a message's exact name keeps the writer off a number.
    int start_walk();

    // Starts the message meant to get `number`: header, kludge lines and the
    // body text up to its split mark, written to a message file that no
    // tosser sees yet. segment_file_name and date are those of the point
    // segment file the walk quotes (the subject's %L and %l, the body's %6);
    // the date is not taken where there is none. Error 10 (fatal, naming
    // number) when no file can be made. A stop signal caught before it
    // ends the run (Reporter::fatal_stopped) with nothing begun.
    void begin_message(int number, const Recipient& to, MessageKind kind, const std::string& segment_file_name,
                       const SegmentFileDate& date);

    // Bytes of the walk (point lines, a quoted segment file) into the open
    // message. Error 10 (fatal) when they cannot be written.
    void write_message_text(std::string_view text);

    // Writes the rest of the body text (to the recipient the message was
    // begun for; kind and date as it was begun with) and the closing NUL
    // and gives the message its number: the one it was begun with (at
    // least FIRST_MESSAGE_NUMBER), or the next free one when that is taken
    // (an existing file is never replaced).
    // Returns the number used; nothing begun: the number begun last. Error
    // 10 (fatal, naming the number tried last) when the message cannot be
    // completed; nothing is left behind. A stop signal caught meanwhile
    // ends the run the same way, before the message is named.
    int finish_message(MessageKind kind, const SegmentFileDate& date);

    // Forces the messages named since the last call onto the disk, so that
    // a power failure after it loses none of them: one sync of the netmail
    // directory's file system and of the directory however many there are,
    // where forcing each message would cost more than writing it; nothing
    // when none was named. False when the system reports that it could not
    // (the disk may then lack some of them); that is not tried again.
    bool sync_messages();

    // The MSGID of the message begun last, as its MSGID line has it, for
    // the record of the round.
    const MessageId& last_message_id() const { return last_message_id_; }

private:
    // The serial of the next MSGID.
    std::uint32_t take_msgid_serial();
    // Ends the run when a stop signal has been caught, the open message
    // (if any) discarded.
    void stop_if_asked();
    // Discards the open message, then error 10 for the number tried last.
    [[noreturn]] void fail_message();
    std::string failure_detail() const;
    // Sets the header's date text and the TZUTC offset to the clock's
    // current second, made anew only when the second has changed.
    void take_date();
    const BodyTemplate& body_template(MessageKind kind);
    const SubjectTemplate& subject_template(MessageKind kind);
    // The character set of the message to that name, of a body text in
    // that state: true when it gets CHRS_UTF8_LINE. Warns (once a run) of
    // a to name of 8-bit text of no known set.
    bool needs_chrs_line(const Recipient& to, MessageKind kind, BodyCharacterSet body);
    const KludgeLines& kludge_lines();
    void write_or_fail(std::string_view bytes);

    Reporter& reporter_;
    Clock& clock_;
    FileSystem& files_;
    Processes& processes_;
    const Settings& settings_;
    const MessageTexts& texts_;
    MessageFile current_message_;
    int number_ = -1;  // the number chosen or tried last; -1 before the first
    std::uint32_t msgid_serial_ = 1;
    MessageId last_message_id_;
    std::optional<ZonedTime> date_time_;  // of the header's date text and utc_offset_text_
    std::string utc_offset_text_;              // as TZUTC writes it
    BodyTemplate bodies_[2];                   // by kind: no-points, points
    SubjectTemplate subjects_[2];              // by kind as well
    bool warned_of_body_[2] = {false, false};  // 8-bit text of no known set
    bool warned_of_to_name_ = false;
    std::optional<KludgeLines> kludges_;
    // Kept from message to message for their room; the header's to name
    // (with blanks for underscores) is the greeting's as well, its date
    // text made only when the clock's second changes (take_date).
    StoredMessageHeader header_;
    std::string text_;
    std::string path_;
    SerialStore* serials_;
    StopSignals* stop_;
    TakenNumbers taken_numbers_;  // held in the netmail directory, or refused meanwhile
    bool named_since_sync_ = false;
};

}  // namespace tallyrun
