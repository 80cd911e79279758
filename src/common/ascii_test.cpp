#include "common/ascii.h"

#include <gtest/gtest.h>

namespace tallyrun {
namespace {

TEST(EqualIgnoringCase, ComparesLettersOnly) {
    EXPECT_TRUE(equal_ignoring_case("Tallyrun.Cfg", "TALLYRUN.CFG"));
    EXPECT_FALSE(equal_ignoring_case("TALLYRUN.CF", "TALLYRUN.CFG"));
    EXPECT_FALSE(equal_ignoring_case("A_B", "A-B"));
    // Bytes above 127 are no letters to it, whatever a locale would say.
    EXPECT_FALSE(equal_ignoring_case("\xe4", "\xc4"));
}

}  // namespace
}  // namespace tallyrun
