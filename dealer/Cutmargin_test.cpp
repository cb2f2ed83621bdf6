/*
 * Drives the cut-margin process one step at a time and compares what reached the trade link and
 * the log with the expected lines. The fixture acts as the log, and the tests play the server:
 * Accessed stands for the access reply and load, and orders and positions are put directly into
 * ClientAcc. Wire sends out the queued requests and turns the frames into short texts, while
 * CutOnce repeats steps and Wire until the process leaves the account. Since the process and
 * account are global, SetUp and TearDown build and clear them around each fixture test. The
 * time-range and lot tests call plain functions and need no fixture.
 */
#include "dealer/Cutmargin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Modalcheck.h"
#include "core/Msgdata.h"
#include "core/Rights.h"
#include "core/Wiretags.h"
#include "dealer/Accmgndata.h"
#include "links/Accvalue.h"
#include "links/Clicall.h"
#include "links/Replymsg.h"
#include "links/Tcctestkit.h"
#include "services/Shareddlgs.h"

namespace {

// The access requests the process makes through SwitchAccount.
class RecordingDialogHost : public qm::wm::TSharedDialogHost {
  public:
    std::vector<std::string> accessed; // "A1/1": account and mode
    int32_t SendAccAccessReq(char* account, int32_t mode) override
    {
        accessed.push_back(std::string(account) + "/" + std::to_string(mode));
        // Leaves the process waiting, as a real request would, until the test calls Accessed.
        AccLoginStatus = AccStatus::Requested;
        return 0;
    }
    void ClearCurrentAccount() override { std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo); }
};

// With the defaults a rule applies all day, since equal from and to match every time, and it has
// no lot cap, since a MarginValue of 0 closes the whole net quantity.
TCutMarginRule Rule(const char* marginClass, const char* inst, double cutLevel, double marginValue = 0,
                    int32_t from = 0, int32_t to = 0)
{
    TCutMarginRule r{};
    std::memcpy(r.MarginClass, marginClass, strnlen(marginClass, 16));
    std::memcpy(r.InstCode, inst, strnlen(inst, 16));
    r.PeriodFrom = from;
    r.PeriodTo = to;
    r.CutLevel = cutLevel;
    r.MarginValue = marginValue;
    return r;
}

class CutMarginTest : public qm::test::AccountTest, public TCutMarginLog {
  protected:
    qm::SeamToken sharedDialogsToken_;
    qm::SeamToken logToken_;
    void AddLine(const char* line) override { log_.push_back(line); }
    qm::SeamToken replyMsgToken_;
    void SetUp() override
    {
        AccountTest::SetUp();
        // Must come before the rule is added below, because it creates the lists that CutMargin()
        // holds.
        ASSERT_EQ(AccMgnInit(), 0);
        TccLink = &tcc_;
        sharedDialogsToken_ = qm::wm::SharedDialogs.Install(host_);
        UserLoginStatus = UserStatus::LoggedIn;
        CutMargin().started = true;
        CutMargin().mode = 1;
        CutMargin().toLevel = 0;
        logToken_ = CutMarginLog.Install(*this);
        // A class that the M1 rule does not match. Accessed sets M1, so the rule applies only
        // after a test has played the access reply.
        std::memcpy(ClientAcc.Info()->MarginClass, "OTHER", 5);
        AccLoadFlags = {true, true, true, true, true};
        ASSERT_EQ(CutMargin().rules->AddRecord(Rule("M1", "HSI", 0.5)), 0);
        // Each month has a different bid, so the price in an expected order also shows which
        // product it was taken from.
        AddFuture("HSIH6", 202603, 20000);
        AddFuture("HSIM6", 202606, 20100);
        AddFuture("HSIU6", 202609, 20200);
    }
    void TearDown() override
    {
        replyMsgToken_.Release();
        // The fixture itself is the installed log, so it has to be taken out before the fixture is
        // destroyed.
        logToken_.Release();
        CutMargin().started = false;
        UserLoginStatus = UserStatus::Idle;
        sharedDialogsToken_.Release();
        TccLink = nullptr;
        AccMgnFree();
        AccountTest::TearDown();
    }

    static void AddFuture(const char* code, int32_t month, int32_t bid, uint8_t type = 1)
    {
        TProduct p = qm::test::MakeProduct(code, 0, 1);
        p.ProductType = type;
        qm::CopyCode(p.InstrumentCode, "HSI");
        // Puts the month in the form ExpiryKey divides again: 202603 is stored as 20260300.
        p.ExpiryMonth = month * 100;
        p.BidPrice[0] = bid;
        p.AskPrice[0] = bid + 1;
        Add(p);
    }
    static void AddPosition(const char* code, int32_t longQty, int32_t shortQty)
    {
        TAccPos pos{};
        qm::CopyCode(pos.ProdCode, code);
        pos.DayLong = longQty;
        pos.DayShort = shortQty;
        // A fatal assertion in a helper leaves only the helper. The test is marked as failed but
        // runs on without the position.
        ASSERT_EQ(ClientAcc.AccPosList->AddRecord(pos), 0);
    }
    // The level goes in as a 32-bit float, so what the process later tests is the rounded value.
    static void ListForCut(const char* account, float level)
    {
        const float call = 10000;
        MgnCallListLoad(1, account, &call, &level, 1);
    }
    // The access reply of `account` and its whole load.
    void Accessed(const char* account, uint8_t ctrlLevel)
    {
        // Drops the orders and positions of the previous access, so a test has to add its own
        // after this call and not before.
        ClientAcc.ClearLists();
        // Cleared first, so that a shorter account code leaves no tail of a longer one behind it.
        std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
        std::memcpy(ClientAcc.AccNo, account, strnlen(account, 16));
        AccLoginStatus = AccStatus::Accessed;
        TAccInfo& info = *ClientAcc.Info();
        std::memset(info.MarginClass, 0, sizeof info.MarginClass);
        std::memcpy(info.MarginClass, "M1", 2);
        info.CtrlLevel = ctrlLevel;
        AccLoadFlags = {true, true, true, true, true};
    }
    // Makes A1 (level `ctrl`) the current account before the process starts.
    void StartOnA1(uint8_t ctrl = 0, float level = 0.4f)
    {
        SetRight(Right::MarginCallList, true); // 113.5: margin-call lists
        ListForCut("A1", level);
        Accessed("A1", ctrl);
        CutMarginStep(); // loads the process list
        // Drops the "List Loaded" line, so tests started this way see only what happens to the
        // account itself.
        log_.clear();
    }
    // What the trade server received: "3130 A1 1" (the control level), "3103 t3 #501",
    // "3103 t1 HSIH6 S 3@20000 v1".
    std::vector<std::string> Wire()
    {
        // Control levels are already on the link, but order requests wait in the queue until this
        // poll. Calling Wire between two steps therefore also empties the queue and lets the
        // process leave kCutWaitQueue.
        PollMRList();
        std::vector<std::string> out;
        for (const auto& frame : tcc_.sent) {
            const TMsgData body(static_cast<const void*>(frame.body.data()),
                                static_cast<uint32_t>(frame.body.size()));
            if (frame.id == kMsgAccControl) {
                // One byte more than the code, so that an account of 16 characters still ends with
                // a zero.
                char account[17] = {};
                // Starts at -1, so a field absent from the message shows up as a mismatch instead
                // of passing for level 0.
                int8_t value = -1;
                int8_t level = -1;
                body.GetBytes(tag::Account, account, 16);
                body.GetNthInt8(tag::AccessLevel, 0, &value);
                body.GetNthInt8(tag::CtrlLevel, 0, &level);
                EXPECT_EQ(value, 1);
                out.push_back("3130 " + std::string(account) + " " + std::to_string(level));
            } else if (frame.id == kMsgOrder) {
                uint8_t type = 0;
                TAccOrder order{};
                body.GetUInt8(tag::Action, &type);
                TTccLink::GetOrderFields(body, order);
                if (type == 3)
                    out.push_back("3103 t3 #" + std::to_string(order.OrderNo));
                else
                    out.push_back("3103 t" + std::to_string(type) + " " + std::string(order.ProdCode, 5) +
                                  " " + order.BuySell + " " + std::to_string(order.Qty) + "@" +
                                  std::to_string(order.Price) + " v" + std::to_string(order.ValidType));
            }
        }
        // Emptied so that each call returns only what was sent since the last one.
        tcc_.sent.clear();
        return out;
    }
    std::vector<std::string> TakeLog() { return std::exchange(log_, {}); }
    // Steps until the process moves on from the account; what went out meanwhile.
    std::vector<std::string> CutOnce()
    {
        std::vector<std::string> all;
        // The limit ends the loop for a process that stays on the account. The comparison in the
        // test then fails instead of the run hanging.
        for (int step = 0; step < 5; ++step) {
            CutMarginStep();
            for (const std::string& message : Wire())
                all.push_back(message);
            // Only looks at the last line and leaves the log in place, so the test can still check
            // it with TakeLog.
            if (!log_.empty() && log_.back().rfind("Cut Margin Next Process", 0) == 0)
                break;
        }
        return all;
    }

    qm::FakeClock clock_{1767225600 + 3600}; // 2026-01-01 09:00 in Hong Kong
    // Declared after clock_ and therefore destroyed before it. Time moves only when a test
    // advances the clock, which makes the one-second wait exact.
    qm::ScopedClock scoped_{clock_};
    RecordingDialogHost host_;
    std::vector<std::string> log_;
};

using Lines = std::vector<std::string>;

TEST_F(CutMarginTest, AnAccountUnderCallIsSwitchedToLockedCutAndGivenItsLevelBack)
{
    SetRight(Right::MarginCallList, true);
    ListForCut("A1", 0.4f);
    CutMarginStep();
    EXPECT_EQ(TakeLog(), Lines{"Cut Margin List Loaded, Next Process #1"});
    CutMarginStep();
    EXPECT_EQ(host_.accessed, Lines{"A1/1"});
    EXPECT_EQ(TakeLog(), Lines{"A1: Switch Acc"});
    CutMarginStep(); // waiting for the access reply
    Accessed("A1", 0);
    ASSERT_EQ(ClientAcc.AccOrderList->AddRecord(qm::test::MakeOrder("HSIH6", 'B', 1, 19000, 501)), 0);
    AddPosition("HSIH6", 3, 0);
    // The first step after the reply only sets the time to wait for, and the second still falls
    // within the same second, so nothing may be sent yet.
    CutMarginStep();
    CutMarginStep(); // at least a second after the switch
    EXPECT_TRUE(Wire().empty());
    clock_.AdvanceSeconds(1);
    CutMarginStep();
    // One step locks the client and asks for the delete. The position is not closed yet, because
    // order 501 is still in the list.
    EXPECT_EQ(Wire(), (Lines{"3130 A1 1", "3103 t3 #501"}));
    CutMarginStep(); // the order is still there
    ASSERT_EQ(ClientAcc.AccOrderList->ClearList(), 0);
    CutMarginStep();
    // The step queued the close and found the queue not empty, so it stopped there. Wire has now
    // drained it, and the next step can give the level back.
    EXPECT_EQ(Wire(), Lines{"3103 t1 HSIH6 S 3@20000 v1"});
    CutMarginStep();
    EXPECT_EQ(Wire(), Lines{"3130 A1 0"});
    // The list holds one account, so the index wraps to 0 and the log says #1 again.
    EXPECT_EQ(TakeLog(),
              (Lines{"  A1: Delete Order #501 HSIH6 Buy 1 @19000 (Auto)",
                     "  A1: Close Position HSIH6 Sell 3 @20000 (Auto)", "Cut Margin Next Process #1"}));
    CutMarginStep(); // the list is loaded again for the next cycle
    EXPECT_EQ(TakeLog(), Lines{"Cut Margin List Loaded, Next Process #1"});
}

TEST_F(CutMarginTest, ASwitchAwayMidCutNeitherLocksAgainNorLosesTheClientLevel)
{
    StartOnA1(4); // client trade only
    ASSERT_EQ(ClientAcc.AccOrderList->AddRecord(qm::test::MakeOrder("HSIH6", 'B', 1, 19000, 501)), 0);
    CutMarginStep();
    EXPECT_EQ(Wire(), (Lines{"3130 A1 1", "3103 t3 #501"}));
    AccLoginStatus = AccStatus::Released; // the trade link dropped the account
    CutMarginStep();
    // A1 is still named as current here, so a plain switch would send nothing. The released status
    // makes the process ask for access again.
    EXPECT_EQ(host_.accessed, Lines{"A1/1"});
    Accessed("A1", 1); // the server now shows the locked level, and the order is still open
    ASSERT_EQ(ClientAcc.AccOrderList->AddRecord(qm::test::MakeOrder("HSIH6", 'B', 1, 19000, 501)), 0);
    CutMarginStep();
    clock_.AdvanceSeconds(1);
    CutMarginStep();
    // The re-access put the entry back from kCutWaitOrders to kCutLocked, which repeats the
    // deletes but does not run Lock again.
    EXPECT_EQ(Wire(), Lines{"3103 t3 #501"}); // the lost delete again, no second lock
    ASSERT_EQ(ClientAcc.AccOrderList->ClearList(), 0);
    CutMarginStep();
    // The level given back is 4, from the first lock, although the account's info now says 1.
    EXPECT_EQ(Wire(), Lines{"3130 A1 4"});
}

TEST_F(CutMarginTest, DoneOrdersAreNeitherDeletedNorWaitedFor)
{
    // Level 1 needs no lock, so the single message expected below is the level given back at the
    // end.
    StartOnA1(1);
    for (uint8_t status : {9, 10, 21, 27, 28, 29}) {
        // The status also serves as the order number, so each record has a number of its own.
        TAccOrder order = qm::test::MakeOrder("HSIH6", 'B', 1, 19000, status);
        order.Status = status;
        ASSERT_EQ(ClientAcc.AccOrderList->AddRecord(order), 0);
    }
    EXPECT_EQ(CutOnce(), Lines{"3130 A1 1"});
}

TEST_F(CutMarginTest, LockLevelFollowsTheClientLevel)
{
    struct Case {
        uint8_t level;
        Lines wire;
    };
    // Two messages are the lock and the level given back. Levels 1 and 2 already keep the client
    // out, so only the final message goes out for them.
    const Case cases[] = {
        {0, {"3130 A1 1", "3130 A1 0"}},
        {1, {"3130 A1 1"}},
        {2, {"3130 A1 2"}},
        {3, {"3130 A1 2", "3130 A1 3"}},
        {4, {"3130 A1 1", "3130 A1 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // Puts the process back to loading, even if the case before it stopped halfway through the
        // account.
        ResetCutMarginProcess();
        StartOnA1(c.level);
        EXPECT_EQ(CutOnce(), c.wire);
    }
}

TEST_F(CutMarginTest, ASkippedAccountIsGivenItsLevelBack)
{
    struct Case {
        const char* product;
        uint8_t type;
        const char* reason;
    };
    // Type 0 marks a product that the loop does not add, so its lookup finds nothing.
    const Case cases[] = {
        {"HSI20000C6", 2, "Mixed with Option"},
        {"XXXZ6", 0, "Invalid Product"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        ResetCutMarginProcess();
        if (c.type != 0)
            AddFuture(c.product, 202606, 100, c.type);
        StartOnA1(0);
        // A position that could be closed on its own. The expected messages hold no order for it,
        // which shows that one unsuitable position spares the whole account.
        AddPosition("HSIH6", 2, 0);
        AddPosition(c.product, 1, 0);
        EXPECT_EQ(CutOnce(), (Lines{"3130 A1 1", "3130 A1 0"}));
        EXPECT_EQ(TakeLog(), (Lines{std::string("A1: SKIP to Cut Position, Reason - ") + c.reason,
                                    "A1: Control Level 0 Restored", "Cut Margin Next Process #1"}));
    }
}

TEST_F(CutMarginTest, NoValueFiguresSkipTheAccountInsteadOfCuttingEverything)
{
    // A lot cap without margin figures.
    (void)CutMargin().rules->ClearList();
    // The 50 gives the rule a lot cap, and only then does the process need margin figures.
    ASSERT_EQ(CutMargin().rules->AddRecord(Rule("M1", "HSI", 0.5, 50)), 0);
    StartOnA1(0);
    AddPosition("HSIH6", 5, 0);
    AccMargin.Values[kMarginProjectedOvn] = kNoValue;
    CutMarginStep();
    EXPECT_EQ(Wire(), (Lines{"3130 A1 1", "3130 A1 0"}));
    EXPECT_EQ(TakeLog()[0], "A1: SKIP to Cut Position, Reason - No Margin Figures");
    ClearAccMargin();

    // A listed level without a value: the account is not even switched to.
    ResetCutMarginProcess();
    // The float nearest to this number is -10000000000, which lies below the written value. It is
    // recognised because IsNoValueLevel tests for less or equal.
    ListForCut("A2", -9999999999.0f);
    CutMarginStep();
    CutMarginStep();
    EXPECT_TRUE(host_.accessed.empty());
    EXPECT_TRUE(Wire().empty());
    EXPECT_EQ(TakeLog(),
              (Lines{"Cut Margin List Loaded, Next Process #1",
                     "A2: SKIP to Cut Position, Reason - No Margin Level", "Cut Margin Next Process #1"}));
}

TEST_F(CutMarginTest, OnlyTheNetSideIsClosedFromTheNearestExpiry)
{
    StartOnA1(1);
    // Added from the last expiry to the first, so the order of the expected closes comes from the
    // process and not from the test.
    AddPosition("HSIU6", 0, 2);
    AddPosition("HSIM6", 3, 0);
    AddPosition("HSIH6", 5, 0);
    // The net is 5 + 3 - 2 = 6 long: 5 lots go to HSIH6 and the last one to HSIM6. The short HSIU6
    // is on the other side and stays untouched.
    EXPECT_EQ(CutOnce(), (Lines{"3103 t1 HSIH6 S 5@20000 v1", "3103 t1 HSIM6 S 1@20100 v1", "3130 A1 1"}));
    EXPECT_EQ(TakeLog(), (Lines{"  A1: Close Position HSIH6 Sell 5 @20000 (Auto)",
                                "  A1: Close Position HSIM6 Sell 1 @20100 (Auto)",
                                "    Warning: partially close requested: Qty 1 out of 3",
                                "Cut Margin Next Process #1"}));
}

TEST_F(CutMarginTest, AskedModeAsksUnderHeldPollsAndARefusalUsesUpItsShare)
{
    CutMargin().mode = 0;
    // No to the first question, Yes to the others.
    struct TQuestions : TReplyMsgHost {
        int32_t ShowYesNo(TReplyPopup, std::string_view, std::string_view, int32_t) override
        {
            // Noted before answering, so it shows the state while the question is still open.
            heldWhileAsked.push_back(qm::ArePollsHeld());
            return heldWhileAsked.size() == 1 ? kIdNo : kIdYes;
        }
        std::vector<bool> heldWhileAsked;
    } questions;
    // Declared after questions, so the host is taken out before it is destroyed.
    qm::SeamToken replyMsgToken = ReplyMsgHost.Install(questions);
    StartOnA1(1);
    AddPosition("HSIH6", 2, 0);
    AddPosition("HSIM6", 1, 0);
    // The net of 3 loses the refused 2 lots of HSIH6, which leaves exactly 1 for HSIM6.
    EXPECT_EQ(CutOnce(), (Lines{"3103 t1 HSIM6 S 1@20100 v1", "3130 A1 1"}));
    EXPECT_EQ(questions.heldWhileAsked, (std::vector<bool>{true, true}));
    EXPECT_EQ(TakeLog(),
              (Lines{"  A1: Close Position HSIH6 Refused!",
                     "  A1: Close Position HSIM6 Sell 1 @20100 (Asked)", "Cut Margin Next Process #1"}));
}

TEST_F(CutMarginTest, TestModeOnlyLogsAndDoesNotWaitForOrders)
{
    CutMargin().mode = 2;
    StartOnA1(1);
    ASSERT_EQ(ClientAcc.AccOrderList->AddRecord(qm::test::MakeOrder("HSIH6", 'S', 2, 21000, 7)), 0);
    AddPosition("HSIH6", 2, 0);
    CutMarginStep();
    // Test mode holds back orders, not control levels. Level 1 needs no lock, so only the final
    // message appears, in the same step because the queue stayed empty.
    EXPECT_EQ(Wire(), Lines{"3130 A1 1"});
    EXPECT_EQ(TakeLog(),
              (Lines{"  A1: Delete Order #7 HSIH6 Sell 2 @21000 (Test)",
                     "  A1: Close Position HSIH6 Sell 2 @20000 (Test)", "Cut Margin Next Process #1"}));
}

TEST_F(CutMarginTest, AProductWithoutAHitPriceIsNotClosedAndItsLotsAreNotMoved)
{
    // A sell needs a bid, so a bid of 0 leaves HSIH6 without a price to close at.
    PriceList->FindRecord(qm::test::Key("HSIH6"))->BidPrice[0] = 0;
    StartOnA1(1);
    AddPosition("HSIH6", 2, 0);
    AddPosition("HSIM6", 1, 0);
    // HSIH6 used up 2 of the 3 net lots before its price was asked for, so HSIM6 is sold for 1.
    EXPECT_EQ(CutOnce(), (Lines{"3103 t1 HSIM6 S 1@20100 v1", "3130 A1 1"}));
}

TEST_F(CutMarginTest, AnEmptyCallListAlternatesLoadAndAdvance)
{
    CutMarginStep();
    CutMarginStep();
    CutMarginStep();
    EXPECT_EQ(TakeLog(), (Lines{"Cut Margin List Loaded, Next Process #1", "Cut Margin Next Process #1",
                                "Cut Margin List Loaded, Next Process #1"}));
    // Each guard is tried alone: first stopped while logged in, then started while logged out.
    // Neither step may log anything.
    CutMargin().started = false;
    CutMarginStep();
    UserLoginStatus = UserStatus::LoggedOut;
    CutMargin().started = true;
    CutMarginStep();
    EXPECT_TRUE(TakeLog().empty());
    // The process is started again here, so the -1 comes from an index beyond the empty list.
    EXPECT_EQ(CutMarginProcessAcc(5), -1);
}

TEST(CutMarginRules, TimeRanges)
{
    struct Case {
        int32_t time, from, to;
        bool in;
    };
    // The start of a period belongs to it and the end does not: 930 is inside 930 to 1200 while
    // 1200 is outside, and the same holds for 200 in the period over midnight.
    const Case cases[] = {
        {2345, 2330, 200, true}, {159, 2330, 200, true},   {200, 2330, 200, false}, {1200, 2330, 200, false},
        {930, 930, 1200, true},  {1200, 930, 1200, false}, {1200, 0, 0, true},      {0, 0, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InTimeRange(c.time, c.from, c.to), c.in) << c.time << " " << c.from << "-" << c.to;
}

TEST(CutMarginRules, LotsCoverTheShortfallRoundedUp)
{
    struct Case {
        int64_t net;
        double shortfall, value;
        int64_t lots;
    };
    // An exact multiple gets no extra lot: (50 + 50 - 0.01) / 50 is just below 2 and gives 1. A
    // shortfall of 1000 would take 20 lots but is held to the net of 2, and 1e300 is held to 10.
    const Case cases[] = {
        {10, 100.005, 50, 2}, {10, 100.02, 50, 3}, {10, 0, 50, 0},  {10, -5, 50, 0},
        {2, 1000, 50, 2},     {10, 1e300, 50, 10}, {10, 50, 50, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutLots(c.net, c.shortfall, c.value), c.lots) << c.shortfall;
}

TEST_F(CutMarginTest, TheCheckReportsTheFirstRuleBelowWhoseLevelTheAccountIs)
{
    // Second in the list after the HSI rule at 0.5, so it is reported only when that one does not
    // apply.
    ASSERT_EQ(CutMargin().rules->AddRecord(Rule("M1", "MHI", 0.8)), 0);
    TAccMgnData record{};
    std::memcpy(record.AccNo, "A1", 2);
    std::memcpy(record.MarginClass, "M1", 2);
    // 0.6 and 0.5 are not below 0.5 and fall to the MHI rule, 0.499 meets the HSI rule first, and
    // the no-value mark logs nothing.
    for (double level : {0.6, 0.5, 0.499, kNoValue}) {
        record.MarginLevel = level;
        CutMarginCheck(record);
    }
    EXPECT_EQ(TakeLog(), (Lines{"A1: Cut margin required - Level 60.0%, Product MHI",
                                "A1: Cut margin required - Level 50.0%, Product MHI",
                                "A1: Cut margin required - Level 49.9%, Product HSI"}));
}

} // namespace
