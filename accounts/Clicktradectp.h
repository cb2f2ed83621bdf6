// What the Click To Trade window works out beside its ladder for a futures
// instrument: the two hit buttons' captions and orders, which cross the
// spread by the hit ticks, and the net position line with its profit.
#pragma once

#include <cstdint>
#include <string>

// The hit-ticks box as an integer: false for any other text.
bool CtpHitTicks(const std::string& text, int32_t* ticks);
// Level 1 ask for a buy ('B'), bid for a sell ('S'); false when both its
// price and its volume are 0.
bool CtpHitBestPrice(const char* code, char side, double* price);
// The hit price as an integer of the tick's decimals, `ticks` across the
// best price (a negative count stays on its own side).
bool CtpHitPrice(const char* code, char side, const std::string& ticksText, int32_t* price);
// "Hit BUY" alone, or "Hit BUY 3500.2\n(Hit to 3500.6)".
std::string CtpHitCaption(const char* code, char side, const std::string& ticksText);

struct TCtpHitOrder {
    char side = 'B';
    std::string code{};
    std::string qtyText{};
    std::string ticksText{};
    char openClose = 0;    // 0 open, 1 close, 3 close today
    std::string caption{}; // of the window, the title of its messages
};
// Checks (session, price record, hit price), then the insert at the hit
// price rounded to the tick's decimals. True when it was sent.
bool SendCtpHitOrder(const TCtpHitOrder& hit);

// The net position lines: "Net Pos: 3@3500.00", the open and the realised
// profit; the zero texts without a product or its price record.
struct TCtpNetPosition {
    bool known = false;
    bool profit = true; // the open profit is at least 0
    std::string position, floating, realized;
};
TCtpNetPosition CtpNetPositionOf(const char* code);
