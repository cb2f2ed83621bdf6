/*
 * Sends time readings through one replaceable source pointer, which is the system clock until
 * another is installed.
 */
#include "core/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace qm {
namespace {

class SystemClock final : public ClockSource {
  public:
    int64_t Seconds() const override { return Milliseconds() / 1000; }
    int64_t Milliseconds() const override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
};

const SystemClock kSystemClock;
std::atomic<const ClockSource*> g_source{&kSystemClock};

} // namespace

int64_t NowSeconds()
{
    return g_source.load(std::memory_order_relaxed)->Seconds();
}
int64_t NowMilliseconds()
{
    return g_source.load(std::memory_order_relaxed)->Milliseconds();
}

void SetClockSource(const ClockSource* source)
{
    // Only the pointer is kept, so `source` must stay alive until it is replaced.
    g_source.store(source ? source : &kSystemClock, std::memory_order_relaxed);
}

int64_t TodayLocalMidnight()
{
    const time_t now = static_cast<time_t>(NowSeconds());
    tm day{};
    localtime_r(&now, &day);
    day.tm_hour = day.tm_min = day.tm_sec = 0;
    // Lets mktime work out daylight saving for midnight itself; on a change-over day the flag
    // taken from now could shift the result by an hour.
    day.tm_isdst = -1;
    return mktime(&day);
}

} // namespace qm
