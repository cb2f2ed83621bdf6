// The Advance Order ticket's OCO page as logic: one closing order whose
// limit is the profit target and whose condition values carry the stop
// loss and its limit, so that one cancels the other. For a securities
// product the page closes the account's position and its levels are
// distances, prices or amounts of money from the average price; for other
// products the user picks the side and types prices.
#pragma once

#include "orders/Newordermarket.h"
#include "orders/Neworderstop.h"
#include "orders/Ticketposition.h"

#include <cstdint>
#include <string>

struct TProduct;

// The unit tip of a mode group's item: "(Ticks)", "(Price)", "($Value)",
// empty for no item.
std::string ModeTip(int32_t mode);

// A position's profit target, stop loss and its limit, with the profit or
// loss of closing at each (negative for a loss).
struct TOcoValues {
    char side = 0; // the closing side
    int32_t profit = 0;
    int32_t loss = 0;
    int32_t limit = 0;
    int64_t moneyAtProfit = 0;
    int64_t moneyAtLoss = 0;
    int64_t moneyAtLimit = 0;
};
// kStopValuesDone, kStopNoPosition, or kStopNoValue for no average price, a
// level that is no price or no contract size.
int ComputeOcoValues(const TProduct& product, const TTicketPosition& position, int32_t mode,
                     const std::string& profit, const std::string& loss, const std::string& tolerance,
                     TOcoValues* values);

struct TOcoOrderInput : TClosingOrderInput {
    bool profitEnabled = true;
    std::string profit;
    bool lossEnabled = true;
    std::string loss;
};

// The profit target, the stop loss and the most loss.
using TOcoLabel = TClosingLabel;
TOcoLabel OcoLabel(const TOcoOrderInput& input);

// True when the order may be sent; a refusal or a No was shown.
bool CheckOcoOrder(const TMarketPrompts& prompts, const TOcoOrderInput& input);
// 0 with the account and the order; -1 when it cannot be built.
int BuildOcoOrder(const TOcoOrderInput& input, char (&account)[16], TAccOrder& order);
TTicketSend SendOcoOrder(const TMarketPrompts& prompts, const TOcoOrderInput& input);
