/*
 * Holds one replaceable callback in a function-local static; a wake runs it directly, before
 * WakeMainLoop returns.
 */
#include "core/Loopwake.h"

#include <utility>

namespace qm {
namespace {

std::function<void()>& Waker()
{
    static std::function<void()> waker;
    return waker;
}

} // namespace

void WakeMainLoop()
{
    if (Waker())
        Waker()();
}

std::function<void()> SetMainLoopWaker(std::function<void()> waker)
{
    return std::exchange(Waker(), std::move(waker));
}

} // namespace qm
