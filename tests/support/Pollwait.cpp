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
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

} // namespace qm::testsupport
