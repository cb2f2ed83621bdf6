/*
 * Pins the texts, ticks, number conversions and order prices by tables of cases, most of which
 * stream their inputs into the message so that a failing row names itself. Tests of pure
 * arithmetic use plain TEST; those that work with tick tables, stored products or user rights run
 * on PriceStoreTest, which builds a store in SetUp and frees it in TearDown. Products are filled
 * field by field and reach the functions that look up a code only after Add puts them into the
 * store.
 */
#include "links/Pricetext.h"

#include "core/Rights.h"
#include "links/Pricetestkit.h"
#include "links/Pricetick.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using qm::test::MakeProduct;

TEST(PriceTexts, DecimalsAndFractions)
{
    struct Case {
        int32_t price, decimals, tick;
        const char* text;
        const char* shortText;
    };
    // A whole part plus the rest in ticks: 1015625 at 6 decimals leaves 15625, one 64th. Tick
    // 39063 is 1/256 rounded up, and 10117188 leaves 117188, which counts as 3. The short form
    // drops the denominator for 128ths and 256ths only, and only behind a whole part, so "1/256"
    // and "2 1/512" stay complete.
    const Case cases[] = {
        {12345, 3, 1, "12.345", "12.345"},
        {-5, 1, 1, "-0.5", "-0.5"},
        {0, 2, 1, "0.00", "0.00"},
        {7, 0, 1, "7", "7"},
        {103125, 5, 3125, "1 1/32", "1 1/32"},
        {-3125, 5, 3125, "-1/32", "-1/32"},
        {-103125, 5, 3125, "-1 1/32", "-1 1/32"},
        {100000, 5, 3125, "1", "1"},
        {103125, 4, 3125, "10.3125", "10.3125"}, // 4 decimals quote no fractions
        {1015625, 6, 15625, "1 1/64", "1 1/64"},
        {10078125, 7, 78125, "1 1/128", "1 1/"},
        {10039062, 7, 39062, "1 1/256", "1 1/"},
        {10117188, 7, 39063, "1 3/256", "1 3/"},
        {20019531, 7, 19531, "2 1/512", "2 1/512"},
        {39062, 7, 39062, "1/256", "1/256"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatPrice(c.price, c.decimals, c.tick), c.text) << c.price << "/" << c.decimals;
        EXPECT_EQ(FormatPriceShort(c.price, c.decimals, c.tick), c.shortText) << c.price << "/" << c.decimals;
    }
    EXPECT_EQ(FormatPriceOrAO(INT32_MAX, 2), "AO");
    EXPECT_EQ(FormatPriceOrAO(INT32_MIN, 2), "AO");
    EXPECT_EQ(FormatPriceOrAOTick(103125, 5, 3125), "1 1/32");
    EXPECT_EQ(FormatPriceShortOrAO(INT32_MAX, 7, 39062), "AO");
    EXPECT_EQ(FormatInt64Price(123456789012LL, 2), "1234567890.12");
    EXPECT_EQ(FormatInt64Price(-7, 3), "-0.007");
}

TEST(PriceTexts, VolumesAndAmounts)
{
    struct Case {
        uint32_t count;
        const char* text;
    };
    // The rows sit on each side of the suffix limits. From a million up digits are cut: 1234567890
    // / 1000000 is 1234, then 1.234B.
    const Case cases[] = {
        {0, "0"},
        {9999, "9999"},
        {10000, "10K"},
        {12345, "12.345K"},
        {999999, "999.999K"},
        {1000000, "1M"},
        {1234567, "1.234M"},
        {999999999, "999.999M"},
        {1234567890, "1.234B"},
        {4294967295u, "4.294B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatVolume(c.count), c.text) << c.count;
        EXPECT_EQ(FormatVolume64(c.count), c.text) << c.count;
    }
    EXPECT_EQ(FormatVolume64(-5), "-5");
    EXPECT_EQ(FormatVolume64(12345678901234LL), "12345.7B");

    EXPECT_EQ(FormatAmount(1234.5), "1234.5");
    EXPECT_EQ(FormatAmount(12345), "12.345K");
    EXPECT_EQ(FormatAmount(2.5e6), "2.5M");
    EXPECT_EQ(FormatAmount(3e9), "3B");
    EXPECT_EQ(FormatTurnover(50000, 0), "50K");
    EXPECT_EQ(FormatTurnover(50000, 10), "5000");
    EXPECT_EQ(FormatTurnover64(50000, 0), "50K");
    EXPECT_EQ(FormatScaledAmount(2e6, 0), "2M");
    EXPECT_EQ(FormatScaledAmount(2e7, 1000), "20K");
    EXPECT_EQ(FormatDouble(99999999.99, 2), "-");
    EXPECT_EQ(FormatDouble(1.234, 2), "1.23");
    EXPECT_EQ(FormatPercent(99999999.99), "-");
    EXPECT_EQ(FormatPercent(0.1234), "12.3");
}

// Runs on the store fixture because its SetUp and TearDown clear the rights, so HideProductType
// set here does not reach later tests.
class StatusTexts : public qm::test::PriceStoreTest {};

TEST_F(StatusTexts, CodesAndTheirTexts)
{
    struct Case {
        std::string (*text)(int32_t);
        int32_t code;
        const char* expected;
    };
    // Code 1 reads differently in each numbering. 23 and 26 are known codes with an empty text,
    // while 27 and -1 are unknown and show their number; unknown session codes show a dash.
    const Case cases[] = {
        {MarketStatusText, 0, "-"},        {MarketStatusText, 1, "opa"},
        {MarketStatusText, 8, "cl start"}, {MarketStatusText, 22, "aht close e"},
        {MarketStatusText, 23, ""},        {MarketStatusText, 26, ""},
        {MarketStatusText, 27, "(27)"},    {MarketStatusText, -1, "(-1)"},
        {SessionStatusText, 1, "pre"},     {SessionStatusText, 5, "open"},
        {SessionStatusText, 8, "stop"},    {SessionStatusText, 0, "-"},
        {SessionStatusText, 9, "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text(c.code), c.expected) << c.code;

    const std::pair<uint8_t, const char*> types[] = {
        {0, "UL"},    {1, "Future"},    {2, "Option"},    {5, "Option"}, {3, "Spread"},
        {4, "Stock"}, {6, "Warrant"},   {7, "B.Warrant"}, {8, "Bond"},   {9, "Trust"},
        {10, "Spot"}, {11, "OptCombo"}, {12, "-"},        {13, "TMC"},   {200, "-"},
    };
    for (const auto& [type, text] : types)
        EXPECT_EQ(ProductTypeText(type), text) << int(type);
    SetRight(Right::HideProductType, true);
    EXPECT_EQ(ProductTypeText(kProdStock), "");

    EXPECT_EQ(CallPutText('C'), "Call");
    EXPECT_EQ(CallPutText('P'), "Put");
    EXPECT_EQ(CallPutText('c'), "");
    EXPECT_EQ(OptionStyleText('E'), "Euro");
    EXPECT_EQ(OptionStyleText('A'), "Amer");
    EXPECT_EQ(OptionStyleText(0), "");
}

// Needs the store for TickSizeTableList; the tests count on tables 01, 03 and 05 being there after
// SetUp.
class Ticks : public qm::test::PriceStoreTest {};

TEST_F(Ticks, SpreadTableBandsStepUpAndDown)
{
    // TickSize 0 makes a price past the last band visible: it falls through to the substitute tick
    // 1.
    TProduct p = MakeProduct("0700.HK", 3, 0);
    p.TickTableId[0] = '0', p.TickTableId[1] = '1';
    struct Case {
        int32_t price, direction, tick;
    };
    // At a limit the direction decides: 250 up looks for a limit above 250, finds 500 and gives 5;
    // 250 down accepts the limit 250 and gives 1. Direction 0 counts as down; 400000 lies inside a
    // band, so both ways give 200.
    const Case cases[] = {
        {250, 1, 5},
        {250, -1, 1},
        {249, 1, 1},
        {251, -1, 5},
        {10000, 1, 20},
        {10000, -1, 10},
        {9994999, 1, 5000},
        {9995000, -1, 5000},
        {9995000, 1, 1}, // beyond: TickSize 0
                         // reads 1
        {400000, 1, 200},
        {400000, 0, 200},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTickForPrice(p, c.price, c.direction), c.tick) << c.price << " dir " << c.direction;
    p.TickTableId[1] = '5';
    EXPECT_EQ(GetTickForPrice(p, 1000, 1), 2);
    EXPECT_EQ(GetTickForPrice(p, 1000, -1), 1);
    // A table of other decimals than the product's is not used.
    p.Decimals = 2;
    p.TickSize = 7;
    EXPECT_EQ(GetTickForPrice(p, 1000, 1), 7);
    p.TickTableId[1] = '9'; // no such table
    EXPECT_EQ(GetTickForPrice(p, 1000, 1), 7);
}

TEST_F(Ticks, ProductBandsWithoutATable)
{
    TProduct p = MakeProduct("F", 0, 10);
    p.UpperBandPrice = 1000, p.UpperBandTick = 50, p.LowerBandPrice = 100, p.LowerBandTick = 2;
    struct Case {
        int32_t unitUpFrom, unitDownTo, price, direction, tick;
    };
    // The bands share the direction rule: 1000 up is in the upper band, 1000 down still in the
    // middle. Unit ticks go first, so 150 up from a unit start of 100 gives 1, while 99 misses it
    // and takes the lower band's 2.
    const Case cases[] = {
        {0, 0, 1000, 1, 50}, {0, 0, 999, 1, 10}, {0, 0, 1000, -1, 10}, {0, 0, 1001, -1, 50},
        {0, 0, 99, 1, 2},    {0, 0, 100, 1, 10}, {0, 0, 100, -1, 2},   {0, 0, 500, -1, 10},
        {100, 0, 150, 1, 1}, {100, 0, 99, 1, 2}, {0, 50, 50, -1, 1},   {0, 50, 51, -1, 2},
    };
    for (const Case& c : cases) {
        p.UnitTickUpFrom = c.unitUpFrom, p.UnitTickDownTo = c.unitDownTo;
        EXPECT_EQ(GetTickForPrice(p, c.price, c.direction), c.tick)
            << c.price << " dir " << c.direction << " unit " << c.unitUpFrom << "/" << c.unitDownTo;
    }
    // The last row left UnitTickUpFrom at 0, so 2000 reaches the upper band and its zero tick.
    p.UpperBandTick = 0;
    EXPECT_EQ(GetTickForPrice(p, 2000, 1), 1); // never 0
    Add(p);
    EXPECT_EQ(GetTickForProductPrice("F", 500, 1), 10);
    // 0 marks an unknown product here, which a known one cannot return.
    EXPECT_EQ(GetTickForProductPrice("G", 500, 1), 0);
}

TEST_F(Ticks, TablesFromTheServerReplaceOrAdd)
{
    const int32_t limits[] = {1000, 2000};
    const int32_t ticks[] = {1, 5};
    // Id 01 exists, so its eleven bands are overwritten in place and the count stays 3.
    TTickSizeTable* table = SetTickSizeTable("01", 2, 2, limits, ticks);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(TickSizeTableList->Count(), 3);
    EXPECT_EQ(table->Decimals, 2);
    EXPECT_EQ(table->Limit[1], 2000);
    EXPECT_EQ(table->Limit[2], 0); // the old third band is gone
    // Sixty bands are cut to kTickBands; limits and ticks may be the same array because both are
    // only read.
    int32_t many[60] = {};
    EXPECT_EQ(SetTickSizeTable("07", 3, 60, many, many)->Count, kTickBands);
    // With 01, 03, 05 and 07 these six ids fill the list to ten; count 0 allows null arrays.
    for (int i = 0; i < 6; ++i)
        ASSERT_NE(SetTickSizeTable(std::to_string(10 + i).c_str(), 3, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(SetTickSizeTable("99", 3, 0, nullptr, nullptr), nullptr); // ten tables at most
    InitTickSizeTables();
    EXPECT_EQ(TickSizeTableList->Count(), 3);
}

TEST(FractionTicks, Denominators)
{
    struct Case {
        int32_t decimals, tick, denominator;
        bool fraction;
        double divisor;
    };
    // A tick is 10^decimals divided by the denominator: 10^7 / 256 = 39062.5, so 39062 and 39063
    // both count and divide by 39062.5, but 39064 does not. 312 is 10^4 / 32 cut to an integer,
    // yet 4 decimals quote no fractions; 1562 would be 64ths, which need 6 decimals.
    const Case cases[] = {
        {5, 3125, 32, false, 3125},    {4, 312, 0, false, 312},         {5, 1562, 0, false, 1562},
        {6, 31250, 32, false, 31250},  {6, 15625, 64, false, 15625},    {7, 312500, 32, false, 312500},
        {7, 78125, 128, false, 78125}, {7, 39062, 256, true, 39062.5},  {7, 39063, 256, true, 39062.5},
        {7, 39064, 0, false, 39064},   {7, 19531, 512, true, 19531.25}, {7, 19532, 512, true, 19531.25},
        {6, 39062, 0, false, 39062},   {8, 3125000, 0, false, 3125000}, {7, 0, 0, false, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FractionDenominator(c.decimals, c.tick), c.denominator) << c.decimals << "/" << c.tick;
        EXPECT_EQ(IsFractionTick(c.decimals, c.tick), c.fraction) << c.decimals << "/" << c.tick;
        EXPECT_EQ(GetTickDivisor(c.tick, c.decimals), c.divisor) << c.decimals << "/" << c.tick;
    }
}

TEST(PriceNumbers, ScalingAndRounding)
{
    EXPECT_EQ(Pow10(-2), 0.01L);
    EXPECT_EQ(Pow10(12), 1e12L);
    EXPECT_EQ(Pow10Int(3), 1000);
    EXPECT_EQ(RescalePrice(12345, 3, 1), 123);
    EXPECT_EQ(RescalePrice(-12345, 3, 1), -123);
    EXPECT_EQ(RescalePrice(123, 1, 3), 12300);
    EXPECT_EQ(PriceToInt(12.345, 3), 12345);
    // 0.0005 scales to 0.5, and halves round away from zero.
    EXPECT_EQ(PriceToInt(0.0005, 3), 1);
    EXPECT_EQ(PriceToInt(-0.0005, 3), -1);
    EXPECT_EQ(RoundToInt(2.5), 3);
    EXPECT_EQ(RoundToInt(-2.5), -3);
    EXPECT_EQ(RoundToInt(1e12), INT32_MAX);
    EXPECT_EQ(OppositeDirection(1), -1);
    EXPECT_EQ(OppositeDirection(-1), 1);
    EXPECT_EQ(OppositeDirection(2), 0);
    EXPECT_DOUBLE_EQ(Int64ToPrice(123456789012LL, 4), 12345678.9012);
}

TEST(PriceNumbers, QuarterCorrection)
{
    struct Case {
        int32_t price, decimals;
        bool force;
        double adjusted;
    };
    // The remainder mod 5 picks the correction: 1 adds 0.25, 2 adds 0.5, 3 takes 0.5, 4 takes
    // 0.25, so 100000002 and 100000003 meet at 100000002.5. Negative prices mirror this: -14 has
    // remainder 4 and becomes -13.75. Without force only 7 decimals above 100000000 qualify.
    const Case cases[] = {
        {100000000, 7, false, 100000000}, // not above the limit
        {100000001, 7, false, 100000001.25},
        {100000002, 7, false, 100000002.5},
        {100000003, 7, false, 100000002.5},
        {100000004, 7, false, 100000003.75},
        {100000003, 6, false, 100000003},
        {12, 2, true, 12.5},
        {-12, 2, true, -12.5},
        {-14, 2, true, -13.75},
        {-11, 2, true, -11.25},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(AdjustQuarterTick(c.price, c.decimals, c.force), c.adjusted) << c.price;
        EXPECT_DOUBLE_EQ(IntToPrice(c.price, c.decimals, c.force),
                         c.adjusted / static_cast<double>(Pow10(c.decimals)))
            << c.price;
    }
}

class OrderPrices : public qm::test::PriceStoreTest {};

TEST_F(OrderPrices, BestPricesSkipAnAuctionMark)
{
    TProduct p = MakeProduct("X");
    p.BidPrice[0] = INT32_MAX, p.BidPrice[1] = 99, p.AskPrice[0] = 101, p.AskPrice[1] = 102;
    EXPECT_EQ(GetBestBid(p), 99);
    EXPECT_EQ(GetBestAsk(p), 101);
    // Room for 20 levels while 25 are asked for: CopyDepth limits the copy to kDepthLevels.
    int32_t bids[20], asks[20], bidQty[20], askQty[20];
    CopyDepth(p, bids, asks, bidQty, askQty, 25);
    EXPECT_EQ(asks[1], 102);
}

TEST_F(OrderPrices, DefaultOrderPriceRules)
{
    struct Case {
        const char* name;
        std::vector<Right> rights;
        char side;
        int32_t given, dayClose, nominal, last, prevClose, bid, ask, bidQty, session;
        int32_t price;
    };
    // Rows follow the fallback order. "last under the bid" lifts 100 to the bid 101; "close as
    // last" starts from 80 and ends on the bid 90. Session 1 counts as an auction, so the best
    // price is skipped and the last trade 100 wins. In "queued side without price" a quantity of 4
    // waits at no price, which gives 0 and not the last trade 100.
    const Case cases[] = {
        {"given", {}, 'B', 123, 200, 0, 100, 0, 90, 110, 1, 5, 123},
        {"day close", {}, 'B', 0, 200, 0, 100, 0, 90, 110, 1, 5, 200},
        {"own side bid", {}, 'B', 0, 0, 0, 100, 0, 90, 110, 1, 5, 90},
        {"own side ask", {}, 'S', 0, 0, 0, 100, 0, 90, 110, 1, 5, 110},
        {"other side: last", {}, 'X', 0, 0, 0, 100, 0, 90, 110, 1, 5, 100},
        {"nominal", {Right::NominalDefaultPrice}, 'B', 0, 0, 105, 100, 0, 90, 110, 1, 5, 105},
        {"last under the bid", {Right::NominalDefaultPrice}, 'B', 0, 0, 0, 100, 0, 101, 110, 1, 5, 101},
        {"last over the ask", {Right::NominalDefaultPrice}, 'B', 0, 0, 0, 100, 0, 90, 95, 1, 5, 95},
        {"last inside", {Right::NominalDefaultPrice}, 'S', 0, 0, 0, 100, 0, 90, 110, 1, 5, 100},
        {"close as last",
         {Right::NominalDefaultPrice, Right::PrevCloseAsLast},
         'B',
         0,
         0,
         0,
         0,
         80,
         90,
         110,
         1,
         5,
         90},
        {"no best with 81", {Right::NoBestPriceDefault}, 'B', 0, 0, 0, 100, 0, 90, 110, 1, 5, 100},
        {"no best in auction", {Right::NoBestPriceInAuction}, 'B', 0, 0, 0, 100, 0, 90, 110, 1, 1, 100},
        {"best outside auction", {Right::NoBestPriceInAuction}, 'B', 0, 0, 0, 100, 0, 90, 110, 1, 5, 90},
        {"queued side without price", {}, 'B', 0, 0, 0, 100, 70, 0, 110, 4, 5, 0},
        {"previous close", {}, 'B', 0, 0, 0, 0, 70, 0, 0, 0, 5, 70},
    };
    for (const Case& c : cases) {
        // Each row starts without the rights of the row before.
        UserRights.Clear();
        for (Right right : c.rights)
            SetRight(right, true);
        TProduct p = MakeProduct("X");
        p.DayClose = c.dayClose, p.NominalPrice = c.nominal, p.TradePrice[0] = c.last,
        p.PrevClose = c.prevClose;
        p.BidPrice[0] = c.bid, p.AskPrice[0] = c.ask, p.BidQty[0] = c.bidQty, p.SessionCode = c.session;
        int32_t price = -1;
        EXPECT_EQ(GetProductDefaultPrice(p, c.side, &price, c.given), 0) << c.name;
        EXPECT_EQ(price, c.price) << c.name;
    }
    int32_t price = -1;
    // The given price 5 does not help: an unknown product fails before it is used.
    EXPECT_EQ(GetDefaultOrderPrice("NONE", 'B', &price, 5), -1);
    EXPECT_EQ(price, 0);
}

// At namespace scope because the source is a plain function pointer, to which only a lambda
// without captures converts.
THitPriceSettings HitSettings{};

TEST_F(OrderPrices, HitPricesGoPastTheOtherSide)
{
    TProduct p = MakeProduct("X", 3, 5);
    p.BidPrice[0] = 90, p.AskPrice[0] = 110;
    Add(p);
    Add(MakeProduct("EMPTY", 3, 5));
    SetHitPriceSettingsSource([] { return HitSettings; });
    struct Case {
        THitPriceSettings settings;
        const char* code;
        char side;
        int rc;
        int32_t hit, join;
    };
    // X has bid 90, ask 110 and tick 5. Two client ticks make 120, three one-key ticks make the
    // join price 125, and a sell at three ticks makes 75. Twenty ticks under 90 stop at 0, which
    // fails, while the join price has no ticks and stays 90.
    const Case cases[] = {
        {{}, "X", 'B', 0, 110, 110},
        {{true, 2, true, 3}, "X", 'B', 0, 120, 125},
        {{false, 2, true, 3}, "X", 'S', 0, 75, 75},
        {{true, 20, false, 3}, "X", 'S', -1, 0, 90}, // not below 0
        {{true, 2, false, 0}, "X", 'C', -1, 0, 0},
        {{true, 2, false, 0}, "NONE", 'B', -1, 0, 0},
        {{true, 2, false, 0}, "EMPTY", 'B', -1, 0, 0}, // no ask: ticks alone are no price
    };
    for (const Case& c : cases) {
        HitSettings = c.settings;
        int32_t price = -1;
        EXPECT_EQ(GetHitPrice(c.code, c.side, &price), c.rc) << c.code << c.side;
        EXPECT_EQ(price, c.hit) << c.code << c.side;
        GetJoinHitPrice(c.code, c.side, &price);
        EXPECT_EQ(price, c.join) << c.code << c.side;
    }
    int32_t price = 0;
    EXPECT_EQ(GetHitPriceTicks("X", 'B', &price, 4), 0);
    EXPECT_EQ(price, 130);
    // The source outlives the test and the fixture does not reset it, so it must be put back here.
    SetHitPriceSettingsSource(nullptr);
}

} // namespace
