// Arbitrary bytes as a pointlist: every call of read_point must end in one
// of its three answers, stored records must be sound, reading must end,
// and nothing may be read or written outside its buffer (the sanitizers
// watch that).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "lists/point_table.h"
#include "lists/pointlist_reader.h"
#include "platform/text_file.h"
#include "run/run_state.h"

namespace {

using namespace tallyrun;

class QuietConsole final : public Console {
public:
    void write(std::string_view text) override { written += text.size(); }
    std::size_t written = 0;
};

class NoKeyboard final : public Keyboard {
public:
    bool key_waiting() override { return false; }
    int read_key() override { return -1; }
};

class StillClock final : public Clock {
public:
    std::int64_t now_seconds() override { return 1700000000; }
    LocalTime now_local() override { return {}; }
};

class Silence final : public Tone {
public:
    void tone_on(int) override {}
    void tone_off() override {}
    void delay_ms(int) override {}
};

class NoEnvironment final : public Environment {
public:
    std::optional<std::string> get(const std::string&) override { return std::nullopt; }
};

class PlentyOfMemory final : public MemoryInfo {
public:
    std::uint32_t free_bytes() override { return 0xFFFFFFFFu; }
};

class NoFiles final : public DirectorySearch {
public:
    std::vector<DirEntry> find(const std::string&) override { return {}; }
};

const std::string& pointlist_path() {
    static const std::string path = [] {
        char base[] = "/tmp/pointlist-fuzz-XXXXXX";
        if (mkdtemp(base) == nullptr) {
            std::abort();
        }
        return std::string(base) + "/POINTPL.001";
    }();
    return path;
}

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = pointlist_path();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    check(out != nullptr);
    check(std::fwrite(data, 1, size, out) == size);
    std::fclose(out);

    QuietConsole console;
    NoKeyboard keyboard;
    StillClock clock;
    Silence tone;
    NoEnvironment environment;
    PlentyOfMemory memory;
    NoFiles directory;
    Platform platform{console, keyboard, clock, tone, environment, memory, directory};
    RunState run(platform);
    check(create_point_table(run.point_table, POINT_TABLE_MIN));

    std::unique_ptr<TextFile> file = TextFile::open(path);
    check(file != nullptr);
    std::size_t slot = 0;
    // Each call takes at least one character (or ends), so the calls are
    // bounded by the size of the file.
    for (std::size_t calls = 0;; ++calls) {
        check(calls <= size + 1);
        int result = read_point(run, *file, slot);
        check(result == READ_END || result == READ_REJECTED || result == READ_STORED);
        if (result == READ_END) {
            break;
        }
        if (result == READ_STORED) {
            const PointEntry& entry = run.point_table.records[slot];
            check(entry.point != 0);
            check(entry.flags == 0);
            check(std::memchr(entry.name, '\0', sizeof entry.name) != nullptr);
            check(std::strlen(entry.name) <= POINT_NAME_MAX);
            check(run.point_table.index[slot] == slot);
            if (++slot == run.point_table.records.size()) {
                break;
            }
        }
    }
    check(run.reporter.exit_code() == 0 || run.reporter.exit_code() == 5);
    sort_points(run.point_table, slot);
    return 0;
}
