// A window walk for the data-change poll made of a function: the tests' and
// benchmarks' stand-in for the window manager's, or the window manager's own
// walk without the rest of its folder.
#pragma once

#include <functional>
#include <utility>

#include "base/seam/Installation.h"
#include "base/seam/Seam.h"
#include "shell/Datachg.h"

namespace qm::testing {

// Installed from Install until Remove or the end of its life.
class DataChgWalk final : public TDataChgWindows {
  public:
    void Install(std::function<void()> walk)
    {
        walk_ = std::move(walk);
        if (!token_)
            token_ = DataChgWindows.Install(*this);
    }
    void Remove()
    {
        token_.Release();
        walk_ = nullptr;
    }
    void Poll() override
    {
        if (walk_)
            walk_();
    }

  private:
    std::function<void()> walk_;
    SeamToken token_;
};

// Empties both step tables and puts the shell's own steps back, for the rest
// of the test program.
inline void RestoreDataChgSteps()
{
    ClearDataChgSteps();
    // Made after the tables, so that it goes before them; its tokens of the
    // emptied tables are passed over.
    static Installation shellSteps;
    shellSteps.Clear();
    InstallDataChgSteps(shellSteps);
}

} // namespace qm::testing
