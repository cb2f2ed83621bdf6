#include "dealer/Aeinfo.h"

#include <cstring>

#include "links/Clicall.h"
#include "links/Clientlog.h"
#include "links/Tcclink.h"

std::unique_ptr<TAEOrderList> AEOrderList;

namespace {

enum : uint8_t { kAEAdd = 1, kAEUpdate = 2, kAEDelete = 3 };

TAEOrderKey KeyOf(const char* account, int32_t orderNo)
{
    TAEOrderKey key{};
    std::memcpy(key.AccNo, account, strnlen(account, sizeof key.AccNo));
    key.OrderNo = orderNo;
    return key;
}

} // namespace

int AEOrderListInit()
{
    // Grows instead of refusing the next order once full: an order that
    // the server pushed and the terminal acknowledged must show.
    AEOrderList = std::make_unique<TAEOrderList>(kAEOrderCapacity, 1);
    return 0;
}

int AEOrderListFree()
{
    AEOrderList.reset();
    return 0;
}

void ClearAEOrders()
{
    if (AEOrderList)
        (void)AEOrderList->ClearList();
}

int32_t RequestAEOrders()
{
    return TccLink ? TccLink->SendAEInfoQuery() : -1;
}

int32_t OnAEOrderUpdate(uint8_t action, const char* account, const TAccOrder& order)
{
    if (!AEOrderList || account[0] == '\0')
        return 0;
    TAEOrder record{};
    const TAEOrderKey key = KeyOf(account, order.OrderNo);
    std::memcpy(record.AccNo, key.AccNo, sizeof record.AccNo);
    record.OrderNo = order.OrderNo;
    record.Order = order;
    switch (action) {
    case kAEAdd: {
        const int32_t result = AEOrderList->AddRecord(record);
        (void)CheckTradeProduct(order.ProdCode);
        return result;
    }
    case kAEUpdate: {
        const int32_t result = AEOrderList->ReplaceByKey(&key, record);
        if (result != kListNotFound)
            return result;
        // An update of an order the list never took (it was full once, or a
        // push was lost) adds it; the link still logs the miss.
        (void)AEOrderList->AddRecord(record);
        (void)CheckTradeProduct(order.ProdCode);
        return result;
    }
    case kAEDelete:
        return AEOrderList->DeleteByKey(&key);
    default:
        return 0;
    }
}

bool FindAEOrder(const char* account, int32_t orderNo, TAEOrder& record)
{
    if (!AEOrderList)
        return false;
    const TAEOrderKey key = KeyOf(account, orderNo);
    return AEOrderList->GetByKey(&key, record) == kListOk;
}
