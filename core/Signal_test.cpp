/*
 * Tests the order, disconnection and lifetime rules of the signal by letting named listeners write
 * to a list. Each entry is the listener's name followed by the emitted value, so comparing the
 * list shows who was called, in what order and in which emission. Some tests change the
 * connections, or destroy the signal, from inside a listener.
 */
#include "core/Signal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Notice = qm::Signal<void(int value)>;

struct SignalTest : ::testing::Test {
    // A listener that records its name and the value it heard.
    Notice::Listener Recorder(const std::string& name)
    {
        // The name is captured by copy because the argument may be a temporary; heard is reached
        // through this, so the listener must not be called after the fixture is gone.
        return [this, name](int value) { heard.push_back(name + std::to_string(value)); };
    }

    Notice signal;
    std::vector<std::string> heard;
};

TEST_F(SignalTest, CallsByRankThenInConnectionOrder)
{
    signal.Connect(Recorder("late"), 1);
    signal.Connect(Recorder("first"), 0);
    signal.Connect(Recorder("second"), 0);
    signal.Connect(Recorder("later"), 1);
    signal.Emit(7);
    // The ranks were connected as 1, 0, 0, 1: the two of rank 0 move ahead of "late", and equal
    // ranks keep their order.
    EXPECT_EQ(heard, (std::vector<std::string>{"first7", "second7", "late7", "later7"}));
}

TEST_F(SignalTest, DisconnectRemovesOnlyThatListener)
{
    const qm::SignalToken a = signal.Connect(Recorder("a"));
    signal.Connect(Recorder("b"));
    signal.Disconnect(a);
    signal.Disconnect(a);     // twice: ignored
    signal.Disconnect(12345); // unknown: ignored
    signal.Emit(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"b1"}));
}

// An owner that keeps its token across a reset of the signal (the signal
// assigned a fresh one) must not disconnect whoever connected since.
TEST_F(SignalTest, AKeptTokenNeverDisconnectsAListenerOfAFreshSignal)
{
    const qm::SignalToken kept = signal.Connect(Recorder("old"));
    // The old entries go with the old signal, so the kept token matches nothing in the new one;
    // the program-wide count keeps "new" from getting the same number.
    signal = Notice();
    signal.Connect(Recorder("new"));
    signal.Disconnect(kept);
    signal.Emit(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"new1"}));
}

TEST_F(SignalTest, ReconnectReplacesOnlyItsOwnListener)
{
    qm::SignalToken own = 0;
    // The token is still 0, which no connection has, so this first call only connects.
    signal.Reconnect(own, Recorder("first"), 1);
    signal.Connect(Recorder("other"), 0);
    signal.Reconnect(own, Recorder("again"), 1);
    signal.Emit(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"other2", "again2"}));
}

TEST_F(SignalTest, ListenerMayDisconnectDuringEmission)
{
    struct Case {
        const char* name;
        int victim; // index of the listener the middle one disconnects
        std::vector<std::string> firstRound;
        std::vector<std::string> secondRound;
    };
    const Case cases[] = {
        {"itself", 1, {"a1", "b1", "c1"}, {"a2", "c2"}},
        {"a later one", 2, {"a1", "b1"}, {"a2", "b2"}},
        {"an earlier one", 0, {"a1", "b1", "c1"}, {"b2", "c2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Notice local;
        heard.clear();
        qm::SignalToken tokens[3] = {};
        tokens[0] = local.Connect(Recorder("a"));
        // The tokens are captured by reference because two of them are filled in only after this
        // lambda is made; the victim's index is copied.
        tokens[1] = local.Connect([&, victim = c.victim](int value) {
            heard.push_back("b" + std::to_string(value));
            local.Disconnect(tokens[victim]);
        });
        tokens[2] = local.Connect(Recorder("c"));
        local.Emit(1);
        // With victim 2, c is in the snapshot but its flag is already off when its turn comes;
        // with victim 0, a was called before it was disconnected.
        EXPECT_EQ(heard, c.firstRound);
        heard.clear();
        local.Emit(2);
        EXPECT_EQ(heard, c.secondRound);
    }
}

TEST_F(SignalTest, ListenerConnectedDuringEmissionHearsTheNextOne)
{
    signal.Connect([this](int value) {
        // Limited to the first value, or the second emission would connect yet another listener.
        if (value == 1)
            signal.Connect(Recorder("new"));
    });
    signal.Emit(1);
    EXPECT_TRUE(heard.empty());
    signal.Emit(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"new2"}));
}

TEST_F(SignalTest, ListenerMayDestroyTheSignal)
{
    auto owned = std::make_unique<Notice>();
    owned->Connect([&](int) { owned.reset(); });
    owned->Connect(Recorder("after"));
    owned->Emit(3);
    EXPECT_EQ(owned, nullptr);
    // Freeing the signal does not clear the flags of the entries the snapshot holds, so the second
    // listener is still called.
    EXPECT_EQ(heard, (std::vector<std::string>{"after3"}));
}

TEST(SignalSharedFlag, LaterListenersSeeWhatEarlierOnesSet)
{
    qm::Signal<void(bool& handled)> signal;
    bool seenByLater = false;
    signal.Connect([](bool& handled) { handled = true; });
    // Both have rank 0, so this one runs second; Emit passes the same reference on, which lets it
    // see the change.
    signal.Connect([&](bool& handled) { seenByLater = handled; });
    bool handled = false;
    signal.Emit(handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(seenByLater);
}

} // namespace
