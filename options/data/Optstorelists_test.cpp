/*
 * Exercises the option series lists against small stores built by hand. The fixture's two helpers
 * fill the global lists that the functions read: one adds an instrument with its trade class, the
 * other an option or future with its expiry. The tests then compare whole vectors, so a wrong
 * order or a repeated entry fails as surely as a missing one.
 */
#include "options/data/Optstorelists.h"

#include "links/Pricetestkit.h"

#include <gtest/gtest.h>

namespace {

class OptStoreListsTest : public qm::test::PriceStoreTest {
  protected:
    // A class needs a record in both lists under the same code: the instrument record carries the
    // market, the trade-class record the flags. A non-zero `flags` makes the class one that the
    // lists must leave out.
    static void AddClass(const char* code, const char* market, uint8_t flags = 0)
    {
        TInstrument inst{};
        qm::CopyCode(inst.InstrumentCode, code);
        qm::CopyCode(inst.MarketCode, market);
        ASSERT_EQ(InstList->AddRecord(inst), 0);
        TTradeClassData tradeClass{};
        qm::CopyCode(tradeClass.InstrumentCode, code);
        tradeClass.Flags = flags;
        ASSERT_EQ(TradeClassList->AddRecord(tradeClass), 0);
    }
    static void AddOption(const char* code, const char* instrument, int32_t expiryDate, uint8_t type = 2,
                          int32_t contractDay = 0)
    {
        TProduct p = qm::test::MakeProduct(code, 0);
        p.ProductType = type;
        qm::CopyCode(p.InstrumentCode, instrument);
        p.ExpiryDate = expiryDate;
        // Dividing and multiplying by 100 clears the day before the contract day is added:
        // 20261218 becomes 20261200, and with a contract day of 18 it is 20261218 again. A day of
        // 0 stands for a plain monthly contract.
        p.ExpiryMonth = expiryDate / 100 * 100 + contractDay;
        Add(p);
    }
};

// Flagged trade classes stay out; markets come once, in list order.
TEST_F(OptStoreListsTest, MarketsAndInstrumentsOfTheTradeClasses)
{
    AddClass("HSI", "HKIF");
    AddClass("MHI", "HKIF");
    AddClass("HKB", "HKSO");
    AddClass("OLD", "OLDM", 1);
    EXPECT_EQ(OptStoreMarkets(), (std::vector<std::string>{"HKIF", "HKSO"}));
    EXPECT_EQ(OptStoreInstruments("HKIF"), (std::vector<std::string>{"HSI", "MHI"}));
    EXPECT_TRUE(OptStoreInstruments("OLDM").empty());
    EXPECT_EQ(OptStoreMarketOf("HKB"), "HKSO");
    EXPECT_EQ(OptStoreMarketOf("NONE"), "");
}

TEST_F(OptStoreListsTest, PreferredMarket)
{
    const struct {
        std::vector<std::string> markets;
        const char* preferred;
    } cases[] = {
        {{"HKSO", "HKSF", "HKIF"}, "HKIF"},
        {{"HKSO", "HKSF"}, "HKSF"},
        {{"FUTX", "HKSO"}, "HKSO"},
        {{"FUTX"}, ""},
    };
    // The first case lists HKIF last and still expects it, which shows that preference beats list
    // order.
    for (const auto& c : cases)
        EXPECT_EQ(OptPreferredMarket(c.markets), c.preferred) << c.markets.front();
}

// Months of the instrument's options from the business date on, each once;
// futures and other instruments add none.
TEST_F(OptStoreListsTest, MonthsFromTheBusinessDate)
{
    AddOption("HSI19000K6", "HSI", 20261127);
    AddOption("HSI19000L6", "HSI", 20261230);
    AddOption("HSI19000X6", "HSI", 20261230);
    AddOption("HSI19000A7", "HSI", 20270128);
    AddOption("HSIZ6", "HSI", 20261230, 1);
    AddOption("MHI19000F7", "MHI", 20270629);
    // 27 November lies before 16 December and drops out, and the call and put of 30 December give
    // one "2026/12". The next check starts on 27 November itself, so an expiry on the business
    // date still counts.
    EXPECT_EQ(OptStoreMonths("HSI", 20261216), (std::vector<std::string>{"2026/12", "2027/01"}));
    EXPECT_EQ(OptStoreMonths("HSI", 20261127), (std::vector<std::string>{"2026/11", "2026/12", "2027/01"}));
    EXPECT_TRUE(OptStoreMonths("HSI", 20270201).empty());
}

// The deziva devevo names a contract month's day; the selector never does.
TEST_F(OptStoreListsTest, MonthsWithTheirDay)
{
    AddOption("HSI19000L6", "HSI", 20261230);
    AddOption("HSW19000L6", "HSI", 20261218, 2, 18);
    // With days, the monthly contract and the one of the 18th are two entries; without them both
    // shrink to "2026/12" and are listed once.
    EXPECT_EQ(OptStoreMonths("HSI", 20261216, true), (std::vector<std::string>{"2026/12", "2026/12/18"}));
    EXPECT_EQ(OptStoreMonths("HSI", 20261216), (std::vector<std::string>{"2026/12"}));
}

} // namespace
