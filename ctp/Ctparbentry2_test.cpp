// The spread order window's order side on the program's spread lists: the
// field checks, the record each button sends, the refusals, the quick-order
// captions and the ratio and leg texts.
#include "ctp/Ctparbentry2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "ctp/Ctparbpairs.h"
#include "ctp/Ctparbtestkit.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"

namespace {

using qm::ctpapi::SetText;

// Drives the order functions with a window's boxes in fields_ and the window's pair copy in pair_,
// over two own legs priced 100/102 (X) and 300/303 (Y). Tests change a box, a price or the pair,
// then either call a rule directly or go through Send, which hands both to SendArbOrder2 with a
// recording confirm callback. What happened is read from three places: the returned outcome,
// confirmed_ and the count of stored orders. SetUp makes the pair current before it fills the
// boxes, and TearDown drops it before the base fixture goes.
class ArbOrder2Test : public qm::ctptest::ArbListsTest {
  protected:
    void SetUp() override
    {
        ArbListsTest::SetUp();
        Own("HSIX", 0, 100, 102);
        Own("HSIY", 0, 300, 303);
        // HSIQ stays outside the pair. Its two decimals let the price check accept 150.25, and the
        // own-leg close test later turns it into a product of type 0.
        Own("HSIQ", 2, 100, 102);
        pair_ = WholeDayPair("HSIX", "HSIY");
        pair_.XCodeType = pair_.YCodeType = kArbSourceOwn;
        // The ratios differ so that swapped legs show up: 2 lots must give X 4 and Y 6, and the
        // confirmation must put 3 on Leg 1.
        pair_.XQty = 2;
        pair_.YQty = 3;
        ASSERT_TRUE(ChooseArbPair(pair_));
        ResetWindow();
    }
    void TearDown() override
    {
        DropCurrentArbPair();
        ArbListsTest::TearDown();
    }

    // The boxes as a user fills them for one lot, the legs priced again.
    void ResetWindow()
    {
        // Rewriting both legs removes the INT_MAX bid or zero ask an earlier table row left
        // behind. Changes to pair_, the stored orders and LastOrderNo are not undone here.
        Own("HSIX", 0, 100, 102);
        Own("HSIY", 0, 300, 303);
        confirmed_.clear();
        // The empty value also clears the three flags, so a test that wants yFirst, xFirst or
        // tPlus1 sets it after this call.
        fields_ = {};
        fields_.currentAccount = "ACC1";
        fields_.xCode = "HSIX";
        fields_.yCode = "HSIY";
        fields_.price = "150";
        fields_.lots = "1";
        fields_.hitTicks = "2";
        fields_.joinTicks = "3";
        fields_.xAccount = "ACC1";
        fields_.yAccount = "ACC1";
    }
    // Stores an order under the number the next order will get.
    void TakeTheNextOrderNumber()
    {
        TCTPArbOrder taken{};
        // LastOrderNo is put one below INT32_MAX, so the next order gets INT32_MAX, the number
        // this record already holds, and the list refuses the duplicate.
        taken.OrderNo = INT32_MAX;
        ASSERT_GE(arb_.store.OrderList->AddRecord(taken), 0);
        arb_.store.LastOrderNo = INT32_MAX - 1;
    }

    // Adds an own product, or replaces its whole record when the code is already listed, so a test
    // can requote a leg at any time. Replacing also puts ProductType back to 1.
    static void Own(const char* code, uint8_t decimals, int32_t bid, int32_t ask)
    {
        TProduct p{};
        SetText(p.ProductCode, code);
        p.Decimals = decimals;
        p.ProductType = 1;
        p.BidPrice[0] = bid;
        p.AskPrice[0] = ask;
        if (TProduct* existing = PriceList->FindRecordForUpdate(p.ProductCode)) {
            *existing = p;
            return;
        }
        // A negative result means the list took nothing. A failed ASSERT returns from this helper
        // alone, and the calling test carries on.
        ASSERT_GE(PriceList->AddRecord(p), 0);
    }
    // Presses a button: `accept` is the user's answer to the confirmation. The order is recorded
    // before the answer is given, so a declined order is in confirmed_ too.
    TArbOrder2Outcome Send(char side, int32_t kind, bool accept = true)
    {
        return SendArbOrder2(fields_, side, kind, pair_, [this, accept](const TCTPArbOrder& order) {
            confirmed_.push_back(order);
            return accept;
        });
    }
    // Orders pile up over the rows of a table, so tests compare this count before and after a send
    // instead of expecting a fixed number.
    int32_t Stored() const { return arb_.store.OrderList->Count(); }

    // Passed as the window's copy. Tests edit it after ChooseArbPair to show which settings an
    // order takes from the window.
    TCTPArbPrice pair_{};
    TArbOrder2Fields fields_;
    std::vector<TCTPArbOrder> confirmed_;
};

// Calls the check alone, without sending. Several rows hold more than one fault, and the text that
// comes back shows which check runs first.
TEST_F(ArbOrder2Test, FieldChecksRunInOrderAndStopAtTheFirstFailure)
{
    AddInstrument("IF2601", "CFFEX", "IF", '1');
    // A tick of 0.2 has one decimal, which is what lets 150.2 pass for a futures Y leg while the X
    // leg has none.
    data_->InstrumentList->FindRecordForUpdate("IF2601")->Instrument.PriceTick = 0.2;
    data_->SessionState = 17;
    struct Case {
        const char* name;
        const char* account;
        const char* x;
        const char* y;
        const char* price;
        const char* lots;
        int32_t kind;
        TextId text;
    };
    // The first row is wrong in account, codes, price and lots and must report the account; the
    // second is right in the account only and must report the codes. 150.5 fails because neither
    // leg has decimals. "1a" must be refused, not read as 1.
    const Case cases[] = {
        {"no current account comes first", "", "HSIX", "HSIX", "x", "0", 0, txt::VqAccNotLoggedIn},
        {"equal codes in any case", "ACC1", "hsix", "HSIX", "x", "0", 0, txt::InvalidProduct},
        {"an unknown X code", "ACC1", "NOPE", "HSIY", "150", "1", 0, txt::InvalidProduct},
        {"an unknown own Y code", "ACC1", "HSIX", "NOPE", "150", "1", 0, txt::InvalidProduct},
        {"a price finer than both legs", "ACC1", "HSIX", "HSIY", "150.5", "1", 0, txt::InvalidPrice},
        {"the finer leg's decimals allow it", "ACC1", "HSIQ", "HSIY", "150.25", "1", 0, txt::NoText},
        {"a futures leg's decimals come from its tick", "ACC1", "HSIX", "IF2601", "150.2", "1", 0,
         txt::NoText},
        {"a quick order ignores the price box", "ACC1", "HSIX", "HSIY", "x", "1", kArbOrder2HitBuy,
         txt::NoText},
        {"lots 0", "ACC1", "HSIX", "HSIY", "150", "0", 0, txt::OrderInvalidQuantity},
        {"lots empty", "ACC1", "HSIX", "HSIY", "150", "", 0, txt::OrderInvalidQuantity},
        {"lots not a number", "ACC1", "HSIX", "HSIY", "150", "1a", 0, txt::OrderInvalidQuantity},
    };
    for (const Case& c : cases) {
        // Each row sets all five boxes it depends on, so nothing carries over from the row before.
        fields_.currentAccount = c.account;
        fields_.xCode = c.x;
        fields_.yCode = c.y;
        fields_.price = c.price;
        fields_.lots = c.lots;
        EXPECT_EQ(CheckArbOrderFields(fields_, c.kind), c.text) << c.name;
    }
}

TEST_F(ArbOrder2Test, EachButtonSendsItsSideAndPriceDifference)
{
    // Buy PD = Y ask - X bid = 203, sell PD = Y bid - X ask = 198, tick 1.
    struct Case {
        const char* name;
        char side;
        int32_t kind;
        const char* hit;
        double pd;
    };
    // The join box keeps 3 from ResetWindow while the hit box varies: 198 - 3 = 195 and 203 + 3 =
    // 206 for the joins, 203 + 2 = 205 and 198 - 2 = 196 for the hits. A negative tick count is
    // valid and turns the direction round, 203 - 1 = 202.
    const Case cases[] = {
        {"Buy from the price box", '0', kArbOrder2Limit, "2", 150},
        {"Sell from the same price box", '1', kArbOrder2Limit, "2", 150},
        {"Hit Buy: buy PD + hit ticks", '0', kArbOrder2HitBuy, "2", 205},
        {"Hit Buy at -1 tick", '0', kArbOrder2HitBuy, "-1", 202},
        {"Join Buy: sell PD - join ticks", '0', kArbOrder2JoinBuy, "2", 195},
        {"Hit Sell: sell PD - hit ticks", '1', kArbOrder2HitSell, "2", 196},
        {"Join Sell: buy PD + join ticks", '1', kArbOrder2JoinSell, "2", 206},
    };
    for (const Case& c : cases) {
        fields_.hitTicks = c.hit;
        // Taken anew for each row, since the order of the row before is still in the list.
        const int32_t before = Stored();
        const TArbOrder2Outcome out = Send(c.side, c.kind);
        EXPECT_TRUE(out.sent) << c.name;
        EXPECT_EQ(out.text, txt::NoText) << c.name;
        EXPECT_EQ(Stored(), before + 1) << c.name;
        EXPECT_EQ(out.order.Side, c.side) << c.name;
        EXPECT_DOUBLE_EQ(out.order.OrderPD, c.pd) << c.name;
    }
}

TEST_F(ArbOrder2Test, TheOrderCarriesLotsTimesTheRatiosAndTheWindowsLegSettings)
{
    // Set on the window's copy after the pair was chosen, so finding them in the order proves they
    // come from the copy.
    pair_.XOffset = 1.5;
    pair_.YOffset = 2.5;
    // The two breaks lie on either side of the 100 ms floor: 0 is raised to 100, 800 is kept.
    pair_.XTimeBreak = 0;
    pair_.YTimeBreak = 800;
    fields_.lots = "2";
    fields_.xAccount = "ACC1";
    // Twenty characters, more than the order's account field holds, so the order must carry the
    // first 16 and not overrun the field.
    fields_.yAccount = "A2345678901234567890";
    fields_.xFirst = true;
    fields_.tPlus1 = true;
    const TArbOrder2Outcome out = Send('0', kArbOrder2Limit);
    ASSERT_TRUE(out.sent);
    const TCTPArbOrder& o = out.order;
    EXPECT_EQ(o.Pair.XQty, 4);
    EXPECT_EQ(o.Pair.YQty, 6);
    EXPECT_EQ(o.Lots, 2);
    EXPECT_EQ(o.State, kArbNew);
    // 2 stands for the X leg first, from the xFirst box set above.
    EXPECT_EQ(o.Pair.OrderFirst, 2);
    EXPECT_DOUBLE_EQ(o.Pair.XOffset, 1.5);
    EXPECT_DOUBLE_EQ(o.Pair.YOffset, 2.5);
    EXPECT_EQ(o.Pair.XTimeBreak, 100) << "a break below 100 ms is raised";
    EXPECT_EQ(o.Pair.YTimeBreak, 800);
    EXPECT_EQ(o.TPlus1, 1);
    // The account fills the field to its last byte with no terminator, so the string is built with
    // an explicit length. Reading it as a C string would run past the end.
    EXPECT_EQ(std::string(o.YAccNo, sizeof o.YAccNo), "A234567890123456");
    ASSERT_EQ(confirmed_.size(), 1u);
    // The callback copied the order at the moment of asking, so the number must be given before
    // the confirmation and not when the order is stored.
    EXPECT_EQ(confirmed_[0].OrderNo, o.OrderNo) << "the confirmed order is the one sent";

    // Two orders in one millisecond still get their own numbers.
    const TArbOrder2Outcome second = Send('0', kArbOrder2Limit);
    ASSERT_TRUE(second.sent);
    EXPECT_NE(second.order.OrderNo, o.OrderNo);
}

// Each row spoils one thing and expects its text, the way it is shown, and whether the user was
// asked at all.
TEST_F(ArbOrder2Test, RefusalsSendNothing)
{
    struct Case {
        const char* name;
        // Runs after ResetWindow and before the send, so it spoils a freshly filled window.
        std::function<void()> arrange;
        int32_t kind;
        bool accept;
        TextId text;
        bool messageBox;
        // 0 means the refusal came before the confirmation; 1 means the user saw the order and it
        // still was not stored.
        size_t confirms;
    };
    // In the row without live differences just the Y bid is spoiled. The buy difference 303 - 100
    // could still be formed, yet the hit buy is refused, because one difference that fails makes
    // both unavailable. The row that takes the order number comes last, as ResetWindow does not
    // give the number back.
    const Case cases[] = {
        {"a field check", [this] { fields_.lots = "0"; }, kArbOrder2Limit, true, txt::OrderInvalidQuantity,
         false, 0},
        {"an empty hit ticks box", [this] { fields_.hitTicks = ""; }, kArbOrder2HitBuy, true,
         txt::InvalidPrice, true, 0},
        {"a join ticks box that is no integer", [this] { fields_.joinTicks = "1.5"; }, kArbOrder2JoinSell,
         true, txt::InvalidPrice, true, 0},
        {"a quick order without live differences is never sent at 0", [] { Own("HSIY", 0, INT_MAX, 303); },
         kArbOrder2HitBuy, true, txt::InvalidPriceProduct, false, 0},
        {"a limit order whose legs lack the prices it needs", [] { Own("HSIY", 0, 300, 0); }, kArbOrder2Limit,
         true, txt::InvalidPriceProduct, false, 0},
        {"the user declines", [] {}, kArbOrder2Limit, false, txt::NoText, false, 1},
        {"the engine's list refuses the order", [this] { TakeTheNextOrderNumber(); }, kArbOrder2Limit, true,
         txt::ArbOrderError, false, 1},
    };
    for (const Case& c : cases) {
        ResetWindow();
        c.arrange();
        // Must follow arrange, because the last row stores a record of its own, which is not an
        // order sent by the window.
        const int32_t before = Stored();
        const TArbOrder2Outcome out = Send('0', c.kind, c.accept);
        EXPECT_FALSE(out.sent) << c.name;
        EXPECT_EQ(out.text, c.text) << c.name;
        EXPECT_EQ(out.messageBox, c.messageBox) << c.name;
        EXPECT_EQ(confirmed_.size(), c.confirms) << c.name;
        EXPECT_EQ(Stored(), before) << c.name;
    }
}

TEST_F(ArbOrder2Test, QuickCaptionsShowTheLiveDifferencesAndTheirTargets)
{
    // The words come from the language table, so the expected captions follow the language in use.
    const std::string hitTo = GetLangText(txt::HitTo);
    const std::string joinTo = GetLangText(txt::JoinTo);
    // Two hit ticks of 0.5 move the price by 1: 203 + 1 = 204 to buy, 198 - 1 = 197 to sell. The
    // join box holds -1, so both joins turn round: 198 + 0.5 = 198.5 and 203 - 0.5 = 202.5.
    const TArbQuickCaptions c = ArbQuickCaptions(203, 198, 0.5, "2", "-1");
    EXPECT_EQ(c.hitBuy, "Hit BUY 203\n(" + hitTo + " 204)");
    EXPECT_EQ(c.joinBuy, "Join BUY 198\n(" + joinTo + " 198.5)");
    EXPECT_EQ(c.hitSell, "Hit SELL 198\n(" + hitTo + " 197)");
    EXPECT_EQ(c.joinSell, "Join SELL 203\n(" + joinTo + " 202.5)");
    EXPECT_TRUE(c.bold);

    const TArbQuickCaptions empty = ArbQuickCaptions(203, 198, 0.5, "", "x");
    EXPECT_EQ(empty.hitBuy, "Hit BUY") << "a box without an integer leaves its buttons plain";
    EXPECT_EQ(empty.joinSell, "Join SELL");

    // "Join SELL 203.12345\n(Join to  204.12345)" is 40 characters and keeps
    // the bold; one more digit on each line loses it on all four.
    struct Case {
        double buyPD;
        bool bold;
    };
    // One more decimal lengthens both lines of the Join SELL caption, 42 characters in all, and
    // the single bold flag falls for the four buttons together.
    for (const Case& k : {Case{203.12345, true}, Case{203.123456, false}}) {
        const TArbQuickCaptions q = ArbQuickCaptions(k.buyPD, 198, 1, "1", "1");
        EXPECT_EQ(q.bold, k.bold) << q.joinSell;
    }
}

TEST_F(ArbOrder2Test, QuickCaptionsOfTheCurrentPair)
{
    TArbQuickCaptions c;
    // The difference comes from the stored quotes, 303 - 100 = 203, and one tick of 1 gives the
    // target 204.
    ASSERT_TRUE(ArbQuickCaptionsNow(pair_, "1", "1", &c));
    EXPECT_EQ(c.hitBuy, "Hit BUY 203\n(" + std::string(GetLangText(txt::HitTo)) + " 204)");

    // The bid alone is made unusable. False tells the window to leave its captions as they are,
    // not to empty them.
    Own("HSIY", 0, INT_MAX, 303);
    EXPECT_FALSE(ArbQuickCaptionsNow(pair_, "1", "1", &c)) << "without live differences they stay";
}

TEST(ArbOrder2Texts, RatioShowsAZeroAsNothing)
{
    EXPECT_EQ(ArbRatioText(2, 1), "2: 1");
    EXPECT_EQ(ArbRatioText(2, 0), "2: ");
    // The Y quantity stands first, so an empty text before the colon means a zero Y leg.
    EXPECT_EQ(ArbRatioText(0, 3), ": 3");
}

TEST_F(ArbOrder2Test, LegFiguresOnlyForTheCurrentAccount)
{
    // The account box names ACC2 while ACC1 is current. Whether the old figures are also cleared
    // depends on the last argument, the account executive flag.
    const TArbLegFigures other = ArbLegFiguresOf(pair_, "ACC2", "ACC1", true);
    EXPECT_FALSE(other.shown);
    EXPECT_TRUE(other.clear) << "an account executive sees the figures emptied";
    EXPECT_FALSE(ArbLegFiguresOf(pair_, "ACC2", "ACC1", false).clear);

    const TArbLegFigures none = ArbLegFiguresOf(pair_, "ACC1", "ACC1", false);
    EXPECT_TRUE(none.shown);
    EXPECT_EQ(none.totalPL, GetLangText(txt::TotalPl)) << "without a Y currency the total shows alone";
}

TEST_F(ArbOrder2Test, AFuturesLegClosesThroughTheCloseBoxOnceTheSessionRuns)
{
    // No session state has been set yet, so the refusal comes before any look at positions.
    EXPECT_EQ(ArbCtpCloseFor("IF2601", '2').kind, TArbCtpClose::Popup) << "before the session runs";
    EXPECT_EQ(ArbCtpCloseFor("IF2601", '2').text, GetLangText(txt::ArbCtpAccountNotLogin));

    data_->SessionState = 17;
    TCTPAccPos pos{};
    SetText(pos.Code, "IF2601");
    pos.PosDirection = '2';
    // Yesterday's and today's quantities differ so that the test sees them handed on separately,
    // not added up or swapped.
    pos.YdPosition = 1;
    pos.TodayPosition = 2;
    ASSERT_GE(data_->AccPosList->AddRecord(pos), 0);
    // The close box takes its last price from the futures price store, so the instrument needs a
    // record there as well as a position.
    TCtpProduct price{};
    SetText(price.Code, "IF2601");
    price.Depth.LastPrice = 3500.2;
    ASSERT_GE(data_->PriceList->AddRecord(price), 0);

    const TArbCtpClose longClose = ArbCtpCloseFor("IF2601", '2');
    EXPECT_EQ(longClose.kind, TArbCtpClose::CloseBox);
    EXPECT_EQ(longClose.side, '1') << "a long position is sold";
    EXPECT_EQ(longClose.ydPosition, 1);
    EXPECT_EQ(longClose.todayPosition, 2);
    EXPECT_DOUBLE_EQ(longClose.lastPrice, 3500.2);

    // The same code has a long position of 3, yet the short side reports nothing to close: a
    // position is looked up by code and direction together.
    const TArbCtpClose shortClose = ArbCtpCloseFor("IF2601", '3');
    EXPECT_EQ(shortClose.kind, TArbCtpClose::MessageBox);
    EXPECT_EQ(shortClose.text, "IF2601 Short No position to close!");
}

TEST(ArbOrder2Texts, StepsKeepLotsAboveZeroAndTicksUnbounded)
{
    struct Case {
        const char* name;
        // Lots and ticks share one signature and so one table. ArbStepPrice also needs a tick and
        // is tested below it.
        std::string (*step)(const std::string&, bool);
        const char* from;
        bool up;
        const char* to;
    };
    // An empty box counts as 0, so a step up gives 1. Stepping lots down from 1 would give 0, and
    // the box keeps its text instead.
    const Case cases[] = {
        {"lots up", ArbStepLots, "1", true, "2"},
        {"lots down to 1", ArbStepLots, "2", false, "1"},
        {"lots never below 1", ArbStepLots, "1", false, "1"},
        {"an empty lots box steps to 1", ArbStepLots, "", true, "1"},
        {"ticks below zero", ArbStepTicks, "0", false, "-1"},
        {"ticks up", ArbStepTicks, "-1", true, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.step(c.from, c.up), c.to) << c.name;
    // In doubles 0.3 - 0.1 is 0.19999999999999998, so the box text has to be rounded for the user
    // to see 0.2.
    EXPECT_EQ(ArbStepPrice("0.3", 0.1, false), "0.2") << "the shortest text of the stepped value";
    EXPECT_EQ(ArbStepPrice("198", 0.2, true), "198.2");
}

// The leg closes, accounts and account controls, for the current account
// ACC1 with its position and order lists.
class ArbOrder2AccountTest : public ArbOrder2Test {
  protected:
    void SetUp() override
    {
        ArbOrder2Test::SetUp();
        ASSERT_EQ(ClientAcc.CreateLists(10, 10, 100), 0);
        // Copies four characters without a terminator. This relies on the rest of AccNo being
        // zero, which TearDown restores for the next test.
        std::memcpy(ClientAcc.AccNo, "ACC1", 4);
    }
    void TearDown() override
    {
        ClientAcc.FreeLists();
        std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
        // The rights are global like ClientAcc. Left set, an account executive's right from one
        // test would change the results of later ones.
        UserRights = {};
        ArbOrder2Test::TearDown();
    }
    // Gives ACC1 a position carried over from before; a negative quantity is a short one.
    static void Position(const char* code, int32_t previous)
    {
        TAccPos position{};
        position.PrevQty = previous;
        qm::CopyCode(position.ProdCode, code);
        ASSERT_GE(ClientAcc.AccPosList->AddRecord(position), 0);
    }
};

TEST_F(ArbOrder2AccountTest, AnOwnLegClosesThroughTheMarketOrderEntryOnTheOtherSide)
{
    // HSIQ gets a position as well, so its refusal can only come from the product type and not
    // from being flat.
    FindProduct("HSIQ")->ProductType = 0;
    Position("HSIQ", 1);
    Position("HSIX", -2);
    Position("HSIY", 0);
    struct Case {
        const char* name;
        const char* code;
        TArbOwnClose::Kind kind;
        std::string text;
        char side;
        int32_t quantity;
    };
    // The short of 2 on HSIX becomes a buy of 2. In the flat text the code runs straight into the
    // message, without a space.
    const Case cases[] = {
        {"a short position is bought back", "HSIX", TArbOwnClose::OrderEntry, "", 'B', 2},
        {"a flat position names its code", "HSIY", TArbOwnClose::MessageBox, "HSIYNo position to close!", 0,
         0},
        {"a product of type 0", "HSIQ", TArbOwnClose::Popup, GetLangText(txt::ProductTradable), 0, 0},
        {"an unknown product", "NOPE", TArbOwnClose::Nothing, "", 0, 0},
    };
    for (const Case& c : cases) {
        const TArbOwnClose close = ArbOwnCloseFor(c.code);
        EXPECT_EQ(close.kind, c.kind) << c.name;
        EXPECT_EQ(close.text, c.text) << c.name;
        EXPECT_EQ(close.side, c.side) << c.name;
        EXPECT_EQ(close.quantity, c.quantity) << c.name;
    }

    // A working buy order already covers the short position.
    TAccOrder covering{};
    qm::CopyCode(covering.ProdCode, "HSIX");
    covering.OrderNo = 7;
    covering.BuySell = 'B';
    covering.Qty = 2;
    ASSERT_GE(ClientAcc.AccOrderList->AddRecord(covering), 0);
    EXPECT_EQ(ArbOwnCloseFor("HSIX").text, GetLangText(txt::SomeOrdersToClose));

    // An empty first byte means no current account. The position and the covering order are still
    // listed, so the account check must come before both.
    ClientAcc.AccNo[0] = '\0';
    const TArbOwnClose noAccount = ArbOwnCloseFor("HSIX");
    EXPECT_EQ(noAccount.text, GetLangText(txt::AccNotLoggedIn));
    EXPECT_EQ(noAccount.title, txt::PositionCloseClosePosition);
}

TEST_F(ArbOrder2AccountTest, LegAccountsFollowTheSourceTheLockAndTheFuturesLogin)
{
    // Differs from pair_ in the source of the Y leg alone, so any change in the result comes from
    // that.
    TCTPArbPrice futures = pair_;
    futures.YCodeType = kArbSourceCtp;
    CThostFtdcRspUserLoginField login{};
    SetText(login.UserID, "DEMOF1");
    // The login record is there from the start, yet state 15 must still show "Not Logged in": the
    // session state decides, not the presence of a user ID.
    data_->SetLoginRecord(login);
    struct Case {
        const char* name;
        const TCTPArbPrice* pair;
        bool ae;
        bool locked;
        uint8_t ctpState;
        const char* yAccount;
        const char* yLabel;
        bool setBox;
    };
    // The account box holds AE9 in each row, but it becomes the Y account just where the account
    // executive's right and the lock come together. The box is overwritten with the current
    // account in the rows without that right. The last two rows mark the edge of the login, state
    // 15 against 16.
    const Case cases[] = {
        {"own Y: the current account", &pair_, false, false, 0, "ACC1", "Acc", true},
        {"own Y: an AE's locked box", &pair_, true, true, 0, "AE9", "Acc", false},
        {"own Y: a lock without the AE right", &pair_, false, true, 0, "ACC1", "Acc", true},
        {"futures Y before the login", &futures, false, false, 15, "Not Logged in", "CTP Acc", true},
        {"futures Y once logged in", &futures, true, false, 16, "DEMOF1", "CTP Acc", false},
    };
    for (const Case& c : cases) {
        SetRight(Right::Administrator, c.ae);
        data_->SessionState = c.ctpState;
        const TArbLegAccounts legs = ArbLegAccountsOf(*c.pair, "AE9", c.locked);
        EXPECT_EQ(legs.yAccount, c.yAccount) << c.name;
        EXPECT_EQ(legs.yLabel, c.yLabel) << c.name;
        EXPECT_EQ(legs.setAccountBox, c.setBox) << c.name;
    }
    SetRight(Right::Administrator, false);
    data_->SessionState = 0;
    // Before the login the Y profit text is emptied and the two close captions lose their
    // quantities.
    const TArbLegAccounts before = ArbLegAccountsOf(futures, "ACC1", false);
    EXPECT_TRUE(before.clearYPL);
    EXPECT_EQ(before.yClose + "/" + before.yClose2, "CloseL/CloseS");

    // With no current account there is nothing to put into the box, so a client's box is left
    // alone here.
    ClientAcc.AccNo[0] = '\0';
    const TArbLegAccounts none = ArbLegAccountsOf(pair_, "", false);
    EXPECT_EQ(none.yAccount, "Not Logged in");
    EXPECT_EQ(none.yClose, "Close");
    EXPECT_FALSE(none.setAccountBox);
}

TEST_F(ArbOrder2AccountTest, AccountControlsByRights)
{
    struct Case {
        const char* name;
        bool ae;
        bool accountList;
        const char* box;
        bool locked;
        // The values follow the member order of TArbAccountControls: lock enabled, lock visible,
        // panel, box, silver, click trade. A new member in the middle would shift the rows below.
        TArbAccountControls want;
    };
    // The lock needs an account executive and a typed account; with an empty box it is visible but
    // disabled. Locking disables the box and turns it silver. A plain client's box is silver too,
    // though still enabled, because the panel around it is disabled.
    const Case cases[] = {
        {"a client types nowhere", false, false, "ACC1", false, {false, false, false, true, true, true}},
        {"a multi-account client picks", false, true, "ACC1", false, {false, false, true, true, false, true}},
        {"an AE with a typed account", true, false, "ACC1", false, {true, true, true, true, false, false}},
        {"an AE's locked box is silver", true, false, "ACC1", true, {true, true, true, false, true, false}},
        {"an AE with an empty box", true, false, "", false, {false, true, true, true, false, false}},
    };
    for (const Case& c : cases) {
        // Both rights are written for each row, so no row inherits one from the row before.
        SetRight(Right::Administrator, c.ae);
        SetRight(Right::AccountList, c.accountList);
        const TArbAccountControls got = ArbAccountControlsOf(c.box, c.locked);
        EXPECT_EQ(got.lockEnabled, c.want.lockEnabled) << c.name;
        EXPECT_EQ(got.lockVisible, c.want.lockVisible) << c.name;
        EXPECT_EQ(got.panelEnabled, c.want.panelEnabled) << c.name;
        EXPECT_EQ(got.boxEnabled, c.want.boxEnabled) << c.name;
        EXPECT_EQ(got.boxSilver, c.want.boxSilver) << c.name;
        EXPECT_EQ(got.clickTradeEnabled, c.want.clickTradeEnabled) << c.name;
    }
}

TEST_F(ArbOrder2Test, TheConfirmationShowsLeg1AsTheYLeg)
{
    // The user declines, yet the outcome still carries the numbered order, and the callback has
    // recorded it for the check below.
    ASSERT_TRUE(Send('1', kArbOrder2Limit, false).order.OrderNo != 0);
    ASSERT_EQ(confirmed_.size(), 1u);
    const TSpreadOrder shown = ArbSpreadOrderOf(confirmed_[0]);
    EXPECT_STREQ(shown.leg1Code, "HSIY");
    EXPECT_STREQ(shown.leg2Code, "HSIX");
    // With one lot the quantities are the bare ratios, Y 3 and X 2, so swapped legs would fail
    // here as well as on the codes.
    EXPECT_EQ(shown.leg1Qty, 3);
    EXPECT_EQ(shown.leg2Qty, 2);
    EXPECT_EQ(shown.side, '1');
    EXPECT_DOUBLE_EQ(shown.priceDiff, 150);
}

} // namespace
