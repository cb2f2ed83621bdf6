// The compact position table of the current account: product and
// quantities only (previous, long, short, net, covered), optionally without
// flat positions, the product code or its short name in the first column,
// and a net-only column set ("NetPosColMode"). Its close at market refuses
// while working orders would compete with the close.
//
// The model holds the cell texts; a window copies them into its grid. It
// reads the viewer-0 change flags and never clears them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum TNetPosColumn : int32_t { ncId, ncPrev, ncLong, ncShort, ncNet, ncCovered, kNetPosColumnCount };

class TNetPosTbl {
  public:
    TNetPosTbl();

    // The covered right; once, when the window first shows.
    void SetupGrid();
    // The columns of the current "NetPosColMode" and rights.
    std::vector<int32_t> Columns() const;
    std::string Title(int32_t id) const;
    // 1 shows the product code in the first column, 0 its short name.
    void SetColumnMode(bool showCode);
    bool ShowCode() const { return showCode_; }
    // Rows whose net quantity is 0 are left out (the account window's flag).
    bool hideFlatRows = false;

    void Refresh();
    // Rewrites the changed rows, or everything on a structure change or while
    // flat rows are hidden. A position change (not a price change) moves the
    // selection to its row unless "FocusRowOff". True when a row was written.
    bool UpdateChanged(bool priceChange);

    int32_t DataRowCount() const { return static_cast<int32_t>(rows_.size()); }
    // Grid cell: row 0 the titles, rows 1.. the data.
    std::string Cell(int32_t col, int32_t row) const;
    int32_t currentRow = 1;
    // The current row's product code: -1 on a title or empty row, or when a
    // short name names no product.
    int GetSelectedProduct(char (&code)[16]) const;
    // The hint of a data row: with codes shown, the product's 40-character
    // name; with names shown, the code of the product so named. Empty
    // without a position list, a product store or such a product.
    std::string Hint(int32_t row) const;
    // The row of a product, else the last empty row, else -1.
    int32_t FindRow(const char* code) const;

    // Closes the selected position with an order at the price that hits the
    // market; refused with a message while competing orders work. 0 when a
    // request was queued, -1 otherwise.
    int CloseAtMarket();

  private:
    using Row = std::array<std::string, kNetPosColumnCount>;
    Row FillRow(int32_t index) const;
    // The code a row stands for; empty for an empty row or an unknown name.
    std::string RowCode(const Row& row) const;

    bool showCovered_ = false;
    bool showCode_ = true;
    std::vector<Row> rows_;
};
