// The rows of the price alert window's two grids: the active alerts (upper
// grid) and the triggered ones (lower grid), one alert per row, and the
// operations of the window's menus on one alert or on the whole list. An
// alert is always named by the number its row shows in the first column,
// never by its row. The window draws what this gives (prices/ui).
#pragma once

#include "prices/Pricealertdata.h"

#include <cstdint>
#include <string>
#include <vector>

enum class TAlertTableMode : uint8_t { Active = 1, Triggered = 2 };

class TPriceAlertTable {
  public:
    explicit TPriceAlertTable(TAlertTableMode mode) : mode_(mode) {}

    TAlertTableMode Mode() const { return mode_; }
    // The list the rows show; null while the alerts are not set up.
    TPriceAlertList* List() const;
    int32_t ColumnCount() const { return mode_ == TAlertTableMode::Active ? 10 : 9; }
    // The header texts in the current language.
    std::vector<std::string> Captions() const;
    int32_t RowCount() const;
    // The cells of the list's `index`th alert; empty outside the list.
    std::vector<std::string> RowCells(int32_t index) const;
    // The number a row's first cell shows, read back: -1 when it shows none.
    static int32_t NumberOfCell(const std::string& cell);

    // What the data-change poll must redraw. Rows() counts the rows shown at
    // the last full redraw (Shown).
    enum class TRefresh : uint8_t { None, All, Rows };
    TRefresh Changes(std::vector<int32_t>& rows) const;
    void Shown() { shownRows_ = RowCount(); }

    // The operations on one alert (by its number): 0, or -1 without it.
    int GetAlert(int32_t no, TPriceAlertData& alert) const;
    bool IsTriggered(int32_t no) const;
    // Running 0 or 1; a triggered alert never runs again.
    int SetRunning(int32_t no, uint8_t running);
    void SetAllRunning(uint8_t running);
    // Stops it and takes it out of the list, releasing its subscription.
    int Delete(int32_t no);
    void DeleteAll();

  private:
    TAlertTableMode mode_;
    int32_t shownRows_ = 0;
};

// The texts of a price kind and an action; "" for a code that is neither.
std::string AlertSideText(int8_t side);
std::string AlertActionText(int8_t action);
