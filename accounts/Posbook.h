// The position book: the current account's positions grouped by underlying
// with their market and theoretical P/L and the option Greeks. The summary
// has one row per underlying with the group's totals; the detail one row per
// position of the underlying chosen in the summary. Money values stay in
// each product's own currency.
//
// The models hold the cell texts (row 0 the captions); a window copies them
// into its grids. They read the viewer-0 change flags of the position list,
// the product store and the option store and never clear them.
#pragma once

#include "links/Pricedata.h"

#include <cstdint>
#include <string>
#include <vector>

struct TAccPos;

constexpr int32_t kBookSummaryColumns = 8;
constexpr int32_t kBookDetailColumns = 14;

// The group a position belongs to: its product's underlying code, or the
// product itself when that is empty.
std::string BookUnderlyingOf(const TAccPos& pos, const TProduct& product);

class TBookSummaryTbl {
  public:
    TBookSummaryTbl();
    // The underlyings rebuilt from the positions and every row filled.
    void Refresh();
    // Refills the rows whose positions, products or option records changed.
    // True when a row was refilled.
    bool UpdateChanged();
    // Grid rows: the caption row and at least one (empty) data row.
    int32_t RowCount() const { return static_cast<int32_t>(cells_.size()); }
    const std::string& Cell(int32_t col, int32_t row) const;
    // The underlying of a grid row; empty for the caption row.
    std::string SelectedUnderlying(int32_t row) const;
    int32_t UnderlyingCount() const { return static_cast<int32_t>(underlyings_.size()); }

  private:
    void FillRow(int32_t index);
    bool RowChanged(const std::string& underlying) const;

    std::vector<std::string> underlyings_;
    std::vector<std::vector<std::string>> cells_;
};

class TBookDetailTbl {
  public:
    TBookDetailTbl();
    // Remembers the underlying, lays out its positions and fills them.
    void SelectUnderlying(const std::string& underlying);
    // Refills the rows laid out (new positions of the group appear only when
    // the underlying is chosen again).
    void Refresh();
    bool UpdateChanged();
    int32_t RowCount() const { return static_cast<int32_t>(cells_.size()); }
    const std::string& Cell(int32_t col, int32_t row) const;
    const std::string& Underlying() const { return underlying_; }

  private:
    void FillRow(int32_t index);

    std::string underlying_;
    std::vector<std::string> codes_;
    std::vector<std::vector<std::string>> cells_;
};
