#pragma once

#include <optional>
#include <string>

namespace tallyrun {

class Environment {
public:
    virtual ~Environment() = default;
    // The variable's text, or nothing when it is not set (set but empty
    // gives an empty text).
    virtual std::optional<std::string> get(const std::string& name) = 0;
};

class RealEnvironment final : public Environment {
public:
    std::optional<std::string> get(const std::string& name) override;
};

}  // namespace tallyrun
