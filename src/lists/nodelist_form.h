#pragma once

// Pointlists kept in the nodelist format: one entry a line with the fields
// keyword, number, system, location, sysop, phone, speed and flags. A node's
// points follow either a "Boss,zone:net/node" line (Boss layout) or the
// node's own nodelist entry (Point layout, as in a nodelist with points).
// Pure text in, result out; the reader reports what comes back malformed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/ftn_address.h"

namespace tallyrun {

// The form of one pointlist line.
enum class PointlistLineForm {
    comment,   // ';' first
    name,      // "Rizad, Zive  2:512/34.5", and every line of no other form
    nodelist,  // Boss, Point, Pvt, Hold, Down, Zone, Region, Host, Hub (any
               // letter case) or an empty first field, then ',' and a digit
};

// The form of one line (its LF included or not). Only the nodelist form has
// a keyword field directly followed by a comma and a digit, so a name
// written "Rizad, Zive" or ", Zive" stays name form.
PointlistLineForm pointlist_line_form(std::string_view line);

// pointlist_line_form gives the same form for the first LINE_FORM_WIDTH
// characters of a line as for the whole line, so a reader need look no
// further ahead to tell the forms apart.
inline constexpr std::size_t LINE_FORM_WIDTH = 8;

// What the reader of a nodelist-form pointlist keeps from line to line.
// Start it with the own zone and the zone that the nodelist walk starts
// in; parse_nodelist_form_line moves it on.
struct NodelistFormState {
    NodelistFormState(std::uint16_t own, std::uint16_t walk) : own_zone(own), zone(walk) {}

    std::uint16_t own_zone;  // the zone of a Boss address written without one
    // Where the nodelist walk stands: Zone lines set zone and net, Region
    // and Host lines the net; before any Zone line the zone is the one the
    // walk of the nodelist segment starts in, so that the points of a node
    // listed under its own line get the address the walk gives the node.
    // Unknown after a malformed line that set them.
    std::uint16_t zone;
    std::uint16_t net = 0;
    bool zone_known = true;
    bool net_known = false;
    // The node that Point lines belong to: the boss in the Boss layout,
    // the last node line in the Point layout. Unknown before the first one
    // and after a malformed one, so that no point goes to a wrong node.
    NodeAddress node;
    bool node_known = false;
    // After a Boss line, until a Zone, Region, Host or Hub line (a hub is a
    // node of the nodelist, never a point of a boss).
    bool in_boss = false;
    // The file ended inside a name-form record that held more than blanks:
    // lines that never reached an address, as a list of another format
    // gives them. Set by the pointlist reader.
    bool ended_in_record = false;
    // A node line was read: a Zone, Region, Host or Hub line, or a Pvt,
    // Hold, Down or empty-keyword line outside a Boss section. A list of
    // such lines without a point is a nodelist, not a pointlist.
    bool node_line_seen = false;

    // Kept by the pointlist reader: where the line that lost the current
    // node begins (a Boss or node line that cannot be read), -1 while none
    // did; the points after it belong to no known node, and the whole list
    // is refused rather than that node told it has none.
    long lost_node_line = -1;
    // The file's own number of the line rejected last (error 5).
    int rejected_line = 0;
    // How far the reader has counted the file's lines: the lines that end
    // before the offset, for the file's own line number of a report.
    long lines_counted_to = 0;
    int lines_before = 0;
};

enum class NodelistFormKind {
    point,      // address and name are set
    context,    // a Boss or node line that changed the current node
    malformed,  // column is set
};

// The result of one nodelist-form line.
struct NodelistFormLine {
    NodelistFormKind kind = NodelistFormKind::malformed;
    FtnAddress address;  // point: the point's full address
    std::string name;    // point: the sysop field as written, blanks as '_',
                         // at most POINT_NAME_MAX characters
    int column = 0;      // malformed: 1-based column of the faulty character
                         // (one past the text when the line ends too early)
    // malformed: a Boss or node line, after which the node that point lines
    // belong to is unknown; or a point line that is only malformed because
    // the node is unknown.
    bool lost_node = false;
    bool node_unknown = false;
};

// Parses one line (LF included or not) of nodelist form and moves the state
// on. Malformed: a number field not of 0 to 65535 and a comma, point 0, fewer
// than four commas (keyword, number, system, location, sysop), a Boss
// address that does not parse, a point before its boss or node, a node line
// before any Zone, Region or Host line. A line of another form is malformed
// at column 1 and changes nothing.
NodelistFormLine parse_nodelist_form_line(std::string_view line, NodelistFormState& state);

}  // namespace tallyrun
