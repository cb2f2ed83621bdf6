// Price alerts: an alert watches one figure of one product's live quote (the
// last price, the best bid, the best ask or the last trade's quantity)
// against an upper level, a lower level or both. While it runs, every main
// poll step compares; on a hit the alert shows its message, activates up to
// five linked inactive orders of the current account, or both, and moves
// from the active list to the triggered list.
//
// Both lists exist from PriceAlertInit to PriceAlertFree but hold alerts only
// while the price alert window is open: the window loads them from the
// user's settings (all stopped) and saves and drops them when it closes.
// Every alert in either list holds one reference on its product's price
// subscription; whoever takes an alert out of a list releases it.
// Everything runs on the GUI thread.
#pragma once

#include "base/seam/Seam.h"
#include "core/Keylist.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct TProduct;

constexpr int32_t kPriceAlertCapacity = 100;
constexpr int32_t kAlertLinkedOrders = 5;

// The figure an alert watches.
enum : int8_t { kAlertSideLast = 0, kAlertSideBid = 1, kAlertSideAsk = 2, kAlertSideLastQty = 3 };
// What a hit does.
enum : int8_t { kAlertActionPopup = 0, kAlertActionActivate = 1, kAlertActionPopupAndActivate = 2 };

// One alert. Levels and AlertPrice are scaled by 10^decimals of the product
// for every kind alike (a quantity level too); a level of 0 is not set.
struct TPriceAlertData {
    int32_t No;        // the list key
    char ProdCode[16]; // zero-padded, not terminated when full
    int32_t UpLevel;
    int32_t DownLevel;
    int8_t AlertSide;
    int8_t AlertAction;
    uint8_t AlertStatus; // 1 once triggered
    uint8_t Pad0;
    int32_t LinkOrder[kAlertLinkedOrders]; // -1: empty; the used places come first
    int32_t DecInPrice;                    // the product's decimals and tick value when defined
    int32_t TickSize;
    uint8_t Running;
    uint8_t Pad1[3];
    int32_t AlertTime; // moment of the hit, seconds since the epoch
    int32_t AlertPrice;
};
static_assert(sizeof(TPriceAlertData) == 72 && offsetof(TPriceAlertData, No) == 0);

using TPriceAlertList = __TSingleKeyList<TPriceAlertData, 72, int32_t, 4, 0, kKeyUnique, 1>;

// The alert lists and their numbering: the program's installation owns
// them; a test that installs nothing works on the seam's own.
class TPriceAlertStore {
  public:
    virtual ~TPriceAlertStore() = default;
    std::unique_ptr<TPriceAlertList> active;
    std::unique_ptr<TPriceAlertList> triggered;
    int32_t nextNo = 1;       // gives new alerts and every node read its number
    bool passRunning = false; // a pass may wait for the user; the next one then waits
};
inline qm::Seam<TPriceAlertStore> PriceAlertStore{"PriceAlertStore", qm::SeamNeed::Optional};

// The active alerts (stopped and running) and the triggered ones; null
// before PriceAlertInit and after PriceAlertFree.
inline TPriceAlertList* PriceAlertList()
{
    return PriceAlertStore->active.get();
}
inline TPriceAlertList* PriceAlertedList()
{
    return PriceAlertStore->triggered.get();
}

// What the alerts need of the windows. By default nothing is played and no
// window is open.
class TPriceAlertHost {
  public:
    virtual ~TPriceAlertHost() = default;
    // The new-approval sound, when the user has it on.
    virtual void PlayHitSound() {}
    // The price alert window, when open, reloads both its grids.
    virtual void ReloadAlertWindow() {}
};
inline qm::Seam<TPriceAlertHost> PriceAlertHost{"PriceAlertHost"};

// 0, or -1 when a list cannot be made.
int PriceAlertInit();
void PriceAlertFree();
// One check pass over the running alerts.
void PriceAlertPoll();

// Adds a new alert (number -1: the next of the counter) or replaces the one
// with that number; levels are real prices (0: none), converted with the
// product's decimals. -1 when the lists are missing or a new alert finds the
// active list full; else 0. The caller's price subscription on the product
// becomes the alert's own.
int AddPriceAlert(int32_t no, const char* code, double upLevel, double downLevel, int8_t side, int8_t action,
                  const int32_t (&linkOrders)[kAlertLinkedOrders], int32_t decimals, int32_t tick,
                  uint8_t running);

// Asks the trade server to activate the order when it is an inactive order
// of the current account.
void ActivateOrderByNo(int32_t orderNo);

// True, after telling the user to stop them, while any active alert runs.
bool WarnActiveAlerts();
bool AnyAlertRunning();

// The figure of `product` that the kind names; false for another kind.
bool AlertFigure(const TProduct& product, int8_t side, int32_t& figure);

// Takes an alert out of a list, releasing its product's subscription: 0, or
// -1 when no alert has the number.
int RemovePriceAlert(TPriceAlertList& list, int32_t no);
// Empties a list, releasing every alert's subscription.
void RemoveAllPriceAlerts(TPriceAlertList& list);

// The user's settings: both lists, in the sections "PriceAlert" and
// "PriceAlertedList". Loading empties the active list first, appends to the
// triggered list and leaves every alert stopped.
void SavePriceAlerts();
void LoadPriceAlerts();
// The window's close: saves both lists, empties them and starts the
// numbering from 1 again.
void ClosePriceAlerts();

namespace qm::testing {
int32_t NextPriceAlertNo();
} // namespace qm::testing
