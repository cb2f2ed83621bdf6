// The chart windows' custom price lists in the settings: what a save writes,
// what a load gives back, and stored data older or damaged.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/registry/Reginifile.h"
#include "base/registry/Regtestdir.h"
#include "charts/Chartpricelists.h"

namespace {

// A list in short form: the size of `columns` serves as the column count.
struct PriceListState {
    std::string name;
    std::vector<std::string> products;
    std::vector<int32_t> columns;
    int32_t lock = 0;
};

TChartPriceList MakePriceList(const PriceListState& state)
{
    TChartPriceList list;
    list.Name = state.name;
    list.Products = state.products;
    list.ColumnCount = static_cast<int32_t>(state.columns.size());
    // `Columns` is a fixed array filled without a bounds check, so a case may give at most
    // kCatalogueColumnIds ids.
    for (size_t i = 0; i < state.columns.size(); ++i)
        list.Columns[i] = state.columns[i];
    list.LockColumnCount = state.lock;
    return list;
}

std::vector<int32_t> ColumnsOf(const TChartPriceList& list)
{
    // Only the ids in use are returned, so comparing them checks the column count as well.
    return {list.Columns.begin(), list.Columns.begin() + list.ColumnCount};
}

class ChartPriceListStore : public testing::Test {
  protected:
    // Declared before `ini_`, so the directory is set up before the settings are opened and
    // outlives them.
    qm::testing::TempSettingsDir dir_;
    TRegIniFile ini_{"Software\\qmtest"};
};

TEST_F(ChartPriceListStore, ListStatesComeBackAsSaved)
{
    struct Case {
        const char* what;
        int32_t position; // 0-based list
        PriceListState state;
    } cases[] = {
        {"renamed, no products", 0, {"Banks", {}, {}, 0}},
        {"products with an empty row", 3, {"HK", {"00005", "", "00700"}, {}, 0}},
        {"own columns and a lock", 9, {"10", {"00388"}, {3, 5, 1, 24}, 2}},
        {"97 columns", 4, {"wide", {"00001"}, std::vector<int32_t>(97, 6), 97}},
        {"long name cut", 1, {std::string(120, 'n'), {}, {}, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one section, so each save also has to replace what the case before it
        // left there, such as the products of an earlier list.
        TChartPriceLists saved = MakeChartPriceLists();
        saved[size_t(c.position)] = MakePriceList(c.state);
        SaveChartPriceLists(ini_, "Default", saved);
        ASSERT_TRUE(ini_.Commit());

        // A second object does the reading, so the values must come from what Commit() stored and
        // not from `ini_` itself.
        const TRegIniFile reopened{"Software\\qmtest"};
        TChartPriceLists loaded = MakeChartPriceLists();
        LoadChartPriceLists(reopened, "Default", loaded);
        const TChartPriceList& list = loaded[size_t(c.position)];
        // The save cuts the name to 99 characters, so the 120 of the last case come back as 99.
        EXPECT_EQ(list.Name, c.state.name.substr(0, 99));
        EXPECT_EQ(list.Products, c.state.products);
        EXPECT_EQ(ColumnsOf(list), c.state.columns);
        EXPECT_EQ(list.LockColumnCount, c.state.lock);
        // A list the case did not touch must keep its number as its name: the second list when the
        // first was changed, else the first.
        EXPECT_EQ(loaded[c.position == 0 ? 1 : 0].Name, c.position == 0 ? "2" : "1");
    }
}

TEST_F(ChartPriceListStore, ADesktopSectionKeepsItsOwnLists)
{
    TChartPriceLists desktop = MakeChartPriceLists();
    desktop[0].Name = "desk";
    SaveChartPriceLists(ini_, "Desktop1\\Form_1", desktop);
    EXPECT_TRUE(ini_.SectionExists("Desktop1\\Form_1\\SimplePriceList\\1"));

    TChartPriceLists loaded = MakeChartPriceLists();
    // Nothing was saved under "Default", so this load changes nothing and the name stays "1"; the
    // next one, over the same lists, brings in "desk".
    LoadChartPriceLists(ini_, "Default", loaded);
    EXPECT_EQ(loaded[0].Name, "1");
    LoadChartPriceLists(ini_, "Desktop1\\Form_1", loaded);
    EXPECT_EQ(loaded[0].Name, "desk");
}

// What was stored by hand, by an older program or by a damaged file: the
// values of list 1, and how many "Col%d" values of id 7 follow them.
TEST_F(ChartPriceListStore, StoredListsReadAsTheProgramMeansThem)
{
    const std::string lists = "Default\\SimplePriceList";
    const std::string first = lists + "\\1";
    // A stored 120 is within the general limit of 1000 and is then cut to the 97 ids a list holds;
    // the lock of 150 follows it down to 97. With "Count" 2 and only "1" stored, the second
    // product reads as an empty row, and the missing name reads "0".
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> values;
        int32_t columnsOfSeven;
        PriceListState expected;
    } cases[] = {
        {"column 3 before the version",
         {{"Name", "old"}, {"ColCount", "2"}, {"Col1", "3"}, {"Col2", "5"}},
         0,
         {"old", {}, {1, 5}, 0}},
        {"column 3 with version 1",
         {{"ColVer", "1"}, {"Name", "new"}, {"ColCount", "2"}, {"Col1", "3"}, {"Col2", "5"}},
         0,
         {"new", {}, {3, 5}, 0}},
        {"no name, a product missing", {{"Count", "2"}, {"1", "00005"}}, 0, {"0", {"00005", ""}, {}, 0}},
        {"120 columns and a lock past them",
         {{"ColVer", "1"}, {"Name", "big"}, {"ColCount", "120"}, {"LockColumnCount", "150"}},
         120,
         {"big", {}, std::vector<int32_t>(97, 7), 97}},
        {"a lock past two columns",
         {{"ColVer", "1"}, {"Name", "two"}, {"ColCount", "2"}, {"LockColumnCount", "5"}},
         2,
         {"two", {}, {7, 7}, 2}},
        {"negative counts",
         {{"Name", "neg"}, {"Count", "-4"}, {"ColCount", "-1"}, {"LockColumnCount", "-2"}},
         0,
         {"neg", {}, {}, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Values left by the case before, such as its "ColVer", would change how this one is read.
        ini_.EraseSection(first);
        // One stored list means that only list 1 is read, which is why the second is still named
        // "2" at the end.
        ini_.WriteInteger(lists, "Count", 1);
        for (const auto& [ident, value] : c.values)
            ini_.WriteString(first, ident, value);
        for (int32_t i = 1; i <= c.columnsOfSeven; ++i)
            ini_.WriteInteger(first, "Col" + std::to_string(i), 7);

        TChartPriceLists loaded = MakeChartPriceLists();
        LoadChartPriceLists(ini_, "Default", loaded);
        EXPECT_EQ(loaded[0].Name, c.expected.name);
        EXPECT_EQ(loaded[0].Products, c.expected.products);
        EXPECT_EQ(ColumnsOf(loaded[0]), c.expected.columns);
        EXPECT_EQ(loaded[0].LockColumnCount, c.expected.lock);
        EXPECT_EQ(loaded[1].Name, "2");
    }
}

TEST_F(ChartPriceListStore, NothingStoredLeavesTheListsAsTheyAre)
{
    TChartPriceLists lists = MakeChartPriceLists();
    lists[2].Name = "mine";
    lists[2].Products = {"00700"};
    // With no "Count" under the lists key the loop runs zero times, so even lists already filled
    // by the caller survive.
    LoadChartPriceLists(ini_, "Default", lists);
    EXPECT_EQ(lists[2].Name, "mine");
    EXPECT_EQ(lists[2].Products, std::vector<std::string>{"00700"});
}

TEST_F(ChartPriceListStore, ASaveBlanksWhatAListNoLongerHoldsAndErasesSurplusLists)
{
    const std::string lists = "Default\\SimplePriceList";
    // Sets up a save of twelve lists by hand; the first save below finds this count and erases
    // lists 11 and 12.
    ini_.WriteInteger(lists, "Count", 12);
    ini_.WriteInteger(lists + "\\11", "Count", 1);
    ini_.WriteInteger(lists + "\\12", "Count", 1);
    TChartPriceLists saved = MakeChartPriceLists();
    // The first save fills eight products and four columns, so that the second, with five and one,
    // has positions 6 to 8 and Col2 to Col4 to blank.
    saved[0] = MakePriceList({"A", {"1", "2", "3", "4", "5", "6", "7", "8"}, {2, 4, 6, 8}, 1});
    SaveChartPriceLists(ini_, "Default", saved);

    saved[0] = MakePriceList({"A", {"1", "2", "3", "4", "5"}, {2}, 1});
    SaveChartPriceLists(ini_, "Default", saved);
    const std::string first = lists + "\\1";
    EXPECT_EQ(ini_.ReadInteger(lists, "Count", 0), 10);
    EXPECT_EQ(ini_.ReadInteger(first, "Count", 0), 5);
    for (const char* gone : {"6", "7", "8", "Col2", "Col3", "Col4"}) {
        // Blanked values still exist and are empty. The default "x" would come back if a value
        // were missing, so the two checks tell blanking from removal.
        EXPECT_TRUE(ini_.ValueExists(first, gone)) << gone;
        EXPECT_EQ(ini_.ReadString(first, gone, "x"), "") << gone;
    }
    EXPECT_FALSE(ini_.SectionExists(lists + "\\11"));
    EXPECT_FALSE(ini_.SectionExists(lists + "\\12"));
    EXPECT_TRUE(ini_.SectionExists(lists + "\\10"));

    TChartPriceLists loaded = MakeChartPriceLists();
    LoadChartPriceLists(ini_, "Default", loaded);
    // The blanked positions do not return as empty rows, because the load stops at the stored
    // count of 5.
    EXPECT_EQ(loaded[0].Products.size(), 5U);
    EXPECT_EQ(ColumnsOf(loaded[0]), std::vector<int32_t>{2});
}

} // namespace

TEST(ChartListEditing, AProductMovesToItsTargetAndTheOthersShiftByOne)
{
    struct Case {
        int32_t from;
        int32_t to;
        bool moved;
        std::vector<std::string> after;
    };
    // A target is clamped before it is compared: 99 becomes 3, which moves the product at 1 but
    // leaves the one at 3 where it is. A start of 4 or -1 is refused, not clamped.
    const Case cases[] = {
        {0, 2, true, {"B", "C", "A", "D"}},   {3, 1, true, {"A", "D", "B", "C"}},
        {1, 99, true, {"A", "C", "D", "B"}}, // dropped below the last row
        {2, 2, false, {"A", "B", "C", "D"}}, // onto its own row
        {3, 99, false, {"A", "B", "C", "D"}}, {4, 0, false, {"A", "B", "C", "D"}},
        {-1, 0, false, {"A", "B", "C", "D"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> products{"A", "B", "C", "D"};
        EXPECT_EQ(MoveChartListProduct(products, c.from, c.to), c.moved) << c.from << "->" << c.to;
        EXPECT_EQ(products, c.after) << c.from << "->" << c.to;
    }
    std::vector<std::string> none;
    // In an empty list a start of 0 is already outside, so the move is refused before any target
    // is worked out.
    EXPECT_FALSE(MoveChartListProduct(none, 0, 0));
}

TEST(ChartListEditing, OnlyTwoPressesWithin300MillisecondsStartARename)
{
    TChartTabDoublePress press;
    EXPECT_FALSE(press.Press(1000));
    // 1299 - 1000 = 299 is within the interval. The next press is measured from 1299, not from
    // 1000, and 1599 - 1299 = 300 just misses it.
    EXPECT_TRUE(press.Press(1299));
    EXPECT_FALSE(press.Press(1599)); // 300 ms after the previous press
    // The press at 1600 comes 1 ms after the last one and would count as the second of a pair
    // without this reset.
    press.Reset();
    EXPECT_FALSE(press.Press(1600)); // the first press after a list was shown
    // Two presses at the same millisecond are 0 ms apart and make a pair.
    EXPECT_TRUE(press.Press(1600));
    EXPECT_EQ(ChartPriceListName(std::string(120, 'n')), std::string(99, 'n'));
}
