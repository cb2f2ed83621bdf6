/*
 * Keeps three keyed lists of deal orders, created and freed as a set and reached by a one-based
 * index. Order pushes change list 1, and deal replies change the status byte in list 3. Before
 * InitDealOrderData and after FreeDealOrderData, DealOrderList yields null; UpdateDealOrder then
 * returns without effect and SetDealOrderStatus returns -1.
 */
#include "links/Dealorderdata.h"

#include <cstring>
#include <memory>

namespace {

std::unique_ptr<TDealOrderList> gDealOrderLists[3];

} // namespace

TDealOrderList* DealOrderList(int index)
{
    return index >= 1 && index <= 3 ? gDealOrderLists[index - 1].get() : nullptr;
}

int InitDealOrderData()
{
    for (auto& list : gDealOrderLists)
        list = std::make_unique<TDealOrderList>(kDealOrderListCapacity, 0);
    return 0;
}

void FreeDealOrderData()
{
    for (int i = 2; i >= 0; --i)
        gDealOrderLists[i].reset();
}

void ClearDealOrders()
{
    for (auto& list : gDealOrderLists)
        if (list)
            list->Clear();
}

void UpdateDealOrder(uint8_t action, bool begin, const char* account, const TAccOrder& order)
{
    TDealOrderList* list = DealOrderList(1);
    if (!list)
        return;
    if (begin)
        list->Clear();
    TDealOrder record{};
    std::strncpy(record.AccNo, account, sizeof record.AccNo);
    record.OrderNo = order.OrderNo;
    record.Order = order;
    // The record starts with the same 16 account bytes and 4-byte order number as TDealOrderKey,
    // so its own head serves as the key.
    const auto* key = reinterpret_cast<const TDealOrderKey*>(&record);
    switch (action) {
    case 1:
        // A repeated key is the same order again: the later state stands.
        if (list->AddRecord(record) != 0)
            (void)list->ReplaceByKey(key, record);
        break;
    case 2:
        if (list->ReplaceByKey(key, record) != 0)
            (void)list->AddRecord(record); // a full list keeps what it has
        break;
    case 3:
        (void)list->DeleteByKey(key);
        break;
    default:
        break;
    }
}

int SetDealOrderStatus(const char* account, int32_t orderNo, int32_t /*code*/, const char* /*text*/)
{
    TDealOrderList* replies = DealOrderList(3);
    if (!replies)
        return -1;
    TDealOrderKey key{};
    std::strncpy(key.AccNo, account, sizeof key.AccNo);
    key.OrderNo = orderNo;
    TDealOrder record{};
    // The stored record is fetched first because ReplaceByKey takes a whole record; only the
    // status byte is to change.
    if (const int result = replies->GetByKey(&key, record); result != 0)
        return result;
    record.Status = kDealReplied;
    return replies->ReplaceByKey(&key, record);
}
