// The base of the grid models: an object between a keyed record list and a
// grid that keeps which record each row shows (sorting never moves records),
// which column ids are shown in which order, and the model's default columns.
// It paints cells from the texts and colours the derived model gives, sorts
// on header clicks, sizes columns to their texts, lets the user choose
// columns in the shared Edit Columns dialog and copies the grid as text.
//
// An empty row-key map means identity (row i shows key i); an empty
// visible-column map means the grid columns are the column ids themselves.
#pragma once

#include "core/Desktopprop.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMenu;

namespace qm::gui {
class Grid;
}

// What the Edit Columns dialog is given and gives back.
struct TEditColumnsRequest {
    std::vector<std::string> titles; // index = column id
    std::vector<int32_t> shownIds;   // in and out, display order
    int32_t keyColumnId = -1;        // the column that may not be hidden
    int32_t maxShown = 0;
    int32_t lockCount = 1; // in and out
    std::vector<int32_t> defaultIds;
    uint8_t noLockFlag = 0;
};
// The dialog answers 1 for OK (the request then holds the choice) and 2 for
// Cancel. The shell installs it; without one the columns never change.
using TEditColumnsDialog = std::function<int(TEditColumnsRequest&)>;
void SetEditColumnsDialog(TEditColumnsDialog dialog);
// The installed dialog on a request: 1 on OK, 2 on Cancel or without a dialog.
int RunEditColumnsDialog(TEditColumnsRequest& request);

// The clipboard locale beside a copied grid: Traditional or Simplified
// Chinese for those languages, 0 otherwise.
uint32_t ClipboardLocale(int32_t language);

// How the owner-draw slots align a cell.
enum class TCellAlign {
    Left,   // every column left
    Align,  // column 0 left, column 3 right, others centred
    Align2, // columns 1, 3 and 5 right, others left
};

struct TCellColors {
    TColor text;
    TColor background;
    uint8_t fontStyle = 0;
};

class TBaseTbl {
  public:
    explicit TBaseTbl(qm::gui::Grid* grid);
    virtual ~TBaseTbl();
    TBaseTbl(const TBaseTbl&) = delete;
    TBaseTbl& operator=(const TBaseTbl&) = delete;

    qm::gui::Grid* Grid() const { return grid_; }

    // --- Rows ------------------------------------------------------------
    // True when record a sorts before record b (base: never).
    virtual bool LessRow(int32_t keyA, int32_t keyB);
    // Row-key map := 0 .. n-1; re-sorts keeping the current row when a sort
    // column is set.
    virtual void SetRowCount(int32_t n);
    // The grid row of a key (fixed rows added), -1 when not found.
    virtual int32_t RowOfKey(int32_t key) const;
    // The key of a grid row; -1 for a fixed row or a row beyond the map.
    virtual int32_t KeyOfRow(int32_t row) const;

    // --- Columns ---------------------------------------------------------
    virtual int32_t VisibleColCount() const;
    // The column id of a grid column; -1 outside the map.
    virtual int32_t ColumnIdAt(int32_t col) const;
    // The grid column showing an id; -1 when hidden.
    virtual int32_t PosOfColumn(int32_t id) const;
    virtual void SetColumnCount(int32_t n);
    virtual void DefaultColumns();
    std::vector<int32_t> GetColumns(int32_t maximum) const;
    // The map becomes these ids in order; none restores the default columns.
    virtual void SetColumns(const std::vector<int32_t>& ids);
    virtual void ApplyColumns(const std::vector<int32_t>& ids);
    virtual void ResetColumns();
    virtual void EditColumns();

    // --- What the derived model shows --------------------------------------
    virtual void Refresh() {}
    // Display names of all column ids, indexed by id; empty when none.
    virtual std::vector<std::string> ColumnNames() { return {}; }
    virtual std::optional<std::string> CellText(int32_t col, int32_t row);
    virtual void CellStyle(int32_t col, int32_t row, TCellColors& colors);

    // --- Sorting ---------------------------------------------------------
    // Chooses the sort of a header click; the caller then calls Resort.
    virtual void HeaderClick(int32_t col);
    virtual void Resort();
    void ResortKeepRow();
    void Sort();
    int32_t SortColumn() const { return sortColumn_; }
    bool SortAscending() const { return sortAscending_; }

    // --- Widths ----------------------------------------------------------
    // A width equal to the header text's width + 10 becomes the auto width;
    // a width the user set stays.
    virtual void FitColumnWidth(int32_t col, int32_t& width);
    virtual int32_t AutoColumnWidth(int32_t col);
    virtual int32_t HeaderHeight();
    virtual void ApplyColumnWidth(int32_t col);
    virtual void ApplyAllWidths();

    // --- Text, clipboard, menus -------------------------------------------
    // Appends the whole grid: each cell's text and a tab, each row CR LF.
    virtual int32_t ExportText(std::string& text);
    void CopyToClipboard();
    void SetPopupMenus(QMenu* rowMenu, QMenu* defaultMenu);
    virtual void ChoosePopup(bool noRow);
    void SetRowPopupTag(int32_t tag) { rowPopupTag_ = tag; }
    int32_t RowPopupTag() const { return rowPopupTag_; }

    // Connects the grid's paint events to CellText and CellStyle.
    void BindPainter(TCellAlign align);
    // Disconnects every grid event; a model going away before its grid calls it.
    void UnbindGrid();

    int32_t lockColumnCount = 1;
    int32_t dialogOption = -1;
    uint8_t dialogFlag = 0;
    int32_t columnCount = 0;
    std::vector<int32_t> defaultColumnList;

  protected:
    std::vector<int32_t>& RowKeys() { return rowKeys_; }
    std::vector<int32_t>& VisibleColumns() { return visibleColumns_; }
    int32_t FixedRows() const;

  private:
    int32_t CurrentKey() const;
    void SelectKey(int32_t key);

    qm::gui::Grid* grid_;
    bool sortAscending_ = true;
    int32_t sortColumn_ = -1;
    int32_t rememberedKey_ = -1;
    QMenu* rowPopupMenu_ = nullptr;
    QMenu* defaultPopupMenu_ = nullptr;
    int32_t rowPopupTag_ = -1;
    std::vector<int32_t> rowKeys_;
    std::vector<int32_t> visibleColumns_;
};
