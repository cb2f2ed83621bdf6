// The depth grid and day figures of an order entry form: fills and lays out
// the form's grid and seven texts from the entry depth model, and turns the
// user's clicks and Enter on the grid into picks for the form.
#pragma once

#include "orders/Entrydepth.h"

#include <array>
#include <string>

class QLabel;
namespace qm::gui {
class Grid;
}

class TEntryDepthTbl {
  public:
    // The form's grid and its seven texts: open, previous close, high, low,
    // volume, turnover, change.
    TEntryDepthTbl(qm::gui::Grid* grid, const std::array<QLabel*, kFigCount>& texts);

    // The form's handler of picked prices.
    void SetOnPickPrice(TPickPrice handler) { model_.OnPickPrice = std::move(handler); }

    // Once, with the form's controls: sizes, options, events and headers.
    void SetupGrid();
    // The desktop's font and colours.
    void ApplyDisplaySettings();
    void SetProduct(const std::string& code);
    const std::string& Product() const { return model_.Product(); }
    void Refresh();
    // From the form's data-change poll: refreshes on a change of the product.
    void PollDataChg();
    void ClearDisplay();
    void ScrollToTop();
    void SetAutoPrice(bool on);

  private:
    void ShowDisplay(const TEntryDepthDisplay& shown);
    void LayOut();
    void UpdateSelectionColors();
    void PickCurrentCell();
    void HandPrice();

    qm::gui::Grid* grid_;
    std::array<QLabel*, kFigCount> texts_;
    TEntryDepthModel model_;
};
