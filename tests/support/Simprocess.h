// quelmont-sim as a child process of a test, its standard output on a pipe:
// started with the given options, killed when the object goes or when the
// test program ends in any way.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qm::testsupport {

class SimProcess {
  public:
    SimProcess(const std::string& program, std::vector<std::string> args);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // The next line of standard output; "" when none came within `seconds`.
    std::string ReadLine(int seconds = 30);
    // Exit status after SIGTERM (or after it ended by itself); -1 when unknown.
    int Stop(bool signal);
    // How often the program's main thread has gone to sleep and woken since
    // it started (voluntary context switches); -1 when unknown.
    long Wakeups() const;
    // The process id; -1 when it did not start or has been stopped.
    pid_t Pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
};

} // namespace qm::testsupport
