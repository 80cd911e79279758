// Feeds arbitrary bytes to the option language: once as option words (the
// bytes split at NUL and LF, as arguments and lines would arrive) and once
// as the TALLYRUN.CFG of a scratch working directory. Beyond crashes, leaks
// and undefined behaviour it checks what no word may ever leave behind:
// settings beyond their fields, a NUL inside a setting, a netmail directory
// without its separator, overfull lists, an offending character that the
// word does not hold. The settings are then completed as a run completes
// them (own address, sender, first include net), the address lists
// reported and the list files looked up; the own address must read as the
// C library's "%u:%u/%u.%u" scan reads it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/ascii.h"
#include "common/fatal_error.h"
#include "config/config_file.h"
#include "config/options.h"
#include "config/settings.h"
#include "fuzz_support.h"
#include "lists/list_files.h"
#include "platform/dos_path.h"
#include "run/run_reports.h"
#include "run/run_setup.h"
#include "run/run_state.h"

namespace tallyrun {
namespace {

// Every directory holds the same few segment and list files, some of them
// with times that no list of today has (before 1980, past 2107, none the
// clock can show); everything else is the machine's own, so that
// TALLYRUN.CFG is read from the scratch directory.
class FixedDirectory final : public FileSystem {
public:
    FixedDirectory() {
        const std::pair<const char*, std::int64_t> files[] = {
            {"PNT00123.TXT", 1699963200}, {"PNT00124.TXT", 1696161600}, {"PNTX0123.TXT", 1699963200},
            {"PNT12.TXT", 946728000},     {"NODE.045", 4354776000},     {"P065536.TXT", 315576000},
            {"P000045.TXT", 0},           {"99999999999999999999", -1}, {"A", -2208945600},
            {"12345", 7263172800},        {"POINTPL.010", 1673352000},  {"POINTPL.200", 1689768000},
            {"POINTPL.365", 1704024000},  {"POINTPL.A12", 1673524800},  {"POINTPL.BAK", 1672574400},
            {"REGION28.001", 1704110400}, {"REGION28.100", 1681128000}, {"REGION28.950", INT64_MAX},
            {"REGION28.Z99", INT64_MIN},  {"region28.bak", 1672574400},
        };
        listing_.status = FileStatus::ok;
        for (const auto& [name, modified] : files) {
            listing_.entries.push_back(DirectoryEntry{name, FileKind::regular, 1, modified});
        }
        std::sort(listing_.entries.begin(), listing_.entries.end(),
                  [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    }

    DirectoryListing list_directory(const std::string&) override { return listing_; }
    PathInfo stat(const std::string& path) override { return machine_.stat(path); }
    OpenedInput open_for_reading(const std::string& path) override { return machine_.open_for_reading(path); }
    std::unique_ptr<OutputFile> open_log(const std::string& path, LogOpenMode mode) override {
        return machine_.open_log(path, mode);
    }
    CreateResult create_new(const std::string& path) override { return machine_.create_new(path); }
    std::unique_ptr<OutputFile> open_for_appending(const std::string& path) override {
        return machine_.open_for_appending(path);
    }
    RenameResult rename_without_replacing(const std::string& from, const std::string& to) override {
        return machine_.rename_without_replacing(from, to);
    }
    bool remove(const std::string& path) override { return machine_.remove(path); }
    bool rename_replacing(const std::string& from, const std::string& to) override {
        return machine_.rename_replacing(from, to);
    }
    std::unique_ptr<FileLock> lock_exclusive(const std::string& path, std::chrono::milliseconds patience) override {
        return machine_.lock_exclusive(path, patience);
    }
    bool sync_to_disk(const std::string& directory) override { return machine_.sync_to_disk(directory); }

private:
    DirectoryListing listing_;
    RealFileSystem machine_;
};

using fuzz::check;
using fuzz::Fakes;

void check_text(const std::string& text, std::size_t max_length) {
    check(text.size() <= max_length);
    check(text.find('\0') == std::string::npos);
}

void check_state(const RunState& run) {
    const Settings& s = run.settings;
    for (const std::string* text :
         {&s.points_body_file, &s.no_points_body_file, &s.subject, &s.no_points_subject, &s.sysop_name,
          &s.own_address_text, &s.log_file, &s.nodelist_name, &s.pointlist_name, &s.recent_spec}) {
        check_text(*text, SETTINGS_TEXT_MAX);
    }
    check_text(s.netmail_dir, NETMAIL_DIR_MAX);
    check(s.netmail_dir.empty() || s.netmail_dir.back() == PATH_SEPARATOR);
    check(!s.log_mode || *s.log_mode == LogOpenMode::append || *s.log_mode == LogOpenMode::truncate);
    check(s.query_zone == s.walk_zone);
}

// The offending character is one the word holds: the letter (perhaps
// upper-cased) or a character of its value.
void check_offending(std::string_view word, char offending) {
    if (offending == 0) {
        return;
    }
    char lower = (offending >= 'A' && offending <= 'Z') ? static_cast<char>(offending - 'A' + 'a') : offending;
    check(word.find(offending) != std::string_view::npos || word.find(lower) != std::string_view::npos);
}

// True when no run of digits in the text is longer than nine, so that no
// number can overflow in the C library's scan (where it has no defined
// value to compare with).
bool numbers_are_short(const std::string& text) {
    std::size_t run_length = 0;
    for (char c : text) {
        run_length = (c >= '0' && c <= '9') ? run_length + 1 : 0;
        if (run_length > 9) {
            return false;
        }
    }
    return true;
}

// The own address read as the C library reads it, where that is defined.
void check_own_address(const std::string& text) {
    if (!numbers_are_short(text)) {
        return;
    }
    unsigned zone = 0, net = 0, node = 0, point = 0;
    int read = std::sscanf(text.c_str(), "%u:%u/%u.%u", &zone, &net, &node, &point);
    // A negative number reads as one above 65535, so this is the whole range test.
    bool fits = zone <= 0xFFFFu && net <= 0xFFFFu && node <= 0xFFFFu && (read < 4 || point <= 0xFFFFu);
    FtnAddress parsed;
    OwnAddressScan scan = parse_own_address(text, parsed);
    check(scan == (read < 3 ? OwnAddressScan::too_few_numbers
                   : fits   ? OwnAddressScan::read
                            : OwnAddressScan::out_of_range));
    if (scan == OwnAddressScan::read) {
        check(parsed.node_address.zone == static_cast<std::uint16_t>(zone));
        check(parsed.node_address.net == static_cast<std::uint16_t>(net));
        check(parsed.node_address.node == static_cast<std::uint16_t>(node));
        check(parsed.point == (read == 4 ? static_cast<std::uint16_t>(point) : 0));
    }
}

// What the run does with the settings after the options: completes them
// (errors 11, 27, 18 and 19 are the expected endings) and reports the lists.
void complete(RunState& run) {
    check_own_address(run.settings.own_address_text);
    try {
        complete_settings(run);
    } catch (const FatalError& error) {
        check(error.code == ERROR_NO_SENDER_ADDRESS || error.code == ERROR_OWN_ADDRESS_RANGE ||
              error.code == ERROR_NO_SENDER_NAME || error.code == ERROR_NO_NETMAIL_DIR);
        return;
    }
    check(!run.texts.sender_name.empty());
    check(run.include_nets.slots[0] != OWN_NET_MARK || run.settings.own_address.node_address.net == OWN_NET_MARK);
    run.exclude_list.sort();
    report_address_list(run.reporter, run.exclude_list, "Excluded:",
                        {run.settings.own_address.node_address.zone, run.settings.own_address.node_address.net, 0});
    run.recent_list.sort();
    report_address_list(run.reporter, run.recent_list,
                        "Recent:", {run.settings.own_address.node_address.zone, run.include_nets.slots[0], 0});
    report_no_points_summary(run.reporter, 1, run.settings.query_zone, run.include_nets);

    // The list files as the settings name them: a directory, a base name or
    // a pattern; the newest of the series, never a copy, or error 16 or 17.
    const struct {
        std::string* setting;
        const char* base_name;
        ErrorCode error_code;
    } lists[] = {{&run.settings.pointlist_name, "POINTPL", ERROR_POINTLIST_NOT_FOUND},
                 {&run.settings.nodelist_name, "REGION28", ERROR_NODELIST_NOT_FOUND}};
    for (const auto& list : lists) {
        try {
            std::string path = find_list_file(run.platform.files, run.reporter, *list.setting, list.base_name,
                                              LIST_WILDCARD_EXT, list.error_code);
            check(path == *list.setting);
            check(!equal_ignoring_case(split_path(path).extension, ".BAK"));
        } catch (const FatalError& error) {
            check(error.code == list.error_code);
        }
    }
}

const std::string& scratch_path() {
    static const fuzz::ScratchDir scratch("options-fuzzer");
    return scratch.path();
}

void words(std::string_view bytes) {
    FixedDirectory files;
    Fakes fakes(files);
    RunState run(fakes.platform);
    try {
        std::size_t start = 0;
        while (start <= bytes.size()) {
            std::size_t end = bytes.find_first_of(std::string_view("\0\n", 2), start);
            if (end == std::string_view::npos) {
                end = bytes.size();
            }
            std::string_view word = bytes.substr(start, end - start);
            check_offending(word, apply_option(run.option_target(), word));
            check_state(run);
            start = end + 1;
        }
    } catch (const FatalError& error) {
        check(error.code == ERROR_INCLUDE_ZONE);
    }
    check_state(run);
    complete(run);
}

void config_file(std::string_view bytes) {
    std::FILE* file = std::fopen(CONFIG_FILE_NAME, "wb");
    check(file != nullptr);
    check(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    std::fclose(file);

    FixedDirectory files;
    Fakes fakes(files);
    RunState run(fakes.platform);
    try {
        const ConfigFileResult result = read_config_file(run.option_target());
        check(result.status != ConfigFileResult::unreadable);
        check((result.status == ConfigFileResult::rejected) == (result.offending != 0));
        check(result.status != ConfigFileResult::rejected || result.line_number >= 1);
    } catch (const FatalError& error) {
        check(error.code == ERROR_INCLUDE_ZONE);
    }
    check_state(run);
    complete(run);
}

}  // namespace
}  // namespace tallyrun

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The scratch directory is the working directory only while an input
    // is read, so that libFuzzer finds its corpus and writes its findings
    // where it was started.
    tallyrun::test::ScopedWorkingDirectory in_scratch(tallyrun::scratch_path());
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    tallyrun::words(bytes);
    tallyrun::config_file(bytes);
    return 0;
}
