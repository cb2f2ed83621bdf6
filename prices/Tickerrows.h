// The trades of one product as the ticker window lists them: arrival order,
// newest last, at most 999 rows; the grid catches up at the data-change step
// and drops the oldest rows in one step once 1000 or more are shown. Also the
// texts of its cells and of its saved record file. No Qt here.
#pragma once

#include "links/Clientlog.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

constexpr int32_t kTickerMaxRows = 999;
// Records waiting for the next data-change step beyond this push the oldest out.
constexpr size_t kTickerBacklog = 4000;

enum TTickerColumn : int32_t { tcOwnTrade, tcProduct, tcQty, tcPrice, tcLogTime, tcDealSrc, tcColumnCount };

class TTickerRows {
  public:
    // False when it is the product already; otherwise the list restarts empty.
    bool SetProduct(const std::string& code);
    const std::string& Product() const { return product_; }
    // False for another product's record or one whose trade class is disabled.
    bool Add(const TTickerData& tick, bool productEnabled);
    int32_t Count() const { return static_cast<int32_t>(list_.size()); }
    const TTickerData& At(int32_t index) const { return list_[static_cast<size_t>(index)]; }
    int32_t ShownCount() const { return shown_; }

    // The data rows the grid gets when the list changed since the last step.
    std::optional<int32_t> SyncRows();
    // The number of oldest records dropped (the grid removes as many rows).
    int32_t TrimRows();

  private:
    std::string product_;
    std::vector<TTickerData> list_;
    int32_t shown_ = 0;
};

// The buyer/seller mark the feed gives with a trade ('B' or 'S'), 0 without one.
char TickerSideMark(const TTickerData& tick);
// The grid text of a record; `rowNumber` replaces the own-trade mark when set.
std::string TickerCellText(const TTickerData& tick, int32_t column, std::optional<int32_t> rowNumber);
// "%02d:%02d:%02d" of the local time; empty at exactly midnight.
std::string TickerLogTime(time_t time);

// "<title>_<code>_<yyyymmdd>" (and "_GMT") of today's local date.
std::string TickerFileName(const std::string& title, const std::string& code, time_t now, bool universalTime);
// The chosen name without everything from the first dot of its name part,
// then ".csv" or ".txt"; the folder part stays whole.
std::string TickerSavePath(const std::string& chosen, bool csv);
// The saved file: a header line of the six headers (Log Time, Product, Price,
// Buy/Sell, Qty, Deal Src), then one line per record, CR LF line ends.
std::string TickerFileText(const std::vector<TTickerData>& ticks, const std::vector<std::string>& headers,
                           bool universalTime, bool csv);
// 0 when written whole (an existing file is replaced).
int WriteTickerFile(const std::string& path, const std::string& text);
