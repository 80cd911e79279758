// Arbitrary bytes as a pointlist in nodelist form, line by line with one
// state: a fault's column lies within the line or just past it, a point
// has a number and a name that fits the table, and a line of another form
// changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz_support.h"
#include "lists/nodelist_form.h"
#include "lists/point_table.h"

namespace {

using namespace tallyrun;

using fuzz::check;

bool same_state(const NodelistFormState& a, const NodelistFormState& b) {
    return a.own_zone == b.own_zone && a.zone == b.zone && a.net == b.net && a.zone_known == b.zone_known &&
           a.net_known == b.net_known && a.node == b.node && a.node_known == b.node_known && a.in_boss == b.in_boss;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    NodelistFormState state(size > 0 ? data[0] : 2, size > 1 ? data[1] : 2);
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
        rest.remove_prefix(line.size());
        const std::size_t text_size = line.back() == '\n' ? line.size() - 1 : line.size();

        const PointlistLineForm form = pointlist_line_form(line);
        const NodelistFormState before = state;
        NodelistFormLine result = parse_nodelist_form_line(line, state);
        if (form != PointlistLineForm::nodelist) {
            check(result.kind == NodelistFormKind::malformed && result.column == 1);
            check(same_state(before, state));
            continue;
        }
        switch (result.kind) {
            case NodelistFormKind::malformed:
                check(result.column >= 1 && static_cast<std::size_t>(result.column) <= text_size + 1);
                break;
            case NodelistFormKind::point:
                check(result.address.point != 0);
                check(result.name.size() <= POINT_NAME_MAX);
                check(result.name.find_first_of(std::string_view(",\n ", 3)) == std::string::npos);
                check(state.node_known);
                check(result.address.node_address == state.node);
                break;
            case NodelistFormKind::context: check(state.node_known); break;
        }
    }
    return 0;
}
