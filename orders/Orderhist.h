// The order report of one order: a one-row summary (quantity, price, traded
// quantity and average trade price) and its history, from the current
// account's live orders and done trades; and the trade details of an order.
// Nothing is sent to the servers.
#pragma once

#include "core/Langtext.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kSummaryColumns = 7;
constexpr int32_t kHistoryColumns = 7;
constexpr int32_t kTradeDetailColumns = 10;

using TSummaryRow = std::array<std::string, kSummaryColumns>;
using THistoryRow = std::array<std::string, kHistoryColumns>;
using TTradeDetailRow = std::array<std::string, kTradeDetailColumns>;

// Header text ids of the three tables.
extern const std::array<TextId, kSummaryColumns> kSummaryCaptionIds;
extern const std::array<TextId, kHistoryColumns> kHistoryCaptionIds;
extern const std::array<TextId, kTradeDetailColumns> kTradeDetailCaptionIds;

// Whether the account's order list and the done-trade list exist.
bool OrderReportListsExist();
// The summary; every cell empty for order number 0. An order no longer live
// is read from its trades (two sides make a two-leg order).
TSummaryRow OrderSummaryRow(int32_t orderNo);
// Every done trade of the order in list order, then the live order.
std::vector<THistoryRow> OrderHistoryRows(int32_t orderNo);
// The order's done trades from list index `from` on; `next` receives the
// index to start from next time (the list's count).
std::vector<TTradeDetailRow> TradeDetailRows(int32_t orderNo, int32_t from, int32_t* next);
// The order numbers to choose from, each once and never 0: in the order
// report the live orders' then the trades'; in the trade details the trades'.
std::vector<int32_t> OrderReportChoices(bool tradeDetails);
