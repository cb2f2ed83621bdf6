/*
 * Converts between the dealer's trade dialogs and the links: list items to and from attribute
 * codes, typed text to price and quantity, done trades to report rows, and an order copy to a
 * request on the trade link. The report reads the shared TradeLogList and the send functions use
 * the shared TccLink; without them the results are an empty list and -1. The rest works on its
 * arguments alone. Fixed-width fields may lack a terminator, so they are measured with strnlen
 * before they are used as strings.
 */
#include "accounts/Tradeinput.h"

#include "links/Clicall.h"
#include "links/Clientlog.h"
#include "links/Pricedata.h"
#include "links/Tcclink.h"
#include "links/Valuetext.h"

#include <algorithm>
#include <cstring>

// The item is the offset of the character in `codes`: 'P' in " APR" gives 2. A zero byte is ruled
// out first, because strchr would find the string's own terminator and return an item past the
// last one. `position` must lie inside TradeText.
int32_t TradeAttrItem(const TTradeLogData& trade, int32_t position, const char* codes)
{
    const char c = trade.TradeText[position];
    const char* found = c != '\0' ? std::strchr(codes, c) : nullptr;
    return found ? static_cast<int32_t>(found - codes) : 0;
}

std::string TradeBrokerText(const TTradeLogData& trade)
{
    const char* broker = trade.TradeText + kTradeTextBroker;
    return std::string(broker, strnlen(broker, 16));
}

TAccOrder TradeChangeOrder(const TTradeLogData& trade, int32_t originItem, int32_t hedgeItem,
                           int32_t shortSellItem)
{
    // An item outside the list, such as -1 for no selection, gives a blank, the same as item 0.
    const auto code = [](const char* codes, int32_t item) {
        const auto length = static_cast<int32_t>(std::strlen(codes));
        return item >= 0 && item < length ? codes[item] : ' ';
    };
    // Works on a copy, so the trade in the caller's hands keeps its attributes. Items 1, 3 and 2
    // give "ALY" and nine blanks, with the last four characters untouched.
    TAccOrder order = trade.Order;
    std::memset(order.Ref2, ' ', 12);
    order.Ref2[0] = code(kTradeOriginCodes, originItem);
    order.Ref2[1] = code(kTradeHedgeCodes, hedgeItem);
    order.Ref2[2] = code(kTradeShortSellCodes, shortSellItem);
    return order;
}

// `price` is written before its sign is checked and before the quantity is looked at, so both
// outputs count only when the returned text is empty.
std::string CheckManualTrade(const std::string& priceText, const std::string& qtyText, int32_t decimals,
                             int32_t& price, int32_t& qty)
{
    if (!IsPriceText(priceText, decimals))
        return "Invalid price!";
    price = PriceTextToInt(priceText, decimals);
    if (price <= 0)
        return "Invalid price!";
    if (!IsIntegerText(qtyText))
        return "Invalid quantity!";
    // strtoll stops at the limits of long long when the digits overflow, so the range check below
    // also refuses numbers too long for 64 bits.
    const long long value = std::strtoll(qtyText.c_str(), nullptr, 10);
    if (value <= 0 || value > INT32_MAX)
        return "Invalid quantity!";
    qty = static_cast<int32_t>(value);
    return {};
}

std::vector<TProdPrice> BuildTradePriceRows(const std::string& product, char side)
{
    std::vector<TProdPrice> rows;
    if (!TradeLogList)
        return rows;
    // The code is padded with zeros to the full field width, so the compare takes whole codes and
    // "00005" doesn't match a longer code that begins the same way.
    char code[16] = {};
    std::memcpy(code, product.data(), std::min(product.size(), sizeof code));
    for (int32_t i = 0; i < TradeLogList->Count(); ++i) {
        const TAccOrder& order = TradeLogList->At(i)->Order;
        if (!product.empty() && std::memcmp(order.ProdCode, code, sizeof code) != 0)
            continue;
        // Skips just the opposite side, so a `side` other than 'B' or 'S' lets both through.
        if ((side == 'B' && order.BuySell == 'S') || (side == 'S' && order.BuySell == 'B'))
            continue;
        const auto same = std::find_if(rows.begin(), rows.end(), [&order](const TProdPrice& row) {
            return row.Price == order.Price && row.Side == order.BuySell &&
                   std::memcmp(row.ProdCode, order.ProdCode, sizeof row.ProdCode) == 0;
        });
        if (same != rows.end()) {
            same->Qty += order.Qty;
            continue;
        }
        // Checked after the search, and with continue, so a full report takes no new rows but
        // still adds quantities to the rows it has.
        if (static_cast<int32_t>(rows.size()) >= kProdPriceCapacity)
            continue;
        TProdPrice row{};
        std::memcpy(row.ProdCode, order.ProdCode, sizeof row.ProdCode);
        row.Price = order.Price;
        row.Qty = order.Qty;
        row.Side = order.BuySell;
        row.Decimals = static_cast<int8_t>(order.DecInPrice);
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> TradePriceCells(const TProdPrice& row)
{
    const std::string code(row.ProdCode, strnlen(row.ProdCode, sizeof row.ProdCode));
    const std::string qty = ScaledQtyStr(row.Qty, GetTradeClassMultiplierByCode(code.c_str()));
    // The quantity goes in the column of its side and the other column stays empty.
    return {code, row.Side == 'B' ? qty : "", row.Side == 'S' ? qty : "",
            FormatOrderPrice(row.Price, row.Decimals)};
}

int32_t SendTradeActionOf(const char* account, uint8_t action, const TAccOrder& order, int64_t tradeNo)
{
    if (!TccLink)
        return -1;
    const std::string product(order.ProdCode, strnlen(order.ProdCode, sizeof order.ProdCode));
    const std::string ref2(order.Ref2, strnlen(order.Ref2, sizeof order.Ref2));
    return TccLink->SendTradeAction(account, static_cast<int8_t>(action), order.BuySell, product.c_str(),
                                    order.Qty, order.Price, order.ExtOrderNo, order.OrderType, ref2.c_str(),
                                    static_cast<int8_t>(order.DecInPrice), tradeNo, "");
}

int32_t SendReallocOf(const char* account, const char* target, const TAccOrder& order, int64_t tradeNo)
{
    if (!TccLink)
        return -1;
    // Taking the array by reference keeps its size for sizeof. The temporary strings live until
    // the call has returned, so their c_str pointers hold that long.
    const auto text = [](const char(&field)[16]) { return std::string(field, strnlen(field, sizeof field)); };
    return TccLink->SendReallocTrade(account, target, order.BuySell, text(order.ProdCode).c_str(), order.Qty,
                                     order.Price, order.ExtOrderNo, order.OrderNo, text(order.Ref).c_str(),
                                     text(order.Code548).c_str(), static_cast<int8_t>(order.DecInPrice),
                                     tradeNo);
}
