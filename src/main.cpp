#include "platform/real_platform.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
    tallyrun::RealPlatform real;
    tallyrun::Platform platform = real.platform();
    return tallyrun::run_tallyrun(platform, argc, argv);
}
