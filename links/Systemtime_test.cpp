// The server clock offset and the "PC's Time" question.
#include "links/Systemtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Commondata.h"
#include "core/Options.h"
#include "core/Rights.h"

namespace {

// Records the questions and notes; answers with `answer`.
struct TFakeServerTimeHost : TServerTimeHost {
    bool BusinessDateHandled() override { return dateHandled; }
    int32_t Ask(const std::string& text, const std::string& caption, const std::string& first,
                const std::string& second) override
    {
        // The caption comes first, so one comparison checks all four texts and their places.
        questions.push_back(caption + "|" + text + "|" + first + "|" + second);
        return answer;
    }
    void Inform(const std::string& text, const std::string& caption) override
    {
        notes.push_back(caption + "|" + text);
    }

    bool dateHandled = true;
    // Not kIdYes, so by default Check stops after the question and Inform is not called.
    int32_t answer = 7;
    std::vector<std::string> questions;
    std::vector<std::string> notes;
};

// Each test starts with the right and the option on and the fake host installed, so a raised
// warning leads to a question unless the test takes one of the conditions away.
class ServerTime : public ::testing::Test {
  protected:
    qm::SeamToken serverTimeToken_;
    void SetUp() override
    {
        UserRights.Clear();
        SetRight(Right::SystemTimeAlert, true);
        WindowOptions.EnableAlertSystemTime = true;
        serverTimeToken_ = ServerTimeHost.Install(host);
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, host before token, so the host has to be
        // uninstalled here while it still exists.
        serverTimeToken_.Release();
        UserRights.Clear();
        WindowOptions = {};
    }

    TFakeServerTimeHost host;
    TServerClock clock;
};

TEST_F(ServerTime, MoreThanFiveSecondsEitherWayRaisesTheWarning)
{
    // The limit itself is allowed: 1000 - 995 = 5 raises nothing, 1000 - 994 = 6 does.
    const struct {
        int64_t local;
        int32_t server;
        int32_t offset;
        bool raised;
    } cases[] = {
        {1000, 995, 5, false},  {1000, 994, 6, true}, {1000, 1005, -5, false},
        {1000, 1006, -6, true}, {0, 994, 0, false},   {1000, 0, 0, false}, // no clock: nothing changes
    };
    for (const auto& c : cases) {
        // A small offset does not lower a raised warning and a zero time changes nothing, so a
        // reused clock would carry the previous case's result along.
        clock = {};
        clock.SetOffset(c.local, c.server);
        EXPECT_EQ(clock.Offset(), c.offset) << c.local << " " << c.server;
        EXPECT_EQ(clock.WarningRaised(), c.raised) << c.local << " " << c.server;
    }
}

TEST_F(ServerTime, TheQuestionIsAskedOnceAndNeverSetsTheClock)
{
    clock.SetOffset(1000, 994);
    clock.Check();
    ASSERT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(
        host.questions[0],
        "PC's Time|Your PC's time difference to the server is +6 seconds!|Adjust your PC's time|Ignore");
    EXPECT_TRUE(host.notes.empty()); // "Ignore"
    // The first Check lowered the flag before asking, so this one returns without a question.
    clock.Check();
    EXPECT_EQ(host.questions.size(), 1u);

    host.answer = 6;
    // A new login measurement raises the warning again: 1000 - 1010 = -10, printed with its sign.
    clock.SetOffset(1000, 1010);
    clock.Check();
    ASSERT_EQ(host.questions.size(), 2u);
    EXPECT_NE(host.questions[1].find("is -10 seconds!"), std::string::npos);
    ASSERT_EQ(host.notes.size(), 1u);
    EXPECT_NE(host.notes[0].find("timedatectl"), std::string::npos) << host.notes[0];
    EXPECT_EQ(clock.Offset(), -10); // the clock was not touched, so the offset stands
}

TEST_F(ServerTime, TheWarningIsDroppedWithoutTheOptionOrRightAndWaitsForTheBusinessDate)
{
    WindowOptions.EnableAlertSystemTime = false;
    clock.SetOffset(1000, 994);
    // The flag is lowered before the option is looked at, so the warning is dropped and not kept
    // for later.
    clock.Check();
    EXPECT_FALSE(clock.WarningRaised());
    EXPECT_TRUE(host.questions.empty());

    WindowOptions.EnableAlertSystemTime = true;
    SetRight(Right::SystemTimeAlert, false);
    // The earlier warning is gone, so the missing right needs a fresh one to be tested against.
    clock.SetOffset(1000, 994);
    clock.Check();
    EXPECT_FALSE(clock.WarningRaised());
    EXPECT_TRUE(host.questions.empty());

    // With the business-date option the question waits for the date.
    SetRight(Right::SystemTimeAlert, true);
    SetRight(Right::BusinessDate, true);
    // Check now returns ahead of the line that lowers the flag, which is why the warning survives.
    host.dateHandled = false;
    clock.SetOffset(1000, 994);
    clock.Check();
    EXPECT_TRUE(clock.WarningRaised());
    EXPECT_TRUE(host.questions.empty());
    host.dateHandled = true;
    // No new offset is set: the question comes from the warning that was kept waiting.
    clock.Check();
    EXPECT_EQ(host.questions.size(), 1u);
}

} // namespace
