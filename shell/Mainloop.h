// The program's spine: the start-up list, one step of the main poll loop,
// one step of the request loop and the shut-down list, which the main
// window drives from its first showing, its timers and its close. The lists
// are the slot tables of core/Loopslots.h, filled by each folder's install
// function.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Loopslots.h"

// Runs the start-up list; no step stops it. Always 0.
int MainLoopInit();
// One main poll step: nothing while the fatal flag is set; a poll that
// throws (any exception) is logged through FatalError with its own format,
// and the polls after it wait for the next step, which never runs.
void MainLoopPoll();
// One request step. An exception is logged and ends the step only: order
// sending must not stop for good because one request failed.
void MainLoopReqPoll();
// Runs the shut-down list; a free step that throws is logged and the list
// goes on, so every later module is still released.
void MainLoopFree();

// While a main poll step is suspended in a modal box, the links must still
// read and answer heartbeats or they fall to the 60 s silence rule. The main
// window calls this from its event loop while the box is open. It polls the
// link sockets without the login step, and does nothing when the box was
// opened by a link's own message handler (polling that link again would
// deliver the message it is handling a second time), when no poll step is
// suspended, or when it is itself already running.
void MainLoopKeepAlive();
// True while MainLoopPoll is running (also while it waits in a modal box).
bool IsMainLoopPollRunning();

// The sockets of the open links, for waking the poll when data arrives.
std::vector<int> MainLoopLinkSockets();

namespace qm {

// Paces the main-loop timers: at their 1 ms interval while there is work
// (data on a link, user input) and for a while after it, and at a slower
// idle interval otherwise, so an idle terminal does not spin a core.
class PollPacer {
  public:
    static constexpr int kBusyIntervalMs = 1;
    static constexpr int kIdleIntervalMs = 50;
    static constexpr int64_t kBusyHoldMs = 1000;

    void NoteActivity(int64_t nowMs) { lastActivityMs_ = nowMs; }
    int IntervalMs(int64_t nowMs) const
    {
        return nowMs - lastActivityMs_ < kBusyHoldMs ? kBusyIntervalMs : kIdleIntervalMs;
    }

  private:
    int64_t lastActivityMs_ = INT64_MIN / 2;
};

namespace testing {
// Empties every slot (tests install their own recorders).
void ClearMainLoopSlots();
// Puts the modules of core, links and shell back into their slots (the
// session's install also sets the login's hooks, which tests set themselves).
void RestoreMainLoopSlots();
} // namespace testing

} // namespace qm
