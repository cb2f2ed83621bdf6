// The seam template: defaults without a consumer, install and removal in any
// order, removal while calls are in flight, the list of seams, and the report
// of a default reached once wired.
#include "base/seam/Seam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/seam/Installation.h"

namespace {

class Greeter {
  public:
    virtual ~Greeter() = default;
    virtual std::string Greet() { return "default"; }
};

class NamedGreeter : public Greeter {
  public:
    explicit NamedGreeter(std::string name) : name_(std::move(name)) {}
    std::string Greet() override { return name_; }

  private:
    std::string name_;
};

TEST(Seam, AnswersWithTheInstalledConsumerAndItsDefaultsOtherwise)
{
    qm::Seam<Greeter> seam("SeamTestAnswers");
    EXPECT_FALSE(seam.Installed());
    EXPECT_EQ(seam->Greet(), "default");
    NamedGreeter program("program");
    {
        qm::SeamToken token = seam.Install(program);
        EXPECT_TRUE(seam.Installed());
        EXPECT_EQ(seam->Greet(), "program");
    }
    EXPECT_FALSE(seam.Installed());
    EXPECT_EQ(seam->Greet(), "default");
}

// A test's recorder over the program's consumer hides it until the
// recorder's token goes; tokens may go in any order.
TEST(Seam, ALaterConsumerHidesTheEarlierUntilItsTokenGoes)
{
    qm::Seam<Greeter> seam("SeamTestStack");
    NamedGreeter first("first"), second("second");
    qm::SeamToken firstToken = seam.Install(first);
    qm::SeamToken secondToken = seam.Install(second);
    EXPECT_EQ(seam.ConsumerCount(), 2u);
    EXPECT_EQ(seam->Greet(), "second");
    firstToken.Release();
    EXPECT_EQ(seam->Greet(), "second");
    secondToken.Release();
    EXPECT_EQ(seam->Greet(), "default");
    secondToken.Release(); // a second release does nothing
    EXPECT_EQ(seam.ConsumerCount(), 0u);
}

TEST(Seam, AMovedTokenRemovesTheConsumerOnceFromItsNewPlace)
{
    qm::Seam<Greeter> seam("SeamTestMove");
    NamedGreeter program("program");
    qm::SeamToken kept;
    {
        qm::SeamToken token = seam.Install(program);
        kept = std::move(token);
    }
    EXPECT_EQ(seam->Greet(), "program");
    kept = qm::SeamToken();
    EXPECT_FALSE(seam.Installed());
}

// Another thread is inside the consumer's call when the GUI thread removes
// it: the removal returns only once that call has, so the owner may free the
// consumer right after.
TEST(Seam, AConsumerRemovedWhileAnotherThreadIsInsideItsCallOutlivesTheCall)
{
    struct HeldGreeter final : Greeter {
        std::string Greet() override
        {
            entered.count_down();
            proceed.wait();
            returned = true;
            return "held";
        }
        std::latch entered{1};
        std::latch proceed{1};
        std::atomic<bool> returned{false};
    };
    qm::Seam<Greeter> seam("SeamTestInFlight");
    HeldGreeter held;
    qm::SeamToken token = seam.Install(held);
    std::thread caller([&] { EXPECT_EQ(seam->Greet(), "held"); });
    held.entered.wait();
    std::atomic<bool> returnedBeforeRemoval{false};
    std::thread remover([&] {
        token.Release();
        returnedBeforeRemoval = held.returned.load();
    });
    // The consumer is off the seam once a new call reaches the defaults; the
    // held call is let go only then.
    while (seam.Installed())
        std::this_thread::yield();
    held.proceed.count_down();
    caller.join();
    remover.join();
    EXPECT_TRUE(returnedBeforeRemoval);
}

// Removing a consumer from inside its own call (a window closed by what the
// call set off) does not wait for that call, nor for the calls through the
// same seam further out on the thread: each consumer here removes itself and
// calls the seam again, reaching the one below.
TEST(Seam, AConsumerMayBeRemovedFromInsideItsOwnCall)
{
    struct SelfRemovingGreeter final : Greeter {
        SelfRemovingGreeter(std::string name, const qm::Seam<Greeter>* next)
            : name(std::move(name)), next(next)
        {
        }
        std::string Greet() override
        {
            ++calls;
            token.Release();
            return next ? name + "," + (*next)->Greet() : name;
        }
        std::string name;
        const qm::Seam<Greeter>* next;
        int calls = 0;
        qm::SeamToken token;
    };
    qm::Seam<Greeter> seam("SeamTestSelfRemoval");
    SelfRemovingGreeter bottom("bottom", nullptr), middle("middle", &seam), top("top", &seam);
    for (SelfRemovingGreeter* greeter : {&bottom, &middle, &top})
        greeter->token = seam.Install(*greeter);
    EXPECT_EQ(seam->Greet(), "top,middle,bottom");
    EXPECT_EQ(seam->Greet(), "default");
    EXPECT_EQ(top.calls + middle.calls + bottom.calls, 3);
}

// Threads that call without pause do not hold a removal up for ever, and no
// call reaches a consumer after its removal returned.
TEST(Seam, RemovalsEndWhileOtherThreadsCallWithoutPause)
{
    struct RetiredGreeter final : Greeter {
        std::string Greet() override
        {
            if (retired)
                calledAfterRemoval = true;
            return "current";
        }
        std::atomic<bool> retired{false};
        std::atomic<bool> calledAfterRemoval{false};
    };
    qm::Seam<Greeter> seam("SeamTestBusy");
    std::atomic<bool> stop{false};
    std::vector<std::thread> callers;
    for (int i = 0; i < 3; ++i)
        callers.emplace_back([&] {
            while (!stop)
                seam->Greet();
        });
    std::vector<std::unique_ptr<RetiredGreeter>> removed;
    for (int i = 0; i < 2000; ++i) {
        auto greeter = std::make_unique<RetiredGreeter>();
        qm::SeamToken token = seam.Install(*greeter);
        token.Release();
        greeter->retired = true;
        removed.push_back(std::move(greeter));
    }
    stop = true;
    for (std::thread& caller : callers)
        caller.join();
    for (const auto& greeter : removed)
        EXPECT_FALSE(greeter->calledAfterRemoval);
}

TEST(Seam, EverySeamIsListedByNameWhileItLives)
{
    const auto listed = [](const char* name) { return qm::FindSeam(name) != nullptr; };
    {
        qm::Seam<Greeter> seam("SeamTestListed", qm::SeamNeed::Optional);
        ASSERT_TRUE(listed("SeamTestListed"));
        EXPECT_EQ(qm::FindSeam("SeamTestListed")->Need(), qm::SeamNeed::Optional);
        const auto seams = qm::Seams();
        EXPECT_NE(std::find(seams.begin(), seams.end(), &seam), seams.end());
    }
    EXPECT_FALSE(listed("SeamTestListed"));
}

// Only once the program is wired, only for a seam it must install, and
// only the first time: the report names the seam.
TEST(Seam, ADefaultReachedOnceWiredIsReportedOnceWithTheSeamsName)
{
    qm::Seam<Greeter> required("SeamTestRequired");
    qm::Seam<Greeter> optional("SeamTestOptional", qm::SeamNeed::Optional);
    required->Greet(); // not wired yet: unit tests call defaults freely
    testing::internal::CaptureStderr();
    std::vector<std::string> reached;
    {
        qm::SeamsWired wired;
        required->Greet();
        required->Greet();
        optional->Greet();
        reached = qm::SeamDefaultsReached();
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reached, std::vector<std::string>{"SeamTestRequired"});
#ifndef NDEBUG
    EXPECT_NE(printed.find("SeamTestRequired"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("SeamTestRequired"), printed.rfind("SeamTestRequired")) << printed;
#endif
    EXPECT_EQ(printed.find("SeamTestOptional"), std::string::npos) << printed;
}

struct Counter {
    std::vector<std::pair<int, int>> listeners;
    int Connect(int listener, int rank)
    {
        listeners.emplace_back(listener, rank);
        return listener;
    }
    void Disconnect(int token)
    {
        std::erase_if(listeners, [token](const auto& entry) { return entry.first == token; });
    }
};

TEST(Installation, UndoesEverythingNewestFirstWhenItGoes)
{
    qm::Seam<Greeter> seam("SeamTestInstallation");
    Counter signal;
    std::vector<std::string> undone;
    {
        qm::Installation program;
        program.OnUninstall([&] { undone.push_back("first"); });
        program.Install<NamedGreeter>(seam, "owned");
        program.Connect(signal, 7, 2);
        program.OnUninstall([&] { undone.push_back("last:" + seam->Greet()); });
        EXPECT_EQ(seam->Greet(), "owned");
        EXPECT_EQ(signal.listeners.size(), 1u);
    }
    EXPECT_EQ(undone, (std::vector<std::string>{"last:owned", "first"}));
    EXPECT_FALSE(seam.Installed());
    EXPECT_TRUE(signal.listeners.empty());
}

TEST(Installation, ACompletedInstallationCountsAsWiredUntilItGoes)
{
    qm::Seam<Greeter> seam("SeamTestWiredBy");
    testing::internal::CaptureStderr();
    {
        qm::Installation program;
        seam->Greet();
        const auto reached = qm::SeamDefaultsReached();
        EXPECT_EQ(std::find(reached.begin(), reached.end(), "SeamTestWiredBy"), reached.end());
        program.Complete();
        seam->Greet();
        EXPECT_EQ(qm::SeamDefaultsReached(), std::vector<std::string>{"SeamTestWiredBy"});
    }
    testing::internal::GetCapturedStderr();
}

} // namespace
