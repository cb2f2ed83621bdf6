// The option analytics cache: price upkeep, dirty flags and the figures
// against the option functions.
#include <gtest/gtest.h>

#include "links/Pricetestkit.h" // first: it names ::testing inside qm

#include <cmath>
#include <cstring>

#include "core/Clock.h"
#include "links/Optioncache.h"
#include "pricing/Optionlib.h"

namespace {

// 2026-01-05 12:00 in Hong Kong; its local midnight is 1767542400.
constexpr int64_t kOptionCacheNoon = 1767585600;
// Expiries in these tests are built from this local midnight, which is 43200 seconds before the
// noon the fake clock starts at. Being whole days from it, they give whole days to expiry.
constexpr int32_t kMidnight = 1767542400;
constexpr int32_t kDay = 86400;

// Each test starts with one future and a call and a put on it, both struck at 20000, with the
// clock held at noon. A test changes prices in the product list, runs the upkeep pass, then looks
// at the option records or asks for a figure.
class OptionCache : public qm::test::PriceStoreTest {
  protected:
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        TProduct future{};
        qm::CopyCode(future.ProductCode, "HSIF6");
        future.ProductType = 1;
        Add(future);
        AddOption("HSI20000C6", 'C', 20000);
        AddOption("HSI20000P6", 'P', 20000);
        // The full pass links the new options to their future before any test begins. It also
        // leaves marks behind, which is why tests about marks call ClearChanges first.
        UpdateOptionUnderlyingPrices(true);
    }
    // Decimals stays 0, so strikes and prices are used as plain integers. With the default ratio
    // of 0 the premium is expected to be the option price itself, not zero.
    static void AddOption(const char* code, char callPut, int32_t strike, float ratio = 0)
    {
        TProduct product{};
        qm::CopyCode(product.ProductCode, code);
        product.ProductType = kProdOption;
        Add(product);
        TOptionData option{};
        qm::CopyCode(option.ProductCode, code);
        qm::CopyCode(option.UnderlyingCode, "hsif6"); // matched without regard to case
        option.CallPut = callPut;
        option.Style = 'E';
        option.Strike = strike;
        option.Ratio = ratio;
        option.Expiry = kMidnight + 30 * kDay;
        // A fatal assertion here ends only this helper, not the test or SetUp that called it.
        ASSERT_EQ(OptionList->AddRecord(option), 0);
    }
    // Replaces the first bid, ask and last together, so a price that should stay as it was must be
    // passed again. The code must already have been added, since the found record is used
    // directly.
    static void SetPrices(const char* code, int32_t bid, int32_t ask, int32_t last)
    {
        TProduct& product = *PriceList->FindRecord(code);
        product.BidPrice[0] = bid;
        product.AskPrice[0] = ask;
        product.TradePrice[0] = last;
        // Writing through the pointer tells the list nothing. Without this mark a pass that takes
        // only changed products would skip the new prices.
        PriceList->MarkUpdatedByKey(code);
    }
    // The reference is to the stored record, so a write through it changes what later calls see.
    // Tests that plant odd values take a copy instead.
    static TOptionData& Option(const char* code) { return *OptionList->FindRecord(code); }
    static bool Dirty(const char* code, TOptionChange flag) { return Option(code).Changed[flag] != 0; }
    // Drops both the lists' update marks and the flags inside each option, so that whatever a test
    // finds set afterwards came from its own price change.
    static void ClearChanges()
    {
        PriceList->ClearUpdated();
        OptionList->ClearUpdated();
        for (int32_t i = 0; i < OptionList->Count(); ++i)
            std::memset(OptionList->At(i)->Changed, 0, kOptChangeCount);
    }

    // The clock must be declared before the scope that takes it: members are built in this order
    // and destroyed in reverse, so the scope ends while the clock still exists.
    qm::FakeClock clock_{kOptionCacheNoon};
    qm::ScopedClock scoped_{clock_};
};

TEST_F(OptionCache, AnUnderlyingMoveMarksTheFiguresOfEveryOptionOnItButNotTheVolatilities)
{
    ClearChanges();
    TProduct& future = *PriceList->FindRecord("HSIF6");
    // Only the last price moves; the future's bid and ask stay 0. The volatilities are taken
    // against those two sides, so they must stay unmarked.
    future.TradePrice[0] = 20100;
    PriceList->MarkUpdatedByKey("HSIF6");
    UpdateOptionUnderlyingPrices(false);
    for (const char* code : {"HSI20000C6", "HSI20000P6"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Option(code).UlPrice, 20100);
        EXPECT_TRUE(Dirty(code, kOptDeltaDirty));
        EXPECT_TRUE(Dirty(code, kOptTheoDirty));
        EXPECT_FALSE(Dirty(code, kOptBidVolDirty));
        EXPECT_FALSE(Dirty(code, kOptVolDirty));
        EXPECT_FALSE(Dirty(code, kOptUlPrice)); // the pass clears the price flags
    }

    // The reference price is preferred to the last.
    future.RefPrice = 20050;
    // The last is still 20100 here, so finding 20050 shows that a reference price, once set, wins
    // over it. In the first half it was 0 and the last was used.
    PriceList->MarkUpdatedByKey("HSIF6");
    UpdateOptionUnderlyingPrices(false);
    EXPECT_EQ(Option("HSI20000C6").UlPrice, 20050);
}

TEST_F(OptionCache, BidAndAskMovesMarkTheVolatilityOfTheirSide)
{
    ClearChanges();
    // The two sides differ so that a swapped side shows: 20010 belongs with the call's bid and the
    // put's ask, 19990 with the other two.
    SetPrices("HSIF6", 19990, 20010, 20000);
    UpdateOptionUnderlyingPrices(false);
    const TOptionData& call = Option("HSI20000C6");
    const TOptionData& put = Option("HSI20000P6");
    // A call's bid volatility is taken against the underlying's ask, a put's against its bid.
    EXPECT_EQ(call.BidVolUl, 20010);
    EXPECT_EQ(call.AskVolUl, 19990);
    EXPECT_EQ(put.BidVolUl, 19990);
    EXPECT_EQ(put.AskVolUl, 20010);
    EXPECT_EQ(call.BidVolTime, kOptionCacheNoon);
    EXPECT_TRUE(Dirty("HSI20000C6", kOptVolDirty));

    ClearChanges();
    // The ask and last are passed as the 0 they already were, leaving the bid as the one real
    // change. The put must stay unmarked, because the move is in the call and not in their shared
    // underlying.
    SetPrices("HSI20000C6", 400, 0, 0); // only the call's own bid
    UpdateOptionUnderlyingPrices(false);
    EXPECT_EQ(Option("HSI20000C6").OwnBid, 400);
    EXPECT_TRUE(Dirty("HSI20000C6", kOptBidVolDirty));
    EXPECT_FALSE(Dirty("HSI20000C6", kOptAskVolDirty));
    EXPECT_FALSE(Dirty("HSI20000C6", kOptDeltaDirty));
    EXPECT_FALSE(Dirty("HSI20000P6", kOptBidVolDirty));
}

TEST_F(OptionCache, FiguresAgreeWithTheOptionFunctions)
{
    struct Case {
        const char* code;
        int32_t underlying;
        int32_t bid;
        int32_t ask;
        int32_t last;
    };
    const Case cases[] = {
        {"HSI20000C6", 20000, 380, 420, 400},
        {"HSI20000C6", 21000, 1050, 1150, 1100},
        {"HSI20000P6", 20000, 380, 420, 410},
        {"HSI20000P6", 19000, 1050, 1150, 1120},
    };
    // Expiry is 30 days after today's midnight and the expiry day itself counts, which makes 31
    // days.
    const double T = 31.0 / 365;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " at " + std::to_string(c.underlying));
        // Giving the future one price on both sides lets a single S serve the bid volatility, the
        // ask volatility and the Greeks.
        SetPrices("HSIF6", c.underlying, c.underlying, c.underlying);
        SetPrices(c.code, c.bid, c.ask, c.last);
        // Later cases reuse a record whose figures an earlier case cached. This pass has to mark
        // them dirty again, or the getters would answer with the earlier case's numbers.
        UpdateOptionUnderlyingPrices(false);
        TOptionData& o = Option(c.code);
        const uint8_t cp = o.CallPut == 'C' ? 1 : 0;
        const double S = c.underlying;
        // The closing 2 equals OptionStyleIndex('E'), the style AddOption gives its options.
        const double bidVol = OptImpliedVol(0, S, 20000, c.bid, T, 0, cp, 2);
        const double askVol = OptImpliedVol(0, S, 20000, c.ask, T, 0, cp, 2);
        const double mid = (bidVol + askVol) / 2;
        EXPECT_DOUBLE_EQ(GetOptionBidVolatility(o, false, 0, 0), bidVol);
        EXPECT_DOUBLE_EQ(GetOptionAskVolatility(o, false, 0, 0), askVol);
        EXPECT_DOUBLE_EQ(GetOptionMidVolatility(o, false, 0, 0), mid);
        EXPECT_DOUBLE_EQ(GetOptionDelta(o, false, 0, 0), OptDelta(0, S, 20000, mid, T, 0, cp, 2));
        EXPECT_DOUBLE_EQ(GetOptionGamma(o, false, 0, 0), OptGamma(0, S, 20000, mid, T, 0, cp, 2));
        EXPECT_DOUBLE_EQ(GetOptionVega(o, false, 0, 0), OptVega(0, S, 20000, mid, T, 0, cp, 2));
        // Theta is the price with one day less to run minus the price now. The constant is 1/365,
        // so the model is run at 30/365 and at 31/365.
        EXPECT_DOUBLE_EQ(GetOptionTheta(o, false, 0, 0),
                         OptPrice(0, S, 20000, mid, T - 0.002739726027, 0, cp, 2) -
                             OptPrice(0, S, 20000, mid, T, 0, cp, 2));
        EXPECT_DOUBLE_EQ(GetOptionTheoPrice(o, false, 0, 0), OptPrice(0, S, 20000, mid, T, 0, cp, 2));
        // Break-even and gearing work from the last traded price, not from the bid, the ask or a
        // volatility.
        EXPECT_DOUBLE_EQ(GetOptionBreakEven(o, false), OptBreakEvenRatio(S, 20000, c.last, cp));
        EXPECT_DOUBLE_EQ(GetOptionGearing(o, false), OptGearing(S, 20000, c.last));
        // Kept in the stored record with its dirty flag cleared.
        EXPECT_FALSE(Dirty(c.code, kOptDeltaDirty));
        EXPECT_DOUBLE_EQ(Option(c.code).Delta, OptDelta(0, S, 20000, mid, T, 0, cp, 2));
    }
}

TEST_F(OptionCache, ACleanFigureIsNotComputedAgainUnlessForced)
{
    SetPrices("HSIF6", 20000, 20000, 20000);
    SetPrices("HSI20000C6", 380, 420, 400);
    UpdateOptionUnderlyingPrices(false);
    TOptionData& o = Option("HSI20000C6");
    // This first call computes from a last of 400 and clears the mark, so the next unforced call
    // must repeat its answer even though OwnLast has become 800.
    const double gearing = GetOptionGearing(o, false);
    o.OwnLast = 800; // changed behind the upkeep's back: no dirty flag
    EXPECT_DOUBLE_EQ(GetOptionGearing(o, false), gearing);
    EXPECT_DOUBLE_EQ(GetOptionGearing(o, true), OptGearing(20000, 20000, 800));
}

// The windows ask for the Greeks together: the same figures as the separate
// calls, cached until a change or a forced call computes all of them again.
TEST_F(OptionCache, TheGreeksTogetherAreTheSeparateFiguresAndAForceRenewsThemAll)
{
    SetPrices("HSIF6", 20000, 20000, 20000);
    SetPrices("HSI20000P6", 380, 420, 410);
    UpdateOptionUnderlyingPrices(false);
    TOptionData& o = Option("HSI20000P6");
    // Copied before the joint call, while the marks are still set, so the separate getters compute
    // their own figures instead of reading those the joint call has cached.
    TOptionData separate = o;
    const TOptionGreeks g = GetOptionGreeks(o, false, 0, 0);
    // The comparison is exact, without a rounding allowance: both routes must give the very same
    // double.
    EXPECT_EQ(g.delta, GetOptionDelta(separate, false, 0, 0));
    EXPECT_EQ(g.gamma, GetOptionGamma(separate, false, 0, 0));
    EXPECT_EQ(g.vega, GetOptionVega(separate, false, 0, 0));
    EXPECT_EQ(g.theta, GetOptionTheta(separate, false, 0, 0));
    EXPECT_EQ(g.theoPrice, GetOptionTheoPrice(separate, false, 0, 0));

    o.UlPrice = 19000; // changed behind the upkeep's back: no dirty flag
    EXPECT_EQ(GetOptionGreeks(o, false, 0, 0).delta, g.delta);
    // A fresh copy carries the underlying of 19000, so both forced routes start from the same
    // inputs.
    separate = o;
    const TOptionGreeks forced = GetOptionGreeks(o, true, 0, 0);
    EXPECT_EQ(forced.delta, GetOptionDelta(separate, true, 0, 0));
    EXPECT_EQ(forced.gamma, GetOptionGamma(separate, true, 0, 0));
    EXPECT_EQ(forced.vega, GetOptionVega(separate, true, 0, 0));
    EXPECT_EQ(forced.theta, GetOptionTheta(separate, true, 0, 0));
    EXPECT_EQ(forced.theoPrice, GetOptionTheoPrice(separate, true, 0, 0));
    // Guards against a force that merely returns the cache, which the comparisons above could miss
    // if both routes did so.
    EXPECT_NE(forced.delta, g.delta);
}

// Two usable sides are averaged, and a side without a value is left out. Averaging the marker in
// with 0.25 would give about 50 million. A lone negative side is raised to 0.
TEST_F(OptionCache, MidVolatilityTakesWhatTheSidesGive)
{
    const struct {
        double bid;
        double ask;
        double mid;
    } cases[] = {
        {0.2, 0.3, 0.25},
        {0.25, kNoOptionValue, 0.25},
        {kNoOptionValue, 0.25, 0.25},
        {kNoOptionValue, kNoOptionValue, kNoOptionValue},
        {-0.1, kNoOptionValue, 0},
        {0, 0, 0},
    };
    TOptionData o = Option("HSI20000C6");
    for (const auto& c : cases) {
        o.BidVol = c.bid;
        o.AskVol = c.ask;
        // With these marks off the getters return the planted volatilities; left on, they would
        // compute over them.
        o.Changed[kOptBidVolDirty] = o.Changed[kOptAskVolDirty] = 0;
        EXPECT_DOUBLE_EQ(GetOptionMidVolatility(o, false, 0, 0), c.mid) << c.bid << " " << c.ask;
    }
}

TEST_F(OptionCache, WithoutAVolatilityTheGreeksHaveNoValue)
{
    TOptionData o = Option("HSI20000C6");
    o.BidVol = o.AskVol = kNoOptionValue;
    o.UlPrice = 20000;
    // Every figure is marked dirty so that it must be computed, then the two volatilities are
    // unmarked so that the planted missing values stand.
    std::memset(o.Changed, 1, kOptChangeCount);
    o.Changed[kOptBidVolDirty] = o.Changed[kOptAskVolDirty] = 0;
    EXPECT_EQ(GetOptionDelta(o, false, 0, 0), kNoOptionValue);
    EXPECT_EQ(GetOptionTheta(o, false, 0, 0), kNoOptionValue);
    EXPECT_EQ(GetOptionTheoPrice(o, false, 0, 0), kNoOptionValue);
    // The integer form answers 0 because the marker does not survive scaling: at two decimals it
    // would pass the int32 range.
    EXPECT_EQ(GetOptionTheoPriceInt(o, false, 0, 0), 0);
}

TEST_F(OptionCache, AnOptionExpiringTodayHasOneDayAndNoneTheDayAfter)
{
    EXPECT_DOUBLE_EQ(YearsToExpiry(kMidnight), 1.0 / 365);
    // At 23:00 the local midnight is still the same, so the day to run does not shrink as the day
    // passes.
    clock_.SetSeconds(kMidnight + 23 * 3600); // all day
    EXPECT_DOUBLE_EQ(YearsToExpiry(kMidnight), 1.0 / 365);
    // At noon on the next day, expiry minus midnight is minus one day, and the added day brings it
    // to 0. The clock stays there for the Greeks below.
    clock_.SetSeconds(kOptionCacheNoon + kDay);
    EXPECT_DOUBLE_EQ(YearsToExpiry(kMidnight), 0);

    TOptionData o = Option("HSI20000C6");
    o.Expiry = kMidnight;
    o.UlPrice = 20000;
    o.BidVol = o.AskVol = 0.2;
    std::memset(o.Changed, 1, kOptChangeCount);
    o.Changed[kOptBidVolDirty] = o.Changed[kOptAskVolDirty] = 0;
    // With a volatility but no time left the Greeks are a true 0, unlike the no-value marker given
    // when the volatility is missing.
    EXPECT_EQ(GetOptionDelta(o, false, 0, 0), 0);
    EXPECT_EQ(GetOptionGamma(o, false, 0, 0), 0);
    EXPECT_EQ(GetOptionTheta(o, false, 0, 0), 0);
    EXPECT_EQ(GetOptionVega(o, false, 0, 0), 0);
}

TEST_F(OptionCache, AWarrantsPremiumIsItsPriceTimesItsRatio)
{
    AddOption("12345", 'C', 2000, 10); // strike 20.00, ratio 10
    TOptionData o = Option("12345");
    // Two decimals turn the stored strike, underlying and last into 20.00, 21.00 and 0.50. The
    // premium is then 0.50 times 10, the 5.0 expected below.
    o.Decimals = 2;
    o.UlPrice = 2100; // 21.00
    o.OwnLast = 50;   // 0.50
    std::memset(o.Changed, 1, kOptChangeCount);
    EXPECT_DOUBLE_EQ(GetOptionBreakEven(o, false), OptBreakEvenRatio(21.0, 20.0, 5.0, 1));
    EXPECT_DOUBLE_EQ(GetOptionGearing(o, false), OptGearing(21.0, 20.0, 5.0));
}

TEST(OptionIndexes, CallPutAndStyle)
{
    EXPECT_EQ(CallPutIndex('C'), 1);
    EXPECT_EQ(CallPutIndex('P'), 0);
    // An unknown letter gets an index of its own, so it is not taken for a put, whose index is 0.
    EXPECT_EQ(CallPutIndex('X'), 2);
    EXPECT_EQ(OptionStyleIndex('E'), 2);
    EXPECT_EQ(OptionStyleIndex('A'), 1);
    EXPECT_EQ(OptionStyleIndex(0), 0);
}

} // namespace
