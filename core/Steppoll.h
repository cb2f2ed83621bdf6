// One poll for the sockets of a main step. The step's owner polls every
// socket it knows at the start (the connected links, the DDE listener) in
// one call; a link or server in the step then takes what that poll found for
// its socket instead of polling it on its own, and one with nothing ready
// costs no call at all.
//
// What a socket showed is taken once: a second look in the same step asks
// the socket itself, as does every look at a socket the poll did not cover
// and every look outside such a step (the keep-alive polls under a box open
// their own empty scope; headless loops and tests open none). A socket that
// closes drops what the poll found, since its number may come back for
// another socket within the step.
#pragma once

#include <poll.h>

#include <optional>
#include <span>
#include <vector>

namespace qm::loop {

class StepPollScope {
  public:
    // Polls `sockets` for reading, writing and urgent data without waiting;
    // an empty list costs no call. A scope opened inside another hides it
    // until it closes.
    explicit StepPollScope(std::span<const int> sockets);
    ~StepPollScope();
    StepPollScope(const StepPollScope&) = delete;
    StepPollScope& operator=(const StepPollScope&) = delete;

  private:
    friend std::optional<short> TakeStepPollEvents(int socket);
    friend void ForgetStepPollEvents(int socket);

    StepPollScope* outer_;
    std::vector<pollfd> found_;
};

// The events the open scope's poll found on `socket` (0: none ready), once;
// none where no scope is open, its poll did not cover the socket or the
// events were taken before.
std::optional<short> TakeStepPollEvents(int socket);
// The socket is closed: the open scope forgets it.
void ForgetStepPollEvents(int socket);

} // namespace qm::loop
