// The spread engine, step by step: own-system legs through a recording order
// queue and account order list, futures Y legs through the recorded trader
// requests and order records, a fake clock and recorded pop-ups.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Rights.h"
#include "ctp/Ctparb.h"
#include "ctp/Ctparbengine.h"
#include "ctp/Ctparblegs.h"
#include "ctp/Ctptestkit.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Tccdata.h"
#include "links/Updateacc.h"
#include "services/Businessdate.h"

namespace {

using qm::ctpapi::SetText;

constexpr int64_t kEightAmHk = 1767225600; // 2026-01-01 08:00 in Hong Kong

// Records the pop-ups: queued ones are kept as "caption: text", while message boxes are only
// counted and answered with Yes.
class ArbPopups final : public qm::TCommonioHost {
  public:
    std::vector<std::string> popups;
    int boxes = 0;
    void QueuePopup(const std::string& text, const std::string& caption) override
    {
        popups.push_back(caption + ": " + text);
    }
    int MessageBox(const std::string&, const std::string&, int) override { return ++boxes, kIdYes; }
};

// Owns the store that CtpArbData returns while this host is installed.
class ArbStoreHost final : public TCtpSpreadHost {
  public:
    TCtpArbStore store;
    TCtpArbStore* ArbStore() override { return &store; }
};

int32_t ArbSeconds(int h, int m)
{
    return static_cast<int32_t>(MakeTimeOfDay(h, m, 0));
}

// Gives each test a fresh store, account and price lists, and an engine whose requests end up as
// text lines in requests, in the order sent. Nothing answers by itself: a test steps the engine
// with CtpArbEngineStep and feeds replies, fills and removals through the helpers below. The order
// of the members at the end matters: the tokens and the scoped clock are declared last of their
// groups, so they are destroyed before the objects they refer to.
class ArbTest : public qm::ctptest::CtpStoreTest {
  protected:
    void SetUp() override
    {
        // The base set-up comes first, since data_ is used further down, and the price lists must
        // exist before Own adds products to them.
        CtpStoreTest::SetUp();
        spreadToken_ = CtpSpreadHost.Install(host_);
        popupToken_ = qm::CommonioHost.Install(popups_);
        ASSERT_EQ(CtpArbDataInit(host_.store), 0);
        host_.store.Market.addReq = [this](uint8_t type, const char*, TAccOrder& order, int32_t) {
            return OwnRequest(type, order, 0);
        };
        host_.store.Market.changeReq = [this](uint8_t type, const char*, TAccOrder& order, int32_t diff) {
            return OwnRequest(type, order, diff);
        };
        data_->SendOrderInsert = [this](const CThostFtdcInputOrderField& o, char) {
            requests.push_back("CTP insert " + std::string(o.InstrumentID) + " " + o.Direction + " " +
                               Num(o.LimitPrice) + " x" + std::to_string(o.VolumeTotalOriginal) + " #" +
                               std::to_string(o.RequestID));
            return 0;
        };
        data_->SendOrderAction = [this](const CThostFtdcInputOrderActionField& a) {
            requests.push_back("CTP cancel " + std::string(a.OrderSysID));
            return 0;
        };
        // The leg breaks count on the business date's millisecond clock.
        BusinessDate = 20260101;
        ASSERT_EQ(InitPriceData(), 0);
        ASSERT_EQ(ClientAcc.CreateLists(10, 10, 100), 0);
        std::memcpy(ClientAcc.AccNo, "ACC1", 4);
        // The default market: the buy difference is 303 - 100 = 203 and the sell difference 300 -
        // 102 = 198. Many tests choose their OrderPD around these two figures.
        Own("HSIX", 0, 100, 102);
        Own("HSIY", 0, 300, 303);
    }
    void TearDown() override
    {
        // The account, rights, date and prices outlive the fixture, so what a test changed is put
        // back here; otherwise an administrator right or an emptied account number would reach the
        // next test.
        ClientAcc.FreeLists();
        std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
        UserRights = {};
        BusinessDate = 0;
        FreePriceData();
        CtpStoreTest::TearDown();
    }

    // Prints up to six significant digits without trailing zeros, enough for 3500.2 to appear as
    // itself in a request line.
    static std::string Num(double v)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }

    // An own request: an add enters the account's order list as working.
    int OwnRequest(uint8_t type, TAccOrder& order, int32_t diff)
    {
        // Gives lines such as "add HSIX S 100 x2 @CTP_7". strnlen bounds the fixed 16-byte fields,
        // which need not end in a zero.
        requests.push_back(std::string(type == 1   ? "add "
                                       : type == 2 ? "change "
                                                   : "delete ") +
                           std::string(order.ProdCode, strnlen(order.ProdCode, 16)) + " " + order.BuySell +
                           " " + std::to_string(order.Price) + " x" + std::to_string(order.Qty) + " " +
                           std::string(order.Ref, strnlen(order.Ref, 16)) +
                           (type == 2 ? " diff " + std::to_string(diff) : ""));
        // The number and status are written into the caller's order before it is added, so the
        // caller and the account list agree on them.
        if (type == 1) {
            order.OrderNo = ++lastOwnNo_;
            order.Status = 1;
            EXPECT_GE(ClientAcc.AccOrderList->AddRecord(order), 0);
        }
        return refuseRequests ? -1 : 0;
    }
    // Adds the product, or moves the market of one already listed. Prices are integers scaled by
    // the decimals: 3003 with one decimal is 300.3.
    void Own(const char* code, uint8_t decimals, int32_t bid, int32_t ask)
    {
        TProduct p{};
        qm::CopyCode(p.ProductCode, code);
        p.Decimals = decimals;
        p.ProductType = 1;
        p.BidPrice[0] = bid;
        p.AskPrice[0] = ask;
        if (TProduct* existing = PriceList->FindRecordForUpdate(p.ProductCode)) {
            existing->Decimals = decimals;
            existing->BidPrice[0] = bid;
            existing->AskPrice[0] = ask;
            return;
        }
        ASSERT_GE(PriceList->AddRecord(p), 0);
    }
    // Adds a futures instrument with its price, or moves the price. The tick is taken only when
    // the code is first added; a later call with another tick changes just the prices.
    void Futures(const char* code, double tick, double bid, double ask)
    {
        TCtpInstCodeData instrument{};
        SetText(instrument.Code, code);
        SetText(instrument.Instrument.InstrumentID, code);
        SetText(instrument.Instrument.ExchangeID, "CFFEX");
        instrument.Instrument.PriceTick = tick;
        if (!data_->InstrumentList->FindRecord(instrument.Code)) {
            ASSERT_GE(data_->InstrumentList->AddRecord(instrument), 0);
        }
        TCtpProduct product{};
        SetText(product.Code, code);
        SetText(product.Depth.InstrumentID, code);
        product.Depth.BidPrice1 = bid;
        product.Depth.AskPrice1 = ask;
        if (TCtpProduct* existing = data_->PriceList->FindRecordForUpdate(product.Code)) {
            existing->Depth = product.Depth;
            return;
        }
        ASSERT_GE(data_->PriceList->AddRecord(product), 0);
    }

    // Builds an order that is ready to run: both legs at once, 2 lots each, a factor of 1, traded
    // all day, with a break of 1000 ms before repricing. The account numbers are copied without a
    // terminator and rely on the zeroed struct for their end.
    TCTPArbOrder Spread(int32_t no, char side, double pd, const char* y = "HSIY", int32_t yType = 1)
    {
        TCTPArbOrder o{};
        SetText(o.Pair.XProdCode, "HSIX");
        SetText(o.Pair.YProdCode, y);
        o.Pair.XCodeType = 1;
        o.Pair.YCodeType = yType;
        o.Pair.MValue = 1;
        o.Pair.ExchangeRate = 1;
        o.Pair.TimeZone[0][0] = o.Pair.TimeZone[0][1] = kArbWholeDay;
        o.Pair.XQty = 2;
        o.Pair.YQty = 2;
        o.Pair.XTimeBreak = o.Pair.YTimeBreak = 1000;
        o.OrderNo = no;
        o.State = kArbNew;
        o.Side = side;
        o.OrderPD = pd;
        std::memcpy(o.XAccNo, "ACC1", 4);
        std::memcpy(o.YAccNo, "ACC1", 4);
        return o;
    }
    // Returns the list's own record, not the copy, so a test sees what the engine does to it and
    // can change it in place. Once the spread completes or is removed, the pointer must not be
    // read again.
    TCTPArbOrder* Add(const TCTPArbOrder& o)
    {
        TCTPArbOrder copy = o;
        EXPECT_GE(CtpArbAddOrder(copy), 0);
        return Find(o.OrderNo);
    }
    TCTPArbOrder* Find(int32_t no) { return host_.store.OrderList->FindRecord(&no); }
    // Empties the recorded requests as it returns them, so each check covers only those sent since
    // the last one.
    std::vector<std::string> Take() { return std::exchange(requests, {}); }
    // Searches from the end, so the entry with the highest index wins when a leg was sent more
    // than once.
    const TAccOrder* OwnOrder(const char* code)
    {
        for (int32_t i = ClientAcc.AccOrderList->Count() - 1; i >= 0; --i)
            if (std::strncmp(ClientAcc.AccOrderList->At(i)->ProdCode, code, 16) == 0)
                return ClientAcc.AccOrderList->At(i);
        return nullptr;
    }
    // The fill is a copy of the leg order, including the Ref that names the spread, with its own
    // price and quantity. The account's order list is not touched.
    void OwnTrade(const char* code, int32_t price, int32_t qty)
    {
        const TAccOrder* order = OwnOrder(code);
        ASSERT_NE(order, nullptr);
        TTradeLogData trade{};
        trade.Order = *order;
        trade.Order.Price = price;
        trade.Order.Qty = qty;
        CtpArbOnOwnTrade(trade);
    }
    // Needs an order of that code in the account list. The new status goes into a copy, so the
    // listed order keeps its old one.
    void OwnReply(const char* code, uint8_t status, int32_t result, bool* suppress = nullptr)
    {
        TAccOrder order = *OwnOrder(code);
        order.Status = status;
        bool ignored = false;
        CtpArbOnOwnOrderReply(order, result, suppress ? suppress : &ignored, order.Qty);
    }
    // The order leaves the account's list, as the server's delete push does.
    void OwnRemoved(const char* code, uint8_t status)
    {
        // Copied before the delete, because OwnOrder points into the list; the engine is told only
        // after the record has gone.
        TAccOrder order = *OwnOrder(code);
        order.Status = status;
        ASSERT_GE(ClientAcc.AccOrderList->DeleteByKey(&order.OrderNo), 0);
        CtpArbOnOwnOrderUpdate(order, kActionDelete);
    }
    // A futures order record of the spread, stored as the drain does.
    void CtpRecord(int32_t no, const char* sysId, char status, int32_t traded, double price, int32_t seq)
    {
        CThostFtdcOrderField record{};
        SetText(record.InstrumentID, "IF2601");
        SetText(record.ExchangeID, "CFFEX");
        SetText(record.OrderSysID, sysId);
        record.RequestID = no;
        record.Direction = '0';
        record.LimitPrice = price;
        record.OrderSubmitStatus = '3';
        record.OrderStatus = status;
        record.VolumeTraded = traded;
        record.BrokerOrderSeq = seq;
        // The engine sees the record before it is stored. RequestID carries the spread's number.
        CtpArbOnCtpOrder(record);
        TCtpAccOrder stored{};
        stored.BrokerOrderSeq = seq;
        SetText(stored.Code, "IF2601");
        stored.Order = record;
        // A repeated seq is an update of the same futures order and replaces its record.
        if (data_->AccOrderList->FindRecord(&seq)) {
            ASSERT_GE(data_->AccOrderList->ReplaceByKey(&seq, stored), 0);
        } else {
            ASSERT_GE(data_->AccOrderList->AddRecord(stored), 0);
        }
    }
    // Stores a futures fill without calling the engine. OrderSysID and the exchange tie it to the
    // order reported by CtpRecord.
    void CtpTrade(const char* tradeId, const char* sysId, double price, int32_t volume)
    {
        TCtpDoneTrade trade{};
        SetText(trade.TradeID, tradeId);
        SetText(trade.Trade.TradeID, tradeId);
        SetText(trade.Trade.OrderSysID, sysId);
        SetText(trade.Trade.ExchangeID, "CFFEX");
        trade.Trade.Price = price;
        trade.Trade.Volume = volume;
        ASSERT_GE(data_->TradeLogList->AddRecord(trade), 0);
    }

    qm::FakeClock clock_{kEightAmHk};
    qm::ScopedClock scopedClock_{clock_};
    ArbStoreHost host_;
    ArbPopups popups_;
    qm::SeamToken spreadToken_;
    qm::SeamToken popupToken_;
    std::vector<std::string> requests;
    bool refuseRequests = false;
    int32_t lastOwnNo_ = 0;
};

// IF2602 and IF2609 show two kinds of bad futures price. The ask of IF2602 has more decimals than
// its tick, so its buy side is 0 while the call succeeds and the sell side stays real; IF2609 has
// no price at all, and the whole call fails.
TEST_F(ArbTest, PriceDifferenceOfEachLegKind)
{
    Futures("IF2601", 0.2, 3500.2, 3500.4);
    Futures("IF2602", 0.2, 3500.2, 3500.25); // an ask finer than the tick
    Own("HSIZ", 2, INT_MAX, 105);            // no bid
    struct Case {
        const char* name;
        const char* y;
        int32_t yType;
        double m;
        int32_t result;
        double buyPD;
        double sellPD;
    };
    const Case cases[] = {
        {"own Y: Y ask - X bid, Y bid - X ask", "HSIY", 1, 1, 0, 303 - 100, 300 - 102},
        {"own Y with a multiplier", "HSIY", 1, 2, 0, 303 - 200, 300 - 204},
        {"futures Y", "IF2601", 2, 1, 0, 3500.4 - 100, 3500.2 - 102},
        {"a futures price finer than its tick gives 0 for that side", "IF2602", 2, 1, 0, 0, 3500.2 - 102},
        {"a missing futures price fails", "IF2609", 2, 1, -1, 0, 0},
        {"an own Y without a bid level fails", "HSIZ", 1, 1, -1, 0, 0},
        {"an unknown source fails", "HSIY", 3, 1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        TCTPArbOrder o = Spread(1, '0', 0, c.y, c.yType);
        o.Pair.MValue = c.m;
        // Starting values that no case expects, so a difference the call leaves unwritten is
        // caught.
        double buy = -7;
        double sell = -7;
        int32_t decX = -7;
        int32_t decY = -7;
        double tickX = -7;
        double tickY = -7;
        EXPECT_EQ(CalcArbPriceDiff(o.Pair, &buy, &sell, &decX, &decY, &tickX, &tickY), c.result) << c.name;
        EXPECT_DOUBLE_EQ(buy, c.buyPD) << c.name;
        EXPECT_DOUBLE_EQ(sell, c.sellPD) << c.name;
    }
}

TEST_F(ArbTest, TradingPeriodsMatchTheLocalTimeOfDay)
{
    struct Case {
        const char* name;
        int32_t open;
        int32_t close;
        bool in;
    };
    // The clock reads 08:00 in Hong Kong.
    const Case cases[] = {
        {"no period set", 0, 0, false},
        {"the whole-day pair", kArbWholeDay, kArbWholeDay, true},
        {"07:00-09:00", ArbSeconds(7, 0), ArbSeconds(9, 0), true},
        {"the close itself is out", ArbSeconds(7, 0), ArbSeconds(8, 0), false},
        {"09:00-10:00", ArbSeconds(9, 0), ArbSeconds(10, 0), false},
        {"over midnight, after it", ArbSeconds(21, 0), ArbSeconds(9, 0), true},
        {"over midnight, closed by now", ArbSeconds(21, 0), ArbSeconds(2, 30), false},
    };
    for (const Case& c : cases) {
        int32_t periods[4][2] = {};
        // The third row is used so that the unset rows before it have to be skipped and not taken
        // as the end of the table.
        periods[2][0] = c.open;
        periods[2][1] = c.close;
        EXPECT_EQ(InTradingTime(periods), c.in) << c.name;
    }
    // Tests the other part of a period over midnight: 23:00 counts because it is past the 21:00
    // open, while 08:00 above counted because it was before the 09:00 close.
    clock_.SetSeconds(kEightAmHk + 15 * 3600); // 23:00
    const int32_t night[4][2] = {{ArbSeconds(21, 0), ArbSeconds(2, 30)}, {0, 0}, {0, 0}, {0, 0}};
    EXPECT_TRUE(InTradingTime(night));
}

// The number runs to the end of the text or to the next underscore, so "@CTP_12_3" gives 12 while
// "@CTP_12x" is refused. It is compared only on success, as a failed parse does not write it.
TEST_F(ArbTest, SpreadReferencesCarryTheOrderNumber)
{
    struct Case {
        const char* ref;
        bool ok;
        int32_t no;
    };
    const Case cases[] = {
        {"@CTP_123", true, 123}, {"@CTP_-5", true, -5},  {"@CTP_12_3", true, 12},
        {"@CTP_x", false, 0},    {"@CTP_", false, 0},    {"@CTP", false, 0},
        {"", false, 0},          {"@SO1_123", false, 0}, {"@CTP_12x", false, 0},
    };
    for (const Case& c : cases) {
        int32_t no = 0;
        EXPECT_EQ(ParseSpreadRef(c.ref, &no), c.ok) << c.ref;
        if (c.ok) {
            EXPECT_EQ(no, c.no) << c.ref;
        }
    }
}

TEST_F(ArbTest, OrderNumbersNeverRepeatAndARefusedAddIsReported)
{
    const int32_t first = NextArbOrderNo();
    // Both calls may fall in the same millisecond; the second then gets the last number plus one.
    EXPECT_GT(NextArbOrderNo(), first);
    TCTPArbOrder o = Spread(first, '0', 0);
    EXPECT_GE(CtpArbAddOrder(o), 0);
    // The order number is the list's unique key, so the second add is refused and the count stays
    // at 1.
    EXPECT_LT(CtpArbAddOrder(o), 0);
    EXPECT_EQ(host_.store.OrderList->Count(), 1);
}

// A buy triggers when the difference is at or below OrderPD: 203 and 201 wait, and 301 - 101 = 200
// fires against 200.
TEST_F(ArbTest, BuyingTheSpreadTriggersAtItsDifferenceAndSendsBothLegs)
{
    TCTPArbOrder* o = Add(Spread(7, '0', 200)); // buy PD now 303 - 100 = 203
    ASSERT_EQ(CtpArbEngineStep(), 0);
    EXPECT_EQ(o->State, kArbWorking);
    EXPECT_TRUE(Take().empty());

    Own("HSIY", 0, 299, 301); // buy PD 201
    o->Pair.XOffset = 1;
    o->Pair.YOffset = 2;
    ASSERT_EQ(CtpArbEngineStep(), 0);
    EXPECT_EQ(o->State, kArbWorking);
    Own("HSIX", 0, 101, 102); // buy PD 200
    ASSERT_EQ(CtpArbEngineStep(), 0);
    EXPECT_EQ(o->State, kArbTriggered);
    // The offsets move each price towards a quicker fill: X is sold at 101 - 1 = 100 and Y is
    // bought at 301 + 2 = 303.
    EXPECT_EQ(Take(), (std::vector<std::string>{"add HSIX S 100 x2 @CTP_7", "add HSIY B 303 x2 @CTP_7"}));
    // One order per leg: a working leg is not sent again.
    ASSERT_EQ(CtpArbEngineStep(), 0);
    EXPECT_TRUE(Take().empty());
}

// A futures price off its tick gives its side a difference of 0, which
// would trigger any buy; the spread waits for a real price instead.
TEST_F(ArbTest, ASideWithoutARealFuturesPriceNeverTriggers)
{
    // Futures legs need the session to be logged in; without this the spread would be removed, as
    // AFuturesSpreadNeedsTheFuturesLogin shows.
    data_->SessionState = 17;
    Futures("IF2602", 0.2, 3500.2, 3500.25); // the ask is finer than the tick
    // The ask would make a difference of about 3400, far above 1000, so only the 0 put in its
    // place could trigger this buy.
    TCTPArbOrder* buy = Add(Spread(8, '0', 1000, "IF2602", kArbSourceCtp));
    ASSERT_EQ(CtpArbEngineStep(), 0);
    EXPECT_EQ(buy->State, kArbWorking);
    EXPECT_TRUE(Take().empty());

    Futures("IF2602", 0.2, 3500.2, 3500.4); // buy PD 3500.4 - 100
    // Equal to the new difference, so the order now triggers on a real price.
    buy->OrderPD = 3400.4;
    ASSERT_EQ(CtpArbEngineStep(), 0);
    EXPECT_EQ(buy->State, kArbTriggered);
    EXPECT_FALSE(Take().empty());
}

TEST_F(ArbTest, BothLegsTradedCompleteWithTheAchievedDifference)
{
    Own("HSIX", 1, 1000, 1002);
    Own("HSIY", 1, 3000, 3003); // buy PD 300.3 - 100.0
    TCTPArbOrder* o = Add(Spread(8, '0', 201));
    ASSERT_EQ(CtpArbEngineStep(), 0);
    OwnTrade("HSIX", 1000, 1);
    OwnTrade("HSIX", 1001, 1);
    OwnTrade("HSIY", 3003, 2);
    ASSERT_EQ(CtpArbEngineStep(), 0);
    // Completion moves the order from the order list to the trade list, so o no longer points at a
    // kept record and is not read again.
    EXPECT_EQ(host_.store.OrderList->Count(), 0);
    ASSERT_EQ(host_.store.TradeList->Count(), 1);
    const TCtpArbTradeLog& log = *host_.store.TradeList->At(0);
    EXPECT_EQ(log.SeqNo, 1);
    EXPECT_EQ(log.Order.State, kArbBothTraded);
    EXPECT_DOUBLE_EQ(log.Order.TradedPD, 200.3 - 0.1); // 300.3 - 100.05, rounded to one decimal
    (void)o;
}

TEST_F(ArbTest, RoundingKeepsMoreThanSixDecimals)
{
    // A plain "%f" stops at six decimals; here the eighth has to survive.
    EXPECT_DOUBLE_EQ(RoundArbDecimals(1.123456789, 8), 1.12345679);
    EXPECT_DOUBLE_EQ(RoundArbDecimals(2.25, 0), 2);
}

TEST_F(ArbTest, WithTheFirstLegFirstTheSecondWaitsForAllOfIt)
{
    TCtpArbStore& store = host_.store;
    TCTPArbOrder spread = Spread(9, '0', 300);
    // With 1 the Y leg goes first. X follows only when both Y lots are filled; one of the two is
    // not enough.
    spread.Pair.OrderFirst = 1;
    TCTPArbOrder* o = Add(spread);
    ASSERT_EQ(CtpArbEngineStep(), 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"add HSIY B 303 x2 @CTP_9"}));
    OwnTrade("HSIY", 303, 1);
    ASSERT_EQ(CtpArbEngineStep(), 0);
    EXPECT_TRUE(Take().empty());
    OwnTrade("HSIY", 303, 1);
    ASSERT_EQ(CtpArbEngineStep(), 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"add HSIX S 100 x2 @CTP_9"}));
    EXPECT_EQ(store.OrderList->Count(), 1);
    (void)o;
}

// Each case puts a new spread through one reply for its X leg. Harmless refusals are suppressed
// and leave the spread triggered; the other one sets XError at once, and the next step turns that
// into the error state. The accept time is set whatever the result.
TEST_F(ArbTest, LegRepliesSetProgressAndErrors)
{
    struct Case {
        const char* name;
        int32_t result;
        bool suppressed;
        bool error;
    };
    const Case cases[] = {
        {"accepted", 0, false, false},
        {"-1 is harmless", -1, true, false},
        {"-90009028 is harmless", -90009028, true, false},
        {"-15230000 is harmless", -15230000, true, false},
        {"any other refusal stops the spread", -2001, false, true},
    };
    int32_t no = 100;
    for (const Case& c : cases) {
        TCTPArbOrder* o = Add(Spread(++no, '0', 300));
        ASSERT_EQ(CtpArbEngineStep(), 0);
        bool suppress = false;
        OwnReply("HSIX", 1, c.result, &suppress);
        EXPECT_EQ(suppress, c.suppressed) << c.name;
        EXPECT_EQ(o->XError, c.error ? 1 : 0) << c.name;
        EXPECT_NE(o->XAcceptTime, 0) << c.name;
        ASSERT_EQ(CtpArbEngineStep(), 0);
        o = Find(no);
        ASSERT_NE(o, nullptr) << c.name;
        EXPECT_EQ(o->State, c.error ? kArbError : kArbTriggered) << c.name;
        o->State = kArbStopped; // out of the next cases' steps
    }
    // Only the last case may show a message; the three harmless refusals stay silent.
    ASSERT_EQ(popups_.popups.size(), 1u);
    EXPECT_EQ(popups_.popups[0],
              "Error: (2)(HSIX) Order error to be Stopped, Please check and try to minimize "
              "your loss");
}

TEST_F(ArbTest, AReplyForACompletedSpreadIsSuppressed)
{
    Add(Spread(11, '0', 300));
    ASSERT_EQ(CtpArbEngineStep(), 0);
    OwnTrade("HSIX", 100, 2);
    OwnTrade("HSIY", 303, 2);
    ASSERT_EQ(CtpArbEngineStep(), 0);
    ASSERT_EQ(host_.store.TradeList->Count(), 1);
    bool suppress = false;
    // The same -2001 stops a running spread in LegRepliesSetProgressAndErrors; here the spread is
    // already in the trade list, and the late refusal has nothing left to stop.
    OwnReply("HSIX", 9, -2001, &suppress);
    EXPECT_TRUE(suppress);
}

// The order triggers at 203, then the difference rises to 304 - 100 = 204 and no longer meets it.
// The engine takes both leg orders back and returns to waiting, and once the legs are gone it can
// trigger again.
TEST_F(ArbTest, AFallBackWithdrawsTheLegsAndResendsWhatIsLeft)
{
    TCTPArbOrder* o = Add(Spread(12, '0', 203));
    ASSERT_EQ(CtpArbEngineStep(), 0);
    Take();
    Own("HSIY", 0, 300, 304); // buy PD 204: no longer met
    ASSERT_EQ(CtpArbEngineStep(), 0);
    EXPECT_EQ(o->State, kArbWorking);
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"delete HSIX S 100 x2 @CTP_12", "delete HSIY B 303 x2 @CTP_12"}));
    EXPECT_EQ(o->XSendCtl, 1);
    // Both deletes go through; X had traded one lot before it went.
    OwnReply("HSIX", 10, 0);
    OwnRemoved("HSIX", 10);
    OwnReply("HSIY", 10, 0);
    OwnRemoved("HSIY", 10);
    // By now both the delete reply and the removal have come in, and the leg counts as not sent,
    // which lets a later step send it anew.
    EXPECT_EQ(o->XSent, 0);
    Own("HSIY", 0, 300, 303);
    ASSERT_EQ(CtpArbEngineStep(), 0);
    // No fill was reported through OwnTrade, so both legs go out again in full.
    EXPECT_EQ(Take(), (std::vector<std::string>{"add HSIX S 100 x2 @CTP_12", "add HSIY B 303 x2 @CTP_12"}));
}

// Selling turns the sides round: X is bought at its ask and Y sold at its bid, and a difference of
// 198 triggers against an OrderPD of 190. Of the 5 X lots 2 are filled, so 5 - 2 = 3 go out again;
// Y still has its working order and is not sent a second time.
TEST_F(ArbTest, ALegDeletedAfterAPartialFillSendsItsRestAgain)
{
    TCTPArbOrder* o = Add(Spread(13, '1', 190)); // sell PD 300 - 102 = 198
    o->Pair.XQty = 5;
    ASSERT_EQ(CtpArbEngineStep(), 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"add HSIX B 102 x5 @CTP_13", "add HSIY S 300 x2 @CTP_13"}));
    OwnTrade("HSIX", 102, 2);
    // The leg order is deleted elsewhere while part traded.
    ClientAcc.AccOrderList->At(0)->Status = 8;
    // Set by hand, since this delete did not come from an engine step.
    o->XDeleteSent = 1;
    OwnReply("HSIX", 10, 0);
    OwnRemoved("HSIX", 8);
    ASSERT_EQ(CtpArbEngineStep(), 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"add HSIX B 102 x3 @CTP_13"}));
}

// The break is 1000 ms after the accepting replies: at 999 ms nothing is sent, and at 1000 ms a
// change is allowed but goes out only for a leg whose price has moved.
TEST_F(ArbTest, RepricingAfterTheBreakChangesOnlyAMovedPrice)
{
    TCTPArbOrder* o = Add(Spread(14, '0', 210));
    ASSERT_EQ(CtpArbEngineStep(), 0);
    Take();
    OwnReply("HSIX", 1, 0);
    OwnReply("HSIY", 1, 0);
    clock_.AdvanceMilliseconds(999);
    ASSERT_EQ(CtpArbEngineStep(), 0);
    EXPECT_TRUE(Take().empty());
    clock_.AdvanceMilliseconds(1);
    ASSERT_EQ(CtpArbEngineStep(), 0);
    EXPECT_TRUE(Take().empty()); // the best prices did not move
    // 303 - 99 = 204 still meets 210, so the leg is repriced and not withdrawn. The change request
    // carries 100 - 99 = 1 as its difference.
    Own("HSIX", 0, 99, 102);
    ASSERT_EQ(CtpArbEngineStep(), 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"change HSIX S 99 x2 @CTP_14 diff 1"}));
    EXPECT_EQ(o->XChangeState, 1);
    // The change is still unanswered, and that holds back a second one.
    ASSERT_EQ(CtpArbEngineStep(), 0);
    EXPECT_TRUE(Take().empty());
}

// Losing the account treats spreads by how far they have come. 21 and 22, waiting at 203 against
// 100, are removed; 23 has orders out, so it stays in the error state and both its legs are
// deleted; 24 is stopped and left alone. The first three give one message each.
TEST_F(ArbTest, WithoutAnAccountRunningSpreadsGoOrStopWithTheirLegsCancelled)
{
    Add(Spread(21, '0', 100)); // never triggered
    // A second waiting spread, so that removing 21 must not make the step pass over 22.
    Add(Spread(22, '0', 100));
    TCTPArbOrder* working = Add(Spread(23, '0', 300));
    TCTPArbOrder paused = Spread(24, '0', 300);
    paused.State = kArbStopped;
    Add(paused);
    ASSERT_EQ(CtpArbEngineStep(), 0);
    Take();
    popups_.popups.clear();
    (void)working;

    ClientAcc.AccNo[0] = '\0';
    ASSERT_EQ(CtpArbEngineStep(), 0);
    EXPECT_EQ(popups_.popups, std::vector<std::string>(3, "Error: VQ Account Not Login!"));
    EXPECT_EQ(host_.store.OrderList->Count(), 2);
    ASSERT_NE(Find(23), nullptr);
    EXPECT_EQ(Find(23)->State, kArbError);
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"delete HSIX S 100 x2 @CTP_23", "delete HSIY B 303 x2 @CTP_23"}));
    EXPECT_EQ(Find(24)->State, kArbStopped);
    popups_.popups.clear();
    // The two that remain are in the error and stopped states, which the account check leaves
    // alone, so the message is not repeated at every step.
    ASSERT_EQ(CtpArbEngineStep(), 0);
    EXPECT_TRUE(popups_.popups.empty());
}

TEST_F(ArbTest, AnAccountExecutiveRunsSpreadsWithoutTheLoginCheck)
{
    // With this right the engine does not ask for an account of its own, and the spread goes on to
    // wait for its price.
    UserRights.Set(static_cast<int>(Right::Administrator), true);
    ClientAcc.AccNo[0] = '\0';
    TCTPArbOrder* o = Add(Spread(25, '0', 100));
    ASSERT_EQ(CtpArbEngineStep(), 0);
    EXPECT_EQ(o->State, kArbWorking);
}

// The clock reads 08:00, before the 09:15 open. The spread is removed with a message and not held
// until the period starts.
TEST_F(ArbTest, OutsideItsTradingTimeASpreadIsRemoved)
{
    TCTPArbOrder spread = Spread(26, '0', 100);
    spread.Pair.TimeZone[0][0] = ArbSeconds(9, 15);
    spread.Pair.TimeZone[0][1] = ArbSeconds(16, 0);
    Add(spread);
    ASSERT_EQ(CtpArbEngineStep(), 0);
    EXPECT_EQ(host_.store.OrderList->Count(), 0);
    EXPECT_EQ(popups_.popups,
              (std::vector<std::string>{"Error: Not In The Trade Time, Cannot Send Order Now"}));
}

// Follows one Y leg of 5 lots over two futures orders: S1 fills 2 and is cancelled, S2 fills the
// other 3. The leg's traded quantity is the sum over both, so the cancel must not lose the first
// 2.
TEST_F(ArbTest, AFuturesLegPartFilledCancelledAndResentEndsWithItsQuantity)
{
    data_->SessionState = 17;
    Futures("IF2601", 0.2, 3500, 3500.2);
    TCTPArbOrder spread = Spread(30, '0', 4000, "IF2601", 2);
    spread.Pair.YQty = 5;
    TCTPArbOrder* o = Add(spread);
    ASSERT_EQ(CtpArbEngineStep(), 0);
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"add HSIX S 100 x2 @CTP_30", "CTP insert IF2601 0 3500.2 x5 #30"}));
    CtpRecord(30, "S1", '3', 0, 3500.2, 1);
    CtpRecord(30, "S1", '1', 2, 3500.2, 1);
    CtpTrade("T1", "S1", 3500.2, 2);
    EXPECT_EQ(o->YTraded, 2);

    // The price moves: after the break the working order is cancelled.
    Futures("IF2601", 0.2, 3500.2, 3500.4);
    // 3500.4 - 100 = 3400.4 still meets 4000, so the spread stays triggered. A futures order is
    // repriced by a cancel followed by a new insert, where an own leg gets a change request.
    clock_.AdvanceMilliseconds(1000);
    ASSERT_EQ(CtpArbEngineStep(), 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"CTP cancel S1"}));
    // Once this cancelled record has come in, YSent is cleared and the next step inserts the
    // remaining 5 - 2 = 3 lots at the new ask.
    CtpRecord(30, "S1", '5', 2, 3500.2, 1);
    EXPECT_EQ(o->YTraded, 2);
    EXPECT_EQ(o->YSent, 0);
    ASSERT_EQ(CtpArbEngineStep(), 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"CTP insert IF2601 0 3500.4 x3 #30"}));
    CtpRecord(30, "S2", '0', 3, 3500.4, 2);
    CtpTrade("T2", "S2", 3500.4, 3);
    // X fills last and completes the spread. The Y average is 17501.6 / 5 = 3500.32, so the
    // difference of 3400.32 is kept as 3400.3.
    OwnTrade("HSIX", 100, 2);
    ASSERT_EQ(CtpArbEngineStep(), 0);
    ASSERT_EQ(host_.store.TradeList->Count(), 1);
    const TCTPArbOrder& done = host_.store.TradeList->At(0)->Order;
    EXPECT_EQ(done.YTraded, 5);
    EXPECT_DOUBLE_EQ(done.YTradedValue, 3500.2 * 2 + 3500.4 * 3);
    EXPECT_DOUBLE_EQ(done.TradedPD, 3500.3 - 100); // (7000.4 + 10501.2) / 5 - 100, one decimal
}

// The refused record has no OrderSysID, so the request number is what leads to spread 31. As with
// own legs, the error flag is set at once and the state follows at the next step.
TEST_F(ArbTest, ARefusedFuturesInsertStopsTheSpread)
{
    data_->SessionState = 17;
    Futures("IF2601", 0.2, 3500, 3500.2);
    TCTPArbOrder* o = Add(Spread(31, '0', 4000, "IF2601", 2));
    ASSERT_EQ(CtpArbEngineStep(), 0);
    CThostFtdcOrderField record{};
    SetText(record.InstrumentID, "IF2601");
    record.RequestID = 31;
    record.OrderSubmitStatus = '9';
    CtpArbOnCtpOrder(record);
    EXPECT_EQ(o->YError, 1);
    ASSERT_EQ(CtpArbEngineStep(), 0);
    EXPECT_EQ(o->State, kArbError);
    EXPECT_EQ(popups_.popups.back(), "Error: (1)(IF2601) Order error to be Stopped, Please check and try to "
                                     "minimize your loss");
}

// SessionState is not set here, so the first step removes the spread with a message, although its
// price would trigger it.
TEST_F(ArbTest, AFuturesSpreadNeedsTheFuturesLogin)
{
    Futures("IF2601", 0.2, 3500, 3500.2);
    Add(Spread(32, '0', 4000, "IF2601", 2));
    ASSERT_EQ(CtpArbEngineStep(), 0);
    EXPECT_EQ(host_.store.OrderList->Count(), 0);
    EXPECT_EQ(popups_.popups, (std::vector<std::string>{"Error: CTP Account Not Login!"}));
}

// Even a stopped spread blocks the close. The single message box belongs to the second call; with
// an empty list none is shown.
TEST_F(ArbTest, ClosingWaitsWhileAnySpreadOrderExists)
{
    EXPECT_TRUE(CtpArbCanClose());
    TCTPArbOrder paused = Spread(40, '0', 100);
    paused.State = kArbStopped;
    Add(paused);
    EXPECT_FALSE(CtpArbCanClose());
    EXPECT_EQ(popups_.boxes, 1);
}

TEST_F(ArbTest, LegPositionsNameTheirCurrencyAndNetQuantity)
{
    std::memcpy(FindProduct("HSIX")->Currency, "HKD", 4);
    // The question marks and the -1 values show which outputs a call writes and which it leaves
    // alone.
    char currency[4] = {'?', '?', '?', 0};
    int32_t longQty = -1;
    int32_t net = -1;
    EXPECT_EQ(ArbLegPosition("HSIX", currency, &longQty, &net, 1), 0);
    EXPECT_STREQ(currency, "HKD") << "no position: the product's currency";
    EXPECT_EQ(net, 0);
    EXPECT_EQ(longQty, -1) << "an own leg leaves the long quantity";

    TAccPos position{};
    position.PrevQty = 3;
    position.PrevAmt = 300;
    qm::CopyCode(position.ProdCode, "HSIX");
    ASSERT_GE(ClientAcc.AccPosList->AddRecord(position), 0);
    // Both functions must agree on the result for an own leg; a position with a PrevQty of 3 gives
    // a net quantity of 3.
    EXPECT_EQ(OwnLegPosition("HSIX", currency, &net), ArbLegPosition("HSIX", currency, &longQty, &net, 1));
    EXPECT_EQ(net, 3);

    // No futures position is stored, yet the currency is given as CNY and the long quantity is
    // written as 0, where an own leg left it untouched.
    EXPECT_EQ(ArbLegPosition("IF2601", currency, &longQty, &net, 2), 0);
    EXPECT_STREQ(currency, "CNY");
    EXPECT_EQ(longQty, 0);
    EXPECT_EQ(ArbLegPosition("IF2601", currency, &longQty, &net, 9), 0) << "an unknown source";
}

} // namespace
