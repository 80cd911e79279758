/*
 * Gives every includer the same version text, fixed at compile time.
 */
#pragma once

namespace tallyrun {

inline constexpr const char* VERSION_TEXT = "1.0c 2000-05-02";

}  // namespace tallyrun
