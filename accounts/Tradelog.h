// The trade log (clear trade) table's texts: the current account's done
// trades one row per record of the done-trade list, the captions of the
// classic and the simple style, each cell, the sort order of a column, the
// rows shown while deleted trades are filtered out, the group-average hint
// of split orders, the text copied from a selection and the HTML table of
// the account report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TTradeLogData;

enum TTradeLogColumn : int32_t {
    tlLogNo = 0,
    tlId = 1,
    tlName = 2,
    tlBuyQty = 3,
    tlSellQty = 4,
    tlTradePrice = 5,
    tlTradeNo = 6,
    tlStatus = 7,
    tlRef = 8,
    tlTime = 9,
    tlOrderNo = 10,
    tlExtOrderNo = 11,
    tlInitiator = 12,
    tlCounterParty = 13,
    tlType = 14,
    tlOrderPrice = 15,
};
constexpr int32_t kTradeLogColumnCount = 16;

// What the cells and the order depend on besides the trade.
struct TTradeLogView {
    bool amsColumns = false;  // rights entry 1, bit 0: C.Party and Type filled
    bool accountKind = false; // the current account is an AE code
};

std::vector<int32_t> TradeLogDefaultColumns();
std::string TradeLogCaption(int32_t id, bool simpleStyle);
// "***" for an id outside the columns.
std::string TradeLogCellText(const TTradeLogData& trade, int32_t id, const TTradeLogView& view);
// Whether a sorts before b by the column: by number where the column has
// one for the trade (quantities of its side, non-zero prices, the numbers of
// a trade with a sequence number), else by the cell text byte by byte. A
// trade without a number sorts before one with it, so that the order is
// strict and weak for any mix of trades.
bool TradeLogLess(const TTradeLogData& a, const TTradeLogData& b, int32_t id, const TTradeLogView& view);

// Order status 10 ("Deleted") and 21 ("Deleted(R)").
bool IsDeletedTrade(const TTradeLogData& trade);
// Appends to `indexes` the record indexes from `from` on that are shown
// while deleted trades are filtered out.
void AppendUndeletedTrades(int32_t from, std::vector<int32_t>& indexes);

// "Group Order Avg:.. Qty:.., Trade Avg:.. Qty:.." over the live orders and
// the done trades sharing the trade's split reference; empty without one.
std::string TradeLogGroupHint(const TTradeLogData& trade);

// The record indexes of the selected rows, top down, and the column ids
// left to right: tab-separated cells of at most 299 characters, each row
// ended by CR LF.
std::string TradeLogCopyText(const std::vector<int32_t>& indexes, const std::vector<int32_t>& columnIds,
                             const TTradeLogView& view);

// The account report's trades: the heading "Trades", the header row and
// one row per index, every cell escaped.
void AppendTradeLogHtml(std::vector<std::string>& lines, const std::vector<int32_t>& indexes,
                        const std::vector<int32_t>& columnIds, bool simpleStyle, const TTradeLogView& view);
