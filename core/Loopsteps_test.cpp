#include "core/Loopsteps.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// A box opened inside a step polls again: the nested call is passed over,
// and a call that threw leaves the step free to run at the next poll.
TEST(OutermostOnly, ANestedCallIsPassedOverAndAThrowingCallEndsToo)
{
    qm::Installation program;
    int calls = 0;
    bool nest = true;
    bool fail = false;
    std::function<void()> step;
    step = qm::loop::OutermostOnly(program, [&] {
        ++calls;
        if (nest) {
            nest = false;
            step(); // the nested loop's poll
        }
        if (fail)
            throw std::runtime_error("step failed");
    });
    step();
    EXPECT_EQ(calls, 1);

    fail = true;
    EXPECT_THROW(step(), std::runtime_error);
    fail = false;
    step();
    EXPECT_EQ(calls, 3);
}

} // namespace
