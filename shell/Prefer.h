// The "General Preference" dialog's logic, apart from its widgets: what the
// user's rights show and allow on its General page, the controls' values
// loaded from the options, the checks of OK and the copy of the values back
// into the options. The dialog's other pages belong to the folders whose
// options they edit, which bring their own logic.
//
// The dialog keeps no data of its own: every control maps to one option
// (core/Options.h). `TPreferValues` is what the controls hold, texts as
// typed; `TPreferRights` what the rights and the layout show and allow.
#pragma once

#include <optional>
#include <string>

#include "base/seam/Seam.h"
#include "core/Options.h"

// What the rights and the single-window layout make of the dialog.
struct TPreferRights {
    bool admin = false;
    bool singleWindow = false;
    // General page.
    bool webPriceNewWinVisible = false;
    bool newApprovalVisible = false;
    bool tradeSaveMsgVisible = false;
    bool hideStockAvgVisible = false;
    bool shortSellVisible = false;
    bool crossOrderVisible = false;
    bool cursorActivateVisible = false;
    bool accNoClearVisible = false;
    bool strategySyncVisible = false;
    bool maxOrderValueVisible = false;
    bool advanceOrderVisible = false; // the close-position order group
    // Disabled by the restricted right (right byte 113 bit 2) or the layout.
    bool buySellHotKeyEnabled = true;
    bool webPriceNewWinEnabled = true;
    bool hideStockAvgEnabled = true;
    bool longDepthEnabled = true;
    bool advanceOrderEnabled = true;
    bool orderGroupEnabled = true;
    // "Request Error Alert" can be changed; when not, it and (in the
    // single-window layout) its sound are always on.
    bool reqErrorAlertEnabled = true;
    bool reqErrorSoundEnabled = true;
};

// From the logged-in user's rights and the layout.
TPreferRights PreferRights(bool singleWindow);

// What the controls hold.
struct TPreferValues {
    int clickMethodItem = -1; // 0 single click, 1 double click, -1 none
    bool checkIdle = false;
    std::string idleTimeMin;
    std::string reloginIntv;
    // Alerts.
    bool orderConfirm = false;
    bool orderConfirmSound = false;
    bool reqDoneAlert = false;
    bool reqDoneSound = false;
    bool reqErrorAlert = false;
    bool reqErrorSound = false;
    bool tradeAlert = false;
    bool tradeSound = false;
    bool tradeSaveMsg = false;
    bool newApprovalSound = false;
    bool alertSystemTime = false;
    bool alertShortSell = false;
    bool alertCrossOrder = false;
    // Order windows.
    bool buySellHotKey = false;
    bool priceWheel = false;
    bool cursorActivate = false;
    bool webPriceNewWin = false;
    bool hideStockAvgPrc = false;
    bool closePosMarprc = false;
    bool chgOrdSAPrice = false;
    bool posPasNetQty = false;
    bool showExpiryDate = false;
    bool strategySync = false;
    // Order request.
    std::string orderPriceDev;
    std::string maxOrderQty;
    std::string maxSnapQty;
    std::string maxOrderValue;
    std::string orderJoinHisTicks;
    bool snapQtyByMax = false;
    bool resetAfterSend = false;
    bool accNoClear = false;
    // Long price depth.
    std::string lpLevel1;
    std::string lpLevel2;
    std::string maxLongDepth;
    // Close position order.
    bool oneKeyClose = false;
    std::string oneKeyTicks;
};

// The controls filled from the options.
TPreferValues LoadPreferValues(const TPreferRights& rights);

// The first failed check's message (in the current language), or none.
std::optional<std::string> ValidatePrefer(const TPreferValues& values, const TPreferRights& rights);

// The idle-time edit's check, also shown while typing: 1 to 1200 minutes.
constexpr int kMaxIdleTimeMin = 1200;
bool IsValidIdleTime(const std::string& text);

// What storing tells other modules; by default nobody is told.
class TPreferHost {
  public:
    virtual ~TPreferHost() = default;
    // The new time-out counts from now.
    virtual void NoteUserAction() {}
    // The long-depth bands changed: every open long-depth window re-bands.
    virtual void ApplyLongPriceLevels() {}
    // The account windows' trade lists.
    virtual void RefreshAccBoxTrades() {}
};
// The host answering for the other modules; none installed means the defaults.
inline qm::Seam<TPreferHost> PreferHost{"PreferHost"};

// Copies the values into the options (after ValidatePrefer passed).
void StorePreferValues(const TPreferValues& values, const TPreferRights& rights);
