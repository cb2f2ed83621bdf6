// The shared part of the grid models that list trades in arrival order (the
// company trade list and the account's done trades): the grid's set-up and
// colours, the half-second count check with its deferred sizing, the look of
// a list with and without rows, the selection coloured by the trade's side,
// and Ctrl+C copying the selected rows.
#pragma once

#include "accounts/Combtrade.h"
#include "core/Vcltimer.h"
#include "core/ui/Basetbl.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TTradeListTbl : public TBaseTbl {
  public:
    ~TTradeListTbl() override;

    void ApplyColors();
    // The check step: the list's count against the shown one, then the
    // deferred sizing when it is due.
    void Poll();
    void CopyAll();
    int32_t ShownCount() const { return check_.ShownCount(); }

    // The header row shows the captions; the rows the trade's cells.
    std::optional<std::string> CellText(int32_t col, int32_t row) final;

  protected:
    // logName heads the model's log lines; editTag marks the column menu.
    TTradeListTbl(qm::gui::Grid* grid, const char* logName, int32_t editTag);

    enum TColour { kFore, kBack, kBack2, kFixedFont, kFixed, kSelectionFont, kSelection, kColourCount };
    TColor Colour(TColour kind) const { return colors_[kind]; }

    // The flags and handlers both lists share; a right click on a row
    // moves to it unless keepMultiSelection and more rows are selected.
    void SetupListGrid(bool keepMultiSelection);
    // The grid for rows data rows: lines and row selection colours with
    // rows, a plain empty row without; the locked columns are fixed, less
    // one when they reach lockLimit.
    void ShowRows(int32_t rows, int32_t lockLimit);
    // side 'B' takes the Bid colour, 'S' the Ask colour, others otherwise.
    static TColor SideColour(char side, TColor otherwise);
    // The selection's colour by the side of the clicked trade.
    void ColourSelectionBySide(char side);
    std::vector<int32_t> ShownColumnIds() const;
    void AutoSize() { ApplyAllWidths(); }

    // The list's count now.
    virtual int32_t ListCount() const = 0;
    // The count moved from before: the rows are laid out again.
    virtual void CountChanged(int32_t before) = 0;
    // The data cell of a column id; empty past the list.
    virtual std::string RowCellText(int32_t row, int32_t id) const = 0;
    // The selected rows as the clipboard takes them.
    virtual std::string SelectionText() const = 0;

    TComTradeCheck check_;
    std::vector<std::string> captions_;

  private:
    void CopySelection();

    const char* logName_;
    TColor colors_[kColourCount] = {};
    TVclIntervalTimer checkTimer_;
    TVclIntervalTimer delayedAutoSizeTimer_;
    bool delayedAutoSizePending_ = false;
};

// The record of a key in a list; null past its end or without a list.
template <class List> auto ListRecordAt(List* list, int32_t key) -> decltype(list->At(key))
{
    if (list == nullptr || key < 0 || key >= list->Count())
        return nullptr;
    return list->At(key);
}
