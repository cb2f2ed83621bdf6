// The currency rates that apply to the current account: one row per rate
// record with its rate to the account's base currency (both rates when a
// gain and a loss convert differently), always sorted by currency.
//
// The model holds the cell texts; a window copies them into its grid. It
// reads the viewer-0 change flags and never clears them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TCcyRateTbl {
  public:
    TCcyRateTbl();

    void Refresh();
    // Rewrites the rows of updated rates, or everything on a structure change.
    bool UpdateChanged();

    int32_t DataRowCount() const { return static_cast<int32_t>(rows_.size()); }
    // Two columns: Ccy and the rate; row 0 the titles.
    std::string Cell(int32_t col, int32_t row) const;
    // Every row written becomes the selected one.
    int32_t currentRow = 1;
    int32_t FindRowOfCcy(const char* ccy4) const;

  private:
    using Row = std::array<std::string, 2>;
    Row FillRow(int32_t index) const;

    std::vector<Row> rows_;
};
