// The program's spine: the start-up list, one step of the main poll loop,
// one step of the request loop and the shut-down list, which the main
// window drives from its first showing, its timers and its close. The lists
// are the step tables of core/Loopsteps.h, filled by each folder's install
// function.
#pragma once

#include <cstdint>
#include <vector>

#include "base/seam/Installation.h"
#include "core/Loopsteps.h"

// Runs the start-up list; no step stops it. Always 0.
int MainLoopInit();
// One main poll step: nothing while the fatal flag is set; a poll that
// throws (any exception) is logged through FatalError with its own format,
// and the polls after it wait for the next step, which never runs.
void MainLoopPoll();
// The step of a frame that takes a market-data stream: the links' reads and
// the steps up to the data-change poll, so that the frame shows what came.
// The module polls after it run only in a full step, which runs here in its
// place once the loop's timer check is due (every module then polls as often
// as in a quiet loop) or a wake asked for one, and which a link other than
// market data finishes when it brought data in this step.
void MainLoopFramePoll();
// A wake for work (a socket's data, a queued request) asks for a full step.
void MainLoopNoteWake();
// Milliseconds until the next full step is due (0: due now).
int MainLoopMsToFullStep();
// One request step. An exception is logged and ends the step only: order
// sending must not stop for good because one request failed.
void MainLoopReqPoll();
// Runs the shut-down list; a free step that throws is logged and the list
// goes on, so every later module is still released.
void MainLoopFree();

// While a main poll step is suspended in a modal box, the links must still
// read and answer heartbeats or they fall to the 60 s silence rule. The main
// window calls this from its event loop while the box is open. It polls the
// link sockets without the login step, then the modules' keep-alive steps
// (core/Loopsteps.h), and does nothing when the box was
// opened by a link's own message handler (polling that link again would
// deliver the message it is handling a second time), when no poll step is
// suspended, or when it is itself already running.
void MainLoopKeepAlive();
// True while MainLoopPoll is running (also while it waits in a modal box).
bool IsMainLoopPollRunning();

// A socket the main loop sleeps on between its steps: the next step has work
// once it is readable (`read`) or writable (`write`: a connect or queued
// bytes wait for room).
struct TLoopSocket {
    int socket;
    bool read;
    bool write;
    // Market data (price, depth, ticker links): what arrives while the screen
    // waits for its next frame may wait for that frame too.
    bool streams;

    bool operator==(const TLoopSocket&) const = default;
};
// The sockets of the open links and of the proxy tunnel.
std::vector<TLoopSocket> MainLoopSockets();
// Bytes a link took off its socket but has not delivered yet (TLS records
// that came together): the next step must not wait for the socket.
bool MainLoopHasBufferedInput();

// The data-change poll: the windows show what the steps before it changed.
inline constexpr const char* kDataChgStep = "PollDataChg";

namespace qm {

// Between the wakes for work (socket data, user input, a queued request) the
// main step still runs this often: the modules' own timers (heartbeats,
// time-outs, reconnects, all counted in seconds) need no finer look.
inline constexpr int kLoopTimerCheckMs = 50;

namespace testing {
// Empties every table (tests install their own recorders).
void ClearMainLoopSteps();
// Puts the steps of core, links and shell back into their tables (the
// session's install also sets the login's hooks, which tests set themselves);
// what they install on seams stays until `program` goes.
void RestoreMainLoopSteps(Installation& program);
} // namespace testing

} // namespace qm
