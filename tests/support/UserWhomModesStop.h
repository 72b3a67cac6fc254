#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>

#include <cerrno>
#include <cstdio>
#include <functional>

namespace support {

// The user and group "nobody", as whom a test that runs as the super-user (whom file modes do not stop)
// tries what the modes allow.
inline constexpr uid_t kNobody = 65534;
// What asAUserWhomModesStop gives when the child could not become that user.
inline constexpr int kCannotDropRights = 99;

// Runs body as the user "nobody" in a forked child where the test runs as the super-user, else here. The
// body's result: 0 for success, a step number for the step that went wrong; kCannotDropRights when the
// child could not become that user. The child ends with _exit: what the body changed in the process goes
// with it, and it must not use GoogleTest's assertions (their failures stay in the child).
inline int asAUserWhomModesStop(const std::function<int()>& body) {
    if (::geteuid() != 0) return body();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return kCannotDropRights;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(kCannotDropRights);
        const int result = body();
        std::fflush(nullptr);
        ::_exit(result);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return kCannotDropRights;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

} // namespace support
