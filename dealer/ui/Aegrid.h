// What the AE order and trade grids share: the desktop's colours and fonts,
// the cell-range set-up, the look of the blank row, the data rows under the
// cursor, and the auto-size that waits until the rows have been quiet for a
// while (3 s for the columns, then 3 s for the rows).
#pragma once

#include <cstdint>
#include <vector>

#include "core/Desktopprop.h"
#include "core/Kvttimer.h"
#include "platform/gui/Vcltypes.h"

namespace qm::gui {
class Grid;
}

class TAEGrid {
  public:
    explicit TAEGrid(qm::gui::Grid* grid);

    // The desktop's colours and fonts; `scheme` gives the header row's.
    void ApplyColors(const TGridScheme& scheme);
    // No fixed column, one header row, a range of cells selectable, sizing,
    // hints and the copy keys; a right click on a lone row moves the cursor.
    void Setup();
    // Data rows plus the header; without data the blank row shows no grid
    // lines and no selection.
    void ShowRowCount(int32_t dataRows, bool any);
    // The selected data rows, top to bottom, or the cursor's row.
    std::vector<int32_t> SelectedRows() const;
    // Columns and rows now.
    void AutoSizeNow();
    // Either or both now.
    void SizeNow(bool columns, bool rows);
    // Columns 3 s after the last call, then the rows 3 s later (Poll).
    void StartAutoSize();
    void Poll();

  private:
    qm::gui::Grid* grid_;
    TColor selection_ = 0;
    TColor selectionFont_ = 0;
    TColor background_ = 0;
    TColor font_ = 0;
    TIntervalTimer columnTimer_;
    TIntervalTimer rowTimer_;
    bool columnsPending_ = false;
    bool rowsPending_ = false;
};
