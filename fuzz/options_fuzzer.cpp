// Feeds arbitrary bytes to the option language: once as option words (the
// bytes split at NUL and LF, as arguments and lines would arrive) and once
// as the TALLYRUN.CFG of a scratch working directory. Beyond crashes, leaks
// and undefined behaviour it checks what no word may ever leave behind:
// settings beyond their fields, a NUL inside a setting, a netmail directory
// without its separator, overfull lists, an offending character that the
// word does not hold.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "config/options.h"
#include "config/settings.h"
#include "platform/dos_path.h"
#include "platform/dos_wildcard.h"
#include "run/fatal_error.h"
#include "run/run_state.h"

namespace tallyrun {
namespace {

class QuietConsole final : public Console {
public:
    void write(std::string_view) override {}
};

class NoKeyboard final : public Keyboard {
public:
    bool key_waiting() override { return false; }
    int read_key() override { return -1; }
};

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

// A directory that holds the same few segment files wherever it is asked,
// some of them with dates that no file system gives.
class FixedDirectory final : public DirectorySearch {
public:
    std::vector<DirEntry> find(const std::string& pattern) override {
        static const std::vector<DirEntry> files = {
            {"PNT00123.TXT", 0, {2023, 11, 14}},  {"PNT00124.TXT", 0, {2023, 10, 1}},
            {"PNTX0123.TXT", 0, {2023, 11, 14}},  {"PNT12.TXT", 0, {2000, 1, 1}},
            {"NODE.045", 0, {2107, 12, 31}},      {"P065536.TXT", 0, {1980, 1, 1}},
            {"P000045.TXT", 0, {1970, 0, 0}},     {"99999999999999999999", 0, {2023, 13, 40}},
            {"A", 0, {1900, 15, 31}},             {"12345", 0, {2200, 2, 29}},
        };
        std::string wildcard = file_name_of(pattern);
        std::vector<DirEntry> found;
        for (const DirEntry& file : files) {
            if (dos_wildcard_match(wildcard, file.name)) {
                found.push_back(file);
            }
        }
        return found;
    }
};

struct Fakes {
    QuietConsole console;
    NoKeyboard keyboard;
    FixedClock clock;
    SilentTone tone;
    NoEnvironment environment;
    PlentyOfMemory memory;
    FixedDirectory directory;
    Platform platform{console, keyboard, clock, tone, environment, memory, directory};
};

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void check_text(const std::string& text, std::size_t max_length) {
    require(text.size() <= max_length);
    require(text.find('\0') == std::string::npos);
}

void check_state(const RunState& run) {
    const Settings& s = run.settings;
    for (const std::string* text : {&s.points_body_file, &s.no_points_body_file, &s.subject,
                                    &s.no_points_subject, &s.sysop_name, &s.own_address_text,
                                    &s.log_file, &s.nodelist_name, &s.pointlist_name, &s.recent_spec}) {
        check_text(*text, SETTINGS_TEXT_MAX);
    }
    check_text(s.netmail_dir, NETMAIL_DIR_MAX);
    require(s.netmail_dir.empty() || s.netmail_dir.back() == PATH_SEPARATOR);
    require(s.log_mode >= 0 && s.log_mode <= 2);
    require(s.query_zone == s.walk_zone);
    require(run.exclude_list.count <= ADDRESS_LIST_MAX);
    require(run.recent_list.count <= ADDRESS_LIST_MAX);
}

// The offending character is one the word holds: the letter (perhaps
// upper-cased) or a character of its value.
void check_offending(std::string_view word, char offending) {
    if (offending == 0) {
        return;
    }
    char lower = (offending >= 'A' && offending <= 'Z') ? static_cast<char>(offending - 'A' + 'a') : offending;
    require(word.find(offending) != std::string_view::npos || word.find(lower) != std::string_view::npos);
}

bool enter_scratch_directory() {
    char path[] = "/tmp/options-fuzzer-XXXXXX";
    require(mkdtemp(path) != nullptr);
    require(chdir(path) == 0);
    return true;
}

void words(std::string_view bytes) {
    Fakes fakes;
    RunState run(fakes.platform);
    try {
        std::size_t start = 0;
        while (start <= bytes.size()) {
            std::size_t end = bytes.find_first_of(std::string_view("\0\n", 2), start);
            if (end == std::string_view::npos) {
                end = bytes.size();
            }
            std::string_view word = bytes.substr(start, end - start);
            check_offending(word, apply_option(run, word));
            check_state(run);
            start = end + 1;
        }
    } catch (const FatalError& error) {
        require(error.code == 25);
    }
    check_state(run);
}

void config_file(std::string_view bytes) {
    std::FILE* file = std::fopen(CONFIG_FILE_NAME, "wb");
    require(file != nullptr);
    require(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    std::fclose(file);

    Fakes fakes;
    RunState run(fakes.platform);
    int line_number = -1;
    try {
        char offending = read_config_file(run, line_number);
        require(offending == 0 || line_number >= 1);
    } catch (const FatalError& error) {
        require(error.code == 25);
    }
    check_state(run);
}

}  // namespace
}  // namespace tallyrun

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = tallyrun::enter_scratch_directory();
    (void)ready;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tallyrun::words(bytes);
    tallyrun::config_file(bytes);
    return 0;
}
