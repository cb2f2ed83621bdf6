#include "base/seam/Installation.h"

namespace qm {

Installation& Installation::operator=(Installation&& other) noexcept
{
    if (this != &other) {
        Clear();
        steps_ = std::move(other.steps_);
        wired_ = std::move(other.wired_);
    }
    return *this;
}

void Installation::Complete()
{
    if (!wired_)
        wired_ = std::make_unique<SeamsWired>();
}

void Installation::Clear()
{
    wired_.reset();
    while (!steps_.empty()) {
        Step step = std::move(steps_.back());
        steps_.pop_back();
        step.token.Release();
        if (step.undo)
            step.undo();
        // The owned object goes last, after the token that pointed to it.
    }
}

} // namespace qm
