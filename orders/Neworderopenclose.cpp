/*
 * Checks, builds and queues an order that opens a position and carries its own exit: a profit, a
 * loss, both, or a stop that may trail. SendOpenCloseOrder runs the steps in order: the check of
 * the texts, the build, the confirmations and the queue, and a failure at one of them ends the
 * send. The close type decides which edits are read and what the order's level fields mean. Points
 * types take distances from the open price, price types take levels that must lie on the correct
 * side of it.
 */
#include "orders/Neworderopenclose.h"

#include "core/Codemask.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Updateacc.h"
#include "links/Valuetext.h"
#include "orders/Newordermarket.h"
#include "orders/Neworderstop.h"
#include "orders/Ordertexts.h"
#include "orders/Proddevdata.h"

#include <cstdio>
#include <cstring>

namespace {

bool PointsProfitType(int32_t type)
{
    return type == ccOcoPoints || type == ccProfitPoints;
}

bool PriceProfitType(int32_t type)
{
    return type == ccOcoPrice || type == ccProfitPrice;
}

// The trailing step the order carries: 0 without trailing.
int32_t TrailStepOf(const TOpenCloseInput& in, int32_t decimals)
{
    return in.trailEnabled ? TicketPriceOf(in.trailStep, decimals) : 0;
}

// "Mkt"'s tick count: an optional sign and fewer than 10 digits.
bool IsMarketTicksText(const std::string& text)
{
    // The sign is taken off the count, so "+12" has 2 digits and a lone "-" has none and is
    // refused. Nine digits at most keep the number within 32 bits.
    const size_t digits = text.size() - (!text.empty() && (text[0] == '-' || text[0] == '+'));
    return IsIntegerText(text) && digits > 0 && digits < 10;
}

// A price-type exit's level against the open price: a buy takes its profit
// above and its loss below the open price, a sell the other way round.
// Levels of 0 are not given.
bool ProfitOnItsSide(bool buy, int32_t open, int32_t profit)
{
    // The comparison is strict: a buy at 21000 accepts a profit of 21001 but not one of 21000.
    return profit == 0 || (buy ? open < profit : profit < open);
}
bool LossOnItsSide(bool buy, int32_t open, int32_t loss)
{
    return loss == 0 || (buy ? loss < open : open < loss);
}

} // namespace

bool CheckOpenCloseOrder(const TCheckPrompt& prompt, const TOpenCloseInput& in)
{
    if (!CheckCurrentAccount(prompt, in.accNo))
        return false;
    const TProduct* found = TicketProduct(in.typedCode);
    if (found == nullptr)
        return prompt.Refuse(GetLangText(txt::InvalidProduct));
    // Working on a copy keeps the decimals, tick and type the same for all the checks, whatever
    // happens to the store while a question is open.
    const TProduct product = *found;
    const int32_t d = product.Decimals;
    const double scale = GetTradeClassMultiplier(product);
    const bool spread = IsSpreadType(product.ProductType);
    const int32_t tick = GetProductTick(product);
    TTicketDeviation dev;
    // The deviation limits, reference prices and lot limit are used by nearly all the later
    // questions, so nothing goes on without them.
    if (!TicketDeviationOf(product, &dev))
        return prompt.Refuse(GetLangText(txt::MarketPriceNotAvailable));
    if (in.triggerOn) {
        if (in.triggerIndex < 0)
            return prompt.Refuse(GetLangText(txt::InvalidConditionalType));
        if (!IsPriceText(in.triggerPrice, d))
            return prompt.Refuse(GetLangText(txt::InvalidTriggerLevel));
    }
    const std::string priceName = GetLangText(txt::Price);
    if (in.openPriceEnabled) {
        if (!IsPriceText(in.openPrice, d))
            return prompt.Refuse(GetLangText(txt::InvalidPrice));
        const int32_t open = PriceTextToInt(in.openPrice, d);
        // The deviation question is asked only when a rate or an amount is set, and not for a
        // spread.
        if ((dev.rate != 0 || dev.amount != 0) && !spread &&
            !ConfirmTicketLevel(prompt, priceName, open, dev, product))
            return false;
        // With no reference price on either side there is nothing to measure the open price
        // against, so the user decides whether to go on.
        if (dev.buyRef == 0 && dev.sellRef == 0 && !prompt.Ask(GetLangText(txt::NoMarketPriceContinue)))
            return false;
    }
    // Read again outside the block above, because the range questions and the side comparisons
    // below need it whether or not the edit is enabled.
    const int32_t open = TicketPriceOf(in.openPrice, d);
    // This is for distances such as points and tolerances, with the open price as reference.
    // Levels that are prices themselves go through ConfirmTicketLevel instead.
    const auto range = [&](TextId label, int32_t value) {
        return ConfirmDeviationRange(prompt, GetLangText(label), value, open, dev.rate, dev.amount, d, tick);
    };
    const int32_t type = in.closeType;
    const std::string levelName = GetLangText(txt::Level);
    if (PointsProfitType(type)) {
        const struct {
            bool enabled;
            const std::string& text;
            TextId refusal;
            TextId label;
        } levels[] = {{in.profitEnabled, in.profit, txt::InvalidProfit, txt::Profit},
                      {in.lossEnabled, in.loss, txt::InvalidLoss, txt::Loss}};
        for (const auto& level : levels) {
            if (!level.enabled)
                continue;
            // Apart from spreads, a distance has to be at least one price unit: with 2 decimals
            // "0.01" reads as 1 and passes, "0.00" is refused.
            if (!IsPriceText(level.text, d) || (!spread && PriceTextToInt(level.text, d) < 1))
                return prompt.Refuse(GetLangText(level.refusal));
            if (!range(level.label, PriceTextToInt(level.text, d)))
                return false;
        }
    }
    if (PriceProfitType(type)) {
        // The side is needed before the levels can be judged, because it decides whether the
        // profit belongs above or below the open price.
        if (in.sideIndex < 0)
            return prompt.Refuse(GetLangText(txt::OrderSelectBuySellFirst));
        const struct {
            bool enabled;
            const std::string& text;
            TextId refusal;
        } levels[] = {{in.profitEnabled, in.profit, txt::InvalidProfit},
                      {in.lossEnabled, in.loss, txt::InvalidLoss}};
        for (const auto& level : levels) {
            if (!level.enabled)
                continue;
            if (!IsPriceText(level.text, d))
                return prompt.Refuse(GetLangText(level.refusal));
            if (!spread &&
                !ConfirmTicketLevel(prompt, levelName, PriceTextToInt(level.text, d), dev, product))
                return false;
        }
        const bool buy = in.sideIndex == 0;
        // This runs after the loop has refused unreadable texts in the enabled edits. For a buy
        // opened at 21000, a profit of 21100 and a loss of 20900 pass, and the two exchanged are
        // refused.
        if (!ProfitOnItsSide(buy, open, TicketPriceOf(in.profit, d)))
            return prompt.Refuse(GetLangText(txt::InvalidProfit));
        if (!LossOnItsSide(buy, open, TicketPriceOf(in.loss, d)))
            return prompt.Refuse(GetLangText(txt::InvalidLoss));
    }
    if ((PointsProfitType(type) || PriceProfitType(type)) && in.lossTolEnabled) {
        // A tolerance of 0 is accepted, unlike a profit or loss in points; only a negative or
        // unreadable one is refused.
        if (!IsPriceText(in.lossTol, d) || PriceTextToInt(in.lossTol, d) < 0)
            return prompt.Refuse(GetLangText(txt::InvalidLossTolerance));
        if (!range(txt::LossToler, PriceTextToInt(in.lossTol, d)))
            return false;
    }
    if (type == ccStopPrice) {
        if (in.sideIndex < 0)
            return prompt.Refuse(GetLangText(txt::OrderSelectBuySellFirst));
        if (in.stopLossEnabled) {
            if (!IsPriceText(in.stopLoss, d))
                return prompt.Refuse(GetLangText(txt::InvalidLoss));
            if (!spread &&
                !ConfirmTicketLevel(prompt, levelName, PriceTextToInt(in.stopLoss, d), dev, product))
                return false;
        }
        if (!LossOnItsSide(in.sideIndex == 0, open, TicketPriceOf(in.stopLoss, d)))
            return prompt.Refuse(GetLangText(txt::InvalidLoss));
    }
    // The loss is a distance here, so it needs no side and is judged by its range, while the price
    // type above compares it with the open price.
    if (type == ccStopPoints && in.stopLossEnabled) {
        if (!IsPriceText(in.stopLoss, d))
            return prompt.Refuse(GetLangText(txt::InvalidLoss));
        if (!range(txt::Loss, PriceTextToInt(in.stopLoss, d)))
            return false;
    }
    if (type == ccStopPoints || type == ccStopPrice) {
        if (in.stopLossTolEnabled) {
            if (!IsPriceText(in.stopLossTol, d) || PriceTextToInt(in.stopLossTol, d) < 0)
                return prompt.Refuse(GetLangText(txt::InvalidLossTolerance));
            if (!range(txt::LossToler, PriceTextToInt(in.stopLossTol, d)))
                return false;
        }
        // Apart from spreads, a step below 1 is refused: TrailStepOf uses 0 for no trailing, so a
        // step of 0 could not be told from it in the order.
        if (in.trailEnabled &&
            (!IsPriceText(in.trailStep, d) || (!spread && PriceTextToInt(in.trailStep, d) < 1)))
            return prompt.Refuse(GetLangText(txt::InvalidTrailingStopStepSize));
    }
    // A close type outside this range skips all the blocks above and ends here without a message.
    // BuildOpenCloseOrder tests the same range.
    if (type < ccOcoPoints || type > ccProfitPrice)
        return false;
    if (in.marketEnabled) {
        if (!IsMarketTicksText(in.marketTicks))
            return prompt.Refuse(GetLangText(txt::InvalidMarketTolerance));
        // Ticks are turned into price units in 64 bits: 999999999 ticks of size 5 are 4999999995,
        // too many for 32 bits. The result is saturated before the range question.
        const int64_t tolerance = std::strtoll(in.marketTicks.c_str(), nullptr, 10) * int64_t{tick};
        char label[256];
        // The longest label is 100 + 1 + 100 characters and the end mark, 202 in all, so it fits
        // the buffer.
        std::snprintf(label, sizeof label, "%.100s %.100s", GetLangText(txt::ConditionMarket),
                      GetLangText(txt::MarketToler));
        if (!ConfirmDeviationRange(prompt, label, SaturatedTicketPrice(tolerance), open, dev.rate, dev.amount,
                                   d, tick))
            return false;
    }
    // A quantity that cannot be read becomes 0 and so meets the same refusal as one below 1. The
    // upper bound is tested in 64 bits, before the order's own quantity is made from the text.
    const int64_t qty = IsScaledQtyText(in.qty, scale) ? ScaledQtyTextToInt64(in.qty, scale) : 0;
    if (qty < 1 || qty > qm::ordertext::kMaxOrderQty)
        return prompt.Refuse(GetLangText(txt::OrderInvalidQuantity));
    return ConfirmTicketLotLimit(prompt, qty, product, dev.maxLots, scale);
}

int BuildOpenCloseOrder(const TOpenCloseInput& in, char side, char (&account)[16], TAccOrder& order,
                        uint8_t* requestType)
{
    // The account is filled even when the product or the close type then ends the build.
    CopyTicketAccount(in.accNo, account);
    const TProduct* product = TicketProduct(in.curProdCode);
    if (product == nullptr || in.closeType < ccOcoPoints || in.closeType > ccProfitPrice)
        return kOpenCloseNoProduct;
    const int32_t d = product->Decimals;
    order = NewTicketOrder(*product, side, in.qty);
    order.Price = TicketPriceOf(in.openPrice, d);
    // The market price replaces the open price set just above. When the tick text or the market
    // price cannot be had, the order is left half filled and must not be used.
    if (in.marketEnabled) {
        std::string ticksText = in.marketTicks;
        int32_t ticks = 0;
        if (!ReadTickText(ticksText, "", &ticks) ||
            MarketOrderPrice(*product, side, kMarketHit, ticks, &order.Price) != 0)
            return kOpenCloseNoMarketPrice;
    }
    if (in.triggerOn) {
        order.StopPrice = TicketPriceOf(in.triggerPrice, d);
        order.StopType = in.triggerIndex == 0 ? 'U' : 'D';
    }
    order.CondType = kCondOpenClose;
    const int32_t step = TrailStepOf(in, d);
    // The level fields are not plain levels in this kind of order. UpLevel holds the exit kind,
    // which depends on the close type and on whether there is a trailing step.
    order.UpLevel = OpenCloseKind(in.closeType, step);
    // For a stop, UpPrice is the trailing step, and the loss and its tolerance go in the lower
    // pair. For the other types UpPrice is the profit instead, so a reader of the order has to
    // look at UpLevel first.
    if (in.closeType == ccStopPoints || in.closeType == ccStopPrice) {
        order.UpPrice = step;
        order.DownLevel = TicketPriceOf(in.stopLoss, d);
        order.DownPrice = TicketPriceOf(in.stopLossTol, d);
    } else {
        order.UpPrice = TicketPriceOf(in.profit, d);
        // A profit stop has no loss: the page empties its edits, and the
        // order never carries what they held before.
        const bool profitOnly = in.closeType == ccProfitPoints || in.closeType == ccProfitPrice;
        order.DownLevel = profitOnly ? 0 : TicketPriceOf(in.loss, d);
        order.DownPrice = profitOnly ? 0 : TicketPriceOf(in.lossTol, d);
    }
    if (in.closeTimeOn)
        order.SchedTime = static_cast<int32_t>(DateTimeToUnixMinute(in.closeDate, in.closeTime));
    if (in.tPlus1)
        order.Flags |= kOrderFlagTPlus1;
    *requestType = in.inactive ? kReqAddInactive : kReqAddOrder;
    return kOpenCloseBuilt;
}

bool ConfirmImmediateTrigger(const TAccOrder& order, bool* reached)
{
    *reached = false;
    const TProduct* product = FindProduct(order.ProdCode);
    if (product == nullptr)
        return false;
    const int32_t last = product->TradePrice[0];
    // A rising trigger of 21000 is due at a last price of 21000 or more, a falling one at 21000 or
    // less. The falling case also needs a last price above 0, or a product with no trade yet would
    // count as having reached it.
    const bool due = (order.StopType == 'U' && last >= order.StopPrice) ||
                     (order.StopType == 'D' && last > 0 && last <= order.StopPrice);
    if (due && !TCheckPrompt{}.Ask(GetLangText(txt::ConditionalOrderMayTrigger)))
        return false;
    *reached = due;
    return true;
}

TTicketSend SendOpenCloseOrder(const TCheckPrompt& prompt, const TOpenCloseInput& in, char side)
{
    if (!CheckOpenCloseOrder(prompt, in))
        return TTicketSend::Refused;
    char account[16];
    TAccOrder order{};
    uint8_t requestType = kReqAddOrder;
    const int built = BuildOpenCloseOrder(in, side, account, order, &requestType);
    // Only a missing market price gets a message here; the other failures of the build are refused
    // without one.
    if (built == kOpenCloseNoMarketPrice)
        prompt.Refuse(GetLangText(txt::InvalidPrice));
    if (built != kOpenCloseBuilt)
        return TTicketSend::Refused;
    bool reached = false;
    // The order is cleared first, and only then comes the question about a trigger that is already
    // due, so an order stopped by the first is never asked about.
    if (!TicketOrderCleared(prompt, order) || !ConfirmImmediateTrigger(order, &reached))
        return TTicketSend::Refused;
    // The confirmation names the request that goes out: an inactive add
    // is confirmed as one.
    return QueueTicketOrder(prompt, requestType, account, order);
}
