// Quote requests of other participants, as the trade server (3168) and the
// information server (4115) pass them on: the last 100 in arrival order, for
// the market-maker order window.
#pragma once

#include <cstdint>

#include "core/Keylist.h"

struct TQuoteReqData {
    int32_t Time;      // when it was stored
    int32_t Qty;       // 0: any quantity
    char ProdCode[16]; // not terminated when full
    char BuySell;      // 'B' bid, 'S' ask, 0 both
    char Reserved[3];
};
static_assert(sizeof(TQuoteReqData) == 28);

// Keyed on the whole record, repeats allowed: records stay in arrival order.
using TQuoteReqList = __TSingleKeyList<TQuoteReqData, 28, TQuoteReqData, 28, 0, kKeyCompareBytes, 1>;
constexpr int32_t kQuoteReqCapacity = 100;

// Null before InitQuoteReqData.
TQuoteReqList* QuoteReqList();

// -1 when the list could not be made.
int InitQuoteReqData();
void FreeQuoteReqData();
// Stores a request stamped `now`; a full list drops its oldest first. -1 without the list.
int AddQuoteRequest(const char* product, int32_t qty, char side, int32_t now);
// As above, stamped with the current time.
int AddQuoteRequest(const char* product, int32_t qty, char side);
