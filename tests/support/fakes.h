#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tallyrun::test {

// Collects everything written to the console.
class FakeConsole final : public Console {
public:
    void write(std::string_view text) override { text_.append(text); }
    const std::string& text() const { return text_; }
    void clear() { text_.clear(); }

private:
    std::string text_;
};

// A clock that stands still until it is moved. now_local() is derived from
// the seconds by the machine's local time rules unless a fixed local time
// has been set.
class FakeClock final : public Clock {
public:
    explicit FakeClock(std::int64_t seconds = 1700000000) : seconds_(seconds) {}
    std::int64_t now_seconds() override { return seconds_; }
    LocalTime now_local() override { return fixed_local_ ? local_ : local_time_of(seconds_); }

    void set(std::int64_t seconds) { seconds_ = seconds; }
    void advance(std::int64_t seconds) { seconds_ += seconds; }
    void set_local(const LocalTime& local) {
        local_ = local;
        fixed_local_ = true;
    }

private:
    std::int64_t seconds_;
    LocalTime local_;
    bool fixed_local_ = false;
};

// Keys that become available at given clock readings.
class FakeKeyboard final : public Keyboard {
public:
    explicit FakeKeyboard(Clock& clock) : clock_(clock) {}
    // The key can be read once the clock has reached `at`.
    void press(int key, std::int64_t at = 0) { keys_.push_back({key, at}); }
    bool key_waiting() override {
        ++polls_;
        return !keys_.empty() && clock_.now_seconds() >= keys_.front().at;
    }
    int read_key() override {
        if (keys_.empty()) {
            return -1;
        }
        int key = keys_.front().key;
        keys_.pop_front();
        return key;
    }
    int polls() const { return polls_; }
    std::size_t keys_left() const { return keys_.size(); }

private:
    struct Key {
        int key;
        std::int64_t at;
    };
    Clock& clock_;
    std::deque<Key> keys_;
    int polls_ = 0;
};

// Records tones; a delay moves the fake clock on (in whole milliseconds,
// carried into seconds).
class FakeTone final : public Tone {
public:
    struct Event {
        std::int64_t at_ms;  // clock time in milliseconds
        int hertz;           // 0 for "off"
    };
    explicit FakeTone(FakeClock& clock) : clock_(clock) {}
    void tone_on(int hertz) override { events_.push_back({now_ms(), hertz}); on_ = true; }
    void tone_off() override { events_.push_back({now_ms(), 0}); on_ = false; }
    void delay_ms(int milliseconds) override {
        carry_ms_ += milliseconds;
        clock_.advance(carry_ms_ / 1000);
        carry_ms_ %= 1000;
    }
    const std::vector<Event>& events() const { return events_; }
    bool is_on() const { return on_; }

private:
    std::int64_t now_ms() const { return clock_.now_seconds() * 1000 + carry_ms_; }
    FakeClock& clock_;
    std::vector<Event> events_;
    std::int64_t carry_ms_ = 0;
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

// All fakes in one place, with a Platform that refers to them. Directory
// searches go to the real file system (tests use real temporary folders).
struct FakePlatform {
    FakeConsole console;
    FakeClock clock;
    FakeKeyboard keyboard{clock};
    FakeTone tone{clock};
    FakeEnvironment environment;
    FakeMemory memory;
    RealDirectorySearch directory;
    Platform platform{console, keyboard, clock, tone, environment, memory, directory};
};

}  // namespace tallyrun::test
