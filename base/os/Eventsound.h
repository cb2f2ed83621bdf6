// Event sounds played by a player process (aplay by default): the call
// returns at once, the sound plays in the background, and a new sound stops
// the one that is still playing. The file name is passed as one argument,
// never through a shell.
#pragma once

#include <sys/types.h>

#include <string>

namespace qm::os {

class TSoundPlayer {
  public:
    // The player program and the options before the file name.
    explicit TSoundPlayer(std::string program = "aplay", std::string option = "-q");
    virtual ~TSoundPlayer();
    TSoundPlayer(const TSoundPlayer&) = delete;
    TSoundPlayer& operator=(const TSoundPlayer&) = delete;

    // 0 when the player started, -1 when the file is missing or the player
    // cannot start. The first failure is reported to the log, later ones not.
    int PlayFile(const std::string& fileName);
    // Stops the sound that is playing, if any.
    void Stop();
    pid_t PlayingPid() const { return pid_; }

  protected:
    // Where the first failure goes; by default nowhere.
    virtual void LogFailure(const std::string& /*line*/) {}

  private:
    void ReapFinished();
    void Fail(const std::string& line);

    std::string program_;
    std::string option_;
    pid_t pid_ = -1;
    bool failureLogged_ = false;
};

} // namespace qm::os
