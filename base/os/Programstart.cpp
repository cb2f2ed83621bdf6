/*
 * Checks a program's path, spawns it and keeps its process id until the child has ended. Start
 * runs ProgramStartRefusal first and spawns only when that answer is empty, then adds the id to
 * children_. Reap takes ended children out again, so the owner has to keep calling it while
 * programs run.
 */
#include "base/os/Programstart.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace qm::os {

std::string ProgramStartRefusal(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return "not an absolute path: " + path;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return path + ": " + std::strerror(errno);
    if (!S_ISREG(info.st_mode))
        return path + ": not a regular file";
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return path + ": group or others may write it";
    if (access(path.c_str(), X_OK) != 0)
        return path + ": " + std::strerror(errno);
    return {};
}

TProgramStarter::~TProgramStarter()
{
    // The programs run on by themselves; only their ends are collected.
    Reap();
}

int TProgramStarter::Start(const std::string& path, std::string& error)
{
    error = ProgramStartRefusal(path);
    if (!error.empty())
        return -1;
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        error = "spawn setup failed";
        return -1;
    }
    // The program's own messages stay out of the terminal's output.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // For "/opt/x/prog" this gives "prog"; the path is absolute by now, so a slash is found. A
    // copy is made because argv needs writable characters.
    std::string name = path.substr(path.rfind('/') + 1);
    char* argv[] = {name.data(), nullptr};
    pid_t pid = -1;
    const int result = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, not -1 with errno set.
    if (result != 0) {
        error = path + ": " + std::strerror(result);
        return -1;
    }
    children_.push_back(pid);
    return 0;
}

void TProgramStarter::Reap()
{
    // waitpid gives 0 only while the child still runs; its id (ended) or -1 (no such child) drops
    // the entry.
    std::erase_if(children_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

} // namespace qm::os
