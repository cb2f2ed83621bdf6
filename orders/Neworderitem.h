// The Advance Order ticket's five product tabs: each tab keeps its product
// and, per page, a working set of values (slot 0) and the sets behind the
// page's function keys, so that switching tabs, pages or keys brings back
// what was typed. These records are what the ticket's settings persist.
#pragma once

#include "core/Keylist.h"

#include <cstdint>
#include <memory>

// The ticket's pages, numbered as the slots' page marks store them.
enum TTicketPage : int32_t {
    kPageNormal = 0,
    kPageMarket = 1,
    kPageStop = 2,
    kPageOco = 3,
    kPageClosePos = 4,
    kPageOpenClose = 5,
};
constexpr int32_t kTicketPageCount = 6;

struct TNormalPageSlot {
    char Name[30];    // the function key's caption
    int8_t NormalBid; // page mark
    int32_t Price;    // scaled by the item's DecInPrice; 0 empty
    int32_t Qty;      // scaled quantity; 0 empty
    int32_t StopPrice;
    int8_t ValidType; // 0 Today, 1 FaK, 2 FoK, 3 GTC, 4 Date
    char StopType;    // 'U' or 'D'
    bool Active;      // added inactive
    bool Auction;
    bool StopOrder;
    int8_t QtyMode; // quantity key: 0 units, 1 money value, 2 lots
    int8_t QtyType; // quantity key: 0 set, 1 add, 2 subtract
    char QtyStr[20];
    bool LockQty;
    bool LockType;
    char Reference[100];
    int32_t SpecTime; // local midnight of the Date validity
};
static_assert(sizeof(TNormalPageSlot) == 180);

struct TMarketPageSlot {
    char Name[30];
    int8_t MarketBid;
    int32_t HitTick;
    int32_t JoinTick;
    int32_t Qty1;
    int8_t ValidTypeMarket;
};
static_assert(sizeof(TMarketPageSlot) == 48);

struct TStopPageSlot {
    char Name[30];
    int8_t StopBid;
    int32_t StopLevel;
    int32_t StopTol;
    int32_t Qty2;
    bool TrailStop;
    int32_t TrailStep;
    int8_t StopMode;      // 0 ticks, 1 price, 2 value
    int8_t BuySellSelect; // -1 none, 0 buy, 1 sell
    int8_t StopMarket;    // 0 stop limit, 1 stop market
    int8_t ValidType;
};
static_assert(sizeof(TStopPageSlot) == 56);

struct TOcoPageSlot {
    char Name[30];
    int8_t OcoBid;
    int32_t ProfitLevel;
    int32_t LossLevel;
    int32_t LossTol;
    int32_t Qty3;
    int8_t OcoMode;
    int8_t BuySellSelect;
};
static_assert(sizeof(TOcoPageSlot) == 52);

struct TOpenClosePage {
    int8_t OpenCloseBid;
    int32_t OpenCloseCondType;
    int32_t OpenPrice;
    int32_t Qty5;
    bool ChkOpenPriceMarketTol;
    int32_t OpenPriceMarketTol;
    int32_t Profit1;
    int32_t Loss1;
    int32_t LossTol1;
    bool ChkStopOrder;
    int8_t StopType1;
    int32_t StopPrice1;
    bool ChkSchedTime;
    int32_t SchedDateTime;
    int32_t StopLoss;
    int32_t StopLossTol;
    int32_t StopTrailStep;
    bool ChkTrailStep;
};
static_assert(sizeof(TOpenClosePage) == 68);

constexpr int32_t kNormalSlots = 11; // working values and keys A to J
constexpr int32_t kMarketSlots = 4;
constexpr int32_t kStopSlots = 7;
constexpr int32_t kOcoSlots = 7;

struct TNewOrderItem {
    char ProdCode[16]; // zero-padded, not terminated when full; "1" to "5" on a fresh tab
    int8_t DecInPrice; // the decimals of every price stored in the item
    TNormalPageSlot Normal[kNormalSlots];
    TMarketPageSlot Market[kMarketSlots];
    TStopPageSlot Stop[kStopSlots];
    TOcoPageSlot Oco[kOcoSlots];
    TOpenClosePage OpenClose;
};
static_assert(sizeof(TNewOrderItem) == 3016);

// Five items in tab order; the key compares as text without case.
using TNewOrderEntryList = __TSingleKeyList<TNewOrderItem, sizeof(TNewOrderItem), char, 16, 0,
                                            kKeyCompareTextNoCase | kKeyUnique, 1>;
constexpr int32_t kTicketTabCount = 5;

// A fresh tab: the key alone, and keys A to J preset to set 1, add 5, 10,
// 50, 100, set 0 and subtract 5, 10, 50, 100.
TNewOrderItem MakeDefaultItem(const char* key);
// The five fresh tabs "1" to "5".
std::unique_ptr<TNewOrderEntryList> CreateTicketItems();
// A tab's key is a placeholder (never subscribed) when it is one digit.
bool IsRealProduct(const char* key);
// The tab after its product was replaced: empty pages with the old tab's
// ten quantity keys.
TNewOrderItem MakeReplacedItem(const TNewOrderItem& old, const char* code);
// The caption of a quantity key: "+5", "-10", "1".
void MakeQtyKeyName(int8_t qtyType, const char* qtyStr, char (&name)[30]);

// The slot a store or load of number k addresses on `page`: the working
// slot 0, a normal key 1 to 10, a market key 12 to 14, a stop key 16 to 21
// or an OCO key 23 to 28; -1 when the page has no such slot (the open/close
// page has one set and answers 0; the close page stores nothing).
int32_t PageSlotIndex(int32_t k, int32_t page);
