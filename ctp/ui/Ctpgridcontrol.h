// A futures account grid model's view over the window's grid control, and
// the look every futures account grid shares.
#pragma once

#include "core/Desktopprop.h"
#include "ctp/Ctpgridview.h"

namespace qm::gui {
class Grid;
}

class TCtpGridControl final : public TCtpGridView {
  public:
    explicit TCtpGridControl(qm::gui::Grid* grid) : grid_(grid) {}

    int32_t ColCount() const override;
    void SetColCount(int32_t cols) override;
    int32_t RowCount() const override;
    void SetRowCount(int32_t rows) override;
    std::string Cell(int32_t col, int32_t row) const override;
    void SetCell(int32_t col, int32_t row, const std::string& text) override;
    int32_t CurrentRow() const override;
    void SetCurrentRow(int32_t row) override;
    int32_t SelectionTopRow() const override;
    void ShowEmptyLook(bool empty) override;
    void AutoSize() override;

    // A list grid: one title row, no fixed column, whole rows selected,
    // hints for long texts, the clipboard keys.
    void SetupList();
    // A short table of figures: each sizing makes the grid at least as wide
    // as its columns, so that the window's other parts give way to it and
    // no figure is cut at the grid's edge.
    void KeepColumnsWhole() { keepColumnsWhole_ = true; }
    // A list of live prices: a column widens at once to a text that grows
    // past it (a price arriving after the columns were sized to "--"),
    // rather than showing it cut until the delayed sizing.
    void GrowColumnsToTexts();
    // The list kind's fixed-cell and selection colours over the desktop's
    // common grid text, background and band colours.
    void ApplyColors(const TGridScheme& scheme);

    qm::gui::Grid* Control() const { return grid_; }

  private:
    qm::gui::Grid* grid_;
    bool keepColumnsWhole_ = false;
};
