// Turning what the full order entry form holds into an order record, and the
// send sequence behind its Buy and Sell buttons: the checks, the questions,
// the request type and the hand-over to the order request queue.
#pragma once

#include "links/Clientacc.h"
#include "links/Updateacc.h"
#include "orders/Orderfields.h"

#include <cstdint>
#include <ctime>
#include <string>

// The entry form's controls that the checks do not read but the order does.
struct TOrderEntryValues {
    TOrderFieldValues fields;
    bool auction = false; // checked
    bool market = false;  // visible and checked
    bool inactive = false;
    bool tPlus1 = false; // visible and checked
    bool trailStop = false;
    bool stopGtd = false;
    time_t stopGtdDate = 0;  // local midnight
    time_t schedTime = 0;    // local time, minute precision
    std::string visibleQty;  // iceberg
    bool bbMarket = false;   // bull and bear at the market
    int32_t tradeIndex = -1; // manual trade indicator item
    std::string brokerNo;    // manual trade
    std::string shortCode;   // manual trade
};

// The request type of trade bookings and manual trades (orders and inactive
// orders take the queue's own kReqAddOrder and kReqAddInactive).
constexpr uint8_t kReqAddTrade = 21;

// The stop-list item of a stop-market order (offered with its right).
constexpr int32_t kStopMarketItem = 3;

// 0 with the account (16 characters), the order and its inactive flag; -1
// when the product is not in the store, or (the user is told) a
// bull-and-bear market order has no price on the other side or an iceberg's
// visible quantity is not a whole number up to the largest order quantity.
int BuildOrder(const TCheckPrompt& prompt, const TOrderEntryValues& values, char side,
               bool applyMarketTolerance, char (&account)[16], TAccOrder& order, bool* inactive);
// The conditions that need a right of their own to be sent: time to send,
// bull and bear, OCO and iceberg.
bool ConditionAllowed(int32_t code);
// An OCO order: its stop level and the tolerance to its limit on the order's
// side (a buy above, a sell below), the other side cleared. Scaled prices.
void SetOcoValues(TAccOrder& order, int32_t level, int32_t tolerance);
// A Bull & Bear order's levels around its price: the profit on the order's
// side, the loss and its tolerance on the other. Scaled prices, held inside
// the 32-bit range.
void SetBullBearValues(TAccOrder& order, int64_t profit, int64_t loss, int64_t lossTolerance);
// ",,,,<short code>" of a manual trade. The server splits the text at its
// commas and lines, so only the letters and digits of the code go out, at
// most 40 of them.
std::string ManualTradeText(const std::string& shortCode);

enum class TSendResult {
    Refused, // a check or the user stopped it: nothing was sent
    Sent,
    SendFailed, // handed over but the queue or the link refused it (logged)
};

// The shared end of a send of a built order: the cross-trade, condition
// price, confirmation and short-sell checks, then the queue (a manual trade
// goes out at once as a trade action with its text).
TSendResult SendBuiltOrder(const TCheckPrompt& prompt, int32_t condition, const char (&account)[16],
                           TAccOrder& order, bool inactive, const std::string& shortCode);

// The whole send of one side, with the user's condition list.
TSendResult SendEntryOrder(const TCheckPrompt& prompt, const TConditionTable& table,
                           const TOrderEntryValues& values, char side);
