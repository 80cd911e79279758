/*
 * Pins the exact wording of the file texts, with and without a directory and with and without a
 * reason.
 */
#include "common/error_detail.h"

#include <gtest/gtest.h>

namespace tallyrun {
namespace {

TEST(ErrorDetail, NamesWhereAndWhy) {
    EXPECT_EQ(looked_for_text("TALLYRUN.MSG"), "TALLYRUN.MSG in the current directory");
    // Wildcards and the directory's closing separator must come through unchanged.
    EXPECT_EQ(looked_for_text("lists/POINTPL.???"), "POINTPL.??? in lists/");
    EXPECT_EQ(unreadable_file_text("a/B.MSG", "Permission denied"),
              "a/B.MSG is there but cannot be read: Permission denied.");
    EXPECT_EQ(unreadable_file_text("B.MSG", ""), "B.MSG is there but cannot be read.");
}

}  // namespace
}  // namespace tallyrun
