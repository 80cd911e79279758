#pragma once

// The answers to a round: which nodes of the round have answered, read
// from the record of the rounds and from the messages of the netmail
// directory, which the tosser fills with what comes in.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ftn_address.h"
#include "common/text_store.h"
#include "message/message_header.h"
#include "platform/clock.h"

namespace tallyrun {

class FileSystem;
class Reporter;

// The time zone of the runs' starts in the record: what a local date and
// time of this machine is in UTC, so that an answer dated in another zone
// (TZUTC) is compared with the round in UTC.
class LocalZone {
public:
    virtual ~LocalZone() = default;
    // Seconds since 1970 in UTC of the local date and time.
    virtual std::int64_t utc_seconds_of(const LocalTime& local) const = 0;
};

// The machine's own zone, summer time included.
class MachineZone final : public LocalZone {
public:
    std::int64_t utc_seconds_of(const LocalTime& local) const override;
};

// Which rounds of the record are looked at. last: the latest round, the
// runs of which are a mailing and every run after it that is a reminder
// or starts within 24 hours of the round's latest run before it; every:
// all lines as one round.
enum class RoundScope { last, every };

// One node of the round and whether it answered, in a few numbers: a round
// of many thousand nodes is kept in little room, and its report made from
// them at the end.
struct RoundNode {
    NodeAddress node;
    bool answered = false;
    bool linked = false;          // by a REPLY line with one of its MSGIDs
    std::uint32_t first_run = 0;  // the earliest run of the round that mailed it (RoundAnswers::run_start)
    StoredText sysop;             // as the latest line of the node has it (RoundAnswers::text)
    std::uint32_t answer = 0;     // when answered: its answer (RoundAnswers::answer)
};

// The answer chosen for a node.
struct RoundAnswer {
    StoredText file;          // the answer's file name, as in the directory
    std::int32_t number = 0;  // of the file name, for the choice among answers
    std::uint8_t date_size = 0;
    char date[DATE_FIELD_SIZE - 1] = {};  // its header date, as shown (up to its NUL)
};

// The nodes of a round, sorted by address, with their texts and answers.
class RoundAnswers {
public:
    std::size_t size() const { return nodes_.size(); }
    bool empty() const { return nodes_.empty(); }
    const RoundNode& operator[](std::size_t i) const { return nodes_[i]; }
    std::vector<RoundNode>::const_iterator begin() const { return nodes_.begin(); }
    std::vector<RoundNode>::const_iterator end() const { return nodes_.end(); }

    std::string_view text(const StoredText& stored) const { return texts_.text(stored); }
    const RoundAnswer& answer(const RoundNode& node) const { return answers_[node.answer]; }
    const LocalTime& run_start(const RoundNode& node) const { return run_starts_[node.first_run]; }

private:
    friend class RoundReader;

    std::vector<RoundNode> nodes_;
    std::vector<RoundAnswer> answers_;
    std::vector<LocalTime> run_starts_;
    TextStore texts_;
};

// Reads the round from the record (path, found whatever its letter case)
// and every *.MSG (any letter case) of the netmail directory, one message
// at a time: only the round is kept, compactly (its nodes, their MSGIDs
// and texts, their answers). A node has answered
// when a message carries a REPLY line with a MSGID the round sent it
// (linked), or, failing that, comes from the node to own with a subject
// that begins with "Re:" (any case) and a date not before the round mailed
// the node (in UTC when the message has a TZUTC line, see LocalZone). Of several answers a linked one is chosen, then the lowest
// numbered. A message that cannot be read or is malformed is not an
// answer, nor a *.MSG that is no regular file (never opened): a warning
// names its file. Lines of the record that cannot be
// read are passed over, with one warning that counts them.
//
// Error 31 (fatal) when the record is missing, cannot be read (said on a
// line before it) or holds no line of a round; error 10 (fatal) when the
// netmail directory cannot be listed, as for a run, since a reminder
// would then go to every node. Nodes sorted by address.
RoundAnswers find_round_answers(FileSystem& files, Reporter& reporter, const std::string& record_path,
                                const std::string& netmail_dir, const FtnAddress& own, RoundScope scope,
                                const LocalZone& zone);

// The report of --replies: one line per node, in the order of the round,
//   "Answered  <address>  <sysop>  <reply file>  <reply date>" with
//   "  (not linked)" after it when no REPLY line linked the answer, or
//   "No answer  <address>  <sysop>",
// and the last line "N of M nodes answered.", each handed to take as it is
// made, so that the report is never held whole.
void write_replies_report(const RoundAnswers& answers, const std::function<void(std::string_view)>& take);

}  // namespace tallyrun
