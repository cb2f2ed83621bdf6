/*
 * These tests run the option price table against an in-memory grid and the shared instrument,
 * price, option and position lists. Helpers first fill those lists, then a table is built on the
 * grid and SetSeries makes it load, subscribe and paint. Quotes are put in after that, as they
 * would arrive for subscribed products, and a repaint carries them into the cells. Expectations
 * are read back from the grid texts, the subscription counts and the captured callbacks. The clock
 * is fixed, so the time to expiry and the Greeks come out the same on each run.
 */
#include "options/data/Optpricetbl.h"

#include "core/Clock.h"
#include "core/Options.h"
#include "links/Optioncache.h"
#include "links/Tcctestkit.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using qm::test::MakeProduct;

// 2026-01-05 12:00 in Hong Kong; its local midnight is 1767542400.
constexpr int64_t kPriceTblNoon = 1767585600;
constexpr int32_t kPriceTblMidnight = 1767542400;
constexpr int32_t kPriceTblDay = 86400;

// A grid of texts that counts its writes and may hold one cell in edit.
class CellGrid : public TOptPriceGridPort {
  public:
    int ColCount() const override { return cols; }
    void SetColCount(int count) override { cols = count; }
    int RowCount() const override { return rows; }
    void SetRowCount(int count) override { rows = count; }
    std::string Cell(int col, int row) const override
    {
        // An unwritten cell reads as empty text, so writing a blank to it is no change for a table
        // that compares before it writes.
        const auto found = cells.find({col, row});
        return found != cells.end() ? found->second : "";
    }
    void SetCell(int col, int row, const std::string& text) override
    {
        cells[{col, row}] = text;
        // Counts writes even when the text is the same, which lets a test prove that the table
        // skipped them.
        ++writes;
    }
    // The initial pair of -1 and -1 matches no real cell, so nothing is in edit until a test sets
    // it.
    bool IsEditing(int col, int row) const override { return editing == std::make_pair(col, row); }
    std::vector<int> SelectedStrikeRows() const override { return selected; }
    void SetTopRow(int row) override { top = row; }

    int cols = 0, rows = 0, writes = 0, top = -1;
    std::pair<int, int> editing{-1, -1};
    std::vector<int> selected;
    // Changing the column or row count leaves these texts in place, so a cell goes blank only when
    // the table writes a blank into it.
    std::map<std::pair<int, int>, std::string> cells;
};

// Keeps the arguments of one market order hand-over; the product is copied into a string so that
// it can be compared after the callback has returned.
struct MarketOrder {
    int32_t mode;
    std::string product;
    char side;
    int32_t price, qty;
};

class OptPriceTblTest : public qm::test::AccountTest {
  protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // The order limits are global and CellActions changes them, so they are saved here and put
        // back in TearDown; otherwise they would leak into later tests.
        savedOrderRequest_ = OrderRequest;
    }
    void TearDown() override
    {
        OrderRequest = savedOrderRequest_;
        AccountTest::TearDown();
    }

    static void AddInstrument(const char* code, uint8_t decimals)
    {
        TInstrument inst{};
        qm::CopyCode(inst.InstrumentCode, code);
        inst.Decimals = decimals;
        // A failed ASSERT in a helper leaves the helper only, and the test body goes on, so look
        // at the first failure reported.
        ASSERT_EQ(InstList->AddRecord(inst), 0);
    }
    // The manual underlying price stays through the subscription.
    static void AddFuture(const char* code, uint8_t decimals, int32_t manualPrice = 0)
    {
        TProduct p = MakeProduct(code, decimals);
        p.ProductType = 1;
        // Zero stands for no manual price, which AtTheMoneyWindow uses to leave the table without
        // a reference price.
        p.RefPrice = manualPrice;
        Add(p);
    }
    // Prices as the price server sends them once subscribed.
    static void Quote(const char* code, int32_t bid, int32_t ask, int32_t last)
    {
        // The result is dereferenced unchecked, so the product must have been added before it is
        // quoted.
        TProduct& p = *PriceList->FindRecordForUpdate(qm::test::Key(code));
        p.BidPrice[0] = bid;
        p.AskPrice[0] = ask;
        p.TradePrice[0] = last;
        // The sizes are fixed and differ from each other so that a test can tell the sides apart;
        // CellWriteRule and CellActions expect the 7.
        p.BidQty[0] = 7;
        p.AskQty[0] = 9;
        PriceList->MarkUpdatedByKey(code);
    }
    // An option of the December 2026 month on HSIZ6, with its option record.
    static void AddOption(const char* code, char callPut, int32_t strike, uint8_t decimals)
    {
        // An option needs two records under the same code: the product, which places it in its
        // series, and the option record, which carries the terms for the analytics. Strike, side
        // and decimals must agree in both.
        TProduct p = MakeProduct(code, decimals);
        p.ProductType = 2;
        p.CallPut = callPut;
        p.StrikePrice = strike;
        // The day part 00 marks a plain monthly series, matching the day 0 that the tests pass to
        // SetSeries.
        p.ExpiryMonth = 20261200;
        p.ExpiryDate = 20261230;
        qm::CopyCode(p.InstrumentCode, "HSI");
        qm::CopyCode(p.UnderlyingCode, "HSIZ6");
        Add(p);
        TOptionData option{};
        qm::CopyCode(option.ProductCode, code);
        qm::CopyCode(option.UnderlyingCode, "HSIZ6");
        option.CallPut = callPut;
        option.Style = 'E';
        option.Strike = strike;
        option.Decimals = decimals;
        option.ProductType = 2;
        // This time drives the analytics and is set independently of ExpiryDate, which supplies
        // the printed expiry. The 73/365 make exactly 0.2 years, which keeps the expected figures
        // easy to check by hand.
        option.Expiry = kPriceTblMidnight + 72 * kPriceTblDay; // 73/365 of a year
        ASSERT_EQ(OptionList->AddRecord(option), 0);
    }
    static void AddLong(const char* code, int32_t qty)
    {
        TAccPos pos{};
        qm::CopyCode(pos.ProdCode, code);
        pos.DayLong = qty;
        ASSERT_EQ(ClientAcc.AccPosList->AddRecord(pos), 0);
    }
    // The acceptance series: strike 100.00 on a future at 100.00.
    static void AddAtTheMoneySeries()
    {
        AddInstrument("HSI", 2);
        AddFuture("HSIZ6", 2, 10000);
        AddOption("HSI10000L6", 'C', 10000, 2);
        AddOption("HSI10000X6", 'P', 10000, 2);
    }
    // Both sides bid and offered at 4.46 once subscribed; the store's option
    // upkeep takes the prices over and the table repaints.
    static void QuoteAtTheMoneySeries(TOptPriceTbl& table)
    {
        Quote("HSIZ6", 10000, 10000, 10000);
        // Bid equals ask and there is no trade, so 4.46 is the one premium from which a volatility
        // can be derived.
        Quote("HSI10000L6", 446, 446, 0);
        Quote("HSI10000X6", 446, 446, 0);
        UpdateOptionUnderlyingPrices(false);
        // Recomputing is asked for because the Greeks painted before the quotes arrived do not
        // reflect these prices.
        table.RefreshAll(true);
    }

    // The clock is declared before the scope that refers to it, so it is built first and destroyed
    // last.
    qm::FakeClock clock_{kPriceTblNoon};
    qm::ScopedClock scoped_{clock_};
    // The table keeps a reference to this grid; as a fixture member it outlives the tables that
    // the tests create locally.
    CellGrid grid_;
    TOrderRequestOptions savedOrderRequest_;
};

TEST_F(OptPriceTblTest, ColumnModes)
{
    // Construction alone lays out the columns, without a series being set.
    TOptPriceTbl table(grid_);
    EXPECT_EQ(grid_.cols, 25);
    EXPECT_EQ(grid_.Cell(3, 1), "Volume");
    EXPECT_EQ(grid_.Cell(9, 1), "Bid");
    EXPECT_EQ(grid_.Cell(12, 1), "Strike");
    EXPECT_EQ(grid_.Cell(12, 0), "Center");
    table.SetColumnMode(kOptModeSimple);
    EXPECT_EQ(grid_.cols, 9);
    // The simple mode has four columns on each side of the strike, so the strike sits at index 4
    // of 9.
    EXPECT_EQ(table.ColumnOf(ocStrike), 4);
    EXPECT_EQ(table.ColumnOf(ocCallPL), -1);
    table.SetColumnMode(kOptModeOptParm);
    EXPECT_EQ(grid_.cols, 25);
    EXPECT_EQ(grid_.Cell(3, 1), "Vega");
    EXPECT_EQ(grid_.Cell(6, 1), "Delta");
    // The put side mirrors the call side around column 12, so the call delta in column 6 has its
    // counterpart in column 24 - 6 = 18.
    EXPECT_EQ(grid_.Cell(18, 1), "Delta");
    EXPECT_EQ(grid_.Cell(9, 1), "Bid(Vol)");
}

TEST_F(OptPriceTblTest, AcceptanceFiguresAndSummary)
{
    AddAtTheMoneySeries();
    AddLong("HSI10000L6", 2);
    TOptPriceTbl table(grid_, kOptModeOptParm);
    table.SetSeries("HSI", 2026, 12, 0);
    QuoteAtTheMoneySeries(table);
    ASSERT_EQ(table.Shown().size(), 1u);
    EXPECT_EQ(table.Underlying(), "HSIZ6");
    const int row = kOptFixedRows;

    // With zero rates an at-the-money premium is about 0.4 x price x volatility x root of time:
    // 0.4 x 100 x 0.25 x 0.447 gives roughly 4.47, hence 25% for a premium of 4.46.
    EXPECT_EQ(grid_.Cell(table.ColumnOf(ocCallBid), row), "4.46 (25.0%)");
    EXPECT_EQ(grid_.Cell(table.ColumnOf(ocCallGroup0), row), "0.5223");
    EXPECT_EQ(grid_.Cell(table.ColumnOf(ocCallGroup1), row), "0.0356");
    EXPECT_EQ(grid_.Cell(table.ColumnOf(ocCallGroup2), row), "-0.0306");
    EXPECT_EQ(grid_.Cell(table.ColumnOf(ocCallGroup3), row), "0.1781");
    // At zero rates the put delta is the call delta less one: 0.5223 - 1 = -0.4777.
    EXPECT_EQ(grid_.Cell(table.ColumnOf(ocPutGroup0), row), "-0.4777");
    EXPECT_EQ(grid_.Cell(table.ColumnOf(ocCallPos), row), "2");
    EXPECT_EQ(grid_.Cell(table.ColumnOf(ocCallGroup0), kOptUnderlyingRow), "1.00");

    std::string code, detail;
    ASSERT_EQ(table.GetCellInfo(table.ColumnOf(ocCallBid), row, code, detail), 0);
    EXPECT_EQ(code, "HSI10000L6");
    // Effective figures are the unit Greeks times the position of 2, so gamma is 2 x 0.0356 =
    // 0.0712. The text starts with a space because the product name before it is empty.
    EXPECT_EQ(detail, " Effective Delta=1.04 Gamma=0.0712 Theta=-0.06 Vega=0.36 (Expiry: 2026/12/30)");
    EXPECT_EQ(table.GetCellInfo(table.ColumnOf(ocStrike), 0, code, detail), 0) << "the underlying";
    EXPECT_EQ(code, "HSIZ6");

    table.SetColumnMode(kOptModePosParm);
    // The unit delta comes first and the position's delta, 2 x 0.5223, in brackets. Changing the
    // mode repaints by itself, with no refresh in between.
    EXPECT_EQ(grid_.Cell(table.ColumnOf(ocCallGroup0), row), "0.5223(1.0446)");
    EXPECT_EQ(grid_.Cell(table.ColumnOf(ocPutBidQty), kOptUnderlyingRow),
              "(Delta) UL: 0  Call: 1.04  Put: 0.00  Sum:");
    // The total has a cell of its own, apart from the label text: 0 + 1.04 + 0.00.
    EXPECT_EQ(grid_.Cell(table.ColumnOf(ocPutGroup0), kOptUnderlyingRow), "1.04");

    // Selected strike rows are summed apart once the selection spans two rows.
    grid_.selected = {kOptUnderlyingRow, row};
    table.RefreshAll(false);
    EXPECT_EQ(grid_.Cell(table.ColumnOf(ocPutBidQty), kOptUnderlyingRow),
              "(Select Delta) UL: 0  Call: 1.04  Put: 0.00  Sum:");
    grid_.selected = {row};
    table.RefreshAll(false);
    EXPECT_EQ(grid_.Cell(table.ColumnOf(ocPutBidQty), kOptUnderlyingRow),
              "(Delta) UL: 0  Call: 1.04  Put: 0.00  Sum:");

    table.SetColumnMode(kOptModePrice);
    // Leaving the position mode must also clear the summary, since the underlying row is shared by
    // the modes.
    EXPECT_EQ(grid_.Cell(table.ColumnOf(ocPutBidQty), kOptUnderlyingRow), "");
    EXPECT_EQ(grid_.Cell(table.ColumnOf(ocCallBid), row), "4.46");
}

// Cells are written only when their text changes, never into the cell
// being edited.
TEST_F(OptPriceTblTest, CellWriteRule)
{
    AddAtTheMoneySeries();
    TOptPriceTbl table(grid_, kOptModeOptParm);
    table.SetSeries("HSI", 2026, 12, 0);
    QuoteAtTheMoneySeries(table);
    // Taken after a full paint, so the repaint that follows has no changed text to write.
    const int before = grid_.writes;
    table.RefreshAll(true);
    EXPECT_EQ(grid_.writes, before);

    TProduct& call = *PriceList->FindRecordForUpdate(qm::test::Key("HSI10000L6"));
    // The store is changed directly and not marked as updated, so it is the full refresh that has
    // to pick up the new sizes.
    call.BidQty[0] = 70;
    grid_.editing = {table.ColumnOf(ocCallBidQty), kOptFixedRows};
    call.AskQty[0] = 90;
    table.RefreshAll(false);
    // The old 7 stays in the edited cell while its neighbour moves to 90, so one cell in edit does
    // not hold up the rest of the row.
    EXPECT_EQ(grid_.Cell(table.ColumnOf(ocCallBidQty), kOptFixedRows), "7");
    EXPECT_EQ(grid_.Cell(table.ColumnOf(ocCallAskQty), kOptFixedRows), "90");
}

TEST_F(OptPriceTblTest, AtTheMoneyWindow)
{
    struct Case {
        int32_t underlying; // the manual price; 0: none
        bool instrument;
        int32_t firstShown, lastShown;
    };
    // Strikes run from 100 at index 0 to 3000 at index 29, and ten are shown on either side of the
    // centre. A price of 600 centres on index 6, the strike 700, so rows 0 to 16 are shown, ending
    // at 1700. The middle is index 15, giving rows 5 to 25, or 600 to 2600.
    const Case cases[] = {
        {550, true, 100, 1600},   // index 5: the window is cut at the start
        {600, true, 100, 1700},   // a price on a strike counts below it
        {2950, true, 2000, 3000}, // cut at the end
        {550, false, 600, 2600},  // no instrument record: the middle
        {0, true, 600, 2600},     // no reference price: the middle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.underlying);
        // The table of the previous turn is local to the loop body and already destroyed here, so
        // none holds subscriptions while the lists are emptied.
        PriceList->ClearList();
        OptionList->ClearList();
        InstList->ClearList();
        if (c.instrument)
            AddInstrument("HSI", 0);
        AddFuture("HSIZ6", 0, c.underlying);
        for (int32_t strike = 100; strike <= 3000; strike += 100)
            AddOption(("HSI" + std::to_string(strike) + "L6").c_str(), 'C', strike, 0);
        TOptPriceTbl table(grid_);
        table.SetSeries("HSI", 2026, 12, 0);
        ASSERT_FALSE(table.Shown().empty());
        EXPECT_EQ(table.Strikes().size(), 30u);
        EXPECT_EQ(table.Shown().front().strike, c.firstShown);
        EXPECT_EQ(table.Shown().back().strike, c.lastShown);
        // A missing price leaves the reload pending so that the table can centre later; a missing
        // instrument record does not.
        EXPECT_EQ(table.ReloadPending(), c.underlying == 0);
        // A call without a put leaves the put side blank.
        EXPECT_EQ(grid_.Cell(table.ColumnOf(ocPutBid), kOptFixedRows), "");
    }
}

TEST_F(OptPriceTblTest, OneSubscriptionPerShownProduct)
{
    AddAtTheMoneySeries();
    {
        TOptPriceTbl table(grid_);
        table.SetSeries("HSI", 2026, 12, 0);
        // Loading the same series again must release the earlier subscriptions first, or the
        // counts would climb to 2 and 3.
        table.Reload();
        table.SetSeries("HSI", 2026, 12, 0);
        for (const char* code : {"HSIZ6", "HSI10000L6", "HSI10000X6"})
            EXPECT_EQ(PriceRefCount(code), 1) << code;
        table.SetSeries("HSI", 2027, 1, 0); // no such month
        EXPECT_TRUE(table.Shown().empty());
        EXPECT_EQ(PriceRefCount("HSI10000L6"), 0);
        // Loads the series once more so that the destructor has subscriptions to release at the
        // end of this block.
        table.SetSeries("HSI", 2026, 12, 0);
    }
    EXPECT_EQ(PriceRefCount("HSI10000L6"), 0);
    EXPECT_EQ(PriceRefCount("HSIZ6"), 0);
}

TEST_F(OptPriceTblTest, CellActions)
{
    AddAtTheMoneySeries();
    TOptPriceTbl table(grid_);
    table.SetSeries("HSI", 2026, 12, 0);
    QuoteAtTheMoneySeries(table);
    std::vector<std::string> filled, linked;
    std::vector<MarketOrder> market;
    table.fillOrderEntries = [&](const char* code, int32_t price, int32_t qty, char side) {
        // A side of 0 means no side and is written as a dash, which keeps a zero character out of
        // the compared text.
        filled.push_back(std::string(code) + " " + std::to_string(price) + " " + std::to_string(qty) + " " +
                         (side != 0 ? side : '-'));
    };
    table.showInLinkedWindows = [&](const char* code) { linked.push_back(code); };
    table.showMarketOrderEntry = [&](int32_t mode, const char* code, char side, int32_t price, int32_t qty) {
        market.push_back({mode, code, side, price, qty});
    };
    const int row = kOptFixedRows;

    table.CellAction(table.ColumnOf(ocCallBidQty), row);
    table.CellAction(table.ColumnOf(ocPutAsk), row);
    table.CellAction(table.ColumnOf(ocStrike), row);
    // Outside order mode a click on the bid side prepares a buy and one on the ask side a sell. A
    // quantity column passes its quantity, a price column passes 0, and the strike stands for the
    // underlying without price or side.
    EXPECT_EQ(filled, (std::vector<std::string>{"HSI10000L6 446 7 B", "HSI10000X6 446 0 S", "HSIZ6 0 0 -"}));
    EXPECT_EQ(linked, (std::vector<std::string>{"HSI10000L6", "HSI10000X6", "HSIZ6"}));

    OrderRequest.MaxSnapQty = 3;
    // With MaxQty at 0 the order takes the full MaxSnapQty of 3; at 2 it is cut to 2, so 0 means
    // no cap.
    OrderRequest.MaxQty = 0;
    table.SetEnterOrderMode(true);
    table.CellAction(table.ColumnOf(ocCallBid), row);
    OrderRequest.MaxQty = 2;
    table.CellAction(table.ColumnOf(ocCallAsk), row);
    table.CellAction(table.ColumnOf(ocStrike), row);               // no side: nothing
    table.CellAction(table.ColumnOf(ocPutBid), kOptUnderlyingRow); // no product: nothing
    ASSERT_EQ(market.size(), 2u);
    EXPECT_EQ(market[0].mode, 1);
    EXPECT_EQ(market[0].product, "HSI10000L6");
    // The sides are the reverse of the order entry hand-over above: here the click trades against
    // the quoted price instead of joining it.
    EXPECT_EQ(market[0].side, 'S'); // a click on the bid sells
    EXPECT_EQ(market[0].price, 446);
    EXPECT_EQ(market[0].qty, 3);
    EXPECT_EQ(market[1].side, 'B');
    EXPECT_EQ(market[1].qty, 2);
    // Still the three from before order mode was switched on, so these clicks did not fill the
    // order entries as well.
    EXPECT_EQ(filled.size(), 3u);
}

} // namespace

namespace {

// Web mode: the strikes, codes and order come from the menu's series list,
// the strike texts read with the instrument's decimals; the underlying is
// the reply's; a series without instrument shows nothing.
TEST_F(OptPriceTblTest, WebSeriesComesFromTheMenuList)
{
    AddInstrument("HSI", 2);
    // No option products are added, so the strikes checked below can come from nowhere but the
    // menu.
    AddFuture("HSIZ6", 2, 10050);
    TOptMenu menu;
    for (const auto& [key, call, put, text, value] :
         std::vector<std::tuple<const char*, const char*, const char*, const char*, double>>{
             {"    98.5", "HSI9850L6", "HSI9850X6", "98.5", 98.5},
             {"     100", "HSI10000L6", "", "100", 100},
             {"  102.25", "", "HSI10225X6", "102.25", 102.25}})
        menu.series.push_back({key, call, "", put, "", text, value});
    TOptPriceTbl table(grid_);
    // The table keeps this pointer, so the menu is declared before it. Menu and underlying are set
    // ahead of SetSeries, which reads both while loading.
    table.SetWebMenu(&menu);
    table.SetWebUnderlying("HSIZ6");
    table.SetSeries("HSI", 2026, 12, 0);
    ASSERT_EQ(table.Shown().size(), 3u);
    EXPECT_EQ(table.Underlying(), "HSIZ6");
    const std::vector<int32_t> strikes{table.Shown()[0].strike, table.Shown()[1].strike,
                                       table.Shown()[2].strike};
    // Two decimals scale the texts by 100: 98.5 becomes 9850 and 102.25 becomes 10225.
    EXPECT_EQ(strikes, (std::vector<int32_t>{9850, 10000, 10225}));
    // The menu's own padded key is kept here, not the zero-filled strike used for store series.
    EXPECT_EQ(std::string(table.Shown()[0].key, 8), "    98.5");
    EXPECT_EQ(std::string(table.Shown()[1].call), "HSI10000L6");
    EXPECT_EQ(table.Shown()[1].put[0], 0);
    EXPECT_EQ(table.MonthText(), "2026/12");

    // The menu still holds its three rows, so it is the empty instrument that empties the table.
    table.SetSeries("", 0, 0, 0);
    EXPECT_TRUE(table.Shown().empty());
    EXPECT_EQ(table.MonthText(), "");
}

// The colours of the header row, the strikes and the data cells in both
// styles; the data rows' backgrounds are the grid's bands.
TEST_F(OptPriceTblTest, CellColoursFollowTheStyle)
{
    // No series is loaded: the colours follow from the style, the column's role and the row alone.
    TOptPriceTbl table(grid_);
    struct Case {
        bool black;
        TOptColumn role;
        int row;
        uint32_t font, background;
    };
    // Colours are packed with red lowest, so the header colour is 0x00223322. The none value lies
    // above any packed colour, which leaves 0 free to mean real black.
    const uint32_t none = kOptColourNone, header = OptRgb(34, 51, 34), white = OptRgb(255, 255, 255);
    const Case cases[] = {
        {false, ocCallBid, kOptUnderlyingRow, OptRgb(0, 128, 0), white},
        {true, ocCallBid, kOptUnderlyingRow, OptRgb(0, 128, 0), header},
        {false, ocCallAsk, kOptUnderlyingRow, OptRgb(255, 0, 0), white},
        {false, ocCallLast, kOptUnderlyingRow, 0, white},
        {true, ocCallLast, kOptUnderlyingRow, white, header},
        {false, ocPutBidQty, kOptUnderlyingRow, 0, OptRgb(166, 202, 240)},
        {true, ocPutLast, kOptUnderlyingRow, white, header},
        {false, ocStrike, kOptUnderlyingRow, 0, OptRgb(192, 220, 192)},
        {true, ocStrike, kOptFixedRows, OptRgb(0, 153, 227), 0},
        {false, ocCallBid, kOptFixedRows, OptRgb(0, 0, 255), none},
        {true, ocPutBid, kOptFixedRows, OptRgb(0, 128, 0), none},
        {true, ocPutAsk, kOptFixedRows, OptRgb(255, 0, 0), none},
        {true, ocCallLast, kOptFixedRows, OptRgb(255, 255, 0), none},
        {false, ocCallLast, kOptFixedRows, 0, none},
        {true, ocCallLast, 1, none, none},
    };
    for (const Case& c : cases) {
        table.SetBlackStyle(c.black);
        const TOptCellColours colours = table.CellColours(table.ColumnOf(c.role), c.row);
        EXPECT_EQ(colours.font, c.font) << c.role << " row " << c.row << " black " << c.black;
        EXPECT_EQ(colours.background, c.background) << c.role << " row " << c.row << " black " << c.black;
    }
}

} // namespace
