/*
 * Pure helpers that turn quote values into cell texts and grid clicks into a price and quantity. A
 * click goes through two steps: the cell is first mapped to a side and level, then that pick is
 * read against a product record. Nothing is kept between calls.
 */
#include "prices/Quotegrids.h"

#include "core/Kvttimer.h"

#include <algorithm>
#include <cstdio>
#include <limits>

int32_t QuoteGridLevels(bool newPriceMode, int32_t productLevels)
{
    return newPriceMode ? std::clamp(productLevels, 5, 10) : 5;
}

std::string BrokerQueueText(char side, int16_t entry)
{
    char text[16];
    if (entry > 0)
        std::snprintf(text, sizeof text, "%04d", int{entry});
    else if (entry < 0)
        std::snprintf(text, sizeof text, side == 'B' ? "-%ds" : "+%ds", -int{entry});
    else
        return {};
    return text;
}

// Rows count from 1: entry 13 stands in column 1, row 4. The index is not range checked.
TQueueCell BrokerQueueCell(int32_t index)
{
    return {index / 10, 1 + index % 10};
}

bool IsQueueMarker(const std::string& text)
{
    return !text.empty() && (text[0] == '+' || text[0] == '-');
}

// Seconds are dropped, not rounded: 09:30:59 shows "09:30".
std::string TradeTimeText(int32_t tradeTime)
{
    if (tradeTime == 0)
        return {};
    uint16_t hour = 0, minute = 0, second = 0;
    SplitTime(tradeTime, &hour, &minute, &second);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", int{hour}, int{minute});
    return text;
}

std::string OrderCountText(int32_t count)
{
    return count != 0 ? "(" + std::to_string(count) + ")" : std::string();
}

std::optional<TQuotePick> PickBidAskCell(int32_t col, int32_t row, int32_t levels)
{
    if (col < 0 || col > 5 || row < 0)
        return std::nullopt;
    const char side = col <= 2 ? 'B' : 'S';
    if (row == 0)
        return TQuotePick{side, 0, false};
    const int32_t level = row - 1;
    // Two limits: the arrays of the record and the rows the grid shows.
    if (level >= kDepthLevels || level >= levels)
        return std::nullopt;
    // The price columns 2 and 3 lie in the middle; the outer two on each side sum quantities.
    const bool cumulative = side == 'B' ? col <= 1 : col >= 4;
    return TQuotePick{side, level, cumulative};
}

TQuoteHandOver BidAskHandOver(const TProduct& product, const TQuotePick& pick)
{
    const bool bid = pick.side == 'B';
    const int32_t level = std::clamp(pick.level, 0, kDepthLevels - 1);
    TQuoteHandOver result{bid ? product.BidPrice[level] : product.AskPrice[level], 0};
    if (pick.cumulative) {
        // Summed in 64 bits and then capped, so large quantities stop at the int32 maximum and do
        // not wrap.
        int64_t sum = 0;
        for (int32_t i = 0; i <= level; ++i)
            sum += bid ? product.BidQty[i] : product.AskQty[i];
        result.quantity = static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
    }
    return result;
}
