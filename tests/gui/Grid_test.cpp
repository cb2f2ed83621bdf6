/*
 * Puts a table grid widget through its public calls and checks what comes out on three sides: the
 * change signals of its Qt model, the pixels it renders, and the sizes, texts and states it
 * reports back. A text is either stored in the grid or answered by a callback, then travels
 * through the model to the painting, so several tests change the source first and ask for a
 * repaint afterwards. The base fixture makes a fresh grid for each test, and the paint fixture
 * fills and shows it and compares its picture with one drawn by Qt's own item delegate. Grid calls
 * take the column before the row while Qt model indexes take the row first, so the two orders
 * alternate throughout.
 */
#include "platform/gui/Controls.h"
#include "platform/gui/Grid.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace qm::gui {
namespace {

// A 5 x 4 grid with one fixed row and column, as most list windows have.
class GridTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Valid columns are therefore 0 to 4 and rows 0 to 3, limits that the tests of outside
        // cells, merges and hidden columns count on.
        grid.SetColCount(5);
        grid.SetRowCount(4);
        grid.resize(500, 200);
    }
    Grid grid;
};

TEST_F(GridTest, ModelPassesQtsModelTester)
{
    // The tester hooks itself to the model's signals when constructed, so it must exist before the
    // first change below to see each insertion and removal.
    QAbstractItemModelTester tester(grid.Model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    grid.SetCell(1, 1, QStringLiteral("a"));
    grid.AddCheckBox(2, 2, true);
    grid.SetRowCount(10);
    // Cuts off column 2 together with the check box just put there; growing to six columns
    // afterwards must cope with that.
    grid.SetColCount(2);
    grid.RemoveRows(0, 3);
    grid.SetColCount(6);
    // Going through an empty grid is the edge case here. The final 3 rows and 6 columns come from
    // the last sizing calls, not from anything left of the earlier ones.
    grid.SetRowCount(0);
    grid.SetRowCount(3);
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.ColCount(), 6);
}

TEST_F(GridTest, EachCellsStyleIsAskedOncePerPaint)
{
    // With no fixed rows or columns, no separate view lies over the data and asks for the style of
    // the same cells a second time, so the count can be exactly one per cell.
    grid.SetFixedRows(0);
    grid.SetFixedCols(0);
    int asked = 0;
    grid.OnGetCellColor = [&asked](int, int, CellStyle& style) {
        ++asked;
        style.fontColor = clRed;
    };
    grid.show();
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    grid.render(&image);
    // The first render may ask more while things settle; only the second one is counted.
    asked = 0;
    grid.render(&image);
    EXPECT_EQ(asked, 5 * 4); // colours and font from one answer per cell
}

TEST_F(GridTest, OnlyChangedCellsAreRepainted)
{
    grid.SetCell(1, 1, QStringLiteral("10.5"));
    grid.SetCell(2, 1, QStringLiteral("200"));
    // The spy starts after the two starting texts are in, so it records just the calls that
    // follow.
    QSignalSpy changed(grid.Model(), &QAbstractItemModel::dataChanged);
    grid.SetCell(1, 1, QStringLiteral("10.5")); // same text
    grid.SetCell(2, 1, QStringLiteral("201"));
    grid.SetCellColors(3, 2, clRed, clNone);
    grid.SetCellColors(3, 2, clRed, clNone); // same colours
    // Of the four calls since the spy started, the repeated text and the repeated colours must
    // stay silent, which leaves the text of cell (2,1) and the colours of cell (3,2).
    ASSERT_EQ(changed.size(), 2);
    for (const QList<QVariant>& signal : changed)
        EXPECT_EQ(signal[0].toModelIndex(), signal[1].toModelIndex()) << "one cell per signal";
    // Column 2, row 1 in grid terms is index(1, 2) in the model's.
    EXPECT_EQ(changed[0][0].toModelIndex(), grid.Model()->index(1, 2));
    EXPECT_EQ(changed[1][0].toModelIndex(), grid.Model()->index(2, 3));
    // A window may still force a cell to repaint.
    grid.RepaintCell(1, 1);
    // The forced repaint signals although nothing about the cell changed, taking the count from 2
    // to 3.
    EXPECT_EQ(changed.size(), 3);
}

// Cells asked for while painting: a repaint is asked only when the text
// differs from what the cell showed at its last paint, whatever other
// readers of the text saw in between.
TEST_F(GridTest, AskedTextRepaintsOnlyWhenItDiffersFromThePaintedText)
{
    // The callback holds this variable by reference, so assigning to it changes the cell's text
    // without the grid being told.
    QString price = QStringLiteral("100");
    grid.OnGetCellText = [&price](int col, int row) -> std::optional<QString> {
        if (col == 1 && row == 1)
            return price;
        return std::nullopt;
    };
    grid.show();
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    // This paint is what records "100" as the text the cell shows; the comparisons below are
    // against it.
    grid.render(&image);
    QSignalSpy changed(grid.Model(), &QAbstractItemModel::dataChanged);

    grid.RepaintCellIfTextChanged(1, 1);
    EXPECT_EQ(changed.size(), 0) << "the cell shows its text already";

    price = QStringLiteral("101");
    // Reading asks the callback and gets the new text, but must not replace the remembered painted
    // text. If it did, the return to "100" just below would look like a change.
    EXPECT_EQ(grid.Cell(1, 1), QStringLiteral("101")); // read, not painted
    price = QStringLiteral("100");
    grid.RepaintCellIfTextChanged(1, 1);
    EXPECT_EQ(changed.size(), 0) << "back to the painted text before any paint";

    price = QStringLiteral("101");
    (void)grid.Cell(1, 1);
    grid.RepaintCellIfTextChanged(1, 1);
    ASSERT_EQ(changed.size(), 1) << "a read of the new text does not count as its paint";
    EXPECT_EQ(changed[0][0].toModelIndex(), grid.Model()->index(1, 1));

    // Painting "101" makes it the remembered text, so asking again adds no signal. The cell
    // outside the grid adds none either, and the count stays at 1.
    grid.render(&image);
    grid.RepaintCellIfTextChanged(1, 1);
    grid.RepaintCellIfTextChanged(9, 9); // outside the grid
    EXPECT_EQ(changed.size(), 1);
}

// The grid's own painting of its cells against what the style's item
// painting (QStyledItemDelegate's) draws for the same cells.
class GridPaintTest : public GridTest {
  protected:
    // The style's painting, with the grid's focus and hidden selection.
    class StyleItems : public QStyledItemDelegate {
      public:
        explicit StyleItems(bool selectionVisible) : selectionVisible_(selectionVisible) {}
        void paint(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const override
        {
            // The option comes in as const, so the states are cleared on a copy that is then
            // handed to the style.
            QStyleOptionViewItem opt(option);
            opt.state &= ~QStyle::State_HasFocus;
            if (!selectionVisible_)
                opt.state &= ~QStyle::State_Selected;
            QStyledItemDelegate::paint(painter, opt, index);
        }

      private:
        bool selectionVisible_;
    };

    void SetUp() override
    {
        // The base set-up has to run first, because the filling loops over the row and column
        // counts it sets.
        GridTest::SetUp();
        ShowPrices(grid);
    }
    static void ShowPrices(Grid& g)
    {
        // Each cell gets its own text, column times 1234.5 followed by the row: cell (1,1) holds
        // "1234.5.1" and cell (2,2) holds "2469.2". Later cases reuse these two texts.
        for (int row = 0; row < g.RowCount(); ++row)
            for (int col = 0; col < g.ColCount(); ++col)
                g.SetCell(col, row, QStringLiteral("%1.%2").arg(col * 1234.5).arg(row));
        g.show();
    }
    static QImage Painted(Grid& g)
    {
        QCoreApplication::processEvents(); // the scroll bars a sizing shows or hides
        // A format without alpha keeps the pixel comparison to visible colour alone.
        QImage image(g.size(), QImage::Format_RGB32);
        g.render(&image);
        return image;
    }
    static QImage PaintedByTheStyle(Grid& g, bool selectionVisible = true)
    {
        // The delegate lives on the stack and Qt views do not own theirs, so each view must be
        // given its former one back before this function returns.
        StyleItems style(selectionVisible);
        QAbstractItemDelegate* own = g.itemDelegate();
        // The fixed rows and columns are drawn by child views, so these need the swap as well. All
        // of them get the grid's delegate back afterwards, which assumes they shared it before.
        QList<QTableView*> views = g.findChildren<QTableView*>();
        views.append(&g);
        for (QTableView* view : views)
            view->setItemDelegate(&style);
        QImage image = Painted(g);
        for (QTableView* view : views)
            view->setItemDelegate(own);
        return image;
    }
    // The pixels of a cell's rectangle in the grid.
    QImage CellOf(const QImage& image, int col, int row) const
    {
        // The cell's rectangle is relative to the viewport while the image covers the whole widget
        // with its frame, so it is shifted by the viewport's position.
        return image.copy(grid.visualRect(grid.Model()->index(row, col)).translated(grid.viewport()->pos()));
    }
    // An empty result means the pictures are equal. Otherwise the text gives the number of
    // differing pixels and the first one's position, which a failed expectation then prints.
    static std::string Differences(const QImage& a, const QImage& b)
    {
        if (a.size() != b.size())
            return "sizes differ";
        // The counter goes up only for a pixel that differs, since the comparison stands before it
        // in the condition. The position is stored when the count was still zero, so it is the
        // first in row order.
        int count = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0)
                    first = QPoint(x, y);
        return count == 0 ? std::string()
                          : std::to_string(count) + " pixels, the first at " + std::to_string(first.x()) +
                                "," + std::to_string(first.y());
    }
};

// Texts on one line are laid out once and drawn from their glyphs; with
// every look a cell can have, the picture is the style's.
TEST_F(GridPaintTest, CellsPaintAsTheStyleItemsDo)
{
    struct Case {
        const char* look;
        std::function<void(Grid&)> set;
        // Passed to the reference painting, which then drops the selected state too; the case that
        // hides the selection is the one that sets it to false.
        bool selectionVisible = true;
    };
    // Builds a set-up step for a case: the outer function fixes the alignment, the inner one
    // installs a callback that answers it for every cell.
    const auto align = [](Qt::Alignment alignment) {
        return [alignment](Grid& g) { g.OnGetAlignment = [alignment](int, int) { return alignment; }; };
    };
    const Case cases[] = {
        {"left", [](Grid&) {}},
        {"right", align(Qt::AlignRight | Qt::AlignVCenter)},
        {"centred", align(Qt::AlignCenter)},
        {"top, painted by the style", align(Qt::AlignLeft | Qt::AlignTop)},
        {"elided",
         [](Grid& g) {
             // At 30 pixels the numbers no longer fit, and at 4 there is hardly room for anything,
             // so both shortened and nearly vanished texts are compared.
             g.SetColWidth(1, 30);
             g.SetColWidth(2, 4);
             g.SetCell(3, 2, QStringLiteral("a text far wider than its column"));
         }},
        {"elided on the right",
         [&align](Grid& g) {
             align(Qt::AlignRight | Qt::AlignVCenter)(g);
             g.SetColWidth(1, 30);
         }},
        {"bold, large, coloured",
         [](Grid& g) {
             // The rules for columns and rows overlap on purpose of coverage: cell (1,3) is bold
             // and large at once, and cell (3,2) is red on yellow.
             g.OnGetCellColor = [](int col, int row, CellStyle& style) {
                 style.fontStyle = col == 1   ? fsBold
                                   : col == 2 ? fsItalic
                                   : col == 4 ? fsUnderline | fsStrikeOut
                                              : 0;
                 style.fontSize = row == 3 ? 15 : 0;
                 style.fontColor = row == 2 ? clRed : clNone;
                 style.background = col == 3 ? clYellow : clNone;
             };
         }},
        {"bands and a fixed font",
         [](Grid& g) {
             VclFont fixed;
             fixed.size = 11;
             fixed.style = fsBold;
             g.SetFixedFont(fixed);
             g.SetBands(true, clWhite, clCream);
             g.SetFixedColor(clSilver);
         }},
        {"selected", [](Grid& g) { g.SetRow(2), g.SetCol(3); }},
        {"selection hidden", [](Grid& g) { g.SetRow(2), g.SetCol(3), g.SetSelectionVisible(false); }, false},
        {"grid line colour", [](Grid& g) { g.SetGridLineColor(clBlue); }},
        {"empty, two lines and a check box, painted by the style",
         [](Grid& g) {
             g.SetCell(1, 1, QString());
             g.SetCell(2, 1, QStringLiteral("two\nlines"));
             g.AddCheckBox(3, 1, true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.look);
        // A new grid per case keeps callbacks, widths and fonts set by one look from reaching the
        // next.
        Grid g;
        g.SetColCount(5);
        g.SetRowCount(4);
        g.resize(500, 200);
        // Filling comes before the case's own step because it writes all cells and would overwrite
        // the texts some cases set.
        ShowPrices(g);
        c.set(g);
        EXPECT_EQ(Differences(Painted(g), PaintedByTheStyle(g, c.selectionVisible)), "");
    }
}

// A text shown once is drawn again from what was laid out for it: what
// changes since must show, what did not must stay as it was.
TEST_F(GridPaintTest, AChangedCellShowsItsNewTextAndTheOthersStay)
{
    struct Case {
        const char* change;
        std::function<void(Grid&)> make;
        // When a column changes width, its other cells change their picture too. The cells above
        // and below are then taken from column 1 instead of column 2.
        bool column = false; // the change is the column's
    };
    // The second case takes the text of cell (1,1), so a layout kept for that text may be used
    // again, but it must appear in the right place and leave cell (1,1) alone.
    const Case cases[] = {
        {"a new text", [](Grid& g) { g.SetCell(2, 2, QStringLiteral("2470.5")); }},
        {"a text shown before, in another cell",
         [](Grid& g) { g.SetCell(2, 2, QStringLiteral("1234.5.1")); }},
        {"the same text, narrower", [](Grid& g) { g.SetColWidth(2, 25); }, true},
        {"the same text, bold",
         [](Grid& g) {
             g.OnGetCellColor = [](int col, int row, CellStyle& style) {
                 style.fontStyle = col == 2 && row == 2 ? fsBold : 0;
             };
         }},
        {"the same text, on the right",
         [](Grid& g) {
             g.OnGetAlignment = [](int col, int row) -> Qt::Alignment {
                 return col == 2 && row == 2 ? Qt::AlignRight | Qt::AlignVCenter
                                             : Qt::AlignLeft | Qt::AlignVCenter;
             };
         }},
    };
    grid.resize(700, 200); // no scroll bar comes or goes with a column's width
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // The same grid serves all cases, so text, width and callbacks go back to the start values
        // first; "2469.2" is what the filling put into this cell.
        grid.SetCell(2, 2, QStringLiteral("2469.2"));
        grid.SetColWidth(2, 100);
        grid.OnGetCellColor = nullptr;
        grid.OnGetAlignment = nullptr;
        const QImage before = Painted(grid);
        // Cut out before the change, because the cell's rectangle is read from the grid as it is
        // now. Once the column is 25 pixels wide it would give a different piece of the old
        // picture.
        const QImage cellBefore = CellOf(before, 2, 2);
        c.make(grid);
        const QImage after = Painted(grid);
        // Guards against a stale layout being drawn again; the comparison after it checks that the
        // new picture is also the correct one.
        EXPECT_NE(Differences(cellBefore, CellOf(after, 2, 2)), "") << "the cell shows what it showed";
        EXPECT_EQ(Differences(after, PaintedByTheStyle(grid)), "");
        // The cells around it whose texts and widths stay.
        for (const auto& [col, row] : {std::pair{1, 2}, {c.column ? 1 : 2, 1}, {c.column ? 1 : 2, 3}})
            EXPECT_EQ(Differences(CellOf(before, col, row), CellOf(after, col, row)), "")
                << col << "," << row;
    }
}

TEST_F(GridTest, CellsOutsideTheGridAreIgnored)
{
    QSignalSpy changed(grid.Model(), &QAbstractItemModel::dataChanged);
    // Column 5 and row 4 are the first indices past the end, so an off-by-one in the range check
    // would show here.
    grid.SetCell(5, 0, QStringLiteral("x"));
    grid.SetCell(0, 4, QStringLiteral("x"));
    grid.SetCell(-1, 0, QStringLiteral("x"));
    grid.SetCellColors(9, 9, clRed, clRed);
    grid.AddCheckBox(0, 9, true);
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(grid.Cell(5, 0), QString());
}

TEST_F(GridTest, ColoursLayerGridThenCellThenEvent)
{
    grid.SetColor(clWhite);
    grid.SetFixedColor(clSilver);
    grid.SetBands(true, clWhite, clCream);
    EXPECT_EQ(grid.StyleOf(0, 0).background, clSilver); // fixed
    EXPECT_EQ(grid.StyleOf(1, 1).background, clWhite);  // first data row
    EXPECT_EQ(grid.StyleOf(1, 2).background, clCream);  // second band
    // The first colour is the font's and the second the background's, as the next two checks tell.
    // The cell's yellow wins over the cream of its band.
    grid.SetCellColors(1, 2, clRed, clYellow);
    EXPECT_EQ(grid.StyleOf(1, 2).background, clYellow);
    EXPECT_EQ(grid.StyleOf(1, 2).fontColor, clRed);
    // The callback receives the style already filled from the lower layers and changes only the
    // fields it assigns, which is why the yellow background survives.
    grid.OnGetCellColor = [](int col, int row, CellStyle& style) {
        if (col == 1 && row == 2) {
            style.fontColor = clBlue;
            style.fontStyle = fsBold;
        }
    };
    const CellStyle style = grid.StyleOf(1, 2);
    EXPECT_EQ(style.fontColor, clBlue);
    EXPECT_EQ(style.background, clYellow); // the event left it
    EXPECT_TRUE(grid.FontOf(1, 2).bold());
    EXPECT_EQ(grid.Model()->index(2, 1).data(Qt::BackgroundRole).value<QBrush>().color(), ToQColor(clYellow));
}

TEST_F(GridTest, HiddenColumnsKeepRealIndices)
{
    grid.HideColumn(1);
    grid.HideColumn(3);
    // With columns 1 and 3 hidden, the shown ones are 0, 2 and 4 at positions 0, 1 and 2. A
    // position past the last shown column, or a hidden column, gives -1.
    EXPECT_EQ(grid.RealColIndex(0), 0);
    EXPECT_EQ(grid.RealColIndex(1), 2);
    EXPECT_EQ(grid.RealColIndex(2), 4);
    EXPECT_EQ(grid.RealColIndex(3), -1);
    EXPECT_EQ(grid.DisplColIndex(4), 2);
    EXPECT_EQ(grid.DisplColIndex(3), -1);
    // Texts are addressed by the real column, so a hidden one can still be written and read.
    grid.SetCell(3, 1, QStringLiteral("kept"));
    EXPECT_EQ(grid.Cell(3, 1), QStringLiteral("kept"));
    grid.UnHideColumn(3);
    // The shown columns are now 0, 2, 3 and 4, which puts column 3 at position 2.
    EXPECT_EQ(grid.DisplColIndex(3), 2);
}

TEST_F(GridTest, MergedCellShowsItsFirstCellsText)
{
    grid.SetCell(1, 0, QStringLiteral("Bid"));
    grid.SetCell(2, 0, QStringLiteral("hidden under the merge"));
    grid.MergeCells(1, 0, 2, 1);
    // Qt's span calls take the row first, so this asks for the merge starting at column 1, row 0.
    EXPECT_EQ(grid.columnSpan(0, 1), 2);
    grid.MergeCells(4, 0, 5, 9); // cut to the grid
    // From column 4 only one of the five columns is left, and from row 0 all four rows, so the
    // requested 5 by 9 becomes 1 by 4.
    EXPECT_EQ(grid.columnSpan(0, 4), 1);
    EXPECT_EQ(grid.rowSpan(0, 4), 4);
    grid.SplitCells(1, 0);
    EXPECT_EQ(grid.columnSpan(0, 1), 1);
}

TEST_F(GridTest, CheckBoxClickReportsTheNewState)
{
    std::vector<std::tuple<int, int, bool>> clicks;
    // Set before the check box is added, so the single click counted below also shows that adding
    // one reports nothing.
    grid.OnCheckBoxClick = [&](int col, int row, bool checked) { clicks.emplace_back(col, row, checked); };
    grid.AddCheckBox(1, 2, false);
    EXPECT_TRUE(grid.HasCheckBox(1, 2));
    EXPECT_FALSE(grid.HasCheckBox(1, 1));
    // What a user click does to the model.
    EXPECT_TRUE(grid.Model()->setData(grid.Model()->index(2, 1), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(grid.GetCheckBoxState(1, 2));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], std::make_tuple(1, 2, true));
    // Setting the state from code is not a click.
    grid.SetCheckBoxState(1, 2, false);
    EXPECT_FALSE(grid.GetCheckBoxState(1, 2));
    EXPECT_EQ(clicks.size(), 1u);
    // A cell without a check box refuses the state instead of gaining one.
    EXPECT_FALSE(grid.Model()->setData(grid.Model()->index(1, 1), Qt::Checked, Qt::CheckStateRole));
}

TEST_F(GridTest, HintsFromTheEventOrForLongTexts)
{
    grid.SetColWidth(1, 20);
    grid.SetCell(1, 1, QStringLiteral("a text far wider than twenty pixels"));
    grid.SetCell(2, 1, QStringLiteral("a"));
    const auto hint = [&](int col, int row) { return grid.Model()->index(row, col).data(Qt::ToolTipRole); };
    // The text is cut off at 20 pixels, yet no hint appears until hints for long texts are
    // switched on.
    EXPECT_FALSE(hint(1, 1).isValid());
    grid.SetHintsForLongTexts(true);
    EXPECT_EQ(hint(1, 1).toString(), PlainToolTip(grid.Cell(1, 1)));
    EXPECT_FALSE(hint(2, 1).isValid());
    grid.OnGridHint = [](int col, int row) {
        return col == 2 ? QStringLiteral("hint %1").arg(row) : QString();
    };
    // This cell's text fits and had no hint a moment ago, so the callback's answer does not depend
    // on the text being too long.
    EXPECT_EQ(hint(2, 1).toString(), PlainToolTip(QStringLiteral("hint 1")));
    // A server text that looks like markup is shown as it is.
    grid.OnGridHint = [](int, int) { return QStringLiteral("<b>0005.HK</b>"); };
    // The angle brackets are escaped, and the surrounding paragraph makes Qt treat the whole as
    // rich text, so the escapes turn back into visible brackets. The white-space style keeps the
    // line from wrapping.
    EXPECT_EQ(hint(2, 1).toString(),
              QStringLiteral("<p style='white-space:pre'>&lt;b&gt;0005.HK&lt;/b&gt;</p>"));
}

TEST_F(GridTest, SelectedRowsInRowOrderFixedRowsExcluded)
{
    grid.SetRowSelect(true);
    grid.SetRangeSelect(true);
    grid.SelectRows(0, 2);
    // The range runs from row 0 to row 2 inclusive; row 0 is fixed and drops out.
    EXPECT_EQ(grid.SelectedRows(), (std::vector<int>{1, 2}));
    grid.SetRow(3);
    EXPECT_EQ(grid.Row(), 3);
    grid.SetRow(9); // outside: unchanged
    EXPECT_EQ(grid.Row(), 3);
}

// A model answers the cells it draws; a cell it leaves shows the text
// stored in the grid (a header, say), and an empty one shows nothing.
TEST_F(GridTest, VirtualTextsAndExport)
{
    grid.SetColCount(3);
    grid.SetRowCount(2);
    grid.SetCell(1, 0, QStringLiteral("Qty"));
    // Returning no value hands the cell back to the stored text, which differs from returning an
    // empty one: in column 1 the header shows "Qty" and the row below shows nothing.
    grid.OnGetCellText = [](int col, int row) -> std::optional<QString> {
        if (col == 1)
            return std::nullopt;
        return QStringLiteral("%1%2").arg(col).arg(row);
    };
    EXPECT_EQ(grid.Cell(2, 1), QStringLiteral("21"));
    EXPECT_EQ(grid.Model()->index(0, 1).data().toString(), QStringLiteral("Qty")) << "as painted";
    // Each cell is followed by a tab, the last one included, and each row ends in CR LF. The empty
    // cell (1,1) still leaves its tab, so the columns stay aligned.
    EXPECT_EQ(grid.ExportText(), QStringLiteral("00\tQty\t20\t\r\n01\t\t21\t\r\n"));
}

TEST_F(GridTest, KeysAndClicksReportColumnAndRow)
{
    grid.show();
    std::vector<KeyCode> keys;
    // The key arrives by reference and is stored before its code is cleared, so the list keeps the
    // original.
    grid.OnKeyDown = [&](KeyCode& key) {
        if (key.code != vk::Control) // QTest presses the modifier key first
            keys.push_back(key);
        if (key.code == vk::Add)
            key.code = 0;
    };
    // The keypad modifier makes this the Add key and does not appear in the reported shift state,
    // which holds Ctrl alone.
    QTest::keyClick(&grid, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    QTest::keyClick(&grid, Qt::Key_Return);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], (KeyCode{vk::Add, ssCtrl}));
    EXPECT_EQ(keys[1], (KeyCode{vk::Return, 0}));

    std::pair<int, int> clicked{-1, -1};
    grid.OnClickCell = [&](int col, int row) { clicked = {col, row}; };
    const QRect cell = grid.visualRect(grid.Model()->index(2, 3));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(clicked, std::make_pair(3, 2));
}

TEST_F(GridTest, FixedRowsAndColumnsStayWhileTheDataScrolls)
{
    grid.SetRowCount(200);
    grid.SetColCount(30);
    grid.SetCell(3, 0, QStringLiteral("Price"));
    grid.MergeCells(3, 0, 2, 1);
    grid.show();
    // The child views are told apart by size: the fixed-row view is as tall as row 0 and wider
    // than column 0, whereas the corner is only as wide as column 0.
    QTableView* header = nullptr;
    for (QTableView* view : grid.findChildren<QTableView*>())
        if (view->isVisible() && view->height() == grid.RowHeight(0) && view->width() > grid.ColWidth(0))
            header = view;
    ASSERT_NE(header, nullptr) << "no fixed-row view over the data";
    // The merge was made on the grid, but the header cells are drawn by this view, so the span has
    // to reach it too.
    EXPECT_EQ(header->columnSpan(0, 3), 2);

    grid.verticalScrollBar()->setValue(grid.RowHeight(1) * 50);
    grid.horizontalScrollBar()->setValue(grid.ColWidth(1) * 5);
    // The header row stays at the top and follows the data sideways.
    EXPECT_EQ(header->verticalScrollBar()->value(), 0);
    EXPECT_EQ(header->horizontalScrollBar()->value(), grid.horizontalScrollBar()->value());
    EXPECT_EQ(header->indexAt(QPoint(1, 1)).row(), 0);

    // A data row brought into view lands below the fixed row, not under it.
    grid.scrollTo(grid.Model()->index(10, 8));
    // The fixed views cover the top and left strips of the data, so a cell counts as in view only
    // when it starts beyond both.
    EXPECT_GE(grid.visualRect(grid.Model()->index(10, 8)).top(), grid.RowHeight(0));
    EXPECT_GE(grid.visualRect(grid.Model()->index(10, 8)).left(), grid.ColWidth(0));

    grid.SetFixedRows(0);
    EXPECT_FALSE(header->isVisible());
}

// The fixed corner keeps cell (0,0) when the current cell moves to a data
// cell, by a click or a double click alike.
TEST_F(GridTest, FixedCornerStaysOnItsCellWhenTheCurrentCellMoves)
{
    grid.SetCell(0, 0, QStringLiteral("Id"));
    grid.SetCell(3, 2, QStringLiteral("263"));
    grid.show();
    QTableView* corner = nullptr;
    for (QTableView* view : grid.findChildren<QTableView*>())
        if (view->isVisible() && view->width() == grid.ColWidth(0) && view->height() == grid.RowHeight(0))
            corner = view;
    ASSERT_NE(corner, nullptr) << "no fixed corner view";

    const QRect cell = grid.visualRect(grid.Model()->index(2, 3));
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    grid.SetCol(4);
    grid.SetRow(3);
    // Qt views tend to scroll to their current cell. A corner that followed the move to column 4,
    // row 3 would no longer show "Id" at its top left.
    EXPECT_EQ(corner->indexAt(QPoint(1, 1)), grid.Model()->index(0, 0));
    EXPECT_EQ(corner->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(corner->verticalScrollBar()->value(), 0);
}

TEST_F(GridTest, UserSizesAColumnByDraggingItsEdgeInTheHeader)
{
    grid.show();
    QTableView* header = nullptr;
    for (QTableView* view : grid.findChildren<QTableView*>())
        if (view->isVisible() && view->height() == grid.RowHeight(0) && view->width() > grid.ColWidth(0))
            header = view;
    ASSERT_NE(header, nullptr);
    std::vector<std::pair<int, int>> resized;
    grid.OnColumnResized = [&](int col, int width) { resized.emplace_back(col, width); };
    // The callback is already set, but the list checked below has one entry only, so a width set
    // by code is not reported as the user's sizing.
    grid.SetColWidth(1, 60);
    // The left side of column 1 plus its 60 pixels is the border to column 2. Dragging it 25
    // pixels to the right gives 85.
    const int edge = header->columnViewportPosition(1) + 60;
    const int y = grid.RowHeight(0) / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + 25, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 25, y));
    EXPECT_EQ(grid.ColWidth(1), 85);
    EXPECT_EQ(resized, (std::vector<std::pair<int, int>>{{1, 85}}));

    // Away from an edge a press is a click on the header cell.
    std::pair<int, int> clicked{-1, -1};
    grid.OnClickCell = [&](int col, int row) { clicked = {col, row}; };
    // Twenty pixels into column 2 is far enough from the border to count as a click instead of the
    // start of a sizing.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->columnViewportPosition(2) + 20, y));
    EXPECT_EQ(clicked, std::make_pair(2, 0));
}

TEST_F(GridTest, AutoSizeFitsTheWidestText)
{
    grid.SetCell(1, 0, QStringLiteral("Qty"));
    grid.SetCell(1, 2, QStringLiteral("1,000,000,000"));
    grid.AutoSizeColumns(true, 4);
    // The second argument of the sizing is padding added to the widest text of the column; column
    // 0 has no text and shrinks to the 4 pixels of padding.
    EXPECT_EQ(grid.ColWidth(1), grid.TextWidth(QStringLiteral("1,000,000,000")) + 4);
    EXPECT_EQ(grid.ColWidth(0), 4);
    // The whole text shows: the width holds the delegate's margins too.
    const QFontMetrics metrics(grid.font());
    EXPECT_GT(grid.ColWidth(1), metrics.horizontalAdvance(QStringLiteral("1,000,000,000")) + 4);

    // A header painted bold is measured bold.
    grid.SetCell(2, 0, QStringLiteral("Accumulated Qty"));
    grid.OnGetCellColor = [](int, int row, CellStyle& style) {
        if (row == 0)
            style.fontStyle = fsBold;
    };
    // The bold look comes only from the callback, so the sizing has to ask for each cell's style
    // before measuring it.
    grid.AutoSizeColumns(true, 0);
    QFont bold = grid.font();
    bold.setBold(true);
    EXPECT_GE(grid.ColWidth(2), QFontMetrics(bold).horizontalAdvance(QStringLiteral("Accumulated Qty")));
}

// Texts that grow after a sizing widen their columns once the grid is told
// to (a title merged across columns widens the last of them, so that the
// columns together hold it); a shorter text and a grid never told leave
// them alone.
TEST_F(GridTest, ColumnsGrowToTextsGivenAfterASizing)
{
    const QString wide = QStringLiteral("1,234,567,890");
    // The ways a new text reaches the grid: stored directly, or answered by the callback and
    // noticed through one of four repaint calls.
    enum class Via { Set, AskedIfChanged, AskedAtRepaint, AskedAtRowRepaint, AskedAtWholeRepaint };
    struct Case {
        const char* name;
        bool grows;
        Via via;
        int merged; // columns the cell spans
        QString text;
        bool widened;
    };
    const Case cases[] = {
        {"a wider text set", true, Via::Set, 1, wide, true},
        {"a wider text asked for", true, Via::AskedIfChanged, 1, wide, true},
        {"a wider text asked for at a repaint", true, Via::AskedAtRepaint, 1, wide, true},
        {"a wider text asked for at its row's repaint", true, Via::AskedAtRowRepaint, 1, wide, true},
        {"a wider text asked for at the grid's repaint", true, Via::AskedAtWholeRepaint, 1, wide, true},
        {"a shorter text", true, Via::Set, 1, QStringLiteral("1"), false},
        {"a merged cell", true, Via::Set, 2, wide, true},
        {"a merged cell repainted", true, Via::AskedAtRepaint, 2, wide, true},
        {"a shorter text in a merged cell", true, Via::Set, 2, QStringLiteral("1"), false},
        {"a grid not told to", false, Via::Set, 1, wide, false},
        {"a grid not told to, repainted", false, Via::AskedAtRepaint, 1, wide, false},
        {"a grid not told to, repainted whole", false, Via::AskedAtWholeRepaint, 1, wide, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This local grid takes the place of the fixture's inside the loop, and it is never shown,
        // so the widening cannot wait for a paint.
        Grid grid;
        grid.SetColCount(5);
        grid.SetRowCount(4);
        grid.SetCell(1, 1, QStringLiteral("10"));
        // Sizes column 1 to "10" plus 4 pixels. The longer text must come later, or the sizing
        // would already make room for it and nothing would be left to grow.
        grid.AutoSizeColumns(true, 4);
        if (c.grows)
            grid.SetColumnsGrowToTexts(4);
        if (c.merged > 1)
            grid.MergeCells(1, 1, c.merged, 1);
        const int before = grid.ColWidth(1);
        const int beforeNext = grid.ColWidth(2);
        if (c.via == Via::Set) {
            grid.SetCell(1, 1, c.text);
        } else {
            grid.OnGetCellText = [&c](int col, int row) -> std::optional<QString> {
                if (col == 1 && row == 1)
                    return c.text;
                return std::nullopt;
            };
            if (c.via == Via::AskedIfChanged)
                grid.RepaintCellIfTextChanged(1, 1);
            else if (c.via == Via::AskedAtRowRepaint)
                grid.RepaintRow(1);
            else if (c.via == Via::AskedAtWholeRepaint)
                grid.RepaintAll();
            else
                grid.RepaintCell(1, 1);
        }
        if (c.widened && c.merged > 1) {
            EXPECT_EQ(grid.ColWidth(1), before) << "the merged cell's first column";
            // The first column keeps its width and the second takes what is missing. It starts at
            // 4 pixels, being empty, and ends at the width of the long text less that of "10".
            EXPECT_EQ(grid.ColWidth(1) + grid.ColWidth(2), grid.TextWidth(c.text) + 4);
        } else if (c.widened) {
            EXPECT_EQ(grid.ColWidth(1), grid.TextWidth(c.text) + 4);
        } else {
            EXPECT_EQ(grid.ColWidth(1), before);
            EXPECT_EQ(grid.ColWidth(2), beforeNext);
        }
    }
}

// A ticker adds its rows after a sizing: they take the sized height, not
// the grid's first default.
TEST_F(GridTest, RowsAddedAfterARowSizingTakeItsHeight)
{
    grid.AutoSizeRows(2);
    // The argument is padding again: font height plus 2 pixels.
    const int sized = QFontMetrics(grid.font()).height() + 2;
    ASSERT_EQ(grid.RowHeight(1), sized);
    grid.SetRowCount(grid.RowCount() + 3);
    EXPECT_EQ(grid.RowHeight(grid.RowCount() - 1), sized);
}

// The fixed column names the row beside it, however the data moved there:
// a row added and scrolled to at once, the wheel over the data or over the
// fixed column, or a scroll by code. A row out of step there is an order
// number beside another order's figures.
TEST_F(GridTest, FixedColumnStaysBesideItsRowsHoweverTheDataScrolls)
{
    struct Case {
        const char* name;
        std::function<void(Grid&, QTableView& fixedCol)> scroll;
    };
    // One wheel notch is 120 units in Qt, and a negative vertical delta scrolls down. The event is
    // sent directly, so it has been handled when the call returns.
    const auto wheel = [](QWidget* target, int notches) {
        const QPoint at(2, target->height() / 2);
        QWheelEvent event(at, target->mapToGlobal(at), {}, QPoint(0, -120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(target, &event);
    };
    const Case cases[] = {
        {"a new row scrolled to",
         [](Grid& g, QTableView&) {
             // Adding, filling and scrolling follow each other with no event processing between
             // them, so the views may still have a layout pending when the scroll is asked for.
             g.SetRowCount(g.RowCount() + 1);
             g.SetCell(0, g.RowCount() - 1, QString::number(g.RowCount() - 1));
             g.scrollTo(g.Model()->index(g.RowCount() - 1, 1));
         }},
        {"two new rows then the wheel",
         [&](Grid& g, QTableView&) {
             g.SetRowCount(g.RowCount() + 2);
             g.scrollTo(g.Model()->index(g.RowCount() - 1, 1));
             wheel(g.viewport(), 1);
         }},
        {"the wheel over the data", [&](Grid& g, QTableView&) { wheel(g.viewport(), 2); }},
        {"the wheel over the fixed column", [&](Grid&, QTableView& fixed) { wheel(fixed.viewport(), 2); }},
        {"by code to the end",
         [](Grid& g, QTableView&) { g.verticalScrollBar()->setValue(g.verticalScrollBar()->maximum()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g;
        g.SetColCount(3);
        g.SetRowCount(12);
        for (int row = 0; row < g.RowCount(); ++row)
            g.SetCell(0, row, QString::number(row));
        // Room for seven rows of the twelve, the fixed one included, so the data can scroll in
        // each case.
        g.resize(300, g.RowHeight(0) * 7 + 2 * g.frameWidth());
        g.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
        // The fixed-column view is as wide as column 0 and taller than row 0, which rules out the
        // corner.
        QTableView* fixedCol = nullptr;
        for (QTableView* view : g.findChildren<QTableView*>())
            if (view->isVisible() && view->width() == g.ColWidth(0) && view->height() > g.RowHeight(0))
                fixedCol = view;
        ASSERT_NE(fixedCol, nullptr) << "no fixed-column view over the data";
        const int startAt = g.verticalScrollBar()->value();

        c.scroll(g, *fixedCol);
        // Without movement the rows would match trivially and the case would prove nothing.
        EXPECT_NE(g.verticalScrollBar()->value(), startAt) << "the data did not move";
        for (int pass = 0; pass < 2; ++pass) {
            // Checked at once and again once the views have laid out.
            for (int y = g.RowHeight(0) + 1; y < g.viewport()->height(); y += g.RowHeight(1) / 2) {
                // Steps of half a row reach each visible row, and the same height is asked of both
                // views. Below the last row both give -1, which still counts as agreement.
                const int dataRow = g.indexAt(QPoint(g.ColWidth(0) + 2, y)).row();
                EXPECT_EQ(fixedCol->indexAt(QPoint(2, y)).row(), dataRow) << "pass " << pass << " at y " << y;
            }
            QCoreApplication::processEvents();
        }
    }
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
  public:
    // Counts from the moment the filter is installed on a widget; the object must stay alive while
    // it counts.
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the event through, so the watched widget still paints as usual.
        return false;
    }
};

// Live windows size their rows at every refresh: a title row in a larger
// font keeps its own height, and with nothing changed nothing repaints.
TEST_F(GridTest, RowSizingKeepsTheTitleRowsHeightAndRepaintsNothingUnchanged)
{
    VclFont large;
    large.size = 20;
    grid.SetFixedFont(large);
    grid.SetFixedRows(1);
    grid.show();
    // Brings the rows to their final heights, so the second sizing below has nothing left to
    // change.
    grid.AutoSizeRows(2);
    EXPECT_GT(grid.RowHeight(0), grid.RowHeight(1));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Delivers the paints still due from showing and sizing, so they are not charged to the second
    // sizing.
    QCoreApplication::processEvents();
    PaintCounter counter;
    // The filter sits on the viewport because a Qt scroll area receives the paints of its cells
    // there, not on the grid itself.
    grid.viewport()->installEventFilter(&counter);
    grid.AutoSizeRows(2);
    // A repaint is only scheduled by a change and arrives with event processing, so a count taken
    // before this call would be zero in any case.
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
}

} // namespace
} // namespace qm::gui
