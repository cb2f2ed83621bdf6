// The two grid models of the spread windows. The order model shows the
// working spread orders (or the completed ones) and carries the user's
// actions on them; the pair model shows the pair list with its live price
// differences and carries the pair list's edits. Both render into a
// TCtpGridView (row 0 the titles) and are called by their window on every
// pass of the data-change poll. No Qt. GUI thread.
//
// Legs as the user sees them: Y is "Leg 1" and X "Leg 2", in every title.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Vcltimer.h"
#include "ctp/Ctparb.h"
#include "ctp/Ctpgridview.h"

// --- Spread orders -------------------------------------------------------

enum class TArbOrderGridMode : int32_t { Working = 0, Completed = 1 };

// The state's text in the order grids ("" for a new order).
std::string ArbStateText(int8_t state);
// The title of an order column id.
std::string ArbOrderColumnTitle(int32_t id, TArbOrderGridMode mode);
// One cell of an order.
std::string ArbOrderCell(int32_t id, const TCTPArbOrder& order);
const std::vector<int32_t>& ArbOrderColumns(TArbOrderGridMode mode);

class TCtpArbOrderTbl {
  public:
    TCtpArbOrderTbl(TCtpGridView& grid, TArbOrderGridMode mode);

    // Titles and one empty row.
    void Setup();
    void UpdateLanguage();
    // Working grid: every order not yet completed; completed grid: every
    // completed order (the first fill).
    void Refresh();
    // Working grid: refilled when the order list changed. Completed grid:
    // the records added since the last call appended, the last one selected.
    void RefreshChanged();

    // The selected row's order: a stopped one runs again; a new or working
    // one stops; others are told why not.
    void RunSelected();
    void PauseSelected();
    void PauseAll();
    // A triggered order asks first; the legs' prices are released and the
    // order leaves the list (its leg orders stay at the market).
    void DeleteSelected();
    void DeleteAll();

    TArbOrderGridMode Mode() const { return mode_; }
    // The column of the order number, -1 when none shows it.
    int32_t KeyColumn() const { return keyColumn_; }
    // The row shows an order stopped by an error (drawn in red).
    bool RowInError(int32_t row) const;
    // The order number of the selected row, 0 when none.
    int32_t SelectedOrderNo() const;

  private:
    void ShowTitles();
    void ShowRows(int32_t count);
    void WriteOrderRow(int32_t row, const TCTPArbOrder& order);
    void AppendTrades();
    TCTPArbOrder* SelectedOrder();
    void Pause(TCTPArbOrder& order);
    void Remove(int32_t orderNo);

    TCtpGridView& grid_;
    TArbOrderGridMode mode_;
    std::vector<int32_t> columns_;
    int32_t keyColumn_ = -1;
    std::vector<bool> errorRows_;
    int32_t tradesShown_ = 0;
};

// --- Spread pairs --------------------------------------------------------

constexpr int32_t kArbPriceColumnCount = 27;

// The title of a pair column id ("" for ids 18 and 24).
std::string ArbPriceColumnTitle(int32_t id);
const std::vector<int32_t>& ArbPriceDefaultColumns();

// What a pair row shows of its legs: each is available when its prices
// exist and it is within its trading time.
struct TArbPairLegs {
    bool xAvailable = false;
    bool yAvailable = false;
};
TArbPairLegs ArbPairLegsOf(const TCTPArbPrice& pair);
// One cell of a pair; `now` is the time of the repaint.
std::string ArbPriceCell(int32_t id, const TCTPArbPrice& pair, const TArbPairLegs& legs, time_t now);

class TCtpArbPriceTbl {
  public:
    explicit TCtpArbPriceTbl(TCtpGridView& grid);

    void Setup();
    void UpdateLanguage();
    // Every row painted again.
    void Refresh();
    // Nothing unless the pair list or a price store changed; a changed list
    // repaints everything, else only the pairs whose legs changed are
    // recomputed, their highs and lows kept.
    void RefreshChanged();
    // The columns sized once a second has passed since the last repaint.
    void AutoSizeIfDue();

    void AddPair(const TCTPArbPrice& pair);
    // Replaces the selected pair; the pair-chosen callback gets it.
    void ChangePair(const TCTPArbPrice& pair);
    void DeleteSelected();
    // The pair of a data row (1 is the first), or a zero record.
    TCTPArbPrice PairOfRow(int32_t row) const;
    TCTPArbPrice SelectedPair() const;
    void DoubleClickRow(int32_t row);

    // The chosen columns (none restores the defaults).
    void SetColumns(const std::vector<int32_t>& ids);
    const std::vector<int32_t>& Columns() const { return columns_; }
    std::vector<std::string> AllColumnTitles() const;

    std::function<void(const TCTPArbPrice&)> OnPairChosen;

  private:
    void ShowTitles();
    void PaintRow(int32_t index, const TCTPArbPrice& pair);
    void Repainted();
    bool LegChanged(const TCTPArbPrice& pair) const;

    TCtpGridView& grid_;
    std::vector<int32_t> columns_;
    bool repainted_ = false;
    TVclIntervalTimer autoSizeTimer_;
};

// The pair's highs and lows after a new buy and sell difference: an unset
// (0) value takes the difference first.
void TrackArbPairRange(TCTPArbPrice& pair, double buyPD, double sellPD);
