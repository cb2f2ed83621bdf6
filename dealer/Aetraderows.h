// The rows of the AE trade grid: the done trades of every account the AE or
// dealer serves (the AE trade list of links/Clientlog.h), one trade a row
// (the flat view) or one order a row (the grouped view), with the reported
// trades marked or hidden and an Own filter. The full form has 15 columns,
// the compact form of the bulk order window 13; the last two of each are
// hidden (the trade's order code and its place in the list).
//
// New trades are appended by the poll at most once per update interval
// (the setting "TradeTableUpdateInterval", 0.5 s); updated trades are
// redrawn in place; a reported trade leaves a view that hides them at the
// next rebuild, five seconds after it changed. Flat cells are read from the
// trade list when asked for, so only the rows a grid paints cost anything.
// The model reads the list's viewer-0 flags and never clears them. GUI thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Vcltimer.h"
#include "links/Tccdata.h"

// The flat view's columns of the full form; the compact form leaves out
// the first two.
enum TAETradeColumn : int32_t {
    atReport,
    atInitiator,
    atAcc,
    atId,
    atBQty,
    atSQty,
    atTradePrc,
    atTime,
    atRef,
    atTradeNo,
    atOrderNo,
    atExtOrderNo,
    atStatus,
    atCode548,  // hidden
    atPosition, // hidden
    kAETradeColumnCount
};

enum TAETradeGroupColumn : int32_t {
    agReport,
    agAcc,
    agId,
    agSide,
    agTradedQty,
    agAvgPrice,
    agOrderNo,
    kAETradeGroupColumnCount
};

constexpr uint8_t kTradeStatusReported = 20;

class TAETradeRows {
  public:
    explicit TAETradeRows(bool compact = false);

    bool Compact() const { return compact_; }
    bool Grouped() const { return grouped_; }
    bool HideConfirmed() const { return hideConfirmed_; }
    // Only trades the logged-in user initiated; set by the owning window,
    // followed by Refresh.
    bool own = false;

    // --- Views -------------------------------------------------------------------
    int32_t ColumnCount() const;
    // The column a grid column shows (flat: a TAETradeColumn; grouped: a
    // TAETradeGroupColumn).
    int32_t ColumnId(int32_t col) const;
    bool IsHiddenColumn(int32_t col) const;
    std::string Title(int32_t col) const;
    void SetHideConfirmed(bool on);
    void GroupOn();
    void GroupOff();

    // --- Rows --------------------------------------------------------------------
    void Refresh();
    // The update interval's appends and the delayed rebuild; true when the
    // rows changed in number or order (the grid repaints whole).
    bool Poll();
    // Rewrites the rows of updated trades (TakeChangedRows); true when the
    // rows changed in number (the list was emptied: a rebuild).
    bool UpdateChanged();
    void RefreshProduct(const std::string& code);
    int32_t DataRowCount() const;
    bool HasRows() const;
    // Grid cell: row 0 the headers, rows 1.. the data.
    std::string Cell(int32_t col, int32_t row) const;
    std::string AccountOfRow(int32_t row) const;
    std::vector<int32_t> TakeChangedRows();

    // --- Trade confirmation ------------------------------------------------------
    // The trade a double click on the row opens: in the flat view the
    // row's trade (none when its quantity is below 1), in the grouped view
    // the first trade of the row's order (or the row's own trade); false
    // when there is none.
    bool ConfirmationTrade(int32_t row, TTradeLogData& trade) const;
    // Set while the confirmation opened from this grid shows.
    bool confirmationOpen = false;
    // The confirmation closed: a view that hides reported trades rebuilds
    // five seconds later.
    void ConfirmationClosed();

    // Seconds a hidden-reported view waits before it rebuilds.
    static constexpr double kDelayedRebuildSeconds = 5.0;

  private:
    struct Group {
        std::string account; // 16 characters at most
        int32_t number;      // the order number, or minus the trade's position
        std::vector<int32_t> positions;
        std::array<std::string, kAETradeGroupColumnCount> cells;
    };

    void RebuildFlat();
    void AppendTrades();
    void DrawNewRows();
    void RebuildGroups();
    void AppendGroups();
    void AddToGroup(int32_t position, bool draw);
    void DrawGroup(Group& group) const;
    std::string FlatCell(int32_t id, int32_t position) const;
    int32_t RowOfPosition(int32_t position) const;
    bool IsOwnTrade(const TTradeLogData& trade) const;
    void ScheduleRebuild();

    bool compact_;
    bool grouped_ = false;
    bool hideConfirmed_ = false;
    // Flat view: the listed trades (positions in the trade list), the rows
    // shown (all of them, or the own ones), how many trades were scanned and
    // how many listed ones the Own filter has seen.
    std::vector<int32_t> index_;
    std::vector<int32_t> shown_;
    int32_t scanPos_ = 0;
    int32_t ownScanPos_ = 0;
    // Grouped view: the groups in the order their keys first came.
    std::vector<Group> groups_;
    std::unordered_map<std::string, size_t> groupOfKey_;
    TVclIntervalTimer updateTimer_;
    TVclIntervalTimer rebuildTimer_;
    bool rebuildPending_ = false;
    std::vector<int32_t> changedRows_;
};
