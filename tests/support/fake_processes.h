#pragma once

#include <set>

#include "platform/processes.h"

namespace tallyrun::test {

// Processes that run while the test says so; the own one always does.
class FakeProcesses final : public Processes {
public:
    explicit FakeProcesses(int own_id = 4242) : own_id_(own_id) {}
    int own_id() override { return own_id_; }
    bool is_running(int id) override { return id > 0 && (id == own_id_ || running_.count(id) > 0); }

    void start(int id) { running_.insert(id); }
    void end(int id) { running_.erase(id); }

private:
    int own_id_;
    std::set<int> running_;
};

}  // namespace tallyrun::test
