// The futures price lists in the settings, the market tree read from the
// store, and the drops into a list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/registry/Reginifile.h"
#include "base/registry/Regtestdir.h"
#include "ctp/Ctpcodetext.h"
#include "ctp/Ctppricelists.h"
#include "ctp/Ctptestkit.h"

namespace {

// The last id has 16 characters, one more than allowed. A single dot passes, while two in a row
// are refused wherever they stand.
TEST(CtpPriceListRoot, OnlyAPlainUserIdBecomesAKey)
{
    struct Case {
        const char* id;
        bool kept;
    } cases[] = {
        {"090123", true}, {"demo.user", true}, {"", false},
        {"a\\b", false},  {"a/b", false},      {"..", false},
        {"a..b", false},  {"a\tb", false},     {"1234567890123456", false},
    };
    for (const Case& c : cases) {
        const auto root = CtpPriceListRoot(c.id);
        EXPECT_EQ(root.has_value(), c.kept) << c.id;
        // A refused id has no root, and reading the empty optional would be undefined.
        if (root) {
            EXPECT_EQ(*root, std::string("CtpTrader\\") + c.id + "\\PriceList");
        }
    }
}

// Members are built in order, so dir_ exists before ini_ is opened and is destroyed after it.
class CtpPriceListStore : public testing::Test {
  protected:
    qm::testing::TempSettingsDir dir_;
    TRegIniFile ini_{"Software\\qmtest"};
};

// Saves under one user's root, then loads under that root and under another one, which must find
// nothing.
TEST_F(CtpPriceListStore, ListsComeBackForTheSameUserOnly)
{
    TTabCtpPriceList lists = MakeCtpPriceLists();
    lists[0].Name = "Metals";
    lists[0].Products = {"ag2602", "cu2603"};
    lists[0].Col = {0, 3, 9};
    lists[0].LockColumnCount = 2;
    SaveCtpPriceLists(ini_, *CtpPriceListRoot("U1"), lists);

    TTabCtpPriceList loaded = MakeCtpPriceLists();
    LoadCtpPriceLists(ini_, *CtpPriceListRoot("U1"), loaded);
    EXPECT_EQ(loaded[0].Name, "Metals");
    EXPECT_EQ(loaded[0].Products, lists[0].Products);
    EXPECT_EQ(loaded[0].Col, lists[0].Col);
    EXPECT_EQ(loaded[0].LockColumnCount, 2);
    // The second list was saved with its initial name, so this checks that lists do not run into
    // each other.
    EXPECT_EQ(loaded[1].Name, "2");

    // Nothing is stored for U2: the count reads as 0 and the fresh lists come through the load
    // untouched.
    TTabCtpPriceList other = MakeCtpPriceLists();
    LoadCtpPriceLists(ini_, *CtpPriceListRoot("U2"), other);
    EXPECT_EQ(other[0].Name, "1");
    EXPECT_TRUE(other[0].Products.empty());
}

// Ten lists are stored but their code counts add up to 0, which sends the load down the path that
// reads names alone.
TEST_F(CtpPriceListStore, StoredListsWithoutCodesGiveTheirNamesAndLeaveTheCodesAsTheyAre)
{
    TTabCtpPriceList stored = MakeCtpPriceLists();
    stored[2].Name = "renamed";
    SaveCtpPriceLists(ini_, "R", stored);
    TTabCtpPriceList lists = MakeCtpPriceLists();
    // Held only in memory; a full load would replace it with the empty list stored under the same
    // number.
    lists[4].Products = {"x"};
    LoadCtpPriceLists(ini_, "R", lists);
    EXPECT_EQ(lists[2].Name, "renamed");
    EXPECT_EQ(lists[3].Name, "4");
    EXPECT_EQ(lists[4].Products, std::vector<std::string>{"x"});
}

TEST_F(CtpPriceListStore, AShorterSaveEmptiesTheLeftovers)
{
    // Imitates an earlier save of twelve lists, so that the first save below has sections past the
    // tenth to erase.
    ini_.WriteInteger("R", "Count", 12);
    ini_.WriteInteger("R\\12", "Count", 1);
    TTabCtpPriceList lists = MakeCtpPriceLists();
    lists[0].Products = {"a", "b", "c"};
    lists[0].Col = {0, 1, 2};
    SaveCtpPriceLists(ini_, "R", lists);
    // The second save goes from three codes and columns to one, leaving entries 2 and 3 to be
    // blanked.
    lists[0].Products.resize(1);
    lists[0].Col.resize(1);
    SaveCtpPriceLists(ini_, "R", lists);
    EXPECT_FALSE(ini_.SectionExists("R\\12"));
    // The default "?" tells a blanked key, which reads as empty, from one that does not exist.
    EXPECT_EQ(ini_.ReadString("R\\1", "2", "?"), "");
    EXPECT_EQ(ini_.ReadString("R\\1", "Col2", "?"), "");
    EXPECT_EQ(ini_.ReadInteger("R", "Count", 0), kCtpPriceListCount);
}

// "b" is already in the list and is passed over without counting as skipped; x and y both go in at
// index 1, so y ends up ahead of x.
TEST(CtpPriceListDrops, CodesLandInReverseOrderUpToTheLimit)
{
    std::vector<std::string> list = {"a", "b", "c"};
    EXPECT_EQ(CtpDropCodes(list, 1, {"x", "b", "y"}), TCtpDropResult::Done);
    EXPECT_EQ(list, std::vector<std::string>({"a", "y", "x", "b", "c"}));
    EXPECT_EQ(CtpDropCodes(list, -1, {"z"}), TCtpDropResult::Done);
    EXPECT_EQ(list.back(), "z");

    // With 99 codes there is room for just one more: n1 goes in, n2 meets the limit, and the next
    // drop finds the list full from the start.
    std::vector<std::string> nearlyFull;
    for (int i = 0; i < 99; ++i)
        nearlyFull.push_back("c" + std::to_string(i));
    EXPECT_EQ(CtpDropCodes(nearlyFull, 0, {"n1", "n2"}), TCtpDropResult::SomeSkipped);
    EXPECT_EQ(nearlyFull.size(), 100u);
    EXPECT_EQ(nearlyFull.front(), "n1");
    EXPECT_EQ(CtpDropCodes(nearlyFull, 0, {"n3"}), TCtpDropResult::ListFull);
    EXPECT_EQ(nearlyFull.size(), 100u);

    std::vector<std::string> rows = {"r1", "r2", "r3", "r4", "r5"};
    // r5 is taken out first and then put at index 1 of the four rows left.
    CtpMoveCode(rows, 4, 1);
    EXPECT_EQ(rows, std::vector<std::string>({"r1", "r5", "r2", "r3", "r4"}));
    // A negative target sends the code to the end.
    CtpMoveCode(rows, 0, -1);
    EXPECT_EQ(rows.back(), "r1");
}

using CtpPriceTree = qm::ctptest::CtpStoreTest;

// Covers each level of the tree with instruments from two exchanges.
TEST_F(CtpPriceTree, ExchangesProductsClassesAndInstruments)
{
    AddInstrument("SR605", "CZCE", "SR", '1');
    // The lower-case product has to fall in with "SR" in both the product list and the instrument
    // list.
    AddInstrument("SR609", "CZCE", "sr", '1');
    AddInstrument("SR605C6000", "CZCE", "SR", '2');
    AddInstrument("ag2602", "SHFE", "ag", '1');
    AddInstrument("CF605", "CZCE", "CF", '1');

    const auto exchanges = CtpTreeExchanges();
    ASSERT_EQ(exchanges.size(), 2u);
    // The tree is asked by display text, so the test takes that text from CtpExchangeText instead
    // of spelling it out.
    const std::string czce = CtpExchangeText("CZCE");
    EXPECT_EQ(CtpTreeProducts(czce), std::vector<std::string>({"CF", "SR"}));
    const auto classes = CtpTreeClasses("SR");
    ASSERT_EQ(classes.size(), 2u);
    EXPECT_EQ(CtpTreeInstruments("SR", CtpProductClassText('1')),
              std::vector<std::string>({"SR605", "SR609"}));
    // The same product with the other class must give only the third instrument.
    EXPECT_EQ(CtpTreeInstruments("SR", CtpProductClassText('2')), std::vector<std::string>({"SR605C6000"}));
}

} // namespace
