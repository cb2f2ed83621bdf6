/*
 * Checks the price-deviation table against the real settings store and the global order options.
 * The fixture gives each test a user, a fresh list and an empty stored table. Tests then either
 * append rules and look products up through Lookup, or write raw values with Store and load them.
 * Because the list, the options and the registry user are global, TearDown puts them back.
 */
#include "orders/Proddevdata.h"

#include "core/Options.h"
#include "core/Regini.h"
#include "links/Pricedata.h"
#include "links/Pricetestkit.h"
#include "tests/support/Programstate.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ProdDev : public qm::testsupport::ProgramStateTest {
  protected:
    // The order counts: ProdDevSave needs both a user and a list, so the root, the user and
    // ProdDevCreate come before it. Its erase also removes values an earlier test stored for the
    // same user.
    void SetUp() override
    {
        qm::testing::ResetOptions();
        SetRegRoot("quelmont");
        SetRegUser("proddev@test");
        ProdDevCreate();
        ProdDevSave(); // an empty table for the user
    }
    void TearDown() override
    {
        ProdDevFree();
        SetRegUser("");
        qm::testing::ResetOptions();
    }

    static TProduct Product(const char* instrument, uint8_t type)
    {
        TProduct p = qm::test::MakeProduct("P1");
        qm::CopyCode(p.InstrumentCode, instrument);
        p.ProductType = type;
        return p;
    }
    // The doubles can be compared exactly because the lookup copies them without any arithmetic.
    struct Limits {
        double rate, amount;
        int32_t lots;
        bool operator==(const Limits&) const = default;
    };
    static Limits Lookup(const TProduct& p)
    {
        Limits l{};
        GetProductDeviation(p, &l.rate, &l.amount, &l.lots);
        return l;
    }
    // Writes one value past WriteRule, so a test can store texts that a save would not produce,
    // such as "0.25abc".
    static void Store(const char* name, const std::string& value)
    {
        TRegIniPtr ini = OpenUserIni();
        ini->WriteString("ProductDeviation", name, value);
        ASSERT_TRUE(CloseIni(std::move(ini)));
    }
    // The marker default tells a value that is absent from one stored as empty text.
    static std::string Stored(const char* name)
    {
        return OpenUserIni()->ReadString("ProductDeviation", name, "<missing>");
    }
};

TEST_F(ProdDev, FirstMatchingRuleWinsElseTheOptions)
{
    EXPECT_EQ(Lookup(Product("HSI", 1)), (Limits{0.1, 0, 5})) << "empty table: the option defaults";
    OrderRequest.PriceDev = 0.2;
    OrderRequest.MaxQty = 7;
    EXPECT_EQ(Lookup(Product("HSI", 1)), (Limits{0.2, 0, 7}));

    // Two HSI rules fit a future here, and the order of these appends decides which one answers.
    ASSERT_EQ(ProdDevList->Append(MakeProdDev("HSI", 0, 0, 0.05, 10, 3)), 0);
    ASSERT_EQ(ProdDevList->Append(MakeProdDev("HSI", 1, 0, 0.01, 0, 1)), 0);
    ASSERT_EQ(ProdDevList->Append(MakeProdDev("MHI", 1, 0, 0, 0, 0)), 0);
    EXPECT_EQ(Lookup(Product("HSI", 1)), (Limits{0.05, 10, 3})) << "the type-0 rule comes first";
    EXPECT_EQ(Lookup(Product("MHI", 1)), (Limits{0, 0, 0})) << "a rule of zeros is returned as such";
    EXPECT_EQ(Lookup(Product("MHI", 2)), (Limits{0.2, 0, 7})) << "a future rule does not cover options";
}

TEST_F(ProdDev, RuleTypesCoverTheirProductGroups)
{
    // The future rule is added last, so the future case passes only if the two rules before it are
    // skipped by their type.
    ASSERT_EQ(ProdDevList->Append(MakeProdDev("HSI", 2, 0, 0.02, 0, 2)), 0);
    ASSERT_EQ(ProdDevList->Append(MakeProdDev("HSI", 3, 0, 0.03, 0, 3)), 0);
    ASSERT_EQ(ProdDevList->Append(MakeProdDev("HSI", 1, 0, 0.01, 0, 1)), 0);
    const struct {
        uint8_t productType;
        int32_t maxLots;
    } cases[] = {
        {1, 1},  // future
        {2, 2},  // option
        {5, 2},  // the second option type: an "Option" rule covers it too
        {3, 3},  // spread
        {11, 3}, // option combination
        {13, 3}, // the other spread type
        {4, 5},  // a stock: no rule, the option default
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lookup(Product("HSI", c.productType)).lots, c.maxLots) << int{c.productType};
}

TEST_F(ProdDev, ListIsBoundedAndEditable)
{
    // MaxLots records each rule's starting position, which lets the check after Delete see that
    // the old rule 1 moved to index 0.
    for (int i = 0; i < TProdDevList::kCapacity; ++i)
        ASSERT_EQ(ProdDevList->Append(MakeProdDev("X", 0, 0, 0, 0, i)), 0);
    EXPECT_EQ(ProdDevList->Append(MakeProdDev("Y", 0, 0, 0, 0, 0)), TProdDevList::kListFull);
    EXPECT_EQ(ProdDevList->Count(), TProdDevList::kCapacity);
    EXPECT_TRUE(ProdDevList->Delete(0));
    EXPECT_EQ(ProdDevList->At(0)->MaxLots, 1);
    // After the deletion 999 rules remain, so index 1000 lies outside the list.
    EXPECT_FALSE(ProdDevList->Replace(TProdDevList::kCapacity, MakeProdDev("Z", 0, 0, 0, 0, 0)));
    EXPECT_EQ(MakeProdDev("ABCDEFGHIJKLMNOPQRST", 0, 0, 0, 0, 0).InstCode[15], 'P') << "cut to 16";
}

TEST_F(ProdDev, SaveAndLoadKeepTheStoredForm)
{
    // The rate has seven digits to show the rounding to six on save, and the second code fills all
    // 16 characters to show that it survives without a terminator.
    ASSERT_EQ(ProdDevList->Append(MakeProdDev("HSI", 1, 2, 0.1234567, 0.5, 9)), 0);
    ASSERT_EQ(ProdDevList->Append(MakeProdDev("ABCDEFGHIJKLMNOP", 0, 1, 0, 0, 0)), 0);
    ProdDevSave();
    EXPECT_EQ(Stored("Count"), "2");
    EXPECT_EQ(Stored("DevRate1"), "0.123457");
    EXPECT_EQ(Stored("InstCode2"), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(Stored("Action1"), "2") << "kept although no check reads it";

    // Emptied first, so that the two rules found afterwards can only come from the settings.
    ProdDevList->Clear();
    ProdDevLoad();
    ASSERT_EQ(ProdDevList->Count(), 2);
    EXPECT_DOUBLE_EQ(ProdDevList->At(0)->DevRate, 0.123457);
    EXPECT_EQ(ProdDevList->At(0)->ProdType, 1);
    EXPECT_EQ(ProdDevList->At(0)->MaxLots, 9);
    EXPECT_EQ(qm::CodeText(ProdDevList->At(1)->InstCode), "ABCDEFGHIJKLMNOP");
}

TEST_F(ProdDev, LoadFillsMissingRulesWithDefaults)
{
    // Only rule 1 has any values stored, yet the count alone makes rules 2 and 3 exist, with empty
    // codes and zeros.
    Store("Count", "3");
    Store("InstCode1", "HSI");
    Store("DevRate1", "0.25abc");
    // Not a number, so the integer read gives its default of 0.
    Store("MaxLots1", "x");
    ProdDevLoad();
    ASSERT_EQ(ProdDevList->Count(), 3);
    EXPECT_DOUBLE_EQ(ProdDevList->At(0)->DevRate, 0.25) << "the leading number";
    EXPECT_EQ(ProdDevList->At(0)->MaxLots, 0);
    EXPECT_EQ(ProdDevList->At(2)->InstCode[0], 0);
}

} // namespace
