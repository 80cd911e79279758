#include "netmail/nodelist_line.h"

#include "platform/text_file.h"

namespace tallyrun {

bool read_text_line(TextFile& file, std::string& line) { return file.read_line(line, TEXT_LINE_MAX); }

// Placeholder until the splitter lands.
int split_nodelist_line(std::string_view, NodelistFields& fields) {
    fields = NodelistFields{};
    return 0;
}

}  // namespace tallyrun
