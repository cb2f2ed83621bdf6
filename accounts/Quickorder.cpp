/*
 * Turns a side, a mode and a tick count into the prices, captions and quantities of a one-click
 * order, and sends that order. Both price functions go through one side mapping, so the caption
 * and the sent order work out the limit price in the same way. Quantities start as lots text and
 * become lots times lot size in QuickOrderQuantity, which serves the label as well as the send.
 * The lot limits are read from the shared OrderRequest at the time of the call.
 */
#include "accounts/Quickorder.h"

#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Replymsg.h"
#include "links/Updateacc.h"
#include "links/Valuetext.h"
#include "orders/Orderchecks.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// The click-to-trade helpers name the side that takes the market: the other
// side of the resulting one.
char QuickTakingSide(char side, int32_t mode)
{
    // A buying hit takes the asks, so 'B' stays 'B'. A buying join rests among the bids, which a
    // seller would take, so 'B' becomes 'S'.
    return mode == kQuickHit ? side : OppositeSide(side);
}

} // namespace

bool QuickOrderBestPrice(const TProduct& product, char side, int32_t mode, int32_t* price)
{
    *price = 0;
    // The price is already zeroed here, so a rejected mode leaves 0 and not the caller's old
    // value.
    if (mode != kQuickJoin && mode != kQuickHit)
        return false;
    return ClickTradeBestPrice(product, QuickTakingSide(side, mode), price);
}

bool QuickOrderLimitPrice(const TProduct& product, char side, int32_t mode, THitTicksBox& ticks,
                          int32_t* price)
{
    int32_t n = 0;
    *price = 0;
    // Without a usable tick count there is no limit price, and the output stays 0.
    if ((mode != kQuickJoin && mode != kQuickHit) || !ticks.Ticks(&n))
        return false;
    return ClickTradeHitPrice(product, QuickTakingSide(side, mode), n, price);
}

std::string QuickOrderCaption(const char* code, char side, int32_t mode, THitTicksBox& ticks)
{
    const bool hit = mode == kQuickHit;
    const char* title = GetLangText(hit ? (side == 'B' ? txt::HitBuy : txt::HitSell)
                                        : (side == 'B' ? txt::JoinBuy : txt::JoinSell));
    const TProduct* product = FindProduct(code);
    int32_t reference = 0, limit = 0;
    // The order of the tests matters: the null test guards the dereferences after it. Any failure
    // leaves the bare title as the caption.
    if (product == nullptr || !IsTradeClassEnabled(product->InstrumentCode, product->ProductType) ||
        !QuickOrderBestPrice(*product, side, mode, &reference) ||
        !QuickOrderLimitPrice(*product, side, mode, ticks, &limit))
        return title;
    char text[512];
    // Four texts of at most 100 bytes and four single characters need 404 bytes plus the
    // terminator, so the buffer cannot cut the caption.
    std::snprintf(text, sizeof text, "%.100s %.100s\n(%.100s%.100s)", title,
                  FormatPrice(reference, product->Decimals, product->TickSize).c_str(),
                  GetLangText(hit ? txt::HitTo : txt::JoinTo),
                  FormatPrice(limit, product->Decimals, product->TickSize).c_str());
    return text;
}

// Writes the quantity only on success. A lot size below 1 counts as 1: "5" gives 2000 with a lot
// size of 400, and 5 with a lot size of 0.
bool QuickOrderQuantity(const std::string& lotsText, const char* code, int64_t* quantity)
{
    if (!IsIntegerText(lotsText))
        return false;
    *quantity = QtyTextToInt64(lotsText) * std::max<int64_t>(GetLotSize(code), 1);
    return true;
}

bool QuickOrderQtyLabel(const std::string& lotsText, const char* code, std::string* label)
{
    int64_t quantity = 0;
    if (!QuickOrderQuantity(lotsText, code, &quantity))
        return false;
    const double multiplier = GetTradeClassMultiplierByCode(code);
    char text[160];
    // A multiplier of 0 means there is no unit to divide by, so the plain quantity is shown. With
    // a multiplier of 1000, 2000 reads as "2.0".
    if (multiplier == 0)
        std::snprintf(text, sizeof text, "%.100s:%.0f", GetLangText(txt::QuickOrderQty), double(quantity));
    else
        std::snprintf(text, sizeof text, "%.100s:%.1f", GetLangText(txt::QuickOrderQty),
                      double(quantity) / multiplier);
    *label = text;
    return true;
}

int64_t QuickOrderDefaultLots()
{
    const int64_t lots = OrderRequest.MaxSnapQty;
    return OrderRequest.MaxQty != 0 ? std::min<int64_t>(lots, OrderRequest.MaxQty) : lots;
}

// The default is filled in before the cap, so a quantity of 0 ends up at the same lots as
// QuickOrderDefaultLots. With lot size 400 and MaxQty 5, 2500 is capped to 2000 and gives 5 lots;
// with MaxQty 0 it gives 6 and the remainder is dropped.
int64_t QuickOrderLotsOfQty(int64_t quantity, int32_t lotSize)
{
    const int64_t lot = std::max<int64_t>(lotSize, 1);
    if (quantity == 0)
        quantity = OrderRequest.MaxSnapQty * lot;
    if (OrderRequest.MaxQty != 0)
        quantity = std::min<int64_t>(quantity, OrderRequest.MaxQty * lot);
    return quantity / lot;
}

bool SendQuickOrder(const TQuickOrder& quick)
{
    const TCheckPrompt prompt{.caption = quick.caption, .refusalAsPopup = false};
    if (ClientAcc.AccNo[0] == '\0')
        return prompt.Refuse(GetLangText(txt::AccountNotLoggedIn));
    const TProduct* found = FindProduct(quick.code.c_str());
    if (found == nullptr)
        return prompt.Refuse(GetLangText(txt::InvalidProduct));
    // Working on a copy keeps the price, the checks and the decimals on one set of values,
    // whatever happens to the found entry meanwhile.
    const TProduct product = *found;
    int32_t price = 0;
    // The limit is worked out afresh from the ticks box at the moment of sending; it is not taken
    // from a caption shown earlier.
    if (quick.ticks == nullptr ||
        !QuickOrderLimitPrice(product, quick.side, quick.mode, *quick.ticks, &price))
        return prompt.Refuse(GetLangText(txt::InvalidPrice));
    // The order carries lots x lot size exactly; the checks read the same
    // quantity in the trade class's unit.
    int64_t quantity = 0;
    const double multiplier = GetTradeClassMultiplier(product);
    // Text that is no whole number becomes an empty quantity text and leaves quantity at 0, which
    // the range test below stops in any case.
    const std::string qtyText = QuickOrderQuantity(quick.lotsText, quick.code.c_str(), &quantity)
                                    ? ScaledQtyStr(quantity, multiplier)
                                    : std::string();
    // A failed price check skips the quantity check. The quantity must lie between 1 and INT32_MAX
    // to go on.
    if (!CheckOrderPrice(prompt, std::to_string(price), product, true) ||
        !CheckOrderQty(prompt, qtyText, product, false) || quantity <= 0 || quantity > INT32_MAX)
        return false;
    return QueueOneClickOrder({.side = quick.side,
                               .code = quick.code.c_str(),
                               .price = price,
                               .quantity = quantity,
                               .validity = quick.validity,
                               .tPlus1 = quick.tPlus1,
                               .decimals = product.Decimals});
}
