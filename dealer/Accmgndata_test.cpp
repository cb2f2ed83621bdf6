/*
 * Drives the margin account code through program-wide lists such as AccMgnList, AEMgnList and
 * MgnCallAccList, and checks what comes out: requests on the margin link, alert lines, pop-ups,
 * message boxes, sounds and window refreshes. The fixture installs itself and its recorders as the
 * hosts of these outputs in SetUp and takes them out in TearDown, because the lists, rights and
 * options would otherwise leak into the next test. Time comes from a fake clock, so rotations and
 * sleep intervals pass without waiting. A typical test grants rights, feeds records, advances the
 * clock and compares the recorded strings.
 */
#include "dealer/Accmgndata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Msgdata.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Wiretags.h"
#include "dealer/Cutmargin.h"
#include "dealer/Install.h"
#include "dealer/Marginoptions.h"
#include "links/Clicall.h"
#include "links/Mcclink.h"
#include "links/Replymsg.h"
#include "links/Tcctestkit.h"
#include "services/Sessionlists.h"
#include "session/Dealerlogin.h"
#include "tests/support/Programstate.h"

namespace {

// "5004 A1 0": the id, the account or AE and the flag of each request.
class RecordingMccLink : public TMccLink {
  public:
    std::vector<std::string> sent;

  protected:
    // Turns an outgoing request into one comparable string and returns 0, so the sender sees
    // success.
    int32_t Transmit(uint16_t id, uint8_t, const void* payload, int32_t length) override
    {
        const TMsgData body(payload, static_cast<uint32_t>(length));
        // One byte more than the 16 that are read, so a key filling all 16 is still terminated
        // when it is joined into the string.
        char key[17] = {};
        // Starts at -1, which differs from the flags 0 and 1 that the tests expect, so a flag left
        // unread stands out in the recorded string.
        int8_t flag = -1;
        // AE requests carry their key under another tag than account requests, so the tag has to
        // follow the message id.
        body.GetBytes(id == kMsgMgnAEMargin ? 98 : 3, key, 16);
        body.GetNthInt8(tag::Flag, 0, &flag);
        sent.push_back(std::to_string(id) + " " + key + " " + std::to_string(flag));
        return 0;
    }
};

// Builds a record whose unnamed fields are all zero. Tests vary the account, level, loan ratio and
// control level; the money stays fixed so that the expected alert texts can be spelled out.
TAccMgnData Margin(const char* account, double level, double loanRatio = 0, int8_t ctrlLevel = 0)
{
    TAccMgnData r{};
    // Copies at most 16 characters and relies on the zeroed record for the terminator of shorter
    // names.
    std::memcpy(r.AccNo, account, strnlen(account, 16));
    r.MarginLevel = level;
    r.LoanRatio = loanRatio;
    // These three figures explain the amounts in the expected alerts: 150000 - 100000 gives "Call
    // 50000.00", and the cash of 20000 appears negated as "Loan -20000.00".
    r.ProjOvnMargin = 150000;
    r.TotalEquity = 100000;
    r.TotalCash = 20000;
    std::memcpy(r.BaseCcy, "HKD", 3);
    r.ControlLevel = ctrlLevel;
    return r;
}

// Records the pop-ups ("caption|text") and the boxes, which get `answer`.
class AccMgnIoHost final : public qm::TCommonioHost {
  public:
    void QueuePopup(const std::string& text, const std::string& caption) override
    {
        popups.push_back(caption + "|" + text);
    }
    int MessageBox(const std::string& text, const std::string&, int) override
    {
        boxes.push_back(text);
        return answer;
    }
    std::vector<std::string> popups;
    std::vector<std::string> boxes;
    int answer = 0;
};

// The fixture is itself the host for alert lines, call windows and sounds, so these outputs land
// in its own vectors and a test can read them directly.
class AccMgnTest : public qm::testsupport::ProgramStateTest,
                   public TMarginAlertLists,
                   public TMarginCallWindows,
                   public TReplyMsgHost {
  protected:
    qm::SeamToken soundsToken_;
    void PlaySound(TSoundIndex sound) override
    {
        // Level 1 becomes 0, level 2 becomes 1 and any other sound -2. That keeps -1 free for "no
        // sound" in the tables of expected results.
        sounds_.push_back(sound == sndMgnAlert1 ? 0 : sound == sndMgnAlert2 ? 1 : -2);
    }
    qm::SeamToken commonioToken_;
    qm::SeamToken alertListsToken_;
    qm::SeamToken callWindowsToken_;
    void AddAlert(int64_t, const char* text) override { lines_.push_back(text); }
    void ShowList(int list, int32_t kind) override
    {
        windows_.push_back(std::to_string(list) + "/" + std::to_string(kind));
    }
    // Resets the shared state before the lists are created and the hosts installed, so a test
    // starts without rights and with default options whatever ran before it.
    void SetUp() override
    {
        UserRights.Clear();
        MarginAlert = {};
        MachineOptions = {};
        // A failed init ends SetUp here, before the link and the hosts are installed.
        ASSERT_EQ(AccMgnInit(), 0);
        MccLink = &link_;
        Alerts.MgnAlertSound1 = true;
        Alerts.MgnAlertSound2 = true;
        soundsToken_ = ReplyMsgHost.Install(*this);
        alertListsToken_ = MarginAlertLists.Install(*this);
        callWindowsToken_ = MarginCallWindows.Install(*this);
        commonioToken_ = qm::CommonioHost.Install(io_);
    }
    void TearDown() override
    {
        // Tokens are released in the reverse order of their installation, while the fixture they
        // point to is still alive.
        commonioToken_.Release();
        callWindowsToken_.Release();
        alertListsToken_.Release();
        soundsToken_.Release();
        Alerts = {};
        // link_ is a member and dies with the fixture, so the global pointer must not outlive this
        // point.
        MccLink = nullptr;
        AccMgnFree();
        UserRights.Clear();
        MarginAlert = {};
        MachineOptions = {};
    }
    // Hands over the requests and leaves the log empty, so the next check sees just what was sent
    // since this call.
    std::vector<std::string> TakeSent() { return std::exchange(link_.sent, {}); }
    // Returns void because ASSERT_EQ needs that. A failed assertion leaves this helper, not the
    // test that called it.
    static void AddAccounts(std::initializer_list<const char*> accounts)
    {
        for (const char* account : accounts)
            ASSERT_EQ(AccMgnList->AddRecord(Margin(account, 1.0)), 0);
    }

    // Moves only through AdvanceSeconds here. It must stay declared before scoped_, which is built
    // from a reference to it, as members are constructed in declaration order.
    qm::FakeClock clock_{1767225600};
    qm::ScopedClock scoped_{clock_};
    TMarginRounds rounds_;
    RecordingMccLink link_;
    std::vector<std::string> lines_;
    std::vector<int> sounds_;
    AccMgnIoHost io_;
    std::vector<std::string> windows_;
};

TEST_F(AccMgnTest, RotationAsksOneAccountASecondEachInTurn)
{
    rounds_.RequestNextAccount(); // an empty list asks nothing, and the timer stays due
    EXPECT_TRUE(TakeSent().empty());
    AddAccounts({"A1", "A2", "A3"});
    std::vector<std::string> asked;
    // Seven seconds over three accounts wrap round twice, which is why the expected list ends with
    // A1 again.
    for (int second = 0; second < 7; ++second) {
        rounds_.RequestNextAccount();
        rounds_.RequestNextAccount(); // a second call in the same second asks nothing
        for (const std::string& s : TakeSent())
            asked.push_back(s);
        clock_.AdvanceSeconds(1);
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"5004 A1 0", "5004 A2 0", "5004 A3 0", "5004 A1 0",
                                               "5004 A2 0", "5004 A3 0", "5004 A1 0"}));
}

TEST_F(AccMgnTest, AERotationAndMarginCallListsEachAskOnceASecond)
{
    TAEMgnData ae{};
    std::memcpy(ae.AENo, "AE01", 4);
    ASSERT_EQ(AEMgnList->AddRecord(ae), 0);
    SetRight(Right::MarginCallList, true);
    SetRight(Right::LoanCallMvList, true);
    // Serves as both the call amounts and the levels, since this test looks at the requests and
    // not at the figures.
    const float f[2] = {1, 2};
    MgnCallListLoad(1, "C1,C2", f, f, 2);
    MgnCallListLoad(3, "L1", f, f, 1);
    TakeSent(); // the unknown rows were asked for at once
    // A second yields three requests: one AE and one from each loaded list. The list with C1 and
    // C2 alternates, the one with just L1 repeats it, and the second margin call request in the
    // same second adds nothing.
    for (int second = 0; second < 2; ++second) {
        rounds_.RequestNextAE();
        rounds_.RequestNextMarginCall();
        rounds_.RequestNextMarginCall();
        clock_.AdvanceSeconds(1);
    }
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"5007 AE01 0", "5004 C1 0", "5004 L1 0", "5007 AE01 0",
                                                    "5004 C2 0", "5004 L1 0"}));
}

TEST_F(AccMgnTest, AlertsChooseTheLevelAndFormatTheirText)
{
    struct Case {
        const char* name;
        double level;
        double loan;
        int8_t ctrl;
        bool currentCallRight;
        const char* line; // "" for no alert
        const char* popup;
        int sound;
    };
    // The levels sit on and around the default thresholds. 0.51 stays silent, 0.50 triggers the
    // low alert and 0.30 the extreme one, so a value equal to its threshold already counts.
    const Case cases[] = {
        {"above both levels", 0.51, 0, 0, false, "", "", -1},
        {"exactly the low level", 0.50, 0, 0, false, "[A1] M<50.00% (Call 50000.00 HKD)",
         "Watchdog|* Low Margin Alert *: [A1] M<50.00% (Call 50000.00 HKD)", 0},
        {"exactly the extreme level", 0.30, 0, 0, false, "[A1] M<30.00% (Call 50000.00 HKD)",
         "Watchdog|* Extreme Low Margin Alert *: [A1] M<30.00% (Call 50000.00 HKD)", 1},
        {"margin and loan", 0.25, 1.2, 0, false,
         "[A1] M<25.00% (Call 50000.00 HKD) L>120.00% (Loan -20000.00 HKD)",
         "Watchdog|* Extreme Low Margin Alert *: [A1] M<25.00% (Call 50000.00 HKD) L>120.00% (Loan -20000.00 "
         "HKD)",
         1},
        // Both entries alert at the same loan level: the first one keeps it.
        {"loan only", 0.9, 1.0, 0, false, "[A1] L>100.00% (Loan -20000.00 HKD)",
         "Watchdog|* Low Margin Alert *: [A1] L>100.00% (Loan -20000.00 HKD)", 0},
        {"current call right", 0.45, 0, 0, true, "[A1] M<45.00% (Current Call 50000.00 HKD)",
         "Watchdog|* Low Margin Alert *: [A1] M<45.00% (Current Call 50000.00 HKD)", 0},
        {"frozen never pops up", 0.45, 0, 3, false, "[A1Account Frozen] M<45.00% (Call 50000.00 HKD)", "",
         -1},
        {"no value is below every level", -9999999999.0, 0, 0, false,
         "[A1] M<-999999999900.00% (Call 50000.00 HKD)",
         "Watchdog|* Extreme Low Margin Alert *: [A1] M<-999999999900.00% (Call 50000.00 HKD)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rights are cleared for each case, or the ProjectedMargins right of one case would turn
        // "Call" into "Current Call" in the cases after it.
        UserRights.Clear();
        SetRight(Right::MarginAlert, true);
        SetRight(Right::LoanAlert, true);
        if (c.currentCallRight)
            SetRight(Right::ProjectedMargins, true);
        (void)MgnAlertedList->ClearList();
        // The recorders are emptied together with the alerted list. Without that, A1 would still
        // be in its sleep interval from the case before and would not pop up again.
        lines_.clear();
        io_.popups.clear();
        sounds_.clear();
        MarginAlertCheck(Margin("A1", c.level, c.loan, c.ctrl));
        // An empty recorder is mapped to the table's marks for silence: "" for the texts and -1
        // for the sound.
        EXPECT_EQ(lines_.empty() ? "" : lines_[0], c.line);
        EXPECT_EQ(io_.popups.empty() ? "" : io_.popups[0], c.popup);
        EXPECT_EQ(sounds_.empty() ? -1 : sounds_[0], c.sound);
    }
}

TEST_F(AccMgnTest, AlertsFollowTheUsersOptions)
{
    SetRight(Right::MarginAlert, true);
    MarginAlert.Level1 = 0.6;
    MarginAlert.PopupMessage1 = "Watch A";
    MarginAlert.Enabled2 = false; // 0.25 now alerts with the low level
    // Turning the pop-up off leaves the listed line and the sound in place, as the checks below
    // expect.
    MarginAlert.ShowPopup1 = false;
    MarginAlert.SleepInterval = 10;
    MarginAlertCheck(Margin("A1", 0.55));
    MarginAlertCheck(Margin("A2", 0.25));
    EXPECT_EQ(lines_, (std::vector<std::string>{"[A1] M<55.00% (Call 50000.00 HKD)",
                                                "[A2] M<25.00% (Call 50000.00 HKD)"}));
    EXPECT_TRUE(io_.popups.empty());
    EXPECT_EQ(sounds_, (std::vector<int>{0, 0}));

    MarginAlert.ShowPopup1 = true;
    // Exactly the SleepInterval of 10 set above, so A1 may pop up again now that pop-ups are back
    // on.
    clock_.AdvanceSeconds(10);
    MarginAlertCheck(Margin("A1", 0.55));
    EXPECT_EQ(io_.popups, std::vector<std::string>{"Watchdog|Watch A: [A1] M<55.00% (Call 50000.00 HKD)"});
}

TEST_F(AccMgnTest, AlertsNeedARightAndEachPartItsOwn)
{
    // Level 0.2 and loan ratio 2.0 would each alert, but the user holds no alert right yet.
    MarginAlertCheck(Margin("A1", 0.2, 2.0));
    EXPECT_TRUE(lines_.empty());
    SetRight(Right::LoanAlert, true); // loan alerts only: the margin part is left out
    MarginAlertCheck(Margin("A1", 0.2, 2.0));
    EXPECT_EQ(lines_, std::vector<std::string>{"[A1] L>200.00% (Loan -20000.00 HKD)"});
}

TEST_F(AccMgnTest, AnAccountPopsUpOncePerSleepIntervalButIsListedEveryTime)
{
    SetRight(Right::MarginAlert, true);
    MarginAlertCheck(Margin("A1", 0.45));
    // One second short of the default interval of 300: the second alert is listed but neither pops
    // up nor sounds.
    clock_.AdvanceSeconds(299);
    MarginAlertCheck(Margin("A1", 0.45));
    EXPECT_EQ(lines_.size(), 2u);
    EXPECT_EQ(io_.popups.size(), 1u);
    EXPECT_EQ(sounds_.size(), 1u);
    // Completes the 300 seconds, and the third alert pops up again.
    clock_.AdvanceSeconds(1);
    MarginAlertCheck(Margin("A1", 0.45));
    EXPECT_EQ(io_.popups.size(), 2u);
    EXPECT_EQ(sounds_.size(), 2u);
}

TEST_F(AccMgnTest, AlertedAccountsExpireAndARecheckAsksForTheMarginAgain)
{
    SetRight(Right::MarginAlert, true);
    MarginAlertCheck(Margin("A1", 0.45));
    MarginAlertCheck(Margin("A2", 0.45));
    // A recheck at 400 seconds outlasts the normal interval of 300, so A2 has to stay in the list
    // after A1 has gone.
    SetAlertedRecheck("A2", 400);
    SetAlertedRecheck("A9", 5); // not alerted: nothing
    clock_.AdvanceSeconds(300);
    // The timers are expired before the alerted list is processed, here and in the second round
    // below.
    rounds_.ExpireTimers();
    rounds_.AlertedExpiry();
    EXPECT_TRUE(TakeSent().empty());
    ASSERT_EQ(MgnAlertedList->Count(), 1); // A1 left once its interval was over
    EXPECT_STREQ(MgnAlertedList->At(0)->AccNo, "A2");
    // 300 + 101 = 401 seconds, just past the recheck of A2. The request carries flag 1, where the
    // rotation sends 0, and the account then leaves the list.
    clock_.AdvanceSeconds(101);
    rounds_.ExpireTimers();
    rounds_.AlertedExpiry();
    EXPECT_EQ(TakeSent(), std::vector<std::string>{"5004 A2 1"});
    EXPECT_EQ(MgnAlertedList->Count(), 0);
}

TEST_F(AccMgnTest, MarginCallListsFillByKindAndRight)
{
    // LoanCallMvList is left out on purpose: the load of kind 3 below must fail even for an
    // administrator.
    SetRight(Right::Administrator, true);
    SetRight(Right::MarginCallList, true);
    const float calls[3] = {50000, 20000, 1000};
    const float levels[3] = {0.4f, 0.3f, 0.2f};
    EXPECT_EQ(MgnCallListLoad(3, "L1", calls, levels, 1), -1); // no right 115.3: dropped whole
    EXPECT_EQ(MgnCallAccList[2]->Count(), 0);

    // Puts A2 in the account list first, so its row can take its margin from there while A1 and A3
    // have to be requested.
    AddAccounts({"A2"});
    // The comma-separated accounts pair up by position with the two arrays: A2 is second and gets
    // 20000 and 0.3.
    EXPECT_EQ(MgnCallListLoad(1, "A1,A2,A3", calls, levels, 3), 0);
    ASSERT_EQ(MgnCallAccList[0]->Count(), 3);
    EXPECT_STREQ(MgnCallAccList[0]->At(1)->AccNo, "A2");
    EXPECT_DOUBLE_EQ(MgnCallAccList[0]->At(1)->Figure1, 20000);
    // Compared as float because 0.3f widened to double is not the double 0.3.
    EXPECT_FLOAT_EQ(static_cast<float>(MgnCallAccList[0]->At(1)->Figure2), 0.3f);
    EXPECT_DOUBLE_EQ(MgnCallAccList[0]->At(1)->Margin.MarginLevel, 1.0); // from the account list
    // Rows nobody knows are asked for at once.
    EXPECT_EQ(TakeSent(), (std::vector<std::string>{"5004 A1 0", "5004 A3 0"}));

    // A1 now has a margin level of 0.35 in its row although it is not in the account list. The
    // reload below relies on that to find a known row.
    MgnCallUpdateAcc(Margin("A1", 0.35));
    EXPECT_EQ(MgnCallHasAcc("A1"), 0);
    EXPECT_EQ(MgnCallHasAcc("A9"), -1);

    // Kind 2 replaces list 0; a row known from the list before keeps its figures.
    rounds_.ListLoaded(MgnCallListLoad(2, "A1", calls, levels, 1));
    ASSERT_EQ(MgnCallAccList[0]->Count(), 1);
    EXPECT_DOUBLE_EQ(MgnCallAccList[0]->At(0)->Margin.MarginLevel, 0.35);
    EXPECT_TRUE(TakeSent().empty());

    rounds_.RefreshMarginCallWindows();
    rounds_.RefreshMarginCallWindows(); // shown once per change
    EXPECT_EQ(windows_, std::vector<std::string>{"0/2"});
}

TEST_F(AccMgnTest, QueryUserFollowsTheMachinesModeAndEmptiesWhatTheServerSendsAgain)
{
    struct Case {
        int32_t mode;
        const char* sent; // the query's message id
        int32_t accountsLeft;
        int32_t aesLeft;
    };
    const Case cases[] = {
        {0, "5002", 0, 1},
        {1, "5005", 0, 0},
        {2, "", 1, 1},
    };
    // Both lists are refilled for each mode, because the query of the case before may have emptied
    // them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        (void)AccMgnList->ClearList();
        (void)AEMgnList->ClearList();
        AddAccounts({"A1"});
        TAEMgnData ae{};
        std::memcpy(ae.AENo, "AE01", 4);
        ASSERT_EQ(AEMgnList->AddRecord(ae), 0);
        MachineOptions.MarginMode = c.mode;
        AccMgnQueryUser("DEALER1");
        const std::vector<std::string> sent = TakeSent();
        // The first four characters are the message id; no request at all reads as "".
        EXPECT_EQ(sent.empty() ? "" : sent[0].substr(0, 4), c.sent);
        EXPECT_EQ(AccMgnList->Count(), c.accountsLeft);
        EXPECT_EQ(AEMgnList->Count(), c.aesLeft);
    }
}

TEST_F(AccMgnTest, ReloadAccountAsksFirstAndReportsOnlyAQuerySent)
{
    struct Case {
        const char* name;
        int answer;
        bool link;
        int32_t sendResult;
        std::vector<std::string> boxes;
    };
    const std::string question = "Reload account [ACC1]?";
    const Case cases[] = {
        {"yes", kIdYes, true, 0, {question, "Reload account [ACC1] request sent!"}},
        {"no", kIdNo, true, 0, {question}},
        {"send fails", kIdYes, true, -1, {question}},
        {"no trade link", kIdYes, false, 0, {question}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        io_.boxes.clear();
        io_.answer = c.answer;
        // A fresh link for each case, so its log starts empty and its result can be set without
        // touching the next case.
        qm::test::RecordingTccLink trade;
        trade.result = c.sendResult;
        TccLink = c.link ? &trade : nullptr;
        ReloadAccountAsk("ACC1");
        // The global must let go of the link before the local object goes out of scope.
        TccLink = nullptr;
        EXPECT_EQ(io_.boxes, c.boxes);
        // Two boxes mean the question and the confirmation, and that is the one case where a sent
        // query is expected.
        const bool reported = c.boxes.size() == 2;
        ASSERT_EQ(trade.sent.size(), reported ? 1u : 0u);
        if (reported) {
            EXPECT_EQ(trade.sent[0].id, kMsgAccQuery);
        }
    }
}

TEST_F(AccMgnTest, LogoutEmptiesTheServersListsAndKeepsTheCutSettings)
{
    AddAccounts({"A1"});
    TAEMgnData ae{};
    std::memcpy(ae.AENo, "AE01", 4);
    ASSERT_EQ(AEMgnList->AddRecord(ae), 0);
    SetRight(Right::MarginCallList, true);
    const float f[1] = {1};
    MgnCallListLoad(1, "C1", f, f, 1);
    // The second load of the same kind pushes C1 out of list 0, which gives the previous list a
    // row whose survival is checked at the end.
    MgnCallListLoad(1, "C2", f, f, 1); // C1 moves to the previous list
    // One rule and one account of the cut settings, which the user configures and which must still
    // be there after the session lists are cleared.
    ASSERT_EQ(CutMargin().rules->AddRecord(TCutMarginRule{"STD", "HSI", 900, 1600, 0.8, 0}), 0);
    ASSERT_EQ(CutMargin().accounts->AddRecord(TCutMarginAcc{"A1", 0.5, 0, 0, kCutLocked, 1, 0}), 0);
    AccMgnListComplete = AEMgnListComplete = true;

    ClearMarginSessionLists();
    EXPECT_EQ(AccMgnList->Count(), 0);
    EXPECT_EQ(AEMgnList->Count(), 0);
    EXPECT_EQ(MgnCallAccList[0]->Count(), 0);
    EXPECT_FALSE(AccMgnListComplete || AEMgnListComplete);
    EXPECT_EQ(CutMargin().rules->Count(), 1);
    EXPECT_EQ(CutMargin().accounts->Count(), 1);
    EXPECT_EQ(MgnCallAccListPrev->Count(), 1);
}

TEST_F(AccMgnTest, TheProgramPlaysEachAlertLevelsOwnSound)
{
    struct TSounds : TReplyMsgHost {
        void PlaySound(TSoundIndex sound) override { played.push_back(sound); }
        std::vector<TSoundIndex> played;
    } sounds;
    // Takes over from the fixture's own host, so the real sound indexes are recorded instead of
    // the fixture's shortened codes.
    qm::SeamToken replyMsgToken = ReplyMsgHost.Install(sounds);
    Alerts.MgnAlertSound1 = true;
    Alerts.MgnAlertSound2 = true;
    // Levels 0 and 1 have a sound of their own. Level 2 has none, hence two sounds for three
    // calls.
    for (int level : {0, 1, 2})
        PlayMarginAlertSound(level);
    EXPECT_EQ(sounds.played, (std::vector<TSoundIndex>{sndMgnAlert1, sndMgnAlert2}));
    replyMsgToken.Release();
}

} // namespace
