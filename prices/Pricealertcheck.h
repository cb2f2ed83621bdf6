// What the price alert setting dialog checks before it hands an alert to the
// store: the product, the watched figure, the levels against the market as
// it stands, the action and the linked orders of the current account.
#pragma once

#include "prices/Pricealertdata.h"

#include <cstdint>
#include <string>
#include <vector>

// The dialog's entries as the user left them.
struct TAlertEntry {
    std::string code;   // as typed, normalised
    int32_t side = -1;  // -1: none chosen
    std::string upText; // empty: no level
    std::string downText;
    int32_t action = -1;                                           // -1: none chosen
    int32_t linkOrders[kAlertLinkedOrders] = {-1, -1, -1, -1, -1}; // -1: the place is not ticked
};

// The first refusal of the chain, in the user's language; empty when the
// entry may be added.
std::string CheckAlertEntry(const TAlertEntry& entry);
// Refuses (-1) when the entry fails its check, or the store takes no more
// alerts; else the alert numbered `no` (-1: a new one) is added or replaced.
int SubmitAlertEntry(int32_t no, const TAlertEntry& entry, uint8_t running);

// The inactive orders of the current account on the product, in list order.
std::vector<int32_t> InactiveOrdersOf(const std::string& code);
// A level edit one step up (direction 1) or down (-1): a price tick, or a
// lot for a quantity level.
std::string StepAlertLevel(const std::string& text, int32_t direction, const std::string& code,
                           bool quantity);
// The figure the kind names of the product now, as the dialog shows it; ""
// for a product the market does not know.
std::string AlertFigureText(const std::string& code, int32_t side);
