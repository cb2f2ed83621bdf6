/*
 * Turns rebuilds and row changes into pending flags with timers, and returns which dimensions to
 * size now. The caller does the sizing itself. It has to keep polling, because a delayed sizing
 * comes out of Poll.
 */
#include "dealer/Mgngridsizing.h"

namespace {

constexpr int32_t kColumnDelay = 3;
constexpr int32_t kRowDelay = 3;
constexpr int32_t kFullSizeDelay = 5;

} // namespace

TMgnGridSizing::TMgnGridSizing(bool lateFullSize) : lateFullSize_(lateFullSize)
{
    columnTimer_.Init();
    rowTimer_.Init();
    fullTimer_.Init();
}

TMgnGridSizing::Sizes TMgnGridSizing::Rebuilt(bool filled)
{
    firstFill_ = filled;
    if (lateFullSize_) {
        fullPending_ = true;
        fullTimer_.Start(kFullSizeDelay, false);
    }
    return {true, true};
}

TMgnGridSizing::Sizes TMgnGridSizing::RowsChanged(bool autoSize)
{
    if (autoSize) {
        // A change while columns are pending leaves the timer running, so steady updates cannot
        // keep pushing the sizing back.
        if (!columnsPending_)
            columnTimer_.Start(kColumnDelay, false);
        columnsPending_ = true;
        return {};
    }
    if (!firstFill_)
        return {};
    firstFill_ = false;
    return {true, true};
}

TMgnGridSizing::Sizes TMgnGridSizing::Poll()
{
    Sizes due;
    if (columnsPending_ && columnTimer_.IsDue()) {
        columnsPending_ = false;
        due.columns = true;
        // Rows wait for the columns: polled on time, columns come at 3 s and rows at 6 s.
        rowsPending_ = true;
        rowTimer_.Start(kRowDelay, false);
    }
    if (rowsPending_ && rowTimer_.IsDue()) {
        rowsPending_ = false;
        due.rows = true;
    }
    if (fullPending_ && fullTimer_.IsDue()) {
        fullPending_ = false;
        due = {true, true};
    }
    return due;
}
