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

int SetDealOrderStatus(const char* account, int32_t orderNo, int32_t /*code*/, const char* /*text*/)
{
    TDealOrderList* replies = DealOrderList(3);
    if (!replies)
        return -1;
    TDealOrderKey key{};
    std::strncpy(key.AccNo, account, sizeof key.AccNo);
    key.OrderNo = orderNo;
    TDealOrder record{};
    if (const int result = replies->GetByKey(&key, record); result != 0)
        return result;
    record.Status = kDealReplied;
    return replies->ReplaceByKey(&key, record);
}
