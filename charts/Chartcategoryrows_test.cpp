// The catalogue grid's rows and columns: subscriptions follow the code
// list, custom lists stop growing at the limit, copies are tab-separated
// lines, and only the two sortable ids order rows.
#include "charts/Chartcategoryrows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Pricedata.h"

namespace {

// The ports count subscriptions instead of opening any: held_ goes up on subscribe and down on
// release, so a code whose row is gone must be back at 0. The price list is global and is made
// anew around each test. A row list must not outlive the fixture, because its ports write to held_
// through this.
class CategoryRowsTest : public ::testing::Test {
  protected:
    void SetUp() override { InitPriceData(); }
    void TearDown() override { FreePriceData(); }

    TCategoryPricePorts Ports()
    {
        // The map creates a missing code at 0 before counting, so a release without a subscription
        // shows as -1 instead of getting lost.
        return {.subscribe = [this](const std::string& code) { ++held_[code]; },
                .release = [this](const std::string& code) { --held_[code]; }};
    }
    int Held() const
    {
        int total = 0;
        for (const auto& [code, count] : held_)
            total += count;
        return total;
    }

    std::map<std::string, int> held_;
};

TEST_F(CategoryRowsTest, EveryListedCodeHoldsOneSubscriptionUntilItLeaves)
{
    {
        // The inner block ends the list's life before the last check, so that check sees what the
        // destructor released.
        TCategoryRows rows(Ports());
        rows.SetCodes({"A", "B", "A"});
        // The repeated code counts per row: "A" stands at 2 and "B" at 1. The next SetCodes must
        // release all three, which leaves only "C" and a total of 1.
        EXPECT_EQ(held_["A"], 2);
        rows.SetCodes({"C"});
        EXPECT_EQ(Held(), 1);
        EXPECT_EQ(held_["C"], 1);
        int32_t added = -1;
        // An empty second code adds no row, so the list is now "C", "D". Removing row 0 then
        // releases "C" alone and the total falls from 2 to 1.
        EXPECT_EQ(rows.Add("D", "", -1, added), TCategoryRows::AddResult::Added);
        EXPECT_TRUE(rows.Remove(0, 0));
        EXPECT_EQ(held_["C"], 0);
        EXPECT_EQ(Held(), 1);
    }
    EXPECT_EQ(Held(), 0); // the table going away releases its rows
}

TEST_F(CategoryRowsTest, CustomListsTakeNewCodesAfterTheSelectionUpToTheLimit)
{
    struct Case {
        const char* name;
        std::vector<std::string> codes;
        int32_t selected;
        std::string code, second;
        TCategoryRows::AddResult result;
        std::vector<std::string> after;
    };
    // With row 0 selected, "C" and "D" both land behind "A" in the order given, not reversed. The
    // 17-letter code loses its last letter, "Q". A code already listed changes nothing and is
    // reported as NothingNew.
    const Case cases[] = {
        {"no selection: at the end",
         {"A", "B"},
         -1,
         "C",
         "",
         TCategoryRows::AddResult::Added,
         {"A", "B", "C"}},
        {"after the selected row",
         {"A", "B"},
         0,
         "C",
         "D",
         TCategoryRows::AddResult::Added,
         {"A", "C", "D", "B"}},
        {"last row selected", {"A", "B"}, 1, "C", "", TCategoryRows::AddResult::Added, {"A", "B", "C"}},
        {"listed already", {"A", "B"}, -1, "B", "", TCategoryRows::AddResult::NothingNew, {"A", "B"}},
        {"cut to 16", {}, -1, "ABCDEFGHIJKLMNOPQ", "", TCategoryRows::AddResult::Added, {"ABCDEFGHIJKLMNOP"}},
    };
    for (const Case& c : cases) {
        TCategoryRows rows(Ports());
        rows.SetCodes(c.codes);
        int32_t added = -1;
        EXPECT_EQ(rows.Add(c.code, c.second, c.selected, added), c.result) << c.name;
        EXPECT_EQ(rows.Codes(), c.after) << c.name;
    }

    TCategoryRows rows(Ports());
    std::vector<std::string> codes;
    // 99 codes are one below the limit of 100, so the single test lets both new codes in: 99 + 2 =
    // 101 rows, the last at index 100. At 101 the next Add is refused and the list stays as it
    // was.
    for (int i = 0; i < 99; ++i)
        codes.push_back("P" + std::to_string(i));
    rows.SetCodes(codes);
    int32_t added = -1;
    EXPECT_EQ(rows.Add("X", "Y", -1, added), TCategoryRows::AddResult::Added);
    EXPECT_EQ(rows.Codes().size(), 101u);
    EXPECT_EQ(added, 100);
    EXPECT_EQ(rows.Add("Z", "", -1, added), TCategoryRows::AddResult::TooLong);
    EXPECT_EQ(rows.Codes().size(), 101u);
}

TEST_F(CategoryRowsTest, ACopyIsOneTabSeparatedLinePerRow)
{
    TProduct product{};
    std::strcpy(product.ProductCode, "0005.HK");
    std::strcpy(product.ProductName, "Bank");
    // The record goes into the global list made by SetUp. "UNKNOWN" gets no record on purpose: its
    // row is still copied, with the code standing in for the name in column 1.
    PriceList->AddRecord(product);
    TCategoryRows rows(Ports());
    rows.SetCodes({"0005.HK", "UNKNOWN", "0005.HK"});
    EXPECT_EQ(rows.CopyText(0, 2, {0, 1}), "0005.HK\tBank\r\nUNKNOWN\tUNKNOWN\r\n0005.HK\tBank\r\n");
    EXPECT_EQ(rows.CopyText(1, 1, {0}), "UNKNOWN\r\n");
    // Rows 5 to 9 lie beyond the three listed ones and give an empty text, not blank lines.
    EXPECT_EQ(rows.CopyText(5, 9, {0}), "");
}

TEST_F(CategoryRowsTest, ColumnsDefaultsAndSortFollowTheCatalogueMode)
{
    EXPECT_EQ(CategoryDefaultColumns(true).size(), 18u);
    EXPECT_EQ(CategoryDefaultColumns(false).size(), 24u);
    EXPECT_EQ(CategoryDefaultColumns(true).front(), 1);
    EXPECT_EQ(CategoryDefaultColumns(false).back(), 72);
    EXPECT_EQ(CategoryColumnTitles(false).size(), 97u);
    EXPECT_EQ(CategoryColumnTitles(false)[24], "-");

    TProduct low{};
    TProduct high{};
    // The two keys order the pair in opposite ways. By quantity, 1 comes before 5, so low is
    // first; by change, 90 - 100 = -10 comes before 120 - 100 = +20, so high is first. A sort that
    // ignored the id would fail one of them.
    low.TradeQty[0] = 1;
    high.TradeQty[0] = 5;
    low.PrevClose = high.PrevClose = 100;
    low.TradePrice[0] = 120; // +20
    high.TradePrice[0] = 90; // -10
    EXPECT_TRUE(CategoryLessRow(13, low, high));
    EXPECT_FALSE(CategoryLessRow(13, high, low));
    EXPECT_TRUE(CategoryLessRow(22, high, low));
    // An id that orders nothing must say false both ways, which a sort reads as equal rows.
    EXPECT_FALSE(CategoryLessRow(10, low, high));
    EXPECT_FALSE(CategoryLessRow(10, high, low));
}

TEST_F(CategoryRowsTest, TheBlackStyleColoursMovementAndSides)
{
    // The values 1 to 4 are markers, not real colours: an expected text of 3 shows that
    // firstColumn was picked.
    const TCategoryColours base{.text = 1, .background = 2, .firstColumn = 3, .selectionText = 4};
    TProduct up{};
    // One product gives both movement colours: the trade at 110 is above the previous close of 100
    // (id 22), the low at 90 is below it (id 15).
    up.PrevClose = 100;
    up.TradePrice[0] = 110;
    up.LowPrice = 90;
    struct Case {
        int32_t id;
        int32_t column;
        const TProduct* product;
        bool white;
        bool current;
        TColor text;
    };
    // The same id 22 gives three results: the movement colour, 0xFFFFFF without a product, and the
    // base text in the white style. The last two rows show that the first grid column and the
    // current cell take their own colours.
    const Case cases[] = {
        {22, 3, &up, false, false, 0x0000FF},
        {15, 3, &up, false, false, 0x00FF00},
        {22, 3, nullptr, false, false, 0xFFFFFF},
        {22, 3, &up, true, false, 1},
        {1, 3, &up, false, false, 0x00FFFF},
        {7, 3, &up, false, false, 0x00FF00},
        {8, 3, &up, false, false, 0x0000FF},
        {5, 0, &up, true, false, 3},
        {5, 3, &up, true, true, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CategoryCellColours(c.id, c.column, c.product, c.white, base, c.current).text, c.text)
            << c.id << " " << c.column;
}

TEST_F(CategoryRowsTest, TheSingleWindowWordsSomeTitlesItsOwnWayInChineseOnly)
{
    EXPECT_EQ(CategoryColumnTitles(true)[17], "Prv Close"); // English: the same words
    // The language is shared by the whole process, so it is put back before the checks. Both title
    // lists are already filled by then, and FindLangText is given language 2 itself.
    const int32_t language = CurrentLanguage();
    SetLanguage(2);
    const std::vector<std::string> plain = CategoryColumnTitles(false);
    const std::vector<std::string> single = CategoryColumnTitles(true);
    SetLanguage(language);
    EXPECT_EQ(single[13], FindLangText(2, txt::SinglePriceLQty));
    EXPECT_EQ(single[17], FindLangText(2, txt::SinglePricePrvClose));
    // Without this difference the check above would also pass if the single window simply used the
    // plain title.
    EXPECT_NE(single[17], plain[17]);
    EXPECT_EQ(single[10], plain[10]); // "Last" has no single-window wording
}

} // namespace
