#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace projectstest {

// Runs job in a forked child whose files cannot grow beyond limit bytes, as on a disk that fills up at that
// point: a write past it fails with EFBIG (SIGXFSZ is ignored). The child ends with job's result; the
// parent gets it, -1 when the child did not end normally.
inline int RunWithFileSizeLimit(rlim_t limit, const std::function<int()>& job) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(100);
        // No destructors and no leak check of the parent's objects in the copy.
        _exit(job());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace projectstest
