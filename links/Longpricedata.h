// The long-price store: the products the long-price server (price slot 2)
// offers, one full order book of up to 250 entries per product, and the
// subscriptions of the long-price windows, which it turns into the two views
// the window shows: the entries one by one, and the entries aggregated by
// price in three quantity bands. At most 10 products are offered and 10
// subscribed at a time; further ones are refused by the full lists.
#pragma once

#include <cstdint>
#include <memory>

#include "links/Pricedata.h"
#include "links/Pricereq.h"

constexpr int32_t kOrderbookEntries = 250;
constexpr int32_t kOrderbookBands = 3;
constexpr int32_t kLongPriceProducts = 10;

struct TOrderbookEntry {
    int32_t Price;
    int32_t Quantity; // positive: a bid, negative: an ask
    uint8_t Marked;
    uint8_t Reserved[3];
};
static_assert(sizeof(TOrderbookEntry) == 12);

struct TOrderbookData {
    char ProductCode[kCodeSize];
    int32_t Count; // 0..250
    uint8_t Decimals;
    uint8_t Reserved[3];
    TOrderbookEntry Entries[kOrderbookEntries];
};
static_assert(sizeof(TOrderbookData) == 3024);

struct TOrderbookViewLevel {
    int32_t Price;
    int32_t Quantity[kOrderbookBands];
    int32_t EntryCount[kOrderbookBands];
    int32_t MarkedQuantity[kOrderbookBands];
};

// A book as the long-price window shows it (the entry-by-entry view uses
// band 0 only and no counts).
struct TOrderbookView {
    char ProductCode[kCodeSize];
    int32_t BidCount;
    int32_t AskCount;
    uint8_t Decimals;
    TOrderbookViewLevel Bid[kOrderbookEntries];
    TOrderbookViewLevel Ask[kOrderbookEntries];
};

using TOrderbookList = __TSingleKeyList<TOrderbookData, 3024, char, 16, 0, kKeyCodeLinear, 10>;

extern std::unique_ptr<TOrderbookList> OrderbookList;
extern std::unique_ptr<TPriceReqList> LongPriceReqList;
extern uint8_t LongPriceListComplete;

// Price slot 2 as the store uses it; null while it does not exist.
void SetLongPriceLink(TPriceLinkPort* link);

int InitLongPriceData();
void FreeLongPriceData();
void PollLongPriceData();

void SubscribeLongPrice(const char* code);
void ReleaseLongPrice(const char* code);
int ClearOrderbook(const char* code);
void ResetLongPriceRequests();
void SendLongPriceRequests();
void DumpLongPriceRequestList();
int32_t LongPriceRefCount(const char* code);

// 0; -1 without the list; the list error for an unknown product.
int BuildOrderbookLevels(const char* code, TOrderbookView& view);
int BuildOrderbook(const char* code, TOrderbookView& view, int32_t limit1, int32_t limit2);

// The long-price server's pushes: the product list (4110) and a book with
// absolute (4103) or base-relative (4114) prices. 0, or -1 when the body
// names no product.
int OnLongPriceProductBody(const uint8_t* body, uint32_t length, uint8_t encoding);
int OnOrderbookBody(const uint8_t* body, uint32_t length, uint8_t encoding, bool relative);
