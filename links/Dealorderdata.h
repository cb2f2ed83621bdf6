// The deal-order lists of the manual dealing window: list 1 holds the orders
// waiting for a dealer's hand, as the trade server's order list pushes (3138)
// state them, and the window shows it; list 3 holds the deals sent, whose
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
// Applies one order list push to list 1: a begin mark empties it first;
// action 1 inserts, 2 replaces (or inserts), 3 deletes the order of the
// account by its number.
void UpdateDealOrder(uint8_t action, bool begin, const char* account, const TAccOrder& order);
// The server answered the deal of {account, order number}: its record in
// list 3 gets status kDealReplied. The list result (-4 when absent). The
// reply's code and text are not kept.
int SetDealOrderStatus(const char* account, int32_t orderNo, int32_t code, const char* text);
