// The combined (company) trade table's texts: one row per trade of the
// company trade list, in arrival order, with the columns below; the status
// bar's count; the text copied from a selection; and the check step that
// notices new trades by the list's count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TCompanyTradeData;

// Column ids.
enum TComTradeColumn : int32_t {
    ctProduct = 0,
    ctName = 1,
    ctBuyQty = 2,
    ctSellQty = 3,
    ctPrice = 4,
    ctTime = 5,
    ctOrderNo = 6,
    ctExtOrderNo = 7,
    ctSource = 8,
    ctStatus = 9,
    ctRef = 10,
};
constexpr int32_t kComTradeColumnCount = 11;
// The company trade list's capacity: a full list shows its ceiling note.
constexpr int32_t kComTradeCeiling = 20000;

// Shown at first, in this order (Ref only through the column editor).
std::vector<int32_t> ComTradeDefaultColumns();
// The caption of a column id, classic or of the single-window layout.
std::string ComTradeCaption(int32_t id, bool singleWindow);
std::string ComTradeCellText(const TCompanyTradeData& trade, int32_t id);
// The status bar's "Trade : n", with "Trade(Last)" while the server asks for
// trade confirmation and the ceiling note when the list is full.
std::string ComTradeStatusText(int32_t count, bool lastTrades);

// A selection of grid rows (row 1 is the first trade) and the ids of its
// columns, left to right, as tab-separated lines each ended by CR LF.
// Nothing when the selection starts on the header or past the last trade;
// the copy stops at the first row without a trade.
std::string ComTradeCopyText(int32_t topRow, int32_t bottomRow, const std::vector<int32_t>& columnIds);

// The check step of the table's poll, run every half second.
class TComTradeCheck {
  public:
    enum class Action { None, Rebuild, DelayedAutoSize };
    // The company trade list's count now: Rebuild when it differs from the
    // shown count (which restarts from 0 when the list shrank), then one
    // DelayedAutoSize on the first step on which it stayed the same.
    Action Step(int32_t count);
    // The trades laid out at the last rebuild.
    int32_t ShownCount() const { return shown_; }
    void SetShownCount(int32_t count) { shown_ = count; }

  private:
    int32_t shown_ = 0;
    bool listChanged_ = false;
};
