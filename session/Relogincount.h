// The relogin count-down: after a lost link the user gets a number of
// seconds to refuse the relogin; when they run out, the relogin goes ahead.
#pragma once

#include <cstdint>
#include <string>

class TReloginCountdown {
  public:
    // The deadline is now plus `seconds` on the program's clock.
    void Start(int32_t seconds);
    // Whole seconds still to wait, rounded up; 0 once the deadline is reached.
    int32_t SecondsLeft() const;
    bool Expired() const;
    // "Re-login Countdown: <seconds left>" in the current language.
    std::string Label() const;

  private:
    int64_t deadlineMs_ = 0;
};
