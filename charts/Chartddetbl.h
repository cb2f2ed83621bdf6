// The value table of a classic chart in DDE mode (its page "PROGRAM"): one
// row per numbered indicator line with its number, caption, window and the
// last bar's value. The chart DDE server publishes a row as the cells
// joined by tabs; the window's grid shows the same cells. No Qt.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TClassicChartData;
class TChartIndicatorManager;

// One row's values, filled for one indicator line.
struct TIndicatorValueRow {
    std::string caption;
    int32_t subwin = 0;
    double value = 0;
    // False when the line's output series does not exist: the value cell
    // stays empty rather than showing another line's value.
    bool hasValue = false;
};

class TChartDdeTbl {
  public:
    static constexpr int32_t kFixedRows = 1;
    static constexpr int32_t kCols = 4;
    using TRow = std::array<std::string, kCols>;

    TChartDdeTbl();

    // The header cells in the current language.
    void SetCaptions();
    // n data rows; none leaves one empty data row.
    void SetRowCount(int32_t n);
    int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }
    // Cells: the number, the caption, the sub-window + 1 and the value with
    // `decimals`; nothing for a fixed row or a row beyond the last.
    void SetRow(int32_t row, const TIndicatorValueRow& values, int32_t indicatorNo, int32_t decimals);
    // 0 with the cells of data row `index` joined by tabs; -1 without it.
    int GetRowText(int32_t index, std::string& text) const;
    // The first data row whose number cell reads `indicatorNo`; 0 when none.
    int32_t FindRow(int32_t indicatorNo) const;
    const std::string& Cell(int32_t col, int32_t row) const;

    // The cells changed: the window's grid shows them again.
    std::function<void()> onChanged;

  private:
    void Changed() const;
    std::vector<TRow> rows_;
};

// The row of line `line` (1..) of an indicator of `kind` in sub-window
// `subwin`, read at the last bar.
TIndicatorValueRow ChartDdeValueRow(const TClassicChartData& data, int32_t kind, int32_t subwin,
                                    int32_t line);

// Fills the table from the list: one row per record in list order.
void FillChartDdeTable(const TClassicChartData& data, const TChartIndicatorManager& list,
                       TChartDdeTbl& table);
