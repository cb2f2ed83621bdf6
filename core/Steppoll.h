// One poll for the sockets of a main step. The step's owner polls every
// socket it knows at the start (the connected links, the DDE listener) in
// one call and hands each holder what the poll found for its socket; the
// holder takes it once instead of polling on its own, and one with nothing
// ready costs no call at all.
//
// A holder drops what it was handed when its socket closes (the number may
// come back for another socket within the step) and the owner takes back
// whatever is left when the step ends or is suspended (the keep-alive polls
// under a box look at the sockets themselves). Every look without a hand-out
// asks the socket itself: links on other threads, headless loops and tests.
#pragma once

#include <poll.h>

#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace qm::loop {

// Polls `sockets` for reading, writing and urgent data without waiting: what
// each showed, in the order given (0: nothing ready). Empty where the poll
// failed, so that each socket asks itself; an empty list costs no call.
std::vector<short> PollOnce(std::span<const int> sockets);

// What the step's poll found for one socket, taken once.
class PolledEvents {
  public:
    void Give(short events) { events_ = events; }
    std::optional<short> Take() { return std::exchange(events_, std::nullopt); }
    void Forget() { events_.reset(); }

  private:
    std::optional<short> events_;
};

} // namespace qm::loop
