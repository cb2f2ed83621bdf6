// Waiting in the integration tests: poll the terminal's side and the
// broker's until something holds, bounded in real time so that a hang fails
// the test instead of stopping it.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace qm::testing {

// Room for a loaded two-core machine running the sanitizer build.
constexpr std::chrono::seconds kPollWaitLimit{30};

// Calls `poll` until `done` holds; false when the limit passed first.
inline bool PollUntil(const std::function<void()>& poll, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + kPollWaitLimit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace qm::testing
