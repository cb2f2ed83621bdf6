#include "orders/Neworderstop.h"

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

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int32_t SaturatedTicketPrice(int64_t price)
{
    return static_cast<int32_t>(std::clamp<int64_t>(price, INT32_MIN + 1, INT32_MAX - 1));
}

int64_t TruncatedMoney(double money)
{
    return static_cast<int64_t>(std::trunc(money));
}

char SideOfIndex(int32_t index)
{
    return index == 0 ? 'B' : index == 1 ? 'S' : 0;
}

int32_t TicketPriceOf(const std::string& text, int32_t decimals)
{
    return IsPriceText(text, decimals) ? PriceTextToInt(text, decimals) : 0;
}

namespace {

// The stop, limit and side the order takes: from the position for a
// securities product, from the page otherwise. 0, or the reason it has none.
int StopLevels(const TProduct& product, const TStopOrderInput& in, TStopValues* values)
{
    if (IsSecuritiesType(product.ProductType))
        return ComputeStopValues(product, TicketPosition(product.ProductCode), in.mode, in.level,
                                 in.tolerance, values);
    values->side = SideOfIndex(in.sideIndex);
    values->stop = TicketPriceOf(in.level, product.Decimals);
    values->limit = PlainStopLimit(values->stop, TicketPriceOf(in.tolerance, product.Decimals), values->side);
    return kStopValuesDone;
}

} // namespace

std::string ClosingLevelLine(int32_t price, const TProduct& product, bool money, int64_t amount)
{
    std::string line = FormatPrice(price, product.Decimals, GetProductTick(product));
    if (money)
        line += "($" + std::to_string(amount) + ")";
    return line;
}

const TProduct* ClosingLabelProduct(const std::string& code, std::string* text)
{
    if (qm::CodeText(ClientAcc.AccNo).empty()) {
        *text = GetLangText(txt::AccountInfoNotLoggedIn);
        return nullptr;
    }
    if (code.empty()) {
        *text = GetLangText(txt::InvalidProduct);
        return nullptr;
    }
    return TicketProduct(code);
}

const TProduct* ClosingCheckProduct(const TMarketPrompts& prompts, const std::string& code, bool modeEnabled,
                                    int32_t mode)
{
    if (qm::CodeText(ClientAcc.AccNo).empty()) {
        prompts.box.Refuse(GetLangText(txt::AccountNotLoggedIn));
        return nullptr;
    }
    const TProduct* product = TicketProduct(code);
    if (product == nullptr) {
        prompts.box.Refuse(GetLangText(txt::InvalidProduct));
        return nullptr;
    }
    if (modeEnabled && mode < 0) {
        prompts.popup.Refuse("Please select a correct mode!");
        return nullptr;
    }
    return product;
}

bool CheckClosingQty(const TCheckPrompt& prompt, const std::string& qtyText, const TProduct& product,
                     int32_t maxLots)
{
    const double scale = GetTradeClassMultiplier(product);
    if (!IsScaledQtyText(qtyText, scale))
        return prompt.Refuse(GetLangText(txt::OrderInvalidQuantity));
    const int64_t qty = ScaledQtyTextToInt64(qtyText, scale);
    if (qty <= 0 || qty > qm::ordertext::kMaxOrderQty ||
        (IsSecuritiesType(product.ProductType) &&
         qty > std::abs(int64_t{TicketPosition(product.ProductCode).netQty})))
        return prompt.Refuse(GetLangText(txt::OrderInvalidQuantity));
    return ConfirmTicketLotLimit(prompt, qty, product, maxLots, scale);
}

bool CheckClosingQtyAndLevel(const TCheckPrompt& prompt, const std::string& qtyText, const TProduct& product,
                             const std::string& levelName, int32_t level, TTicketDeviation* deviation)
{
    if (!TicketDeviationOf(product, deviation))
        return prompt.Refuse(GetLangText(txt::MarketPriceNotAvailable));
    if (!CheckClosingQty(prompt, qtyText, product, deviation->maxLots))
        return false;
    return IsSpreadType(product.ProductType) ||
           ConfirmTicketLevel(prompt, levelName, level, *deviation, product);
}

int ComputeStopValues(const TProduct& product, const TTicketPosition& position, int32_t mode,
                      const std::string& level, const std::string& tolerance, TStopValues* values)
{
    if (position.netQty == 0)
        return kStopNoPosition;
    if (position.avgPrice == kNoAveragePrice)
        return kStopNoValue;
    const int32_t decimals = product.Decimals;
    const int64_t average = PriceToInt(position.avgPrice, decimals);
    const char side = position.netQty < 0 ? 'B' : 'S';
    if (!IsPriceText(level, decimals))
        return kStopNoValue;
    // Money per price unit of the whole position; without a contract size
    // there is none, and a money level cannot become a price.
    const double perUnit = static_cast<double>(product.ContractSize) * std::abs(int64_t{position.netQty}) /
                           static_cast<double>(Pow10(decimals));
    if (!(perUnit > 0))
        return kStopNoValue;
    // Away from the average on the losing side: up for a short, down for a long.
    const int64_t away = side == 'B' ? 1 : -1;
    int64_t stop = 0;
    if (mode == kStopModeTicks)
        stop = average + away * PriceTextToInt(level, decimals);
    else if (mode == kStopModeValue)
        stop = average + away * TruncatedMoney(PriceTextToInt(level, 0) / perUnit);
    else
        stop = PriceTextToInt(level, decimals);
    const int64_t tol = TicketPriceOf(tolerance, decimals);
    values->side = side;
    values->stop = SaturatedTicketPrice(stop);
    values->limit = SaturatedTicketPrice(stop + away * tol);
    // The profit or loss of closing there: negative for a loss.
    values->moneyAtStop = TruncatedMoney(static_cast<double>(-away * (stop - average)) * perUnit);
    values->moneyAtLimit = values->moneyAtStop - TruncatedMoney(static_cast<double>(tol) * perUnit);
    return kStopValuesDone;
}

int32_t PlainStopLimit(int32_t stop, int32_t tolerance, char side)
{
    if (side == 'B')
        return SaturatedTicketPrice(int64_t{stop} + tolerance);
    if (side == 'S')
        return SaturatedTicketPrice(int64_t{stop} - tolerance);
    return 0;
}

TStopLabel StopLabel(const TStopOrderInput& in)
{
    TStopLabel label;
    const TProduct* product = ClosingLabelProduct(in.curProdCode, &label.text);
    if (product == nullptr)
        return label;
    const bool securities = IsSecuritiesType(product->ProductType);
    TStopValues values;
    const int result = StopLevels(*product, in, &values);
    label.side = values.side;
    if (securities && result == kStopNoPosition) {
        label.text = GetLangText(txt::NoPositionToCloseWarning);
        return label;
    }
    if (securities && result != kStopValuesDone) {
        const TTicketPosition position = TicketPosition(product->ProductCode);
        label.side = position.netQty < 0 ? 'B' : position.netQty > 0 ? 'S' : 0;
        return label;
    }
    if (securities)
        label.positionQty = std::abs(TicketPosition(product->ProductCode).netQty);
    char text[512];
    std::snprintf(text, sizeof text, "%.100s: %.100s\n%.100s: %.100s", GetLangText(txt::TicketStopLoss),
                  ClosingLevelLine(values.stop, *product, securities, values.moneyAtStop).c_str(),
                  GetLangText(txt::MostLoss),
                  ClosingLevelLine(values.limit, *product, securities, values.moneyAtLimit).c_str());
    label.text = text;
    return label;
}

bool CheckStopOrder(const TMarketPrompts& prompts, const TStopOrderInput& in)
{
    const TCheckPrompt& popup = prompts.popup;
    const TProduct* found = ClosingCheckProduct(prompts, in.curProdCode, in.modeEnabled, in.mode);
    if (found == nullptr)
        return false;
    const TProduct product = *found;
    const bool securities = IsSecuritiesType(product.ProductType);
    const int32_t decimals = product.Decimals;
    if (in.levelEnabled && !IsPriceText(in.level, decimals))
        return popup.Refuse(GetLangText(txt::InvalidTriggerLevel));
    if (in.toleranceEnabled && !IsPriceText(in.tolerance, decimals))
        return popup.Refuse(GetLangText(txt::InvalidStopTolerance));
    TStopValues values;
    const int result = StopLevels(product, in, &values);
    if (securities && result == kStopNoPosition)
        return popup.Refuse(GetLangText(txt::NoPositionToCloseWarning));
    if (in.sideIndex < 0 || (securities && result != kStopValuesDone))
        return popup.Refuse(GetLangText(txt::SelectBuySellFirst));
    TTicketDeviation deviation;
    if (!CheckClosingQtyAndLevel(popup, in.qty, product, GetLangText(txt::Level), values.stop, &deviation))
        return false;
    const int32_t tol = TicketPriceOf(in.tolerance, decimals);
    if (tol < 0)
        return popup.Refuse(GetLangText(txt::InvalidStopTolerance));
    if (!ConfirmDeviationRange(popup, GetLangText(txt::Toler), tol, values.limit, deviation.rate,
                               deviation.amount, decimals, GetProductTick(product)))
        return false;
    if (in.trailEnabled &&
        (!IsPriceText(in.trailStep, decimals) || PriceTextToInt(in.trailStep, decimals) <= 0))
        return popup.Refuse(GetLangText(txt::InvalidTrailingStopStepSize));
    return true;
}

int BuildStopOrder(const TStopOrderInput& in, char (&account)[16], TAccOrder& order)
{
    CopyTicketAccount(in.accNo, account);
    const TProduct* product = TicketProduct(in.curProdCode);
    TStopValues values;
    if (product == nullptr || StopLevels(*product, in, &values) != kStopValuesDone || values.side == 0)
        return -1;
    order = NewTicketOrder(*product, values.side, in.qty);
    order.Price = values.limit;
    order.StopPrice = values.stop;
    order.CondType = 1;
    order.StopType = 'L';
    if (HasRight(Right::StopMarket)) {
        constexpr char kValidity[3] = {0, 3, 4};
        order.ValidType = in.validIndex >= 0 && in.validIndex < 3 ? kValidity[in.validIndex] : 0;
        if (order.ValidType == 4)
            order.SpecTime = static_cast<int32_t>(in.specDate);
        if (in.stopMarket) {
            order.Price = 0;
            order.OrderType = kOrderTypeMarket;
        }
    }
    if (in.trailEnabled) {
        order.CondType = 6;
        const int32_t step = TicketPriceOf(in.trailStep, product->Decimals);
        int32_t reference = 0;
        (void)GetDefaultOrderPrice(product->ProductCode, 0, &reference, 0);
        if (values.side == 'B') {
            order.UpLevel = reference;
            order.UpPrice = values.stop;
            order.DownLevel = step;
        } else {
            order.UpLevel = step;
            order.DownLevel = reference;
            order.DownPrice = values.stop;
        }
    }
    if (in.tPlus1)
        order.Flags |= kOrderFlagTPlus1;
    return 0;
}

TTicketSend SendStopOrder(const TMarketPrompts& prompts, const TStopOrderInput& in)
{
    if (!CheckStopOrder(prompts, in))
        return TTicketSend::Refused;
    char account[16];
    TAccOrder order{};
    if (BuildStopOrder(in, account, order) != 0)
        return TTicketSend::Refused;
    return ClearAndQueueTicketOrder(prompts.popup, kReqAddOrder, account, order);
}
