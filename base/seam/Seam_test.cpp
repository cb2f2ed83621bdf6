// The seam template: defaults without a consumer, install and removal in any
// order, the list of seams, and the report of a default reached once wired.
#include "base/seam/Seam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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
        auto& greeter = program.Install<NamedGreeter>(seam, "owned");
        program.Connect(signal, 7, 2);
        program.OnUninstall([&] { undone.push_back("last:" + seam->Greet()); });
        EXPECT_EQ(&*seam, &greeter);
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
