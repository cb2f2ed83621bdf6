// The server clock offset taken from each trade login and the "PC's Time"
// warning it raises. The terminal never sets the computer's clock: the
// warning's first button shows how to turn on time synchronisation instead.
#pragma once

#include <cstdint>
#include <string>

#include "base/seam/Seam.h"
#include "core/Commonio.h"

// Seconds the local clock may differ from the server's without a warning.
constexpr int32_t kAllowedClockDifference = 5;

// The main window answers for the warning. By default the business date
// counts as handled, nothing is asked and nothing is shown.
class TServerTimeHost {
  public:
    virtual ~TServerTimeHost() = default;

    // Whether the main window has handled the business date since the login.
    virtual bool BusinessDateHandled() { return true; }
    // A modal question with two buttons; kIdYes when the first was chosen.
    virtual int32_t Ask(const std::string& /*text*/, const std::string& /*caption*/,
                        const std::string& /*first*/, const std::string& /*second*/)
    {
        return kIdNo;
    }
    // A queued information pop-up.
    virtual void Inform(const std::string& /*text*/, const std::string& /*caption*/) {}
};
inline qm::Seam<TServerTimeHost> ServerTimeHost{"ServerTimeHost"};

// The offset the trade logins measured and the warning it raised; the main
// window's installation keeps one, fed by the login replies and checked by
// its request-poll step.
class TServerClock {
  public:
    // Local minus server, in seconds; 0 until a login carried a server clock.
    int32_t Offset() const { return offset_; }
    bool WarningRaised() const { return warningRaised_; }

    // From a login reply: when both are non-zero, keeps local - server and
    // raises the warning when it is more than the allowed difference either
    // way.
    void SetOffset(int64_t receiveTime, int32_t serverClock);
    // Asks about a raised warning once, when the user has the right and the
    // option, and not before the login's business date.
    void Check();

  private:
    int32_t offset_ = 0;
    bool warningRaised_ = false;
};
