#pragma once

// What the fuzz targets share: quiet fakes of the platform services that a
// run state needs, a scratch directory that is removed again when the
// target ends, and the check that stops a target on a broken promise.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace tallyrun::fuzz {

// Stops the target (libFuzzer keeps the input) when a promise is broken,
// naming the line of the check that failed.
inline void check(bool condition, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed at %s:%d\n", file, line);
        std::abort();
    }
}

// Keeps what the run writes, so that a target can look at its reports.
class KeptConsole final : public Console {
public:
    void write(std::string_view piece) override { text.append(piece); }
    std::string text;
};

class NoKeyboard final : public Keyboard {
public:
    bool key_waiting() override { return false; }
    int read_key() override { return -1; }
};

// 14 November 2023, 22:13:20, whenever asked.
class FixedClock final : public Clock {
public:
    std::int64_t now_seconds() override { return 1700000000; }
    LocalTime now_local() override { return LocalTime{2023, 11, 14, 22, 13, 20}; }
};

class SilentTone final : public Tone {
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

// The services of one fuzzed run; the directory search is the target's.
struct Fakes {
    explicit Fakes(DirectorySearch& directory)
        : platform{console, keyboard, clock, tone, environment, memory, directory} {}
    Fakes(const Fakes&) = delete;
    Fakes& operator=(const Fakes&) = delete;

    KeptConsole console;
    NoKeyboard keyboard;
    FixedClock clock;
    SilentTone tone;
    NoEnvironment environment;
    PlentyOfMemory memory;
    Platform platform;
};

// A fresh directory for the whole life of the target process, on a memory
// file system when the machine has one, so that the files and folders
// that every input writes and removes cost no disk work. Messages are not
// forced to the disk (no fsync), so the writer takes the same path there
// as on a disk. Removed with everything in it when the target ends;
// path() ends in '/'. Its name holds the process number, so that the
// directories of targets that were killed (a crash, the end of a job in
// fork mode) are removed by the next target of the same kind.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix) {
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/" : "/tmp/";
        remove_abandoned(base, prefix + "-");
        std::string pattern = base + prefix + "-" + std::to_string(getpid()) + "-XXXXXX";
        check(mkdtemp(pattern.data()) != nullptr);
        path_ = pattern + "/";
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }

private:
    // Removes "<lead><pid>-..." in base for every process number that no
    // longer runs.
    static void remove_abandoned(const std::string& base, const std::string& lead) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with(lead)) {
                continue;
            }
            const long pid = std::strtol(name.c_str() + lead.size(), nullptr, 10);
            if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
                std::error_code ignored;
                std::filesystem::remove_all(entry.path(), ignored);
            }
        }
    }

    std::string path_;
};

}  // namespace tallyrun::fuzz
