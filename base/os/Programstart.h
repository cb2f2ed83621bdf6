// Starts an outside program without waiting for it: by an absolute path
// only, with the program's own name as its only argument, never through a
// shell. A file that group or others may write is refused, since whoever
// could change it would run code as this user. Children that ended are
// reaped by the owner's poll, so none is left behind as a zombie.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace qm::os {

// Empty when `path` names a program this user may start; else why not.
std::string ProgramStartRefusal(const std::string& path);

class TProgramStarter {
  public:
    TProgramStarter() = default;
    ~TProgramStarter();
    TProgramStarter(const TProgramStarter&) = delete;
    TProgramStarter& operator=(const TProgramStarter&) = delete;

    // 0 when the program started; -1 with the reason in `error`.
    int Start(const std::string& path, std::string& error);
    // Collects the children that ended; never waits.
    void Reap();
    size_t RunningCount() const { return children_.size(); }

  private:
    std::vector<pid_t> children_;
};

} // namespace qm::os
