#pragma once

#include <functional>

namespace tallyrun::test {

// The code of the fatal error that the call ends the run with (the
// FatalError its report throws), or 0 when the call returns.
int fatal_code(const std::function<void()>& call);

}  // namespace tallyrun::test
