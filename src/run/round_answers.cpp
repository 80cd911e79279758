#include "run/round_answers.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include "common/format.h"
#include "common/number_text.h"
#include "common/reporter.h"
#include "lists/address_lists.h"
#include "message/incoming_message.h"
#include "message/round_history.h"
#include "message/round_record.h"
#include "platform/dos_file_name.h"
#include "platform/dos_path.h"
#include "platform/dos_wildcard.h"
#include "platform/file_system.h"

namespace tallyrun {
namespace {

// What tells one run's lines from another's.
using RunKey = std::pair<LocalTime, std::uint32_t>;

RunKey run_key(const RoundLine& line) { return {line.run_time, line.run_id}; }

bool ends_in_msg(std::string_view name) {
    return name.size() >= 5 && equal_ignoring_case(name.substr(name.size() - 4), ".MSG");
}

// The number of a message file name, for the choice among answers; names
// that are no number come after every number.
long file_number(const std::string& name) {
    long value = 0;
    const std::size_t digits = name.size() - 4;
    if (digits == 0 || digits > 9) {
        return 1'000'000'000L;
    }
    for (std::size_t i = 0; i < digits; ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return 1'000'000'000L;
        }
        value = value * 10 + (name[i] - '0');
    }
    return value;
}

bool subject_is_reply(std::string_view subject) { return equal_ignoring_case(subject.substr(0, 3), "Re:"); }

// A text of another system, shown on the console: no control byte of it
// reaches the terminal.
std::string shown(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < ' ' || u == 0x7F) {
            c = '?';
        }
    }
    return out;
}

[[noreturn]] void no_round(Reporter& reporter) { reporter.fatal(ERROR_NO_ROUND_RECORDED); }

// The round's nodes, with the MSGIDs the round sent each of them.
struct Round {
    std::vector<RoundNode> nodes;
    std::map<FtnAddress, std::size_t> node_index;  // by the node's address
    std::map<std::pair<FtnAddress, std::uint32_t>, std::size_t> msgids;
};

Round read_round(FileSystem& files, Reporter& reporter, const std::string& record_path, RoundScope scope) {
    const std::string path = find_dos_file(files, record_path);
    OpenedInput opened = files.open_for_reading(path);
    if (opened.status == FileStatus::missing) {
        no_round(reporter);
    }
    if (opened.status != FileStatus::ok) {
        reporter.report_line(file_name_of(record_path) + " cannot be read.\n", LEVEL_ERROR);
        no_round(reporter);
    }
    InputFile& file = *opened.file;

    // First the runs in the order of their first lines, and which were
    // reminders; then the lines of the runs chosen.
    std::vector<std::pair<RunKey, bool>> runs;
    std::map<RunKey, std::size_t> run_index;
    int unread_lines = 0;
    const bool read = read_record_lines(file, [&](std::string_view text) {
        std::optional<RoundLine> line = parse_round_line(text);
        if (!line) {
            ++unread_lines;
            return;
        }
        const RunKey key = run_key(*line);
        if (run_index.emplace(key, runs.size()).second) {
            // A resumed run is part of the run it resumes, as a reminder
            // is part of the mailing it reminds of.
            runs.emplace_back(key, line->reminder || line->resumed);
        }
    });
    if (!read || !file.seek(0)) {
        reporter.report_line(file_name_of(record_path) + " cannot be read.\n", LEVEL_ERROR);
        no_round(reporter);
    }
    if (unread_lines > 0) {
        reporter.report_line(format("Warning: %d lines of %s cannot be read; they are passed over.\n", unread_lines,
                                    file_name_of(record_path).c_str()),
                             LEVEL_ERROR);
    }
    if (runs.empty()) {
        no_round(reporter);
    }
    std::vector<bool> chosen(runs.size(), scope == RoundScope::every);
    if (scope == RoundScope::last) {
        // A reminder belongs to the mailing it reminds of: an answer to
        // either message counts.
        std::size_t i = runs.size();
        do {
            --i;
            chosen[i] = true;
        } while (runs[i].second && i > 0);
    }

    Round round;
    const bool read_again = read_record_lines(file, [&](std::string_view text) {
        std::optional<RoundLine> line = parse_round_line(text);
        if (!line) {
            return;
        }
        // A run that appended meanwhile is none of the rounds chosen.
        const auto run = run_index.find(run_key(*line));
        if (run == run_index.end() || !chosen[run->second]) {
            return;
        }
        const FtnAddress node_address{line->node.zone, line->node.net, line->node.node, 0};
        auto [at, added] = round.node_index.emplace(node_address, round.nodes.size());
        if (added) {
            RoundNode node;
            node.node = line->node;
            node.first_sent = line->run_time;
            round.nodes.push_back(node);
        }
        RoundNode& node = round.nodes[at->second];
        node.sysop = line->sysop;
        if (line->run_time < node.first_sent) {
            node.first_sent = line->run_time;
        }
        round.msgids[{line->msgid_address, line->serial}] = at->second;
    });
    if (!read_again) {
        reporter.report_line(file_name_of(record_path) + " cannot be read.\n", LEVEL_ERROR);
        no_round(reporter);
    }
    return round;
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

}  // namespace

std::vector<RoundNode> find_round_answers(FileSystem& files, Reporter& reporter, const std::string& record_path,
                                          const std::string& netmail_dir, const FtnAddress& own, RoundScope scope) {
    Round round = read_round(files, reporter, record_path, scope);

    std::string directory = find_dos_file(files, netmail_dir);
    std::string listed = directory;
    if (!directory.empty() && directory.back() != PATH_SEPARATOR) {
        directory += PATH_SEPARATOR;
    }
    // One message at a time, as the directory is read: a netmail directory
    // of any size is gone through in the same little memory.
    IncomingMessage message;
    const FileStatus listing = files.visit_names(listed, [&](const DirectoryEntry& entry) {
        if (entry.kind != FileKind::regular || !ends_in_msg(entry.name)) {
            return;
        }
        const IncomingStatus status = read_incoming_message(files, directory + entry.name, message);
        if (status != IncomingStatus::ok) {
            reporter.report_line(
                format("Warning: %s%s %s; it is not taken for an answer.\n", directory.c_str(),
                       shown(entry.name).c_str(),
                       status == IncomingStatus::unreadable ? "cannot be read" : "is no readable message"),
                LEVEL_ERROR);
            return;
        }
        if (message.reply_address) {
            auto found = round.msgids.find({*message.reply_address, message.reply_serial});
            if (found != round.msgids.end()) {
                note_answer(round.nodes[found->second], true, entry.name, message);
                return;
            }
        }
        if (!subject_is_reply(message.subject) || to_address(message, own.zone) != own) {
            return;
        }
        auto sender = round.node_index.find(from_address(message, own.zone));
        if (sender == round.node_index.end()) {
            return;
        }
        RoundNode& node = round.nodes[sender->second];
        const std::optional<LocalTime> date = parse_message_date(message.date_text);
        if (date && *date >= node.first_sent) {
            note_answer(node, false, entry.name, message);
        }
    });
    // A directory that cannot be read to its end may hide answers: a
    // reminder would go to nodes that did answer.
    if (listing != FileStatus::ok) {
        reporter.fatal_message_write(netmail_dir, 0);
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
