/*
 * Checks the right bits, the general messages and the idle tracker, mostly through their visible
 * effects: debug lines, the log file and the seconds sent to the host. The idle tests run on a
 * fake clock that moves only when told to, so limits are tested to the second. Their fixture is
 * itself the installed host and collects what the tracker sends.
 */
#include "core/Commondata.h"
#include "core/Debuglines.h"

#include "core/Clock.h"
#include "core/Commonio.h"

#include "base/registry/Regtestdir.h"
#include "core/Rights.h"
#include "tests/support/Programstate.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(UserRightsTest, WordsMapToBitNumbers)
{
    // The rights are shared by the whole program, so they are saved here and put back at the end.
    TUserRights saved = UserRights;
    UserRights.Clear();
    // Bit b of word w is right bit w * 32 + b: 0x4 in word 0 is bit 2, 0x2 in word 3 is 97, and
    // the top bit of word 7 is 255.
    uint32_t words[8] = {0x4, 0, 0, 0x2, 0, 0, 0, 0x80000000};
    UserRights.SetWords(words, 8);
    struct Case {
        int bit;
        bool set;
    } cases[] = {{2, true}, {3, false}, {97, true}, {255, true}, {256, false}, {-1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(HasRight(c.bit), c.set) << c.bit;
    EXPECT_TRUE(HasRight(Right::Administrator));   // the administrator bit
    EXPECT_TRUE(HasRight(Right::TraderApiOrders)); // right bit 97
    uint32_t fewer[1] = {0};
    UserRights.SetWords(fewer, 1); // missing words stay as they were
    EXPECT_FALSE(HasRight(Right::Administrator));
    EXPECT_TRUE(HasRight(Right::TraderApiOrders));

    // Debug lines are kept only while they are shown, so this must come before DumpOptions.
    DebugLines().ShowDebug();
    DumpOptions();
    // Word 0 was cleared above, so bit 2 is missing; groups without a set bit print no line.
    EXPECT_EQ(DebugLines().Lines(), (std::vector<std::string>{"Options:", "97 ", "255 "}));
    DebugLines().HideDebug();
    UserRights = saved;
}

class GenMsgTest : public qm::testsupport::ProgramStateTest {
  protected:
    // Log lines are written only when a data folder is set.
    void SetUp() override { SetDataFolder(dir_); }
    void TearDown() override
    {
        FreeGenMsg();
        SetDataFolder("");
    }
    qm::testing::TempSettingsDir temp_;
    // Built from temp_, which must therefore be declared first.
    const std::string dir_ = temp_.Path();
};

TEST_F(GenMsgTest, MessagesAreCutKeptInOrderAndServerMessagesLogged)
{
    // Type 8 would also be logged, so the log is searched for this text at the end.
    AddGenMsg(1, 8, "before the list", 0, 0); // no list yet: nothing happens
    ASSERT_EQ(InitGenMsg(), 0);
    AddGenMsg(100, 1, std::string(100, 'm').c_str(), 2, 7);
    AddGenMsg(101, 8, "market closes early", 0, 0);
    AddGenMsg(102, 1, "", 0, 0);
    TGenMsgList* list = GenMsgList();
    ASSERT_EQ(list->Count(), 3);
    EXPECT_TRUE(list->IsStructureChanged());
    EXPECT_EQ(std::string(list->At(0)->text), std::string(79, 'm'));
    EXPECT_EQ(list->At(0)->value, 7);
    EXPECT_EQ(list->At(0)->flag, 2);
    EXPECT_EQ(std::string(list->At(1)->text), "market closes early");
    EXPECT_EQ(std::string(list->At(2)->text), "");
    // The 2000 equal records are all kept, which gives 3 + 2000 = 2003, past the first capacity of
    // 1000.
    for (int i = 0; i < 2000; ++i)
        AddGenMsg(200, 1, "many", 0, 0); // grows past its first capacity
    EXPECT_EQ(list->Count(), 2003);

    std::ifstream log(dir_ + "/quelmont_" + std::to_string(WeekDay(GetNow())) + ".log");
    std::string line, all;
    while (std::getline(log, line))
        all += line + "\n";
    EXPECT_NE(all.find("Server Msg: market closes early"), std::string::npos);
    EXPECT_EQ(all.find("before the list"), std::string::npos);
}

class IdleTimeTest : public qm::testsupport::ProgramStateTest, public TIdleHost {
  protected:
    void SendIdleTime(int32_t seconds) override { sent_.push_back(seconds); }
    bool CheckIdle() override { return checkIdle_; }
    int32_t IdleTimeMin() override { return 30; }
    void SetUp() override
    {
        // The host goes in before Start, which may already report; clearing sent_ afterwards lets
        // each test count from nothing.
        hostToken_ = IdleHost.Install(*this);
        idle_.Init();
        idle_.Start();
        sent_.clear();
    }
    qm::FakeClock clock_;
    // Declared after clock_, which it refers to, and so destroyed before it.
    qm::ScopedClock scoped_{clock_};
    TIdleTime idle_;
    std::vector<int32_t> sent_;
    bool checkIdle_ = true;
    // Declared last, so it is destroyed first, while the members the host methods use still exist.
    qm::SeamToken hostToken_;
};

TEST_F(IdleTimeTest, ActionAfterALongPauseReportsAtOnce)
{
    clock_.AdvanceSeconds(299);
    idle_.NoteAction();
    EXPECT_TRUE(sent_.empty());
    clock_.AdvanceSeconds(300);
    idle_.NoteAction();
    // The pause is counted from the action at 299 s and is exactly 300 s. The value sent is 0
    // because the new action has already become the last one.
    EXPECT_EQ(sent_, std::vector<int32_t>{0});
    EXPECT_FALSE(idle_.IsActionPending());
}

TEST_F(IdleTimeTest, PollReportsPendingActionsEveryInterval)
{
    idle_.Poll(); // the timer is due at first, but nothing is pending
    EXPECT_TRUE(sent_.empty());
    clock_.AdvanceSeconds(10);
    idle_.NoteAction();
    clock_.AdvanceSeconds(5);
    idle_.Poll();
    // Input came at 10 s and the poll at 15 s, hence 5. The next interval runs from this poll and
    // is due at 315 s, not at 314.
    EXPECT_EQ(sent_, std::vector<int32_t>{5});
    idle_.NoteAction();
    clock_.AdvanceSeconds(299);
    idle_.Poll();
    EXPECT_EQ(sent_.size(), 1u);
    clock_.AdvanceSeconds(1);
    idle_.Poll();
    EXPECT_EQ(sent_, (std::vector<int32_t>{5, 300}));
    idle_.NoteAction(); // 300 s after the last action: reported at once
    EXPECT_EQ(sent_, (std::vector<int32_t>{5, 300, 0}));
    idle_.Stop();
    clock_.AdvanceSeconds(1);
    // Only 1 s after the last action, so this reports nothing itself and leaves the action pending
    // for the poll.
    idle_.NoteAction();
    clock_.AdvanceSeconds(300);
    idle_.Poll(); // a stopped tracker reports nothing
    EXPECT_EQ(sent_.size(), 3u);
}

TEST_F(IdleTimeTest, IdleLimitIsReachedOncePerPeriod)
{
    clock_.AdvanceSeconds(30 * 60);
    // Exactly 1800 s is still within the limit; one second more passes it.
    EXPECT_FALSE(idle_.IsIdleLimitReached());
    clock_.AdvanceSeconds(1);
    EXPECT_TRUE(idle_.IsIdleLimitReached());
    EXPECT_FALSE(idle_.IsIdleLimitReached());
    idle_.Start();
    clock_.AdvanceSeconds(30 * 60 + 1);
    checkIdle_ = false;
    EXPECT_FALSE(idle_.IsIdleLimitReached());
    checkIdle_ = true;
    // A check made while the preference is off does not use up the period's single true answer.
    EXPECT_TRUE(idle_.IsIdleLimitReached());
}

TEST_F(IdleTimeTest, IdlePopupMakesTheNextActionReport)
{
    class PopupHost final : public qm::TCommonioHost {
      public:
        void QueuePopup(const std::string& text, const std::string& caption) override
        {
            popups.push_back(caption + ":" + text);
        }
        std::vector<std::string> popups;
    } host;
    qm::SeamToken commonioToken = qm::CommonioHost.Install(host);
    idle_.ShowIdle(true, "You will be logged out");
    EXPECT_EQ(host.popups, std::vector<std::string>{"IdleTime:You will be logged out"});
    clock_.AdvanceSeconds(5);
    idle_.NoteAction();
    // A pause of 5 s would not be reported by itself; the popup shown before makes it so.
    EXPECT_EQ(sent_, std::vector<int32_t>{0});
    idle_.ShowIdle(false, "");
    // Hiding the popup reports at once, without any new input.
    EXPECT_EQ(sent_.size(), 2u);
    commonioToken.Release();
}

} // namespace
