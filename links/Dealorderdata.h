// The deal-order lists of the manual dealing window: the window fills list 1
// with the orders it deals and shows them; list 3 holds the deals sent, whose
// replies (3139) mark them done.
#pragma once

#include <cstdint>

#include "core/Keylist.h"
#include "links/Clientacc.h"

struct TDealOrderKey {
    char AccNo[16];
    int32_t OrderNo;
};
static_assert(sizeof(TDealOrderKey) == 20);

struct TDealOrder {
    char AccNo[16];
    int32_t OrderNo; // with the account, the key
    uint8_t Status;  // kDealReplied once the server answered the deal
    char Reserved[3];
    TAccOrder Order;
};
static_assert(sizeof(TDealOrder) == 264);

constexpr uint8_t kDealReplied = 20;

using TDealOrderList =
    __TSingleKeyList<TDealOrder, 264, TDealOrderKey, 20, 0, kKeyCompareBytes | kKeyUnique, 1>;
constexpr int32_t kDealOrderListCapacity = 1000;

// List 1, 2 or 3; null otherwise or before InitDealOrderData.
TDealOrderList* DealOrderList(int index);

int InitDealOrderData();
void FreeDealOrderData();
// Empties the three lists (logout).
void ClearDealOrders();
// The server answered the deal of {account, order number}: its record in
// list 3 gets status kDealReplied. The list result (-4 when absent). The
// reply's code and text are not kept.
int SetDealOrderStatus(const char* account, int32_t orderNo, int32_t code, const char* text);
