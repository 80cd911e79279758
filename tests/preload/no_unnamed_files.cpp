// Preloaded into the built program (LD_PRELOAD) by the end-to-end tests
// that run it as on a file system without unnamed files: every open() with
// O_TMPFILE fails with EOPNOTSUPP, as on NFS or FAT, and all else goes to
// the C library. When NO_UNNAMED_FILES_MARK names a file, the first refusal
// creates it, so that a test knows the program asked and was refused.
#undef _FORTIFY_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>

namespace {

using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);

bool wants_unnamed_file(int flags) { return (flags & O_TMPFILE) == O_TMPFILE; }

int refuse() {
    if (const char* mark = std::getenv("NO_UNNAMED_FILES_MARK")) {
        static bool marked = false;
        auto real_open = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, "open"));
        if (!marked && real_open != nullptr) {
            const int descriptor = real_open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (descriptor >= 0) {
                close(descriptor);
            }
            marked = true;
        }
    }
    errno = EOPNOTSUPP;
    return -1;
}

mode_t mode_of(int flags, va_list arguments) {
    return (flags & O_CREAT) != 0 || wants_unnamed_file(flags) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

int forward(const char* name, const char* path, int flags, mode_t mode) {
    auto real = reinterpret_cast<OpenFunction>(dlsym(RTLD_NEXT, name));
    if (real == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return real(path, flags, mode);
}

int forward_at(const char* name, int directory, const char* path, int flags, mode_t mode) {
    auto real = reinterpret_cast<OpenAtFunction>(dlsym(RTLD_NEXT, name));
    if (real == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return real(directory, path, flags, mode);
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_of(flags, arguments);
    va_end(arguments);
    return wants_unnamed_file(flags) ? refuse() : forward("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_of(flags, arguments);
    va_end(arguments);
    return wants_unnamed_file(flags) ? refuse() : forward("open64", path, flags, mode);
}

int openat(int directory, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_of(flags, arguments);
    va_end(arguments);
    return wants_unnamed_file(flags) ? refuse() : forward_at("openat", directory, path, flags, mode);
}

int openat64(int directory, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_of(flags, arguments);
    va_end(arguments);
    return wants_unnamed_file(flags) ? refuse() : forward_at("openat64", directory, path, flags, mode);
}

}  // extern "C"
