// The grid a futures account model renders into: the window hands each model
// its grid control behind this interface, and the tests and benchmarks a
// plain table of texts. Rows count the title row: row 0 is the title, the
// body starts at row 1. Writing outside the table does nothing; reading
// outside it gives "".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TCtpGridView {
  public:
    virtual ~TCtpGridView() = default;

    virtual int32_t ColCount() const = 0;
    virtual void SetColCount(int32_t cols) = 0;
    virtual int32_t RowCount() const = 0;
    virtual void SetRowCount(int32_t rows) = 0;
    virtual std::string Cell(int32_t col, int32_t row) const = 0;
    virtual void SetCell(int32_t col, int32_t row, const std::string& text) = 0;
    // The row with the focus, and the top row of the selection.
    virtual int32_t CurrentRow() const = 0;
    virtual void SetCurrentRow(int32_t row) = 0;
    virtual int32_t SelectionTopRow() const = 0;
    // An empty list shows one blank body row with no grid lines and a
    // selection that does not show.
    virtual void ShowEmptyLook(bool empty) = 0;
    // Columns and rows as wide and high as their texts.
    virtual void AutoSize() = 0;
    // The order the user sorted the rows in by a title click is dropped.
    virtual void DropUserSorting() {}
};

// n body rows below the title row; none leaves one blank row with the
// empty look.
void ShowCtpBodyRows(TCtpGridView& grid, int32_t n);

// The grid as a table of texts, for the tests and the benchmarks.
class TCtpTextGrid final : public TCtpGridView {
  public:
    int32_t ColCount() const override { return cols_; }
    void SetColCount(int32_t cols) override;
    int32_t RowCount() const override { return static_cast<int32_t>(rows_.size()); }
    void SetRowCount(int32_t rows) override;
    std::string Cell(int32_t col, int32_t row) const override;
    void SetCell(int32_t col, int32_t row, const std::string& text) override;
    int32_t CurrentRow() const override { return current_; }
    void SetCurrentRow(int32_t row) override { current_ = row; }
    int32_t SelectionTopRow() const override { return current_; }
    void ShowEmptyLook(bool empty) override { emptyLook_ = empty; }
    void AutoSize() override { ++autoSizes_; }

    bool EmptyLook() const { return emptyLook_; }
    int32_t AutoSizes() const { return autoSizes_; }
    // The texts of a row, joined by "|".
    std::string RowText(int32_t row) const;

  private:
    int32_t cols_ = 0;
    std::vector<std::vector<std::string>> rows_;
    int32_t current_ = 1;
    bool emptyLook_ = false;
    int32_t autoSizes_ = 0;
};
