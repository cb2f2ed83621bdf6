// Cell texts and picks of the small grids of the price detail window: the
// bid/ask levels, the latest trades and the exchange broker queue. No Qt.
#pragma once

#include "links/Pricedata.h"

#include <cstdint>
#include <optional>
#include <string>

// Levels the bid/ask and last-trade grids show: 5, or in new price mode the
// product's count held to 5..10.
int32_t QuoteGridLevels(bool newPriceMode, int32_t productLevels);

// A broker-queue entry of the bid ('B') or ask ('S') side: "%04d" of a
// broker number, "-Ns" (bid) or "+Ns" (ask) of a spread marker -N, "" for 0.
std::string BrokerQueueText(char side, int16_t entry);
// Where entry i (0..39) of a side stands: ten rows a column, column after column.
struct TQueueCell {
    int32_t colOffset = 0;
    int32_t row = 0;
};
TQueueCell BrokerQueueCell(int32_t index);
// True for the text of a spread marker.
bool IsQueueMarker(const std::string& text);

// "hh:mm" of a trade's time of day; "" for 0.
std::string TradeTimeText(int32_t tradeTime);
// "(n)" of an order count; "" for 0.
std::string OrderCountText(int32_t count);

// The level a click on the bid/ask grid picks (columns 0-2 bid, 3-5 ask;
// the header row picks the best level without quantity; quantity and order
// columns sum the side's quantities through the level).
struct TQuotePick {
    char side = 0;
    int32_t level = 0;
    bool cumulative = false;
};
std::optional<TQuotePick> PickBidAskCell(int32_t col, int32_t row, int32_t levels);
// The side's price at the level and, when cumulative, the summed quantity.
struct TQuoteHandOver {
    int32_t price = 0;
    int32_t quantity = 0;
};
TQuoteHandOver BidAskHandOver(const TProduct& product, const TQuotePick& pick);
