/*
 * Runs a call and turns a thrown FatalError into its code; other exceptions pass through.
 */
#include "support/fatal_code.h"

#include "common/fatal_error.h"

namespace tallyrun::test {

int fatal_code(const std::function<void()>& call) {
    try {
        call();
    } catch (const FatalError& error) {
        return error.code;
    }
    return 0;
}

}  // namespace tallyrun::test
