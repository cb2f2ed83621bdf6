// What the stored-order definition dialog does with its fields, apart from
// its controls: the derived prices of the enhanced stop and OCO panels, the
// follow texts, the checks, and the building, changing and loading of a
// stored order. The dialog copies its controls into a TOrderSettingFields
// and back.
#pragma once

#include "strategy/Storeorderdefine.h"

#include <cstdint>
#include <string>

enum class TSettingCond : int32_t { Normal = 0, EnhancedStop = 1, Oco = 2, TimeToSend = 3 };

struct TOrderSettingFields {
    std::string product; // the product in use
    uint32_t follow = kFollowManual;
    std::string price;
    std::string priceOffset; // ticks; used while following
    std::string qty;
    TSettingCond cond = TSettingCond::Normal;
    // Normal
    int32_t validity = 0;  // 0 Today .. 4 Date
    int64_t validDate = 0; // local midnight of the picked date
    bool inactive = false;
    bool stopChecked = false;
    int32_t stopTypeIndex = -1; // 0 'L', 1 'U', 2 'D'
    std::string stopPrice;
    std::string stopOffset;
    // Enhanced stop
    char stopSide = 0; // 'B', 'S' or 0
    std::string level;
    std::string toler;
    std::string levelOffset;
    bool trailing = false;
    std::string step;
    // OCO
    char ocoSide = 0;
    std::string ocoLevel;
    std::string ocoToler;
    std::string ocoOffset;
    std::string ocoPriceLabel;
    // Time to send: local date and time, seconds 0
    int64_t schedTime = 0;
    bool functionKey = true;
    std::string hotkey; // one character or empty
    std::string ref;

    bool Following() const { return follow != kFollowManual; }
};

// "VQOrder_<key>", or "" without a key.
std::string StoredOrderRef(const std::string& hotkey);
// Short-cut keys: digits and letters (shown in upper case).
bool IsShortCutKey(char key);

// The enhanced-stop panel's price and price offset (manual) or its follow
// texts (following) from its level, tolerance, offset and side.
void DeriveEnhancedStop(TOrderSettingFields& f, int32_t tick, int32_t decimals);
// The OCO panel's second price (manual) or follow texts (following).
void DeriveOcoPrice(TOrderSettingFields& f, int32_t tick, int32_t decimals);

// "Input Error" or "Please select buy or sell" in an error box; true when
// the fields may be stored.
bool ConfirmOrderSetting(const TOrderSettingFields& f);
// A new stored order numbered `number` from the fields; false (nothing
// built) when the product is not in the product store.
bool BuildStoreOrder(const TOrderSettingFields& f, char side, int32_t number, TStoreOrder& out);
// Changes a stored order from the fields: its number and validity stay,
// the order type becomes 0; false (nothing changed) without the product.
bool UpdateStoreOrder(const TOrderSettingFields& f, char side, TStoreOrder& rec);
// The fields that show a stored order for a change.
TOrderSettingFields LoadOrderSetting(const TStoreOrder& rec);
