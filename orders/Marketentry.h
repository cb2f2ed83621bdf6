// The market order ticket: one order another window has prepared (closing
// or reversing a position, or trading at a clicked price), checked and sent
// as one add request. Closing and reversing may go out "at the market": a
// limit at the best opposite price moved by a tolerance in ticks.
#pragma once

#include "core/Langtext.h"
#include "links/Clientacc.h"
#include "orders/Orderbuild.h"

#include <cstdint>
#include <string>

enum TMarketEntryMode : int32_t {
    kMarketEntryClose = 0,
    kMarketEntryOption = 1,
    kMarketEntryEnter = 2,
    kMarketEntryReverse = 3,
};

// What the opener handed over.
struct TMarketEntry {
    int32_t mode = kMarketEntryEnter;
    std::string code;
    char side = 'B';
    int32_t price = 0;  // preset, 0 none
    int32_t qty = 0;    // preset, 0 none
    char closeFlag = 0; // 'C' closes a position
};

// What the ticket's controls hold.
struct TMarketEntryValues {
    bool priceEnabled = true;
    std::string price;
    bool market = false; // "Mkt" visible and ticked
    std::string tolerance;
    std::string qty;
    int32_t validity = 0;
    bool tPlus1 = false; // visible and ticked
};

// Closing and reversing with the market-order rights.
bool MarketEntryAllowsMarket(int32_t mode);
TextId MarketEntryTitleId(int32_t mode);
// The validity offered when none was stored.
int32_t MarketEntryDefaultValidity(int32_t mode);
// The best opposite price moved by the tolerance, past an auction mark on
// the best level; a sell that would reach 0 goes at the bid itself. 0 when
// the product is unknown or that side of its book has no price.
int32_t MarketEntryPrice(const std::string& code, char side, int32_t toleranceTicks);

bool CheckMarketEntry(const TCheckPrompt& prompt, const TMarketEntry& entry,
                      const TMarketEntryValues& values);
TAccOrder BuildMarketEntryOrder(const TMarketEntry& entry, const TMarketEntryValues& values);
// The checks, the confirmation, the short-sell question and the add request.
TSendResult SendMarketEntry(const TCheckPrompt& prompt, const TMarketEntry& entry,
                            const TMarketEntryValues& values);
