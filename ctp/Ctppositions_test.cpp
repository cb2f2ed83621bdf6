// The positions and figures worked by hand: the details go through the
// position-detail drain as the session stores them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ctp/Ctpdrains.h"
#include "ctp/Ctphandlers.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctppositions.h"
#include "ctp/Ctptestkit.h"

namespace {

using qm::ctpapi::SetText;
using qm::ctptest::CtpStoreTest;

// The dates decide which side of the books a queried detail falls on: opened on the trading day it
// counts as today's, opened on the day before it counts as carried.
constexpr const char* kToday = "20261216";
constexpr const char* kYesterday = "20261215";

// The drain's position hook as the program installs it.
class ForwardPositions final : public TCtpAccountHost {
  public:
    // The drain reaches the position code through this hook, so the tests run the real
    // CtpRebuildPositions for each detail they push, in the order they push them.
    void RebuildPositions(const TCTPAccPosDetail& detail) override { CtpRebuildPositions(detail); }
    void ForgetPositions() override { CtpForgetPositions(); }
    // The returned figure can be dropped because CtpPositionCommission also stores it in the
    // position.
    void PositionCommission(TCTPAccPos& position) override { (void)CtpPositionCommission(position); }
};

// Feeds details and trades into the position-detail ring, drains it at once and reads the
// resulting positions, details and prices from the lists in data_. Margin rates are in place from
// the start, commission rates are not, so commissions stay 0 until a test supplies them.
class CtpPositionsTest : public CtpStoreTest {
  protected:
    void SetUp() override
    {
        CtpStoreTest::SetUp();
        program_.Install(CtpAccountHost, forward_);
        // The quantity queries and the account refresh answer only while the session runs, so
        // every test starts in this state; one test moves to 16 to see kCtpNoValue come back.
        data_->SessionState = 17;
    }

    // The reference returned is to the record in the list, not to the local one, so a test that
    // sets rates through it changes what the next calculation reads.
    TCtpInstCodeData& AddInstrument(const char* code, int32_t vm, char dateType)
    {
        TCtpInstCodeData instrument{};
        SetText(instrument.Code, code);
        SetText(instrument.Instrument.InstrumentID, code);
        instrument.Instrument.VolumeMultiple = vm;
        // '1' is the exchange rule that keeps carried and today's units apart when closing (the
        // history rule), '2' the one that does not. The same closing offset gives different
        // results under each.
        instrument.Instrument.PositionDateType = dateType;
        instrument.LongMarginRatioByMoney = 0.1;
        instrument.MarginReceived = 1;
        EXPECT_GE(data_->InstrumentList->AddRecord(instrument), 0);
        return *data_->InstrumentList->FindRecordForUpdate(instrument.Code);
    }
    // A detail of the query: an open trade of today or carried from yesterday.
    void Detail(const char* tradeId, char direction, bool today, int32_t volume, double openPrice,
                double lastSettle, const char* code = "ag2602")
    {
        // LiveTrade stays 0 in the zeroed entry, which marks it as a query detail whose Detail
        // fields are used as they stand.
        TCtpPosDetailEntry entry{};
        SetText(entry.Detail.TradeID, tradeId);
        CThostFtdcInvestorPositionDetailField& d = entry.Detail.Detail;
        SetText(d.InstrumentID, code);
        SetText(d.TradeID, tradeId);
        d.Direction = direction;
        SetText(d.OpenDate, today ? kToday : kYesterday);
        SetText(d.TradingDay, kToday);
        d.Volume = volume;
        d.OpenPrice = openPrice;
        // A carried unit is valued at this settlement and not at its open price, while a unit
        // opened today keeps its open price. The tests pass different numbers for the two so that
        // a mix-up shows.
        d.LastSettlementPrice = lastSettle;
        d.MarginRateByMoney = 0.1;
        // Each push is drained before the next, so the order of the calls in a test is the order
        // in which the positions change.
        ASSERT_EQ(data_->Rings[kCtpPosDetailRing].Push(&entry), 0);
        CtpDrainPositionDetails();
    }
    // A live trade, made into its detail by the drain.
    void LiveTrade(const char* tradeId, char direction, char offset, int32_t volume, double price,
                   const char* code = "ag2602")
    {
        TCtpPosDetailEntry entry{};
        // Tells the drain to build the detail from the Trade fields, which are the ones filled in
        // below.
        entry.LiveTrade = 1;
        CThostFtdcTradeField& t = entry.Detail.Trade;
        SetText(t.TradeID, tradeId);
        SetText(t.InstrumentID, code);
        SetText(t.TradeDate, kYesterday); // a night session's trade
        // The trading day, not the calendar date of the trade, makes it today's: a trade dated the
        // evening before still lands in TodayPosition.
        SetText(t.TradingDay, kToday);
        t.Direction = direction;
        t.OffsetFlag = offset;
        t.Volume = volume;
        t.Price = price;
        ASSERT_EQ(data_->Rings[kCtpPosDetailRing].Push(&entry), 0);
        CtpDrainPositionDetails();
    }
    void Price(const char* code, double last, double preSettle)
    {
        TCtpProduct product{};
        SetText(product.Code, code);
        SetText(product.Depth.InstrumentID, code);
        product.Depth.LastPrice = last;
        product.Depth.PreSettlementPrice = preSettle;
        ASSERT_GE(data_->PriceList->AddRecord(product), 0);
    }
    // Takes the position's own direction code, '2' for long and '3' for short, which differs from
    // a trade's '0' for buy and '1' for sell. A missing record fails the test but still returns
    // something, since a function with a result cannot use the ASSERT macros.
    const TCTPAccPos& Position(char direction, const char* code = "ag2602")
    {
        for (int32_t i = 0; i < data_->AccPosList->Count(); ++i) {
            const TCTPAccPos* p = data_->AccPosList->At(i);
            if (p->PosDirection == direction && std::strcmp(p->Code, code) == 0)
                return *p;
        }
        ADD_FAILURE() << "no position " << code << " " << direction;
        // Static, so that the reference handed back stays valid after the return.
        static const TCTPAccPos none{};
        return none;
    }
    // The -1 tells a detail that is not stored from one that was closed down to 0 and is still in
    // the list.
    int32_t DetailVolume(const char* tradeId)
    {
        char key[100] = {};
        SetText(key, tradeId);
        const TCTPAccPosDetail* detail = data_->AccPosDetailList->FindRecord(key);
        return detail ? detail->Detail.Volume : -1;
    }

    ForwardPositions forward_;
};

TEST_F(CtpPositionsTest, AnOpeningBuyMakesALongRecordAndSubscribesItsPrice)
{
    AddInstrument("ag2602", 10, '2');
    LiveTrade("00000001", '0', '0', 2, 3500);
    const TCTPAccPos& p = Position('2');
    EXPECT_EQ(p.TodayPosition, 2);
    EXPECT_EQ(p.YdPosition, 0);
    EXPECT_EQ(p.AvgPrice, 3500);
    // Open amounts leave the volume multiple out: 2 x 3500 = 7000, not 70000. The margin below
    // puts it in, and equals this figure only because 10 x 0.1 is 1.
    EXPECT_EQ(p.TodayOpenAmount, 7000);
    EXPECT_EQ(p.OpenAmount, 7000);
    EXPECT_EQ(p.TodayOpenVolume, 2);
    EXPECT_DOUBLE_EQ(p.Margin, 7000); // 2 x 3500 x 10 x 0.1
    EXPECT_EQ(p.RowNo, 1);
    EXPECT_EQ(p.Commission, 0) << "no commission rates yet";
}

// Without the history rule: 2 carried at settlement 3400 and today's 1 @ 3500
// and 1 @ 3520; selling 3 @ 3600 closes both carried units at 3400 and the
// oldest of today's at 3500: cost 10300, realised 108000 - 103000 = 5000.
TEST_F(CtpPositionsTest, WithoutTheHistoryRuleACloseTakesCarriedUnitsFirstThenTodaysOldestTrade)
{
    AddInstrument("ag2602", 10, '2');
    Detail("00000001", '0', false, 2, 3300, 3400);
    // Trade 3 is stored before trade 2 on purpose: the close must pick the lowest trade id, not
    // the detail that arrived first.
    Detail("00000003", '0', true, 1, 3520, 3400);
    Detail("00000002", '0', true, 1, 3500, 3400);
    {
        const TCTPAccPos& p = Position('2');
        EXPECT_EQ(p.YdPosition, 2);
        EXPECT_EQ(p.TodayPosition, 2);
        EXPECT_DOUBLE_EQ(p.AvgPrice, 3455); // (2 x 3400 + 7020) / 4
        // The average, 3455, x 4 units x multiple 10 x rate 0.1.
        EXPECT_DOUBLE_EQ(p.Margin, 13820);
    }
    LiveTrade("00000010", '1', '1', 3, 3600);
    const TCTPAccPos& p = Position('2');
    EXPECT_EQ(p.YdPosition, 0);
    EXPECT_EQ(p.TodayPosition, 1);
    EXPECT_EQ(p.YdCloseVolume, 2);
    EXPECT_EQ(p.TodayCloseVolume, 1);
    EXPECT_DOUBLE_EQ(p.CloseAmount, 10800);
    // Today's 7020 less the 3500 of the closed trade; the carried part is gone as well, so the
    // average becomes the price of the single unit left.
    EXPECT_DOUBLE_EQ(p.TodayOpenAmount, 3520);
    EXPECT_DOUBLE_EQ(p.AvgPrice, 3520);
    EXPECT_DOUBLE_EQ(p.CloseProfit, 5000);
    EXPECT_DOUBLE_EQ(p.Margin, 3520);
    EXPECT_EQ(DetailVolume("00000002"), 0) << "the oldest of today's trades closed";
    EXPECT_EQ(DetailVolume("00000003"), 1);
    EXPECT_EQ(DetailVolume("00000001"), 2) << "carried units close at settlement without their details";
    // The one left, 3520 against 3600: 800 floating.
    Price("ag2602", 3600, 3400);
    EXPECT_DOUBLE_EQ(CalcCtpPosPL("ag2602", '0', '1'), 800);
    EXPECT_DOUBLE_EQ(CalcCtpPosPL("ag2602", '0', '2'), 5000);
    // Gross is floating plus closed profit: 800 + 5000.
    EXPECT_DOUBLE_EQ(CalcCtpPosPL("ag2602", '0', '0'), 5800);
}

// With the history rule offset '1' closes carried units and their details,
// '3' today's, '4' carried ones again.
TEST_F(CtpPositionsTest, WithTheHistoryRuleEachOffsetClosesItsOwnDetails)
{
    AddInstrument("ag2602", 10, '1');
    Detail("00000001", '0', false, 3, 3300, 3400);
    Detail("00000002", '0', true, 2, 3500, 3400);
    // Each step sells one unit on top of what the earlier steps left, so the rows depend on their
    // order. Carried units cost the settlement 3400 and not their open price 3300, which makes
    // (3600 - 3400) x 10 = 2000 for the first step.
    const struct {
        const char* tradeId;
        char offset;
        int32_t yd, today;
        int32_t carriedDetail, todayDetail;
        double closeProfit; // cumulative
    } steps[] = {
        {"00000011", '1', 2, 2, 2, 2, 2000}, // 36000 - 34000
        {"00000012", '3', 2, 1, 2, 1, 3000}, // 36000 - 35000
        {"00000013", '4', 1, 1, 1, 1, 5000}, // 36000 - 34000
    };
    for (const auto& s : steps) {
        LiveTrade(s.tradeId, '1', s.offset, 1, 3600);
        const TCTPAccPos& p = Position('2');
        EXPECT_EQ(p.YdPosition, s.yd) << s.offset;
        EXPECT_EQ(p.TodayPosition, s.today) << s.offset;
        EXPECT_EQ(DetailVolume("00000001"), s.carriedDetail) << s.offset;
        EXPECT_EQ(DetailVolume("00000002"), s.todayDetail) << s.offset;
        EXPECT_DOUBLE_EQ(p.CloseProfit, s.closeProfit) << s.offset;
    }
}

// Gives the raw record instead of pushing it as Detail() does, because the test below sends whole
// answers through the response handler, where the request id and the last-record flag matter.
CThostFtdcInvestorPositionDetailField QueriedDetail(const char* tradeId, bool today, int32_t volume,
                                                    double price)
{
    CThostFtdcInvestorPositionDetailField d{};
    SetText(d.InstrumentID, "ag2602");
    SetText(d.TradeID, tradeId);
    d.Direction = '0';
    SetText(d.OpenDate, today ? kToday : kYesterday);
    SetText(d.TradingDay, kToday);
    d.Volume = volume;
    d.OpenPrice = price;
    d.LastSettlementPrice = 5000;
    d.MarginRateByMoney = 0.1;
    return d;
}

// The detail query is asked again after every reconnection, and each of its
// answers is the whole of the account's details: the positions are rebuilt
// from it, never added to. An empty answer leaves no position (its price is
// let go); a refused one changes nothing.
TEST_F(CtpPositionsTest, EachAnswerOfTheDetailQueryTakesThePlaceOfTheDetailsHeld)
{
    AddInstrument("ag2602", 15, '2');
    using Details = std::vector<CThostFtdcInvestorPositionDetailField>;
    int requestId = 0;
    // Plays one complete answer of the query. An empty or refused answer is a single call without
    // a record, the refused one with error information; otherwise only the final record carries
    // the last flag. The request id grows with each answer, and the ring is drained once the whole
    // answer is in.
    const auto answer = [&requestId](const Details& details, int errorId) {
        ++requestId;
        CThostFtdcRspInfoField refused{errorId, "refused"};
        if (errorId != 0 || details.empty())
            OnCtpRspQryInvestorPositionDetail(nullptr, errorId != 0 ? &refused : nullptr, requestId, true);
        for (size_t i = 0; i < details.size(); ++i) {
            CThostFtdcInvestorPositionDetailField detail = details[i];
            OnCtpRspQryInvestorPositionDetail(&detail, nullptr, requestId, i + 1 == details.size());
        }
        CtpDrainPositionDetails();
    };
    const Details held = {QueriedDetail("00000001", false, 2, 5000),
                          QueriedDetail("00000002", true, 1, 5010)};
    // The expected state after the second answer. The price is held once per position, not per
    // detail, so two details of one long position still count as one holder.
    struct Case {
        const char* name;
        Details again;
        int errorId;
        int32_t yd, today, details, priceHolders;
    };
    const Case cases[] = {
        {"the same details again", held, 0, 2, 1, 2, 1},
        {"one lot closed meanwhile", {QueriedDetail("00000001", false, 1, 5000), held[1]}, 0, 1, 1, 2, 1},
        {"an empty answer", {}, 0, 0, 0, 0, 0},
        {"a refused answer", {}, 31, 2, 1, 2, 1},
    };
    for (const Case& c : cases) {
        answer({held[0]}, 0);
        // Same trade id as the second held detail: the unit first arrives as a live trade and then
        // again in the query's answer, and must not be counted twice.
        LiveTrade("00000002", '0', '0', 1, 5010);
        ASSERT_EQ(Position('2').YdPosition + Position('2').TodayPosition, 3) << c.name;
        answer(c.again, c.errorId);
        // Summed over the list rather than read with Position(), which would fail the test in the
        // case that rightly leaves no record.
        int32_t yd = 0;
        int32_t today = 0;
        for (int32_t i = 0; i < data_->AccPosList->Count(); ++i) {
            yd += data_->AccPosList->At(i)->YdPosition;
            today += data_->AccPosList->At(i)->TodayPosition;
        }
        EXPECT_EQ(yd, c.yd) << c.name;
        EXPECT_EQ(today, c.today) << c.name;
        EXPECT_LE(data_->AccPosList->Count(), 1) << c.name;
        EXPECT_EQ(data_->AccPosDetailList->Count(), c.details) << c.name;
        char id[kCtpCodeSize] = {};
        SetText(id, "ag2602");
        // A negative index means that the price request is gone altogether, which counts as no
        // holder.
        const int price = data_->PriceReqList->Find(id);
        EXPECT_EQ(price >= 0 ? data_->PriceReqList->At(price)->RefCount : 0, c.priceHolders) << c.name;
        // An empty answer clears positions, details and the price hold, so the next case starts
        // from nothing.
        answer({}, 0);
    }
}

// The trade is still counted, as a short of 2 units. Without an instrument the multiple is 0,
// which makes the margin 0, while the commission uses -1 to say unknown rather than free.
TEST_F(CtpPositionsTest, AnUnknownInstrumentLeavesAmountsAndMarginAtZero)
{
    LiveTrade("00000001", '1', '0', 2, 3500, "zz9999");
    const TCTPAccPos& p = Position('3', "zz9999");
    EXPECT_EQ(p.TodayPosition, 2);
    EXPECT_EQ(p.VolumeMultiple, 0);
    EXPECT_EQ(p.Margin, 0);
    EXPECT_EQ(p.Commission, -1);
}

// The trades leave 2 units opened today (amount 7000), 1 carried unit closed and 1 of today's
// closed, both at 3600. Each kind has its own rate, and the carried unit's opening is not charged
// again.
TEST_F(CtpPositionsTest, CommissionTakesTheVolumeRateWhenThereIsOneElseTheMoneyRate)
{
    TCtpInstCodeData& instrument = AddInstrument("ag2602", 10, '1');
    Detail("00000001", '0', false, 1, 3300, 3400);
    LiveTrade("00000002", '0', '0', 2, 3500);
    LiveTrade("00000003", '1', '1', 1, 3600);
    LiveTrade("00000004", '1', '3', 1, 3600);
    // A copy, so the commissions worked out below are stored in it and the listed position keeps
    // its own.
    TCTPAccPos p = Position('2');
    const struct {
        double openByVolume, openByMoney, closeByVolume, closeByMoney, todayByVolume, todayByMoney;
        double expected;
    } cases[] = {
        {2, 0.5, 3, 0.5, 4, 0.5, 2 * 2 + 3 * 1 + 4 * 1},
        // money: 7000 x 0.001 x 10 + 3600 x 0.002 x 10 + 3600 x 0.003 x 10
        {0, 0.001, 0, 0.002, 0, 0.003, 70 + 72 + 108},
    };
    instrument.CommissionReceived = 1;
    for (const auto& c : cases) {
        instrument.OpenRatioByVolume = c.openByVolume;
        instrument.OpenRatioByMoney = c.openByMoney;
        instrument.CloseRatioByVolume = c.closeByVolume;
        instrument.CloseRatioByMoney = c.closeByMoney;
        instrument.CloseTodayRatioByVolume = c.todayByVolume;
        instrument.CloseTodayRatioByMoney = c.todayByMoney;
        EXPECT_NEAR(CtpPositionCommission(p), c.expected, 1e-9);
        EXPECT_NEAR(p.Commission, c.expected, 1e-9);
    }
}

TEST_F(CtpPositionsTest, FrozenAmountCountsQueueingOrdersOfInstrumentsWithBothRates)
{
    AddInstrument("cu2602", 5, '2'); // no commission rates
    TCtpInstCodeData& instrument = AddInstrument("ag2602", 10, '2');
    instrument.OpenRatioByMoney = 0.0001;
    instrument.CommissionReceived = 1;
    // An opening order holds margin and commission, a closing one commission alone. The traded
    // order keeps a remaining quantity of 5, so it is its status that must leave it out and not a
    // zero volume.
    const struct {
        int32_t seq;
        const char* code;
        char status;
        const char* offset;
        int32_t remaining;
        double price;
    } orders[] = {
        {1, "ag2602", '3', "0", 2, 3500}, // 2 x 3500 x 10 x (0.1 + 0.0001) = 7007
        {2, "ag2602", '1', "1", 1, 3600}, // 1 x 3600 x 10 x 0.0001 = 3.6
        {3, "ag2602", '0', "0", 5, 3500}, // traded
        {4, "cu2602", '3', "0", 5, 3500}, // rates missing
        {5, "zz9999", '3', "0", 5, 3500}, // unknown
    };
    for (const auto& o : orders) {
        TCtpAccOrder record{};
        record.BrokerOrderSeq = o.seq;
        SetText(record.Code, o.code);
        record.Order.OrderStatus = o.status;
        SetText(record.Order.CombOffsetFlag, o.offset);
        record.Order.VolumeTotal = o.remaining;
        record.Order.LimitPrice = o.price;
        ASSERT_GE(data_->AccOrderList->AddRecord(record), 0);
    }
    EXPECT_NEAR(CtpFrozenAmount(), 7010.6, 1e-9);
    // A volume rate replaces the money rate rather than adding to it, so the 7 and the 3.6 of
    // commission disappear.
    instrument.OpenRatioByVolume = 2; // 7000 + 2 x 2, and 1 x 2
    EXPECT_NEAR(CtpFrozenAmount(), 7000 + 4 + 2, 1e-9);
}

TEST_F(CtpPositionsTest, AccountFiguresComeFromPositionsAndPrices)
{
    AddInstrument("ag2602", 10, '2');
    Detail("00000001", '0', true, 2, 3500, 3480);
    CThostFtdcTradingAccountField a{};
    a.PreBalance = 100000;
    a.Commission = 12; // the query's own, kept while the positions have none
    a.FrozenMargin = 30;
    a.FrozenCommission = 1;
    // Without a live price the position stands at the detail's settlement:
    // (2 x 3480 - 7000) x 10 = -400.
    CtpRecalcAccount(a);
    EXPECT_DOUBLE_EQ(a.PositionProfit, -400);
    Price("ag2602", 3550, 3480);
    CtpRecalcAccount(a);
    // The live price takes over from the settlement: (3550 - 3500) x 2 x 10 = 1000. The same
    // record is recomputed each time, so earlier results must not add up in it.
    EXPECT_DOUBLE_EQ(a.PositionProfit, 1000);
    EXPECT_DOUBLE_EQ(a.CurrMargin, 7000);
    // No orders are stored, so the frozen cash is the query's own 30 + 1.
    EXPECT_DOUBLE_EQ(a.FrozenCash, 31);
    EXPECT_DOUBLE_EQ(a.Commission, 12);
    // The floating gain of 1000 raises the balance but not the available funds. A floating loss
    // does lower them, as the last check of this test shows with -400.
    EXPECT_DOUBLE_EQ(a.Available, 100000 - 7000 - 12 - 31);
    EXPECT_DOUBLE_EQ(a.Balance, 100000 + 1000 - 12);
    // A traded price of 0 (none yet today) values it at pre-settlement too.
    data_->PriceList->FindRecordForUpdate(Position('2').Code)->Depth.LastPrice = 0;
    CtpRecalcAccount(a);
    EXPECT_DOUBLE_EQ(a.PositionProfit, -400);
    EXPECT_DOUBLE_EQ(a.Available, 100000 - 7000 - 12 - 31 - 400);
}

TEST_F(CtpPositionsTest, TheSessionPollKeepsTheAccountCurrent)
{
    AddInstrument("ag2602", 10, '2');
    Detail("00000001", '0', true, 2, 3500, 3480);
    Price("ag2602", 3550, 3480);
    data_->AccMktRec->At(0)->PreBalance = 100000;
    // Storing the instrument, the detail and the price marked them as changed; with the flags
    // cleared, the first refresh must find nothing to do.
    CtpClearUpdateFlags();
    CtpRefreshAccountFigures();
    EXPECT_FALSE(data_->AccMktRec->IsUpdated(0)) << "nothing changed";
    // Looking the record up for update is what marks the price as changed, so the next refresh
    // recomputes: (3560 - 3500) x 2 x 10 = 1200.
    data_->PriceList->FindRecordForUpdate(Position('2').Code)->Depth.LastPrice = 3560;
    CtpRefreshAccountFigures();
    EXPECT_TRUE(data_->AccMktRec->IsUpdated(0));
    EXPECT_DOUBLE_EQ(data_->AccMktRec->At(0)->PositionProfit, 1200);
    EXPECT_DOUBLE_EQ(data_->AccMktRec->At(0)->Balance, 101200);
    EXPECT_EQ(data_->Rings[kCtpAccountRing].Count(), 0) << "the ring carries the front's answers alone";
}

// The front's answer may come in after the poll emptied the account ring
// and before it recomputed the figures: once drained, the record is the
// answer, and the figures computed next build on its balance.
TEST_F(CtpPositionsTest, AnAnswerArrivingWhileThePollRecomputesIsKept)
{
    AddInstrument("ag2602", 10, '2');
    Detail("00000001", '0', true, 2, 3500, 3480);
    Price("ag2602", 3550, 3480);
    CtpClearUpdateFlags();
    // The order of these calls is the point of the test: the ring is emptied, the answer arrives
    // in it, the refresh recomputes the old record, and only the next drain brings the answer in.
    // A refresh that also queued its own result would overwrite the answer there.
    CtpDrainAccount();
    CThostFtdcTradingAccountField answer{};
    SetText(answer.BrokerID, "9999");
    SetText(answer.AccountID, "DEMOF1");
    answer.PreBalance = 100000;
    OnCtpRspQryTradingAccount(&answer, nullptr, 1, true);
    data_->PriceList->FindRecordForUpdate(Position('2').Code)->Depth.LastPrice = 3560;
    CtpRefreshAccountFigures();
    CtpDrainAccount();
    const CThostFtdcTradingAccountField& account = *data_->AccMktRec->At(0);
    EXPECT_STREQ(account.BrokerID, "9999");
    EXPECT_STREQ(account.AccountID, "DEMOF1");
    EXPECT_DOUBLE_EQ(account.PreBalance, 100000);
    // Clears the marks of the drain, so the second refresh is set off by the new price alone. It
    // gives (3570 - 3500) x 2 x 10 = 1400 on top of the drained balance.
    CtpClearUpdateFlags();
    data_->PriceList->FindRecordForUpdate(Position('2').Code)->Depth.LastPrice = 3570;
    CtpRefreshAccountFigures();
    EXPECT_STREQ(account.BrokerID, "9999");
    EXPECT_DOUBLE_EQ(account.Balance, 100000 + 1400);
}

TEST_F(CtpPositionsTest, QuantitiesVolumesAndAveragesSumTheCodesRecords)
{
    AddInstrument("ag2602", 10, '1');
    Detail("00000001", '0', false, 3, 3300, 3400);
    Detail("00000002", '1', true, 1, 3500, 3400);
    LiveTrade("00000003", '0', '0', 2, 3450);
    LiveTrade("00000004", '1', '1', 1, 3600); // closes a carried long
    Price("ag2602", 3600, 3400);
    int32_t longQty = 0, shortQty = 0, net = 0, ydNet = 0;
    ASSERT_EQ(GetCtpPosQty("AG2602", longQty, shortQty, net, ydNet), 0) << "codes compare without case";
    EXPECT_EQ(longQty, 4);
    EXPECT_EQ(shortQty, 1);
    EXPECT_EQ(net, 3);
    // The carried net is the one the day began with: 2 carried longs still held plus the 1 closed
    // today. The day's 2 bought and 2 sold cancel out, so it equals the present net.
    EXPECT_EQ(ydNet, 3);
    int32_t buy = 0, sell = 0;
    ASSERT_EQ(GetCtpTodayVolumes("ag2602", buy, sell), 0);
    EXPECT_EQ(buy, 2);
    // One short opened today, known from the query, and one carried long sold: openings and
    // closings both count on the side they were traded.
    EXPECT_EQ(sell, 1 + 1);
    // Long: (3400 x 2 + 6900) / 4 = 3425; short 3500; net (13700 - 3500) / 3 = 3400.
    EXPECT_DOUBLE_EQ(CtpPosAvgPrice("ag2602", '1'), 3425);
    EXPECT_DOUBLE_EQ(CtpPosAvgPrice("ag2602", '2'), 3500);
    EXPECT_DOUBLE_EQ(CtpPosAvgPrice("ag2602", '0'), 3400);
    // The short grows to 4 against 4 long, so the net quantity is 0 and there is no average to
    // divide out; the result is 0.
    LiveTrade("00000005", '1', '0', 3, 3500);
    EXPECT_EQ(CtpPosAvgPrice("ag2602", '0'), 0) << "long and short equal";
    data_->SessionState = 16;
    EXPECT_EQ(GetCtpPosQty("ag2602", longQty, shortQty, net, ydNet), kCtpNoValue);
}

// The short was sold at 3500 and bought back at 3450, which realises 50 x 10 = 500 and leaves a
// record with no units. The long floats at (3420 - 3400) x 10 = 200.
TEST_F(CtpPositionsTest, ProfitBySideSkipsFlatRecordsExceptForTheClosedProfit)
{
    AddInstrument("ag2602", 10, '2');
    LiveTrade("00000001", '1', '0', 1, 3500);
    LiveTrade("00000002", '0', '1', 1, 3450); // the short is flat: +500 realised
    LiveTrade("00000003", '0', '0', 1, 3400);
    EXPECT_EQ(CalcCtpPosPL("ag2602", '0', '1'), 0) << "no live price record";
    Price("ag2602", 3420, 3400);
    // The flat short still gives its 500 when closed profit is asked for, but it is skipped for
    // the gross figure too, so side '2' with kind '0' is 0 and not 500.
    const struct {
        char side, kind;
        double expected;
    } cases[] = {
        {'1', '1', 200}, {'2', '1', 0},   {'2', '2', 500}, {'0', '2', 500},
        {'0', '1', 200}, {'1', '0', 200}, {'2', '0', 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CalcCtpPosPL("ag2602", c.side, c.kind), c.expected) << c.side << c.kind;
}

} // namespace
