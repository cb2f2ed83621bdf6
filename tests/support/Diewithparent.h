// A process a test program starts (the loopback broker, a tool, a forked
// worker) dies with that program. A test program that crashes, aborts or is
// halted by a sanitizer runs no destructor, so whatever it started would
// live on, holding ctest's output pipe, and ctest would wait for it until
// its timeout.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace qm::testsupport {

// Called in the child between fork and exec (so async-signal-safe only),
// with the pid of the program that forked it, read before the fork: the
// kernel kills the child when the forking thread ends, and a program that
// ended before the request was made is seen by the child's new parent. The
// thread that forks is the test's own, which lives as long as the program.
inline void DieWithParent(pid_t parent)
{
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
        ::_exit(127);
}

} // namespace qm::testsupport
