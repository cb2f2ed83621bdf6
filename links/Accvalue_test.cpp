/*
 * Checks the account valuation from its smallest rules up to the whole summary. The plain tests
 * call the mark, buying-power and P/L functions directly with tables of cases. The fixture builds
 * a small HKD account over a price store and a rate list, and its helpers add cash, products,
 * positions and margin figures before Summary() runs the calculation. Rights, rates and AccMargin
 * are global state shared between tests, so set-up and tear-down have to reset what a test relies
 * on. The last test marks one input at a time and checks which figures turn into the mark.
 */
#include "links/Accvalue.h"

#include "core/Rights.h"
#include "links/Ccyrate.h"
#include "links/Pricetestkit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using qm::test::MakeProduct;

TEST(NoValueMark, IsAnExactValueNotARange)
{
    struct Case {
        double value;
        bool marked;
    };
    // The values one above and one below the mark, and the much lower -1e12, must stay unmarked; a
    // test by threshold would fail on at least one of them.
    const Case cases[] = {
        {kNoValue, true},      {9999999999.0, true}, {std::nan(""), true}, {kNoValue + 1, false},
        {kNoValue - 1, false}, {-1e12, false},       {0, false},           {-9999999999.5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNoValue(c.value), c.marked) << c.value;
    // The result 3 is not among the inputs, so a returned 3 can only be the result argument.
    EXPECT_EQ(NoValueOr({1, kNoValue, 2}, 3), kNoValue);
    EXPECT_EQ(NoValueOr({1, -kNoValue}, 3), kNoValue); // a marked figure that was subtracted
    EXPECT_EQ(NoValueOr({1, 2}, 3), 3);
}

// The Trader API's 9902 and the scripts' "BPR": the summary's buying power,
// or with the option-value view cash less the option value, plus credit,
// less the initial margin net of the premium.
TEST(ReportedBuyingPower, FollowsTheOptionValueView)
{
    TAccSummary summary{};
    summary.Cash = 1000;
    summary.OptionValue = 150;
    summary.CreditGranted = 500;
    summary.InitialMargin = 300;
    summary.Premium = 40;
    summary.BuyingPower = 1200;
    // Rights are global, so the old setting is kept and put back at the end. The checks are
    // EXPECT, which carries on after a failure, so the last line is still reached.
    const bool had = HasRight(Right::PremiumMode);
    SetRight(Right::PremiumMode, false);
    EXPECT_EQ(ReportedBuyingPower(summary), 1200);
    SetRight(Right::PremiumMode, true);
    // Comes to 1090, well away from the stored 1200, so the two views can't be confused.
    EXPECT_EQ(ReportedBuyingPower(summary), 1000 - 150 + 500 - (300 - 40));
    // The premium enters only through the net initial margin, so this shows that a mark in an
    // inner step reaches the final figure.
    summary.Premium = kNoValue;
    EXPECT_EQ(ReportedBuyingPower(summary), kNoValue);
    SetRight(Right::PremiumMode, had);
}

// Runs each row through the integer and the double version, which must agree on rescaling, missing
// prices and unknown sides.
TEST(PositionPL, RescalesThePriceAndSignsBySide)
{
    struct Case {
        int32_t productDecimals, positionDecimals;
        char side;
        int64_t qty, cost;
        int32_t price;
        int64_t pl;
    };
    // In the third row the short's cost of 100000 less a value of 10 x -10050 gives 200500;
    // rounding down to -10051 would give 200510. The last row's product of 6 x 10^18 still fits in
    // a signed 64-bit integer, whose limit is about 9.2 x 10^18, but is far beyond 32 bits.
    const Case cases[] = {
        {2, 3, 'B', 10, 1000000, 10050, 5000},    // price becomes 100500
        {3, 2, 'B', 10, 95500, 100509, 5000},     // finer price truncated to 10050
        {3, 2, 'S', 10, 100000, -100509, 200500}, // towards zero: -10050
        {2, 2, 'S', 10, 100000, 10050, -500},
        {4, 2, 'B', 5, 700, 99, 0},   // rescales to 0: no price, P/L 0
        {2, 2, 'B', 0, 700, 0, -700}, // flat: a zero price is a price
        {2, 2, 'X', 10, 100, 50, 77}, // unknown side leaves the output
        {0, 0, 'B', 3'000'000'000LL, 0, 2'000'000'000, 6'000'000'000'000'000'000LL}, // 64-bit
    };
    for (const Case& c : cases) {
        // Starts at 77 afresh for each row, so the unknown-side row can show that the output was
        // never written.
        int64_t pl = 77;
        CalcPL(c.productDecimals, c.positionDecimals, c.side, c.qty, c.cost, c.price, &pl);
        EXPECT_EQ(pl, c.pl) << c.side << c.qty << "@" << c.price;
        double plDouble = 77;
        CalcPLDouble(c.productDecimals, c.positionDecimals, c.side, c.qty, static_cast<double>(c.cost),
                     c.price, &plDouble);
        EXPECT_DOUBLE_EQ(plDouble, static_cast<double>(c.pl)) << c.side << c.qty << "@" << c.price;
    }
}

TEST(PositionPL, AtPriceAgainstAReference)
{
    struct Case {
        char side;
        int64_t qty, reference;
        int32_t price;
        int64_t pl;
    };
    // The row without a price must give 0; taking the 0 as a price would give (0 - 20050) x 2 =
    // -40100.
    const Case cases[] = {
        {'B', 2, 20050, 2010, 100}, // price at 1 decimal rescaled to the position's 2: 20100
        {'S', 2, 20050, 2010, -100},
        {'B', 2, 20050, 0, 0}, // no price
        {'X', 2, 20050, 2010, 77},
    };
    for (const Case& c : cases) {
        int64_t pl = 77;
        CalcPLAtPrice(1, 2, c.side, c.qty, c.reference, c.price, &pl);
        EXPECT_EQ(pl, c.pl) << c.side << c.price;
    }
}

// The current account of the examples: HKD based, with HKD and USD cash, two
// index futures, a stock and the trade server's margin figures.
class AccountValuation : public qm::test::PriceStoreTest {
  public:
    // The base class goes first, and the rates and lists are in place before a test adds anything
    // to them.
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        InitCcyRates();
        AddRate("HKD", 1.0);
        // The list holds units of the currency per HKD, so 1000 USD are worth 1000 / 0.125 = 8000
        // HKD.
        AddRate("USD", 0.125); // 8 HKD to the dollar
        // ASSERT leaves SetUp at once on failure, so the lines below write through info() only
        // when the lists were created.
        ASSERT_EQ(account.CreateLists(10, 10, 10), 0);
        info().CreditGranted = 50000;
        info().TradingLimit = 10000;
        info().MaxMargin = 7;
        std::memcpy(info().BaseCcy, "HKD", 3);
        // AccMargin is global and could still hold figures set elsewhere.
        ClearAccMargin();
    }
    // Undoes SetUp in reverse, with the base class last.
    void TearDown() override
    {
        ClearAccMargin();
        FreeCcyRates();
        PriceStoreTest::TearDown();
    }

    // A reference to the account's own record, so a test can change a limit between two summaries
    // and the next one picks it up.
    TAccInfo& info() { return *account.Info(); }
    static void AddRate(const char* ccy, double rate)
    {
        TCcyRate r{};
        std::memcpy(r.Ccy, ccy, std::strlen(ccy));
        // Both rates are equal, so the expected figures don't depend on which one a conversion
        // uses.
        r.Rate = r.Rate2 = rate;
        ASSERT_EQ(CcyRateList->AddRecord(r), 0);
    }
    void AddCash(const char* ccy, double amount)
    {
        TAccBal b{};
        std::memcpy(b.Ccy, ccy, std::strlen(ccy));
        b.CashBf = amount;
        ASSERT_EQ(account.AccBalList->AddRecord(b), 0);
    }
    // The product is returned by reference so that a test can go on changing the stored one, such
    // as its CallPut.
    static TProduct& AddProduct(const char* code, uint8_t type, uint8_t decimals, float contractSize,
                                const char* ccy, int32_t price)
    {
        TProduct p = MakeProduct(code, decimals);
        p.ProductType = type;
        p.ContractSize = contractSize;
        std::memcpy(p.Currency, ccy, std::strlen(ccy));
        // The closing price is what the tests give a product, and their expected values rely on
        // the default-price lookup arriving at it for either side.
        p.DayClose = price;
        return Add(p);
    }
    // A position of today's trades: positive quantities long, negative short.
    TAccPos& AddPosition(const char* code, int32_t qty, int64_t amount, uint8_t decimals, uint32_t flags = 0)
    {
        // Only the quantity carries the sign; the amount is passed as a positive number for shorts
        // too.
        TAccPos pos{};
        qm::CopyCode(pos.ProdCode, code);
        (qty >= 0 ? pos.DayLong : pos.DayShort) = qty >= 0 ? qty : -qty;
        (qty >= 0 ? pos.DayLongAmt : pos.DayShortAmt) = amount;
        pos.DecInPrice = decimals;
        pos.PosFlags = flags;
        // EXPECT and not ASSERT, because ASSERT can only be used in functions returning void.
        EXPECT_EQ(account.AccPosList->AddRecord(pos), 0);
        // The local record ends with this function, so the caller gets the one in the list;
        // RefPrice and CoveredQty set afterwards land there.
        return *account.AccPosList->FindRecord(pos.ProdCode);
    }
    // Starts from a zeroed record, so a figure that isn't named is 0 and nothing carries over from
    // an earlier call.
    void SetMargin(std::initializer_list<std::pair<TMarginFigure, double>> figures, bool limitGiven = false)
    {
        TAccMarginData m{};
        m.Period = 1;
        for (const auto& [index, value] : figures)
            m.Values[index] = value;
        m.BuyingPowerGiven = limitGiven;
        SetAccMargin(m);
    }
    // The example account of the first test.
    void FillExample()
    {
        AddCash("HKD", 100000);
        AddCash("USD", 1000);
        AddProduct("HSIZ6", 1, 0, 50, "HKD", 20100);
        // Flag 1 puts the future into the margin P/L as well. Cost and reference differ on
        // purpose, 20000 against 20050 a contract, so the two P/L figures can be told apart.
        AddPosition("HSIZ6", 2, 40000, 0, 1).RefPrice = 20050;
        // 300000 at 3 decimals is a price of 300.000, so 1000 shares are worth 300000.
        AddProduct("700", 4, 3, 1, "HKD", 300000);
        AddPosition("700", 1000, 290000000, 3);
        SetMargin({{kMarginProjectedOvn, 5000},
                   {kMarginInitial, 4000},
                   {kMarginMaintenance, 3000},
                   {kMarginTrans622, 1500},
                   {kMarginLockup623, 500},
                   {kMarginMarginable, 20000},
                   {kMarginTotalFee, 100}});
    }
    // Returns a copy, so a test can hold one summary while it changes the account and takes
    // another.
    TAccSummary Summary()
    {
        TAccSummary s{};
        EXPECT_EQ(account.CalcAccSummary(s), 0);
        return s;
    }

    TClientAcc account;
};

TEST_F(AccountValuation, GivesEveryFigureOfAnAccount)
{
    FillExample();
    const TAccSummary s = Summary();
    EXPECT_EQ(s.Cash, 108000);            // 100000 + 1000 USD x 8
    EXPECT_EQ(s.DerivativesPL, 10000);    // (2 x 20100 - 40000) x 50
    EXPECT_EQ(s.MarginPL, 5000);          // (20100 - 20050) x 2 x 50
    EXPECT_EQ(s.TransactionAmount, 1500); // 622 and 623 given: 557 is not used
    EXPECT_EQ(s.LockupAmount, 500);
    EXPECT_EQ(s.MarginableValue, 20000);
    EXPECT_EQ(s.CreditGranted, 50000);
    EXPECT_EQ(s.MaxMargin, 7);
    // Each of the three margins is the server's figure plus the margin P/L of 5000.
    EXPECT_EQ(s.ProjectedOvnMargin, 10000);
    EXPECT_EQ(s.InitialMargin, 9000);
    EXPECT_EQ(s.MaintenanceMargin, 8000);
    EXPECT_EQ(s.TotalFee, 100);
    EXPECT_EQ(s.TotalCash, 110000);
    EXPECT_EQ(s.EquityBeforePL, 189900); // 110000 - 100 + (50000 + 20000 + 10000)
    // 189900 plus the futures P/L of 10000.
    EXPECT_EQ(s.Equity, 199900);
    EXPECT_EQ(s.SecuritiesValue, 300000);
    EXPECT_EQ(s.OptionValue, 0);
    EXPECT_EQ(s.Premium, 0);
    // The lockup amount of 500 and the credit are not part of it.
    EXPECT_EQ(s.NAV, 419400); // 108000 + 1500 - 100 + 10000 + 300000
    // Equity of 199900 less the initial margin of 9000. With no options held, the right on
    // negative option value makes no difference.
    EXPECT_EQ(s.BuyingPower, 190900);
    // The equity it tests is 110000 - 100 + 70000 + 10000 = 189900, far above the maintenance
    // margin of 8000.
    EXPECT_EQ(s.MarginCall, 0);
    EXPECT_EQ(s.MarginPeriod, 1);
    EXPECT_EQ(s.ValueMissing, 0);
}

TEST_F(AccountValuation, TransactionAmountFallsBackTo557)
{
    SetMargin({{kMarginTrans557, 700}});
    const TAccSummary s = Summary();
    EXPECT_EQ(s.TransactionAmount, 700);
    EXPECT_EQ(s.LockupAmount, 0);
    SetMargin({{kMarginTrans557, 700}, {kMarginLockup623, 5}});
    EXPECT_EQ(Summary().TransactionAmount, 0); // 622 of 0 counts once 623 is given
}

TEST_F(AccountValuation, BuyingPowerLimit)
{
    struct Case {
        bool given;
        double figure618, credit, marginable, tradingLimit, maxLoan, limit;
    };
    const Case cases[] = {
        {false, 0, 50000, 0, 10000, 0, 60000},     // all figures 0, no 618
        {false, 0, 50000, 0, 10000, 55000, 55000}, // capped by the max loan limit
        {false, 0, 50000, 0, 10000, 70000, 60000}, // a larger max loan limit leaves it
        {false, 0, 50000, 5000, 10000, 0, 65000},  // marginable value counts
        {true, 1234, 50000, 5000, 10000, 0, 1234}, // the server's limit as it stands
        {true, 0, 50000, 5000, 10000, 0, 0},       // a pushed 0 is a limit too
        {false, 9999, 50000, 0, 10000, 0, 60000},  // 618 not in the last push
    };
    for (const Case& c : cases) {
        info().CreditGranted = c.credit;
        info().TradingLimit = c.tradingLimit;
        info().MaxLoanLimit = c.maxLoan;
        // Figure 618 is filled in for every row and only the flag decides whether it counts, which
        // is why the 9999 of the last row must have no effect.
        SetMargin({{kMarginMarginable, c.marginable}, {kMarginBuyingLimit, c.figure618}}, c.given);
        const TAccSummary s = Summary(); // no cash, fee or P/L: equity is the limit
        EXPECT_EQ(s.EquityBeforePL, c.limit) << c.given << " " << c.maxLoan;
        EXPECT_EQ(s.BuyingPower, c.limit) << c.given << " " << c.maxLoan;
    }
}

TEST_F(AccountValuation, MarginCallAgainstTheMaintenanceMargin)
{
    struct Case {
        double cash, credit, marginable, maxLoan, call;
    };
    // In the fourth row credit and marginable value make 40, cut to 35 by the loan limit, so 50 +
    // 35 = 85 is left against an initial margin of 150.
    const Case cases[] = {
        {99.995, 0, 0, 0, 0},          // E + 0.01 reaches 100
        {99.98, 0, 0, 0, 150 - 99.98}, // initial margin minus E
        {50, 30, 10, 0, 150 - 90.0},   // credit and marginable value count
        {50, 30, 10, 35, 150 - 85.0},  // capped by the max loan limit
        {200, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The rows share one account, so the last row's cash has to go before the next is added.
        account.AccBalList->Clear();
        AddCash("HKD", c.cash);
        info().CreditGranted = c.credit;
        // If this limit were counted, no row could end in a margin call.
        info().TradingLimit = 1e6; // only the buying power counts the trading limit
        info().MaxLoanLimit = c.maxLoan;
        SetMargin({{kMarginInitial, 150}, {kMarginMaintenance, 100}, {kMarginMarginable, c.marginable}});
        EXPECT_DOUBLE_EQ(Summary().MarginCall, c.call) << c.cash;
    }
}

TEST_F(AccountValuation, ShortCoveredCallCountsItsUncoveredPart)
{
    TProduct& call = AddProduct("HKB24000C6", 5, 2, 1000, "HKD", 150);
    call.CallPut = 'C';
    // The 2000 is at 2 decimals, so 20.00 was received for the ten contracts before the contract
    // size.
    AddPosition("HKB24000C6", -10, 2000, 2).CoveredQty = 4;
    TAccSummary s = Summary();
    EXPECT_EQ(s.OptionValue, -9000); // 10 x 1.50 x 1000, 6/10 of it
    EXPECT_EQ(s.Premium, -12000);    // 20.00 x 1000, 6/10 of it
    EXPECT_EQ(s.NAV, -9000);
    // Credit of 50000 plus a trading limit of 10000.
    EXPECT_EQ(s.BuyingPower, 60000); // without the right the option value is not counted
    SetRight(Right::NegativeOptionValue, true);
    s = Summary();
    EXPECT_EQ(s.BuyingPower, 51000);
    // Both margins are the same, so any equity short of them by more than the tolerance gives a
    // call. Here it is 50000 - 9000 = 41000, and the call is 11000.
    SetMargin({{kMarginInitial, 52000}, {kMarginMaintenance, 52000}});
    EXPECT_EQ(Summary().MarginCall, 52000 - (50000 - 9000.0));

    // CoveredQty is still 4, so only the change to a put brings the full 10 x 1.50 x 1000 back.
    call.CallPut = 'P'; // a put is never covered
    EXPECT_EQ(Summary().OptionValue, -15000);
}

TEST_F(AccountValuation, MissingPriceOrRateMarksTheValueMissing)
{
    AddProduct("5", 4, 3, 1, "HKD", 0); // no price at all
    AddPosition("5", 100, 1000, 3);
    AddProduct("SONY", 4, 0, 1, "JPY", 100); // no JPY rate: left out
    AddPosition("SONY", 10, 1000, 0);
    // A holding with both price and rate must still count beside the two that lack one: 100 x
    // 80.000 = 8000.
    AddProduct("1299", 4, 3, 1, "HKD", 80000);
    AddPosition("1299", 100, 1000, 3);
    const TAccSummary s = Summary();
    EXPECT_EQ(s.ValueMissing, 1);
    EXPECT_EQ(s.SecuritiesValue, 8000);
    // A gap in the securities valuation sets the flag only and must not turn the net worth into
    // the mark.
    EXPECT_FALSE(IsNoValue(s.NAV));
}

// Which summary figures each missing input reaches.
TEST_F(AccountValuation, TheMarkSpreadsThroughEveryFigureBuiltOnIt)
{
    using F = double TAccSummary::*;
    // Holds all the summary's double figures, so a mark that spreads too far is caught as well as
    // one that is lost.
    const std::vector<std::pair<F, const char*>> all = {
        {&TAccSummary::Cash, "cash"},
        {&TAccSummary::TransactionAmount, "trans"},
        {&TAccSummary::LockupAmount, "lockup"},
        {&TAccSummary::MarginableValue, "marginable"},
        {&TAccSummary::DerivativesPL, "dpl"},
        {&TAccSummary::MarginPL, "mpl"},
        {&TAccSummary::CreditGranted, "credit"},
        {&TAccSummary::MaxMargin, "maxmargin"},
        {&TAccSummary::ProjectedOvnMargin, "ovn"},
        {&TAccSummary::InitialMargin, "im"},
        {&TAccSummary::MaintenanceMargin, "mm"},
        {&TAccSummary::TotalFee, "fee"},
        {&TAccSummary::TotalCash, "totalcash"},
        {&TAccSummary::EquityBeforePL, "eqbefore"},
        {&TAccSummary::Equity, "equity"},
        {&TAccSummary::SecuritiesValue, "scty"},
        {&TAccSummary::OptionValue, "opt"},
        {&TAccSummary::Premium, "premium"},
        {&TAccSummary::NAV, "nav"},
        {&TAccSummary::BuyingPower, "bp"},
        {&TAccSummary::MarginCall, "call"},
    };
    struct Case {
        const char* name;
        std::function<void(AccountValuation&)> mark;
        std::string marked; // the figures that become the mark
    };
    // Changes one figure in a copy of the current margins and leaves the rest of the example in
    // place.
    const auto marginFigure = [](TMarginFigure f) {
        return [f](AccountValuation&) {
            TAccMarginData m = AccMargin;
            m.Values[f] = kNoValue;
            SetAccMargin(m);
        };
    };
    // The near misses matter most: the lockup amount and the credit don't reach the net worth, and
    // neither the trading limit nor a pushed limit reaches the margin call.
    const Case cases[] = {
        {"futures without a rate",
         [](AccountValuation& t) {
             // The fixture has no JPY rate. The price is there, so it is the conversion that fails
             // and marks both P/L totals.
             AddProduct("NKZ6", 1, 0, 500, "JPY", 30000);
             t.AddPosition("NKZ6", 1, 29000, 0);
         },
         "dpl mpl ovn im mm equity nav bp call"},
        {"initial margin", marginFigure(kMarginInitial), "im bp call"},
        {"maintenance margin", marginFigure(kMarginMaintenance), "mm call"},
        {"overnight margin", marginFigure(kMarginProjectedOvn), "ovn"},
        {"fee", marginFigure(kMarginTotalFee), "fee eqbefore equity nav bp call"},
        {"marginable value", marginFigure(kMarginMarginable), "marginable eqbefore equity bp call"},
        {"transaction amount", marginFigure(kMarginTrans622), "trans totalcash eqbefore equity nav bp call"},
        {"lockup amount", marginFigure(kMarginLockup623), "lockup totalcash eqbefore equity bp call"},
        {"credit granted", [](AccountValuation& t) { t.info().CreditGranted = kNoValue; },
         "credit eqbefore equity bp call"},
        {"trading limit", [](AccountValuation& t) { t.info().TradingLimit = kNoValue; },
         "eqbefore equity bp"},
        {"pushed limit",
         [](AccountValuation&) {
             TAccMarginData m = AccMargin;
             m.BuyingPowerGiven = true;
             m.Values[kMarginBuyingLimit] = kNoValue;
             SetAccMargin(m);
         },
         "eqbefore equity bp"},
    };
    for (const Case& c : cases) {
        // Rebuilds the fixture by hand so that no mark from one case survives into the next. The
        // TearDown comes first to match the SetUp already run, and the framework's own TearDown
        // closes the last one.
        TearDown();
        SetUp();
        FillExample();
        // Must follow FillExample, which replaces the margin figures and would wipe out the mark.
        c.mark(*this);
        const TAccSummary s = Summary();
        for (const auto& [field, name] : all) {
            const bool expected =
                (" " + c.marked + " ").find(std::string(" ") + name + " ") != std::string::npos;
            // Compares with the mark itself and not through IsNoValue, so a negated mark or a NaN
            // in a summary figure fails the test.
            EXPECT_EQ(s.*field == kNoValue, expected) << c.name << ": " << name << " = " << s.*field;
        }
    }
}

} // namespace
