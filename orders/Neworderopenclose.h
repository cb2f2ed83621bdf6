// The Advance Order ticket's open/close page as logic: one request that
// opens a position and carries the exit that is to close it (a profit and
// loss pair, a stop with optional trailing, or a profit stop, in points from
// the open price or as prices), with an optional trigger on the opening
// order and an optional time to close. The trade server carries it out.
#pragma once

#include "core/Datevalue.h"
#include "orders/Combochange.h"
#include "orders/Newordersend.h"

#include <cstdint>
#include <ctime>
#include <string>

struct TProduct;

struct TOpenCloseInput {
    std::string accNo;
    std::string typedCode;
    std::string curProdCode;
    int32_t closeType = ccOcoPoints; // -1: none chosen
    bool openPriceEnabled = true;
    std::string openPrice;
    bool marketEnabled = false; // "Mkt" ticked: the hit price with `marketTicks`
    std::string marketTicks;
    std::string qty;
    bool triggerOn = false;   // the trigger box enabled and ticked
    int32_t triggerIndex = 0; // 0 up, 1 down, -1 none
    std::string triggerPrice;
    int32_t sideIndex = -1; // the price-type exits' side: 0 Buy, 1 Sell
    bool profitEnabled = true;
    std::string profit;
    bool lossEnabled = true;
    std::string loss;
    bool lossTolEnabled = true;
    std::string lossTol;
    bool stopLossEnabled = false;
    std::string stopLoss;
    bool stopLossTolEnabled = false;
    std::string stopLossTol;
    bool trailEnabled = false; // the trailing box ticked and its edit enabled
    std::string trailStep;
    bool closeTimeOn = false;
    TDateValue closeDate;
    TTimeValue closeTime;
    bool inactive = false;
    bool tPlus1 = false;
};

// True when the order may be built; a refusal or a No was shown.
bool CheckOpenCloseOrder(const TCheckPrompt& prompt, const TOpenCloseInput& input);

enum : int { kOpenCloseBuilt = 0, kOpenCloseNoProduct = -1, kOpenCloseNoMarketPrice = -2 };
// The account, the order and its request type (10 when added inactive).
int BuildOpenCloseOrder(const TOpenCloseInput& input, char side, char (&account)[16], TAccOrder& order,
                        uint8_t* requestType);

// Asks before an order whose trigger the last price has already reached;
// false when the product is unknown or the user declines. `reached` tells
// whether the question was due.
bool ConfirmImmediateTrigger(const TAccOrder& order, bool* reached);

TTicketSend SendOpenCloseOrder(const TCheckPrompt& prompt, const TOpenCloseInput& input, char side);
