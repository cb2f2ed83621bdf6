// The order line of the trading panel beside chart window 3: which of its
// controls the user can use for the product, the tab, the order kind and
// the user's rights, and the price of its quick tab's hit and join buttons.
#pragma once

#include "core/Textids.h"
#include "orders/Orderbuild.h"

#include <cstdint>
#include <string>

struct TProduct;

// What the order line's controls hold, and the rights they depend on.
struct TSiniOrderState {
    bool product = false; // the product box is not empty
    bool normalTab = false;
    bool auction = false;
    bool market = false;
    bool stop = false;
    int32_t validity = 0;  // item of the validity list
    int32_t stopIndex = 0; // item of the stop list; 3 is a stop market
    bool productLocked = false;
    char selSide = 0; // 'B' or 'S' while a side is chosen, else 0
    // The user's rights.
    bool stopMarketRight = false;   // stop market orders (and stops with GTC or a date)
    bool marketOrderRight = false;  // market orders (or the stop market right)
    bool accountPanelRight = false; // typing another account
    bool tPlus1Right = false;
    bool futuresMode = false;
};

struct TSiniOrderControls {
    // The stop tick after the validity: FaK and FoK untick it. Without it
    // the stop list goes back to its first item and the stop box is emptied.
    bool stop = false;
    bool lockId = false;
    bool productReadOnly = false;
    bool qtyAndSides = false; // the quantity, Buy, Sell and the general panel
    bool validity = false;
    bool specDate = false; // the date picker enabled
    bool specDateShown = false;
    bool stopTick = false;
    bool auction = false;
    bool auctionShown = false;
    bool market = false;
    bool marketShown = false;
    bool price = false;
    bool stopList = false; // with the stop box, its spinner and label
    // The text the price box shows instead of a price: "AO", "Market", or none.
    TextId priceText = txt::NoText;
    bool accountPanel = false;
    bool tPlus1Shown = false;
    bool reverseShown = false;
    bool inactiveShown = false;
    // A chosen side hides the other side's button; its place tells how to
    // leave the side.
    bool buyShown = false;
    bool sellShown = false;
    bool escBuyShown = false;
    bool escSellShown = false;
};
TSiniOrderControls SiniOrderControlsFor(const TSiniOrderState& state);

// The hit (kind kMarketHit) or join (kMarketJoin) price of `side` with the
// tick count typed in its box; false when the text is no whole number or
// the book side it starts from is empty.
bool SiniHitJoinPrice(const TProduct& product, char side, int32_t kind, const std::string& ticksText,
                      int32_t* price);

// What the normal tab holds for a send.
struct TSiniOrderInput {
    std::string accNo; // the account box
    std::string prodCode;
    bool validityEnabled = false;
    int32_t validity = 0;
    time_t specDate = 0; // local midnight of the picked date
    TFieldText price;
    std::string qty;
    bool auction = false;
    bool market = false; // shown and ticked
    bool stop = false;
    int32_t stopIndex = 0;
    std::string stopPrice;
    bool tPlus1 = false; // shown and ticked
    bool inactive = false;
};

// The normal tab's checks in their order, each refusal or question in a box
// of the prompt's caption; true when the order may be built.
bool CheckSiniOrderInputs(const TCheckPrompt& prompt, const TSiniOrderInput& input);
// The normal tab as the order builder reads it: a plain order of the entry
// forms (no reference), with its auction, market and stop choices.
TOrderEntryValues SiniEntryValues(const TSiniOrderInput& input);
