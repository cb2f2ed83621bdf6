/*
 * Starts a player process for each sound and keeps the id of the latest one in pid_, which is -1
 * when there is none to wait for. PlayFile stops the previous player before it starts the next, so
 * at most one runs per object. A player that ends by itself stays uncollected until the next Stop,
 * which a new sound or the destructor also calls.
 */
#include "base/os/Eventsound.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

extern char** environ;

namespace qm::os {

TSoundPlayer::TSoundPlayer(std::string program, std::string option)
    : program_(std::move(program)), option_(std::move(option))
{
}

TSoundPlayer::~TSoundPlayer()
{
    Stop();
}

void TSoundPlayer::Fail(const std::string& line)
{
    if (failureLogged_)
        return;
    failureLogged_ = true;
    LogFailure(line);
}

void TSoundPlayer::ReapFinished()
{
    // WNOHANG returns 0 at once while the player still runs, and pid_ is then kept.
    if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_)
        pid_ = -1;
}

void TSoundPlayer::Stop()
{
    ReapFinished();
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    // A signal may interrupt the wait. Giving up then would leave the ended player as a zombie.
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

int TSoundPlayer::PlayFile(const std::string& fileName)
{
    if (fileName.empty() || access(fileName.c_str(), R_OK) != 0) {
        Fail("Sound file not readable: " + fileName);
        return -1;
    }
    // Reached only with a readable file, so a bad name leaves the current sound playing.
    Stop();

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    // The player's own messages (no device, bad format) stay out of the terminal's output.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::string program = program_;
    std::string option = option_;
    std::string file = fileName;
    // With an empty option the file name moves up to the first argument, and the null after it
    // ends the list.
    char* argv[4] = {program.data(), option.empty() ? file.data() : option.data(),
                     option.empty() ? nullptr : file.data(), nullptr};
    pid_t pid = -1;
    // The error number is the return value and not errno.
    const int result = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        Fail("Sound player " + program_ + " could not start: " + std::strerror(result));
        return -1;
    }
    pid_ = pid;
    return 0;
}

} // namespace qm::os
