/*
 * Works out prices, captions, checks and position texts for one-click trading from the product
 * record and the account's state. The caption and the order both get their price from
 * ClickTradeHitPrice, so the button announces the price that the same quote and ticks would send.
 * An order is checked for login, product, price and quantity, then passes confirmation and the
 * short-sell question before it is queued. The hit-ticks box is changed while it is read, as a
 * wrong text is put back and a large number is clamped.
 */
#include "accounts/Clicktrade.h"

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Replymsg.h"
#include "links/Updateacc.h"
#include "links/Valuetext.h"
#include "orders/Orderchecks.h"
#include "orders/Orderconfirm.h"
#include "strategy/Strategypos.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace {

int32_t ClickTradeStepDown(const TProduct& product, int32_t price)
{
    const int32_t tick = GetTickForPrice(product, price, kStepDown);
    // With a tick of 5 a price of 10 drops to 5 and then stays there, as 5 is not below 5; a
    // spread goes on to 0 and below.
    return tick < price || IsSpreadType(product.ProductType) ? price - tick : price;
}

std::string ClickTradeZeroText(TextId id, const char* tail)
{
    char text[160];
    std::snprintf(text, sizeof text, "%.100s: 0%s", GetLangText(id), tail);
    return text;
}

} // namespace

bool ClickTradeBestPrice(const TProduct& product, char side, int32_t* price)
{
    const int32_t* prices = side == 'B' ? product.AskPrice : product.BidPrice;
    const int32_t* qtys = side == 'B' ? product.AskQty : product.BidQty;
    const int level = IsAuctionPrice(prices[0]) ? 1 : 0;
    *price = prices[level];
    // The price is written even when the answer is false. A price of 0 counts as long as there is
    // a quantity at it.
    return prices[level] != 0 || qtys[level] != 0;
}

bool ClickTradeHitPrice(const TProduct& product, char side, int32_t ticks, int32_t* price)
{
    if (!ClickTradeBestPrice(product, side, price))
        return false;
    // A buy goes up by positive ticks, a sell down.
    const bool up = (side == 'B') == (ticks > 0);
    // The tick is looked up again at each step, as it can change with the price. A buy of -2 ticks
    // from 20165 with tick 5 takes two steps down to 20155.
    for (int32_t i = 0, n = ticks < 0 ? -ticks : ticks; i < n; ++i)
        *price =
            up ? *price + GetTickForPrice(product, *price, kStepUp) : ClickTradeStepDown(product, *price);
    return true;
}

bool THitTicksBox::Ticks(int32_t* ticks)
{
    restored = false;
    if (!IsIntegerText(text)) {
        // An empty box is left empty, so the user can clear it before typing a new number.
        if (!text.empty()) {
            text = lastValid;
            restored = true;
        }
        return false;
    }
    *ticks = ClampIntEdit(text);
    // Saved after the clamping, so the text remembered is the one within range.
    lastValid = text;
    return true;
}

std::string ClickTradeHitCaption(const char* code, char side, THitTicksBox& box)
{
    const char* title = GetLangText(side == 'B' ? txt::HitBuy : txt::HitSell);
    const TProduct* product = FindProduct(code);
    // The checks run left to right, so the box is read, and perhaps corrected, only when the
    // product is enabled and has a best price.
    int32_t best = 0, hit = 0, ticks = 0;
    if (product == nullptr || !IsTradeClassEnabled(product->InstrumentCode, product->ProductType) ||
        !ClickTradeBestPrice(*product, side, &best) || !box.Ticks(&ticks) ||
        !ClickTradeHitPrice(*product, side, ticks, &hit))
        return title;
    char text[512];
    std::snprintf(text, sizeof text, "%.100s %.100s\n(%.100s%.100s)", title,
                  FormatPrice(best, product->Decimals, product->TickSize).c_str(), GetLangText(txt::HitTo),
                  FormatPrice(hit, product->Decimals, product->TickSize).c_str());
    return text;
}

bool SendClickTradeHitOrder(const THitOrder& hit)
{
    const TCheckPrompt prompt{.caption = hit.caption};
    if (AccLoginStatus != AccStatus::Accessed || ClientAcc.AccNo[0] == '\0')
        return prompt.Refuse(GetLangText(txt::AccountNotLoggedIn));
    const TProduct* found = FindProduct(hit.code.c_str());
    if (found == nullptr)
        return prompt.Refuse(GetLangText(txt::InvalidProduct));
    // A copy, so the price and the later checks use one state of the product even if its record
    // changes meanwhile.
    const TProduct product = *found;
    int32_t ticks = 0, price = 0;
    if (hit.ticks == nullptr || !hit.ticks->Ticks(&ticks) ||
        !ClickTradeHitPrice(product, hit.side, ticks, &price))
        return prompt.Refuse(GetLangText(txt::InvalidPrice));
    // A quantity of 0 would only be refused by the server.
    if (!CheckOrderPrice(prompt, std::to_string(price), product, true) ||
        !CheckOrderQty(prompt, hit.qtyText, product, false))
        return false;
    const int64_t qty = ScaledQtyTextToInt64(hit.qtyText, GetTradeClassMultiplier(product));
    // The order holds its quantity in 32 bits, so anything larger is stopped here, before
    // QueueOneClickOrder narrows it.
    if (qty <= 0 || qty > INT32_MAX)
        return false;
    return QueueOneClickOrder({.side = hit.side,
                               .code = hit.code.c_str(),
                               .price = price,
                               .quantity = qty,
                               .validity = hit.validity,
                               .tPlus1 = hit.tPlus1,
                               .decimals = product.Decimals});
}

bool QueueOneClickOrder(const TOneClickOrder& one)
{
    TAccOrder order{};
    order.DecInPrice = one.decimals;
    order.BuySell = one.side;
    qm::CopyCode(order.ProdCode, one.code);
    order.Qty = static_cast<int32_t>(one.quantity);
    order.ValidType = static_cast<char>(std::clamp(one.validity, 0, 2));
    order.Price = one.price;
    if (one.tPlus1)
        order.Flags |= kOrderFlagTPlus1;
    char account[17] = {};
    // The buffer is zeroed and longer than the account number, so the copy ends properly even when
    // the number fills its array.
    std::memcpy(account, ClientAcc.AccNo, sizeof ClientAcc.AccNo);
    // The confirmation comes first, so a declined order never raises the short-sell question; a
    // true answer from CheckShortSell stops the order.
    if (!ConfirmRequest(kReqAddOrder, account, order) || CheckShortSell(order))
        return false;
    return AddReq(kReqAddOrder, account, order, 0, 0, nullptr, 0) == 0;
}

TClickTradePosition ClickTradeNetPosition(const char* code)
{
    TClickTradePosition result;
    const TProduct* product = code != nullptr && code[0] != '\0' ? FindProduct(code) : nullptr;
    if (product == nullptr || AccLoginStatus != AccStatus::Accessed) {
        result.open = ClickTradeZeroText(txt::ClickTradeOpen, "");
        result.floating = ClickTradeZeroText(txt::FloatingPl, "  ");
        result.realized = ClickTradeZeroText(txt::RealizedPL, "  ");
        return result;
    }
    double gross = 0, open = 0, average = 0;
    int32_t net = 0;
    GetPosProfitInfo(code, &gross, &open, &net, &average);
    // Returns before any text is made, so the caller must look at `valid` before using the labels.
    if (net == kScriptNoValue) {
        result.valid = false;
        return result;
    }
    result.known = true;
    result.profit = gross >= 0;
    char text[300];
    std::snprintf(text, sizeof text, "%.100s: %s@%.*f", GetLangText(txt::ClickTradeOpen),
                  ScaledQtyStr(net, GetTradeClassMultiplier(*product)).c_str(),
                  static_cast<int>(product->Decimals), average);
    result.open = text;
    std::snprintf(text, sizeof text, "%.100s: %.2f  ", GetLangText(txt::FloatingPl), open);
    result.floating = text;
    // The realized part is what remains of the gross result: 150.00 gross with 40.00 open shows
    // 110.00.
    std::snprintf(text, sizeof text, "%.100s: %.2f  ", GetLangText(txt::RealizedPL), gross - open);
    result.realized = text;
    return result;
}

int64_t ClickTradeHandOverQty(int64_t given, int32_t lot)
{
    // Widened to 64 bits before multiplying, so large lots do not overflow. With lot 100, none
    // given and MaxSnapQty 2 the result is 200, or 100 when MaxQty is 1.
    const int64_t quantity = given != 0 ? given : int64_t{OrderRequest.MaxSnapQty} * lot;
    if (OrderRequest.MaxQty == 0)
        return quantity;
    return std::min<int64_t>(quantity, int64_t{OrderRequest.MaxQty} * lot);
}
