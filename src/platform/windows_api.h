#pragma once

// The Windows API as the platform layer's Windows files include it: the
// smaller header, and no min and max macros in the way of <algorithm>.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
