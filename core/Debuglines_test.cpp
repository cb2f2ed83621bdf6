#include "core/Debuglines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

struct RecordingSink final : TDebugLineSink {
    void Line(const std::string& line) override { seen.push_back(line); }
    std::vector<std::string> seen;
};

TEST(DebugLinesTest, KeepsTenThousandLinesOnlyWhileShown)
{
    TDebugLines debug;
    RecordingSink sink;
    const qm::SeamToken token = debug.InstallSink(sink);
    debug.AddLine("hidden");
    EXPECT_TRUE(debug.Lines().empty());
    debug.ShowDebug();
    for (size_t i = 0; i <= TDebugLines::kMaxLines; ++i)
        debug.AddLine("line " + std::to_string(i));
    std::vector<std::string> lines = debug.Lines();
    ASSERT_EQ(lines.size(), TDebugLines::kMaxLines);
    EXPECT_EQ(lines.front(), "line 1");
    EXPECT_EQ(sink.seen.size(), TDebugLines::kMaxLines + 1);
    debug.HideDebug();
    debug.ShowDebug(); // opened again: starts empty
    EXPECT_TRUE(debug.Lines().empty());
}

// A worker is inside the sink when the window removes it on another
// thread: the removal returns only once the worker's call has, so the
// window may free the sink right after.
TEST(DebugLinesTest, RemovingTheSinkWaitsForALineAWorkerIsHandingToIt)
{
    struct HeldSink final : TDebugLineSink {
        void Line(const std::string& line) override
        {
            ++calls;
            if (line != "worker")
                return;
            entered = true;
            while (!go)
                std::this_thread::yield();
            removedDuringCall = removed->load();
        }
        std::atomic<int> calls{0};
        std::atomic<bool> entered{false};
        std::atomic<bool> go{false};
        std::atomic<bool> removedDuringCall{false};
        const std::atomic<bool>* removed = nullptr;
    };
    const auto waitFor = [](const auto& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        return done();
    };

    TDebugLines debug;
    debug.ShowDebug();
    HeldSink sink;
    std::atomic<bool> removed{false};
    sink.removed = &removed;
    qm::SeamToken token = debug.InstallSink(sink);
    std::thread worker([&] { debug.AddLine("worker"); });
    ASSERT_TRUE(waitFor([&] { return sink.entered.load(); }));
    std::thread remover([&] {
        token.Release();
        removed = true;
    });
    // The sink is off the seam once a line added here no longer reaches it.
    EXPECT_TRUE(waitFor([&] {
        const int before = sink.calls;
        debug.AddLine("probe");
        return sink.calls == before;
    }));
    std::this_thread::yield();
    sink.go = true;
    worker.join();
    remover.join();
    EXPECT_FALSE(sink.removedDuringCall);
    EXPECT_TRUE(removed);
}

// The GUI thread removing the sink from inside the sink's own call (the
// window deleted by what the line set off) does not wait for itself.
TEST(DebugLinesTest, TheSinkMayBeRemovedFromInsideItsOwnCall)
{
    struct SelfRemovingSink final : TDebugLineSink {
        void Line(const std::string&) override
        {
            ++calls;
            token.Release();
        }
        int calls = 0;
        qm::SeamToken token;
    };
    TDebugLines debug;
    debug.ShowDebug();
    SelfRemovingSink sink;
    sink.token = debug.InstallSink(sink);
    debug.AddLine("first");
    debug.AddLine("second");
    EXPECT_EQ(sink.calls, 1);
    EXPECT_EQ(debug.Lines(), (std::vector<std::string>{"first", "second"}));
}

} // namespace
