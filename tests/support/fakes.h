#pragma once

#include <cstdint>
#include <ctime>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/real_file_system.h"
#include "support/fake_processes.h"

namespace tallyrun::test {

// Collects everything written to the console. Told to hold back, it keeps
// what is written until the next flush(), as the real console does when it
// writes into a file or a pipe; text() is what has been handed on.
class FakeConsole final : public Console {
public:
    void write(std::string_view text) override {
        ++writes_;
        (holding_ ? held_ : text_).append(text);
    }
    void flush() override {
        text_ += held_;
        held_.clear();
    }
    void hold_back() { holding_ = true; }
    const std::string& text() const { return text_; }
    // Written and not yet handed on.
    const std::string& held() const { return held_; }
    // The write() calls so far.
    std::size_t writes() const { return writes_; }
    void clear() {
        text_.clear();
        held_.clear();
    }

private:
    bool holding_ = false;
    std::size_t writes_ = 0;
    std::string text_;
    std::string held_;
};

// A clock that stands still until it is moved. It keeps milliseconds, so
// that the tones' delays add up; now_seconds() shows the whole seconds.
// now_zoned() is derived from the seconds by the machine's local time rules
// unless the clock has been given a zone of its own (set_utc_offset) or a
// fixed local time has been set.
class FakeClock final : public Clock {
public:
    explicit FakeClock(std::int64_t seconds = 1700000000) : ms_(seconds * 1000) {}
    std::int64_t now_seconds() override {
        const std::int64_t seconds = floor_seconds(ms_);
        ms_ += step_seconds_ * 1000;
        return seconds;
    }
    ZonedTime now_zoned() override { return fixed_local_ ? fixed_ : zoned_at(now_seconds()); }

    void set(std::int64_t seconds) { ms_ = seconds * 1000; }
    void advance(std::int64_t seconds) { ms_ += seconds * 1000; }
    void advance_ms(std::int64_t milliseconds) { ms_ += milliseconds; }
    std::int64_t now_ms() const { return ms_; }
    void set_local(const LocalTime& local, int utc_offset_minutes = 0) {
        fixed_ = ZonedTime{local, utc_offset_minutes};
        fixed_local_ = true;
    }
    // The clock's own zone in place of the machine's: utc_offset_minutes
    // east of UTC from the calendar second `from` on, up to the next change
    // set (changes are set in their order); before the first change its
    // offset holds as well. Called once, a zone without summer time. The
    // local time follows the seconds again, also after set_local().
    void set_utc_offset(int utc_offset_minutes, std::int64_t from = INT64_MIN) {
        zone_changes_.push_back({from, utc_offset_minutes});
        fixed_local_ = false;
    }
    // From now on every reading of the seconds (also the one behind
    // now_zoned) moves the clock on by `seconds` once it is read: the time
    // that passes while a whole run works.
    void move_on_each_reading(std::int64_t seconds) { step_seconds_ = seconds; }
    // The local time and offset of a calendar second by the clock's zone.
    ZonedTime zoned_at(std::int64_t seconds) const {
        if (zone_changes_.empty()) {
            return zoned_time_of(seconds);
        }
        int offset = zone_changes_.front().offset_minutes;
        for (const ZoneChange& change : zone_changes_) {
            if (seconds >= change.from) {
                offset = change.offset_minutes;
            }
        }
        const std::time_t shifted = seconds + offset * 60;
        std::tm parts{};
#ifdef _WIN32
        gmtime_s(&parts, &shifted);
#else
        gmtime_r(&shifted, &parts);
#endif
        return ZonedTime{
            LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec},
            offset};
    }

private:
    struct ZoneChange {
        std::int64_t from;
        int offset_minutes;
    };
    static std::int64_t floor_seconds(std::int64_t ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }
    std::int64_t ms_;
    std::int64_t step_seconds_ = 0;
    std::vector<ZoneChange> zone_changes_;
    ZonedTime fixed_;
    bool fixed_local_ = false;
};

// Keys that become available at given clock readings. With a FakeClock the
// readings are in milliseconds (press_at_ms); with any other clock, whole
// seconds.
class FakeKeyboard final : public Keyboard {
public:
    explicit FakeKeyboard(Clock& clock) : clock_(clock) {}
    explicit FakeKeyboard(FakeClock& clock) : clock_(clock), fake_clock_(&clock) {}
    // The key can be read once the clock has reached `at` (seconds).
    void press(int key, std::int64_t at = 0) { keys_.push_back({key, at * 1000}); }
    void press_at_ms(int key, std::int64_t at_ms) { keys_.push_back({key, at_ms}); }
    // After the keys pressed so far, from `at` (seconds) on, the input is
    // closed: a read then answers -1 at once, as at the end of a pipe.
    void close_input(std::int64_t at = 0) { closed_at_ms_ = at * 1000; }

    bool key_waiting() override {
        ++polls_;
        if (!keys_.empty()) {
            return now_ms() >= keys_.front().at_ms;
        }
        return closed_at_ms_ && now_ms() >= *closed_at_ms_;
    }
    int read_key() override {
        ++reads_;
        if (keys_.empty()) {
            return -1;
        }
        int key = keys_.front().key;
        keys_.pop_front();
        return key;
    }
    int polls() const { return polls_; }
    int reads() const { return reads_; }
    std::size_t keys_left() const { return keys_.size(); }

private:
    struct Key {
        int key;
        std::int64_t at_ms;
    };
    std::int64_t now_ms() const { return fake_clock_ ? fake_clock_->now_ms() : clock_.now_seconds() * 1000; }
    Clock& clock_;
    FakeClock* fake_clock_ = nullptr;
    std::deque<Key> keys_;
    std::optional<std::int64_t> closed_at_ms_;
    int polls_ = 0;
    int reads_ = 0;
};

// Records tones; a delay moves the fake clock on by its milliseconds.
class FakeTone final : public Tone {
public:
    struct Event {
        std::int64_t at_ms;  // clock time in milliseconds
        int hertz;           // 0 for "off"
    };
    explicit FakeTone(FakeClock& clock) : clock_(clock) {}
    void tone_on(int hertz) override {
        events_.push_back({clock_.now_ms(), hertz});
        on_ = true;
    }
    void tone_off() override {
        events_.push_back({clock_.now_ms(), 0});
        on_ = false;
    }
    void delay_ms(int milliseconds) override {
        clock_.advance_ms(milliseconds);
        delayed_ms_ += milliseconds;
    }
    const std::vector<Event>& events() const { return events_; }
    bool is_on() const { return on_; }
    // Milliseconds waited in all, with or without a tone.
    std::int64_t delayed_ms() const { return delayed_ms_; }

private:
    FakeClock& clock_;
    std::vector<Event> events_;
    std::int64_t delayed_ms_ = 0;
    bool on_ = false;
};

class FakeEnvironment final : public Environment {
public:
    std::optional<std::string> get(const std::string& name) override {
        auto it = values_.find(name);
        if (it == values_.end()) {
            return std::nullopt;
        }
        return it->second;
    }
    void set(const std::string& name, const std::string& value) { values_[name] = value; }

private:
    std::map<std::string, std::string> values_;
};

class FakeMemory final : public MemoryInfo {
public:
    std::uint32_t free_bytes() override { return free_; }
    void set(std::uint32_t bytes) { free_ = bytes; }

private:
    std::uint32_t free_ = 0xFFFFFFFFu;
};

// Signals that come when the test raises them, counted once the run
// catches them; until then a raised one is not seen, as it would have
// ended the program.
class FakeStopSignals final : public StopSignals {
public:
    void catch_signals() override { catching_ = true; }
    int caught() override { return catching_ ? raised_ : 0; }

    void raise(int signal_number) { raised_ = signal_number; }
    bool catching() const { return catching_; }

private:
    bool catching_ = false;
    int raised_ = 0;
};

// All fakes in one place, with a Platform that refers to them. Nothing
// reaches the real console, keyboard or speaker, and the clock stands
// still unless a test or a tone's delay moves it.
struct FakePlatform {
    // Files go to the real file system (tests use real temporary folders).
    FakePlatform() : FakePlatform(real_files) {}
    // Files go to file_system (e.g. a FakeFileSystem), which must outlive this.
    explicit FakePlatform(FileSystem& file_system) : files(file_system) {}
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    FakeConsole console;
    FakeClock clock;
    FakeKeyboard keyboard{clock};
    FakeTone tone{clock};
    FakeEnvironment environment;
    FakeMemory memory;
    RealFileSystem real_files;
    FileSystem& files;
    FakeProcesses processes;
    FakeStopSignals stop;
    Platform platform{console, keyboard, clock, tone, environment, memory, files, processes, stop};
};

}  // namespace tallyrun::test
