/*
 * Exercises the bounds, the resizing and the fills of the colour table on small grids.
 */
#include "core/Gridattr.h"

#include <gtest/gtest.h>

namespace {

TEST(GridAttrTest, CellsExistOnlyInsideTheTable)
{
    TGridAttr attr;
    EXPECT_EQ(attr.Cell(0, 0), nullptr);
    attr.Resize(3, 2);
    // With 3 columns and 2 rows, column 3 and row 2 are the first indexes outside, and -1 tries
    // the lower end.
    struct Case {
        int col, row;
        bool inside;
    } cases[] = {{0, 0, true}, {2, 1, true}, {3, 0, false}, {0, 2, false}, {-1, 0, false}, {0, -1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(attr.Cell(c.col, c.row) != nullptr, c.inside) << c.col << "," << c.row;
    EXPECT_EQ(attr.Row(2), nullptr);
    attr.SetColors(5, 5, 1, 2); // outside: ignored
    attr.SetColCount(-1);       // ignored
    EXPECT_EQ(attr.ColCount(), 3);
}

TEST(GridAttrTest, ResizingKeepsColoursAndZeroesNewCells)
{
    TGridAttr attr;
    attr.Resize(3, 2);
    attr.FillAll(0x0000FF, 0xFFFFFF);
    // Widening must leave the three coloured columns alone and add zeroed ones after them.
    attr.SetColCount(5);
    for (int row = 0; row < 2; ++row) {
        ASSERT_EQ(attr.Row(row)->size(), 5u);
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(attr.Cell(col, row)->fontColor, 0x0000FF);
        for (int col = 3; col < 5; ++col) {
            EXPECT_EQ(attr.Cell(col, row)->fontColor, 0);
            EXPECT_EQ(attr.Cell(col, row)->background, 0);
        }
    }
    // The new row takes the current width of five, not the three of the first Resize.
    attr.SetRowCount(3);
    EXPECT_EQ(attr.Row(2)->size(), 5u);
    EXPECT_EQ(attr.Cell(4, 2)->background, 0);
    attr.SetColCount(2);
    EXPECT_EQ(attr.Cell(2, 0), nullptr);
    EXPECT_EQ(attr.Row(1)->size(), 2u);

    attr.Resize(0, 0);
    EXPECT_EQ(attr.RowCount(), 0);
    // Cell (1, 1) was coloured before the table was emptied; a zero shows that old colours do not
    // come back.
    attr.Resize(2, 2); // grows again
    EXPECT_EQ(attr.Cell(1, 1)->fontColor, 0);
}

TEST(GridAttrTest, FillsReachTheirCellsOnly)
{
    TGridAttr attr;
    attr.Resize(3, 3);
    attr.FillColumnFont(1, 7);
    // Row 2 is filled after column 1, so the cell they share, (1, 2), ends with 8 and not 7.
    attr.FillRow(2, 8, 9);
    attr.SetFontColor(0, 0, 5);
    EXPECT_EQ(attr.Cell(1, 0)->fontColor, 7);
    EXPECT_EQ(attr.Cell(1, 2)->fontColor, 8);
    EXPECT_EQ(attr.Cell(0, 2)->background, 9);
    EXPECT_EQ(attr.Cell(0, 1)->fontColor, 0);
    EXPECT_EQ(attr.Cell(0, 0)->fontColor, 5);
    EXPECT_EQ(attr.Cell(0, 0)->background, 0);
}

} // namespace
