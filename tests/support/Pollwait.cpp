#include "tests/support/Pollwait.h"

#include <chrono>
#include <thread>

namespace qm::testsupport {

bool PollUntil(const std::function<bool()>& done, const std::function<void()>& step, int seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        step();
        // A millisecond between steps: a shorter pause spends most of a
        // waiting test's CPU in the polls themselves, which the sanitizer
        // trees and a machine running many test programs cannot spare.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace qm::testsupport
