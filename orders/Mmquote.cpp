/*
 * Brings an account's working orders into line with the typed market-maker levels. No record of
 * its own is kept: each operation looks the level's order up by reference in the account's order
 * list, then queues an add, change or delete through AddReq. ReplaceAll picks which side goes
 * first, and each level is cleared, or checked and then replaced. The checks have to come before
 * ReplaceLevel, which converts the typed texts without validating them. Since the list is the only
 * memory, a queued add is not found until the list holds it.
 */
#include "orders/Mmquote.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Commonio.h"
#include "links/Clientacc.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Updateacc.h"
#include "links/Valuetext.h"

namespace qm::mmquote {

namespace {

// A spread may be zero or negative, as bid spreads usually are, while the mid price and the
// quantity must be above zero.
bool IsValid(EditKind kind, const std::string& text)
{
    switch (kind) {
    case EditKind::Mid:
        return IsNumberText(text) && std::atof(text.c_str()) > 0;
    case EditKind::Spread:
        return IsNumberText(text);
    case EditKind::Qty:
        return IsIntegerText(text) && std::atol(text.c_str()) > 0;
    }
    return false;
}

int32_t ScaledSpread(const std::string& product, const std::string& text)
{
    return PriceToIntForProduct(std::atof(text.c_str()), product.c_str());
}

bool LevelIsEmpty(const Level& level)
{
    return level.spread.empty() || level.qty.empty();
}

// A failed request is only logged; the callers get no result and carry on with the next level.
void SendOrLog(uint8_t type, TAccOrder& order, int32_t priceDiff, int32_t qtyDiff)
{
    if (const int result = AddReq(type, ClientAcc.AccNo, order, priceDiff, qtyDiff, nullptr, 0); result != 0)
        WriteLog("Market maker request %d %.16s: %d", type, order.Ref, result);
}

// A level that fails its checks is skipped, not fatal: the remaining levels are still handled, and
// each faulty one raises its own prompt.
void ReplaceSide(const TCheckPrompt& prompt, const Quote& quote, char side)
{
    for (int level = 1; level <= kLevels; ++level) {
        if (LevelIsEmpty(quote.Side(side)[level - 1]))
            ClearLevel(quote.product, side, level);
        else if (CheckLevel(prompt, quote, side, level))
            ReplaceLevel(quote, side, level);
    }
}

} // namespace

EditColour ColourOfEdit(EditKind kind, const std::string& text)
{
    if (text.empty())
        return EditColour::Empty;
    return IsValid(kind, text) ? EditColour::Valid : EditColour::Invalid;
}

std::string LevelRef(char side, int level)
{
    char ref[16];
    std::snprintf(ref, sizeof ref, "@%c%d", side == 'B' ? 'B' : 'A', level);
    return ref;
}

const TAccOrder* LevelOrder(const std::string& product, char side, int level)
{
    TAccOrderList* list = ClientAcc.AccOrderList.get();
    if (!list)
        return nullptr;
    const std::string ref = LevelRef(side, level);
    for (int32_t i = 0; i < list->Count(); ++i) {
        // Returns the first match in list order, so with two open orders under one reference the
        // later one is neither shown nor changed.
        const TAccOrder* order = list->At(i);
        // The reference is the level's and nothing more: "@B12" is no level 1.
        // A deleted or filled order stays listed with nothing open; it is no
        // longer the level's, or a replace would change a dead order.
        if (order->Qty > 0 && order->BuySell == side && CodeText(order->ProdCode) == product &&
            CodeText(order->Ref, sizeof order->Ref) == ref)
            return order;
    }
    return nullptr;
}

int32_t LevelPrice(const Quote& quote, const Level& level)
{
    // Both texts are scaled to the product's integer price before adding: with two decimals,
    // "10.00" and "-0.02" give 1000 - 2 = 998.
    return ScaledSpread(quote.product, quote.mid) + ScaledSpread(quote.product, level.spread);
}

int32_t LevelQty(const Level& level)
{
    return static_cast<int32_t>(std::atol(level.qty.c_str()));
}

std::string LevelLabel(const std::string& product, char side, int level)
{
    const TAccOrder* order = LevelOrder(product, side, level);
    if (!order)
        return {};
    const std::string price = FormatPriceForProduct(order->Price, product.c_str());
    // The precision of 100 in the formats below keeps the price, the quantity and the brackets
    // within the 160 characters.
    char text[160];
    if (side == 'B')
        std::snprintf(text, sizeof text, "(%d)%.100s", order->Qty, price.c_str());
    else
        std::snprintf(text, sizeof text, "%.100s(%d)", price.c_str(), order->Qty);
    return text;
}

LevelColour ColourOfLevel(const Quote& quote, char side, int level)
{
    const TAccOrder* order = LevelOrder(quote.product, side, level);
    if (!order)
        return LevelColour::NoOrder;
    const Level& typed = quote.Side(side)[level - 1];
    // Validity is tested before the numbers, because text that does not parse still converts to
    // some value, and that must not count as a match.
    const bool valid = IsValid(EditKind::Mid, quote.mid) && IsValid(EditKind::Spread, typed.spread) &&
                       IsValid(EditKind::Qty, typed.qty);
    return valid && order->Price == LevelPrice(quote, typed) && order->Qty == LevelQty(typed)
               ? LevelColour::Matches
               : LevelColour::Differs;
}

bool CheckLevel(const TCheckPrompt& prompt, const Quote& quote, char side, int level)
{
    const Level& typed = quote.Side(side)[level - 1];
    if (CodeText(ClientAcc.AccNo).empty())
        return prompt.Refuse("Account not logged in!");
    if (!FindProduct(quote.product.c_str()))
        return prompt.Refuse("Invalid product!");
    if (!IsValid(EditKind::Mid, quote.mid))
        return prompt.Refuse("Invalid mid price!");
    if (!IsValid(EditKind::Spread, typed.spread))
        return prompt.Refuse("Invalid spread!");
    if (!IsValid(EditKind::Qty, typed.qty))
        return prompt.Refuse("Invalid quantity!");
    return true;
}

void ReplaceLevel(const Quote& quote, char side, int level)
{
    const Level& typed = quote.Side(side)[level - 1];
    const int32_t price = LevelPrice(quote, typed);
    const int32_t qty = LevelQty(typed);
    // A valid spread can still cancel the mid price, such as -10.00 against 10.00, so zero is
    // caught here without a prompt.
    if (price == 0 || qty == 0)
        return;
    if (const TAccOrder* working = LevelOrder(quote.product, side, level)) {
        if (working->Price == price && working->Qty == qty)
            return;
        // Works on a copy so that the old price and quantity remain for the differences, which are
        // old minus new: moving 998 to 1000 passes -2.
        TAccOrder changed = *working;
        changed.Price = price;
        changed.Qty = qty;
        SendOrLog(kReqChangeOrder, changed, working->Price - price, working->Qty - qty);
        return;
    }
    // Zeroing the whole order matters for the reference: only its characters are copied in below,
    // and the zeros after them end it.
    TAccOrder order{};
    order.DecInPrice = GetProductDecimals(quote.product.c_str());
    order.BuySell = side;
    std::strncpy(order.ProdCode, quote.product.c_str(), sizeof order.ProdCode);
    order.Price = price;
    order.Qty = qty;
    const std::string ref = LevelRef(side, level);
    std::memcpy(order.Ref, ref.data(), ref.size());
    SendOrLog(kReqAddOrder, order, 0, 0);
}

void ClearLevel(const std::string& product, char side, int level)
{
    if (const TAccOrder* working = LevelOrder(product, side, level)) {
        TAccOrder order = *working;
        SendOrLog(kReqDeleteOrder, order, 0, 0);
    }
}

void ReplaceOrClearLevel(const TCheckPrompt& prompt, const Quote& quote, char side, int level)
{
    if (LevelIsEmpty(quote.Side(side)[level - 1]))
        ClearLevel(quote.product, side, level);
    else if (CheckLevel(prompt, quote, side, level))
        ReplaceLevel(quote, side, level);
}

void ReplaceAll(const TCheckPrompt& prompt, const Quote& quote)
{
    // With a level-1 order at 998, a mid of 10.04 and a spread of -0.02 give 1002, so the asks
    // move up first. Without such an order the bids go first.
    const TAccOrder* bid1 = LevelOrder(quote.product, 'B', 1);
    const bool asksFirst = bid1 && LevelPrice(quote, quote.bid[0]) > bid1->Price;
    ReplaceSide(prompt, quote, asksFirst ? 'S' : 'B');
    ReplaceSide(prompt, quote, asksFirst ? 'B' : 'S');
}

void ClearSide(const std::string& product, char side)
{
    for (int level = 1; level <= kLevels; ++level)
        ClearLevel(product, side, level);
}

// Below, c is the level's own spread, p the limit on the side of the mid price and q the next
// level further out; 0 stands for an empty text. Bid spreads run downwards from the mid and ask
// spreads upwards, so most cases mirror each other.
void StepSpread(Quote& quote, char side, int level, int32_t direction)
{
    const char* code = quote.product.c_str();
    if (!FindProduct(code))
        return;
    auto& levels = quote.Side(side);
    std::string& text = levels[level - 1].spread;
    const bool bid = side == 'B';
    const int32_t c = ScaledSpread(quote.product, text);
    const int32_t tick = GetTickForProductPrice(code, 0, kStepUp);
    // Level 1 has no inner neighbour, so one tick away from the mid price is its limit.
    const int32_t p =
        level == 1 ? (bid ? -tick : tick) : ScaledSpread(quote.product, levels[level - 2].spread);
    const int32_t q = level == kLevels ? 0 : ScaledSpread(quote.product, levels[level].spread);
    const bool outward = bid ? direction == kStepDown : direction == kStepUp;
    // The inner neighbour is empty, so this level may not hold a spread either.
    if (p == 0) {
        text.clear();
    } else if (c == 0) {
        // An empty level starts at its inner limit, and only on a step away from the mid; a step
        // towards it leaves the text empty.
        if (outward)
            text = FormatPriceForProduct(p, code);
    } else if (q != 0) {
        // With both neighbours set, the step is held between them. The min and max are needed
        // because a bid's outer spread is the smaller number: p = -5 and q = -15 give the range
        // -15 to -5.
        StepPriceEditNonZero(text, direction, code, std::min(p, q), std::max(p, q));
    } else if (c == p && !outward) {
        // Already at the inner limit, a further step towards the mid empties the level.
        text.clear();
    } else if (bid && (c < p || direction == kStepDown)) {
        // The outermost filled bid has only p as its upper limit; the 0 leaves the lower end open,
        // so -0.10 can step down to -0.15. The ask branch below mirrors this.
        StepPriceEditNonZero(text, direction, code, 0, p);
    } else if (!bid && (c > p || direction == kStepUp)) {
        StepPriceEditNonZero(text, direction, code, p, 0);
    }
}

} // namespace qm::mmquote
