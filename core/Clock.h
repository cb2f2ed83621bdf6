// The program's one clock. Every module reads time through it, so that tests
// can replace it with a fake and drive timers, heartbeats and time-outs
// without waiting.
#pragma once

#include <cstdint>

namespace qm {

class ClockSource {
  public:
    virtual ~ClockSource() = default;
    // Wall-clock time in seconds since the epoch (time_t, 64-bit inside).
    virtual int64_t Seconds() const = 0;
    // Wall-clock time in milliseconds since the epoch.
    virtual int64_t Milliseconds() const = 0;
};

int64_t NowSeconds();
int64_t NowMilliseconds();
// The local midnight that began today, in seconds since the epoch.
int64_t TodayLocalMidnight();

// Installs `source` as the program's clock; nullptr restores the system clock.
void SetClockSource(const ClockSource* source);

// A clock that only moves when told to. Both readings stay consistent.
class FakeClock final : public ClockSource {
  public:
    explicit FakeClock(int64_t seconds = 1767225600) : ms_(seconds * 1000) {}
    int64_t Seconds() const override { return ms_ / 1000; }
    int64_t Milliseconds() const override { return ms_; }
    void SetSeconds(int64_t seconds) { ms_ = seconds * 1000; }
    void SetMilliseconds(int64_t ms) { ms_ = ms; }
    void AdvanceSeconds(int64_t seconds) { ms_ += seconds * 1000; }
    void AdvanceMilliseconds(int64_t ms) { ms_ += ms; }

  private:
    int64_t ms_;
};

// Installs a clock for the lifetime of the object (tests).
class ScopedClock {
  public:
    explicit ScopedClock(const ClockSource& source) { SetClockSource(&source); }
    ~ScopedClock() { SetClockSource(nullptr); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
};

} // namespace qm
