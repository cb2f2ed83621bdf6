// The string grid of the windows: a QTableView over one model of our own,
// with the calls the grid windows use.
//
// Coordinates are always (column, row) of the whole grid, fixed rows and
// columns included (row 0 is the first fixed row), and columns are the real
// columns: hiding a column never renumbers the others. Events report the same
// (column, row). Writing a cell outside the grid does nothing. Fixed rows and
// columns stay in place while the data scrolls under them.
//
// Texts are stored in the grid (SetCell), or asked for while painting
// (OnGetCellText, for models that draw from their own data; a cell it does
// not answer shows its stored text). A cell is
// repainted only when its text, colours or check box change, or when the
// window asks for it (RepaintCell, RepaintRow, RepaintAll). A text of one
// line is laid out once and drawn again from that layout while it is shown.
//
// Colours of a cell, from weakest to strongest: the grid's colour (fixed
// colour for fixed cells, the two band colours when bands are on), the cell's
// own colours (SetCellColors), then OnGetCellColor. clNone leaves a colour as
// it is. Selected cells use the selection colours unless the selection is
// hidden. Texts are plain text. A model that keeps a TGridAttr table
// (core/Gridattr.h) answers OnGetCellColor from it.
#pragma once

#include "platform/gui/Convert.h"
#include "platform/gui/Vcltypes.h"

#include <QTableView>

#include <functional>
#include <optional>
#include <vector>

class QMenu;

namespace qm::gui {

class GridModel;
class GridOverlay;

// What OnGetCellColor may change for one cell.
struct CellStyle {
    TColor fontColor = clNone;
    TColor background = clNone;
    uint8_t fontStyle = 0; // FontStyle bits
    int32_t fontSize = 0;  // points; 0 keeps the grid's font size
};

class Grid : public QTableView {
    Q_OBJECT

  public:
    explicit Grid(QWidget* parent = nullptr);
    ~Grid() override;

    // --- Structure -----------------------------------------------------
    int RowCount() const;
    void SetRowCount(int rows);
    int ColCount() const;
    void SetColCount(int cols);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int rows);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int cols);
    // Deletes `count` rows starting at `row`; the rows below move up.
    void RemoveRows(int row, int count);

    // --- Cells ---------------------------------------------------------
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    // Empties every cell of the rows (texts, own colours, check boxes).
    void ClearRows(int row, int count);
    void RepaintCell(int col, int row);
    // Repaints the cell only when its text now differs from the text it
    // showed at its last paint: for models whose values change often while
    // their colours do not (the text is asked for, the paint is spared).
    void RepaintCellIfTextChanged(int col, int row);
    void RepaintRow(int row);
    void RepaintAll();

    // --- Sizes ---------------------------------------------------------
    int ColWidth(int col) const { return columnWidth(col); }
    void SetColWidth(int col, int width);
    int RowHeight(int row) const { return rowHeight(row); }
    void SetRowHeight(int row, int height);
    void SetDefaultRowHeight(int height);
    // The user sizes a column by dragging its right edge in the fixed rows
    // (on by default); OnColumnResized reports the new width.
    void SetColumnSizing(bool on) { columnSizing_ = on; }
    // Each column as wide as its widest text plus `padding` (fixed rows
    // measured too when `withFixed`); rows as high as their font plus padding,
    // and so are the data rows added later.
    void AutoSizeColumns(bool withFixed, int padding);
    void AutoSizeRows(int padding);
    int TextWidth(const QString& text, bool fixedCell = false) const;
    // From now on a cell given a text wider than its column widens the
    // column to the text plus `padding` (never narrows it), whether the text
    // is set or asked for at a repaint of the cell, its row or the grid:
    // prices and volumes that grow after a sizing show whole. A text merged
    // across columns widens the last of them.
    void SetColumnsGrowToTexts(int padding) { growPadding_ = padding; }
    // Widens a shown column to the text of its cell in `row` plus `padding`
    // when the text is wider (the last of merged columns, when the text is
    // wider than they are together); never narrows it.
    void WidenColumnToText(int col, int row, int padding);
    // The width that shows every shown column whole: the columns, the frame
    // and room for the vertical scroll bar, which a short grid may show.
    int WidthForAllColumns() const;

    // --- Colours and fonts ---------------------------------------------
    void SetColor(TColor color);
    void SetFontColor(TColor color);
    void SetFixedColor(TColor color);
    void SetFixedFontColor(TColor color);
    // The selection drawn in these colours; equal to the normal ones makes
    // selected cells look like the others.
    void SetSelectionColors(TColor background, TColor text);
    void SetSelectionVisible(bool visible);
    // Alternating data rows, one row each: primary, secondary, primary...
    void SetBands(bool on, TColor primary = clWindow, TColor secondary = clInfoBk);
    void SetGridFont(const VclFont& font);
    void SetFixedFont(const VclFont& font);
    void SetGridLineWidth(int width);
    void SetGridLineColor(TColor color);
    // The cell's own colours (clNone for "the grid's").
    void SetCellColors(int col, int row, TColor fontColor, TColor background);
    void SetCellFontStyle(int col, int row, uint8_t fontStyle);
    // The colours and font style a cell is painted with now (selection aside).
    CellStyle StyleOf(int col, int row) const;
    QFont FontOf(int col, int row) const;
    Qt::Alignment AlignmentOf(int col, int row) const;

    // --- Merged cells --------------------------------------------------
    // The cell at (col, row) covers `cols` x `rows` cells and shows its own text.
    void MergeCells(int col, int row, int cols, int rows);
    void SplitCells(int col, int row);

    // --- Hidden columns ------------------------------------------------
    void HideColumn(int col);
    void UnHideColumn(int col);
    bool IsHiddenColumn(int col) const;
    // Display index (hidden columns skipped) <-> real column; -1 when none.
    int RealColIndex(int displayCol) const;
    int DisplColIndex(int realCol) const;

    // --- Check boxes ---------------------------------------------------
    void AddCheckBox(int col, int row, bool checked);
    void RemoveCheckBox(int col, int row);
    bool HasCheckBox(int col, int row) const;
    bool GetCheckBoxState(int col, int row) const;
    void SetCheckBoxState(int col, int row, bool checked);

    // --- Selection -----------------------------------------------------
    int Row() const;
    int Col() const;
    void SetRow(int row);
    void SetCol(int col);
    // Whole rows are selected (the usual list grid).
    void SetRowSelect(bool on);
    // More than one row may be selected (Ctrl and Shift clicks, SelectRows).
    void SetRangeSelect(bool on);
    void SelectRows(int fromRow, int toRow);
    // Selected rows in ascending order.
    std::vector<int> SelectedRows() const;
    // Columns from the leftmost to the rightmost selected cell: 1 for the
    // current cell alone, every column for a whole row, 0 without a cell.
    int SelectedColumnSpan() const;

    // --- Hints, menus, clipboard ---------------------------------------
    // A cell whose text is wider than its column shows the text as its hint.
    void SetHintsForLongTexts(bool on) { longTextHints_ = on; }
    void SetPopupMenu(QMenu* menu) { popupMenu_ = menu; }
    QMenu* PopupMenuOf() const { return popupMenu_; }
    // Whole grid as text: cells end with a tab, rows with CR LF.
    QString ExportText() const;
    void CopyToClipboard() const;
    // Drags grid row `row` (its number under `mime`) until it is dropped;
    // the drop target reads the rows from the grid itself.
    void DragRow(const char* mime, int row);
    // Ctrl+C copies the grid (on by default).
    void SetClipboardKeys(bool on) { clipboardKeys_ = on; }

    // --- Events (column, row) -------------------------------------------
    std::function<std::optional<QString>(int col, int row)> OnGetCellText;
    std::function<void(int col, int row, CellStyle& style)> OnGetCellColor;
    std::function<Qt::Alignment(int col, int row)> OnGetAlignment;
    std::function<QString(int col, int row)> OnGridHint;
    std::function<void(int col, int row)> OnClickCell;
    std::function<void(int col, int row)> OnDblClickCell;
    std::function<void(int col, int row)> OnRightClickCell;
    std::function<void(int col, int row, bool checked)> OnCheckBoxClick;
    std::function<void(int col, int width)> OnColumnResized;
    // Setting key.code / ch to 0 swallows the key.
    std::function<void(KeyCode& key)> OnKeyDown;
    std::function<void(char16_t& ch)> OnKeyPress;

    // The model behind the view (for tests and for views that share it).
    QAbstractItemModel* Model() const;

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

  private:
    friend class GridModel;
    friend class GridOverlay;
    bool IsFixed(int col, int row) const { return row < fixedRows_ || col < fixedCols_; }
    QFont FontOf(int col, int row, const CellStyle& style) const;
    int PaintedTextWidth(int col, int row) const;
    // The growing columns widened to the texts of rows first..last.
    void WidenColumnsToRows(int first, int last);
    void ApplyPalette();
    void RightClick(QTableView* view, const QPoint& pos, const QPoint& globalPos);
    // Views over the same model that keep the fixed rows, the fixed columns
    // and their corner on top of the scrolling data.
    QTableView* MakeOverlay();
    void UpdateOverlays();
    // Puts the overlays' scroll positions at the data's.
    void FollowData();
    int FixedHeight() const;
    // The column whose right edge lies at `x` of the view, or -1.
    int ColumnEdgeAt(QTableView* view, int x) const;
    int FixedWidth() const;
    template <class F> void ForEachView(F&& apply);

    GridModel* model_;
    int fixedRows_ = 1;
    int fixedCols_ = 1;
    TColor color_ = clWindow;
    TColor fontColor_ = clWindowText;
    TColor fixedColor_ = clBtnFace;
    TColor fixedFontColor_ = clWindowText;
    TColor selectionColor_ = clHighlight;
    TColor selectionTextColor_ = clHighlightText;
    bool bands_ = false;
    TColor bandPrimary_ = clWindow;
    TColor bandSecondary_ = clInfoBk;
    QFont fixedFont_;
    bool selectionVisible_ = true;
    bool longTextHints_ = false;
    bool clipboardKeys_ = true;
    bool columnSizing_ = true;
    int growPadding_ = -1; // none: columns keep their widths
    int sizingCol_ = -1;   // the column being dragged, -1 when none
    int sizingStartX_ = 0;
    int sizingStartWidth_ = 0;
    QMenu* popupMenu_ = nullptr;
    QTableView* fixedRowsView_ = nullptr;
    QTableView* fixedColsView_ = nullptr;
    QTableView* cornerView_ = nullptr;
};

} // namespace qm::gui
