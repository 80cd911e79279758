#pragma once

// What the fuzz targets share beyond the tests' fakes (tests/support): the
// platform of one fuzzed run, a scratch directory for the whole life of
// the target, and the check that stops a target on a broken promise.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/fakes.h"
#include "support/temp_dir.h"

namespace tallyrun::fuzz {

// Stops the target (libFuzzer keeps the input) when a promise is broken,
// naming the line of the check that failed.
inline void check(bool condition, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed at %s:%d\n", file, line);
        std::abort();
    }
}

// The moment at which the clock of every fuzzed run stands:
// 14 November 2023, 22:13:20, on every machine whatever its time zone.
inline constexpr std::int64_t CLOCK_SECONDS = 1700000000;
inline constexpr LocalTime CLOCK_LOCAL_TIME{2023, 11, 14, 22, 13, 20};

// The services of one fuzzed run: the tests' fakes, which keep what the
// run writes and print nothing, with a clock that never moves from
// CLOCK_SECONDS. Files are the machine's own (the targets work in scratch
// directories) unless the target gives a file system of its own, which
// must outlive the fakes.
struct Fakes : test::FakePlatform {
    Fakes() { stop_clock(); }
    explicit Fakes(FileSystem& file_system) : test::FakePlatform(file_system) { stop_clock(); }

private:
    void stop_clock() {
        clock.set(CLOCK_SECONDS);
        clock.set_local(CLOCK_LOCAL_TIME);
    }
};

// A fresh directory for the whole life of the target process, on a memory
// file system when the machine has one, so that the files and folders
// that every input writes and removes cost no disk work. Messages are not
// forced to the disk (no fsync), so the writer takes the same path there
// as on a disk. Its name holds the process number, so that the directories
// of targets that were killed (a crash, the end of a job in fork mode) are
// removed by the next target of the same kind. The target stops (an
// uncaught exception) when none can be made.
class ScratchDir : public test::TempDir {
public:
    explicit ScratchDir(const std::string& prefix) : test::TempDir(prefix, Place::memory) {}
};

}  // namespace tallyrun::fuzz
