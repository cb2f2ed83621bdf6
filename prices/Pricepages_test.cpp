/*
 * Checks the saving and loading of price pages against a temporary settings store. Some tests save
 * pages and load them again; others write raw keys first, to stand for lists with more pages,
 * without versions or with damaged counts. The raw keys must match the section and key names that
 * the page code builds.
 */
#include "prices/Pricepages.h"

#include "base/registry/Reginifile.h"
#include "base/registry/Regtestdir.h"

#include <gtest/gtest.h>

namespace {

class PricePages : public testing::Test {
  protected:
    // Declared before ini_, so it is constructed first and destroyed last.
    qm::testing::TempSettingsDir dir_;
    TRegIniFile ini_{"Software\\qmtest"};
};

TEST_F(PricePages, RoundTripKeepsNamesProductsColumnsAndSort)
{
    TTabPriceList pages = MakePricePages();
    pages[0].name = "Futures";
    pages[0].products = {"HSIZ6", "MHIZ6"};
    // As long as products, otherwise ShownProducts would return the user's order and the sorted
    // order would go untested.
    pages[0].displayOrder = {"MHIZ6", "HSIZ6"};
    pages[0].columnIds = {0, 7, 8};
    pages[0].lockColumnCount = 2;
    pages[0].tblCol = pcBid;
    pages[0].tblSort = psDescending;
    SavePriceLists(ini_, "Default", pages);

    TTabPriceList loaded = MakePricePages();
    LoadPriceLists(ini_, "Default", loaded);
    EXPECT_EQ(loaded[0].name, "Futures");
    EXPECT_EQ(loaded[0].products, pages[0].products);
    EXPECT_EQ(loaded[0].ShownProducts(), pages[0].displayOrder);
    EXPECT_EQ(loaded[0].columnIds, pages[0].columnIds);
    EXPECT_EQ(loaded[0].lockColumnCount, 2);
    EXPECT_EQ(loaded[0].tblSort, psDescending);
    EXPECT_EQ(loaded[1].name, "2");
}

TEST_F(PricePages, ListsWithoutProductsLeaveThePagesAsTheyAre)
{
    // Writes ten pages whose counts are all 0, so the load below finds a sum of 0 and must leave
    // page 4 alone.
    SavePriceLists(ini_, "Default", MakePricePages());
    TTabPriceList pages = MakePricePages();
    pages[3].products = {"X"};
    LoadPriceLists(ini_, "Default", pages);
    EXPECT_EQ(pages[3].products, std::vector<std::string>{"X"});
}

TEST_F(PricePages, ShorterSaveEmptiesLeftoversAndErasesExtraPages)
{
    const std::string list = "Default\\PriceList";
    // Pretends that 12 pages were stored, so the first save has to erase sections 11 and 12.
    ini_.WriteInteger(list, "Count", 12);
    ini_.WriteInteger(list + "\\12", "Count", 1);
    TTabPriceList pages = MakePricePages();
    pages[0].products = {"1", "2", "3", "4", "5", "6", "7", "8"};
    SavePriceLists(ini_, "Default", pages);
    // The second save finds an old count of 8 and a new one of 5, so entries 6 to 8 must be
    // emptied. The "?" default below tells an emptied entry from a missing one.
    pages[0].products.resize(5);
    SavePriceLists(ini_, "Default", pages);
    EXPECT_FALSE(ini_.SectionExists(list + "\\12"));
    EXPECT_EQ(ini_.ReadInteger(list + "\\1", "Count", 0), 5);
    EXPECT_EQ(ini_.ReadString(list + "\\1", "6", "?"), "");
    EXPECT_EQ(ini_.ReadString(list + "\\1", "8", "?"), "");
}

TEST_F(PricePages, OlderOrDamagedPagesLoadSensibly)
{
    const std::string page = "Default\\PriceList\\1";
    ini_.WriteInteger("Default\\PriceList", "Count", 2);
    ini_.WriteInteger(page, "Count", 2);
    ini_.WriteString(page, "1", "A");
    ini_.WriteString(page, "2", "B");
    ini_.WriteInteger(page, "SortCount", 1); // differs: unsorted
    ini_.WriteInteger(page, "TblSort", 2);
    ini_.WriteInteger(page, "ColCount", 2);
    ini_.WriteInteger(page, "Col1", 0);
    ini_.WriteInteger(page, "Col2", 3); // before column versions: the name
    // Goes into the 64-bit sum as it is and is cut to 300 only when page 2 is loaded.
    ini_.WriteInteger("Default\\PriceList\\2", "Count", 2000000000);
    TTabPriceList pages = MakePricePages();
    LoadPriceLists(ini_, "Default", pages);
    EXPECT_EQ(pages[0].ShownProducts(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(pages[0].tblSort, 0);
    EXPECT_EQ(pages[0].columnIds, (std::vector<int32_t>{0, 1}));
    // No name was stored, so the load's default "0" replaces the "1" that MakePricePages gave.
    EXPECT_EQ(pages[0].name, "0");
    EXPECT_EQ(pages[0].lockColumnCount, 1);
    EXPECT_EQ(pages[1].products.size(), 300u); // a damaged count is bounded
}

} // namespace
