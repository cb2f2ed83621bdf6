// The trading panel's account figures: which panels each kind of account
// shows, the derived margin level and loan ratios, "no value" texts and the
// strip's warning colour.
#include "charts/Sinicismfigures.h"

#include "links/Accvalue.h"
#include "links/Clientacc.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Reduces the figures to their visibility flags, so one comparison covers all eleven panels.
std::array<bool, 11> Shown(const TSiniFigures& f)
{
    std::array<bool, 11> shown{};
    for (size_t i = 0; i < shown.size(); ++i)
        shown[i] = f.panels[i].shown;
    return shown;
}

// Takes the panel number from 1. The result refers into `f`, so a temporary passed here may be
// used only within the same full expression.
const std::string& Value(const TSiniFigures& f, int panel)
{
    return f.panels[static_cast<size_t>(panel - 1)].value;
}

TextId Caption(const TSiniFigures& f, int panel)
{
    return f.panels[static_cast<size_t>(panel - 1)].caption;
}

// Both records start zeroed for each test, so a test sets only the fields it is about and the rest
// add nothing to the sums.
class SiniFigures : public ::testing::Test {
  protected:
    TAccSummary s_{};
    TAccInfo info_{};
};

TEST_F(SiniFigures, TheAccountKindChoosesPanelsSixToTen)
{
    s_.InitialMargin = 100;
    s_.MaintenanceMargin = 80;
    s_.DerivativesPL = 12.5;
    s_.MarginableValue = 1000;
    s_.SecuritiesValue = 2000;
    // Position 0 is panel 1, which stays hidden in both lists. The base list shows panels 2 to 5,
    // 9 and 11.
    const std::array<bool, 11> base{false, true, true, true, true, false, false, false, true, false, true};
    const std::array<bool, 11> all{false, true, true, true, true, true, true, true, true, true, true};
    EXPECT_EQ(Shown(SiniAccountFigures(s_, info_, {})), base) << "no kind: the six common panels";

    // All three kinds are set at once to show which one decides; the captions tell them apart, as
    // each kind fills the same panels.
    const TSiniFigures futures =
        SiniAccountFigures(s_, info_, {.futures = true, .margin = true, .options = true});
    EXPECT_EQ(Shown(futures), all);
    EXPECT_EQ(Caption(futures, 6), txt::SiniCommodityPL) << "futures wins over margin and options";
    EXPECT_EQ(Value(futures, 6), "12.50");
    EXPECT_EQ(Caption(futures, 7), txt::IMargin);
    EXPECT_EQ(Value(futures, 7), "100.00");
    EXPECT_EQ(Caption(futures, 10), txt::MLevel);

    const TSiniFigures margin = SiniAccountFigures(s_, info_, {.margin = true, .options = true});
    EXPECT_EQ(Caption(margin, 6), txt::SummaryMarginableValue) << "margin wins over options";
    EXPECT_EQ(Value(margin, 7), "2,000.00");

    // Set only now, for the options case: the value appears in its panel 10, and ValueMissing adds
    // the "(*)".
    s_.OptionValue = 7;
    s_.ValueMissing = 1;
    const TSiniFigures options = SiniAccountFigures(s_, info_, {.options = true, .currentMargins = true});
    EXPECT_EQ(Caption(options, 6), txt::CurrentIMargin);
    EXPECT_EQ(Caption(options, 7), txt::CurrentMMargin);
    EXPECT_EQ(Value(options, 10), "7.00(*)") << "an estimated option value is marked";
}

TEST_F(SiniFigures, MarginLevelAndLoanRatios)
{
    // `level` is the expected text of panel 10, worked out as (equity - trading limit + option
    // value if counted) / initial margin.
    struct Case {
        const char* name;
        double initialMargin, equity, tradingLimit, optionValue;
        bool optionValueInLevel;
        const char* level;
    };
    // The first two rows differ on purpose: a margin of 0 gives the dash, while 0.004 is positive
    // but too small to divide by and gives "0.0%". In the last row (150 + 50) / 100 is 200%.
    const Case cases[] = {
        {"no initial margin shows a dash", 0, 500, 0, 0, false, "-"},
        {"an initial margin under half a cent gives no level", 0.004, 500, 0, 0, false, "0.0%"},
        {"equity over initial margin", 100, 150, 0, 0, false, "150.0%"},
        {"the trading limit comes off the equity", 100, 150, 30, 0, false, "120.0%"},
        {"the option value counts only with its right", 100, 150, 0, 50, false, "150.0%"},
        {"the option value counted", 100, 150, 0, 50, true, "200.0%"},
    };
    for (const Case& c : cases) {
        s_.InitialMargin = c.initialMargin;
        s_.Equity = c.equity;
        s_.OptionValue = c.optionValue;
        info_.TradingLimit = c.tradingLimit;
        // The futures kind is used because its panel 10 shows the margin level.
        const TSiniFigures f =
            SiniAccountFigures(s_, info_, {.futures = true, .optionValueInLevel = c.optionValueInLevel});
        EXPECT_EQ(Value(f, 10), c.level) << c.name;
    }

    // The loan is what the cash, credit and P/L leave of the initial margin.
    s_ = {};
    // Clears what the last level case left behind, so the loan below depends only on the fields
    // set here.
    info_ = {};
    // With the values below, 200 + 100 - 50 + 100 - 1000 = -650, so the loan is 650 and its share
    // of 10,000 is 6.5%.
    s_.InitialMargin = 1000;
    s_.Cash = 200;
    s_.TransactionAmount = 100;
    s_.TotalFee = 50;
    info_.CreditGranted = 100;
    s_.MarginableValue = 10000;
    s_.SecuritiesValue = 0;
    TSiniFigures f = SiniAccountFigures(s_, info_, {.margin = true});
    EXPECT_EQ(Value(f, 8), "6.5%") << "a loan of 650 on 10,000 marginable";
    EXPECT_EQ(Value(f, 10), "0%") << "no market value: no ratio";
    // 650 / 1,300,000 = 0.0005, which lies under the 0.001 from which a ratio is shown.
    s_.MarginableValue = 1300000;
    EXPECT_EQ(Value(SiniAccountFigures(s_, info_, {.margin = true}), 8), "0%") << "0.05% shows as none";
    s_.Cash = kNoValue;
    f = SiniAccountFigures(s_, info_, {.margin = true});
    EXPECT_EQ(Value(f, 8).front(), '-') << "the no-value mark shows as a large negative percentage";
    EXPECT_EQ(Value(f, 5), "???");
}

TEST_F(SiniFigures, AltCashModeTakesTheOptionsOffCashAndMargins)
{
    s_.Cash = 1000;
    s_.Premium = 100;
    s_.InitialMargin = 300;
    s_.MaintenanceMargin = 200;
    s_.OptionValue = 50;
    s_.CreditGranted = 500;
    s_.DerivativesPL = 20;
    // Buying power and NAV get values that no sum of the other fields yields, so the texts show
    // whether they were taken from the summary or worked out.
    s_.BuyingPower = 9;
    s_.NAV = 8;
    const TSiniFigures plain = SiniAccountFigures(s_, info_, {.futures = true});
    EXPECT_EQ(
        (std::array{Value(plain, 2), Value(plain, 3), Value(plain, 5), Value(plain, 7), Value(plain, 8)}),
        (std::array<std::string, 5>{"9.00", "8.00", "1,000.00", "300.00", "200.00"}));
    // Cash is 1000 - 100 = 900 and the margins are 300 - 50 = 250 and 200 - 50 = 150. Buying power
    // becomes 900 + 500 - 250 = 1,150. NAV uses the full cash, before the premium comes off: 1000
    // + 20 = 1,020.
    const TSiniFigures alt = SiniAccountFigures(s_, info_, {.futures = true, .altCash = true});
    EXPECT_EQ((std::array{Value(alt, 2), Value(alt, 3), Value(alt, 5), Value(alt, 7), Value(alt, 8)}),
              (std::array<std::string, 5>{"1,150.00", "1,020.00", "900.00", "250.00", "150.00"}));
}

TEST_F(SiniFigures, TheStripWarnsOfAMarginCallThenOfEquityOverTheMaximumMargin)
{
    struct Case {
        double marginCall, maxMargin, equity;
        TSiniStripColour colour;
    };
    // Covers both limits from each side: a call of exactly 0.01 and an equity equal to the maximum
    // raise no warning. The third row meets both conditions, and the margin call wins.
    for (const Case& c :
         {Case{0.01, 0, 0, TSiniStripColour::Plain}, Case{0.02, 0, 0, TSiniStripColour::MarginCall},
          Case{0.02, 100, 150, TSiniStripColour::MarginCall},
          Case{0, 100, 150, TSiniStripColour::OverMaxMargin}, Case{0, 100, 100, TSiniStripColour::Plain}}) {
        s_.MarginCall = c.marginCall;
        s_.MaxMargin = c.maxMargin;
        s_.Equity = c.equity;
        EXPECT_EQ(SiniAccountFigures(s_, info_, {}).colour, c.colour) << c.marginCall << " " << c.equity;
    }
    // Copies three letters without a terminator; the zeroed rest of the field ends the text.
    std::memcpy(info_.BaseCcy, "HKD", 3);
    EXPECT_EQ(Value(SiniAccountFigures(s_, info_, {}), 9), "HKD");
    EXPECT_EQ(SiniAccountCaption("DEMO1"), "Account:DEMO1");
}

} // namespace

// The order line's position labels and buttons.
TEST(SiniPositionLine, QuickCloseCaption)
{
    // Fills the input by position, so the arguments must follow the order of the fields in
    // TSiniQuickCloseInput. The product code is the same in all cases.
    const auto input = [](bool account, bool record, int64_t qty, bool market, const char* price,
                          bool oneKey) {
        return TSiniQuickCloseInput{account, record, qty, market, "HSIZ6", price, oneKey};
    };
    // The first three rows each fail one of the conditions for having something to close, and give
    // no caption although a hit price is there. The short position of -2 shows that the sign does
    // not matter.
    struct Case {
        const char* name;
        TSiniQuickCloseInput in;
        std::optional<std::string> text;
    } cases[] = {
        {"other account in the box", input(false, true, 3, true, "20011", false), std::nullopt},
        {"no position record", input(true, false, 0, true, "20011", false), std::nullopt},
        {"flat position", input(true, true, 0, true, "20011", false), std::nullopt},
        {"market close with a hit price", input(true, true, -2, true, "20011", false),
         "Quick Close\nHSIZ6@20011"},
        {"market close without a hit price", input(true, true, 2, true, "", false), "CLS"},
        {"no market close right", input(true, true, 2, false, "20011", false), "CLS"},
        {"one-key close", input(true, true, 2, false, "", true), "OneKey CLS All"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SiniQuickCloseText(c.in), c.text) << c.name;
}

TEST(SiniPositionLine, ReversalDoublesTheOppositeSide)
{
    // A long position is reversed by selling and a short one by buying. Twice 600,000,000 exceeds
    // what one order may hold, so the last row expects the cap.
    struct Case {
        int64_t net;
        char side;
        int32_t qty;
    } cases[] = {{3, 'S', 6}, {-4, 'B', 8}, {600000000, 'S', 999999999}};
    for (const Case& c : cases) {
        const auto r = SiniReversal(c.net);
        // Must stop the test here, since the lines below read through the optional.
        ASSERT_TRUE(r) << c.net;
        EXPECT_EQ(r->side, c.side) << c.net;
        EXPECT_EQ(r->qty, c.qty) << c.net;
    }
    EXPECT_FALSE(SiniReversal(0));
    // Read as a quantity the mark would be a short position, so it needs its own check beside 0.
    EXPECT_FALSE(SiniReversal(kSiniNoNetQty));
}

TEST(SiniPositionLine, NetPositionLabel)
{
    // With 0 decimals the price still shows two. The P/L is rounded to cents, from -12.345 to
    // -12.35.
    EXPECT_EQ(SiniNetPosText({.qty = -3, .decimals = 0, .avgPrice = 20006.5, .pl = -12.345}),
              "Net: -3@20006.50\n     Unrealized P/L: -12.35");
    // Three decimals become five in the average price, while the P/L keeps two whatever the
    // product.
    EXPECT_EQ(
        SiniNetPosText({.qty = 100, .decimals = 3, .avgPrice = 1.5, .plCaption = txt::TotalPl, .pl = 7}),
        "Net: 100@1.50000\n     Total P/L: 7.00");
    EXPECT_EQ(SiniNetPosZeroText(false), "Net: 0\n     Unrealized P/L: 0");
    EXPECT_EQ(SiniNetPosZeroText(true), "Net: 0\n      Unrealized P/L: 0");
}

TEST(SiniPositionLine, OrderValue)
{
    // Whole results print without a decimal point: 2000 x 12.34 = 24,680. The next one keeps only
    // the digits it needs: 100 x 0.125 x 10 x 0.5 = 62.5.
    EXPECT_EQ(SiniOrderValueText(2000, 12.34, 1, 1), "24,680");
    EXPECT_EQ(SiniOrderValueText(100, 0.125, 10, 0.5), "62.5");
    // A missing rate values the order at 0 rather than at its foreign amount.
    EXPECT_EQ(SiniOrderValueText(100, 5, 1, 0), "0");
}

TEST(SiniPositionLine, PriceLine)
{
    // In the first row 11 / 20000 is 0.055%, shown as 0.06%. The second has both prices and must
    // use 19990, which turns a rise of 11 into a fall of 10.
    struct Case {
        int32_t eq, last, prevClose;
        const char* text;
        int sign;
    } cases[] = {
        {0, 20011, 20000, "+11 (+0.06%)", 1},
        {19990, 20011, 20000, "-10 (-0.05%)", -1}, // the equilibrium price first
        {0, 20011, 0, "0 (0.00%)", 0},             // no previous close
        {0, 0, 20000, "0 (0.00%)", 0},
    };
    for (const Case& c : cases) {
        // Starts at a value the function does not produce, so a sign left unwritten would fail the
        // check.
        int sign = 9;
        EXPECT_EQ(SiniChangeText(c.eq, c.last, c.prevClose, 0, 1, &sign), c.text) << c.text;
        EXPECT_EQ(sign, c.sign) << c.text;
    }
    // The leading blank belongs to the caption text itself.
    EXPECT_EQ(SiniBookText(txt::Bid1, 20011, 30, 0, 1, 1), " BID1: 20011 / 30");
    // The price alone decides whether the side is empty: the quantity of 30 is dropped along with
    // it.
    EXPECT_EQ(SiniBookText(txt::Bid1, 0, 30, 0, 1, 1), " BID1");
}
