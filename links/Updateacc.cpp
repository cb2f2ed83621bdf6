/*
 * Holds each account update to the current account, applies it by key to a list in ClientAcc, and
 * lets price subscriptions, sent orders and listeners follow once the list has accepted it. A new
 * order passes through three functions: RecordSentOrder enters it as pending,
 * OnOrderReplyForAccount gives it the server's copy or drops it, and UpdateAccOrder settles it on
 * insert. The last two may come in either order. MatchCompanyTrade counts trades against the entry
 * until no quantity is left. InitUpdateAcc must have created SentOrderList before an order can be
 * recorded.
 */
#include "links/Updateacc.h"

#include <cstring>

#include "core/Commondata.h"
#include "core/Rights.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"

std::unique_ptr<TSentOrderList> SentOrderList;

namespace {

bool IsOrderCreation(uint8_t requestType)
{
    return requestType == kReqAddOrder || requestType == kReqAddInactive;
}

bool MatchingOn()
{
    return HasRight(Right::SentOrderMatching);
}

// Applies one keyed action to a list; any other action does nothing.
template <class List, class Record, class Key>
int ApplyAction(List& list, uint8_t action, const Key* key, const Record& record)
{
    switch (action) {
    case kActionInsert:
        return list.AddRecord(record);
    case kActionUpdate:
        return list.ReplaceByKey(key, record);
    case kActionDelete:
        return list.DeleteByKey(key);
    // An unknown action returns 0 just as a successful one does, so callers test the action again
    // before they touch a subscription.
    default:
        return 0;
    }
}

void UpdateSentOrders(uint8_t action, const TAccOrder& order, int32_t requestNo)
{
    if (!SentOrderList)
        return;
    if (action == kActionInsert) {
        const TSentOrder entry{order, 0, requestNo};
        if (MatchingOn()) {
            // Stops at the first match, so of several identical pending orders the one sent
            // earliest is settled.
            for (int32_t i = SentOrderList->FindPending(0); i >= 0; i = SentOrderList->FindPending(i + 1)) {
                const TSentOrder& pending = *SentOrderList->At(i);
                // Request numbers decide only when both sides have one: pending 7 never matches
                // insert 8, even for equal orders. If either is 0, the contents are compared.
                const bool numbered = pending.RequestNo != 0 && requestNo != 0;
                if (numbered ? pending.RequestNo == requestNo : SameSentOrder(pending, order)) {
                    // Fills counted so far are carried over, and request number 0 marks the entry
                    // settled. It has to go through Replace because the order number changes here,
                    // which moves the entry out of the pending index.
                    SentOrderList->Replace(i, TSentOrder{order, pending.FilledQty, 0});
                    return;
                }
            }
        }
        // A reply that came before this insert has already numbered the
        // entry; a second one would show the order twice.
        const int32_t known = order.OrderNo != 0 ? SentOrderList->Find(&order.OrderNo) : -1;
        // Number 0 was not looked up above, since Find would answer it with an unrelated pending
        // entry.
        if (known >= 0)
            SentOrderList->AtForUpdate(known)->Order = order; // the same number
        else
            SentOrderList->AddRecord(entry);
    } else if (action == kActionUpdate) {
        const int32_t index = SentOrderList->Find(&order.OrderNo);
        if (index >= 0)
            SentOrderList->AtForUpdate(index)->Order = order; // the same number
    } else if (action == kActionDelete) {
        SentOrderList->DeleteByKey(&order.OrderNo);
    }
}

template <class List> void ReleaseProducts(List* list)
{
    if (!list)
        return;
    // Releases once per record, not once per product, to balance the one subscription taken by
    // each insert.
    for (int32_t i = 0; i < list->Count(); ++i)
        ReleasePrice(list->At(i)->ProdCode, kPriceKindFull);
}

} // namespace

void EmptyAccBalances()
{
    if (ClientAcc.AccBalList)
        ClientAcc.AccBalList->ClearList();
}

void EmptyAccPositions()
{
    ReleaseProducts(ClientAcc.AccPosList.get());
    if (ClientAcc.AccPosList)
        ClientAcc.AccPosList->ClearList();
}

// The releases come first because they read the product codes from the records that ClearList
// removes.
void EmptyAccOrders()
{
    ReleaseProducts(ClientAcc.AccOrderList.get());
    if (ClientAcc.AccOrderList)
        ClientAcc.AccOrderList->ClearList();
    if (SentOrderList)
        SentOrderList->ClearList();
}

bool IsCurrentAccount(const char* account)
{
    char padded[16] = {};
    // Zero padding lets the whole field be compared: "ACC1" becomes four characters and twelve
    // zeros. A 16-character account fills the buffer without a terminator, which is why memcmp is
    // used.
    std::memcpy(padded, account, strnlen(account, sizeof(padded)));
    return std::memcmp(padded, ClientAcc.AccNo, sizeof(padded)) == 0;
}

// The auction test looks at the incoming order, not at the recorded entry.
bool SameSentOrder(const TSentOrder& entry, const TAccOrder& order)
{
    return std::memcmp(entry.Order.ProdCode, order.ProdCode, sizeof(order.ProdCode)) == 0 &&
           entry.Order.Qty == order.Qty && entry.Order.BuySell == order.BuySell &&
           (order.OrderType == kOrderTypeAuction || entry.Order.Price == order.Price);
}

int InitUpdateAcc()
{
    SentOrderList = std::make_unique<TSentOrderList>(500, 1);
    return 0;
}

void FreeUpdateAcc()
{
    SentOrderList.reset();
}

// The two Empty calls must precede ClearLists, or the records would be gone before their price
// subscriptions were released.
void ClearAccountLists()
{
    EmptyAccPositions();
    EmptyAccOrders();
    ClientAcc.ClearLists();
}

int UpdateAccInfo(const char* account, const TAccInfo& info)
{
    if (!ClientAcc.AccInfoList || !IsCurrentAccount(account))
        return -1;
    return ClientAcc.AccInfoList->Replace(0, &info);
}

int UpdateAccBal(uint8_t action, const char* account, const TAccBal& balance)
{
    if (!ClientAcc.AccBalList || !IsCurrentAccount(account))
        return -1;
    return ApplyAction(*ClientAcc.AccBalList, action, balance.Ccy, balance);
}

int UpdateAccPos(uint8_t action, const char* account, const TAccPos& position)
{
    if (!ClientAcc.AccPosList || !IsCurrentAccount(account))
        return -1;
    // The subscription follows the list's result, so a refused insert takes none and a failed
    // delete gives none back.
    const int result = ApplyAction(*ClientAcc.AccPosList, action, position.ProdCode, position);
    if (result == 0 && action == kActionInsert)
        SubscribePrice(position.ProdCode, kPriceKindFull);
    else if (result == 0 && action == kActionDelete)
        ReleasePrice(position.ProdCode, kPriceKindFull);
    return result;
}

int UpdateAccOrder(int32_t requestNo, uint8_t action, const char* account, const TAccOrder& order)
{
    if (!ClientAcc.AccOrderList || !IsCurrentAccount(account))
        return -1;
    // Works on a copy so that the account list, the sent entry and the listeners all get the order
    // with its product name filled in.
    TAccOrder named = order;
    if (action == kActionInsert || action == kActionUpdate)
        FillOrderProductName(named);
    const int result = ApplyAction(*ClientAcc.AccOrderList, action, &named.OrderNo, named);
    // A refused action ends here, leaving sent orders, subscriptions and listeners untouched.
    if (result != 0)
        return result;
    UpdateSentOrders(action, named, requestNo);
    if (action == kActionInsert)
        SubscribePrice(named.ProdCode, kPriceKindFull);
    else if (action == kActionDelete)
        ReleasePrice(named.ProdCode, kPriceKindFull);
    // An insert is not reported as traded, whatever its status. For updates and deletes the trade
    // is told before the change.
    if ((action == kActionUpdate || action == kActionDelete) &&
        (named.Status == kOrderStatusPartTraded || named.Status == kOrderStatusTraded))
        UpdateAccHost->OrderTraded(account, named);
    UpdateAccHost->OrderChanged(action, named);
    return result;
}

int OnOrderReplyForAccount(int32_t requestNo, uint8_t requestType, const char* account,
                           const TAccOrder& order, int32_t returnCode)
{
    if (!IsCurrentAccount(account))
        return -1;
    if (!SentOrderList || !IsOrderCreation(requestType) || !MatchingOn())
        return 0;
    // With request numbers on both sides the number alone picks the entry. Without them only a
    // rejection is matched by contents; an accepted order stays pending until its insert arrives.
    for (int32_t i = SentOrderList->FindPending(0); i >= 0; i = SentOrderList->FindPending(i + 1)) {
        const TSentOrder& pending = *SentOrderList->At(i);
        if (requestNo != 0 && pending.RequestNo != 0) {
            if (pending.RequestNo != requestNo)
                continue;
            if (returnCode == 0) {
                // Copying the pending entry keeps its request number and filled quantity while the
                // server's order replaces the sent one.
                TSentOrder replied = pending;
                replied.Order = order;
                FillOrderProductName(replied.Order);
                SentOrderList->Replace(i, replied);
            } else {
                SentOrderList->Delete(i);
            }
            return 0;
        }
        if (returnCode != 0 && SameSentOrder(pending, order)) {
            SentOrderList->Delete(i);
            return 0;
        }
    }
    return 0;
}

int RecordSentOrder(int32_t requestNo, uint8_t requestType, const TAccOrder& order)
{
    if (!SentOrderList)
        return -1;
    if (!MatchingOn() || !IsOrderCreation(requestType))
        return 0;
    TSentOrder entry{order, 0, requestNo};
    FillOrderProductName(entry.Order);
    return SentOrderList->AddRecord(entry);
}

// Returns -1 when no sent order has the trade's exchange number, and 0 once one is found, even if
// its side differs and nothing is counted.
int MatchCompanyTrade(const TAccOrder& trade)
{
    if (!SentOrderList)
        return -1;
    for (int32_t i = 0; i < SentOrderList->Count(); ++i) {
        TSentOrder entry = *SentOrderList->At(i);
        if (entry.Order.ExtOrderNo != trade.ExtOrderNo)
            continue;
        if (entry.Order.BuySell != trade.BuySell)
            return 0;
        entry.FilledQty += trade.Qty;
        // Only fills beyond TradedQty reduce Qty, so a trade the server's order already includes
        // is not subtracted twice. With Qty 1000 and TradedQty 0, a trade of 300 gives 700 and
        // 300. Had an update already set TradedQty to 300, the same trade would change neither.
        if (entry.Order.TradedQty < entry.FilledQty) {
            const int32_t newlyFilled = entry.FilledQty - entry.Order.TradedQty;
            entry.Order.TradedQty = entry.FilledQty;
            entry.Order.Qty -= newlyFilled;
        }
        if (entry.Order.Qty <= 0)
            SentOrderList->Delete(i);
        else
            SentOrderList->Replace(i, entry);
        return 0;
    }
    return -1;
}

int FillSentOrderProductNames(bool all, const char* code)
{
    if (!SentOrderList)
        return 0;
    int misses = 0;
    for (int32_t i = 0; i < SentOrderList->Count(); ++i) {
        TSentOrder* entry = SentOrderList->At(i);
        // The code is not read when all is set.
        if (!all && std::strncmp(entry->Order.ProdCode, code, sizeof(entry->Order.ProdCode)) != 0)
            continue;
        if (FillOrderProductName(SentOrderList->AtForUpdate(i)->Order) != 0)
            --misses;
    }
    return misses;
}
