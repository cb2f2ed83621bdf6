/*
 * Carries out actions on orders already in SentOrderList, for the account in ClientAcc, by handing
 * requests to the order request queue. The single-order actions take a copy through FindOrder,
 * change the copy where a new price is needed, and queue it, so the list itself is not written
 * here. Where a confirmation is asked, it comes after the order is complete and before anything is
 * queued. The bulk action and the quick price change queue without asking.
 */
#include "orders/Orderacts.h"

#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Replymsg.h"
#include "links/Updateacc.h"
#include "orders/Ordercells.h"
#include "orders/Orderchange.h"
#include "orders/Orderconfirm.h"

#include <climits>
#include <cstring>
#include <vector>

namespace {

constexpr uint8_t kActsStatusWorking = 1;
constexpr uint8_t kActsStatusInactive = 2;

} // namespace

int FindOrder(int32_t orderNo, TAccOrder& order)
{
    if (!SentOrderList)
        return -1;
    for (int32_t i = 0; i < SentOrderList->Count(); ++i) {
        const TSentOrder& entry = *SentOrderList->At(i);
        if (entry.Order.OrderNo == orderNo) {
            // The caller gets a copy, so a price changed in it does not reach the list; when
            // nothing matches, the caller's record stays as it was.
            order = entry.Order;
            return 0;
        }
    }
    return -1;
}

int ActivateOrInactivateOrderNo(uint8_t requestType, int32_t orderNo)
{
    TAccOrder order;
    if (FindOrder(orderNo, order) != 0)
        return -1;
    if (!ConfirmRequest(requestType, ClientAcc.AccNo, order))
        return -1;
    int answer = 0;
    // A nonzero result stops the action, while answer 1 extends the request beyond the one order.
    if (ConfirmSplitOrderRequest(requestType, order, &answer) != 0)
        return -1;
    return AddReqForAccountOrders(requestType, ClientAcc.AccNo, order, 0, 0, answer == 1);
}

int ActOnAllOrders(uint8_t requestType)
{
    if (!SentOrderList || SentOrderList->Count() == 0)
        return -1;
    TAccOrder none{};
    if (!ConfirmRequest(requestType, ClientAcc.AccNo, none))
        return -1;
    return AddReq(requestType, ClientAcc.AccNo, none, 0, 0, nullptr, 0);
}

int32_t BulkOrderAction(uint8_t requestType, const char* productCode, char side, bool bothSides)
{
    if (OrderListState.accountAccessFlag != 0 || !SentOrderList)
        return 0;
    // Zero-filled because the comparison below covers all 16 bytes, padding included.
    char code[16] = {};
    if (productCode)
        std::memcpy(code, productCode, strnlen(productCode, sizeof code));
    const bool anyProduct = code[0] == 0;
    // Requests are queued from a copy: the queue may change the list.
    std::vector<TAccOrder> targets;
    for (int32_t i = 0; i < SentOrderList->Count(); ++i) {
        const TAccOrder& order = SentOrderList->At(i)->Order;
        if (order.OrderNo == 0 || (!bothSides && order.BuySell != side))
            continue;
        if (!anyProduct && std::memcmp(order.ProdCode, code, sizeof code) != 0)
            continue;
        targets.push_back(order);
    }
    int32_t queued = 0;
    // One failed request does not stop the rest, so the result can be lower than the number of
    // matching orders.
    for (TAccOrder& order : targets)
        if (AddReq(requestType, ClientAcc.AccNo, order, 0, 0, nullptr, 0) == 0)
            ++queued;
    return queued;
}

int ChangeToMarket(int32_t orderNo)
{
    TAccOrder order;
    if (OrderListState.accountAccessFlag != 0 || FindOrder(orderNo, order) != 0)
        return -1;
    const int32_t old = order.Price;
    if (GetHitPrice(order.ProdCode, order.BuySell, &order.Price) != 0)
        return -1;
    if (!ConfirmRequest(kReqChangeOrder, ClientAcc.AccNo, order))
        return -1;
    // The difference is old minus new: a move from 1000 to 1010 passes -10.
    return AddReq(kReqChangeOrder, ClientAcc.AccNo, order, old - order.Price, 0, nullptr, 0);
}

bool QuickChangeAllowedFor(const TAccOrder& order)
{
    return order.CondType == 0;
}

bool QuickChangeButtonsFor(const TAccOrder& order)
{
    return QuickChangeAllowedFor(order) &&
           (order.Status == kActsStatusWorking || order.Status == kActsStatusInactive ||
            order.Status == kOrderStatusPartTraded);
}

int QuickChangePrice(int32_t orderNo, bool up, int32_t ticks)
{
    TAccOrder order;
    if (!OrderListState.quickPriceChangeAllowed || OrderListState.accountAccessFlag != 0 || ticks <= 0 ||
        FindOrder(orderNo, order) != 0 || !QuickChangeAllowedFor(order))
        return -1;
    const int32_t old = order.Price;
    // Multiplied in 64 bits, since a tick of 5000 times 1000000 ticks is 5000000000 and would
    // overflow 32 bits. Such a step is refused below, as is a tick of zero.
    const int64_t step =
        static_cast<int64_t>(GetTickForProductPrice(order.ProdCode, old, up ? 1 : -1)) * ticks;
    if (step <= 0 || step > INT32_MAX)
        return -1;
    order.Price = QuickChangedPrice(old, static_cast<int32_t>(step), up,
                                    GetProductType(order.ProdCode) == kProductTypeSpread);
    return AddReq(kReqChangeOrder, ClientAcc.AccNo, order, old - order.Price, 0, nullptr, 0);
}
