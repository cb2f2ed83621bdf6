// The inland order ticket's own rules beside the shared order fields: the
// open/close choice with the code and default reference a closing order
// carries, which controls the ticket offers in which state, the default
// quantity and price of a close, and the check, build and send of a closing
// order. Nothing here touches a control.
#pragma once

#include "orders/Orderbuild.h"

#include <cstdint>
#include <optional>
#include <string>

// The four radios of the ticket, in their order on the form.
enum class TOpenClose { Open, Close, CloseYesterday, CloseToday };

// 584 of the order: 'O' open, 'C' close, '4' yesterday's position, '3' today's.
char OpenCloseCode(TOpenClose choice);
// The reference of a closing order the user typed none for; "" for Open.
const char* CloseReference(TOpenClose choice);

// What the ticket's control states depend on.
struct TInlandState {
    bool product = false; // the product text is not empty
    int32_t condition = ocNormal;
    int32_t conditionCount = 0; // items of the condition list
    int32_t validity = 0;       // index of the validity list, 0 = Today
    bool auction = false;       // AO checked
    bool market = false;        // Market checked
    bool open = true;           // the Open radio is chosen
    bool accountText = false;   // the account box is not empty
    bool anyAccount = false;    // the user handles other clients' accounts
    bool accountList = false;   // the user picks from the client account list
    bool accessedAsAE = false;  // the account came with the AE access flag
    bool marketOrders = false;  // the user may send market orders
    bool tPlus1 = false;        // the user may send T+1 orders
};

struct TInlandControls {
    bool lockAccountEnabled = false;
    bool lockAccountVisible = false;
    bool accountPanelEnabled = false;
    bool conditionVisible = false;
    bool fieldsEnabled = false; // quantity, Max, reference, Buy and Sell
    bool generalPanel = false;
    bool bookTradePanel = false;
    bool stockTradePanel = false;
    bool auctionEnabled = false;
    bool auctionVisible = false;
    bool marketEnabled = false;
    bool marketVisible = false;
    bool inactiveEnabled = false;
    bool inactiveVisible = false;
    bool brokerIdsEnabled = false;
    bool priceEnabled = false;
    bool specDateVisible = false;
    bool tPlus1Visible = false;
};

TInlandControls InlandControlStates(const TInlandState& state);

// The quantity and price a close radio fills in for the current account's
// position in `code`: no value when there is no position list or the
// product is unknown; quantity "0" without a position record, "1" with a
// net position. The price (only asked for when `priceEmpty`) is the
// default order price of the net side, empty when there is none.
struct TCloseDefaults {
    std::string qty;
    std::optional<std::string> price;
};
std::optional<TCloseDefaults> CloseDefaults(const char* code, bool priceEmpty);

// The market price a closing order takes with the Market box: the best ask
// for a buy, the best bid for a sell, the second level when the first holds
// the auction mark, moved by `toleranceTicks` ticks against the user; a
// sell that would fall to 0 or below takes the bid itself. 0 when the
// product is unknown.
int32_t MarketPriceWithTolerance(const char* code, char side, int32_t toleranceTicks);

// What a closing order is built from beside the shared entry values.
struct TCloseEntry {
    TOrderEntryValues values; // account, product, price, quantity, reference, validity
    TOpenClose choice = TOpenClose::Close;
    bool marketPrice = false; // the Market box is visible and checked
};

// The closing order's checks: a current account (700), a known product
// (702), a price unless the market price is used (705 and the deviation
// questions), the quantity and a position record to close (962).
bool CheckCloseOrder(const TCheckPrompt& prompt, const TCloseEntry& entry);
// 0 with the order filled; -1 when the product is not in the store. Logs
// the open/close code it carries.
int BuildCloseOrder(const TCloseEntry& entry, char side, TAccOrder& order);

// The whole send of the ticket: an opening order through the shared entry
// checks with 584 'O', a closing one through the close checks. Manual
// trades go out at once as trade actions; a request the queue or the link
// refuses is told once and counts as not sent.
TSendResult SendInlandOrder(const TCheckPrompt& prompt, const TConditionTable& table,
                            const TCloseEntry& entry, char side);
