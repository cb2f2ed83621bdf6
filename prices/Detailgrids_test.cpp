/*
 * Checks the texts, styles and sizes that the price detail grids get for a product. The fixture
 * puts one enabled trade class and one future into the price store; each test then changes that
 * stored record, or adds another, and compares cells by column and row. Values() takes the whole
 * path from code to record copy to statistics column, while the other grid tests mostly pass the
 * record straight to the builder. The size tests need no store and run without the fixture. Some
 * expectations rest on fields left at 0, so a new default in SetUp can change their outcome.
 */
#include "prices/Detailgrids.h"

#include "core/Brokerlist.h"
#include "core/Kvttimer.h"
#include "links/Pricetestkit.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using qm::test::Key;
using qm::test::MakeProduct;

constexpr int32_t kBusinessDate = 20261214;

// A store with the trade class HSI and one future HSIZ6 of 0 decimals.
class DetailGrids : public qm::test::PriceStoreTest {
  protected:
    void SetUp() override
    {
        // The base set-up must run first, because the lines below already add to the lists.
        PriceStoreTest::SetUp();
        TTradeClassData tradeClass{};
        qm::CopyCode(tradeClass.InstrumentCode, "HSI");
        // Being in this list is what enables the trade class. Tests that need a disabled one use
        // the code "NONE", which is not added.
        ASSERT_EQ(TradeClassList->AddRecord(tradeClass), 0);
        TProduct future = MakeProduct("HSIZ6", 0, 1, "HSI Dec");
        qm::CopyCode(future.InstrumentCode, "HSI");
        future.ProductType = kProdFuture;
        // Session code 5 reads "open" in the state row, unless expiry or suspension takes its
        // place.
        future.SessionCode = 5;
        future.ExpiryDate = 20261230;
        Add(future);
    }
    // Returns the stored record itself, so edits made through it are seen by the next lookup. It
    // dereferences the result unchecked and relies on SetUp having added HSIZ6.
    static TProduct& Future() { return *PriceList->FindRecord(Key("HSIZ6")); }
    static TCellTexts Values(const std::string& code = "HSIZ6", bool complete = true)
    {
        // ShownProduct copies the record on every call, so changes made after Values() returns do
        // not reach a table already built.
        return DetailValues(ShownProduct(code), complete, kBusinessDate);
    }
};

TEST_F(DetailGrids, StatisticsRowsOfATradedFuture)
{
    TProduct& p = Future();
    p.NominalPrice = 21050;
    // Differs from the nominal price on purpose of the check below: measured from the last trade
    // the change would be 40, not 50.
    p.TradePrice[0] = 21040;
    p.TradeQty[0] = 3;
    p.EqPrice = 21045;
    p.HighPrice = 21100;
    p.LowPrice = 20900;
    p.OpenPrice = 20950;
    p.PrevClose = 21000;
    p.Volume = 12345;
    p.Turnover = 5000000;
    p.LotSize = 1;
    const TCellTexts values = Values();
    EXPECT_EQ(values.At(0, 0), "open");
    EXPECT_EQ(values.At(0, 1), "21050");
    EXPECT_EQ(values.At(0, 2), "21040/21045");
    // EqVolume was left at 0, so no slash and second quantity follow.
    EXPECT_EQ(values.At(0, 3), "3");
    EXPECT_EQ(values.At(0, 7), "21000");
    EXPECT_EQ(values.At(0, 8), "50") << "the change is taken from the nominal price";
    // 50 / 21000 is 0.238 percent, rounded to two decimals.
    EXPECT_EQ(values.At(0, 9), "0.24%");
    EXPECT_EQ(values.At(0, 13), "1");
    EXPECT_EQ(values.At(0, 14), "2026/12/30");
    // A future has one type row, the expiry in row 14, so the next row must be blank.
    EXPECT_EQ(values.At(0, 15), "");

    const TCellTexts titles = DetailTitles(kProdFuture);
    EXPECT_EQ(titles.At(0, 1), "Nominal");
    EXPECT_EQ(titles.At(0, 14), "Expiry");
    EXPECT_EQ(titles.At(0, 15), "");
}

TEST_F(DetailGrids, StateAndGatedValues)
{
    // Unknown: "???" only once the product list is complete, nothing else.
    EXPECT_EQ(Values("NOSUCH", false).At(0, 0), "");
    const TCellTexts unknown = Values("NOSUCH", true);
    EXPECT_EQ(unknown.At(0, 0), "???");
    for (int32_t row = 1; row < kDetailRows; ++row)
        EXPECT_EQ(unknown.At(0, row), "") << row;
    // No product chosen yet: nothing is unknown, the column stays empty.
    const TCellTexts none = Values("", true);
    for (int32_t row = 0; row < kDetailRows; ++row)
        EXPECT_EQ(none.At(0, row), "") << row;

    // Expired before the business date wins over an open session.
    Future().ExpiryDate = 20261211;
    // 20261211 lies before the business date 20261214, while the session code is still 5.
    EXPECT_EQ(Values().At(0, 0), "exp");

    // A trade class that is not enabled keeps State, Lot, Tick and type rows.
    TProduct other = MakeProduct("XYZ", 0, 5);
    qm::CopyCode(other.InstrumentCode, "NONE");
    other.ProductType = kProdFuture;
    // Gives row 2 something to show, so that its being blank proves the trade class check and not
    // a missing price.
    other.TradePrice[0] = 100;
    other.LotSize = 10;
    other.ExpiryDate = 20270115;
    Add(other);
    const TCellTexts gated = Values("XYZ");
    EXPECT_EQ(gated.At(0, 2), "");
    EXPECT_EQ(gated.At(0, 11), "");
    EXPECT_EQ(gated.At(0, 12), "10");
    EXPECT_EQ(gated.At(0, 13), "5");
    EXPECT_EQ(gated.At(0, 14), "2027/01/15");

    // No previous close: no change, a ratio of 0.
    Future().TradePrice[0] = 21000;
    // The nominal price is 0, so the last trade of 21000 stands in for it. The previous close is 0
    // as well, which leaves the change at 0, shown blank, and skips the division.
    EXPECT_EQ(Values().At(0, 8), "");
    EXPECT_EQ(Values().At(0, 9), "0.00%");
}

TEST_F(DetailGrids, TypeRowsByProductType)
{
    struct Case {
        uint8_t type;
        const char* titles[4];
    };
    // The four titles belong to rows 14 to 17. Stock, bond and spot have none there, so an empty
    // text is expected in each.
    const Case cases[] = {
        {kProdOption, {"Expiry", "Strike", "Opt", ""}},
        {kProdOptCombo, {"Expiry", "Strike", "Opt", ""}},
        {kProdWarrant, {"Expiry", "Strike", "Opt", "Ratio"}},
        {kProdStock, {"", "", "", ""}},
        {kProdBond, {"", "", "", ""}},
        {kProdSpot, {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        const TCellTexts titles = DetailTitles(c.type);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(titles.At(0, 14 + i), c.titles[i]) << int{c.type} << " row " << 14 + i;
    }

    TProduct warrant = MakeProduct("12345", 3, 1);
    warrant.ProductType = kProdWarrant;
    warrant.ExpiryDate = 20270601;
    // The product has three decimals, so the stored integer 25500 reads 25.500.
    warrant.StrikePrice = 25500;
    warrant.CallPut = 'C';
    warrant.Ratio = 10.7f;
    Add(warrant);
    const TCellTexts values = Values("12345");
    EXPECT_EQ(values.At(0, 15), "25.500");
    EXPECT_EQ(values.At(0, 16), "Call");
    EXPECT_EQ(values.At(0, 17), "10") << "the ratio is cut to an integer";

    TProduct stock = MakeProduct("00005", 3, 50);
    stock.ProductType = kProdStock;
    stock.StockFigure221 = 1234.5f;
    stock.StockFigure222 = 2;
    stock.StockPrice224 = 3;
    Add(stock);
    const TCellTexts stockValues = Values("00005");
    // Row 14 holds a date, so StockFigure221 comes second, in row 15.
    EXPECT_EQ(stockValues.At(0, 15), "1,234.5");
    // These two only check that the rows are filled, not how the numbers are formatted.
    EXPECT_NE(stockValues.At(0, 16), "");
    EXPECT_NE(stockValues.At(0, 17), "");
}

TEST_F(DetailGrids, BidAskLevelsAndHeaders)
{
    TProduct& p = Future();
    p.BidLevels = 3;
    // Fills the whole depth although only three levels are reported, so the rows beyond the third
    // have something to show.
    for (int i = 0; i < kDepthLevels; ++i) {
        p.BidPrice[i] = 21000 - i;
        p.AskPrice[i] = 21001 + i;
        p.BidQty[i] = 1 + i;
        p.AskQty[i] = 2 + i;
        p.BidOrders[i] = 1;
    }
    p.AskPrice[1] = INT32_MAX;
    TCellTexts texts = BidAskTexts(p, true);
    ASSERT_EQ(texts.Rows(), 11);
    EXPECT_EQ(texts.At(2, 0), "21000");
    EXPECT_EQ(texts.At(3, 0), "21001");
    EXPECT_EQ(texts.At(0, 1), "(1)");
    EXPECT_EQ(texts.At(1, 1), "1");
    // Row 2 is level index 1, where INT32_MAX was stored as the ask price.
    EXPECT_EQ(texts.At(3, 2), "AO");
    EXPECT_EQ(texts.At(5, 1), "") << "no ask orders";
    // Row 5 is level index 4: 21000 - 4 = 20996. Row 6 stays blank even though the record holds a
    // sixth price, which shows that the level count decides.
    EXPECT_EQ(texts.At(2, 5), "20996") << "three levels reported still show five";
    EXPECT_EQ(texts.At(2, 6), "");

    p.BidLevels = 14;
    texts = BidAskTexts(p, true);
    // The last row, 10, holds index 9: 21000 - 9 = 20991.
    EXPECT_EQ(texts.At(2, 10), "20991") << "fourteen levels show ten";
    EXPECT_EQ(BidAskTexts(p, false).Rows(), 6);

    p.BidQty[0] = 0; // no quantity: no best price in the header
    EXPECT_EQ(BidAskTexts(p, false).At(2, 0), "");

    // Moves the future to a trade class that is not in the list. The prices are still in the
    // record, so the blank cells, header included, come from that check alone.
    qm::CopyCode(p.InstrumentCode, "NONE");
    texts = BidAskTexts(p, true);
    for (int32_t col = 0; col < kBidAskCols; ++col)
        for (int32_t row = 0; row < texts.Rows(); ++row)
            EXPECT_EQ(texts.At(col, row), "") << col << "," << row;
}

TEST_F(DetailGrids, LastTrades)
{
    TProduct& p = Future();
    for (int i = 0; i < 12; ++i) {
        p.TradePrice[i] = 21000 + i;
        // The first trade gets quantity 0, which covers the blank quantity cell in row 1.
        p.TradeQty[i] = i;
        p.TradeTime[i] = 1 * 3600 + 30 * 60 + i * 60; // 09:30 in Hong Kong, then a minute apart
    }
    // Counting ends at index 12, the first price the loop did not set.
    EXPECT_EQ(LastTradeCount(p), 12);
    TCellTexts texts = LastTradeTexts(p, false);
    ASSERT_EQ(texts.Rows(), 6);
    EXPECT_EQ(texts.At(0, 0), "Last");
    EXPECT_EQ(texts.At(0, 1), "09:30");
    EXPECT_EQ(texts.At(1, 1), "") << "a quantity of 0 stays empty";
    // Row 5 is index 4 and the last of the six-row table; the other seven trades do not fit.
    EXPECT_EQ(texts.At(2, 5), "21004");
    texts = LastTradeTexts(p, true);
    EXPECT_EQ(texts.At(2, 10), "21009");
    EXPECT_EQ(texts.At(0, 10), "09:39");
}

TEST_F(DetailGrids, BrokerQueueCellsStylesAndHints)
{
    TProduct& p = Future();
    for (int i = 0; i < kBrokerQueueSize; ++i) {
        // Bids get 100 to 139 and asks 200 to 239, so a cell's number tells both its side and its
        // queue position.
        p.BidBrokerQueue[i] = static_cast<int16_t>(100 + i);
        p.AskBrokerQueue[i] = static_cast<int16_t>(200 + i);
    }
    // The same stored marker reads "-2s" on the bid side and "+2s" on the ask side.
    p.BidBrokerQueue[0] = -2;
    p.AskBrokerQueue[0] = -2;
    const TCellTexts texts = BrokerQueueTexts(p);
    EXPECT_EQ(texts.At(0, 0), "Bid Orders");
    EXPECT_EQ(texts.At(4, 0), "Ask Orders");
    EXPECT_EQ(texts.At(0, 1), "-2s");
    EXPECT_EQ(texts.At(4, 1), "+2s");
    EXPECT_EQ(texts.At(3, 10), "0139") << "the fortieth entry closes the fourth column";
    EXPECT_EQ(texts.At(7, 10), "0239");

    // Column 4 is the first ask column, so this also checks where the sides divide.
    const TQueueCellStyle marker = BrokerQueueCellStyle(4, "+2s");
    EXPECT_TRUE(marker.bold);
    EXPECT_EQ(marker.background, kAskMarkerColor);
    EXPECT_EQ(marker.side, 'S');
    EXPECT_EQ(BrokerQueueCellStyle(0, "-2s").background, kBidMarkerColor);
    const TQueueCellStyle plain = BrokerQueueCellStyle(1, "0101");
    EXPECT_FALSE(plain.bold);
    EXPECT_EQ(plain.background, -1) << "a broker without a colour keeps the grid's";
    EXPECT_EQ(plain.side, 'B');

    // A valid number without a known name gives "n/a"; a marker and an empty cell give no hint at
    // all.
    EXPECT_EQ(BrokerQueueHint("0101"), "n/a");
    EXPECT_EQ(BrokerQueueHint("-2s"), "");
    EXPECT_EQ(BrokerQueueHint(""), "");
}

TEST_F(DetailGrids, LinkedCodesThreeARowAndBounded)
{
    TProduct& p = Future();
    EXPECT_EQ(LinkedCodeTexts(p).Rows(), 1) << "codes not arrived: the header only";
    EXPECT_EQ(LinkedCodeTexts(p).At(0, 0), "Linked Securites");

    // The future's codes start wherever the list ends now, so the test does not depend on what is
    // already in it.
    const int32_t first = LinkedCodeList->Count();
    for (int i = 0; i < 130; ++i) {
        TLinkedCodeData entry{};
        qm::CopyCode(entry.ProductCode, "HSIZ6");
        qm::CopyCode(entry.LinkedCode, ("W" + std::to_string(i)).c_str());
        ASSERT_EQ(LinkedCodeList->AddRecord(entry), 0);
    }
    p.LinkedFirst = static_cast<int16_t>(first);
    p.LinkedCount = 7;
    TCellTexts texts = LinkedCodeTexts(p);
    ASSERT_EQ(texts.Rows(), 4);
    // W6 is the seventh code: column 6 % 3 = 0, row 1 + 6 / 3 = 3. The rest of that row stays
    // blank and is not returned as a code.
    EXPECT_EQ(texts.At(0, 3), "W6");
    EXPECT_EQ(texts.At(1, 3), "");
    EXPECT_EQ(LinkedCodesOf(texts).size(), 7u);

    p.LinkedCount = 130;
    texts = LinkedCodeTexts(p);
    EXPECT_EQ(texts.Rows(), kLinkedMaxRows + 1);
    // 130 codes would need 44 rows. At 40 rows the last cell holds index 119, in column 2 of row 1
    // + 119 / 3 = 40.
    EXPECT_EQ(texts.At(2, 40), "W119");
    EXPECT_EQ(LinkedCodesOf(texts).size(), 120u);

    // The row limit stops reading at 120 entries, before the 130 that exist run out.
    p.LinkedCount = 200; // more than the list holds past the first entry
    texts = LinkedCodeTexts(p);
    EXPECT_EQ(LinkedCodesOf(texts).size(), 120u);
    // Here the start lies past the end of the list, so no lookup finds an entry and the cells stay
    // blank, though the table still has its rows.
    p.LinkedFirst = 30000;
    EXPECT_EQ(LinkedCodesOf(LinkedCodeTexts(p)).size(), 0u);
}

TEST_F(DetailGrids, PriceSourceLine)
{
    EXPECT_EQ(PriceSourceLine(ShownProduct("NOSUCH"), 3).source, "");
    TProduct& p = Future();
    std::snprintf(p.StatusText, sizeof p.StatusText, "Delayed");
    std::snprintf(p.NoteText, sizeof p.NoteText, "Note");
    p.ShowNote = 1;
    p.Mode614 = kModeRemaining;
    // With 0 snapshots remaining the count is still printed and the control shown, but it is
    // disabled.
    TPriceSourceLine line = PriceSourceLine(ShownProduct("HSIZ6"), 0);
    EXPECT_EQ(line.source, "  Delayed -- Note,  [Remaining:0]");
    EXPECT_TRUE(line.snapshotShown);
    EXPECT_FALSE(line.snapshotEnabled);
    // UpdateSeq has not been set yet, and a value below 1 gives no update text.
    EXPECT_EQ(line.updated, "");
    p.ShowNote = 0;
    p.Mode614 = kModeAbsent;
    // The last update is the time the last price update carried, not when
    // the static data came.
    p.StaticTime = 1000;
    p.UpdateSeq = 1000 + 3 * 3600 + 25 * 60 + 7;
    line = PriceSourceLine(ShownProduct("HSIZ6"), 5);
    // NoteText is still filled; clearing ShowNote alone must hide it.
    EXPECT_EQ(line.source, "  Delayed ");
    EXPECT_FALSE(line.snapshotShown);
    char time[32];
    // The expected time is built with FormatTime as well, so the check covers which field is used
    // and the text around it, not the time format.
    EXPECT_EQ(line.updated,
              std::string("Last Updated:") + FormatTime(p.UpdateSeq, time, sizeof time) + "   ");
}

TEST(DetailGridSizes, NaturalSizesAndZoom)
{
    // 2 * 10 * 8 is 160, raised to the minimum of 180.
    EXPECT_EQ(NaturalGridSize(TDetailGrid::Detail, 10, 2, 20).width, 180);
    EXPECT_EQ(NaturalGridSize(TDetailGrid::Detail, 10, 2, 20).height, 380);
    // 3 * 9 * 6.5 is 175.5, so this also fixes the rounding upwards.
    EXPECT_EQ(NaturalGridSize(TDetailGrid::Last, 9, 3, 6).width, 176);
    EXPECT_EQ(NaturalGridSize(TDetailGrid::OrderQ, 10, 8, 11).width, 300);
    // 10 * 11 + 99 = 209; the 41 rows passed in have no effect.
    EXPECT_EQ(NaturalGridSize(TDetailGrid::Related, 10, 3, 41).height, 209);
    EXPECT_EQ(ZoomGridFont(22, 1), 22);
    EXPECT_EQ(ZoomGridFont(8, -1), 8);
    EXPECT_EQ(ZoomGridFont(10, 1), 11);
    EXPECT_EQ(ClampGridFont(40), 22);
    // 300 / 6 is 50, with 15 moved from each outer column to a price column.
    EXPECT_EQ(BidAskColumnWidths(300), (std::vector<int32_t>{35, 50, 65, 65, 50, 35}));
}

} // namespace
