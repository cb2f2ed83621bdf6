// The RECORD grid the chart windows show beside their chart: a header row,
// then one row per bar (or trade), oldest first, kept short while live
// trades add rows (the rules are charts/Chartwindowrules').
#pragma once

#include "ta/Fmarray.h"

#include <cstdint>

namespace qm::gui {
class Grid;
}

// Shows the bars of the interval (0 and 1 the tick layout) from scratch.
void FillRecordGrid(qm::gui::Grid& grid, const fmBars& bars, int32_t interval, int32_t decimals);
// A live trade changed bar `bar` (`rows` 0) or added it (`rows` 1): the grid
// drops its oldest rows at the limit, grows and shows the bar in its last row.
void AppendRecordRow(qm::gui::Grid& grid, const fmBars& bars, int32_t rows, int32_t bar, int32_t interval,
                     int32_t decimals);
