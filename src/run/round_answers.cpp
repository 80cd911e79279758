#include "run/round_answers.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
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
long file_number(const std::string& name) {
    const int number = message_number_of(name);
    return number < 0 ? 1'000'000'000L : number;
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

// The round's nodes, with the MSGIDs the round sent each of them, and the
// runs it is made of.
struct Round {
    std::vector<RoundNode> nodes;
    std::map<NodeAddress, std::size_t> node_index;
    std::map<MessageId, std::size_t> msgids;
    std::set<RunKey> runs;
    LocalTime first_run;
    LocalTime last_run;

    void clear() { *this = Round(); }

    void add(const RoundLine& line) {
        if (runs.insert(run_key(line)).second) {
            if (runs.size() == 1 || line.run_time < first_run) {
                first_run = line.run_time;
            }
            if (runs.size() == 1 || line.run_time > last_run) {
                last_run = line.run_time;
            }
        }
        auto [at, added] = node_index.emplace(line.node, nodes.size());
        if (added) {
            RoundNode node;
            node.node = line.node;
            node.first_sent = line.run_time;
            nodes.push_back(node);
        }
        RoundNode& node = nodes[at->second];
        node.sysop = line.sysop;
        if (line.run_time < node.first_sent) {
            node.first_sent = line.run_time;
        }
        msgids[line.msgid] = at->second;
    }
};

// Where a line of a run not met before goes: into the round read so far
// (a reminder, or a mailing within a day of the round's last run), into
// a new round that replaces it (a later mailing), or nowhere (a run older
// than the round, whose lines come late).
enum class NewRun { joins, starts_round, passed_over };

NewRun place_new_run(const Round& round, const RoundLine& line) {
    if (round.runs.empty()) {
        return NewRun::starts_round;
    }
    if (line.run_time < round.first_run) {
        return NewRun::passed_over;
    }
    // A reminder belongs to the mailing it reminds of, a resumed run to
    // the run it resumes.
    if (line.reminder || line.resumed || seconds_between(round.last_run, line.run_time) <= ROUND_JOIN_SECONDS) {
        return NewRun::joins;
    }
    return NewRun::starts_round;
}

// One pass over the record: only the round being read is kept, so the
// memory does not grow with the rounds before it.
Round read_round(FileSystem& files, Reporter& reporter, const std::string& record_path, RoundScope scope) {
    Round round;
    int line_number = 0;
    int unread_lines = 0;
    // The first line that does not read, and where: what the warning shows.
    int first_unread = 0;
    RoundLineReading first_rejection;
    const RecordReading reading = read_round_record(files, record_path, [&](const RoundLineReading& read) {
        ++line_number;
        const std::optional<RoundLine>& line = read.line;
        if (!line) {
            if (unread_lines++ == 0) {
                first_unread = line_number;
                first_rejection = read;
            }
            return;
        }
        if (scope == RoundScope::last && round.runs.count(run_key(*line)) == 0) {
            switch (place_new_run(round, *line)) {
                case NewRun::joins: break;
                case NewRun::starts_round: round.clear(); break;
                case NewRun::passed_over: return;
            }
        }
        round.add(*line);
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
    if (round.runs.empty()) {
        no_round(reporter);
    }
    return round;
}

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

// Keeps the better of the answer found before and this one.
void note_answer(RoundNode& node, bool linked, const std::string& file, const IncomingMessage& message) {
    const long number = file_number(file);
    if (node.answered) {
        const auto rank = [](bool is_linked, long n, const std::string& name) {
            return std::make_tuple(!is_linked, n, name);
        };
        if (rank(linked, number, file) >= rank(node.linked, node.reply_number, node.reply_file)) {
            return;
        }
    }
    node.answered = true;
    node.linked = linked;
    node.reply_file = file;
    node.reply_date = shown(message.date_text);
    node.reply_number = number;
}

// Reads the file of the netmail directory (directory ends in its
// separator) into message when it is a regular *.MSG file that holds a
// readable message; a warning, and false, for one that is no regular file
// or does not read.
bool read_message_file(FileSystem& files, Reporter& reporter, const std::string& directory, const DirectoryEntry& entry,
                       IncomingMessage& message) {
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
    const IncomingStatus status = read_incoming_message(files, directory + entry.name, message);
    if (status != IncomingStatus::ok) {
        reporter.report_line(
            format("Warning: %s%s %s; it is not taken for an answer.\n", directory.c_str(), shown(entry.name).c_str(),
                   status == IncomingStatus::unreadable ? "cannot be read" : "is no readable message"),
            LEVEL_ERROR);
        return false;
    }
    return true;
}

// Notes the message of the file as the answer of a node of the round: one
// whose REPLY line names a MSGID the round sent, else a "Re:" to the own
// address from the node itself (not one of its points), dated after the
// node was first mailed.
void note_if_answer(Round& round, const std::string& file, const IncomingMessage& message, const FtnAddress& own,
                    const LocalZone& zone) {
    if (message.reply) {
        auto found = round.msgids.find(*message.reply);
        if (found != round.msgids.end()) {
            note_answer(round.nodes[found->second], true, file, message);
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
    auto sender = round.node_index.find(from.node_address);
    if (sender == round.node_index.end()) {
        return;
    }
    RoundNode& node = round.nodes[sender->second];
    if (dated_after(message, node.first_sent, zone)) {
        note_answer(node, false, file, message);
    }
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

std::vector<RoundNode> find_round_answers(FileSystem& files, Reporter& reporter, const std::string& record_path,
                                          const std::string& netmail_dir, const FtnAddress& own, RoundScope scope,
                                          const LocalZone& zone) {
    Round round = read_round(files, reporter, record_path, scope);

    std::string directory = find_dos_file(files, netmail_dir);
    std::string listed = directory;
    if (!directory.empty() && !is_path_separator(directory.back())) {
        directory += PATH_SEPARATOR;
    }
    // One message at a time, as the directory is read: a netmail directory
    // of any size is gone through in the same little memory.
    IncomingMessage message;
    const FileStatus listing = files.visit_names(listed, [&](const DirectoryEntry& entry) {
        if (read_message_file(files, reporter, directory, entry, message)) {
            note_if_answer(round, entry.name, message, own, zone);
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

    std::sort(round.nodes.begin(), round.nodes.end(),
              [](const RoundNode& a, const RoundNode& b) { return a.node < b.node; });
    return round.nodes;
}

std::vector<std::string> replies_report(const std::vector<RoundNode>& nodes) {
    std::vector<std::string> lines;
    int answered = 0;
    for (const RoundNode& node : nodes) {
        std::string line = node.answered ? "Answered  " : "No answer  ";
        append_node_address(line, node.node);
        line += "  ";
        line += shown(node.sysop);
        if (node.answered) {
            ++answered;
            line += "  ";
            line += shown(node.reply_file);
            line += "  ";
            line += node.reply_date;
            if (!node.linked) {
                line += "  (not linked)";
            }
        }
        line += '\n';
        lines.push_back(std::move(line));
    }
    lines.push_back(format("%d of %d nodes answered.\n", answered, static_cast<int>(nodes.size())));
    return lines;
}

}  // namespace tallyrun
