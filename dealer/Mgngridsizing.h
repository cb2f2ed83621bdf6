// When the Margin Check window's grids size their columns and rows. A
// rebuild sizes at once and, on the account grid, fully again 5 s later,
// when the figures of the accounts just listed have come in. Rows changed
// since: with the "AutoSize" setting the columns are sized when the 3 s
// column timer is next due, then the rows 3 s later; without it the grid is
// sized at once for the first change after a rebuild that filled rows, and
// left as the user sized it after that.
#pragma once

#include "core/Kvttimer.h"

class TMgnGridSizing {
  public:
    struct Sizes {
        bool columns = false;
        bool rows = false;
        bool operator==(const Sizes&) const = default;
    };

    // `lateFullSize`: the account grid's 5 s full sizing after a rebuild.
    explicit TMgnGridSizing(bool lateFullSize);

    // A rebuild: both now; `filled` when it filled data rows.
    Sizes Rebuilt(bool filled);
    Sizes RowsChanged(bool autoSize);
    // Every poll: what the timers make due now.
    Sizes Poll();

  private:
    bool lateFullSize_;
    bool firstFill_ = false;
    bool columnsPending_ = false;
    bool rowsPending_ = false;
    bool fullPending_ = false;
    TIntervalTimer columnTimer_;
    TIntervalTimer rowTimer_;
    TIntervalTimer fullTimer_;
};
