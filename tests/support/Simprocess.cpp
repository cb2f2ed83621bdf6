/*
 * Forks and executes a program with its standard output on a pipe, which ReadLine reads in the
 * parent. Stop collects the exit status, and the destructor kills and reaps a child that was not
 * stopped. Both depend on pid_ being positive only while there is a child left to wait for.
 */
#include "tests/support/Simprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "tests/support/Diewithparent.h"

namespace qm::testsupport {

SimProcess::SimProcess(const std::string& program, std::vector<std::string> args)
{
    args.insert(args.begin(), program);
    std::vector<char*> argv;
    // argv points into the strings of args, which must not change until the exec.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    // Taken before the fork, because getpid in the child gives the child's own id.
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        DieWithParent(parent);
        // The copy on standard output is left open by the exec.
        if (dup2(fds[1], STDOUT_FILENO) < 0)
            _exit(127);
        // When this fails the child leaves with 127, which Stop returns; _exit skips the exit
        // handlers and stream buffers copied from the test program.
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // With the parent's write end open, read would never report the end of output after the child
    // exits.
    close(fds[1]);
    if (pid_ < 0) {
        close(fds[0]);
        return;
    }
    out_ = fds[0];
}

SimProcess::~SimProcess()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0)
        close(out_);
}

std::string SimProcess::ReadLine(int seconds)
{
    std::string line;
    char c = 0;
    while (line.empty() || line.back() != '\n') {
        // The time limit starts anew for each byte. Reading singly leaves later lines in the pipe
        // for the next call, and the returned line keeps its newline.
        pollfd ready{out_, POLLIN, 0};
        if (poll(&ready, 1, seconds * 1000) != 1 || read(out_, &c, 1) != 1)
            return {};
        line += c;
    }
    return line;
}

int SimProcess::Stop(bool signal)
{
    if (pid_ <= 0)
        return -1;
    if (signal)
        kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    // The id is free for reuse once reaped, so the destructor must not signal it.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

long SimProcess::Wakeups() const
{
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    const std::string key = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, key.size(), key) == 0)
            return std::stol(line.substr(key.size()));
    return -1;
}

} // namespace qm::testsupport
