#include "charts/Chartquotetables.h"

#include "links/Pricetestkit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using qm::test::MakeProduct;

// A store with the trade class HSI; products are made per test.
class ChartQuoteTables : public qm::test::PriceStoreTest {
  protected:
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        TTradeClassData tradeClass{};
        qm::CopyCode(tradeClass.InstrumentCode, "HSI");
        ASSERT_EQ(TradeClassList->AddRecord(tradeClass), 0);
    }
    // A future of 0 decimals, tick 1, with `levels` levels a side filled:
    // bid 20000 - i, ask 20001 + i, quantities 10 x (i + 1), orders i.
    static TProduct Future(int32_t levels, int16_t levelCount = 20)
    {
        TProduct p = MakeProduct("HSIZ6", 0, 1, "HSI Dec");
        qm::CopyCode(p.InstrumentCode, "HSI");
        p.ProductType = kProdFuture;
        p.BidLevels = p.AskLevels = levelCount;
        for (int32_t i = 0; i < levels; ++i) {
            p.BidPrice[i] = 20000 - i;
            p.AskPrice[i] = 20001 + i;
            p.BidQty[i] = p.AskQty[i] = 10 * (i + 1);
            p.BidOrders[i] = p.AskOrders[i] = i;
        }
        return p;
    }
    static TChartQuote Quote(const TProduct& p) { return ChartQuoteOf({.record = p, .known = true}); }
};

TEST_F(ChartQuoteTables, LevelRuleTestsTheEleventhLevelFirst)
{
    struct Case {
        int32_t filled;
        int16_t levelCount;
        int32_t levels;
    };
    const Case cases[] = {
        {0, 0, 0},   // no depth
        {3, 5, 5},   // a short book
        {6, 10, 10}, // the sixth level on both sides
        {20, 20, 20}, {12, 20, 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChartDepthLevels(Future(c.filled, c.levelCount)), c.levels) << c.filled;

    // The sixth bid level empty while the eleventh levels are filled.
    TProduct gap = Future(20);
    gap.BidPrice[5] = 0;
    EXPECT_EQ(ChartDepthLevels(gap), 20);
}

TEST_F(ChartQuoteTables, CombinedTableShowsQuantitiesWithTheirOrders)
{
    TProduct p = Future(5, 5);
    p.BidQty[2] = 0;
    const TCellTexts rows = ChartPriceRows(Quote(p));
    ASSERT_EQ(rows.Rows(), 6);
    EXPECT_EQ(rows.At(0, 1), " 10");    // no orders
    EXPECT_EQ(rows.At(0, 2), " (1)20"); // orders first on the bid side
    EXPECT_EQ(rows.At(3, 2), "20(1) "); // orders after on the ask side
    EXPECT_EQ(rows.At(0, 3), "");       // no quantity
    EXPECT_EQ(rows.At(1, 3), "19998");
    EXPECT_EQ(rows.At(2, 5), "20005");

    // A refused subscription shows empty levels.
    p.SubscribeResult = -1;
    EXPECT_EQ(ChartPriceRows(Quote(p)).Rows(), 1);
}

TEST_F(ChartQuoteTables, DepthTablesPutTheBestLevelNextToTheSpread)
{
    TProduct p = Future(10, 10);
    p.HighPrice = p.PrevClose = 20003;
    p.LowPrice = 19999;
    const TChartQuote quote = Quote(p);

    const TCellTexts asks = ChartDepthRows(quote, TDepthSide::Ask, 10);
    EXPECT_EQ(asks.At(1, 9), "20001 "); // the best ask at the bottom
    EXPECT_EQ(asks.At(5, 9), "10 ");    // its own quantity
    EXPECT_EQ(asks.At(5, 0), "550 ");   // the sum of the ten shown levels
    EXPECT_EQ(asks.At(2, 7), " H C");   // 20003: the high and the previous close
    EXPECT_EQ(asks.At(4, 9), "");       // no orders
    EXPECT_EQ(asks.At(4, 8), "(1)");

    const TCellTexts bids = ChartDepthRows(quote, TDepthSide::Bid, 10);
    EXPECT_EQ(bids.At(1, 0), "20000 ");
    EXPECT_EQ(bids.At(2, 1), " L");

    // Levels without a price show no cumulative quantity.
    const TCellTexts shallow = ChartDepthRows(Quote(Future(3, 5)), TDepthSide::Bid, 5);
    EXPECT_EQ(shallow.At(5, 2), "60 ");
    EXPECT_EQ(shallow.At(5, 3), "");
}

TEST_F(ChartQuoteTables, ViewDepthLevelAndNames)
{
    const TChartQuote ten = Quote(Future(10, 10));
    struct Case {
        int32_t view;
        bool allLevels;
        int32_t rows;
    };
    const Case cases[] = {{5, false, 5}, {10, false, 10}, {0, false, 10}, {5, true, 10}};
    for (const Case& c : cases)
        EXPECT_EQ(ChartDepthRowsShown(ten, c.view, c.allLevels), c.rows) << c.view << c.allLevels;
    // Five for a product without depth too.
    EXPECT_EQ(ChartDepthRowsShown(Quote(Future(0, 0)), 5, false), 5);

    const TCellTexts askNames = ChartDepthNames(TDepthSide::Ask, 5);
    ASSERT_EQ(askNames.Rows(), 5);
    EXPECT_EQ(askNames.At(0, 0), " ASK5");
    EXPECT_EQ(askNames.At(0, 4), " ASK1");
    const TCellTexts bidNames = ChartDepthNames(TDepthSide::Bid, 10);
    EXPECT_EQ(bidNames.At(0, 0), " BID1");
    EXPECT_EQ(bidNames.At(0, 9), " BID10");
}

TEST_F(ChartQuoteTables, ClicksHandOverPriceSideAndQuantity)
{
    TCellTexts combined(kChartPriceCols, 2);
    combined.Set(0, 1, " (3)150");
    combined.Set(1, 1, "19.5");
    combined.Set(2, 1, "19.6");
    combined.Set(3, 1, "1.5K(2) ");
    TCellTexts depth(kChartDepthCols, 1);
    depth.Set(1, 0, "19.6 ");
    depth.Set(3, 0, "250 ");
    struct Case {
        const char* what;
        TQuoteHandOver got;
        TQuoteHandOver want;
    };
    const Case cases[] = {
        {"bid quantity", ChartPriceClick(combined, 0, 1, 1), {true, 195, 150, 'B'}},
        {"bid price", ChartPriceClick(combined, 1, 1, 1), {true, 195, 0, 'B'}},
        {"ask price", ChartPriceClick(combined, 2, 1, 1), {true, 196, 0, 'S'}},
        {"abbreviated ask quantity", ChartPriceClick(combined, 3, 1, 1), {true, 196, 1, 'S'}},
        {"header", ChartPriceClick(combined, 1, 0, 1), {}},
        {"ask depth quantity", ChartDepthClick(depth, TDepthSide::Ask, 3, 0, 1), {true, 196, 250, 'S'}},
        {"bid depth price", ChartDepthClick(depth, TDepthSide::Bid, 1, 0, 1), {true, 196, 0, 'B'}},
        {"marks column", ChartDepthClick(depth, TDepthSide::Bid, 2, 0, 1), {}},
        {"queue marker", OrderQDoubleClick("19.4", 3, 1), {true, 194, 0, 'B'}},
        {"queue broker", OrderQDoubleClick("0123", 3, 1), {}},
        {"best-price row", OrderQDoubleClick("19.4", 1, 1), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.valid, c.want.valid) << c.what;
        EXPECT_EQ(c.got.price, c.want.price) << c.what;
        EXPECT_EQ(c.got.quantity, c.want.quantity) << c.what;
        EXPECT_EQ(c.got.side, c.want.side) << c.what;
    }
}

TTickerData TickerTrade(int32_t time, int32_t qty, bool own = false)
{
    TTickerData t{};
    t.Time = time;
    t.Price = 20000;
    t.Qty = qty;
    std::memcpy(t.ProdCode, "HSIZ6", 5);
    t.OwnTrade = own ? 1 : 0;
    t.TickerType = 1;
    return t;
}

TEST_F(ChartQuoteTables, TickerKeepsTheNewestHundredOldestOnTop)
{
    TChartTickerModel ticker;
    for (int32_t i = 0; i < 150; ++i)
        ticker.Add(TickerTrade(1000 + i, i + 1));
    const TChartTickerModel::TRefresh first = ticker.Refresh(10);
    EXPECT_TRUE(first.changed);
    EXPECT_EQ(first.rows, 100);
    EXPECT_EQ(first.droppedOnTop, 50);
    EXPECT_EQ(first.currentRow, 90); // a screen of ten rows from the bottom
    EXPECT_EQ(ticker.At(0)->Qty, 51);
    EXPECT_EQ(ticker.At(99)->Qty, 150);

    // Nothing new: nothing changes, not even the current row.
    EXPECT_FALSE(ticker.Refresh(10).changed);

    ticker.Add(TickerTrade(2000, 7));
    const TChartTickerModel::TRefresh next = ticker.Refresh(10);
    EXPECT_EQ(next.rows, 100);
    EXPECT_EQ(ticker.At(99)->Qty, 7);

    ticker.Clear();
    EXPECT_EQ(ticker.Count(), 0);
    EXPECT_FALSE(ticker.Refresh(10).changed);
}

TEST_F(ChartQuoteTables, TickerCellTexts)
{
    // Midnight in Hong Kong is 16:00 UTC.
    EXPECT_EQ(ChartTickerCell(TickerTrade(16 * 3600, 5), 0), "    ");
    EXPECT_EQ(ChartTickerCell(TickerTrade(16 * 3600 + 3725, 5, true), 0), " * 01:02:05");
    struct Case {
        int64_t qty;
        const char* text;
    };
    const Case cases[] = {{0, ""},           {-5, "-5"},          {999999, "999,999"}, {1500000, "1.5M"},
                          {2500000, "2.5M"}, {25000000, "2.5KM"}, {250000000, "2.5B"}, {123456789, "1.235B"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatBigQty(c.qty), c.text) << c.qty;
    TTickerData auction = TickerTrade(0, 1);
    auction.TickerType = 20;
    EXPECT_EQ(ChartTickerCell(auction, 3), "AUC");
}

TEST_F(ChartQuoteTables, BrokerQueueNamesNumbersAndMarkers)
{
    TProduct p = Future(3, 5);
    p.Decimals = 1;
    p.BidBrokerQueue[0] = 1234;
    p.BidBrokerQueue[2] = 77;
    p.AskBrokerQueue[0] = 77;
    const auto names = [](int32_t broker) {
        return broker == 77 ? std::string("Twelve Chars") : std::string();
    };
    // A marker -n stands before the brokers n levels away from the best
    // price: the depth level that far down (bid 2000.0, 1999.9, 1999.8; ask
    // 2000.1, 2000.2, 2000.3), or the best price n ticks away past the book.
    struct Marker {
        int32_t slot;
        int16_t bid, ask;
        const char *bidText, *askText;
    };
    const Marker markers[] = {
        {1, -1, -1, "1999.9", "2000.2"},    // one level away, not the best itself
        {3, -2, -2, "1999.8", "2000.3"},    // the last filled level
        {20, -3, -3, "1999.7", "2000.4"},   // the level past the book: best -/+ 3 ticks
        {21, -4, -4, "1999.6", "2000.5"},   // best -/+ 4 ticks
        {22, -20, -20, "1998.0", "2002.1"}, // beyond the deepest level
    };
    for (const Marker& m : markers) {
        p.BidBrokerQueue[m.slot] = m.bid;
        p.AskBrokerQueue[m.slot] = m.ask;
    }
    const TCellTexts rows = OrderQRows({.record = p, .known = true}, names);
    for (const Marker& m : markers) {
        const int32_t col = m.slot / 20, row = 2 + m.slot % 20;
        EXPECT_EQ(rows.At(col, row), m.bidText) << m.bid;
        EXPECT_EQ(rows.At(col + 2, row), m.askText) << m.ask;
        EXPECT_TRUE(IsOrderQMarker(rows.At(col, row))) << m.bid;
    }
    EXPECT_EQ(rows.At(0, 1), "2000.0");
    EXPECT_EQ(rows.At(1, 1), "10");
    EXPECT_EQ(rows.At(3, 1), "10");
    EXPECT_EQ(rows.At(0, 2), "1234");
    EXPECT_EQ(rows.At(0, 4), "Twelve C");
    EXPECT_EQ(rows.At(2, 2), "Twelve Cha");
    EXPECT_FALSE(IsOrderQMarker(rows.At(0, 2)));
    EXPECT_EQ(OrderQGridRows(10), 22);
    EXPECT_EQ(OrderQGridRows(40), 41);

    // A product priced without decimals has no marker cells.
    p.Decimals = 0;
    EXPECT_FALSE(IsOrderQMarker(OrderQRows({.record = p, .known = true}, names).At(0, 3)));

    // Without an enabled trade class the best prices stay, the queue goes.
    qm::CopyCode(p.InstrumentCode, "XXX");
    const TCellTexts disabled = OrderQRows({.record = p, .known = true}, names);
    EXPECT_EQ(disabled.At(0, 1), "20000");
    EXPECT_EQ(disabled.At(0, 2), "");
}

TEST_F(ChartQuoteTables, AppointBarChangeAndMarketState)
{
    struct Appoint {
        int32_t bid, ask;
        const char* ratio;
        const char* surplus;
    };
    const Appoint appoints[] = {{300, 100, "50.00%", "200 "},
                                {100, 300, "-50.00%", "-200 "},
                                {100, 100, "0.00%", "0 "},
                                {0, 0, "0.00%", "0 "}};
    for (const Appoint& a : appoints) {
        TProduct p = Future(0, 5);
        p.BidQty[0] = a.bid;
        p.AskQty[0] = a.ask;
        const TAppointTexts texts = ChartAppointTexts(p, 5);
        EXPECT_EQ(texts.ratio, a.ratio) << a.bid << "/" << a.ask;
        EXPECT_EQ(texts.surplus, a.surplus) << a.bid << "/" << a.ask;
    }

    TProduct p = Future(5, 5);
    p.TradePrice[0] = 20100;
    EXPECT_EQ(ChartQuoteChange(p).text, "0 0.00%"); // no previous close
    p.PrevClose = 20000;
    EXPECT_EQ(ChartQuoteChange(p).text, "+100 +0.50%");
    p.NominalPrice = 19900;
    EXPECT_EQ(ChartQuoteChange(p).change, -100);

    p.SessionCode = 5;
    p.ExpiryDate = 20261214;
    EXPECT_EQ(ChartMarketState(p, 20261215), "exp");
    EXPECT_EQ(ChartMarketState(p, 20261214), "open");
}

// The nominal price's double click hands over the price the label stands
// for, for the product the window shows.
TEST_F(ChartQuoteTables, NominalClickPriceAndProduct)
{
    struct PriceCase {
        uint8_t type;
        bool securityFigures;
        int32_t last, prevClose, nominal, expected;
    };
    const PriceCase prices[] = {
        {kProdStock, true, 500, 490, 495, 495},  // a security's nominal price
        {kProdStock, false, 500, 490, 495, 500}, // without the figures: the last price
        {kProdFuture, true, 500, 490, 495, 500}, // not a security: the last price
        {kProdFuture, true, 0, 490, 495, 490},   // no trade yet: the previous close
        {kProdStock, true, 500, 490, 0, 500},    // no nominal price yet: the last price
    };
    for (const PriceCase& c : prices) {
        TProduct p = Future(1, 5);
        p.ProductType = c.type;
        p.TradePrice[0] = c.last;
        p.PrevClose = c.prevClose;
        p.NominalPrice = c.nominal;
        EXPECT_EQ(ChartNominalPrice(p, c.securityFigures), c.expected)
            << int(c.type) << " " << c.securityFigures << " " << c.last;
    }
    std::string text = "kept";
    TProduct noNominal = Future(1, 5);
    noNominal.ProductType = kProdStock;
    EXPECT_FALSE(ChartNominalText(noNominal, true, text)); // the label keeps its text
    EXPECT_EQ(text, "kept");

    const std::string box = "0005.HK_LONGER_THAN_16";
    EXPECT_EQ(NominalClickProduct(true, "HSIZ6", "HSIH7", box), "HSIZ6");
    EXPECT_EQ(NominalClickProduct(true, "", "HSIH7", box), "0005.HK_LONGER_T");
    EXPECT_EQ(NominalClickProduct(false, "HSIZ6", "HSIH7", box), "HSIH7");
    EXPECT_EQ(NominalClickProduct(false, "HSIZ6", "", box), "0005.HK_LONGER_T");
    EXPECT_EQ(NominalClickProduct(false, "", "", ""), "");
}

TEST_F(ChartQuoteTables, PriceBoxRowsAndValuesByProductType)
{
    TProduct p = Future(1, 5);
    EXPECT_EQ(PriceBoxRows(p), 6);
    p.ProductType = kProdStock;
    EXPECT_EQ(PriceBoxRows(p), 5);
    p.ProductType = kProdUnderlying;
    EXPECT_EQ(PriceBoxRows(p), 0); // keeps the rows it has

    TProduct future = Future(1, 5);
    future.Volume = 12345678;
    future.TradeQty[0] = 25000;
    future.ExpiryDate = 20261230;
    const TCellTexts box = PriceBoxTexts(future, true);
    EXPECT_EQ(box.At(0, 0), "EP"); // no last price
    EXPECT_EQ(box.At(0, 1), "Prv Close");
    EXPECT_EQ(box.At(2, 3), "OpenInt");
    EXPECT_EQ(box.At(1, 3), "12.345M");
    EXPECT_EQ(box.At(3, 0), "25K");
    EXPECT_EQ(box.At(1, 5), "26/12/30");
    EXPECT_EQ(box.At(2, 5), ""); // no strike for a future
}
} // namespace
