// The terminal's behaviour options: one process-wide variable per settings
// value, named after the value. The machine set (root key) is read at start
// and at a demo login, the user's set (user key) after every user login, and
// a few small groups are written back at their own moments. A value missing
// from the settings keeps what the variable holds (its initial value, or the
// previous user's value after a re-login), unless its default is fixed.
// Every other module reads these variables directly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// --- Machine settings (root key), read by ReadGeneralSettings ---

extern bool EnableChartOrder;
extern bool EnableChartOrder2;
extern bool EnableChartOrder3;
extern bool EnableTestMenu;
extern bool EnableTestSinicism;
extern bool EnableChartFullFunctions;
extern bool EnableFileTicker;
extern int32_t MarginMode;
extern bool NewPriceTree;
extern bool AllowChangeOrderAddQty;
extern bool DisableSimpleStyle;
extern char SpeedTestLink[256];
extern char GUID[65];
extern char ExternalLocalIP[101]; // section "Login"
extern char CataLogReqMD5[101];
extern std::string HelpLink;
extern std::string SingleOrderLogPage;
extern std::string AllOrderLogPage;
extern std::string ApprovalLogPage;
extern std::string AccSrchPage;
extern std::string CustInfoPage;
extern std::string PosDistPage;
extern std::string ReportOrderPage;
extern std::string TradeReportPage;
extern std::string MarginCallPage;
extern std::string WhatIfCallPage;
extern std::string MarginCutPage;
extern std::string OpenTradeReport;
extern bool AutoOddLotOrder;
extern bool MainTopmost;
// ClientAtsMode lives with the link set (links/Clicall.h); it is read here.
extern double TradeTableUpdateInterval;
extern int32_t SplitOrderMaxLots;
extern uint8_t SplitOrderGatewayType;
extern bool AutoSize;
extern bool ClientAutoOpenClose;
extern bool InternalDdePrice;
// Section "TraderAPI".
extern char TraderApiOrderAddress[101];
extern uint16_t TraderApiOrderPort;
extern char TraderApiPriceAddress[101];
extern uint16_t TraderApiPricePort;
extern bool AutoRelogin;

// The fixed addresses of the maker's services (roles and paths are fixed;
// the host names are this installation's).
extern const char* const kUpgradeInfoUrl;
extern const char* const kCloudProfileServers[5];

// --- The user's option set (user key), read by ReadUserOptions ---

// Section "OrderRequest".
extern int32_t MaxQty;
extern int32_t MaxSnapQty;
extern int32_t ManOrMinValRange;
extern double MaxOrderValue;
extern double PriceDev;
extern bool SnapQtyByMax;
extern bool ResetAfterSend;
extern bool ResetAccNoAfterSend;

// Section "LongPriceDepth".
struct TLongPriceDepthOptions {
    int32_t Level1 = 5;
    int32_t Level2 = 50;
    int32_t MaxDepth = 50;
};
extern TLongPriceDepthOptions LongPriceDepth;

// Section "MarginAlert": the margin watch's two alert levels (fractions).
struct TMarginAlertOptions {
    bool Enabled1 = true;
    bool Enabled2 = true;
    double Level1 = 0.5;
    double Level2 = 0.3;
    double LoanAlertLevel1 = 1.0;
    double LoanAlertLevel2 = 1.0;
    bool ShowPopup1 = true;
    bool ShowPopup2 = true;
    bool PlaySound1 = true;
    bool PlaySound2 = true;
    std::string PopupMessage1 = "* Low Margin Alert *";
    std::string PopupMessage2 = "* Extreme Low Margin Alert *";
    int32_t SleepInterval = 300;
};
extern TMarginAlertOptions MarginAlert;

// Section "General": alerts and sounds.
extern bool RequestDoneAlert;
extern bool RequestErrorAlert;
extern bool TradeAlert;
extern bool AETradeAlert;
extern bool InitiatorTradeAlert;
extern bool TradeSaveMsg;
extern bool AETradeSaveMsg;
extern bool InitiatorTradeSaveMsg;
extern bool TradeSound;
extern bool AETradeSound;
extern bool InitiatorTradeSound;
extern bool ErrorSound;
extern bool ConfirmSound;
extern bool AcceptedSound;
extern bool ProfitSound;
extern bool LossSound;
extern bool MgnAlertSound1;
extern bool MgnAlertSound2;
extern bool NewApprovalSound;

// The eleven event sounds: wave file and whether it plays.
enum TSoundIndex : int {
    sndTrade,
    sndAETrade,
    sndInitiatorTrade,
    sndError,
    sndConfirm,
    sndAccepted,
    sndProfit,
    sndLoss,
    sndMgnAlert1,
    sndMgnAlert2,
    sndNewApproval,
    kSoundCount
};
struct TSoundSetting {
    std::string fileName;
    bool enabled = false;
};
extern TSoundSetting SoundSettings[kSoundCount];

// Section "General": windows, grids and order behaviour.
extern bool BuySellHotKey;
extern bool CursorActivateOrderBox;
extern bool WebPriceNewWin;
extern int32_t ClickMethod;
extern bool OrderConfirm;
extern int32_t AutoColumnPadding;
extern int32_t AutoRowPadding;
extern int32_t ReloginIntv;
extern bool CheckIdle;
extern int32_t IdleTimeMin;
extern int32_t NetPosColMode;
extern int32_t MaxAccNoLookup;
extern char AccNoLookupFile[261];
extern bool EnableAlertSystemTime;
extern bool AddLinkedCodeToPrice;
extern bool EnablePriceWheel;
extern bool HideStockAveragePrice;
extern bool EnableCheckSync;
extern bool EditColumnOff;
extern bool FocusRowOff;
extern bool TableColorOff;
extern bool ApprovalNotPopup;
extern bool ApprovalAutoFollow;
extern bool ShortSellAlert;
extern bool CrossOrderAlert;
extern bool ClosePMarketPrice;
extern bool ChangOrderSAllPrice;
extern bool PosPasteNetQty;
extern bool ShowProductExpDate;
extern bool NewOneKeyClose;
extern int32_t NewOneKeyTicks;

// Section "General": order hot keys (virtual-key codes), stamps, simulated market orders.
extern uint16_t OrderHKDelBuy;
extern uint16_t OrderHKDelSell;
extern uint16_t OrderHKDelAll;
extern uint16_t OrderHKDelLast;
extern uint16_t OrderHKFollowBid;
extern uint16_t OrderHKFollowSell;
extern uint16_t OrderHKFollowBuy;
extern uint16_t OrderHKFollowAsk;
extern uint16_t OrderHKQClosePos;
extern uint16_t OrderHKReverse;
extern int32_t CataMenuLastUpdate;
extern int32_t BrokerLastUpdate;
extern int32_t NewProfileLastUpdate;
extern char ChartWebDomain_Last[256];
extern bool EnableClientMarketOrder;
extern int32_t ClientMarketOrderTicks;
extern bool EnableQuickClose;

// Section "ChartTrading" of the user key.
struct TChartTradingOptions {
    int32_t Qty = 1;
    int32_t Toler = 1;
    bool T1 = false;
    bool ChartTradingInactive = false;
    bool ChartOrderAutoFollow = false;
};
extern TChartTradingOptions ChartTrading;

// The upgrade postponement time (0: none), kept per cloud profile.
extern int32_t UpdateActionTime;

// What the option readers need of modules built elsewhere; unset hooks mean
// "no such state" (not single-window, no profile, no window to apply to).
struct TOptionHooks {
    std::function<bool()> isSingleWindow{};
    // A cloud profile system id is known for this login.
    std::function<bool()> hasProfile{};
    std::function<std::string()> profileSystemId{};
    std::function<std::string()> chartWebDomain{};
    // The main window's stay-on-top state, and applying a new one.
    std::function<bool()> mainTopmost{};
    std::function<void(bool)> applyMainTopmost{};
    // The cloud profile client: probe all servers again; its server addresses.
    std::function<void()> requestProfileProbe{};
    std::function<void(const char* const* servers, int count)> setCloudProfileServers{};
    // The preset desktop file of a role letter ('f', 'o', 's'), "" when none.
    std::function<std::string(char role)> defaultDesktopFileName{};
    // After the user options: desktop fonts and colours, broker colours,
    // price-deviation table, account value alerts, in this order.
    std::function<void()> resetDesktopProperties{};
    std::function<void()> loadBrokerColors{};
    std::function<void()> prodDevLoad{};
    std::function<void()> fiAlertLoad{};
    std::function<void()> fiAlertSave{};
};
void SetOptionHooks(TOptionHooks hooks);

void ReadGeneralSettings();
void ReadUserOptions();
void SaveUserOptions();
void ReadChartTradingSettings();
void SaveChartTradingSettings();
void SaveLogoutSettings();
void SaveAutoRelogin();
void SaveUpdateActionTime();

namespace qm::testing {
// Every option back to its initial value.
void ResetOptions();
} // namespace qm::testing
