// A window walk for the data-change poll made of a function: the tests' and
// benchmarks' stand-in for the window manager's, or the window manager's own
// walk without the rest of its folder.
#pragma once

#include <functional>
#include <utility>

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

} // namespace qm::testing
