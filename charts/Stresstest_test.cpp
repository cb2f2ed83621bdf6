/*
 * Checks the stress test's model in two layers. The StressModel tests call the pure functions with
 * plain numbers: the price ladder, the input checks, the time to expiry and the option value. The
 * StressBookTest tests fill the global account, price and option lists with a small book and run
 * the functions that walk it. Their figures use products without decimals and an expired option,
 * so the expected cells can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "charts/Stresstest.h"
#include "links/Clientacc.h"
#include "links/Optioncache.h"
#include "links/Pricetestkit.h"
#include "links/Pricetext.h"
#include "pricing/Optionlib.h"

namespace {

// The three starts cover a fractional step, a whole step of 10 and a range that begins at 0. The
// set has 200 members only if no two scenarios share a price.
TEST(StressModel, ScenarioPricesAreDistinctWithoutDecimalsAndLargePricesDoNotOverflow)
{
    const struct {
        double start;
        int32_t minus, plus;
        double first, last;
    } cases[] = {
        {100, 20, 20, 80, 119.8},
        {20000, 5, 5, 19000, 20990},
        {30000000, 100, 100, 0, 59700000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        const std::vector<double> prices = StressPrices(c.start, c.minus, c.plus);
        ASSERT_EQ(prices.size(), 200u);
        EXPECT_DOUBLE_EQ(prices.front(), c.first);
        EXPECT_NEAR(prices.back(), c.last, 1e-6);
        EXPECT_EQ(std::set<double>(prices.begin(), prices.end()).size(), 200u);
    }
    // Index 3 is 80 + 3 * 0.2; the text must not show the binary rounding of 0.2.
    EXPECT_EQ(StressPriceText(StressPrices(100, 20, 20)[3]), "80.6");
}

// The first two cases break more than one rule, so they pass only if the earlier check answers
// first: an empty instrument beats price 0, and price 0 beats a minus of 4.
TEST(StressModel, InputsAreCheckedInTheirOrder)
{
    const TStressInputs good{.instrument = "HSI", .startPrice = 20000};
    const struct {
        const char* what;
        TStressInputs inputs;
        const char* warning;
    } cases[] = {
        {"no underlying", {.instrument = "", .startPrice = 0}, "Please select a underlying!"},
        {"price 0", {.instrument = "HSI", .startPrice = 0, .minusPercent = 4}, "Price Input error!"},
        {"minus 4",
         {.instrument = "HSI", .startPrice = 1, .minusPercent = 4},
         "Range Percentage should be bigger than 5%!"},
        {"plus 101",
         {.instrument = "HSI", .startPrice = 1, .plusPercent = 101},
         "Range percentage should be smaller!"},
        {"volatility below 0",
         {.instrument = "HSI", .startPrice = 1, .volatility = -0.1},
         "Volatility input error!"},
        {"5 and 100 and volatility 0",
         {.instrument = "HSI", .startPrice = 1, .minusPercent = 5, .plusPercent = 100, .volatility = 0},
         ""},
        {"defaults", good, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StressInputError(c.inputs), c.warning) << c.what;
}

TEST(StressModel, ValuationTimeMovesByDaysAndTheExpiryByHoursAndMinutes)
{
    const int64_t now = 1'800'000'000;
    const int64_t expiry = now + 10 * 86400;
    // 58500 is 16 hours 15 minutes in seconds and 259200 is three days; the first lengthens the
    // time left, the second shortens it.
    EXPECT_DOUBLE_EQ(YearsToExpiry(expiry, now, 3, 16, 15), (expiry + 58500 - now - 259200) / 31536000.0);
    EXPECT_DOUBLE_EQ(YearsToExpiry(expiry, now, 0, 0, 0), 10 / 365.0);
}

TEST(StressModel, AnOptionIsValuedByBlack76UntilExpiryAndAtItsIntrinsicValueAfter)
{
    TOptionData call{};
    call.Strike = 20000;
    call.Decimals = 0;
    call.CallPut = 'C';
    call.Style = 'E';
    TOptionData put = call;
    put.CallPut = 'P';
    EXPECT_DOUBLE_EQ(StressOptionValue(call, 20500, 0.25, 0.1),
                     OptPrice(0, 20500, 20000, 0.25, 0.1, 0, 1, 2));
    // Before expiry the call must be worth more than the 500 that exercising at 20500 against
    // 20000 would give.
    EXPECT_GT(StressOptionValue(call, 20500, 0.25, 0.1), 500);
    const struct {
        const char* what;
        const TOptionData& option;
        double underlying, volatility, years, value;
    } intrinsic[] = {
        {"expired call in the money", call, 20500, 0.25, -0.01, 500},
        {"call at expiry out of the money", call, 19000, 0.25, 0, 0},
        {"expired put", put, 19000, 0.25, -1, 1000},
        {"volatility 0", put, 19500, 0, 0.5, 500},
        {"no underlying price", put, 0, 0.25, 0.5, 20000},
    };
    // Each row reaches zero volatility by another way: time at or below 0, a volatility of 0
    // passed in, or an underlying price of 0. The put at price 0 is then worth its whole strike,
    // 20000.
    for (const auto& c : intrinsic)
        EXPECT_DOUBLE_EQ(StressOptionValue(c.option, c.underlying, c.volatility, c.years), c.value) << c.what;
}

// The demo account's kind of book: a long future and a short call on HSI,
// a stock position between them, and a position of another instrument.
class StressBookTest : public qm::test::PriceStoreTest {
  protected:
    // The account list is a global, so it is installed after the base fixture is ready and removed
    // in the reverse order; left in place, it would carry positions into the next test.
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        ClientAcc.AccPosList = std::make_unique<TAccPosList>(100, 0);
    }
    void TearDown() override
    {
        ClientAcc.AccPosList.reset();
        PriceStoreTest::TearDown();
    }
    static void Product(const char* code, const char* instrument, uint8_t type, float contractSize)
    {
        TProduct p = qm::test::MakeProduct(code, 0);
        std::strncpy(p.InstrumentCode, instrument, sizeof p.InstrumentCode);
        p.ProductType = type;
        p.ContractSize = contractSize;
        Add(p);
    }
    // Amounts are price times quantity, not prices: long 2 at 20000 is entered as 2 and 40000.
    static void Position(const char* code, int32_t longQty, int64_t longAmt, int32_t shortQty,
                         int64_t shortAmt)
    {
        TAccPos pos{};
        std::strncpy(pos.ProdCode, code, sizeof pos.ProdCode);
        pos.DayLong = longQty;
        pos.DayLongAmt = longAmt;
        pos.DayShort = shortQty;
        pos.DayShortAmt = shortAmt;
        // A failing ASSERT returns from this helper only; the calling test goes on.
        ASSERT_EQ(ClientAcc.AccPosList->AddRecord(pos), 0);
    }
    static void Option(const char* code, const char* underlying, int32_t strike, char callPut, int64_t expiry)
    {
        // Decimals stay 0 from the initialiser, so `strike` is the price itself.
        TOptionData option{};
        std::strncpy(option.ProductCode, code, sizeof option.ProductCode);
        std::strncpy(option.UnderlyingCode, underlying, sizeof option.UnderlyingCode);
        option.Strike = strike;
        option.CallPut = callPut;
        option.Style = 'E';
        option.Expiry = static_cast<int32_t>(expiry);
        ASSERT_EQ(OptionList->AddRecord(option), 0);
    }
};

TEST_F(StressBookTest, EachPositionOfTheUnderlyingGetsAColumnAndTheTotalSumsTheWholePnL)
{
    const int64_t now = 1'800'000'000;
    Product("HSIZ6", "HSI", kProdFuture, 50);
    Product("HSI20000L6", "HSI", kProdOption, 50);
    Product("HSI19000X6", "HSI", kProdOption, 50);
    Product("HSBCSTOCK", "HSI", kProdStock, 1);
    Product("MHIZ6", "MHI", kProdFuture, 10);
    Option("HSI20000L6", "HSIZ6", 20000, 'C', now - 60); // expired a minute ago
    Position("HSIZ6", 2, 40000, 0, 0);                   // long 2 at 20000
    Position("HSI20000L6", 0, 0, 1, 300);                // short 1 call at 300
    Position("HSI19000X6", 1, 100, 0, 0);                // no option record
    Position("HSBCSTOCK", 100, 10000, 0, 0);
    Position("MHIZ6", 1, 20000, 0, 0);
    Position("HSIZ6X", 1, 1, 0, 0); // not in the price list
    // Four HSI positions in a row give one entry, and the position without a quote gives none.
    EXPECT_EQ(StressUnderlyings(), (std::vector<std::string>{"HSI", "MHI"}));
    double price = 0;
    // -1 cannot be mistaken for the 0 that the call has to write.
    int32_t decimals = -1;
    int32_t scaled = 0;
    PriceList->FindRecord(qm::test::Key("HSIZ6"))->TradePrice[0] = 20150;
    // The expected price is taken from the lookup itself, so the test holds StressStartPrice to
    // passing that answer on, not to a rule for choosing it.
    ASSERT_EQ(GetDefaultOrderPrice("HSIZ6", 0, &scaled, 0), 0);
    ASSERT_TRUE(StressStartPrice("HSI", price, decimals));
    EXPECT_DOUBLE_EQ(price, scaled);
    EXPECT_EQ(decimals, 0);
    EXPECT_FALSE(StressStartPrice("DHS", price, decimals));

    const TStressResult result =
        ComputeStress({.instrument = "HSI", .startPrice = 20000, .minusPercent = 5, .plusPercent = 5}, now);
    ASSERT_TRUE(result.matched);
    // Two valued columns and two empty ones; the MHI position and the one without a quote take no
    // column.
    ASSERT_EQ(result.positions.size(), 4u);
    EXPECT_EQ(result.positions[0].header, "HSIZ6(2@20000)");
    EXPECT_EQ(result.positions[1].header, "HSI20000L6(-1@300)");
    EXPECT_TRUE(result.positions[2].cells.empty()); // option without its record
    EXPECT_TRUE(result.positions[3].cells.empty()); // stock
    // Scenario 0 is 19000: the future loses 2 x 1000 x 50, the expired call is worthless.
    EXPECT_EQ(result.priceTexts[0], "19000");
    EXPECT_EQ(result.positions[0].cells[0], "-100000(19000)");
    // The short call was sold at 300 and is worth 0, so it gains (300 - 0) * 50 = 15000.
    EXPECT_EQ(result.positions[1].cells[0], "15000(0)");
    // -100000 from the future plus 15000 from the call; the empty columns add nothing.
    EXPECT_EQ(result.total[0], -85000);
    // At 20500 (scenario 100) the call is worth its intrinsic 500.
    EXPECT_EQ(result.priceTexts[100], "20000");
    // The last scenario is 19000 + 199 * 10 = 20990. The call is worth 990 there, and being short
    // it loses (300 - 990) * 50 = -34500.
    EXPECT_EQ(result.positions[1].cells[199], "-34500(990)");
}

// One long and one short net to quantity 0, which must count as no position: no column and no
// match, while the price ladder is still filled.
TEST_F(StressBookTest, NoPositionOfTheUnderlyingLeavesOnlyThePrices)
{
    Product("MHIZ6", "MHI", kProdFuture, 10);
    Position("MHIZ6", 1, 20000, 1, 20000); // flat
    const TStressResult result = ComputeStress({.instrument = "MHI", .startPrice = 20000}, 0);
    EXPECT_FALSE(result.matched);
    EXPECT_TRUE(result.positions.empty());
    EXPECT_EQ(result.prices.size(), 200u);
}

} // namespace
