#include "run/round_answers.h"

#include <algorithm>
#include <map>
#include <optional>
#include <new>
#include <string_view>
#include <tuple>

#include "common/ascii.h"
#include "common/calendar.h"
#include "common/format.h"
#include "common/number_text.h"
#include "common/reporter.h"
#include "lists/address_lists.h"
#include "message/incoming_message.h"
#include "message/message_number.h"
#include "message/round_history.h"
#include "message/round_record.h"
#include "platform/dos_file_name.h"
#include "platform/dos_path.h"
#include "platform/file_system.h"

namespace tallyrun {
namespace {

// What tells one run's lines from another's.
using RunKey = std::pair<LocalTime, std::uint32_t>;

RunKey run_key(const RoundLine& line) { return {line.run_time, line.run_id}; }

// A mailing this soon after the round's last run belongs to that round:
// a second mailing the same day, and a rerun, are answered as one.
constexpr std::int64_t ROUND_JOIN_SECONDS = 24 * 60 * 60;

bool ends_in_msg(std::string_view name) {
    return name.size() >= 5 && equal_ignoring_case(name.substr(name.size() - 4), ".MSG");
}

// The number of a message file name, for the choice among answers; names
// that are no number come after every number.
std::int32_t file_number(const std::string& name) {
    const int number = message_number_of(name);
    return number < 0 ? 1'000'000'000 : number;
}

bool subject_is_reply(std::string_view subject) { return equal_ignoring_case(subject.substr(0, 3), "Re:"); }

// A text of another system, shown on the console: no control byte of it
// reaches the terminal.
std::string shown(const std::string& text) {
    std::string out;
    append_scrubbed(out, text, '?');
    return out;
}

[[noreturn]] void no_round(Reporter& reporter) {
    reporter.fatal(ERROR_NO_ROUND_RECORDED,
                   "The record is kept in the current directory by every real run (a dry run writes none): give "
                   "--replies or --remind in the directory of TALLYRUN.CFG where the round was mailed, after it.");
}

// Where a line of a run not met before goes: into the round read so far
// (a reminder, or a mailing within a day of the round's last run), into
// a new round that replaces it (a later mailing), or nowhere (a run older
// than the round, whose lines come late).
enum class NewRun { joins, starts_round, passed_over };

// Whether the answer's header date is not before the start of the run
// that first mailed the node. With a TZUTC line the date is turned into
// UTC and compared with the run's start in UTC; without one both are
// taken as the same local time.
bool dated_after(const IncomingMessage& message, const LocalTime& first_sent, const LocalZone& zone) {
    const std::optional<LocalTime> date = parse_message_date(message.date_text);
    if (!date) {
        return false;
    }
    if (!message.utc_offset) {
        return *date >= first_sent;
    }
    const std::int64_t answered_utc = calendar_seconds(*date) - std::int64_t{*message.utc_offset} * 60;
    return answered_utc >= zone.utc_seconds_of(first_sent);
}

// Reads the file of the netmail directory (directory ends in its
// separator) into message when it is a regular *.MSG file that holds a
// readable message; a warning, and false, for one that is no regular file
// or does not read.
bool read_message_file(FileSystem& files, Reporter& reporter, const std::string& directory, const DirectoryEntry& entry,
                       std::string& path, IncomingMessage& message) {
    if (!ends_in_msg(entry.name)) {
        return false;
    }
    if (entry.kind != FileKind::regular) {
        // A FIFO, a directory, a device or a link to nothing of that
        // name: never opened, since reading a FIFO could block.
        reporter.report_line(format("Warning: %s%s is no regular file; it is not taken for an answer.\n",
                                    directory.c_str(), shown(entry.name).c_str()),
                             LEVEL_ERROR);
        return false;
    }
    path.assign(directory).append(entry.name);  // its room kept from file to file
    const IncomingStatus status = read_incoming_message(files, path, message);
    if (status != IncomingStatus::ok) {
        reporter.report_line(
            format("Warning: %s%s %s; it is not taken for an answer.\n", directory.c_str(), shown(entry.name).c_str(),
                   status == IncomingStatus::unreadable ? "cannot be read" : "is no readable message"),
            LEVEL_ERROR);
        return false;
    }
    return true;
}

}  // namespace

// Gathers the round from the record, one line at a time, into the compact
// form of RoundAnswers, then notes the answers found in the directory.
// Only the round being read is kept, so the memory does not grow with the
// rounds before it; while it is read, a table finds a node by its address,
// and afterwards the nodes, sorted, are searched.
class RoundReader {
public:
    // A line of the record, read.
    void add(const RoundLine& line, RoundScope scope) {
        if (scope == RoundScope::last && !has_run(line)) {
            switch (place_new_run(line)) {
                case NewRun::joins: break;
                case NewRun::starts_round: clear(); break;
                case NewRun::passed_over: return;
            }
        }
        const std::uint32_t run = run_of(line);
        const std::uint32_t index = node_of(line.node, run);
        RoundNode& node = round_.nodes_[index];
        if (round_.text(node.sysop) != line.sysop) {
            node.sysop = round_.texts_.add(line.sysop);
        }
        if (line.run_time < round_.run_starts_[node.first_run]) {
            node.first_run = run;
        }
        msgids_.emplace_back(line.msgid, index);
    }

    bool no_run() const { return round_.run_starts_.empty(); }

    // After the last line: the nodes sorted by address, each MSGID once
    // (with the node of its latest line), the table of addresses let go.
    void end_record() {
        std::vector<std::uint32_t>().swap(slots_);
        run_index_.clear();
        std::vector<RoundNode>& nodes = round_.nodes_;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            nodes[i].answer = static_cast<std::uint32_t>(i);  // its place in the record, for a moment
        }
        // A record lists its nodes in the nodelist's order, mostly sorted already.
        const auto by_address = [](const RoundNode& a, const RoundNode& b) {
            return address_key(a.node) < address_key(b.node);
        };
        if (!std::is_sorted(nodes.begin(), nodes.end(), by_address)) {
            std::sort(nodes.begin(), nodes.end(), by_address);
        }
        std::vector<std::uint32_t> sorted_place(nodes.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            sorted_place[nodes[i].answer] = static_cast<std::uint32_t>(i);
            nodes[i].answer = 0;
        }
        for (auto& [msgid, node] : msgids_) {
            node = sorted_place[node];
        }
        std::vector<std::uint32_t>().swap(sorted_place);
        // The latest line of a MSGID names its node: stable, so that the
        // last of equal ones is the latest.
        std::stable_sort(msgids_.begin(), msgids_.end(),
                         [](const MsgidNode& a, const MsgidNode& b) { return a.first < b.first; });
        std::size_t kept = 0;
        for (std::size_t i = 0; i < msgids_.size(); ++i) {
            if (i + 1 < msgids_.size() && msgids_[i + 1].first == msgids_[i].first) {
                continue;
            }
            msgids_[kept++] = msgids_[i];
        }
        msgids_.resize(kept);
        // A node has one answer at most: their room is taken at once, not
        // doubled as they come.
        round_.answers_.reserve(nodes.size());
    }

    // Notes the message of the file as the answer of a node of the round:
    // one whose REPLY line names a MSGID the round sent, else a "Re:" to
    // the own address from the node itself (not one of its points), dated
    // after the node was first mailed.
    void note_if_answer(const std::string& file, const IncomingMessage& message, const FtnAddress& own,
                        const LocalZone& zone) {
        if (message.reply) {
            const auto found = std::lower_bound(msgids_.begin(), msgids_.end(), *message.reply,
                                                [](const MsgidNode& a, const MessageId& b) { return a.first < b; });
            if (found != msgids_.end() && found->first == *message.reply) {
                note_answer(round_.nodes_[found->second], true, file, message);
                return;
            }
        }
        if (!subject_is_reply(message.subject) || to_address(message, own.node_address.zone) != own) {
            return;
        }
        const FtnAddress from = from_address(message, own.node_address.zone);
        if (from.point != 0) {
            return;  // a point of the node: not the node's own answer
        }
        std::vector<RoundNode>& nodes = round_.nodes_;
        const auto sender = std::lower_bound(nodes.begin(), nodes.end(), from.node_address,
                                             [](const RoundNode& a, const NodeAddress& b) { return a.node < b; });
        if (sender == nodes.end() || sender->node != from.node_address) {
            return;
        }
        if (dated_after(message, round_.run_start(*sender), zone)) {
            note_answer(*sender, false, file, message);
        }
    }

    RoundAnswers take() {
        std::vector<MsgidNode>().swap(msgids_);
        return std::move(round_);
    }

private:
    using MsgidNode = std::pair<MessageId, std::uint32_t>;

    // For a new round; the room of the one before is kept.
    void clear() {
        round_.nodes_.clear();
        round_.run_starts_.clear();
        round_.texts_.clear();
        std::fill(slots_.begin(), slots_.end(), 0);
        msgids_.clear();
        run_index_.clear();
        last_run_ = 0;
    }

    bool has_run(const RoundLine& line) const {
        return (!no_run() && last_key_ == run_key(line)) || run_index_.count(run_key(line)) != 0;
    }

    NewRun place_new_run(const RoundLine& line) const {
        if (no_run()) {
            return NewRun::starts_round;
        }
        if (line.run_time < first_start_) {
            return NewRun::passed_over;
        }
        // A reminder belongs to the mailing it reminds of, a resumed run to
        // the run it resumes.
        if (line.reminder || line.resumed || seconds_between(last_start_, line.run_time) <= ROUND_JOIN_SECONDS) {
            return NewRun::joins;
        }
        return NewRun::starts_round;
    }

    // The index of the line's run, a new one for a run not met before; the
    // lines of a run follow each other, so the last one is tried first.
    std::uint32_t run_of(const RoundLine& line) {
        const RunKey key = run_key(line);
        if (!no_run() && key == last_key_) {
            return last_run_;
        }
        std::vector<LocalTime>& starts = round_.run_starts_;
        const auto [at, added] = run_index_.emplace(key, static_cast<std::uint32_t>(starts.size()));
        if (added) {
            if (starts.empty() || line.run_time < first_start_) {
                first_start_ = line.run_time;
            }
            if (starts.empty() || line.run_time > last_start_) {
                last_start_ = line.run_time;
            }
            starts.push_back(line.run_time);
        }
        last_key_ = key;
        last_run_ = at->second;
        return last_run_;
    }

    // The address as one number, in the order of addresses.
    static std::uint64_t address_key(const NodeAddress& node) {
        return (std::uint64_t{node.zone} << 32) | (std::uint64_t{node.net} << 16) | node.node;
    }

    static std::size_t slot_of(const NodeAddress& node, std::size_t mask) {
        return static_cast<std::size_t>((address_key(node) * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
    }

    // The index of the node, a new one (first mailed by run) for one not
    // met before: found in an open table of indexes (one more than each,
    // 0 for a free slot) that doubles when it is half full.
    std::uint32_t node_of(const NodeAddress& address, std::uint32_t run) {
        std::vector<RoundNode>& nodes = round_.nodes_;
        if ((nodes.size() + 1) * 2 > slots_.size()) {
            slots_.assign(std::max<std::size_t>(1024, slots_.size() * 2), 0);
            const std::size_t mask = slots_.size() - 1;
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                std::size_t slot = slot_of(nodes[i].node, mask);
                while (slots_[slot] != 0) {
                    slot = (slot + 1) & mask;
                }
                slots_[slot] = static_cast<std::uint32_t>(i + 1);
            }
        }
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t slot = slot_of(address, mask);; slot = (slot + 1) & mask) {
            if (slots_[slot] == 0) {
                if (nodes.size() >= UINT32_MAX - 1) {
                    throw std::bad_alloc();
                }
                slots_[slot] = static_cast<std::uint32_t>(nodes.size() + 1);
                RoundNode& node = nodes.emplace_back();
                node.node = address;
                node.first_run = run;
                return slots_[slot] - 1;
            }
            if (nodes[slots_[slot] - 1].node == address) {
                return slots_[slot] - 1;
            }
        }
    }

    // Keeps the better of the answer found before and this one: a linked
    // one, then the lowest numbered, then the first name.
    void note_answer(RoundNode& node, bool linked, const std::string& file, const IncomingMessage& message) {
        const std::int32_t number = file_number(file);
        if (node.answered) {
            const RoundAnswer& before = round_.answers_[node.answer];
            const auto rank = [](bool is_linked, std::int32_t n, std::string_view name) {
                return std::make_tuple(!is_linked, n, name);
            };
            if (rank(linked, number, file) >= rank(node.linked, before.number, round_.text(before.file))) {
                return;
            }
        } else {
            node.answer = static_cast<std::uint32_t>(round_.answers_.size());
            round_.answers_.emplace_back();
        }
        RoundAnswer& answer = round_.answers_[node.answer];
        if (node.answered) {
            round_.texts_.replace(answer.file, file);
        } else {
            answer.file = round_.texts_.add(file);
        }
        node.answered = true;
        node.linked = linked;
        answer.number = number;
        const std::size_t date_size = std::min(message.date_text.size(), sizeof answer.date);
        for (std::size_t i = 0; i < date_size; ++i) {
            const char c = message.date_text[i];
            answer.date[i] = is_control_byte(c) ? '?' : c;
        }
        answer.date_size = static_cast<std::uint8_t>(date_size);
    }

    RoundAnswers round_;
    std::vector<std::uint32_t> slots_;  // of the table of addresses, while the record is read
    std::vector<MsgidNode> msgids_;     // in the record's order while it is read, then sorted
    std::map<RunKey, std::uint32_t> run_index_;
    RunKey last_key_;
    std::uint32_t last_run_ = 0;
    LocalTime first_start_;
    LocalTime last_start_;
};

namespace {

// One pass over the record into reader.
void read_round(RoundReader& reader, FileSystem& files, Reporter& reporter, const std::string& record_path,
                RoundScope scope) {
    int line_number = 0;
    int unread_lines = 0;
    // The first line that does not read, and where: what the warning shows.
    int first_unread = 0;
    RoundLineReading first_rejection;
    const RecordReading reading = read_round_record(files, record_path, [&](const RoundLineReading& read) {
        ++line_number;
        if (!read.line) {
            if (unread_lines++ == 0) {
                first_unread = line_number;
                first_rejection = read;
            }
            return;
        }
        reader.add(*read.line, scope);
    });
    if (reading == RecordReading::missing) {
        no_round(reporter);
    }
    if (reading == RecordReading::unreadable) {
        reporter.report_line(file_name_of(record_path) + " cannot be read.\n", LEVEL_ERROR);
        no_round(reporter);
    }
    if (unread_lines > 0) {
        reporter.report_line(format("Warning: %d lines of %s cannot be read; they are passed over.\n", unread_lines,
                                    file_name_of(record_path).c_str()),
                             LEVEL_ERROR);
        reporter.report_line(format("%s line %d, %s.\n", unread_lines == 1 ? "It is" : "The first of them is",
                                    first_unread, round_line_rejection(first_rejection).c_str()),
                             LEVEL_ERROR);
    }
    if (reader.no_run()) {
        no_round(reporter);
    }
    reader.end_record();
}

}  // namespace

// The local time read as UTC, less the machine's offset at that moment;
// the offset is taken twice, the second time at the moment the first one
// gives, so that a change of summer time between now and then counts.
std::int64_t MachineZone::utc_seconds_of(const LocalTime& local) const {
    const std::int64_t as_utc = calendar_seconds(local);
    const auto offset_at = [](std::int64_t utc) { return std::int64_t{zoned_time_of(utc).utc_offset_minutes} * 60; };
    return as_utc - offset_at(as_utc - offset_at(as_utc));
}

RoundAnswers find_round_answers(FileSystem& files, Reporter& reporter, const std::string& record_path,
                                const std::string& netmail_dir, const FtnAddress& own, RoundScope scope,
                                const LocalZone& zone) {
    RoundReader reader;
    read_round(reader, files, reporter, record_path, scope);

    std::string directory = find_dos_file(files, netmail_dir);
    std::string listed = directory;
    if (!directory.empty() && !is_path_separator(directory.back())) {
        directory += PATH_SEPARATOR;
    }
    // One message at a time, as the directory is read: a netmail directory
    // of any size is gone through in the same little memory.
    IncomingMessage message;
    std::string path;
    const FileStatus listing = files.visit_names(listed, [&](const DirectoryEntry& entry) {
        if (read_message_file(files, reporter, directory, entry, path, message)) {
            reader.note_if_answer(entry.name, message, own, zone);
        }
    });
    // A directory that cannot be read to its end may hide answers: a
    // reminder would go to nodes that did answer.
    if (listing != FileStatus::ok) {
        // Read, not written: the error says so, with the system's reason.
        const std::string reason = files.listing_failure_reason(listed);
        reporter.fatal_with_message(
            ERROR_MESSAGE_WRITE, "Can't list the netmail directory " + netmail_dir + ".",
            (reason.empty() ? std::string("It cannot be read to its end") : "The system says: " + reason) +
                ". The answers are read there, and without them a reminder would go to nodes that did answer: "
                "correct m= (option m, or the mailer's configuration), or let the run read the directory.");
    }
    return reader.take();
}

void write_replies_report(const RoundAnswers& answers, const std::function<void(std::string_view)>& take) {
    std::string line;  // its room kept from node to node
    int answered = 0;
    for (const RoundNode& node : answers) {
        line.assign(node.answered ? "Answered  " : "No answer  ");
        append_node_address(line, node.node);
        line += "  ";
        append_scrubbed(line, answers.text(node.sysop), '?');
        if (node.answered) {
            ++answered;
            const RoundAnswer& answer = answers.answer(node);
            line += "  ";
            append_scrubbed(line, answers.text(answer.file), '?');
            line += "  ";
            line.append(answer.date, answer.date_size);
            if (!node.linked) {
                line += "  (not linked)";
            }
        }
        line += '\n';
        take(line);
    }
    take(format("%d of %d nodes answered.\n", answered, static_cast<int>(answers.size())));
}

}  // namespace tallyrun
