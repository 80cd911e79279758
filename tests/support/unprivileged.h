#pragma once

// Checks of what file permissions refuse. The superuser is refused nothing,
// so when the tests run as root such a check runs in a child process that
// has given up root for the unprivileged user "nobody" (uid and gid 65534,
// no supplementary groups); otherwise it runs as it is.

#include <functional>
#include <string>

namespace tallyrun::test {

// Runs the check (GoogleTest assertions inside it count for the calling
// test) on the directory, which the check fills. As root the directory,
// with whatever it holds already, is handed to uid 65534 first and the check runs in a forked child as that
// user; a failure there fails the calling test, and its assertions print
// in the test's output. When the machine does not let root become that
// user, or the directory cannot be reached as that user, the calling test
// is skipped with a message that says why.
void run_without_privileges(const std::string& directory, const std::function<void()>& check);

}  // namespace tallyrun::test
