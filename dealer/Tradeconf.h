// The trade confirmation of one client order, as the dealer or AE reads the
// trades back to the client and marks them reported on the trade server:
// the order's trades from the AE trade list or the current account's trade
// list, a one-row summary of the order, and the marks each button sends.
// The trade server changes nothing until it answers a mark with a trade
// update, so the rows follow the lists. GUI thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "links/Tccdata.h"

// Which trade list the confirmation reads.
enum TTradeConfList : int32_t {
    kConfListAE = 0,      // AeTradeList: every account the user serves
    kConfListAccount = 1, // TradeLogList: the current account's trades
};

// Trade status codes of the order copy that the marks move between.
constexpr uint8_t kTradeStatusFilled = 0;
constexpr uint8_t kTradeStatusTraded = 9;
constexpr uint8_t kTradeStatusDeleted = 10;
constexpr uint8_t kTradeStatusReportedDeleted = 21;

enum TTradeConfColumn : int32_t {
    tcReport,
    tcInitiator,
    tcId,
    tcBQty,
    tcSQty,
    tcTradePrc,
    tcTime,
    tcRef,
    tcTradeNo,
    tcOrderNo,
    tcExtOrderNo,
    kTradeConfColumnCount
};

enum TTradeConfSummaryColumn : int32_t {
    tsOrderNo,
    tsId,
    tsSide,
    tsRemainQty,
    tsOrderPrc,
    tsTradedQty,
    tsAvgPrice,
    kTradeConfSummaryColumnCount
};
using TTradeConfSummary = std::array<std::string, kTradeConfSummaryColumnCount>;

std::string TradeConfColumnTitle(int32_t col);
std::string TradeConfSummaryTitle(int32_t col);

// One trade of an order's summary, whatever list it came from.
struct TSummaryTrade {
    char side;
    std::string product;
    uint8_t decimals;
    int32_t orderPrice; // the price of the trade's order
    int32_t qty;
    int32_t price;
    char orderType; // of the trade's order; 0 when unknown
};

// The summary row of order `orderNo`: the order itself when `order` is
// given, else the order built from its trades (a second side makes it
// two-legged); the traded quantity and average price come from the trades.
// Empty cells for order number 0.
TTradeConfSummary OrderSummary(int32_t orderNo, const TAccOrder* order,
                               const std::vector<TSummaryTrade>& trades);

// The order `orderNo` of `account` in the current account's order list;
// null when that account is not the current one or has no such order.
const TAccOrder* CurrentAccountOrder(const std::string& account, int32_t orderNo);

// A trade to send and the status it is sent with.
struct TTradeMark {
    TTradeLogData trade;
    uint8_t status;
};

enum class TMarkKind { MarkAll, UnmarkAll, UnmarkOne };

struct TTradeConfKey {
    std::string account; // 16 characters at most
    std::string product; // kept, not matched
    int32_t orderNo = 0;
    int64_t tradeNo = 0;
    TTradeConfList list = kConfListAE;
};

class TAETradeConfRows {
  public:
    void SetKey(const TTradeConfKey& key);
    const TTradeConfKey& Key() const { return key_; }

    // From the list's start with no rows (see Scan).
    void Refresh(bool confirmationWanted);
    // Lists the records the list gained since the last scan; true when rows
    // were added. The account's list is read only while its account asks
    // for trade confirmation (`confirmationWanted`).
    bool Scan(bool confirmationWanted);
    // The trade lists were emptied: no rows, and the next scan starts again.
    void Reset();

    int32_t RowCount() const { return static_cast<int32_t>(positions_.size()); }
    // Row 0 the headers, rows 1.. the trades; "" outside.
    std::string Cell(int32_t col, int32_t row) const;
    // 0 outside the data rows.
    int64_t TradeNoOfRow(int32_t row) const;

    bool HasReported() const { return hasReported_; }
    bool HasUnreported() const { return hasUnreported_; }
    // Whether the two flags changed since the last call.
    bool TakeFlagsChanged();

    // The listed trades a button sends and their new statuses: Mark All
    // moves traded (0, 9) to reported (20) and deleted (10) to reported
    // deleted (21); the unmarks move them back. UnmarkOne takes the listed
    // trades with `tradeNo`. Only listed trades are ever marked.
    std::vector<TTradeMark> Marks(TMarkKind kind, int64_t tradeNo = 0) const;

  private:
    const TTradeLogData* RecordAt(int32_t position) const;
    bool Listed(const TTradeLogData& trade) const;

    TTradeConfKey key_;
    std::vector<int32_t> positions_;
    int32_t scanPos_ = 0;
    bool hasReported_ = false;
    bool hasUnreported_ = false;
    bool flagsChanged_ = false;
};

// The summary of the confirmation's order from its list: `account` and
// `orderNo` are the summary's (the 582 code and the 583 number when given).
TTradeConfSummary TradeConfSummary(TTradeConfList list, const std::string& account, int32_t orderNo);

// The client's information page: the report base, the "CustInfoPage" page,
// the user's signed query and the account. "" without a report base.
std::string CustomerPageAddress(const char* user, const std::string& account);
