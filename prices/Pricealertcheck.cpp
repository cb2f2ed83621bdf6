/*
 * Checks a price alert as typed in the dialog, hands an accepted one to the alert store, and
 * serves the dialog's level stepping, order choice and figure display. CheckAlertEntry runs its
 * tests in a fixed order and gives the first refusal as text, an empty string meaning accepted.
 * SubmitAlertEntry repeats that check before it adds anything. Product figures and the account's
 * orders are read afresh on each call, so the same entry can pass now and fail later.
 */
#include "prices/Pricealertcheck.h"

#include "core/Langtext.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Valuetext.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint8_t kEntryOrderInactive = 2;

// The level's value typed, scaled; 0 for an empty edit. False for a text
// that is no price of the decimals.
bool ParseLevel(const std::string& text, int32_t decimals, int32_t& level)
{
    level = 0;
    if (text.empty())
        return true;
    bool valid = false;
    level = ParsePriceText(text, decimals, &valid);
    return valid;
}

// Why the order cannot be linked to an alert on the product, or empty.
std::string OrderProblem(int32_t orderNo, const std::string& code)
{
    if (!ClientAcc.AccOrderList)
        return GetLangText(txt::AccountNotLoggedIn);
    const TAccOrder* order = ClientAcc.AccOrderList->FindRecord(&orderNo);
    if (!order)
        return GetLangText(txt::AlertOrderNotExist);
    if (qm::CodeText(order->ProdCode) != code)
        return GetLangText(txt::NotThisProductsOrder);
    if (order->Status != kEntryOrderInactive)
        return GetLangText(txt::MustBeInactiveOrder);
    return {};
}

std::string LinkedOrdersProblem(const TAlertEntry& entry)
{
    const auto& places = entry.linkOrders;
    // Each place is compared with the places after it, which is enough to find a pair: with 123 in
    // places 0 and 1, place 0 finds the second one. The duplicate is reported before the order
    // itself is looked up.
    for (int32_t i = 0; i < kAlertLinkedOrders && places[i] != -1; ++i) {
        if (std::find(places + i + 1, places + kAlertLinkedOrders, places[i]) != places + kAlertLinkedOrders)
            return "The Same Order No. Error";
        std::string problem = OrderProblem(places[i], entry.code);
        if (!problem.empty())
            return problem;
    }
    if (places[0] == -1)
        return GetLangText(txt::PleaseInputOrderNo);
    return {};
}

double LevelValue(const std::string& text)
{
    return text.empty() ? 0.0 : std::strtod(text.c_str(), nullptr);
}

} // namespace

std::string CheckAlertEntry(const TAlertEntry& entry)
{
    const TProduct* product = FindProduct(entry.code.c_str());
    if (entry.code.empty() || !product)
        return GetLangText(txt::InvalidAlertProductId);
    int32_t current = 0;
    // The range is tested before the cast, since a side outside int8_t would change its value: 256
    // would become 0.
    if (entry.side < INT8_MIN || entry.side > INT8_MAX ||
        !AlertFigure(*product, static_cast<int8_t>(entry.side), current))
        return GetLangText(txt::InvalidPriceSelection);
    int32_t up = 0;
    int32_t down = 0;
    if (!ParseLevel(entry.upText, product->Decimals, up))
        return GetLangText(txt::InvalidAboveLevel);
    // A level must lie beyond the current figure, because the poll counts a figure equal to the
    // level as a hit. With the market at 20000, an upper level of 20000 is refused and 20001
    // passes. An empty edit gives 0 and skips this test.
    if (up > 0 && current >= up)
        return GetLangText(txt::UpLevelTooLow);
    if (!ParseLevel(entry.downText, product->Decimals, down))
        return GetLangText(txt::InvalidBelowLevel);
    if (down > 0 && down >= current)
        return GetLangText(txt::DownLevelTooHigh);
    if ((up != 0 && down != 0 && up <= down) || (up == 0 && down == 0))
        return GetLangText(txt::InvalidAboveLevel);
    if (entry.action < kAlertActionPopup || entry.action > kAlertActionPopupAndActivate)
        return GetLangText(txt::InvalidAlertAction);
    // An alert that only shows a message needs no orders, so its linked places are not looked at.
    if (entry.action == kAlertActionPopup)
        return {};
    return LinkedOrdersProblem(entry);
}

int SubmitAlertEntry(int32_t no, const TAlertEntry& entry, uint8_t running)
{
    // Every refusal gives the same -1; the reason is to be had from CheckAlertEntry.
    if (!PriceAlertList() || !CheckAlertEntry(entry).empty())
        return -1;
    const TProduct* product = FindProduct(entry.code.c_str());
    const int32_t decimals = product ? product->Decimals : 0;
    const int32_t tick = product ? GetProductTick(*product) : 0;
    return AddPriceAlert(no, entry.code.c_str(), LevelValue(entry.upText), LevelValue(entry.downText),
                         static_cast<int8_t>(entry.side), static_cast<int8_t>(entry.action), entry.linkOrders,
                         decimals, tick, running);
}

std::vector<int32_t> InactiveOrdersOf(const std::string& code)
{
    std::vector<int32_t> numbers;
    // Without an order list the loop does not start and the result is empty.
    for (int32_t i = 0; ClientAcc.AccOrderList && i < ClientAcc.AccOrderList->Count(); ++i) {
        const TAccOrder& order = *ClientAcc.AccOrderList->At(i);
        if (order.Status == kEntryOrderInactive && qm::CodeText(order.ProdCode) == code)
            numbers.push_back(order.OrderNo);
    }
    return numbers;
}

std::string StepAlertLevel(const std::string& text, int32_t direction, const std::string& code, bool quantity)
{
    const TProduct* product = FindProduct(code.c_str());
    const int32_t decimals = product ? product->Decimals : 0;
    int32_t level = 0;
    // A text that is no price counts as 0, so stepping starts again from the bottom.
    if (!ParseLevel(text, decimals, level))
        level = 0;
    // A lot is scaled like the level itself: a lot of 400 with 2 decimals steps by 40000. The
    // product is formed in 64 bits, as it may not fit in 32.
    const int64_t step = quantity ? int64_t{GetLotSize(code.c_str())} * Pow10Int(decimals)
                                  : (product ? GetTickForPrice(*product, level, direction) : 1);
    // A step down from 0 stays at 0, and a step up stops below INT32_MAX, so the cast back to 32
    // bits keeps the value.
    const int64_t next = std::clamp<int64_t>(level + direction * step, 0, INT32_MAX - 1);
    return FormatPrice(static_cast<int32_t>(next), decimals, product ? GetProductTick(*product) : 1);
}

std::string AlertFigureText(const std::string& code, int32_t side)
{
    const TProduct* product = FindProduct(code.c_str());
    int32_t figure = 0;
    if (!product || !AlertFigure(*product, static_cast<int8_t>(side), figure))
        return {};
    if (side == kAlertSideLastQty)
        return FormatTurnover(figure, GetTradeClassMultiplier(*product));
    return FormatPriceOrAOTick(figure, product->Decimals, GetProductTick(*product));
}
