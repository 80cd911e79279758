// Arbitrary bytes as a pointlist, in either form or both mixed: every call
// of read_point must end in one of its three answers, stored records must
// be sound, reading must end, and nothing may be read or written outside
// its buffer (the sanitizers watch that). The first two bytes are also the
// own zone and the zone the walk starts in.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/fatal_error.h"
#include "common/reporter.h"
#include "fuzz_support.h"
#include "lists/nodelist_form.h"
#include "lists/point_table.h"
#include "lists/pointlist_reader.h"
#include "platform/text_file.h"

namespace {

using namespace tallyrun;

using fuzz::check;

const std::string& pointlist_path() {
    static const fuzz::ScratchDir scratch("pointlist-fuzzer");
    static const std::string path = scratch.path() + "POINTPL.001";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = pointlist_path();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    check(out != nullptr);
    check(std::fwrite(data, 1, size, out) == size);
    std::fclose(out);

    fuzz::Fakes fakes;
    Reporter reporter(fakes.platform.console, fakes.platform.clock);
    PointTable table;
    check(create_point_table(table, POINT_TABLE_MIN));

    std::unique_ptr<TextFile> file = open_text_file(fakes.files, path).file;
    check(file != nullptr);
    NodelistFormState state(size > 0 ? data[0] : 2, size > 1 ? data[1] : 2);
    std::size_t slot = 0;
    // Each call takes at least one character (or ends), so the calls are
    // bounded by the size of the file. The one way a pointlist ends the run
    // is the refusal of the points of a Boss or node line that cannot be
    // read, which would belong to no known node.
    try {
        for (std::size_t calls = 0;; ++calls) {
            check(calls <= size + 1);
            ReadResult result = read_point(table, reporter, *file, state, slot);
            if (result == ReadResult::end) {
                break;
            }
            if (result == ReadResult::stored) {
                const PointEntry& entry = table.records[slot];
                check(entry.point != 0);
                check(entry.flags == 0);
                check(std::memchr(entry.name, '\0', sizeof entry.name) != nullptr);
                check(std::strlen(entry.name) <= POINT_NAME_MAX);
                check(table.index[slot] == slot);
                if (++slot == table.records.size()) {
                    break;
                }
            }
        }
    } catch (const FatalError& error) {
        check(error.code == ERROR_POINTLIST_NOT_UNDERSTOOD);
        return 0;
    }
    check(reporter.exit_code() == 0 || reporter.exit_code() == ERROR_IN_NUMBER);
    sort_points(table, slot);
    return 0;
}
