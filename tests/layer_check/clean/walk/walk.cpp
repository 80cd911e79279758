#include <common/text.h>
#include <vector>

#include "common/text.h"
#include "walk/walk.h"

namespace demo {
// getenv("X") in a comment is not a call
int walk() { return static_cast<int>(number_of("12")); }
}
