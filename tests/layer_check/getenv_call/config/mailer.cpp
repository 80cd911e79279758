/*
 * Reads the environment directly from code outside the platform directory.
 */
#include <cstdlib>

const char* mailer_home() { return std::getenv("IM"); }
