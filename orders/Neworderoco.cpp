/*
 * Works out the profit, stop loss and limit prices of a closing order and uses them for the page's
 * label, its check and the order itself. OcoLevels feeds all three, so what the user reads, what
 * is checked and what is built come from the same arithmetic. For a securities product the held
 * position decides the closing side, for other products the chosen side index does. SendOcoOrder
 * hands the check and the builder to the shared ticket routine.
 */
#include "orders/Neworderoco.h"

#include "core/Codemask.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Updateacc.h"
#include "links/Valuetext.h"
#include "orders/Ordertexts.h"
#include "orders/Proddevdata.h"

#include <cmath>
#include <cstdlib>

namespace {

// The profit, loss and limit the order takes: from the position for a
// securities product, from the page otherwise.
int OcoLevels(const TProduct& product, const TOcoOrderInput& in, TOcoValues* values)
{
    if (IsSecuritiesType(product.ProductType))
        return ComputeOcoValues(product, TicketPosition(product.ProductCode), in.mode, in.profit, in.loss,
                                in.tolerance, values);
    // This branch always succeeds and leaves the money fields at 0, since no position stands
    // behind the typed prices.
    const int32_t decimals = product.Decimals;
    values->side = SideOfIndex(in.sideIndex);
    values->profit = TicketPriceOf(in.profit, decimals);
    values->loss = TicketPriceOf(in.loss, decimals);
    // The limit lies beyond the stop, away from the profit: a buy with its stop at 21300 and a
    // tolerance of 20 gets 21320.
    values->limit = PlainStopLimit(values->loss, TicketPriceOf(in.tolerance, decimals), values->side);
    return kStopValuesDone;
}

} // namespace

std::string ModeTip(int32_t mode)
{
    switch (mode) {
    case kStopModeTicks:
        return "(" + std::string(GetLangText(txt::TicksMode)) + ")";
    case kStopModePrice:
        return "(" + std::string(GetLangText(txt::PriceMode)) + ")";
    case kStopModeValue:
        return "($" + std::string(GetLangText(txt::ValueMode)) + ")";
    default:
        return {};
    }
}

int ComputeOcoValues(const TProduct& product, const TTicketPosition& position, int32_t mode,
                     const std::string& profit, const std::string& loss, const std::string& tolerance,
                     TOcoValues* values)
{
    // A missing position is reported ahead of a missing average or an unreadable level. The values
    // are written only after all these tests, so a failing call leaves the caller's struct as it
    // was.
    if (position.netQty == 0)
        return kStopNoPosition;
    if (position.avgPrice == kNoAveragePrice)
        return kStopNoValue;
    const int32_t decimals = product.Decimals;
    if (!IsPriceText(profit, decimals) || !IsPriceText(loss, decimals))
        return kStopNoValue;
    // Money per price unit of the whole position, in doubles: the position
    // times the contract size goes beyond 32 bits.
    const double perUnit = static_cast<double>(product.ContractSize) * std::abs(int64_t{position.netQty}) /
                           static_cast<double>(Pow10(decimals));
    // perUnit is a divisor in value mode, and a contract size of 0 makes it 0. A position of 2000
    // with contract size 1 and 2 decimals gives 2000 / 100 = 20 per price unit.
    if (!(perUnit > 0))
        return kStopNoValue;
    const int64_t average = PriceToInt(position.avgPrice, decimals);
    const char side = position.netQty < 0 ? 'B' : 'S';
    // A long position gains as the price rises, a short one as it falls.
    const int64_t gain = side == 'S' ? 1 : -1;
    // With an average of 900 and perUnit 20, "0.50" in ticks mode adds 50, and "1000" in value
    // mode adds 1000 / 20 = 50, so both give 950. Price mode reads "9.50" as 950 and ignores the
    // direction; a mode that is neither ticks nor value is treated as price.
    const auto level = [&](const std::string& text, int64_t toward) -> int64_t {
        if (mode == kStopModeTicks)
            return average + toward * PriceTextToInt(text, decimals);
        if (mode == kStopModeValue)
            return average + toward * TruncatedMoney(PriceTextToInt(text, 0) / perUnit);
        return PriceTextToInt(text, decimals);
    };
    const int64_t profitPrice = level(profit, gain);
    const int64_t lossPrice = level(loss, -gain);
    const int64_t tol = TicketPriceOf(tolerance, decimals);
    // The tolerance carries on in the direction of the loss: a long position goes from 880 to 870,
    // a short one from 920 to 930.
    const int64_t limitPrice = lossPrice - gain * tol;
    // The sign of gain makes a falling price a profit for a short position: 300 short at 900 has
    // perUnit 3, so 850 gives -1 * -50 * 3 = 150.
    const auto moneyAt = [&](int64_t price) {
        return TruncatedMoney(static_cast<double>(gain * (price - average)) * perUnit);
    };
    values->side = side;
    // The ticket fields are 32 bits and saturate, while the money is taken from the unsaturated
    // 64-bit prices.
    values->profit = SaturatedTicketPrice(profitPrice);
    values->loss = SaturatedTicketPrice(lossPrice);
    values->limit = SaturatedTicketPrice(limitPrice);
    values->moneyAtProfit = moneyAt(profitPrice);
    values->moneyAtLoss = moneyAt(lossPrice);
    // The worst case: the stop fills at its limit, the tolerance further away.
    values->moneyAtLimit = values->moneyAtLoss - TruncatedMoney(static_cast<double>(tol) * perUnit);
    return kStopValuesDone;
}

TOcoLabel OcoLabel(const TOcoOrderInput& in)
{
    TOcoLabel label;
    TOcoValues values;
    int result = 0;
    // A null product means the label already holds what is to be shown. Otherwise result tells how
    // OcoLevels ended, which matters below for securities only.
    const TProduct* product = StartClosingLabel(in, OcoLevels, &values, &result, &label);
    if (product == nullptr)
        return label;
    const bool securities = IsSecuritiesType(product->ProductType);
    if (securities) {
        // The position's size shows even while its levels cannot be worked out.
        label.positionQty = std::abs(TicketPosition(product->ProductCode).netQty);
        if (result != kStopValuesDone)
            return label;
    }
    label.text = ClosingLabelText({{txt::StopProfit, values.profit, values.moneyAtProfit},
                                   {txt::TicketStopLoss, values.loss, values.moneyAtLoss},
                                   {txt::MostLoss, values.limit, values.moneyAtLimit}},
                                  *product, securities);
    return label;
}

bool CheckOcoOrder(const TMarketPrompts& prompts, const TOcoOrderInput& in)
{
    const TCheckPrompt& popup = prompts.popup;
    // The profit entry stands before the loss entry, each with its own refusal text. A securities
    // product without a position is also turned away here, ahead of the general price refusal
    // below.
    const TProduct* found = ClosingCheckProduct(prompts, in,
                                                {{in.profitEnabled, in.profit, txt::InvalidTriggerLevel},
                                                 {in.lossEnabled, in.loss, txt::InvalidLoss}});
    if (found == nullptr)
        return false;
    // The copy keeps the product's figures the same for all the checks that follow.
    const TProduct product = *found;
    const int32_t decimals = product.Decimals;
    TOcoValues values;
    // Only a securities product's levels can fail to be worked out.
    if (OcoLevels(product, in, &values) != kStopValuesDone)
        return popup.Refuse(GetLangText(txt::InvalidPrice));
    if (in.sideIndex < 0)
        return popup.Refuse(GetLangText(txt::SelectBuySellFirst));
    TTicketDeviation deviation;
    // This call also fills the deviation that the tolerance question below needs, so it has to
    // come first.
    if (!CheckClosingQtyAndLevel(popup, in.qty, product, GetLangText(txt::OrderStop), values.loss,
                                 &deviation))
        return false;
    if (in.toleranceEnabled) {
        if (!IsPriceText(in.tolerance, decimals) || PriceTextToInt(in.tolerance, decimals) < 0)
            return popup.Refuse(GetLangText(txt::InvalidOcoTolerance));
        // The tolerance is a distance rather than a price, so it is judged with the profit price
        // as its reference.
        if (!ConfirmDeviationRange(popup, GetLangText(txt::OcoToler), PriceTextToInt(in.tolerance, decimals),
                                   values.profit, deviation.rate, deviation.amount, decimals,
                                   GetProductTick(product)))
            return false;
    }
    return true;
}

int BuildOcoOrder(const TOcoOrderInput& in, char (&account)[16], TAccOrder& order)
{
    TOcoValues values;
    // The common fields are filled here, along with the levels; the OCO fields go on top
    // afterwards.
    if (StartClosingOrder(in, OcoLevels, &values, account, order) == nullptr)
        return -1;
    order.Price = values.profit;
    order.CondType = 4;
    // The stop loss rides on the side it guards: a buy's above, a sell's below.
    if (values.side == 'B') {
        order.UpLevel = values.loss;
        order.UpPrice = values.limit;
    } else {
        order.DownLevel = values.loss;
        order.DownPrice = values.limit;
    }
    return 0;
}

TTicketSend SendOcoOrder(const TMarketPrompts& prompts, const TOcoOrderInput& in)
{
    return SendTicketPage(prompts, prompts.popup, in, CheckOcoOrder, BuildOcoOrder);
}
