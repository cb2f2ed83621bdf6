// The AE order grid: the rows of dealer/Aeorderrows.h on a platform grid,
// with the desktop's colours, a delayed auto-size, a header click that sorts
// and the order actions on the selected rows. The AE trade window and the
// bulk order window of the order tickets each own one; the calls the bulk
// order window uses (construction, ApplyColors, UpdateLanguage, SetupGrid,
// Refresh and the six order actions) keep their form.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "dealer/Aeorderrows.h"
#include "dealer/ui/Aegrid.h"

namespace qm::gui {
class Grid;
}
class QHBoxLayout;
class QPushButton;
class QWidget;

class TAEOrderTbl {
  public:
    // The grid stays the form's.
    explicit TAEOrderTbl(qm::gui::Grid* grid);
    ~TAEOrderTbl();
    TAEOrderTbl(const TAEOrderTbl&) = delete;
    TAEOrderTbl& operator=(const TAEOrderTbl&) = delete;

    void ApplyColors();
    void UpdateLanguage();
    void SetupGrid();
    void Refresh();
    // The rows of changed orders, when the list reports a change.
    void UpdateChanged();
    void RefreshProduct(const std::string& code);
    // A due auto-size of the columns and rows.
    void Poll();

    void DeleteSelectedOrders();
    void ActivateSelectedOrders();
    void InactivateSelectedOrders();
    void DeleteAllOrders();
    void ActivateAllOrders();
    void InactivateAllOrders();
    void ChangeCurrentOrder();
    void DeleteCurrentOrder();
    void SwitchToRowAccount();

    // The filters; the owning window keeps at most one on and rebuilds.
    void SetOwn(bool on) { rows_.own = on; }
    void SetOnlyAE(bool on) { rows_.onlyAE = on; }
    bool IsEmpty() const { return !rows_.HasOrders(); }
    const TAEOrderRows& Rows() const { return rows_; }
    qm::gui::Grid* Grid() const { return grid_; }

  private:
    // Row count, grid lines, selection colours and the painted cells.
    void ShowRows(bool all);

    qm::gui::Grid* grid_;
    TAEGrid look_;
    TAEOrderRows rows_;
    int32_t sortColumn_ = -1;
    bool sortAscending_ = true;
};

// A window's buttons of its order grid, in their row's order: delete,
// activate and inactivate the selected orders, then every listed order.
using TAEOrderButtons = std::array<QPushButton**, 6>;
// Lays the buttons in a row on `panel` and gives the row, for more controls
// after them; a click hands its action on the order grid to `run`.
QHBoxLayout* AddAEOrderButtons(QWidget* panel, const TAEOrderButtons& buttons,
                               const std::function<void(void (TAEOrderTbl::*action)())>& run);
void SetAEOrderButtonCaptions(const TAEOrderButtons& buttons);
