// Stored orders: complete order tickets the terminal keeps for the user and
// sends only when asked (by a short-cut key or a row button of the stored
// orders window). This unit is the store: the record, the one global list,
// the numbering, the price subscriptions of the stored products, and the
// persistence under the current user's settings key.
//
// The list belongs to the logged-in user: it is emptied (and its
// subscriptions released) at logout and before a new login, so one user's
// stored orders never reach another user's settings. GUI thread only.
#pragma once

#include "core/Keylist.h"
#include "links/Clientacc.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The ticket in `Order` is kept exactly as it will be sent, except for the
// reference level of a trailing stop, which is filled in at sending.
struct TStoreOrder {
    TAccOrder Order;
    int32_t StoredOrderNo;   // the key; unique, from 1 upwards
    int32_t PriceOffset;     // ticks added to the followed price for the order price
    int32_t StopPriceOffset; // ticks added to the followed price for the stop, trigger or OCO level
    uint8_t Active;          // 1: added as an inactive order; 0: works at once
    char ShortCut;           // '0'-'9' or 'A'-'Z'; 0 without one
    char Reserved[2];
    uint32_t PriceFollow; // kFollow*
    int32_t TickSize;     // the product's tick when the order was defined or last changed
};
static_assert(sizeof(TStoreOrder) == 264);
static_assert(offsetof(TStoreOrder, StoredOrderNo) == 240);

enum : uint32_t { kFollowManual = 0, kFollowAsk = 1, kFollowBid = 2, kFollowLast = 3 };

constexpr int32_t kStoreOrderCapacity = 500;

using TStoreOrderList = __TSingleKeyList<TStoreOrder, 264, int32_t, 4, 240, kKeyUnique, 1>;

// The stored orders of the logged-in user: the one list from StoreOrderInit
// to StoreOrderFree, its price subscriptions and the user it belongs to.
// One store exists per program; the windows reach it through their owner.
class TStoreOrderStore {
  public:
    TStoreOrderStore() = default;
    ~TStoreOrderStore();
    TStoreOrderStore(const TStoreOrderStore&) = delete;
    TStoreOrderStore& operator=(const TStoreOrderStore&) = delete;

    // The list; null before StoreOrderInit and after StoreOrderFree.
    TStoreOrderList* StoreOrderList() { return list_.get(); }

    void StoreOrderInit();
    // Drops the list and the subscriptions it holds; nothing is written.
    void StoreOrderFree();
    // Empties the list and releases its subscriptions; the list then belongs
    // to no user until the next load.
    void ClearStoreOrders();
    // Logout and a new login: the list is saved for the user it was loaded
    // for (while that user's key is still the current one), then emptied.
    void EndStoreOrderSession();

    // Appends the current user's stored orders from the settings. Each sound
    // record goes to the end; a record whose number is taken, that has no
    // product or number, or that finds the list full is skipped alone.
    // Nothing happens without a user key or without the "StoreOrder" section.
    void LoadStoreOrders();
    // Replaces the "StoreOrder" section of the current user's key with the
    // list, only when the list was loaded for that user: a list of another
    // user, or one never loaded, is not written. False when the settings
    // could not be written.
    bool SaveStoreOrders();

    // One price subscription per stored order's product while the stored
    // orders window is open; an order added meanwhile takes its own. Release
    // drops exactly the subscriptions taken.
    void SubscribeStoreOrders();
    void ReleaseStoreOrders();

    // The highest number in the list plus one; 1 for an empty or missing list.
    int32_t NewStoredOrderNo();
    // Appends a record (its number must be new); kListOk, kListFull or
    // kListDuplicate. Takes the product's subscription while subscribed.
    int AddStoreOrder(const TStoreOrder& order);

  private:
    void Subscribe(const char* code);

    std::unique_ptr<TStoreOrderList> list_;
    std::vector<std::array<char, 16>> subscribed_;
    bool following_ = false;
    // The settings user whose stored orders the list holds; "" until a load.
    std::string owner_;
};
