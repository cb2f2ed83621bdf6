// Per-cell colours of a grid whose colours follow its data (a price that went
// up, a rejected order, a margin call). The model fills the table while it
// refreshes; the grid's cell-colour event reads it when it paints. A cell
// outside the table keeps the grid's normal colours.
#pragma once

#include <cstdint>
#include <vector>

struct TGridCellAttr {
    int32_t fontColor;  // colour value, red in the low byte
    int32_t background; // colour value
    uint8_t fontStyle;  // bold 1, italic 2, underline 4, strike-out 8
};
static_assert(sizeof(TGridCellAttr) == 12);

// Rows by columns of cell records; every row holds exactly ColCount() cells,
// all zero when created.
class TGridAttr {
  public:
    using TRow = std::vector<TGridCellAttr>;

    int RowCount() const { return static_cast<int>(rows_.size()); }
    int ColCount() const { return colCount_; }

    void Resize(int colCount, int rowCount);
    // Negative counts are ignored.
    void SetColCount(int n);
    void SetRowCount(int n);

    // Null outside the table.
    TRow* Row(int row);
    TGridCellAttr* Cell(int col, int row);

    // Each is ignored outside the table.
    void SetFontColor(int col, int row, int32_t fontColor);
    void SetColors(int col, int row, int32_t fontColor, int32_t background);
    void FillColumnFont(int col, int32_t fontColor);
    void FillRow(int row, int32_t fontColor, int32_t background);
    void FillAll(int32_t fontColor, int32_t background);

  private:
    std::vector<TRow> rows_;
    int colCount_ = 0;
};
