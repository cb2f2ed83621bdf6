/*
 * Checks the grid's headers, column sets, cell texts, ranks, totals and clicks on small hand-made
 * books, then the product list and choice. ViewOf and Level build a view in memory, so the grid
 * tests need no store. The product tests do: their fixture creates the lists, registers two trade
 * classes and frees everything again. Most expected texts follow from quantities small enough to
 * add up by hand.
 */
#include "prices/Longpricegrid.h"

#include "links/Pricetestkit.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

// A view on the heap (two sides of 250 levels) with the given bid levels.
std::unique_ptr<TOrderbookView> ViewOf(std::initializer_list<TOrderbookViewLevel> bids,
                                       std::initializer_list<TOrderbookViewLevel> asks = {})
{
    // The zeroed counts serve as the next free index while the levels are copied in, so the order
    // of the arguments is the order of the rows.
    auto view = std::make_unique<TOrderbookView>();
    std::memset(view.get(), 0, sizeof *view);
    for (const TOrderbookViewLevel& level : bids)
        view->Bid[view->BidCount++] = level;
    for (const TOrderbookViewLevel& level : asks)
        view->Ask[view->AskCount++] = level;
    return view;
}

// Each band with a quantity gets one order and an empty band gets none. Nothing is marked, so the
// band texts take the short form without a trailing number.
TOrderbookViewLevel Level(int32_t price, int32_t q0, int32_t q1 = 0, int32_t q2 = 0)
{
    return {price, {q0, q1, q2}, {q0 ? 1 : 0, q1 ? 1 : 0, q2 ? 1 : 0}, {}};
}

TEST(LongPriceGrid, HeadersAndColumnsByMode)
{
    const auto headers = LongPriceHeaders(5, 50);
    EXPECT_EQ(headers[2], ">50");
    EXPECT_EQ(headers[3], "6-50");
    EXPECT_EQ(headers[4], "1-5");
    EXPECT_EQ(headers[9], "1-5");
    EXPECT_EQ(headers[6], "Bid");
    EXPECT_EQ(headers[13], "A.Accu");

    struct Case {
        int32_t mode;
        const char* shown; // one character a column
    };
    // Modes 0 and 1 show the same columns; they differ in what a row holds, which the other tests
    // cover.
    const Case cases[] = {
        {0, "00000111100000"}, {1, "00000111100000"}, {2, "00111111111100"}, {3, "11111111111111"}};
    for (const Case& c : cases) {
        const auto shown = LongPriceVisibleColumns(c.mode);
        ASSERT_TRUE(shown);
        for (int col = 0; col < kLongPriceCols; ++col)
            EXPECT_EQ((*shown)[size_t(col)], c.shown[col] == '1') << c.mode << " col " << col;
    }
    EXPECT_FALSE(LongPriceVisibleColumns(4));
}

TEST(LongPriceGrid, BandsRanksAndTotals)
{
    // Limits 5 and 50: orders of 5, 6 and 51 at one bid price.
    const auto view = ViewOf({Level(100, 5, 6, 51)});
    const TLongPriceRows rows = LongPriceRows(*view, 3, 50);
    // The smallest band sits in column 4, next to the quantity, and the larger ones follow to the
    // left.
    EXPECT_EQ(rows.At(4, 0).text, " 5( 1)");
    EXPECT_EQ(rows.At(4, 0).bandRank, 0);
    EXPECT_EQ(rows.At(3, 0).text, " 6( 1)");
    EXPECT_EQ(rows.At(3, 0).bandRank, 1);
    EXPECT_EQ(rows.At(2, 0).text, "51( 1)");
    EXPECT_EQ(rows.At(2, 0).bandRank, 2);
    // The three bands add up to 5 + 6 + 51 = 62, in three orders.
    EXPECT_EQ(rows.At(5, 0).text, "62( 3)");
    EXPECT_EQ(rows.At(5, 0).side, 'B');
    EXPECT_EQ(FormatBand(7, 2, 3), " 7( 2) 3");
    EXPECT_EQ(FormatBand(0, 2, 3), "");
    // The first case is a tie for largest, the second lies below both others.
    EXPECT_EQ(BandRank(4, 4, 1), 2);
    EXPECT_EQ(BandRank(1, 4, 2), 0);
}

TEST(LongPriceGrid, AveragesAccumulationAndAuctionPrices)
{
    // The first ask carries INT32_MIN, the at-auction marker, so only the second ask can supply an
    // average.
    const auto view = ViewOf({Level(100, 10), Level(99, 30)}, {Level(INT32_MIN, 4), Level(101, 6)});
    const TLongPriceRows rows = LongPriceRows(*view, 3, 50);
    EXPECT_EQ(rows.At(0, 0).text, "10");
    EXPECT_EQ(rows.At(0, 1).text, "40");
    EXPECT_EQ(rows.At(1, 0).text, "100");
    // (100 * 10 + 99 * 30) / 40 is 99.25, and the cell drops the fraction.
    EXPECT_EQ(rows.At(1, 1).text, "99") << "99.25 truncated";
    EXPECT_EQ(rows.At(7, 0).text, "AO");
    EXPECT_EQ(rows.At(12, 1).text, "101") << "an at-auction price stays out of the average";
    // The 4 at auction still count here, together with the 6 at 101.
    EXPECT_EQ(rows.At(13, 1).text, "10");

    // Level 1 is the second one, so the result matches the grid's row 1.
    const TLongAverage average = AverageThrough(*view, 'B', 1);
    EXPECT_EQ(average.average, 99);
    EXPECT_EQ(average.accumulated, 40);

    const auto click = LongPriceClick(rows, kLongBidQtyCol, 1);
    ASSERT_TRUE(click);
    EXPECT_EQ(click->side, 'B');
    EXPECT_EQ(click->price, 99);
    EXPECT_EQ(click->quantity, 40);
    // A click on a price hands over no quantity, unlike one on the quantity column.
    EXPECT_EQ(LongPriceClick(rows, kLongAskPriceCol, 1)->quantity, 0);
    // Band columns hand over nothing, and row 5 lies outside this two-row grid.
    EXPECT_FALSE(LongPriceClick(rows, 3, 0));
    EXPECT_FALSE(LongPriceClick(rows, kLongBidPriceCol, 5));
}

TEST(LongPriceGrid, RowsBoundedByDepthAndSides)
{
    auto view = ViewOf({});
    // 250 bids against one ask show that the longer side sets the row count and that the depth of
    // 50 then cuts it.
    for (int i = 0; i < 250; ++i)
        view->Bid[view->BidCount++] = Level(1000 - i, 1);
    view->Ask[view->AskCount++] = Level(1001, 2);
    TLongPriceRows rows = LongPriceRows(*view, 0, 50);
    EXPECT_EQ(rows.rows, 50);
    EXPECT_EQ(rows.At(5, 49).text, "1");
    EXPECT_EQ(rows.At(7, 1).text, "") << "a shorter ask side leaves its cells empty";
    EXPECT_EQ(rows.At(0, 0).text, "") << "the order view has no accumulation";
    EXPECT_EQ(LongPriceClick(rows, kLongBidQtyCol, 0)->quantity, 0);

    view->BidCount = 30000; // more than a view holds
    // The requested depth of 1000 is no limit here, so it is the clamped count that keeps the rows
    // within the array.
    EXPECT_EQ(LongPriceRows(*view, 1, 1000).rows, kOrderbookEntries);
    EXPECT_EQ(LongPriceRows(*ViewOf({}), 1, 50).rows, 1) << "an empty book shows one blank row";
}

class LongPriceProductsTest : public qm::test::PriceStoreTest {
  protected:
    void SetUp() override
    {
        // The base store is set up first and torn down last, so the lists made here exist only
        // while it does.
        PriceStoreTest::SetUp();
        // A failed assertion in SetUp keeps the test body from running, so the body can rely on
        // the lists.
        ASSERT_EQ(InitLongPriceData(), 0);
        for (const char* instrument : {"HSI", "MHI"}) {
            TTradeClassData tradeClass{};
            qm::CopyCode(tradeClass.InstrumentCode, instrument);
            ASSERT_EQ(TradeClassList->AddRecord(tradeClass), 0);
        }
    }
    void TearDown() override
    {
        FreeLongPriceData();
        PriceStoreTest::TearDown();
    }
    static void AddBook(const char* code)
    {
        auto book = std::make_unique<TOrderbookData>();
        std::memset(book.get(), 0, sizeof *book);
        qm::CopyCode(book->ProductCode, code);
        // If this assertion fails, it leaves only this helper; the calling test goes on.
        ASSERT_EQ(OrderbookList->AddRecord(*book), 0);
    }
};

TEST_F(LongPriceProductsTest, OfferedProductsAndTheClosestChoice)
{
    AddBook("HSIZ6");
    // No trade class was registered for "XYZ", so this book is in the list but must not be
    // offered.
    AddBook("XYZZ6");
    AddBook("MHIZ6");
    const std::vector<std::string> products = LongPriceProducts();
    EXPECT_EQ(products, (std::vector<std::string>{"HSIZ6", "MHIZ6"}));

    struct Case {
        const char* code;
        const char* chosen;
        int32_t index;
    };
    // "MHIF7" shares three characters with "MHIZ6" and none with "HSIZ6", "HXXXX" shares only the
    // first with "HSIZ6", and "QQQ" shares nothing, so it comes back unchanged with index -1.
    const Case cases[] = {
        {"", "HSIZ6", 0},      {"MHIZ6", "MHIZ6", 1}, {"MHIF7", "MHIZ6", 1},
        {"HXXXX", "HSIZ6", 0}, {"QQQ", "QQQ", -1},
    };
    for (const Case& c : cases) {
        const TLongPriceChoice choice = ChooseLongPriceProduct(c.code, products);
        EXPECT_EQ(choice.code, c.chosen) << c.code;
        EXPECT_EQ(choice.index, c.index) << c.code;
    }
    // With neither a code nor products, the default choice comes back instead of a read from an
    // empty list.
    EXPECT_EQ(ChooseLongPriceProduct("", {}).code, "");
}

} // namespace
