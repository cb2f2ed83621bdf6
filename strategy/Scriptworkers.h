// The order workers of the script functions and of trading from the chart:
// place an order of the current account, and delete, activate, inactivate,
// re-price or find the orders that match an order number, a product and a
// reference. An empty product or reference matches every order. Every
// worker answers kScriptNoValue when the account has no order list or when
// nothing selects the orders.
#pragma once

#include <cstdint>

struct TAccOrder;

// AddReq's result, or kScriptNoValue for an order that cannot be built.
int32_t PlaceOrder(const char* prodCode, char side, double price, int32_t qty, const char* ref,
                   bool inactive);
int32_t DeleteOrderByNo(int32_t orderNo);
// The number of delete requests queued.
int32_t DeleteOrderByRef(const char* prodCode, const char* ref);
// As DeleteOrderByRef, with an order number > 0 selecting instead of the reference.
int32_t DeleteOrdersBy(int32_t orderNo, const char* prodCode, const char* ref);
// The number of requests queued.
int32_t ActivateOrdersBy(int32_t orderNo, const char* prodCode, const char* ref);
int32_t InactivateOrdersBy(const char* prodCode, const char* ref);
// 1 when a change was queued, 0 when none was, -1 when a check refused it.
int32_t ChangeOrdersPriceBy(int32_t orderNo, const char* prodCode, const char* ref, double price);
// The number of matching working orders; the last one is copied out.
int32_t FindOrderBy(int32_t orderNo, const char* prodCode, const char* ref, TAccOrder& order);
// The scaled price of the first matching working order as a double; 0 when none.
double GetOrderValueBy(int32_t orderNo, const char* prodCode, const char* ref);
int32_t DeleteAllOrder();
