/*
 * Starts a program through ::system, outside the platform directory.
 */
#include <cstdlib>

int send() { return ::system("crashmail"); }
