/*
 * Keeps the debug lines under one mutex and passes each kept line on to the installed sink.
 */
#include "core/Debuglines.h"

void TDebugLines::ShowDebug()
{
    std::lock_guard lock(mutex_);
    // Showing an already visible window must not lose its lines.
    if (visible_)
        return;
    lines_.clear();
    visible_ = true;
}

void TDebugLines::HideDebug()
{
    std::lock_guard lock(mutex_);
    visible_ = false;
}

bool TDebugLines::IsVisible() const
{
    std::lock_guard lock(mutex_);
    return visible_;
}

void TDebugLines::AddLine(std::string_view text)
{
    {
        std::lock_guard lock(mutex_);
        if (!visible_)
            return;
        if (lines_.size() >= kMaxLines)
            lines_.pop_front();
        lines_.emplace_back(text);
        if (!sink_.Installed())
            return;
    }
    // Outside the lock, so that a window that logs in turn cannot block.
    sink_->Line(std::string(text));
}

std::vector<std::string> TDebugLines::Lines() const
{
    std::lock_guard lock(mutex_);
    return {lines_.begin(), lines_.end()};
}

qm::SeamToken TDebugLines::InstallSink(TDebugLineSink& sink)
{
    return sink_.Install(sink);
}
