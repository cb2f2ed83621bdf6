#include "accounts/Posbook.h"
#include "accounts/Posbookpl.h"

#include "core/Clock.h"
#include "links/Clientacc.h"
#include "links/Pricetestkit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

using qm::test::Key;
using qm::test::MakeProduct;

constexpr time_t kMidnight = 1767196800;       // 2026-01-01 00:00 in Hong Kong
constexpr time_t kNow = kMidnight + 11 * 3600; // 11:00

// An index future HSIF6 (last 20000, bid 20000, contract size 50) and a call
// on it struck at 20000 (contract size 10) that expires in five days; the
// account holds 2 futures bought at 20000 and 1 call bought at 50, all in
// the base currency HKD.
class BookPL : public qm::test::PriceStoreTest {
  protected:
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        qm::SetClockSource(&clock_);
        ASSERT_EQ(ClientAcc.CreateLists(10, 10, 10), 0);
        std::memcpy(ClientAcc.Info()->BaseCcy, "HKD", 3);
        TProduct future = MakeProduct("HSIF6", 0, 1);
        future.ProductType = kProdFuture;
        future.ContractSize = 50;
        std::memcpy(future.Currency, "HKD", 3);
        future.TradePrice[0] = 20000;
        future.BidPrice[0] = 20000;
        future.ExpiryDate = 20260111;
        Add(future);
        TProduct call = MakeProduct("HSI20000A6", 0, 1);
        call.ProductType = kProdOption;
        call.ContractSize = 10;
        call.CallPut = 'C';
        std::memcpy(call.Currency, "HKD", 3);
        qm::CopyCode(call.UnderlyingCode, "HSIF6");
        Add(call);
        TOptionData option{};
        qm::CopyCode(option.ProductCode, "HSI20000A6");
        qm::CopyCode(option.UnderlyingCode, "HSIF6");
        option.UlPrice = 20000;
        option.Strike = 20000;
        option.CallPut = 'C';
        option.Expiry = static_cast<int32_t>(kNow + 5 * 86400);
        ASSERT_EQ(OptionList->AddRecord(option), 0); // no volatility: valued at the intrinsic value
        AddPosition("HSIF6", 2, 40000);
        AddPosition("HSI20000A6", 1, 50);
    }
    void TearDown() override
    {
        ClientAcc.FreeLists();
        qm::SetClockSource(nullptr);
        PriceStoreTest::TearDown();
    }
    static void AddPosition(const char* code, int32_t qty, int64_t amount)
    {
        TAccPos pos{};
        qm::CopyCode(pos.ProdCode, code);
        pos.DayLong = qty;
        pos.DayLongAmt = amount;
        ASSERT_EQ(ClientAcc.AccPosList->AddRecord(pos), 0);
    }
    static TOptionData& Option() { return *OptionList->FindRecord(Key("HSI20000A6")); }

    qm::FakeClock clock_{kNow};
};

TEST_F(BookPL, TableRangesRunToTheExpiryAtMostThirtyDays)
{
    struct Case {
        int32_t expiryDate;
        int32_t dateCount;
    };
    const Case cases[] = {{20260111, 11}, {20260101, 1}, {0, 0}, {20260301, 31}, {20251231, 0}};
    for (const Case& c : cases) {
        FindProduct(Key("HSIF6"))->ExpiryDate = c.expiryDate;
        TBookPLRanges ranges;
        ASSERT_TRUE(BookPLRanges(Key("HSIF6"), kNow, &ranges));
        EXPECT_EQ(ranges.dateCount, c.dateCount) << c.expiryDate;
        EXPECT_EQ(ranges.firstPrice, 19000);
        EXPECT_EQ(ranges.priceCount, 41);
        EXPECT_EQ(ranges.firstDate, kMidnight);
    }
    TBookPLRanges ranges;
    EXPECT_FALSE(BookPLRanges(Key("NOPE"), kNow, &ranges));
}

TEST_F(BookPL, TableValuesTheFutureAtThePriceAndTheOptionAtItsScenarioPrice)
{
    // Futures: (20100 x 2 - 40000) x 50; the call: (100 - 50) x 10.
    EXPECT_EQ(BookTableCellText(Key("HSIF6"), 20100, kNow), "10500.00");
    EXPECT_EQ(BookTableCellText(Key("HSIF6"), 19900, kNow),
              "-10000.00"); // the call has no value below the strike
}

TEST_F(BookPL, ACellWithAPositionOfUnknownProductShowsNoValueInsteadOfZero)
{
    AddPosition("GHOST", 1, 10);
    EXPECT_EQ(BookTableCellText(Key("HSIF6"), 20100, kNow), "???");
    EXPECT_DOUBLE_EQ(BookChartValue(Key("HSIF6"), 1, 41, kNow), 9500); // the chart skips it
}

TEST_F(BookPL, ChartPointsSpanMinusToPlusTwentyStepsFromTodayOn)
{
    struct Case {
        int32_t x, z;
        double value; // the future stays at its current P/L of 0
    };
    const Case cases[] = {
        {1, 41, 9500}, // +20 steps: S 21000, (1000 - 50) x 10
        {1, 23, 500},  // +2 steps
        {1, 22, 0},    // +1 step: the intrinsic value equals the cost
        {1, 1, 0},     // -20 steps: no value, no P/L
        {21, 41, 9500},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(BookChartValue(Key("HSIF6"), c.x, c.z, kNow), c.value) << c.x << "," << c.z;

    Option().BidVol = Option().AskVol = 0.25; // with a volatility the call has no value past its expiry
    Option().Changed[kOptBidVolDirty] = Option().Changed[kOptAskVolDirty] = 0;
    EXPECT_DOUBLE_EQ(BookChartValue(Key("HSIF6"), 7, 41, kNow), 0);
    EXPECT_GT(BookChartValue(Key("HSIF6"), 1, 41, kNow), 9500);

    Option().BidVol = Option().AskVol = 99999999.99; // no volatility known: no scenario price
    EXPECT_DOUBLE_EQ(BookChartValue(Key("HSIF6"), 1, 41, kNow), 0);
}

TEST_F(BookPL, SummaryGroupsByUnderlyingAndDetailShowsTheGroupsPositions)
{
    FindProduct(Key("HSI20000A6"))->BidPrice[0] = 120; // the call's market: (120 - 50) x 10
    Option().Delta = 0.5;
    Option().Gamma = 99999999.99; // no value: left out of the total, blank in the detail
    Option().Vega = 3;
    Option().Theta = -2;
    Option().TheoPrice = 110;
    TBookSummaryTbl summary;
    summary.Refresh();
    ASSERT_EQ(summary.UnderlyingCount(), 1);
    const std::vector<std::string> row = {"HSIF6",    "Jan",  "700.00", "2.50",
                                          "0.000000", "3.00", "-2.00",  "600.00"};
    for (int col = 0; col < kBookSummaryColumns; ++col)
        EXPECT_EQ(summary.Cell(col, 1), row[size_t(col)]) << summary.Cell(col, 0);

    TBookDetailTbl detail;
    detail.SelectUnderlying(summary.SelectedUnderlying(1));
    ASSERT_EQ(detail.RowCount(), 3);
    const std::vector<std::vector<std::string>> rows = {
        {"HSIF6", "Jan", "", "2", "20000", "20000", "0.00", "", "2.00", "", "", "", "20000", "0.00"},
        {"HSI20000A6", "", "C", "1", "50", "120", "700.00", "0.0", "0.50", "", "3.00", "-2.00", "110",
         "600.00"},
    };
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < kBookDetailColumns; ++col)
            EXPECT_EQ(detail.Cell(col, r + 1), rows[size_t(r)][size_t(col)])
                << r << " " << detail.Cell(col, 0);

    // A position that goes keeps its row until the underlying is chosen again.
    ClientAcc.AccPosList->DeleteByKey(Key("HSI20000A6"));
    detail.Refresh();
    EXPECT_EQ(detail.Cell(0, 2), "HSI20000A6");
    detail.SelectUnderlying("HSIF6");
    EXPECT_EQ(detail.RowCount(), 2);
    summary.Refresh();
    EXPECT_EQ(summary.Cell(2, 1), "0.00");
}

TEST_F(BookPL, TableLaysOutPricesByDatesWithTheBooksValues)
{
    FindProduct(Key("HSIF6"))->ExpiryDate = 20260103;
    TBookPLTbl table;
    ASSERT_TRUE(table.SetUnderlying(Key("HSIF6"), kNow));
    ASSERT_EQ(table.RowCount(), 42);
    ASSERT_EQ(table.ColCount(), 4);
    const std::vector<std::string> header = {"", "1/1", "1/2", "1/3"};
    for (int col = 0; col < 4; ++col)
        EXPECT_EQ(table.Cell(col, 0), header[size_t(col)]);
    EXPECT_EQ(table.Cell(0, 1), "19000");
    EXPECT_EQ(table.Cell(0, 23), "20100");
    EXPECT_EQ(table.Cell(1, 23), "10500.00");
    EXPECT_EQ(table.Cell(0, 41), "21000");
    EXPECT_EQ(table.Cell(4, 1), ""); // outside the table

    // An underlying without an expiry has the price column only; an
    // unknown one leaves nothing of the last underlying's figures.
    FindProduct(Key("HSIF6"))->ExpiryDate = 0;
    ASSERT_TRUE(table.SetUnderlying(Key("HSIF6"), kNow));
    EXPECT_EQ(table.ColCount(), 1);
    EXPECT_EQ(table.Cell(0, 41), "21000");
    EXPECT_FALSE(table.SetUnderlying(Key("NOPE"), kNow));
    EXPECT_FALSE(table.HasPrices());
    EXPECT_EQ(table.RowCount(), 2);
    EXPECT_EQ(table.Cell(0, 1), "");
}

TEST_F(BookPL, SurfaceHoldsEveryPointWithItsRange)
{
    const TBookPLSurface surface = BookChartSurface(Key("HSIF6"), kNow);
    ASSERT_EQ(surface.values.size(), size_t(kBookChartDays * kBookChartPrices));
    EXPECT_DOUBLE_EQ(surface.At(1, 41), 9500);
    EXPECT_DOUBLE_EQ(surface.At(21, 23), 500);
    EXPECT_DOUBLE_EQ(surface.low, 0);
    EXPECT_DOUBLE_EQ(surface.high, 9500);
}

TEST(BookHeatColor, ScalesLossesToRedAndGainsToGreenAroundWhite)
{
    struct Case {
        double value, extent;
        uint32_t color; // 0x00BBGGRR
    };
    const Case cases[] = {
        {0, 100, 0xFFFFFF},    {-100, 100, 0x4040FF}, {100, 100, 0x40A040},
        {-500, 100, 0x4040FF}, {-50, 100, 0xA0A0FF},  {5, 0, 0xFFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BookHeatColor(c.value, c.extent), c.color) << c.value << " of " << c.extent;
}

} // namespace
