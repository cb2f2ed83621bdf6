// The order list's actions that go straight to the order request queue:
// activate and inactivate one order (or its split group), the same on every
// order of the account, the bulk action by product and side, the change to
// the market price and the quick price change by ticks. Change and delete of
// one order go through the change forms (orders/ui).
#pragma once

#include "links/Clientacc.h"

#include <cstdint>

// The first record of the sent-order list with this order number (the
// first pending one for 0): 0, or -1 when none matches or no list exists.
int FindOrder(int32_t orderNo, TAccOrder& order);

// Request type 8 (activate) or 9 (inactivate) after the confirmation and the
// split question: 0 when queued, -1 when stopped or not found.
int ActivateOrInactivateOrderNo(uint8_t requestType, int32_t orderNo);
// Request type 11, 12 or 13 on an all-zero order after the confirmation;
// nothing on an empty list.
int ActOnAllOrders(uint8_t requestType);
// Every numbered order of the product (all with an empty code) and the side
// (both when bothSides), without confirmation. The number queued.
int32_t BulkOrderAction(uint8_t requestType, const char* productCode, char side, bool bothSides);
// The order's price moved to the market's hit price of its side, after the
// confirmation. -1 without a usable price or on No.
int ChangeToMarket(int32_t orderNo);
// Whether the quick change may act on the order (condition type 0).
bool QuickChangeAllowedFor(const TAccOrder& order);
// Whether the quick change buttons offer themselves for the order: a
// working, inactive or part-traded order without a condition.
bool QuickChangeButtonsFor(const TAccOrder& order);
// The change by `ticks` ticks up or down: the queue's result, or -1 when the
// right is off, the ticks are not positive or the order does not qualify.
int QuickChangePrice(int32_t orderNo, bool up, int32_t ticks);
