// The Advance Order ticket's normal page as logic: the checks of a typed
// order in their order, the order they build, the send through the request
// queue, and the deletes of the X buttons. The window passes what its
// controls hold; every message names the ticket ("Advance Order").
#pragma once

#include "links/Clientacc.h"
#include "orders/Orderchecks.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TNormalOrderInput {
    std::string accNo;       // the account box
    std::string typedCode;   // the product edit
    std::string curProdCode; // the product of the current tab
    int32_t page = 0;
    std::string price;
    bool priceEnabled = true; // off for auction and market orders
    std::string qty;
    bool validEnabled = true;
    int32_t validIndex = 0; // 0 Today, 1 FaK, 2 FoK, 3 GTC, 4 Date
    time_t specDate = 0;    // local midnight of the Date validity
    bool stopOrder = false;
    int32_t stopIndex = 0; // 0 up trigger, 1 down trigger, -1 none
    std::string stopPrice;
    bool auction = false;
    bool market = false; // the market box visible and checked
    bool inactive = false;
    bool tPlus1 = false; // the T+1 box visible and checked
    std::string reference;
};

// The product of a typed or tab code in the market-data store, or null.
const TProduct* TicketProduct(const std::string& code);

// The prompt every message of the ticket goes through.
TCheckPrompt TicketPrompt();
// The lot limit of the deviation table (lot size x maximum lots, in 64
// bits): above it the user is asked; false on No.
bool ConfirmTicketLotLimit(const TCheckPrompt& prompt, int64_t qty, const TProduct& product, int32_t maxLots,
                           double scale);

// What a ticket's checks weigh a price against: the deviation table's
// limits for the product and the market's buy and sell reference prices.
struct TTicketDeviation {
    double rate = 0;
    double amount = 0;
    int32_t maxLots = 0;
    int32_t buyRef = 0;
    int32_t sellRef = 0;
};
// False when the market has no reference price on either side.
bool TicketDeviationOf(const TProduct& product, TTicketDeviation* deviation);
// The below- and over-deviation questions of a price against the buy and
// sell references; false on No.
bool ConfirmTicketLevel(const TCheckPrompt& prompt, const std::string& label, int32_t price,
                        const TTicketDeviation& deviation, const TProduct& product);

// True when the order may be built; a refusal or a No was shown.
bool CheckNormalOrder(const TCheckPrompt& prompt, const TNormalOrderInput& input, bool checkReference);
// 0 with the account (16 characters), the order and its inactive flag; -1
// when the tab's product is not in the store.
int BuildNormalOrder(const TNormalOrderInput& input, char side, char (&account)[16], TAccOrder& order,
                     bool* inactive);

enum class TTicketSend {
    Refused, // a check or the user stopped it: nothing was sent
    Sent,
    NotQueued, // the request queue refused it; the user was told once
};
// Asks the order confirmation and the short-sell alert, then hands the order
// to the request queue; a refusal of the queue is told once.
TTicketSend QueueTicketOrder(const TCheckPrompt& prompt, uint8_t requestType, const char (&account)[16],
                             TAccOrder& order);
// The cross-trade check (with its right) and the conditional order's
// questions every built ticket order passes; false when one stopped it.
bool TicketOrderCleared(const TCheckPrompt& prompt, const TAccOrder& order);
// The order cleared as above, then queued.
TTicketSend ClearAndQueueTicketOrder(const TCheckPrompt& prompt, uint8_t requestType,
                                     const char (&account)[16], TAccOrder& order);
// Builds a ticket page's order into the account and the order: 0, or -1
// when it cannot be built.
using TTicketOrderBuild = std::function<int(char (&account)[16], TAccOrder& order)>;
// A ticket page's send once its check has run: nothing when it refused,
// else the built order cleared and queued as a new order.
TTicketSend SendCheckedTicketOrder(const TCheckPrompt& prompt, bool checked, const TTicketOrderBuild& build);
// The same for a page whose check and build take its prompts and its input
// alone.
template <class Prompts, class Input>
TTicketSend SendTicketPage(const Prompts& prompts, const TCheckPrompt& popup, const Input& in,
                           bool (*check)(const Prompts&, const Input&),
                           int (*build)(const Input&, char (&)[16], TAccOrder&))
{
    return SendCheckedTicketOrder(
        popup, check(prompts, in),
        [&in, build](char(&account)[16], TAccOrder& order) { return build(in, account, order); });
}
// The account box's text as an order's account: its first 16 characters,
// zero-filled.
void CopyTicketAccount(const std::string& accNo, char (&account)[16]);
// A new order of `product` on `side` for the typed quantity, scaled by the
// product's trade class; the rest of the order is zero.
TAccOrder NewTicketOrder(const TProduct& product, char side, const std::string& qty);
// Checks, builds and hands the order to the request queue.
TTicketSend SendNormalOrder(const TCheckPrompt& prompt, const TNormalOrderInput& input, char side);

// A working or partly traded order: one a delete can still take back.
bool IsTicketWorkingOrder(const TAccOrder& order);
// The current account's net position in a product: its side ('B' long, a
// flat position 'B' too), size and amount; nullopt without a position list or
// a record of the product.
struct TNetPosition {
    char side = 0;
    int64_t qty = 0;
    int64_t amount = 0;
};
std::optional<TNetPosition> CurrentNetPosition(const char* code16);
// The current account's whole position in a product as its record holds it:
// the signed net quantity (negative short), the average price (0 for a flat
// securities position) and the record's profit in money; all 0 without a
// record.
struct TPositionTotals {
    int64_t netQty = 0;
    double avgPrice = 0;
    double totalPL = 0;
};
TPositionTotals CurrentPositionTotals(const TProduct& product);
// Hands each working order of `code` against a position on `netSide` (the
// orders of the other side) to `deleteOrder`, the numbers taken first, since
// a delete may change the list under the walk.
void DeleteOrdersAgainstPosition(const char* code, char netSide,
                                 const std::function<int32_t(const TAccOrder&)>& deleteOrder);
// The current account's orders of `code` that an X button deletes: 'B' buy
// orders, 'S' sell orders, 'A' all (whatever their status, unless
// `workingOnly`), 'L' the last working order in the list.
std::vector<TAccOrder> ProductOrdersToDelete(const char* code, char kind, bool workingOnly = false);
// Asks once (with "OrderConfirm") and queues a delete for each such order;
// the number queued.
int32_t DeleteProductOrders(const TCheckPrompt& prompt, const char* code, char kind,
                            bool workingOnly = false);
