// The futures account window's grid models over the session's lists, each
// rendering into a table of texts as the window's grids would show it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/Clock.h"
#include "core/Textids.h"
#include "ctp/Ctpgrids.h"
#include "ctp/Ctptestkit.h"

namespace {

using qm::ctpapi::SetText;
using qm::ctptest::CtpStoreTest;

class CtpGridsTest : public CtpStoreTest, public qm::ctptest::RecordedSends {
  protected:
    void SetUp() override
    {
        CtpStoreTest::SetUp();
        RecordFrom(*data_);
        actions.openCloseBox = [this](const TCtpCloseBoxRequest& request) { opened.push_back(request); };
        actions.message = [this](TextId message, TextId) { messages.push_back(message); };
    }
    TCtpAccOrder& Order(int32_t seq, char status, int32_t requestId = 0)
    {
        TCtpAccOrder record{};
        record.BrokerOrderSeq = seq;
        SetText(record.Code, "ag2602");
        SetText(record.Order.InstrumentID, "ag2602");
        SetText(record.Order.OrderSysID, ("S" + std::to_string(seq)).c_str());
        SetText(record.Order.InsertDate, "20261216");
        SetText(record.Order.InsertTime, "09:15:02");
        SetText(record.Order.StatusMsg, "queued");
        record.BrokerOrderSeq = seq;
        record.Order.BrokerOrderSeq = seq;
        record.Order.Direction = '0';
        record.Order.CombOffsetFlag[0] = '0';
        record.Order.LimitPrice = 3601.5;
        record.Order.VolumeTotalOriginal = 3;
        record.Order.VolumeTotal = 3;
        record.Order.OrderStatus = status;
        record.Order.RequestID = requestId;
        int32_t index = -1;
        EXPECT_GE(data_->AccOrderList->AddRecord(record, &index), 0);
        return *data_->AccOrderList->At(index);
    }
    // An order's new state, as the order drain stores it.
    void Move(int32_t seq, char status, int32_t traded)
    {
        TCtpAccOrder* record = data_->AccOrderList->FindRecordForUpdate(&seq);
        ASSERT_NE(record, nullptr);
        record->Order.OrderStatus = status;
        record->Order.VolumeTraded = traded;
        record->Order.VolumeTotal = record->Order.VolumeTotalOriginal - traded;
    }
    void Trade(const char* tradeId, int32_t seq)
    {
        TCtpDoneTrade record{};
        SetText(record.TradeID, tradeId);
        SetText(record.Code, "ag2602");
        SetText(record.Trade.TradeID, tradeId);
        SetText(record.Trade.TradeTime, "09:15:03");
        record.Trade.BrokerOrderSeq = seq;
        record.Trade.Direction = '1';
        record.Trade.OffsetFlag = '1';
        record.Trade.Volume = 2;
        record.Trade.Price = 3599;
        ASSERT_GE(data_->TradeLogList->AddRecord(record), 0);
    }
    static TCTPAccPos Pos(const char* code, char direction, int32_t yd, int32_t today)
    {
        TCTPAccPos record{};
        SetText(record.Code, code);
        record.PosDirection = direction;
        record.YdPosition = yd;
        record.TodayPosition = today;
        return record;
    }
    void Position(const TCTPAccPos& record) { EXPECT_GE(data_->AccPosList->AddRecord(record), 0); }
    void Price(const char* code, double last)
    {
        TCtpProduct record{};
        SetText(record.Code, code);
        SetText(record.Depth.InstrumentID, code);
        record.Depth.LastPrice = last;
        if (TCtpProduct* known = data_->PriceList->FindRecordForUpdate(record.Code))
            known->Depth.LastPrice = last;
        else
            ASSERT_GE(data_->PriceList->AddRecord(record), 0);
    }
    // One pass of the poll over the models, then the change flags cleared.
    template <class... Models> void Pass(Models&... models)
    {
        (Poll(models), ...);
        CtpClearUpdateFlags();
    }
    static void Poll(TCtpOrderTbl& m) { m.UpdateChanged(); }
    static void Poll(TCtpComTradeTbl& m) { m.Refresh(); }
    static void Poll(TCtpTradeLogTbl& m) { m.Refresh(); }
    static void Poll(TCtpPosTbl& m)
    {
        m.UpdateChanged();
        m.RefreshIfDue();
    }
    static void Poll(TCtpNetPosTbl& m) { m.UpdateChanged(); }
    static void Poll(TCtpSummaryTbl& m)
    {
        m.UpdateChanged();
        m.RefreshIfDue();
    }

    TCtpGridActions actions;
    std::vector<TCtpCloseBoxRequest> opened;
    std::vector<TextId> messages;
};

TEST_F(CtpGridsTest, TheWorkingGridFollowsEachOrdersStatus)
{
    TCtpTextGrid grid;
    TCtpOrderTbl orders(grid, actions);
    orders.SetupGrid();
    Order(11, '2');
    orders.Reload();
    CtpClearUpdateFlags();
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_TRUE(grid.EmptyLook());
    EXPECT_EQ(grid.Cell(0, 0), "ORDERS");

    // A known order that starts working fills the empty placeholder row.
    Move(11, '3', 0);
    Pass(orders);
    EXPECT_EQ(grid.RowText(1), "11|ag2602|Buy|Open|3|0|3|3601.5|queued|2026/12/16 09:15:02|");

    struct Step {
        const char* what;
        int32_t seq;
        char status;
        int32_t traded;
        std::vector<std::string> rows; // the key cells of the body rows
    };
    Order(12, '3', 42);
    Pass(orders);
    EXPECT_EQ(grid.Cell(10, 2), "42") << "the spread order number";
    const Step steps[] = {
        {"a part fill stays with its quantities", 11, '1', 1, {"11", "12"}},
        {"a cancel drops the row", 12, '5', 0, {"11"}},
        {"the last fill drops the row", 11, '0', 3, {""}},
    };
    for (const Step& step : steps) {
        Move(step.seq, step.status, step.traded);
        Pass(orders);
        std::vector<std::string> keys;
        for (int row = 1; row < grid.RowCount(); ++row)
            keys.push_back(grid.Cell(0, row));
        EXPECT_EQ(keys, step.rows) << step.what;
    }
    EXPECT_TRUE(grid.EmptyLook());
}

TEST_F(CtpGridsTest, DeleteAndChangeActOnTheSelectedWorkingOrder)
{
    TCtpTextGrid grid;
    TCtpOrderTbl orders(grid, actions);
    orders.SetupGrid();
    orders.DeleteAllOrders();
    orders.Reload();
    orders.DeleteSelectedOrder();
    orders.ChangeSelectedOrder();
    EXPECT_TRUE(cancels.empty()) << "no working orders";
    EXPECT_TRUE(opened.empty());

    Order(21, '3');
    Order(22, '0');
    Order(23, 'a').Order.VolumeTotal = 2;
    orders.Reload();
    grid.SetCurrentRow(2);
    orders.DeleteSelectedOrder();
    EXPECT_EQ(cancels, std::vector<std::string>{"S23"});
    orders.DeleteAllOrders();
    EXPECT_EQ(cancels, (std::vector<std::string>{"S23", "S21", "S23"})) << "working orders only, unasked";

    orders.ChangeSelectedOrder();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].mode, TCtpCloseBoxRequest::kChangeOrder);
    EXPECT_EQ(opened[0].orderSeq, 23);
    EXPECT_EQ(opened[0].code, "ag2602");
    EXPECT_EQ(opened[0].qtyA, 2) << "the remaining volume";
    EXPECT_DOUBLE_EQ(opened[0].price, 3601.5);
    EXPECT_EQ(opened[0].offsetFlag, '0');
}

TEST_F(CtpGridsTest, TheOrderLogKeepsEveryOrderAndRestartsAfterTheListIsCleared)
{
    TCtpTextGrid grid;
    TCtpComTradeTbl log(grid);
    log.SetupGrid();
    log.Reload();
    Order(31, '3');
    Order(32, '5');
    Pass(log);
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.CurrentRow(), 2) << "scrolled to the newest order";
    EXPECT_EQ(grid.Cell(9, 1), "09:15:02") << "the time alone";

    // A fill of a shown order and a new order in one pass.
    Move(31, '0', 3);
    Order(33, '3');
    Pass(log);
    EXPECT_EQ(grid.Cell(5, 1), "3");
    EXPECT_EQ(grid.Cell(0, 3), "33");
    EXPECT_EQ(grid.CurrentRow(), 3);

    data_->AccOrderList->ClearList();
    Order(34, '3');
    Pass(log);
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(0, 1), "34");
}

TEST_F(CtpGridsTest, TheTradeLogAppendsAndNamesTheSpreadOrder)
{
    TCtpTextGrid grid;
    TCtpTradeLogTbl trades(grid);
    trades.SetupGrid();
    Order(41, '0', 7);
    Order(42, '0');
    Trade("T1", 41);
    Trade("T2", 42);
    Trade("T3", 99);
    Pass(trades);
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.RowText(1), "ag2602|Sell|Close|2|3599|09:15:03|T1|41|7");
    EXPECT_EQ(grid.Cell(8, 2), "") << "request id 0";
    EXPECT_EQ(grid.Cell(8, 3), "") << "order unknown";
    EXPECT_EQ(grid.CurrentRow(), 3);

    data_->TradeLogList->At(0)->Trade.Volume = 5;
    Pass(trades);
    EXPECT_EQ(grid.Cell(3, 1), "2") << "a log row is not rewritten";
    trades.Reload();
    EXPECT_EQ(grid.Cell(3, 1), "5");

    data_->TradeLogList->ClearList();
    Trade("T9", 41);
    Pass(trades);
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(6, 1), "T9");
}

// A click on a column title sorts the rows: numbers by value, again for
// descending; a trade that comes later is appended below.
TEST_F(CtpGridsTest, AColumnTitleSortsTheTradesByNumberAndAgainTheOtherWay)
{
    TCtpTextGrid grid;
    TCtpTradeLogTbl trades(grid);
    trades.SetupGrid();
    for (const auto& [id, seq] : {std::pair{"T1", 9}, std::pair{"T2", 41}, std::pair{"T3", 100}})
        Trade(id, seq);
    Pass(trades);
    constexpr int32_t kSeqColumn = 7;
    const auto ids = [&grid] {
        std::string text;
        for (int32_t row = 1; row < grid.RowCount(); ++row)
            text += grid.Cell(6, row);
        return text;
    };
    trades.SortByColumn(kSeqColumn);
    EXPECT_EQ(ids(), "T1T2T3") << "9 before 41 before 100";
    trades.SortByColumn(kSeqColumn);
    EXPECT_EQ(ids(), "T3T2T1");
    trades.SortByColumn(6);
    EXPECT_EQ(ids(), "T1T2T3");
    trades.SortByColumn(99);
    EXPECT_EQ(ids(), "T1T2T3") << "no such column";
    Trade("T0", 1);
    Pass(trades);
    EXPECT_EQ(ids(), "T1T2T3T0");
}

TEST_F(CtpGridsTest, ALongAndAShortGiveTwoPositionRowsAndOneNetRow)
{
    data_->SessionState = 17;
    TCtpTextGrid posGrid;
    TCtpTextGrid netGrid;
    TCtpPosTbl positions(posGrid, actions);
    TCtpNetPosTbl net(netGrid);
    positions.SetupGrid();
    net.SetupGrid();
    // Long 2 opened yesterday with 1 closed today; short 3 opened today.
    TCTPAccPos held = Pos("ag2602", '2', 1, 0);
    held.YdStartVolume = 2;
    held.TodayCloseVolume = 1;
    TCTPAccPos sold = Pos("ag2602", '3', 0, 3);
    sold.TodayOpenVolume = 3;
    sold.AvgPrice = 3600.456;
    sold.Margin = 1234.5;
    Position(held);
    Position(sold);
    Pass(positions, net);
    ASSERT_EQ(posGrid.RowCount(), 3);
    EXPECT_EQ(posGrid.Cell(1, 1), "Long");
    EXPECT_EQ(posGrid.Cell(1, 2), "Short");
    EXPECT_EQ(posGrid.Cell(4, 2), "3600.46");
    EXPECT_EQ(posGrid.Cell(11, 2), "1,234.50 CNY");
    ASSERT_EQ(netGrid.RowCount(), 2);
    EXPECT_EQ(netGrid.RowText(0), "ProdCode|Prev|Long|Short|Net");
    EXPECT_EQ(netGrid.RowText(1), "ag2602|2|0|4|-2");
}

TEST_F(CtpGridsTest, APriceMoveRewritesThePositionAndSizesTheColumnsOnceASecondLater)
{
    qm::FakeClock clock;
    qm::ScopedClock scoped(clock);
    data_->SessionState = 17;
    TCtpTextGrid grid;
    TCtpPosTbl positions(grid, actions);
    positions.SetupGrid();
    Price("ag2602", 3600);
    TCTPAccPos held = Pos("ag2602", '2', 0, 1);
    held.AvgPrice = 3500;
    held.OpenAmount = 3500;
    held.VolumeMultiple = 10;
    Position(held);
    Pass(positions);
    clock.AdvanceSeconds(2);
    Pass(positions);
    const int32_t sized = grid.AutoSizes();
    const std::string before = grid.Cell(5, 1);

    // Prices every 400 ms: one sizing a second after the first rewrite.
    for (double last : {3610.0, 3620.0, 3630.0}) {
        Price("ag2602", last);
        Pass(positions);
        EXPECT_EQ(grid.AutoSizes(), sized) << last;
        clock.AdvanceMilliseconds(400);
    }
    EXPECT_NE(grid.Cell(5, 1), before) << "open profit follows the price";
    Price("ag2602", 3640);
    Pass(positions);
    EXPECT_EQ(grid.AutoSizes(), sized + 1);
    Pass(positions);
    EXPECT_EQ(grid.AutoSizes(), sized + 1) << "once";
}

TEST_F(CtpGridsTest, ClosePositionOpensTheBoxOnTheClosingSide)
{
    data_->SessionState = 17;
    TCtpTextGrid grid;
    TCtpPosTbl positions(grid, actions);
    positions.SetupGrid();
    Position(Pos("ag2602", '2', 3, 2));
    Position(Pos("cu2603", '3', 0, 0));
    Position(Pos("zn2603", '3', 1, 0));
    Price("ag2602", 3612);
    Price("cu2603", 70000);
    positions.Reload();
    const struct {
        int32_t row;
        size_t opened;
        size_t messages;
    } cases[] = {
        {1, 1, 0}, // ag2602 long
        {2, 1, 1}, // cu2603 all closed: "No position to close!"
        {3, 1, 1}, // zn2603 without a price: nothing
    };
    for (const auto& c : cases) {
        grid.SetCurrentRow(c.row);
        positions.ClosePosition();
        EXPECT_EQ(opened.size(), c.opened) << c.row;
        EXPECT_EQ(messages.size(), c.messages) << c.row;
    }
    EXPECT_EQ(messages[0], txt::NoPositionToCloseWarning);
    const TCtpCloseBoxRequest& request = opened[0];
    EXPECT_EQ(request.mode, TCtpCloseBoxRequest::kClosePosition);
    EXPECT_EQ(request.direction, '1') << "a long closes by selling";
    EXPECT_DOUBLE_EQ(request.price, 3612);
    EXPECT_EQ(request.qtyA, 3);
    EXPECT_EQ(request.qtyB, 2);
}

TEST_F(CtpGridsTest, TheFiguresFollowTheAccountRecordHalfASecondLater)
{
    qm::FakeClock clock;
    qm::ScopedClock scoped(clock);
    TCtpTextGrid grid;
    TCtpSummaryTbl summary(grid);
    summary.SetupGrid();
    summary.Reload();
    ASSERT_EQ(grid.RowCount(), TCtpSummaryTbl::kRows);
    EXPECT_EQ(grid.Cell(0, 0), "Available");
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(grid.Cell(1, row), "0.00 CNY") << "before the first account answer";
    EXPECT_EQ(grid.Cell(1, 8), "0.0%") << "a balance of 0";
    EXPECT_EQ(grid.Cell(1, 9), "");

    CThostFtdcTradingAccountField account{};
    account.Balance = 200000;
    account.Available = 150000;
    account.CurrMargin = 40000;
    account.DeliveryMargin = 10000;
    SetText(account.BrokerID, "9999");
    ASSERT_EQ(data_->AccMktRec->Count(), 1);
    ASSERT_EQ(data_->AccMktRec->Replace(0, account), 0);
    Pass(summary);
    EXPECT_EQ(grid.Cell(1, 1), "0.00 CNY") << "not before half a second";
    clock.AdvanceMilliseconds(600);
    Pass(summary);
    EXPECT_EQ(grid.Cell(1, 1), "200,000.00 CNY");
    EXPECT_EQ(grid.Cell(1, 8), "25.0%");
    EXPECT_EQ(grid.Cell(1, 9), "9999");

    // An account that changes every 200 ms is still redrawn twice a second.
    for (int step = 1; step <= 3; ++step) {
        account.Balance = 200000 + step;
        ASSERT_EQ(data_->AccMktRec->Replace(0, account), 0);
        Pass(summary);
        clock.AdvanceMilliseconds(200);
    }
    Pass(summary);
    EXPECT_EQ(grid.Cell(1, 1), "200,003.00 CNY");
}

TEST_F(CtpGridsTest, TheCaptionNamesTheInvestorUserBrokerAndBusinessDate)
{
    EXPECT_EQ(CtpMainCaption(), "CTP Account Info [NOT LOGGED IN]");
    CThostFtdcRspUserLoginField login{};
    SetText(login.UserID, "U");
    SetText(login.BrokerID, "K");
    CThostFtdcInvestorField investor{};
    SetText(investor.InvestorName, "A");
    data_->SetInvestorRecord(investor);
    data_->SessionState = 16;
    const struct {
        const char* day;
        const char* caption;
    } cases[] = {
        {"20261216", "CTP Account Info - A[U@K] (Business Date:2026/12/16)"},
        {"2026121", "CTP Account Info - A[U@K] (Business Date:2026121)"},
    };
    for (const auto& c : cases) {
        SetText(login.TradingDay, c.day);
        data_->SetLoginRecord(login);
        EXPECT_EQ(CtpMainCaption(), c.caption);
    }
}

} // namespace
