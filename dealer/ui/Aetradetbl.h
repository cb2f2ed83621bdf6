// The AE trade grid: the rows of dealer/Aetraderows.h on a platform grid,
// flat or grouped, with the desktop's colours and a delayed auto-size. A
// double click opens the trade's confirmation (right 107.3), after making
// the row's account current when AutoChangeAcc is on. The AE trade window
// owns the full form, the bulk order window of the order tickets the compact
// one (construction, ApplyColors, UpdateLanguage, SetupGrid and Refresh keep
// their form for it).
#pragma once

#include <cstdint>
#include <string>

#include "dealer/Aetraderows.h"
#include "dealer/ui/Aegrid.h"

namespace qm::gui {
class Grid;
}

class TAETradeTbl {
  public:
    // The full form; the grid stays the form's.
    explicit TAETradeTbl(qm::gui::Grid* grid);
    TAETradeTbl(qm::gui::Grid* grid, bool compact);
    ~TAETradeTbl();
    TAETradeTbl(const TAETradeTbl&) = delete;
    TAETradeTbl& operator=(const TAETradeTbl&) = delete;

    void ApplyColors();
    void UpdateLanguage();
    void SetupGrid();
    void Refresh();
    // The rows of updated trades, when the trade list reports a change.
    void UpdateChanged();
    // New trades, the delayed rebuild and a due auto-size.
    void Poll();
    void RefreshProduct(const std::string& code);

    void SetHideConfirmed(bool on);
    bool HideConfirmed() const { return rows_.HideConfirmed(); }
    void GroupOn();
    void GroupOff();
    bool Grouped() const { return rows_.Grouped(); }
    // Followed by Refresh, as the owning window does.
    void SetOwn(bool on) { rows_.own = on; }
    void SwitchToRowAccount();
    // The double click: the account, then the trade's confirmation.
    void OpenConfirmation(int32_t row);

    const TAETradeRows& Rows() const { return rows_; }
    qm::gui::Grid* Grid() const { return grid_; }

  private:
    // Columns (and their hiding), rows, grid lines and selection colours.
    void ShowRows(bool all);
    // At once for a row or none, else after the quiet time.
    void AutoSize();

    qm::gui::Grid* grid_;
    TAEGrid look_;
    TAETradeRows rows_;
};
