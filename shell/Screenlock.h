// The screen lock: the desktop is saved without its ticker windows, every
// other window closes, a blank form covers the main window, and only the
// password of the current login opens it again. The poll timers keep running
// underneath, so prices and orders keep flowing while the desktop is locked.
#pragma once

#include <cstdint>
#include <string>

#include "base/seam/Seam.h"

inline constexpr int32_t kLockPasswordLength = 16;
inline constexpr int32_t kLockAttempts = 5;

// The windows and dialogs of the lock, answered by the main window. Without
// a host the desktop is never locked, as nothing could unlock it.
class TScreenLockHost {
  public:
    virtual ~TScreenLockHost() = default;
    virtual void SaveDesktopWithoutTickers() {}
    virtual void CloseWindowsKeepingTickers() {}
    virtual void ShowLockForm() {}
    // Asks for the password (at most kLockPasswordLength characters, hidden);
    // true when confirmed. The buffer holds kLockPasswordLength + 1 bytes.
    virtual bool AskPassword(const std::string& /*title*/, const std::string& /*prompt*/, char* /*password*/)
    {
        return false;
    }
    virtual void ShowMessage(const std::string& /*text*/) {}
    virtual void CloseLockForm() {}
    virtual void ReopenDesktopKeepingTickers() {}
    // Ends the process at once (exit code 0): no saving, no logout.
    virtual void Terminate() {}
};
inline qm::Seam<TScreenLockHost> ScreenLockHost{"ScreenLockHost"};

// Whether `entered` is the password of the current login. The whole text is
// compared, in constant time.
bool IsLoginPassword(const char* entered);
// The prompt after `failures` wrong passwords: "Password", then "Password (n/5)".
std::string LockPrompt(int32_t failures);

// Locks the desktop and returns once the right password was entered (or
// never, when the sixth wrong one ended the process).
void LockDesktop();
