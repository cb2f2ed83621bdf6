/*
 * Labels, checks and builds the order that closes the net position in a product. The side is not
 * an input: it is worked out from the ticket's position on each call, a short position giving a
 * buy and a long one a sell. SendClosePosOrder hands the check and the build to the shared send
 * routine, and the build looks up product and side again, since either may have changed after the
 * check.
 */
#include "orders/Neworderclose.h"

#include "core/Codemask.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Updateacc.h"
#include "links/Valuetext.h"
#include "orders/Neworderstop.h"
#include "orders/Ordertexts.h"
#include "orders/Proddevdata.h"
#include "orders/Ticketposition.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The side that closes the product's position; 0 without one.
char ClosingSide(const TProduct& product)
{
    const int32_t net = TicketPosition(product.ProductCode).netQty;
    return net < 0 ? 'B' : net > 0 ? 'S' : 0;
}

// An unticked trail counts as 0, whatever text its edit still holds.
int32_t CloseTrail(const TClosePosInput& in, int32_t decimals)
{
    return in.trailChecked ? TicketPriceOf(in.trail, decimals) : 0;
}

} // namespace

TClosePosLabel ClosePosLabel(const TClosePosInput& in)
{
    TClosePosLabel label;
    const TProduct* product = ClosingLabelProduct(in.curProdCode, &label.text);
    if (product == nullptr) {
        // No product and no text of its own means that the label on screen stays. A text from the
        // lookup replaces it.
        label.keep = label.text.empty();
        return label;
    }
    label.side = ClosingSide(*product);
    if (label.side == 0) {
        label.text = GetLangText(txt::NoPositionToCloseWarning);
        return label;
    }
    const int32_t decimals = product->Decimals;
    // An unreadable price returns early, but the side is already set, so the button can still be
    // painted.
    if (!IsPriceText(in.price, decimals))
        return label;
    const int32_t price = PriceTextToInt(in.price, decimals);
    const int32_t trail = CloseTrail(in, decimals);
    // The sum is made in 64 bits before it is limited to a ticket price. Selling at 21050 with a
    // trail of 50 gives 21000 as the lowest price.
    const int32_t limit =
        SaturatedTicketPrice(label.side == 'B' ? int64_t{price} + trail : int64_t{price} - trail);
    const int32_t tick = GetProductTick(*product);
    // These texts read the same in every language.
    const bool buy = label.side == 'B';
    std::string text =
        std::string(buy ? "Buy To Close: " : "Sell To Close: ") + FormatPrice(price, decimals, tick);
    if (trail != 0)
        text += std::string(buy ? "\nHighest To Close: " : "\nLowest To Close: ") +
                FormatPrice(limit, decimals, tick);
    label.text = text;
    return label;
}

bool CheckClosePosOrder(const TCheckPrompt& prompt, const TClosePosInput& in)
{
    if (!CheckCurrentAccount(prompt, in.accNo))
        return false;
    if (in.accNo.empty())
        return prompt.Refuse(GetLangText(txt::InvalidAccount));
    if (in.page < 0)
        return prompt.Refuse(GetLangText(txt::PleaseSelectCondition));
    const TProduct* found = TicketProduct(in.typedCode);
    if (found == nullptr)
        return prompt.Refuse(GetLangText(txt::InvalidProduct));
    const TProduct product = *found;
    const double scale = GetTradeClassMultiplier(product);
    if (in.validEnabled && (in.validIndex < 0 || in.validIndex > 3))
        return prompt.Refuse(GetLangText(txt::InvalidValidity));
    TTicketDeviation deviation;
    if (!TicketDeviationOf(product, &deviation))
        return prompt.Refuse(GetLangText(txt::MarketPriceNotAvailable));
    if (in.priceEnabled && !CheckOrderPrice(prompt, in.price, product, false))
        return false;
    // Without a position no quantity can close it.
    if (ClosingSide(product) == 0)
        return prompt.Refuse(GetLangText(txt::NoPositionToCloseWarning));
    // Text that is no quantity becomes 0 and shares the refusal below. The order may not pass the
    // position: net -3 allows 1 to 3.
    const int64_t qty = IsScaledQtyText(in.qty, scale) ? ScaledQtyTextToInt64(in.qty, scale) : 0;
    if (qty <= 0 || qty > std::abs(int64_t{TicketPosition(product.ProductCode).netQty}))
        return prompt.Refuse(GetLangText(txt::OrderInvalidQuantity));
    return ConfirmTicketLotLimit(prompt, qty, product, deviation.maxLots, scale);
}

// The account is filled in even when -1 is returned, while the order is written only once product
// and side are known.
int BuildClosePosOrder(const TClosePosInput& in, char (&account)[16], TAccOrder& order)
{
    CopyTicketAccount(in.accNo, account);
    const TProduct* product = TicketProduct(in.curProdCode);
    if (product == nullptr)
        return -1;
    const char side = ClosingSide(*product);
    if (side == 0)
        return -1;
    order = NewTicketOrder(*product, side, in.qty);
    order.Price = TicketPriceOf(in.price, product->Decimals);
    order.ValidType = static_cast<int8_t>(in.validIndex);
    // A ticked but disabled trail writes 0. A buy carries its trail in DownLevel, a sell in
    // UpLevel.
    if (in.trailChecked) {
        const int32_t trail = in.trailEnabled ? TicketPriceOf(in.trail, product->Decimals) : 0;
        (side == 'B' ? order.DownLevel : order.UpLevel) = trail;
    }
    if (in.tPlus1)
        order.Flags |= kOrderFlagTPlus1;
    return 0;
}

TTicketSend SendClosePosOrder(const TCheckPrompt& prompt, const TClosePosInput& in)
{
    return SendTicketPage(prompt, prompt, in, CheckClosePosOrder, BuildClosePosOrder);
}
