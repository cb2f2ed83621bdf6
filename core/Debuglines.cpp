#include "core/Debuglines.h"

#include <algorithm>

TDebugSinkToken& TDebugSinkToken::operator=(TDebugSinkToken&& other) noexcept
{
    if (this != &other) {
        Release();
        lines_ = std::exchange(other.lines_, nullptr);
        token_ = std::move(other.token_);
    }
    return *this;
}

void TDebugSinkToken::Release()
{
    if (TDebugLines* lines = std::exchange(lines_, nullptr)) {
        token_.Release();
        lines->AwaitSinkCalls();
    }
}

void TDebugLines::ShowDebug()
{
    std::lock_guard lock(mutex_);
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
    uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        if (!visible_)
            return;
        if (lines_.size() >= kMaxLines)
            lines_.pop_front();
        lines_.emplace_back(text);
        if (!sink_.Installed())
            return;
        generation = sinkGeneration_;
        sinkCalls_.push_back({generation, std::this_thread::get_id()});
    }
    // Outside the lock, so that a window that logs in turn cannot block.
    struct EndCall {
        TDebugLines& lines;
        uint64_t generation;
        ~EndCall() { lines.EndSinkCall(generation); }
    } endCall{*this, generation};
    sink_->Line(std::string(text));
}

void TDebugLines::EndSinkCall(uint64_t generation)
{
    {
        std::lock_guard lock(mutex_);
        const std::thread::id self = std::this_thread::get_id();
        const auto call = std::find_if(sinkCalls_.begin(), sinkCalls_.end(), [&](const SinkCall& c) {
            return c.generation == generation && c.thread == self;
        });
        if (call != sinkCalls_.end())
            sinkCalls_.erase(call);
    }
    sinkCallEnded_.notify_all();
}

std::vector<std::string> TDebugLines::Lines() const
{
    std::lock_guard lock(mutex_);
    return {lines_.begin(), lines_.end()};
}

TDebugSinkToken TDebugLines::InstallSink(TDebugLineSink& sink)
{
    return TDebugSinkToken(*this, sink_.Install(sink));
}

void TDebugLines::AwaitSinkCalls()
{
    std::unique_lock lock(mutex_);
    // A call that starts from now on finds the sink as it stands now.
    const uint64_t removed = sinkGeneration_++;
    const std::thread::id self = std::this_thread::get_id();
    sinkCallEnded_.wait(lock, [&] {
        return std::none_of(sinkCalls_.begin(), sinkCalls_.end(),
                            [&](const SinkCall& c) { return c.generation <= removed && c.thread != self; });
    });
}
