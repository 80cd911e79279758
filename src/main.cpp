#include "platform/real_platform.h"
#include "platform/write_signals.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
    // A full disk, a file-size limit or a console pipe closed early fails a
    // write, which the run reports or goes on without; none ends it.
    tallyrun::ignore_write_signals();
    tallyrun::RealPlatform real;
    tallyrun::Platform platform = real.platform();
    return tallyrun::run_tallyrun(platform, argc, argv);
}
