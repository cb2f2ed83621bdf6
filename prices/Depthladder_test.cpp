/*
 * Checks the price ladder's pure functions: how many levels to show, which cell means what, which
 * text it gets, what a click picks, the order quantity and the cell sizes. The tests build a small
 * book with Book(), pass it in with a layout and compare plain values. DepthCellAt turns a column
 * and row into a cell, and its result is what DepthCellText formats. Most checks are tables of
 * cases whose name or coordinates are printed on failure.
 */
#include "core/Textids.h"
#include "prices/Depthladder.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Prices 100+i / 200+i and quantities 10·(i+1) on the first `levels` levels.
TDepthBook Book(int32_t levels)
{
    TDepthBook book;
    for (int32_t i = 0; i < levels; ++i) {
        // Bids fall from 100 and asks rise from 200, so index 0 is the best level on both sides.
        // Book(3) has bids 100, 99, 98 and asks 200, 201, 202.
        book.bidPrice[i] = 100 - i;
        book.askPrice[i] = 200 + i;
        // Ask quantities are a hundred times the bid quantities, so a sum taken from the wrong
        // side cannot match: three bids give 60, three asks 6000.
        book.bidQty[i] = 10 * (i + 1);
        book.askQty[i] = 1000 * (i + 1);
    }
    return book;
}

TEST(DepthLadder, LevelCountFollowsSettingBookAndBounds)
{
    struct Case {
        const char* name;
        int32_t current, productLevels, setting, bookLevels, expected;
    };
    // A setting of 0 means automatic; other settings are held within 5 to 20. With no product
    // levels the current count stays, even against a setting of 10.
    const Case cases[] = {
        {"no levels announced keeps a new window's 5", 5, 0, 10, 20, 5},
        {"no levels announced keeps 10", 10, 0, 0, 20, 10},
        {"auto, five levels", 5, 5, 0, 5, 5},
        {"auto, level 6 filled", 5, 10, 0, 6, 10},
        {"auto, level 11 filled still shows 10", 5, 20, 0, 11, 10},
        {"setting 7", 5, 10, 7, 0, 7},
        {"setting above 20", 5, 10, 25, 0, 20},
        {"setting below 5", 5, 10, 3, 0, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextLevelCount(c.current, c.productLevels, c.setting, Book(c.bookLevels)), c.expected)
            << c.name;

    TDepthBook gapAtSix = Book(20);
    // Index 5 is level 6. It now has a bid but no ask, yet the result is still 20 because level 11
    // has both sides.
    gapAtSix.askPrice[5] = 0;
    EXPECT_EQ(AutoLevelCount(gapAtSix), 20) << "level 6 one-sided, level 11 full";
    // Now level 11 is one-sided too. The count drops to 5 although levels 7 to 10 are complete.
    gapAtSix.bidPrice[10] = 0;
    EXPECT_EQ(AutoLevelCount(gapAtSix), 5);
}

TEST(DepthLadder, HorizontalCellsMirrorTheBidsAroundTheSeparator)
{
    // Twelve columns are one label column, five bids, the separator and five asks; the three rows
    // are header, price and quantity.
    const TDepthLayout layout{false, 5};
    ASSERT_EQ(layout.ColCount(), 12);
    ASSERT_EQ(layout.RowCount(), 3);
    struct Case {
        int32_t col, row;
        TDepthCell::Kind kind;
        char side;
        int32_t level;
        const char* header;
    };
    // Bid levels run backwards towards the separator: the level index is 5 - col for bids and col
    // - 7 for asks. Column 12 lies just past the grid and must read as empty.
    const Case cases[] = {
        {1, 0, TDepthCell::Header, 'B', 4, "B5"}, {5, 0, TDepthCell::Header, 'B', 0, "B1"},
        {6, 0, TDepthCell::Empty, 0, -1, ""},     {6, 1, TDepthCell::Empty, 0, -1, ""},
        {7, 0, TDepthCell::Header, 'S', 0, "A1"}, {11, 0, TDepthCell::Header, 'S', 4, "A5"},
        {5, 1, TDepthCell::Price, 'B', 0, ""},    {7, 2, TDepthCell::Quantity, 'S', 0, ""},
        {12, 1, TDepthCell::Empty, 0, -1, ""},    {0, 0, TDepthCell::Empty, 0, -1, ""},
    };
    for (const Case& c : cases) {
        const TDepthCell cell = DepthCellAt(layout, c.col, c.row);
        EXPECT_EQ(cell.kind, c.kind) << c.col << "," << c.row;
        EXPECT_EQ(cell.side, c.side) << c.col << "," << c.row;
        EXPECT_EQ(cell.level, c.level) << c.col << "," << c.row;
        EXPECT_EQ(cell.header, c.header) << c.col << "," << c.row;
    }
    // Column 0 is not blank below the header: it carries the text ids of the row labels.
    EXPECT_EQ(DepthCellAt(layout, 0, 1).textId, txt::Prc);
    EXPECT_EQ(DepthCellAt(layout, 0, 2).textId, txt::Qty);
}

TEST(DepthLadder, CellTextsShowOnlyWhatTheLevelHas)
{
    TDepthValues values{Book(0), true, 1, 1, 1000};
    // Price 123 is to read 12.3, and quantities are shown in units of 1000, so 5000 reads 5.
    values.book.bidPrice[0] = 123;     // price without quantity
    values.book.askQty[0] = 5000;      // quantity without price
    values.book.bidPrice[1] = INT_MAX; // at auction
    values.book.bidQty[1] = 2000;
    const TDepthLayout layout{true, 5};
    struct Case {
        int32_t col, row;
        const char* text;
    };
    // The vertical columns are bid quantity, bid price, ask price and ask quantity. A missing
    // quantity is blank, but a missing price beside a quantity reads 0.0; a level with neither
    // stays blank.
    const Case cases[] = {
        {1, 1, "12.3"}, {0, 1, ""}, {2, 1, "0.0"}, {3, 1, "5"}, {1, 2, "AO"}, {0, 2, "2"}, {1, 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DepthCellText(DepthCellAt(layout, c.col, c.row), values), c.text) << c.col << "," << c.row;

    values.enabled = false;
    EXPECT_EQ(DepthCellText(DepthCellAt(layout, 1, 1), values), "") << "a disabled trade class shows nothing";
}

TEST(DepthLadder, ClickPicksTheLevelAndSumsQuantitiesThroughIt)
{
    const TDepthBook book = Book(20);
    struct Case {
        const char* name;
        TDepthLayout layout;
        int32_t col, row;
        std::optional<TDepthPick> pick;
    };
    // A click on a quantity adds up the levels from the best one to the clicked one: bid 3 gives
    // 10 + 20 + 30 = 60, ask 2 gives 1000 + 2000 = 3000. A click on a price returns quantity 0.
    const Case cases[] = {
        {"bid 3 quantity", {false, 5}, 3, 2, TDepthPick{'B', 98, 60}},
        {"bid 3 price", {false, 5}, 3, 1, TDepthPick{'B', 98, 0}},
        {"best ask quantity", {false, 5}, 7, 2, TDepthPick{'S', 200, 1000}},
        {"separator", {false, 5}, 6, 1, std::nullopt},
        {"fixed label column", {false, 5}, 0, 1, std::nullopt},
        {"header row", {false, 5}, 3, 0, std::nullopt},
        {"vertical ask 2 quantity", {true, 5}, 3, 2, TDepthPick{'S', 201, 3000}},
        {"vertical bid 5 price", {true, 5}, 1, 5, TDepthPick{'B', 96, 0}},
        {"below the shown levels", {true, 5}, 1, 6, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto pick = PickDepthLevel(c.layout, book, c.col, c.row);
        // A mismatch ends the test here, so past the continue both optionals hold a value and may
        // be dereferenced.
        ASSERT_EQ(pick.has_value(), c.pick.has_value()) << c.name;
        if (!pick)
            continue;
        EXPECT_EQ(pick->side, c.pick->side) << c.name;
        EXPECT_EQ(pick->price, c.pick->price) << c.name;
        EXPECT_EQ(pick->quantity, c.pick->quantity) << c.name;
    }

    TDepthBook full = book;
    // Two such levels add up to INT_MAX - 1, so the third would overflow an int32_t; level 20 is
    // clicked to go well beyond that.
    for (int32_t& qty : full.askQty)
        qty = INT_MAX / 2;
    EXPECT_EQ(PickDepthLevel({true, 20}, full, 3, 20)->quantity, INT_MAX)
        << "the sum stops at the largest quantity";
}

TEST(DepthLadder, EnterOrderQuantityFromLotsAndLimits)
{
    // Without a quantity the default of 2 lots applies. A limit of 5 lots cuts 8000 to 5000, and a
    // limit of 0 means no cut.
    EXPECT_EQ(EnterOrderQuantity(0, 1000, 2, 5), 2000);
    EXPECT_EQ(EnterOrderQuantity(8000, 1000, 2, 5), 5000);
    EXPECT_EQ(EnterOrderQuantity(8000, 1000, 2, 0), 8000);
    EXPECT_EQ(EnterOrderQuantity(0, 0, 2, 0), 2) << "a lot size of 0 counts as 1";
}

TEST(DepthLadder, CellSizesFillTheGrid)
{
    // The eleven equal shares exclude the 2 wide separator: 398 / 11 = 36. The label column takes
    // the rest less a margin, 34, so the widths add up to 396.
    const TDepthCellSizes horizontal = FitDepthCells({false, 5}, 400, 90);
    EXPECT_EQ(horizontal.colWidths.size(), 12u);
    EXPECT_EQ(horizontal.colWidths[1], 36); // (400-2) div 11
    EXPECT_EQ(horizontal.colWidths[6], 2);
    EXPECT_EQ(horizontal.colWidths[0], 400 - 36 * 10 - 6);
    EXPECT_EQ(horizontal.rowHeights, (std::vector<int32_t>{26, 30, 30}));
    EXPECT_EQ(horizontal.fontHeight, 25);

    // Four columns share 200 and eleven rows share 110. The first column and the header row give
    // up 4 each, leaving 46 and 6.
    const TDepthCellSizes vertical = FitDepthCells({true, 10}, 200, 110);
    EXPECT_EQ(vertical.colWidths, (std::vector<int32_t>{46, 50, 50, 50}));
    EXPECT_EQ(vertical.rowHeights.size(), 11u);
    EXPECT_EQ(vertical.rowHeights[0], 110 - 10 * 10 - 4);

    const TDepthCellSizes tiny = FitDepthCells({false, 20}, 0, 0);
    EXPECT_EQ(tiny.colWidths[1], 0) << "a grid with no room gets no negative widths";
    EXPECT_EQ(tiny.rowHeights[1], 0);

    // For five levels the vertical layout has seven fewer full columns, no separator and three
    // more rows: 400 x 90 becomes 146 x 180. Switching back must restore the size exactly.
    const TGridSize vert = SwitchedGridSize({400, 90}, true, 5, 36, 30);
    EXPECT_EQ(vert.width, 400 - 36 * 7 - 2);
    EXPECT_EQ(vert.height, 90 + 30 * 3);
    const TGridSize back = SwitchedGridSize(vert, false, 5, 36, 30);
    EXPECT_EQ(back.width, 400);
    EXPECT_EQ(back.height, 90);
}

} // namespace
