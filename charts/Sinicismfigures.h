// The account figures of the trading panel beside chart window 3: eleven
// captioned values from the current account's summary, chosen by the kind
// of account the user trades (futures, margin or options), and the strip's
// warning colour.
#pragma once

#include "core/Textids.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

struct TAccInfo;
struct TAccSummary;

// The user's account kinds and the figure rights, from the option bits.
struct TSiniAccountKind {
    bool futures = false;
    bool margin = false;
    bool options = false;
    bool altCash = false;            // cash and margins net of the option values
    bool optionValueInLevel = false; // the margin level counts the option value as equity
    bool currentMargins = false;     // the margins are captioned "Current"
};

struct TSiniFigure {
    bool shown = false;
    TextId caption = txt::NoText;
    std::string value;
};

enum class TSiniStripColour : uint8_t { Plain, MarginCall, OverMaxMargin };

struct TSiniFigures {
    // Panels 1 to 11 at 0 to 10. Panel 1 (the account) stays hidden and is
    // captioned by SiniAccountCaption; its value is the account name.
    std::array<TSiniFigure, 11> panels;
    TSiniStripColour colour = TSiniStripColour::Plain;
};

TSiniFigures SiniAccountFigures(const TAccSummary& summary, const TAccInfo& info,
                                const TSiniAccountKind& kind);
// "Account:<number>".
std::string SiniAccountCaption(const std::string& accNo);

// --- The order line's position labels and buttons ---------------------------

// The mark of a net quantity that cannot be known (the position is out of
// sync).
constexpr int32_t kSiniNoNetQty = -999999999;

// The net-position label's two lines for a quantity, its average price and
// the P/L captioned `plCaption`.
struct TSiniNetPos {
    int64_t qty = 0; // positive long, negative short
    int32_t decimals = 0;
    double avgPrice = 0;
    TextId plCaption = txt::SiniUnrealizedPl;
    double pl = 0;
};
std::string SiniNetPosText(const TSiniNetPos& pos);
// The label without a position to show: no product or account (five blanks
// before the second line), or a product the store does not hold (six).
std::string SiniNetPosZeroText(bool productMissing);

// What the quick-close caption is made of.
struct TSiniQuickCloseInput {
    bool showsCurrentAccount = false; // the account box shows the current account
    bool hasPosition = false;         // the product has a position record
    int64_t netQty = 0;
    bool marketClose = false; // the rights and settings of a market close
    std::string code;         // the product's 16-character code
    std::string hitPrice;     // the closing side's hit price text; empty when none
    bool newOneKeyClose = false;
};
// Nothing when there is no position to close.
std::optional<std::string> SiniQuickCloseText(const TSiniQuickCloseInput& in);

// The market order that reverses a signed net quantity: twice its size on
// the other side, held to what one order may hold. Nothing for a flat or
// unknown position.
struct TSiniReversal {
    char side = 0;
    int32_t qty = 0;
};
std::optional<TSiniReversal> SiniReversal(int64_t netQty);

// The order value: quantity x price x contract size x rate in "#,##0.###".
std::string SiniOrderValueText(int64_t qty, double price, double contractSize, double rate);

// The price line's change label: the reference price (the equilibrium price,
// else the last) against the previous close, with the ratio in percent;
// `sign` is the change's sign for the label's colour.
std::string SiniChangeText(int32_t eqPrice, int32_t lastPrice, int32_t prevClose, int32_t decimals,
                           int32_t tick, int* sign);
// The bid or ask label: "<caption>: <price> / <qty>", or the caption alone
// while that side of the book is empty.
std::string SiniBookText(TextId caption, int32_t price, int32_t qty, int32_t decimals, int32_t tick,
                         double unitMultiplier);
