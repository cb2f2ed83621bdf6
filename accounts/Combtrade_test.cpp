/*
 * Checks the company trade table's texts on two fixed trades, and its check step on a scripted run
 * of counts. The fixture fills the global company trade list anew for each of its tests, and the
 * cell and copy tests read the same two trades back, by list index or by grid row. The status and
 * check step tests take plain counts and run without the fixture.
 */
#include "accounts/Combtrade.h"

#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Pricetestkit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using qm::test::MakeProduct;

// Two trades: a buy of 3 HSIF6 at 20150 with an own order and references,
// added from the company push; a sell of 1 at 19980 without an own order,
// copied from the account's trades.
class ComTrades : public qm::test::PriceStoreTest {
  protected:
    // The base fixture is set up first and taken down last. The ASSERT leaves SetUp when
    // InitClientLogData reports an error, so no trade is then added.
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        ASSERT_EQ(InitClientLogData(), 0);
        TProduct future = MakeProduct("HSIF6", 0, 5, "Index Future");
        Add(future);
        AddTrade('B', 3, 20150, 123, "REF1", "REF2", 'O');
        AddTrade('S', 1, 19980, 0, "", "", 'L');
    }
    void TearDown() override
    {
        FreeClientLogData();
        PriceStoreTest::TearDown();
    }
    static void AddTrade(char side, int32_t qty, int32_t price, int32_t orderNo, const char* ref,
                         const char* ref2, char source)
    {
        TCompanyTradeData trade{};
        // The first trade gets 1 and the second 2. Time adds the same number, which gives the
        // 11:00:01 and 11:00:02 that the cell test expects.
        trade.Sequence = CompanyTradeList->Count() + 1;
        trade.Time = 1767236400 + trade.Sequence; // 2026-01-01 11:00 in Hong Kong
        qm::CopyCode(trade.Order.ProdCode, "HSIF6");
        // Copies the 12 characters without a terminator; the zeroed record ends the text.
        std::memcpy(trade.Order.ProdName, "Index Future", 12);
        trade.Order.BuySell = side;
        trade.Order.Qty = qty;
        trade.Order.Price = price;
        trade.Order.OrderNo = orderNo;
        // Own order 123 gives 9123 and the trade without an own order gives 9000, so the two order
        // number columns can be told apart.
        trade.Order.ExtOrderNo = 9000 + orderNo;
        std::strncpy(trade.Order.Ref, ref, sizeof trade.Order.Ref);
        std::strncpy(trade.Order.Ref2, ref2, sizeof trade.Order.Ref2);
        trade.Order.Status = 9;
        trade.Source = source;
        ASSERT_EQ(CompanyTradeList->AddRecord(trade), 0);
    }
    static const TCompanyTradeData& Trade(int index) { return *CompanyTradeList->At(index); }
};

TEST_F(ComTrades, CellsShowTheTradeBySide)
{
    // Indexed by column id, so the texts must stand in the order of the enum, not of the default
    // columns. The quantity goes to the column of the trade's side and leaves the other side's
    // cell empty.
    const std::vector<std::string> buy = {
        "HSIF6", "Index Future", "3",  "",       "20150",   "2026/01/01 11:00:01",
        "123",   "9123",         "CO", "Traded", "REF1REF2"};
    const std::vector<std::string> sell = {
        "HSIF6", "Index Future", "", "1", "19980", "2026/01/01 11:00:02", "", "9000", "CL", "Traded", "***"};
    for (int32_t id = 0; id < kComTradeColumnCount; ++id) {
        EXPECT_EQ(ComTradeCellText(Trade(0), id), buy[size_t(id)]) << ComTradeCaption(id, false);
        EXPECT_EQ(ComTradeCellText(Trade(1), id), sell[size_t(id)]) << ComTradeCaption(id, false);
    }
    // A copy, so the trade in the list keeps its source and references.
    TCompanyTradeData unknown = Trade(0);
    unknown.Source = 'X';
    EXPECT_EQ(ComTradeCellText(unknown, ctSource), "***");
    unknown.Order.Ref2[0] = '\0';
    EXPECT_EQ(ComTradeCellText(unknown, ctRef), "REF1");
}

TEST_F(ComTrades, CaptionsFollowTheLayout)
{
    EXPECT_EQ(ComTradeCaption(ctProduct, false), "TRADES");
    EXPECT_EQ(ComTradeCaption(ctProduct, true), "Id");
    EXPECT_EQ(ComTradeCaption(ctPrice, true), "Trade Prc");
    EXPECT_EQ(ComTradeCaption(ctRef, false), "Ref   ");
    // Status (9) comes before the external order number (7) and the source (8), and Ref (10) is
    // absent.
    EXPECT_EQ(ComTradeDefaultColumns(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 9, 7, 8}));
}

TEST_F(ComTrades, CopyTakesTheSelectedTradesOnly)
{
    // With both quantity columns chosen, each line has one empty cell, which must still give its
    // tab.
    const std::vector<int32_t> columns = {ctProduct, ctBuyQty, ctSellQty, ctSource};
    struct Case {
        int32_t top, bottom;
        std::string text;
    };
    const Case cases[] = {
        {1, 2, "HSIF6\t3\t\tCO\r\nHSIF6\t\t1\tCL\r\n"},
        {2, 2, "HSIF6\t\t1\tCL\r\n"},
        {2, 5, "HSIF6\t\t1\tCL\r\n"}, // stops at the first row without a trade
        {0, 2, ""},                   // starts on the header
        {3, 4, ""},                   // starts past the last trade
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComTradeCopyText(c.top, c.bottom, columns), c.text) << c.top << "-" << c.bottom;
}

TEST(ComTradeStatus, CountsTradesAndMarksAFullList)
{
    EXPECT_EQ(ComTradeStatusText(5, false), "Trade : 5");
    EXPECT_EQ(ComTradeStatusText(3, true), "Trade(Last) : 3");
    EXPECT_EQ(ComTradeStatusText(kComTradeCeiling, false), "Trade : 20000(Display Ceiling)");
}

TEST(ComTradeCheckStep, RebuildsOnANewCountAndSizesOnceItSettles)
{
    using A = TComTradeCheck::Action;
    TComTradeCheck check;
    struct Step {
        int32_t count;
        A action;
        // Read after Step and before SetShownCount.
        int32_t shownBeforeRebuild; // a shrunk list is laid out again from 0
    };
    // The second 2 asks for the sizing and the third for nothing. Going from 5 to 1 sets the shown
    // count to 0 before the rebuild.
    const Step steps[] = {
        {0, A::None, 0},    {2, A::Rebuild, 0}, {2, A::DelayedAutoSize, 2}, {2, A::None, 2},
        {5, A::Rebuild, 2}, {1, A::Rebuild, 0}, {1, A::DelayedAutoSize, 1},
    };
    for (const Step& s : steps) {
        const A action = check.Step(s.count);
        EXPECT_EQ(action, s.action) << s.count;
        EXPECT_EQ(check.ShownCount(), s.shownBeforeRebuild) << s.count;
        // Plays the table's part: Step leaves the new count unstored, so the caller must report it
        // after laying out the rows.
        if (action == A::Rebuild)
            check.SetShownCount(s.count);
    }
}

} // namespace
