#include "tests/support/Simprocess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

extern char** environ;

namespace qm::testsupport {

SimProcess::SimProcess(const std::string& program, std::vector<std::string> args)
{
    args.insert(args.begin(), program);
    int fds[2];
    if (pipe(fds) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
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
