// The logic of the dealer's trade dialogs: the trade attributes of the Trade
// Input dialog (origin, hedge and short-sell codes read from a done trade's
// text and written into its order's attribute field), the checks of a manual
// trade report, and the rows of the Trade Price Report.
#pragma once

#include "links/Clientacc.h"
#include "links/Tccdata.h"

#include <cstdint>
#include <string>
#include <vector>

// The code strings behind the Trade Input lists: item i sends character i.
inline constexpr const char* kTradeIndCodes = "MRLV";
inline constexpr const char* kTradeOriginCodes = " APR";
inline constexpr const char* kTradeHedgeCodes = " NEL";
inline constexpr const char* kTradeShortSellCodes = " NYCAMF";
inline constexpr const char* kTradeSettleCodes = " BI";

// Where the trade text keeps the attributes.
enum : int32_t {
    kTradeTextOrigin = 4,
    kTradeTextHedge = 5,
    kTradeTextShortSell = 6,
    kTradeTextSettle = 8,
    kTradeTextBroker = 16, // 16 characters
};

// The list item whose code is the trade text's character at `position`; 0
// when none matches.
int32_t TradeAttrItem(const TTradeLogData& trade, int32_t position, const char* codes);
std::string TradeBrokerText(const TTradeLogData& trade);
// The order copy of a Change Trade request: the first 12 characters of the
// attribute field (tag 28) blanked, then the three codes of the chosen items;
// the broker part (12 to 15) stays.
TAccOrder TradeChangeOrder(const TTradeLogData& trade, int32_t originItem, int32_t hedgeItem,
                           int32_t shortSellItem);

// A manual trade report's fields: an empty text when they make a fill
// (price and quantity set), else the fixed message to show.
std::string CheckManualTrade(const std::string& priceText, const std::string& qtyText, int32_t decimals,
                             int32_t& price, int32_t& qty);

// One row of the Trade Price Report.
struct TProdPrice {
    char ProdCode[16];
    int32_t Price;
    int32_t Qty;
    char Side;
    int8_t Decimals;
};
constexpr int32_t kProdPriceCapacity = 5000;
// The account's done trades summed by product, side and price in list
// order; `product` empty for every product, `side` 'B' or 'S' for one side.
std::vector<TProdPrice> BuildTradePriceRows(const std::string& product, char side);
// Id, B.Qty, S.Qty and Price of a row.
std::vector<std::string> TradePriceCells(const TProdPrice& row);

// The trade link's trade action (3135) and reallocation (3180) for a done
// trade's order copy; the link's result, -1 without a trade link.
int32_t SendTradeActionOf(const char* account, uint8_t action, const TAccOrder& order, int64_t tradeNo);
int32_t SendReallocOf(const char* account, const char* target, const TAccOrder& order, int64_t tradeNo);

enum : uint8_t {
    kTradeActionManual = 7,  // a manual fill, through the request queue
    kTradeActionChange = 22, // Change Trade
    kTradeActionDelete = 23, // Delete Trade
    kTradeActionAllocate = 24,
};
