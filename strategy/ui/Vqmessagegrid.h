// A value table's grid: the texts of its TMessageTbl drawn into a grid, the
// desktop's colours, a double click editing the label or the data through
// the input box and, in form 2, a button per entry.
#pragma once

#include "platform/gui/Grid.h"
#include "strategy/Vqmessagetbl.h"

#include <QPointer>

#include <array>

class QPushButton;

class TMessageGrid {
  public:
    TMessageGrid(qm::gui::Grid* grid, TMessageTbl& table);

    void ApplyColors();
    void SetupGrid();
    // The header texts in the current language.
    void UpdateLanguage();
    // Redraws the entries changed since the last poll.
    void Poll();
    // Row index + 1 of the grid.
    void DrawRow(int32_t index);

  private:
    void SetColumnWidths();
    void DblClickCell(int col, int row);

    qm::gui::Grid* grid_;
    TMessageTbl& table_;
    std::array<QPointer<QPushButton>, kMessageEntries> buttons_{};
};
