#pragma once

// The nodes of the nodelist segment in its order: every entry that the
// walks look at, read and split, with the zone, net and node it stands for.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/ftn_address.h"
#include "message/recipient.h"
#include "walk/nodelist_line.h"
#include "walk/walk_context.h"
#include "walk/walk_ledger.h"

namespace tallyrun {

class TextFile;

// One nodelist entry that is neither a comment nor a POINT line.
struct NodeLine {
    NodelistFields fields;
    std::string sysop_name;    // the sysop field with every '_' as a blank (a check's: empty)
    std::uint16_t number = 0;  // the number field
    bool zone_line = false;    // keyword ZONE
    bool net_line = false;     // keyword ZONE, REGION or HOST: the line stands for node 0
    bool hub_line = false;     // keyword HUB
    // Set for a DOWN or HOLD line that the settings leave out: it stands
    // for no node of the walk, and changes neither zone nor net.
    std::optional<NodeOutcome> left_out;
};

// What a cursor reads its lines for: the walk, which mails the sysops, or
// the pass before it, which only checks every line and so leaves the
// sysop's name empty.
enum class NodeCursorUse { walk, check };

// Reads the segment line by line and keeps the address that its ZONE,
// REGION and HOST lines set, so that a walk only decides what each node
// gets.
class NodeCursor {
public:
    // Opens the segment (found whatever its letter case); error 12 (fatal)
    // when it is missing, no regular file or cannot be opened, error 14
    // (fatal, naming path) when its lines end in CR alone. Until the
    // first entry the zone is the walk_zone setting, net and node are 0.
    NodeCursor(const WalkContext& walk, const std::string& path, NodeCursorUse use = NodeCursorUse::walk);
    ~NodeCursor();
    NodeCursor(const NodeCursor&) = delete;
    NodeCursor& operator=(const NodeCursor&) = delete;

    // Moves to the next entry that is no comment, no POINT line and no
    // DOWN or HOLD line that the settings leave out (those are noted in the
    // walk's ledger, if it keeps one), counting every line but comments in
    // the walk's nodes_read, and takes its address: a ZONE line sets zone
    // and net to its number, a REGION or HOST line the net, both with node
    // 0; any other line sets the node. False at the end of the segment.
    // Error 14 (fatal) for a line that does not split, a number field that
    // is empty, holds anything but digits or a number above 65535 (read in
    // part, or wrapped, it would be another node), and a read that fails,
    // with a line that names the file, the line and what is wrong with it.
    bool next();

    // The entries read so far that are no comment and no POINT line, the
    // ones left out by the settings included.
    int entries_read() const { return entries_read_; }
    // Error 14 (fatal) with a line that names the segment, the line read
    // last and what is wrong with it.
    [[noreturn]] void fail_at_line(std::string_view what) const;

    // The entry moved to last; its kind flags tell what it changed: a
    // zone line the zone and the net, a net line the net.
    const NodeLine& line() const { return line_; }
    // The zone, net and node after the entry moved to last.
    const NodeAddress& address() const { return address_; }
    // Node 0 of its net or a HUB line: what skip_coordinators leaves out.
    bool coordinator() const { return address_.node == 0 || line_.hub_line; }
    // Why skip_coordinators leaves the entry out, as the ledger notes it.
    NodeOutcome coordinator_outcome() const {
        return address_.node == 0 ? NodeOutcome::coordinator_skipped : NodeOutcome::hub_skipped;
    }
    // The entry's sysop (underscores as blanks) at the current address;
    // valid until the next move. Empty for a cursor of the check.
    Recipient recipient() const { return {line_.sysop_name, address_}; }

private:
    // Reads the next entry that is no comment and no POINT line into line_.
    bool read_entry();

    WalkContext walk_;
    std::string path_;
    NodeCursorUse use_;
    std::unique_ptr<TextFile> file_;
    int line_number_ = 0;  // of the line read last, comments counted
    int entries_read_ = 0;
    std::string spill_;  // a line that could not be read as a view of the buffer
    NodeLine line_;
    NodeAddress address_;
};

}  // namespace tallyrun
