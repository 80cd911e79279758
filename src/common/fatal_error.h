#pragma once

namespace tallyrun {

// Thrown by a fatal report once its message, "Processing aborted." and the
// closing of the log are done; the run's entry point turns it into the exit
// code. Nothing else catches it.
struct FatalError {
    int code;
};

}  // namespace tallyrun
