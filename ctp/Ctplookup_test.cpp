/*
 * Tests the lookup, code-text, number and time functions, mainly as tables of inputs with the
 * expected result beside them. The pure functions run without a store; CtpLookupTest feeds its
 * store a single combination through the front's answer handler and the drain, so the lookups read
 * records made the way the program makes them. Tests that change the global language or business
 * date save the old value and put it back, since other tests in the same process share them.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "core/Clock.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "ctp/Ctpcodetext.h"
#include "ctp/Ctpdrains.h"
#include "ctp/Ctphandlers.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctptestkit.h"
#include "services/Businessdate.h"

namespace {

using qm::ctpapi::SetText;
using qm::ctptest::CtpStoreTest;

// The "ab1 x" row shows that the cut at the blank does not depend on the prefix, and the class '1'
// rows show that other classes are just upper-cased.
TEST(CtpInstrumentCodeTest, CombinationsAreNamedByTheirLegsSoNoTwoShareACode)
{
    const struct {
        const char* id;
        char productClass;
        const char* code;
    } cases[] = {
        {"SP a2401&a2405", '3', "A2401/A2405"},
        {"a2401&a2405", '3', "A2401/A2405"},
        {"SPC a2401&m2405", '3', "A2401/M2405"},
        {"SP IF2601&IF2602", '3', "IF2601/IF2602"},
        {"ab1 x", '3', "X"},
        {"cu2601", '1', "CU2601"},
        {"SP a2401&a2405", '1', "SP A2401&A2405"},
        {"", '3', ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CtpInstrumentCode(c.id, c.productClass), c.code) << c.id << " class " << c.productClass;
}

// The fallback differs by function: "0" for direction, offset flag and exchange, empty for the
// position direction, a sentence for errors. Ids 0 and 65 sit just outside the error table's
// range. The expected words are English and nothing here sets the language, so it must be English
// when this runs.
TEST(CtpCodeTextTest, CodesReadAsWordsAndOthersAsTheirFallback)
{
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {CtpDirectionText('0'), "Buy"},
        {CtpDirectionText('2'), "0"},
        {CtpOffsetFlagText('3'), "Close Today"},
        {CtpOffsetFlagText('9'), "0"},
        {CtpPosDirectionText('3'), "Short"},
        {CtpPosDirectionText('0'), ""},
        {CtpProductClassText('3'), "Combination"},
        {CtpPositionTypeText('2'), "Gross Pos"},
        {CtpPositionDateTypeText('1'), "UseHistory"},
        {CtpInstLifePhaseText('3'), "Expired"},
        {CtpExchangeText("CFFEX"), "CFFEX"},
        {CtpExchangeText("shfe"), "0"},
        {CtpErrorText(0), "Not Found Error Numbers"},
        {CtpErrorText(65), "Not Found Error Numbers"},
        {CtpErrorText(1), "Invalid Data Sync Status"},
        {CtpErrorText(48), "Invalid Investor or Password"},
        {CtpErrorText(64), "Not Authentic"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

TEST(CtpNumberTextTest, DecimalsAndTrimmedPrices)
{
    const struct {
        double tick;
        int32_t decimals;
    } ticks[] = {{0.2, 1}, {0.05, 2}, {5, 0}, {1, 0}, {0.001, 3}, {0.00001, 5}};
    for (const auto& c : ticks)
        EXPECT_EQ(CtpDecimalsOf(c.tick), c.decimals) << c.tick;

    const struct {
        double value;
        int32_t precision;
        const char* text;
    } trims[] = {{12.50, 2, "12.5"}, {12.00, 2, "12"}, {3.10, 2, "3.1"},
                 {3.10, 0, "3"},     {120, 0, "120"},  {0.125, 3, "0.125"}};
    // Zeros are trimmed only behind the decimal point: 12.00 becomes "12", but 120 with precision
    // 0 keeps its last zero.
    for (const auto& c : trims)
        EXPECT_EQ(FormatPriceTrim(c.value, c.precision), c.text) << c.value << " at " << c.precision;

    const struct {
        double value;
        int32_t decimals;
        const char* text;
    } formats[] = {{3510.25, 0, "3510"}, {3510.25, 1, "3510.2"}, {3510.26, 1, "3510.3"},
                   {0.5, 6, "0.500000"}, {12.5, 7, "0"},         {12.5, -1, "0"}};
    // 3510.25 is exact in binary, so at one decimal it is a true tie and goes to the even digit,
    // "3510.2"; 3510.26 is past the tie and gives "3510.3". Decimals 7 and -1 are just outside the
    // accepted range.
    for (const auto& c : formats)
        EXPECT_EQ(FormatByDecimals(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;

    EXPECT_TRUE(HasAtMostDecimals(3510.2, 1));
    EXPECT_FALSE(HasAtMostDecimals(3510.25, 1));
}

TEST(CtpTimeTextTest, OnlyPeriodsWithBothTimesAreShown)
{
    // Midnight of a date, so adding 9 * 3600 seconds reads as 09:00:00. The first period lacks its
    // open time and the third has a negative one, so both drop out and the others keep numbers 2
    // and 4.
    const int64_t base = MakeDate(2026, 1, 5);
    const TCtpTradingPeriod periods[4] = {{0, base + 3600},
                                          {base + 9 * 3600, base + 11 * 3600 + 30 * 60},
                                          {-1, 5},
                                          {base + 21 * 3600, base + 23 * 3600}};
    EXPECT_EQ(FormatTradingTimes(periods),
              "(2)" + TimeOfDayText(base + 9 * 3600) + "~" + TimeOfDayText(base + 11 * 3600 + 30 * 60) +
                  " (4)" + TimeOfDayText(base + 21 * 3600) + "~" + TimeOfDayText(base + 23 * 3600) + " ");
    EXPECT_NE(TimeOfDayText(base + 9 * 3600).find("09:00:00"), std::string::npos);
    EXPECT_EQ(TimeOfDayText(0), "");
    const TCtpTradingPeriod none[4] = {};
    EXPECT_EQ(FormatTradingTimes(none), "");
}

TEST(CtpElapsedTest, MillisecondsSinceTheBusinessDateByTheProgramsClock)
{
    qm::FakeClock clock(MakeTime(2026, 1, 5, 9, 30, 0));
    clock.AdvanceMilliseconds(250);
    qm::ScopedClock scoped(clock);
    const int32_t kept = BusinessDate;
    BusinessDate = 20260105;
    // 9 hours 30 minutes are 34,200 seconds, so 34,200,250 milliseconds are expected.
    EXPECT_EQ(CtpElapsedMs(), (9 * 3600 + 30 * 60) * 1000 + 250);
    BusinessDate = 20260106; // a date after the clock: not positive
    // Counted from the next day's midnight the plain difference would be 34,200,250 - 86,400,000,
    // below zero; the answer still has to be positive.
    EXPECT_GT(CtpElapsedMs(), 0);
    BusinessDate = kept;
}

class CtpLookupTest : public CtpStoreTest {
  protected:
    void SetUp() override
    {
        CtpStoreTest::SetUp();
        CThostFtdcInstrumentField instrument{};
        SetText(instrument.InstrumentID, "SP IF2601&IF2602");
        instrument.ProductClass = '3';
        instrument.PriceTick = 0.05;
        OnCtpRspQryInstrument(&instrument, nullptr, 1, false);
        // The drain brings the handler's answer into the lists, so it has to run before a test
        // looks anything up.
        CtpDrainInstruments();
    }
};

TEST_F(CtpLookupTest, CodesMapToTheirInstrumentsAndUnknownCodesAnswerTheirDefaults)
{
    char code[31];
    ASSERT_EQ(CtpMappedCodeOf("SP IF2601&IF2602", code), 0);
    EXPECT_STREQ(code, "IF2601/IF2602");
    ASSERT_EQ(CtpMappedCodeOf("cu2601", code), 0);
    EXPECT_STREQ(code, "cu2601");
    EXPECT_EQ(CtpInstrumentIdOf("IF2601/IF2602"), "SP IF2601&IF2602");
    EXPECT_EQ(CtpInstrumentIdOf("XX1"), "XX1");
    CThostFtdcInstrumentField field;
    EXPECT_EQ(CtpInstrumentFieldOf("SP IF2601&IF2602", field), 0);
    EXPECT_LT(CtpInstrumentFieldOf("XX1", field), 0);
    EXPECT_EQ(CtpPriceDecimals("IF2601/IF2602"), 2);
    EXPECT_EQ(CtpTickSizeOf("IF2601/IF2602"), 0.05);
    EXPECT_EQ(TickSizeOf("IF2601/IF2602", 2), 0.05);
    EXPECT_EQ(TickSizeOf("XX1", 2), 0);
    EXPECT_EQ(TickSizeOf("IF2601/IF2602", 7), 0);
    // Source 0 asks the session, which now answers 2, so the futures tick is found.
    hosts_.priceSource = 2;
    EXPECT_EQ(TickSizeOf("IF2601/IF2602", 0), 0.05);
    EXPECT_EQ(CtpOrderTextOf(5), "0");
}

TEST_F(CtpLookupTest, BestPricesAreZeroWithoutAPrice)
{
    CThostFtdcDepthMarketDataField depth{};
    SetText(depth.InstrumentID, "SP IF2601&IF2602");
    depth.BidPrice1 = 3.2;
    // The largest double stands for no price; the real bid beside it proves that the record itself
    // was found.
    depth.AskPrice1 = DBL_MAX;
    OnCtpMdRtnDepthMarketData(&depth);
    CtpDrainMarketData();
    EXPECT_EQ(CtpBidPriceOf("IF2601/IF2602"), 3.2);
    EXPECT_EQ(CtpAskPriceOf("IF2601/IF2602"), 0) << "the front's empty price";
    EXPECT_EQ(CtpBidPriceOf("XX1"), 0);
}

TEST(CtpDisplayTextTest, FrontTextsAreGbAndShowInTheUsersScript)
{
    const int32_t kept = CurrentLanguage();
    const char* gb = "\xb1\xa8\xb5\xa5"; // 报单
    const struct {
        int32_t language;
        const char* utf8;
    } cases[] = {{2, "\xe6\x8a\xa5\xe5\x8d\x95"}, {1, "\xe5\xa0\xb1\xe5\x96\xae"}};
    // The same four GB bytes must give Simplified characters for language 2 and Traditional ones
    // for language 1.
    for (const auto& c : cases) {
        SetLanguage(c.language);
        EXPECT_EQ(CtpTextToDisplay(gb), c.utf8) << c.language;
    }
    SetLanguage(kept);
    EXPECT_EQ(CtpTextToDisplay("plain"), "plain");
}

} // namespace
