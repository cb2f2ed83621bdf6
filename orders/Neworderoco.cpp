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
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The profit, loss and limit the order takes: from the position for a
// securities product, from the page otherwise.
int OcoLevels(const TProduct& product, const TOcoOrderInput& in, TOcoValues* values)
{
    if (IsSecuritiesType(product.ProductType))
        return ComputeOcoValues(product, TicketPosition(product.ProductCode), in.mode, in.profit, in.loss,
                                in.tolerance, values);
    const int32_t decimals = product.Decimals;
    values->side = SideOfIndex(in.sideIndex);
    values->profit = TicketPriceOf(in.profit, decimals);
    values->loss = TicketPriceOf(in.loss, decimals);
    values->limit = PlainStopLimit(values->loss, TicketPriceOf(in.tolerance, decimals), values->side);
    return kStopValuesDone;
}

std::string OcoLine(int32_t price, const TProduct& product, bool money, int64_t amount)
{
    std::string line = FormatPrice(price, product.Decimals, GetProductTick(product));
    if (money)
        line += "($" + std::to_string(amount) + ")";
    return line;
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
    if (!(perUnit > 0))
        return kStopNoValue;
    const int64_t average = PriceToInt(position.avgPrice, decimals);
    const char side = position.netQty < 0 ? 'B' : 'S';
    // A long position gains as the price rises, a short one as it falls.
    const int64_t gain = side == 'S' ? 1 : -1;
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
    const int64_t limitPrice = lossPrice - gain * tol;
    const auto moneyAt = [&](int64_t price) {
        return TruncatedMoney(static_cast<double>(gain * (price - average)) * perUnit);
    };
    values->side = side;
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
    if (qm::CodeText(ClientAcc.AccNo).empty()) {
        label.text = GetLangText(txt::AccountInfoNotLoggedIn);
        return label;
    }
    if (in.curProdCode.empty()) {
        label.text = GetLangText(txt::InvalidProduct);
        return label;
    }
    const TProduct* product = TicketProduct(in.curProdCode);
    if (product == nullptr)
        return label;
    const bool securities = IsSecuritiesType(product->ProductType);
    TOcoValues values;
    const int result = OcoLevels(*product, in, &values);
    label.side = values.side;
    if (securities) {
        const TTicketPosition position = TicketPosition(product->ProductCode);
        label.side = position.netQty < 0 ? 'B' : position.netQty > 0 ? 'S' : 0;
        if (result == kStopNoPosition) {
            label.text = GetLangText(txt::NoPositionToCloseWarning);
            return label;
        }
        label.positionQty = std::abs(position.netQty);
        if (result != kStopValuesDone)
            return label;
    }
    char text[640];
    std::snprintf(
        text, sizeof text, "%.100s: %.100s\n%.100s: %.100s\n%.100s: %.100s", GetLangText(txt::StopProfit),
        OcoLine(values.profit, *product, securities, values.moneyAtProfit).c_str(),
        GetLangText(txt::TicketStopLoss),
        OcoLine(values.loss, *product, securities, values.moneyAtLoss).c_str(), GetLangText(txt::MostLoss),
        OcoLine(values.limit, *product, securities, values.moneyAtLimit).c_str());
    label.text = text;
    return label;
}

bool CheckOcoOrder(const TMarketPrompts& prompts, const TOcoOrderInput& in)
{
    const TCheckPrompt& popup = prompts.popup;
    if (qm::CodeText(ClientAcc.AccNo).empty())
        return prompts.box.Refuse(GetLangText(txt::AccountNotLoggedIn));
    const TProduct* found = TicketProduct(in.curProdCode);
    if (found == nullptr)
        return prompts.box.Refuse(GetLangText(txt::InvalidProduct));
    const TProduct product = *found;
    const double scale = GetTradeClassMultiplier(product);
    const bool securities = IsSecuritiesType(product.ProductType);
    const int32_t decimals = product.Decimals;
    if (in.modeEnabled && in.mode < 0)
        return popup.Refuse("Please select a correct mode!");
    if (in.profitEnabled && !IsPriceText(in.profit, decimals))
        return popup.Refuse(GetLangText(txt::InvalidTriggerLevel));
    if (in.lossEnabled && !IsPriceText(in.loss, decimals))
        return popup.Refuse(GetLangText(txt::InvalidLoss));
    TOcoValues values;
    const int result = OcoLevels(product, in, &values);
    if (securities && result == kStopNoPosition)
        return popup.Refuse(GetLangText(txt::NoPositionToCloseWarning));
    if (securities && result != kStopValuesDone)
        return popup.Refuse(GetLangText(txt::InvalidPrice));
    if (in.sideIndex < 0)
        return popup.Refuse(GetLangText(txt::SelectBuySellFirst));
    double rate = 0;
    double amount = 0;
    int32_t maxLots = 0;
    GetProductDeviation(product, &rate, &amount, &maxLots);
    int32_t buyRef = 0;
    int32_t sellRef = 0;
    if (GetDefaultOrderPrice(product.ProductCode, 'B', &buyRef, 0) != 0 ||
        GetDefaultOrderPrice(product.ProductCode, 'S', &sellRef, 0) != 0)
        return popup.Refuse(GetLangText(txt::MarketPriceNotAvailable));
    if (!IsScaledQtyText(in.qty, scale))
        return popup.Refuse(GetLangText(txt::OrderInvalidQuantity));
    const int64_t qty = ScaledQtyTextToInt64(in.qty, scale);
    if (qty < 1 || qty > qm::ordertext::kMaxOrderQty ||
        (securities && qty > std::abs(int64_t{TicketPosition(product.ProductCode).netQty})))
        return popup.Refuse(GetLangText(txt::OrderInvalidQuantity));
    if (!ConfirmTicketLotLimit(popup, qty, product, maxLots, scale))
        return false;
    const int32_t tick = GetProductTick(product);
    const std::string stopName = GetLangText(txt::OrderStop);
    if (!IsSpreadType(product.ProductType) &&
        (!ConfirmBelowDeviation(popup, stopName, values.loss, buyRef, rate, amount, decimals, tick) ||
         !ConfirmOverDeviation(popup, stopName, values.loss, sellRef, rate, amount, decimals, tick)))
        return false;
    if (in.toleranceEnabled) {
        if (!IsPriceText(in.tolerance, decimals) || PriceTextToInt(in.tolerance, decimals) < 0)
            return popup.Refuse(GetLangText(txt::InvalidOcoTolerance));
        if (!ConfirmDeviationRange(popup, GetLangText(txt::OcoToler), PriceTextToInt(in.tolerance, decimals),
                                   values.profit, rate, amount, decimals, tick))
            return false;
    }
    return true;
}

int BuildOcoOrder(const TOcoOrderInput& in, char (&account)[16], TAccOrder& order)
{
    std::memset(account, 0, sizeof account);
    std::memcpy(account, in.accNo.data(), std::min(in.accNo.size(), sizeof account));
    const TProduct* product = TicketProduct(in.curProdCode);
    TOcoValues values;
    if (product == nullptr || OcoLevels(*product, in, &values) != kStopValuesDone || values.side == 0)
        return -1;
    order = TAccOrder{};
    std::memcpy(order.ProdCode, product->ProductCode, sizeof order.ProdCode);
    order.BuySell = values.side;
    order.DecInPrice = product->Decimals;
    order.Price = values.profit;
    order.Qty = static_cast<int32_t>(ScaledQtyTextToInt64(in.qty, GetTradeClassMultiplier(*product)));
    order.CondType = 4;
    // The stop loss rides on the side it guards: a buy's above, a sell's below.
    if (values.side == 'B') {
        order.UpLevel = values.loss;
        order.UpPrice = values.limit;
    } else {
        order.DownLevel = values.loss;
        order.DownPrice = values.limit;
    }
    if (in.tPlus1)
        order.Flags |= kOrderFlagTPlus1;
    return 0;
}

TTicketSend SendOcoOrder(const TMarketPrompts& prompts, const TOcoOrderInput& in)
{
    if (!CheckOcoOrder(prompts, in))
        return TTicketSend::Refused;
    char account[16];
    TAccOrder order{};
    if (BuildOcoOrder(in, account, order) != 0)
        return TTicketSend::Refused;
    bool mayTrigger = false;
    if ((HasRight(Right::CrossCheck) && CheckCrossTrade(order)) ||
        !CheckCondOrder(prompts.popup, order, &mayTrigger))
        return TTicketSend::Refused;
    return QueueTicketOrder(prompts.popup, kReqAddOrder, account, order);
}
