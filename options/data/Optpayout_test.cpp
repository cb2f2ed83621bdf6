/*
 * Checks pay-out lines against totals worked out by hand. Each test puts products into the store
 * and positions into the account, and Line then builds the family and walks its levels as a caller
 * would. The fixture supplies a small pay-out list in a temporary folder, so family membership
 * depends only on the two rows written there. Products and positions have to be added before Line
 * is called, because the family is a snapshot of both.
 */
#include "options/data/Optpayout.h"

#include "core/Acmapping.h"
#include "links/Tcctestkit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using qm::test::MakeProduct;

// An account with positions, the products in the store and a pay-out list
// grouping the HSI futures and options (first line skipped).
class PayOutTest : public qm::test::AccountTest {
  protected:
    void SetUp() override
    {
        // The base fixture goes first, as the tests add to the account's position list.
        AccountTest::SetUp();
        char pattern[] = "/tmp/qm_payout_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = std::string(pattern) + "/";
        // The folder is set and the list written before InitPayout reads it. The closing slash on
        // folder_ matters because file names are simply appended to it.
        qm::SetAcMappingFolderForTesting(folder_);
        std::ofstream(folder_ + "payout.csv") << "code,code2,value\nHSI,HSIO,1\nMHI,MHIO,1\n";
        ASSERT_EQ(InitPayout(), 0);
        ASSERT_EQ(PayoutCount(), 2);
    }
    void TearDown() override
    {
        // The loaded list is released and the folder setting reset before the files are removed,
        // so that later tests do not inherit either.
        FreePayout();
        qm::SetAcMappingFolderForTesting("");
        std::filesystem::remove_all(folder_);
        AccountTest::TearDown();
    }

    // An option (callPut 'C' or 'P') or a futures contract (callPut 0).
    static void AddProduct(const char* code, const char* instrument, char callPut, int32_t strike,
                           uint8_t decimals = 0, float size = 50)
    {
        TProduct p = MakeProduct(code, decimals);
        qm::CopyCode(p.InstrumentCode, instrument);
        // Type 2 is an option and 1 a futures contract, both kinds that a family accepts. The
        // strike set below is scaled by the decimals: 200000 with one decimal means 20000.0.
        p.ProductType = callPut != 0 ? 2 : 1;
        p.CallPut = callPut;
        p.StrikePrice = strike;
        p.ContractSize = size;
        Add(p);
    }
    // A day position: positive bought, negative sold, at a scaled price.
    static void AddPosition(const char* code, int32_t qty, int64_t scaledPrice, uint8_t decimals = 0)
    {
        TAccPos pos{};
        qm::CopyCode(pos.ProdCode, code);
        pos.DecInPrice = decimals;
        // Sold quantities are stored as positive numbers in the short fields, so -1 at 100 becomes
        // DayShort 1 and DayShortAmt 100. The sign returns only when the position is netted.
        if (qty > 0) {
            pos.DayLong = qty;
            pos.DayLongAmt = qty * scaledPrice;
        } else {
            pos.DayShort = -qty;
            pos.DayShortAmt = -qty * scaledPrice;
        }
        ASSERT_EQ(ClientAcc.AccPosList->AddRecord(pos), 0);
    }
    // Uses EXPECT and not ASSERT because a fatal assertion can only stand in a function returning
    // void.
    static TPayOutLine Line(const char* product, int32_t range, int32_t step)
    {
        TPayOutFamily family;
        EXPECT_TRUE(BuildPayOutFamily(product, family));
        TPayOutLine line;
        EXPECT_EQ(PayOut(family, range, step, line), TPayOutCheck::Ok);
        return line;
    }
    // A level that the walk did not reach is reported as a failure, so the 0 returned for it
    // cannot pass for a real total.
    static int32_t TotalAt(const TPayOutLine& line, int32_t level)
    {
        for (const TPayOutPoint& p : line.points)
            if (p.level == level)
                return p.total;
        ADD_FAILURE() << "no level " << level;
        return 0;
    }

    std::string folder_;
};

TEST_F(PayOutTest, LongCallOverTheRange)
{
    AddProduct("HSI20000L6", "HSIO", 'C', 20000);
    AddPosition("HSI20000L6", 2, 150);
    const TPayOutLine line = Line("HSI20000L6", 3000, 200);

    // From 17000 to 23000 by 200 there are 6000 / 200 + 1 = 31 levels, both ends included.
    ASSERT_EQ(line.points.size(), 31u);
    EXPECT_EQ(line.points.front().level, 17000);
    EXPECT_EQ(line.points.back().level, 23000);
    for (const TPayOutPoint& p : line.points) {
        if (p.level <= 20000) {
            // At or below the strike the call expires worthless and the whole cost is lost: 2 x
            // 150 x 50 = 15000.
            EXPECT_EQ(p.total, -15000) << p.level;
        }
    }
    EXPECT_EQ(TotalAt(line, 20200), 5000);   // (200 x 2 - 300) x 50
    EXPECT_EQ(TotalAt(line, 23000), 285000); // (3000 x 2 - 300) x 50
    EXPECT_EQ(PayOutValuesText(line.lowestTotal, line.highestTotal, 0, 0),
              "Min PL Val= -15,000.00, Max PL Val= 285,000.00, Strike= 0.00, P/L= 0.00");
    // Point 16 lies at 17000 + 16 x 200 = 20200, the first level above the strike.
    EXPECT_EQ(PayOutValuesText(line.lowestTotal, line.highestTotal, PayOutPointX(line.points[16]),
                               line.points[16].total),
              "Min PL Val= -15,000.00, Max PL Val= 285,000.00, Strike= 20,200.00, P/L= 5,000.00");
}

// Levels and strikes are scaled prices, costs and averages real ones: a
// family priced with decimals must sum to the same money, and its x keeps
// the decimals.
TEST_F(PayOutTest, PricesWithDecimalsSumAsWholePrices)
{
    AddProduct("HSI20000L6", "HSIO", 'C', 200000, 1);
    AddPosition("HSI20000L6", 2, 1500, 1); // 150.0
    // The step of 2005 is 200.5 in price, so that some levels carry a fraction that whole-number
    // handling would lose.
    const TPayOutLine line = Line("HSI20000L6", 30000, 2005);

    EXPECT_EQ(line.points.front().level, 170000);
    // Still 300 x 50 lost, as in the test with whole prices: the strike and the price paid are the
    // same once scaled back.
    EXPECT_EQ(line.points[0].total, -15000);
    const TPayOutPoint& above = line.points[16]; // 170000 + 16 x 2005 = 202080
    EXPECT_EQ(above.level, 202080);
    EXPECT_DOUBLE_EQ(PayOutPointX(above), 20208.0);
    EXPECT_EQ(above.total, 5800); // (208 x 2 - 300) x 50
    EXPECT_DOUBLE_EQ(PayOutPointX(line.points[1]), 17200.5);
}

TEST_F(PayOutTest, ShortPutAndLongFuturesOfOneFamily)
{
    AddProduct("HSI19800X6", "HSIO", 'P', 19800);
    AddProduct("HSIZ6", "HSI", 0, 0);
    AddProduct("MHIZ6", "MHI", 0, 0, 0, 10); // another family: left out
    AddPosition("HSI19800X6", -1, 100);
    AddPosition("HSIZ6", 1, 20050);
    // If this position were let into the family it would add (19400 - 20000) x 3 x 10 = -18000 at
    // the lowest level, and the totals below would not hold.
    AddPosition("MHIZ6", 3, 20000);
    const TPayOutLine line = Line("HSI19800X6", 400, 200);

    // The futures contract does not widen the strike range.
    ASSERT_EQ(line.points.size(), 5u);
    // The range is 400 to each side of the only option strike, 19800.
    EXPECT_EQ(line.points.front().level, 19400);
    // Put (-(19800 - P) + 100) x 50 plus futures (P - 20050) x 50.
    EXPECT_EQ(TotalAt(line, 19400), -15000 - 32500);
    // At its strike the sold put expires worthless and keeps 100 x 50 = 5000, while the futures
    // contract is 250 below its price.
    EXPECT_EQ(TotalAt(line, 19800), 5000 - 12500);
    EXPECT_EQ(TotalAt(line, 20200), 5000 + 7500);
    // The totals rise over the whole range, so the extremes are those of the first level, -15000 -
    // 32500, and the last, 5000 + 7500.
    EXPECT_EQ(line.lowestTotal, -47500);
    EXPECT_EQ(line.highestTotal, 12500);
}

TEST_F(PayOutTest, NoFamilyNoLine)
{
    AddProduct("XYZ100C6", "XYZ", 'C', 100);
    AddPosition("XYZ100C6", 1, 5);
    TPayOutFamily family;
    // This product is in the store and held, but no row of the list names XYZ. The next call fails
    // earlier, at the store lookup.
    EXPECT_FALSE(BuildPayOutFamily("XYZ100C6", family));
    EXPECT_FALSE(BuildPayOutFamily("UNKNOWN", family));
    TPayOutLine line;
    // An empty family is an ordinary outcome and not an error, so the check is Ok and the line has
    // no points.
    EXPECT_EQ(PayOut(family, 3000, 200, line), TPayOutCheck::Ok);
    EXPECT_TRUE(line.points.empty());
}

TEST(PayOutRange, RefusedWalks)
{
    struct Case {
        int32_t range, step;
        TPayOutCheck check;
    };
    // The last case would give only three levels, so the count alone would let it through. It is
    // refused because 20000 + 2147483647 does not fit the 32-bit level of a point.
    const Case cases[] = {
        {3000, 0, TPayOutCheck::StepNotAboveZero},
        {3000, -200, TPayOutCheck::StepNotAboveZero},
        {-1, 200, TPayOutCheck::RangeBelowZero},
        {999, 2, TPayOutCheck::Ok}, // 1000 levels
        {1000, 2, TPayOutCheck::TooManyLevels},
        {0, 1, TPayOutCheck::Ok},
        {2147483647, 2147483647, TPayOutCheck::TooManyLevels},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckPayOutRange(20000, 20000, c.range, c.step), c.check) << c.range << " " << c.step;
        // A message must exist for each refusal and for nothing else, so a caller can take an
        // empty text as acceptance.
        EXPECT_EQ(PayOutCheckText(c.check).empty(), c.check == TPayOutCheck::Ok);
    }
}

} // namespace
