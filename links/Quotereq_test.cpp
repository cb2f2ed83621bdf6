// The quote-request list and its grid rows.
#include <gtest/gtest.h>

#include <string>

#include "links/Quotereqdata.h"
#include "links/Quotereqtbl.h"

namespace {

// Gives each test a fresh, empty list and frees it afterwards, so no requests carry over from one
// test to the next.
class QuoteReq : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(InitQuoteReqData(), 0); }
    void TearDown() override { FreeQuoteReqData(); }
};

// 2026-01-05 12:00:00 in Hong Kong.
constexpr int32_t kNoon = 1767585600;

TEST_F(QuoteReq, TheHundredAndFirstRequestDropsTheOldest)
{
    for (int32_t i = 1; i <= 101; ++i)
        ASSERT_EQ(AddQuoteRequest("HSIF6", i, 0, kNoon), 0);
    // Request 1 fell out when 101 arrived, so the 100 left run from quantity 2 to 101.
    ASSERT_EQ(QuoteReqList()->Count(), 100);
    EXPECT_EQ(QuoteReqList()->At(0)->Qty, 2);
    EXPECT_EQ(QuoteReqList()->At(99)->Qty, 101);

    // With the list gone, adding must report -1; TearDown then frees once more, which only resets
    // an already empty pointer.
    FreeQuoteReqData();
    EXPECT_EQ(AddQuoteRequest("HSIF6", 1, 0, kNoon), -1);
}

TEST_F(QuoteReq, RowsShowTheProductsRequestsBySide)
{
    TQuoteReqTbl table;
    table.SetProduct("HSIF6");
    EXPECT_EQ(table.Rows(), std::vector<TQuoteReqTbl::Row>{TQuoteReqTbl::Row{}});
    EXPECT_EQ(TQuoteReqTbl::Headers(), (TQuoteReqTbl::Row{"Time", "Id", "Bid", "Ask"}));

    AddQuoteRequest("HSIF6", 0, 'B', kNoon);
    AddQuoteRequest("hsif6", 5, 'B', kNoon); // another product: codes are case-sensitive
    AddQuoteRequest("HSIF6", 7, 'S', kNoon + 1);
    AddQuoteRequest("HSIF6", 3, 0, kNoon + 2);
    // The adds raised the list's change flag, so Refresh rebuilds and lowers it; that is why the
    // second call below returns false.
    ASSERT_TRUE(table.Refresh());
    // Quantity 0 shows as "*", and a request without a side fills both Bid and Ask.
    EXPECT_EQ(table.Rows(), (std::vector<TQuoteReqTbl::Row>{
                                {"12:00:00", "HSIF6", "*", ""},
                                {"12:00:01", "HSIF6", "", "7"},
                                {"12:00:02", "HSIF6", "3", "3"},
                            }));
    EXPECT_FALSE(table.Refresh()); // nothing new
}

} // namespace
