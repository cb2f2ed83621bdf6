// The back-test report's pages as cell texts: the summary of a strategy's
// back-test statistics in three columns (all, long, short trades), money
// as the figure times the product's contract size with its currency, and
// the lists of the simulated trades (all, winning, losing), two rows per
// trade. Row 0 is the header row. No Qt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum : int32_t { kReportSummary = 0, kReportAllTrades = 1, kReportWinning = 2, kReportLosing = 3 };

class TBTReportTbl {
  public:
    // Builds the page of the kind (a tab index) for the strategy.
    void ShowPage(int32_t kind, int32_t no);

    int32_t PageKind() const { return kind_; }
    int32_t RowCount() const { return static_cast<int32_t>(cells_.size()); }
    int32_t ColumnCount() const { return kind_ == kReportSummary ? 4 : 6; }
    int32_t FixedColumns() const { return kind_ == kReportSummary ? 1 : 0; }
    int32_t ColumnWidth(int32_t col) const;
    const std::string& Cell(int32_t row, int32_t col) const;
    // The entry rows of the trades: columns 0 and 5 span it and the next row.
    const std::vector<int32_t>& MergedRows() const { return merged_; }

  private:
    void FillSummary(int32_t no);
    void FillTrades(int32_t no, int32_t filter);
    void Set(int32_t row, int32_t col, std::string text);

    int32_t kind_ = kReportSummary;
    std::vector<std::vector<std::string>> cells_;
    std::vector<int32_t> merged_;
};
