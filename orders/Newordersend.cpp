/*
 * Turns what was typed on an order ticket into a TAccOrder and puts it on the request queue, and
 * also finds and deletes a product's orders. A normal order is checked, built, cleared against
 * cross trades and condition rules, confirmed and then queued; other tickets can join that path
 * after their own check through SendCheckedTicketOrder. The build steps repeat none of the range
 * checks, so the check has to come first. Positions and orders are read from the shared ClientAcc,
 * whose lists may be absent, and options and rights decide which questions and conversions apply.
 */
#include "orders/Newordersend.h"

#include "core/Codemask.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Accvalue.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Replymsg.h"
#include "links/Updateacc.h"
#include "links/Valuetext.h"
#include "orders/Orderchange.h"
#include "orders/Orderconfirm.h"
#include "orders/Ordertexts.h"
#include "orders/Proddevdata.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

std::string TicketText(TextId id)
{
    return GetLangText(id);
}

// Tells whether a plain order should go out as an odd lot order: the option is on, the user has
// the right for that side and the quantity is not a whole number of lots. With lots of 400, 1000
// leaves 200 and qualifies, while 800 does not. The test for LotSize below 2 also keeps the
// remainder from dividing by zero.
bool AutoOddLot(const TAccOrder& order, const TProduct& product)
{
    if (!MachineOptions.AutoOddLotOrder || product.LotSize < 2 || order.OrderType != 0 ||
        order.CondType != 0 || order.ValidType != 0)
        return false;
    const bool allowed = (order.BuySell == 'B' && HasRight(Right::OddLotBuy)) ||
                         (order.BuySell == 'S' && HasRight(Right::OddLotSell));
    return allowed && order.Qty % product.LotSize != 0;
}

} // namespace

// A partly traded order counts as working because its remainder can still trade or be deleted.
bool IsTicketWorkingOrder(const TAccOrder& order)
{
    return order.Status == kOrderStatusWorking || order.Status == kOrderStatusPartTraded;
}

// An empty result means that there is no position record at all, which differs from a record whose
// net quantity is 0.
std::optional<TNetPosition> CurrentNetPosition(const char* code16)
{
    char key[kCodeSize];
    qm::CopyCode(key, code16);
    const TAccPos* position = ClientAcc.AccPosList ? ClientAcc.AccPosList->FindRecord(key) : nullptr;
    if (position == nullptr)
        return std::nullopt;
    TNetPosition net;
    GetNetPosition(*position, &net.side, &net.qty, &net.amount);
    return net;
}

TPositionTotals CurrentPositionTotals(const TProduct& product)
{
    TPositionTotals totals;
    const TAccPos* position =
        ClientAcc.AccPosList ? ClientAcc.AccPosList->FindRecord(product.ProductCode) : nullptr;
    if (position == nullptr)
        return totals;
    char side = 0;
    int64_t qty = 0;
    int64_t amount = 0;
    GetNetPosition(*position, &side, &qty, &amount);
    // The sign carries the side: a net sell of 300 becomes -300.
    totals.netQty = side == 'B' ? qty : -qty;
    totals.avgPrice = Int64ToPrice(amount, product.Decimals);
    // The amount is the sum over the whole position, so an amount of 2000.00 for 200 gives an
    // average of 10.00. With quantity 0 the division is skipped and avgPrice keeps the undivided
    // amount, which is then cleared for securities only.
    if (qty != 0)
        totals.avgPrice /= static_cast<double>(qty);
    if (totals.netQty == 0 && IsSecuritiesType(product.ProductType))
        totals.avgPrice = 0;
    int32_t price = 0;
    int64_t pl = 0;
    // The result is an integer in the product's decimals, for one unit of contract size: 12345
    // with two decimals and contract size 10 becomes 1234.50. If the calculation fails, totalPL
    // keeps its default.
    if (GetPosRecordPL(product, *position, side, qty, amount, &price, &pl) == 0)
        totals.totalPL = static_cast<double>(pl) / std::pow(10.0, product.Decimals) * product.ContractSize;
    return totals;
}

// Works in two passes, since deleteOrder is the caller's code and may change the order list. The
// first pass notes only order numbers, and no reference into the list is kept between calls.
void DeleteOrdersAgainstPosition(const char* code, char netSide,
                                 const std::function<int32_t(const TAccOrder&)>& deleteOrder)
{
    std::vector<int32_t> numbers;
    for (int32_t i = 0; ClientAcc.AccOrderList && i < ClientAcc.AccOrderList->Count(); ++i) {
        const TAccOrder& order = *ClientAcc.AccOrderList->At(i);
        // The comparison is bounded by the field size because a code that fills the field has no
        // terminator.
        if (std::strncmp(order.ProdCode, code, sizeof order.ProdCode) == 0 && order.BuySell != netSide &&
            IsTicketWorkingOrder(order))
            numbers.push_back(order.OrderNo);
    }
    // Both the list and the order are looked up again for each number, so an order that has gone
    // in the meantime is skipped.
    for (int32_t number : numbers)
        if (const TAccOrder* order =
                ClientAcc.AccOrderList ? ClientAcc.AccOrderList->FindRecord(&number) : nullptr)
            deleteOrder(*order);
}

const TProduct* TicketProduct(const std::string& code)
{
    char key[kCodeSize];
    qm::CopyCode(key, code.c_str());
    return FindProduct(key);
}

TCheckPrompt TicketPrompt()
{
    return TCheckPrompt{.caption = TicketText(txt::AdvanceOrder), .refusalAsPopup = true};
}

// Returns true without asking when the quantity is within the limit or when maxLots or LotSize is
// 0, which means no limit. With lots of 100 and maxLots 50 the limit is 5000: a quantity of 5000
// passes and 5001 asks. The product is formed in 64 bits so that large lots do not overflow.
bool ConfirmTicketLotLimit(const TCheckPrompt& prompt, int64_t qty, const TProduct& product, int32_t maxLots,
                           double scale)
{
    const int64_t limit = int64_t{product.LotSize} * maxLots;
    if (maxLots == 0 || product.LotSize == 0 || limit >= qty)
        return true;
    char text[512];
    std::snprintf(text, sizeof text, "%.100s%s%.100s", GetLangText(txt::OverQuantityLimit),
                  ScaledQtyStr(limit, scale).c_str(), GetLangText(txt::Continue));
    return prompt.Ask(text);
}

// False when either side lacks a reference price. The sell price is not fetched once the buy price
// has failed, so the references may be used only after true.
bool TicketDeviationOf(const TProduct& product, TTicketDeviation* deviation)
{
    GetProductDeviation(product, &deviation->rate, &deviation->amount, &deviation->maxLots);
    return GetDefaultOrderPrice(product.ProductCode, 'B', &deviation->buyRef, 0) == 0 &&
           GetDefaultOrderPrice(product.ProductCode, 'S', &deviation->sellRef, 0) == 0;
}

// A level has no side of its own here, so it is tested both ways: too far below the buy reference
// and too far above the sell reference. A No to the first question skips the second.
bool ConfirmTicketLevel(const TCheckPrompt& prompt, const std::string& label, int32_t price,
                        const TTicketDeviation& deviation, const TProduct& product)
{
    const int32_t tick = GetProductTick(product);
    return ConfirmBelowDeviation(prompt, label, price, deviation.buyRef, deviation.rate, deviation.amount,
                                 product.Decimals, tick) &&
           ConfirmOverDeviation(prompt, label, price, deviation.sellRef, deviation.rate, deviation.amount,
                                product.Decimals, tick);
}

// Runs the checks in a fixed order and stops at the first refusal or No, so at most one refusal is
// shown. Page 0 has validity and a stop trigger to check; the other pages skip these but insist on
// whole lots.
bool CheckNormalOrder(const TCheckPrompt& prompt, const TNormalOrderInput& in, bool checkReference)
{
    if (!CheckCurrentAccount(prompt, in.accNo))
        return false;
    if (in.accNo.empty())
        return prompt.Refuse(TicketText(txt::InvalidAccount));
    if (in.page < 0)
        return prompt.Refuse(TicketText(txt::PleaseSelectCondition));
    char key[kCodeSize];
    qm::CopyCode(key, in.typedCode.c_str());
    const TProduct* found = FindProduct(key);
    if (found == nullptr)
        return prompt.Refuse(TicketText(txt::InvalidProduct));
    // Works on a copy, so the later checks keep the same decimals and lot size even if the stored
    // record changes while a prompt is open.
    const TProduct product = *found;
    const double scale = GetTradeClassMultiplier(product);
    if (in.page == 0) {
        if (in.validEnabled && !CheckValidityChoice(prompt, static_cast<int8_t>(in.validIndex), in.specDate))
            return false;
        if (in.stopOrder && !CheckStopFields(prompt, in.stopIndex, in.stopPrice, product.Decimals, false))
            return false;
    }
    TTicketDeviation deviation;
    // Only maxLots is used further down, but a missing buy or sell reference price still refuses
    // the order at this point.
    if (!TicketDeviationOf(product, &deviation))
        return prompt.Refuse(TicketText(txt::MarketPriceNotAvailable));
    if (in.priceEnabled && !CheckOrderPrice(prompt, in.price, product, false))
        return false;
    // The text is validated before it is converted, so malformed input is refused instead of being
    // read as some number.
    if (!IsScaledQtyText(in.qty, scale))
        return prompt.Refuse(TicketText(txt::OrderInvalidQuantity));
    const int64_t qty = ScaledQtyTextToInt64(in.qty, scale);
    // BuildNormalOrder narrows the quantity to 32 bits without a check of its own, so the range
    // has to be enforced here.
    if (qty <= 0 || qty > qm::ordertext::kMaxOrderQty)
        return prompt.Refuse(TicketText(txt::OrderInvalidQuantity));
    if (!ConfirmTicketLotLimit(prompt, qty, product, deviation.maxLots, scale))
        return false;
    // With lots of 100, a quantity of 150 is refused on the other pages. Page 0 lets it through,
    // and the build may then mark it as an odd lot order.
    if (in.page != 0 && product.LotSize != 0 && qty % product.LotSize != 0)
        return prompt.Refuse(TicketText(txt::NotInBoardLot));
    // The order value needs a typed price, so the limit is not checked when the price field is
    // disabled.
    if (in.priceEnabled && !ConfirmOrderValueLimit(prompt, qty, PriceTextToInt(in.price, product.Decimals),
                                                   product.Decimals, product.ContractSize))
        return false;
    if (checkReference && !in.reference.empty() && in.reference[0] == '_')
        return prompt.Refuse("Reference cannot start with special charater!");
    return true;
}

// Expects input that CheckNormalOrder has accepted. Returns -1 without a message for an unknown
// product; the account is already filled by then, but order and inactive are untouched.
int BuildNormalOrder(const TNormalOrderInput& in, char side, char (&account)[16], TAccOrder& order,
                     bool* inactive)
{
    CopyTicketAccount(in.accNo, account);
    char key[kCodeSize];
    qm::CopyCode(key, in.curProdCode.c_str());
    const TProduct* product = FindProduct(key);
    if (product == nullptr)
        return -1;
    const double scale = GetTradeClassMultiplier(*product);
    order = TAccOrder{};
    *inactive = false;
    order.DecInPrice = product->Decimals;
    order.BuySell = side;
    std::memcpy(order.ProdCode, key, sizeof order.ProdCode);
    order.Price = PriceTextToInt(in.price, product->Decimals);
    order.Qty = static_cast<int32_t>(ScaledQtyTextToInt64(in.qty, scale));
    // The reference is cut to the field size, and one that fills the field has no terminator.
    std::memcpy(order.Ref, in.reference.data(), std::min(in.reference.size(), sizeof order.Ref));
    if (in.tPlus1)
        order.Flags |= kOrderFlagTPlus1;
    // The other pages end here, so their validity, order type and trigger stay 0 and the order is
    // never inactive.
    if (in.page != 0)
        return 0;
    *inactive = in.inactive;
    order.ValidType = static_cast<char>(in.validIndex);
    // Validity 4 is the one choice that carries a date; for the others SpecTime stays 0.
    if (in.validIndex == 4)
        order.SpecTime = static_cast<int32_t>(in.specDate);
    // Auction and market orders replace the typed price with a fixed value and set their own type.
    // If both flags are set, market wins because it is applied last.
    if (in.auction) {
        order.Price = INT32_MAX;
        order.OrderType = 2;
    }
    if (in.market) {
        order.Price = 0;
        order.OrderType = 6;
    }
    if (in.stopOrder) {
        order.StopPrice = PriceTextToInt(in.stopPrice, product->Decimals);
        order.CondType = 1;
        order.StopType = in.stopIndex == 0 ? 'U' : in.stopIndex == 1 ? 'D' : 0;
    }
    // Has to come after the type, validity and condition are set, since an odd lot order must have
    // all three at 0. Earlier, an auction or stop order could be mistaken for a plain one.
    if (AutoOddLot(order, *product))
        order.OrderType = 5;
    return 0;
}

TTicketSend SendNormalOrder(const TCheckPrompt& prompt, const TNormalOrderInput& in, char side)
{
    if (!CheckNormalOrder(prompt, in, true))
        return TTicketSend::Refused;
    char account[16];
    TAccOrder order{};
    bool inactive = false;
    if (BuildNormalOrder(in, side, account, order, &inactive) != 0)
        return TTicketSend::Refused;
    return ClearAndQueueTicketOrder(prompt, inactive ? kReqAddInactive : kReqAddOrder, account, order);
}

// CheckCrossTrade returns true to block the order, and it is consulted only for users with the
// cross check right. When it blocks, the condition check and its question are skipped.
bool TicketOrderCleared(const TCheckPrompt& prompt, const TAccOrder& order)
{
    bool mayTrigger = false;
    return !(HasRight(Right::CrossCheck) && CheckCrossTrade(order)) &&
           CheckCondOrder(prompt, order, &mayTrigger);
}

TTicketSend ClearAndQueueTicketOrder(const TCheckPrompt& prompt, uint8_t requestType,
                                     const char (&account)[16], TAccOrder& order)
{
    if (!TicketOrderCleared(prompt, order))
        return TTicketSend::Refused;
    return QueueTicketOrder(prompt, requestType, account, order);
}

// The caller has already run its own check and passes the result in, so build is called only for
// an accepted ticket. It must return 0 for success; any other value ends in Refused without a
// message from here.
TTicketSend SendCheckedTicketOrder(const TCheckPrompt& prompt, bool checked, const TTicketOrderBuild& build)
{
    if (!checked)
        return TTicketSend::Refused;
    char account[16];
    TAccOrder order{};
    if (build(account, order) != 0)
        return TTicketSend::Refused;
    return ClearAndQueueTicketOrder(prompt, kReqAddOrder, account, order);
}

// Pads with zeros and cuts at 16 characters. An account number of exactly 16 has no terminator, so
// the array must not be read as a C string.
void CopyTicketAccount(const std::string& accNo, char (&account)[16])
{
    std::memset(account, 0, sizeof account);
    std::memcpy(account, accNo.data(), std::min(accNo.size(), sizeof account));
}

// Fills only the fields common to tickets and leaves price, type and condition at 0 for the
// caller. The quantity is narrowed to 32 bits, so it must have been range checked.
TAccOrder NewTicketOrder(const TProduct& product, char side, const std::string& qty)
{
    TAccOrder order{};
    std::memcpy(order.ProdCode, product.ProductCode, sizeof order.ProdCode);
    order.BuySell = side;
    order.DecInPrice = product.Decimals;
    order.Qty = static_cast<int32_t>(ScaledQtyTextToInt64(qty, GetTradeClassMultiplier(product)));
    return order;
}

TTicketSend QueueTicketOrder(const TCheckPrompt& prompt, uint8_t requestType, const char (&account)[16],
                             TAccOrder& order)
{
    // The extra byte guarantees a terminator even when the account fills all 16 characters.
    char accountText[17] = {};
    std::memcpy(accountText, account, sizeof account);
    // The two results have opposite senses: false from ConfirmRequest stops the order, and so does
    // true from CheckShortSell. The short sell check runs only after the confirmation.
    if (!ConfirmRequest(requestType, accountText, order) || CheckShortSell(order))
        return TTicketSend::Refused;
    if (AddReq(requestType, accountText, order, 0, 0, nullptr, 0) < 0) {
        // The queue refuses without a word (no trade login, the open/close
        // rules); the entry stays so that nothing typed is lost.
        prompt.Refuse(TicketText(txt::OrderNotQueued));
        return TTicketSend::NotQueued;
    }
    return TTicketSend::Sent;
}

// Selects by kind: 'L' is the last working order, 'A' both sides, and otherwise kind is the side
// itself, 'B' or 'S'. The orders are returned as copies, so they remain usable if the list changes
// while the user is being asked.
std::vector<TAccOrder> ProductOrdersToDelete(const char* code, char kind, bool workingOnly)
{
    std::vector<TAccOrder> orders;
    TAccOrderList* list = ClientAcc.AccOrderList.get();
    if (ClientAcc.AccNo[0] == 0 || list == nullptr)
        return orders;
    const int32_t count = list->Count();
    auto sameProduct = [&](const TAccOrder& order) {
        return std::strncmp(order.ProdCode, code, sizeof order.ProdCode) == 0;
    };
    // Searches from the end and stops at the first match, so it returns one order at most. It
    // accepts working orders only, whatever workingOnly says.
    if (kind == 'L') {
        for (int32_t i = count - 1; i >= 0; --i) {
            const TAccOrder* order = list->At(i);
            if (order == nullptr)
                break;
            if (sameProduct(*order) && IsTicketWorkingOrder(*order)) {
                orders.push_back(*order);
                break;
            }
        }
        return orders;
    }
    for (int32_t i = 0; i < count; ++i) {
        const TAccOrder* order = list->At(i);
        if (order == nullptr)
            break;
        if (sameProduct(*order) && (kind == 'A' || order->BuySell == kind) &&
            (!workingOnly || IsTicketWorkingOrder(*order)))
            orders.push_back(*order);
    }
    return orders;
}

// Returns how many deletions were queued, which can be fewer than the orders found. It is 0 when
// nothing matches or the user says No.
int32_t DeleteProductOrders(const TCheckPrompt& prompt, const char* code, char kind, bool workingOnly)
{
    std::vector<TAccOrder> orders = ProductOrdersToDelete(code, kind, workingOnly);
    if (orders.empty())
        return 0;
    const TextId question = kind == 'B'   ? txt::DeleteBuyOrders
                            : kind == 'S' ? txt::DeleteSellOrders
                            : kind == 'A' ? txt::DeleteAllOrders
                                          : txt::DeleteLastOrders;
    // One question covers the whole set, and it is skipped when order confirmation is switched
    // off.
    if (WindowOptions.OrderConfirm && !AskYesNoPopup(TicketText(question).c_str(), prompt.caption.c_str()))
        return 0;
    // A request that the queue refuses is left out of the count, and the loop goes on with the
    // remaining orders.
    int32_t queued = 0;
    for (TAccOrder& order : orders)
        if (AddReq(kReqDeleteOrder, ClientAcc.AccNo, order, 0, 0, nullptr, 0) == 0)
            ++queued;
    return queued;
}
