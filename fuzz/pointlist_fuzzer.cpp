// Arbitrary bytes as a pointlist, in either form or both mixed: every call
// of read_point must end in one of its three answers, stored records must
// be sound, reading must end, and nothing may be read or written outside
// its buffer (the sanitizers watch that). The first two bytes are also the
// own zone and the zone the walk starts in. Read a byte at a time, the list
// gives the same answers, records and reports.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/fatal_error.h"
#include "common/reporter.h"
#include "fuzz_support.h"
#include "lists/nodelist_form.h"
#include "lists/point_table.h"
#include "lists/pointlist_reader.h"
#include "platform/real_file_system.h"
#include "platform/text_file.h"
#include "support/fake_file_system.h"

namespace {

using namespace tallyrun;

using fuzz::check;

const std::string& pointlist_path() {
    static const fuzz::ScratchDir scratch("pointlist-fuzzer");
    static const std::string path = scratch.path() + "POINTPL.001";
    return path;
}

// What one reading of the list gave: the answers, the records stored, the
// reports and how it ended.
struct Reading {
    std::vector<ReadResult> results;
    std::vector<PointEntry> points;
    std::string console;
    int fatal = 0;
    int exit_code = 0;
};

// Reads the list from files at path, as the run does, checking each stored
// record; the own zone and the walk's zone from the first two bytes.
Reading read_list(FileSystem& files, const std::string& path, const std::uint8_t* data, std::size_t size) {
    fuzz::Fakes fakes(files);
    Reporter reporter(fakes.platform.console, fakes.platform.clock);
    PointTable table;
    check(create_point_table(table, POINT_TABLE_MIN));

    std::unique_ptr<TextFile> file = open_text_file(fakes.files, path).file;
    check(file != nullptr);
    NodelistFormState state(size > 0 ? data[0] : 2, size > 1 ? data[1] : 2);
    std::size_t slot = 0;
    Reading reading;
    // Each call takes at least one character (or ends), so the calls are
    // bounded by the size of the file. The one way a pointlist ends the run
    // is the refusal of the points of a Boss or node line that cannot be
    // read, which would belong to no known node.
    try {
        for (std::size_t calls = 0;; ++calls) {
            check(calls <= size + 1);
            ReadResult result = read_point(table, reporter, *file, state, slot);
            reading.results.push_back(result);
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
                reading.points.push_back(entry);
                if (++slot == table.records.size()) {
                    break;
                }
            }
        }
    } catch (const FatalError& error) {
        check(error.code == ERROR_POINTLIST_NOT_UNDERSTOOD);
        reading.fatal = error.code;
    }
    reading.console = fakes.console.text();
    reading.exit_code = reporter.exit_code();
    if (reading.fatal == 0) {
        check(reporter.exit_code() == 0 || reporter.exit_code() == ERROR_IN_NUMBER);
        sort_points(table, slot);
    }
    return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = pointlist_path();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    check(out != nullptr);
    check(std::fwrite(data, 1, size, out) == size);
    std::fclose(out);
    RealFileSystem real_files;
    const Reading whole = read_list(real_files, path, data, size);

    // Read a byte at a time, no line ever lies whole in the buffer: the
    // same answers, records and reports.
    test::FakeFileSystem files;
    files.add_file("POINTPL.001", std::string(reinterpret_cast<const char*>(data), size));
    files.set_reads("POINTPL.001", {1, 0, std::nullopt});
    const Reading bytewise = read_list(files, "POINTPL.001", data, size);
    check(whole.results == bytewise.results);
    check(whole.points.size() == bytewise.points.size());
    for (std::size_t i = 0; i < whole.points.size(); ++i) {
        check(std::strcmp(whole.points[i].name, bytewise.points[i].name) == 0);
        check(whole.points[i].address() == bytewise.points[i].address());
    }
    check(whole.fatal == bytewise.fatal && whole.exit_code == bytewise.exit_code);
    check(whole.console == bytewise.console);
    return 0;
}
