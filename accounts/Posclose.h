// The commands of the position table that act on the selected row's
// position: close through the market-order or target-position form, close
// at once at the price that hits the market (one-key and quick close),
// reverse, and the cancellation of the working orders that would compete
// with a close. A close that waits for those cancellations is retried on
// every timer step; it is dropped, with a message, when the account changes
// or the orders are still there after kDeferredCloseLimitMs.
#pragma once

#include <cstdint>
#include <string>

class TPosTbl;

constexpr int64_t kDeferredCloseLimitMs = 30000;

// Right bit 87 with "EnableClientMarketOrder" and "EnableQuickClose".
bool QuickCloseAvailable();

// Asks (unless "NewOneKeyClose") and asks to delete the product's working
// orders on the other side than `side`; false when the user said No.
bool CancelClosingOrders(const char* code16, char side);

void ClosePosition(TPosTbl& table);
void OneKeyClose(TPosTbl& table);
void OneKeyCloseDeferred(TPosTbl& table);
void QuickClose(TPosTbl& table);
void QuickCloseDeferred(TPosTbl& table);
void TargetPosition(TPosTbl& table);
void ReversePosition(TPosTbl& table);
// Runs the deferred quick close, then the deferred one-key close.
void PollDeferred(TPosTbl& table);

// The close buttons of an owner that has them.
struct TCloseButtons {
    bool closeEnabled = false;
    bool quickEnabled = false;
    std::string quickCaption; // "Quick Close CODE at Market PRICE", or text 961
    char side = 0;            // the position's net side while a caption is shown
};
// 0 with the caption and the net side; -1 without a position or a hit price.
int QuickCloseCaption(const TPosTbl& table, std::string& caption, char* side);
TCloseButtons CloseButtonsState(const TPosTbl& table);
