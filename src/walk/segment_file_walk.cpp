// Segment-file mode: every selected node of the included nets of the query
// zone gets a message that quotes its own point segment file, or the
// no-points message when it has none.

#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "common/error_detail.h"
#include "common/format.h"
#include "common/number_text.h"
#include "common/reporter.h"
#include "config/settings.h"
#include "lists/address_lists.h"
#include "message/message_writer.h"
#include "platform/dos_file_name.h"
#include "platform/dos_path.h"
#include "platform/listing_lookup.h"
#include "platform/text_file.h"
#include "walk/node_cursor.h"
#include "walk/segment_file.h"
#include "walk/segment_file_walk.h"
#include "walk/segment_pass.h"
#include "walk/walk_common.h"
#include "walk/walk_ledger.h"
#include "walk/walk_message.h"

namespace tallyrun {
namespace {

// A node's own point segment file as the walk quotes it: where it was
// found, the file opened for reading, and its date as it was when opened.
struct SegmentFile {
    std::string path;
    std::unique_ptr<TextFile> text;  // null: the node has no file, or it cannot be read
    SegmentFileDate date;
    bool unreadable = false;  // something is there under the name, but no file that can be read
    std::string reason;       // why it cannot be read, as the file system says
};

// A quoted file's text as the pass before the walk read it, read again
// from memory.
class KeptInputFile final : public InputFile {
public:
    KeptInputFile(const std::string& text, const DirectoryEntry& info) : text_(text), info_(info) {}
    long read(char* buffer, std::size_t size) override {
        const std::size_t n = std::min(size, text_.size() - position_);
        std::memcpy(buffer, text_.data() + position_, n);
        position_ += n;
        return static_cast<long>(n);
    }
    bool seek(std::int64_t offset) override {
        if (offset < 0 || static_cast<std::uint64_t>(offset) > text_.size()) {
            return false;
        }
        position_ = static_cast<std::size_t>(offset);
        return true;
    }
    const DirectoryEntry& info() const override { return info_; }

private:
    const std::string& text_;  // the pass's, which outlives the walk
    DirectoryEntry info_;
    std::size_t position_ = 0;
};

// The directory of the segment pattern, listed once for the whole walk:
// reading it again, or passing over all of its names, for every node that
// has no file would cost the square of a large region's size. Only names
// and kinds are looked at (the recent scan's listing is taken where it
// still stands, else only they are listed): a file's date is taken when it
// is opened. A file added meanwhile is not seen.
class SegmentDirectory {
public:
    // directory: empty or ending in its separator, found whatever its
    // letter case, like the names in it.
    // recent: the recent scan's listing, taken where it is of this
    // directory and still stands (null: none).
    SegmentDirectory(FileReader& files, const std::string& directory, KeptListing* recent)
        : files_(files),
          directory_(find_dos_file(files, directory)),
          listing_(list_names(files, directory_, recent)),
          names_(listing_) {}
    SegmentDirectory(const SegmentDirectory&) = delete;
    SegmentDirectory& operator=(const SegmentDirectory&) = delete;

    // True when the directory is there but cannot be read to its end: no
    // node's file could be told from a missing one. A directory that is not
    // there holds no files.
    bool unreadable() const { return listing_.status == FileStatus::unreadable; }

    // The file of that name (name and extension) the way find_dos_file()
    // finds it, the exact name first, else the first equal but for letter
    // case, opened once. No text and not unreadable when there is none:
    // the node simply has no file. Unreadable when something is there
    // under the name that cannot be read as a file (no permission, a
    // directory, a FIFO, a link in a circle): telling that node it has no
    // points would be false.
    // kept: the texts that the pass before the walk read (null: none), of
    // which a file is quoted instead of being read again.
    SegmentFile open_file_of(std::string_view name, const SegmentPass::Kept* kept) const;

    // The path of the file of that name that open_file_of() finds; empty
    // when there is none.
    std::string path_of(std::string_view name) const {
        const DirectoryEntry* entry = names_.find(name);
        return entry == nullptr ? std::string() : directory_ + entry->name;
    }

    SegmentFile open_file_from_disk(std::string path) const {
        SegmentFile found;
        found.path = std::move(path);
        OpenedText opened = open_text_file(files_, found.path);
        if (opened.status == FileStatus::ok) {
            found.text = std::move(opened.file);
            found.date = segment_file_date_of(local_times_.of(found.text->info().modified).local);
        }
        // Missing now: it went away since the listing, or it is a link that
        // leads nowhere.
        found.unreadable = opened.status == FileStatus::unreadable;
        found.reason = std::move(opened.reason);
        return found;
    }

private:
    static DirectoryListing list_names(FileReader& files, const std::string& directory, KeptListing* recent) {
        if (recent != nullptr) {
            if (std::optional<DirectoryListing> taken = recent->take(files, directory)) {
                return std::move(*taken);
            }
        }
        return files.list_names(directory);
    }

    FileReader& files_;
    std::string directory_;  // as found on disk
    DirectoryListing listing_;
    IgnoringCaseIndex names_;  // of listing_
    mutable RememberedZonedTime local_times_;  // of the files opened
};

// Writes every line of the file into the open message, each followed by one
// CR (its LF stays in front of it), and counts its points. A line of any
// length is quoted whole, in pieces, with its CR only at its end. Returns
// the node's count; points_handled follows every change of it. The caller
// ends the run when the file could not be read to its end (failed()): the
// message would quote part of the file and count too few points.
int quote_segment_file(const WalkContext& walk, TextFile& file) {
    SegmentPointCounter counter;
    std::string piece;
    bool within_line = false;  // a line has begun and its CR is still due
    bool cut_at_nul = false;   // the rest of the current line is dropped
    while (file.read_piece(piece, TEXT_LINE_MAX)) {
        const bool ends_line = piece.back() == '\n';
        if (!within_line) {
            cut_at_nul = false;
        }
        if (!cut_at_nul) {
            // A NUL byte would end the message text in the middle; the line
            // ends there, as a C string would.
            if (std::size_t nul = piece.find('\0'); nul != std::string::npos) {
                piece.resize(nul);
                cut_at_nul = true;
            }
            // Only the start of a line tells whether it is a point.
            if (!within_line) {
                walk.counters.points_handled += counter.add_line(piece);
            }
        } else {
            piece.clear();
        }
        if (ends_line) {
            piece.push_back('\r');
        }
        if (!piece.empty()) {
            walk.writer.write_message_text(piece);
        }
        within_line = !ends_line;
    }
    if (within_line) {
        walk.writer.write_message_text("\r");  // a last line without LF
    }
    return counter.points();
}

// The one directory of the segment pattern, where every node's file is
// sought, and where a file's name begins in the pattern.
struct SegmentPlace {
    std::size_t name_start = 0;
    std::unique_ptr<SegmentDirectory> directory;
    // The node numbers whose file's name the listing does not hold, as
    // found so far (the listing stays as it is, and so does the answer):
    // the walk asks again for every node that the pass asked for, and
    // most nodes have no file.
    std::vector<bool> not_listed = std::vector<bool>(0x10000);
};

}  // namespace

struct SegmentPass::Kept {
    std::optional<SegmentPlace> place;  // listed once the pass has begun
    struct Text {
        std::string text;  // as read_piece gave it, CRs dropped
        DirectoryEntry info;
    };
    std::unordered_map<std::string, Text> texts;  // by path as found
    std::size_t bytes = 0;                        // of texts, with their bookkeeping
};

SegmentPass::SegmentPass() : kept(std::make_unique<Kept>()) {}
SegmentPass::~SegmentPass() = default;

namespace {

// What a kept text costs beside its bytes: its path, entry and the map's
// node.
constexpr std::size_t KEPT_TEXT_OVERHEAD = 160;

SegmentFile SegmentDirectory::open_file_of(std::string_view name, const SegmentPass::Kept* kept) const {
    std::string path = path_of(name);
    if (path.empty()) {
        return SegmentFile{};
    }
    if (kept != nullptr) {
        if (const auto found = kept->texts.find(path); found != kept->texts.end()) {
            SegmentFile file;
            file.path = std::move(path);
            file.text = std::make_unique<TextFile>(std::make_unique<KeptInputFile>(found->second.text,
                                                                                   found->second.info));
            file.date = segment_file_date_of(local_times_.of(found->second.info.modified).local);
            return file;
        }
    }
    return open_file_from_disk(std::move(path));
}

// Stops a walk without a place for the node number, where no node could
// have a file and every node would be told that it has no points: a
// mistake in the settings, stopped before anything is read or written.
void require_node_number_place(const WalkContext& walk) {
    const std::string& pattern = walk.settings.recent_spec;
    if (!has_node_number_place(pattern)) {
        walk.reporter.fatal(
            ERROR_NO_SEGMENT_PATTERN,
            pattern.empty()
                ? std::string("No e=-age,pattern is given: give one, such as e=-30,segments/PNT?????.TXT (a run of "
                              "? stands for the node number), or p=pointlist for pointlist mode.")
                : format("The pattern %s has no ? in its file name: write the node number's place as a run of ? "
                         "(PNT?????.TXT), or give p=pointlist for pointlist mode.",
                         pattern.c_str()));
    }
}

// Lists the directory of the pattern. Error 14 (fatal) when it is there but
// cannot be listed.
SegmentPlace open_segment_place(const WalkContext& walk) {
    const Settings& s = walk.settings;
    SegmentPlace place;
    place.name_start = name_start_of(s.recent_spec);
    const std::string directory = s.recent_spec.substr(0, place.name_start);
    place.directory = std::make_unique<SegmentDirectory>(
        walk.files, directory, walk.segment_pass != nullptr ? &walk.segment_pass->recent_listing : nullptr);
    if (place.directory->unreadable()) {
        walk.reporter.fatal(ERROR_READING_NODELIST,
                            format("%s is there but cannot be listed, so no node's point segment file (%s) "
                                   "can be told from a missing one.",
                                   directory.empty() ? "The current directory" : directory.c_str(),
                                   s.recent_spec.c_str() + place.name_start));
    }
    return place;
}

// The directory of the pattern as the pass before the walk listed it, or
// listed now into own where there is no such pass.
SegmentPlace& segment_place(const WalkContext& walk, SegmentPlace& own) {
    if (walk.segment_pass == nullptr) {
        own = open_segment_place(walk);
        return own;
    }
    std::optional<SegmentPlace>& kept = walk.segment_pass->kept->place;
    if (!kept) {
        kept = open_segment_place(walk);
    }
    return *kept;
}

// Error 14 (fatal) naming the node's file and why it is not quoted.
[[noreturn]] void fail_segment_file(const WalkContext& walk, const NodeAddress& at, const std::string& path,
                                    const std::string& what) {
    std::string node;
    append_node_address(node, at);
    walk.reporter.fatal(ERROR_READING_NODELIST,
                        format("%s, the point segment file of %s, %s.", path.c_str(), node.c_str(), what.c_str()));
}

// Error 14 (fatal) for a file whose lines end in CR alone, before it is
// quoted: its lines would be quoted as one glued line, counted as one
// point at most.
void refuse_cr_line_ends(const WalkContext& walk, const SegmentFile& file) {
    if (file.text->lines_end_in_cr_alone()) {
        walk.reporter.fatal(ERROR_READING_NODELIST, cr_line_ends_text(file.path));
    }
}

// Error 14 (fatal) for a file that could not be read to its end: its
// message would quote part of it and count too few points.
void require_read_to_end(const WalkContext& walk, const NodeAddress& at, const SegmentFile& file) {
    if (file.text->failed()) {
        fail_segment_file(walk, at, file.path,
                          "cannot be read to its end: " + failed_read_text(file.text->failure_reason()));
    }
}

// Each node of the cursor as the walk selects it: a node of the query
// zone and an included net that neither skip_coordinators nor a list
// leaves out goes to on_node with its file opened (no text: it has none);
// the others are noted in the ledger. Error 14 (fatal) for a file that is
// there but cannot be read.
template <typename OnNode>
void for_each_selected_node(const WalkContext& walk, NodeCursor& nodes, SegmentPlace& place, OnNode on_node) {
    const Settings& s = walk.settings;
    IncludedNetTest included(walk.include_nets);
    SegmentFileNamer file_names(s.recent_spec);
    while (nodes.next()) {
        const NodeAddress& at = nodes.address();
        if (at.zone != s.query_zone || !included(at.net)) {
            note_outcome(walk.ledger, at,
                         at.zone != s.query_zone ? NodeOutcome::outside_query_zone : NodeOutcome::net_not_included);
            continue;
        }
        if (s.skip_coordinators && nodes.coordinator()) {
            note_outcome(walk.ledger, at, nodes.coordinator_outcome());
            continue;
        }
        if (std::optional<NodeOutcome> listed = listed_out(walk, at)) {
            note_outcome(walk.ledger, at, *listed);
            continue;
        }

        const SegmentFileName& segment = file_names.name_of(at.node);
        SegmentFile file;
        if (segment.fits && !place.not_listed[at.node]) {
            file = place.directory->open_file_of(std::string_view(segment.name).substr(place.name_start),
                                                 walk.segment_pass != nullptr ? walk.segment_pass->kept.get() : nullptr);
            place.not_listed[at.node] = file.path.empty();
            if (file.unreadable) {
                fail_segment_file(walk, at, file.path,
                                  file.reason.empty() ? std::string("is there but cannot be read")
                                                      : "is there but cannot be read: " + file.reason);
            }
        }
        on_node(segment, file);
    }
}

}  // namespace

int walk_segment_files(const WalkContext& walk, const std::string& nodelist_path) {
    const Settings& s = walk.settings;
    require_node_number_place(walk);
    NodeCursor nodes(walk, nodelist_path);
    start_walk_counters(walk);
    SegmentPlace own_place;
    SegmentPlace& place = segment_place(walk, own_place);
    int with_files = 0;

    for_each_selected_node(walk, nodes, place, [&](const SegmentFileName& segment, SegmentFile& file) {
        const NodeAddress& at = nodes.address();
        const bool found = file.text != nullptr;
        note_outcome(walk.ledger, at,
                     !found             ? NodeOutcome::none_found
                     : s.only_no_points ? NodeOutcome::points_not_mailed
                                        : NodeOutcome::mailed);
        if ((s.only_no_points && found) || (s.only_points && !found)) {
            return;
        }
        if (found) {
            refuse_cr_line_ends(walk, file);  // before its message is begun
        }
        // The subject and %6 name the very file that is quoted, with the
        // date it had when it was opened.
        WalkMessage message(nodes.recipient(), found ? POINTS_MESSAGE : NO_POINTS_MESSAGE);
        message.segment_file_name = found ? file.path : segment.name;
        message.date = file.date;
        send_walk_message(walk, message, [&] {
            if (!found) {
                return 0;
            }
            const int points = quote_segment_file(walk, *file.text);
            require_read_to_end(walk, at, file);
            file.text.reset();
            return points;
        });
        if (found) {
            ++with_files;
        }
    });
    return with_files;
}

int check_segment_file_inputs(const WalkContext& walk, const std::string& nodelist_path) {
    const Settings& s = walk.settings;
    require_node_number_place(walk);
    NodeCursor nodes(walk, nodelist_path, NodeCursorUse::check);
    SegmentPlace own_place;
    SegmentPlace& place = segment_place(walk, own_place);
    SegmentPass::Kept* kept = walk.segment_pass != nullptr ? walk.segment_pass->kept.get() : nullptr;
    for_each_selected_node(walk, nodes, place, [&](const SegmentFileName&, SegmentFile& file) {
        // Only a file that the walk quotes is read: with -i none is.
        if (file.text == nullptr || s.only_no_points) {
            return;
        }
        refuse_cr_line_ends(walk, file);
        // Its text is kept for the walk while the budget lasts; a file
        // kept already (a node listed twice) is read from there.
        const bool keep = kept != nullptr && kept->texts.find(file.path) == kept->texts.end();
        SegmentPass::Kept::Text text;
        std::size_t cost = KEPT_TEXT_OVERHEAD + file.path.size();
        bool fits = keep && kept->bytes + cost <= SegmentPass::TEXT_BUDGET;
        std::string piece;
        while (file.text->read_piece(piece, TEXT_LINE_MAX)) {
            if (fits) {
                cost += piece.size();
                fits = kept->bytes + cost <= SegmentPass::TEXT_BUDGET;
                text.text += piece;
            }
        }
        require_read_to_end(walk, nodes.address(), file);
        if (fits) {
            text.info = file.text->info();
            kept->bytes += cost;
            kept->texts.emplace(file.path, std::move(text));
        }
    });
    return nodes.entries_read();
}

}  // namespace tallyrun
