// The working orders of every client account an AE or dealer serves, kept in
// one process-wide keyed list that the trade server fills with its AE order
// pushes (3147): the AE order grids of the AE trade window and of the bulk
// order window draw from it. GUI thread only. The pointer is null before
// AEOrderListInit and after AEOrderListFree; every user tests it first.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Keylist.h"
#include "links/Clientacc.h"

// The identity of one AE order: the owning client account and the order number.
struct TAEOrderKey {
    char AccNo[16]; // zero-padded, not terminated when full
    int32_t OrderNo;
};
static_assert(sizeof(TAEOrderKey) == 20);

struct TAEOrder {
    char AccNo[16];
    int32_t OrderNo;
    char Reserved[4]; // keeps the order copy on an 8-byte boundary
    TAccOrder Order;  // as the trade link decoded it from the push
};
static_assert(sizeof(TAEOrder) == 264 && offsetof(TAEOrder, Order) == 24);

// Unique key, compared as bytes, unsorted (looked up linearly), one viewer.
using TAEOrderList = __TSingleKeyList<TAEOrder, 264, TAEOrderKey, 20, 0, kKeyUnique, 1>;

extern std::unique_ptr<TAEOrderList> AEOrderList;

// The list grows by this many records each time it fills.
constexpr int32_t kAEOrderCapacity = 1000;

int AEOrderListInit();
int AEOrderListFree();
// Empties the list (logout, a new login); the grids see a structure change.
void ClearAEOrders();
// The AE order query (3146): the send result, -1 without a trade link.
int32_t RequestAEOrders();

// Applies one push: action 1 adds, 2 replaces, 3 deletes the order of the
// account. Returns 0, or the list's result that the link logs: -5 for a
// known order added again (the record is kept), -4 for an update or delete
// of an order that is not listed (an update is then added, so the order
// shows), another negative code when the list could not take it. A push
// without an account changes nothing and returns 0.
int32_t OnAEOrderUpdate(uint8_t action, const char* account, const TAccOrder& order);

// A copy of the listed order of the account (16 characters) and number;
// false when none.
bool FindAEOrder(const char* account, int32_t orderNo, TAEOrder& record);
