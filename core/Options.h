// The terminal's behaviour options, grouped as they are stored, each group a
// struct whose member initialisers are the defaults. The machine set (root
// key) is read at start and at a demo login, the user's set (user key) after
// every user login, and a few small groups are written back at their own
// moments. A value missing from the settings keeps what the member holds
// (its default, or the previous user's value after a re-login), unless its
// default is fixed. Every module reads these members directly; they sit
// below the session so that the session and its dialogs read the same ones.
//
// What is read and saved is one descriptor table of rows (set, section,
// name, member, default kind, right gate). A folder that adds an option
// keeps its own rows and registers them once from its install function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <type_traits>

#include "base/seam/Installation.h"

class TRegIniFile;

// Section "General" of the machine set (root key).
struct TMachineOptions {
    bool EnableChartOrder = false;
    bool EnableChartOrder2 = false;
    bool EnableChartOrder3 = false;
    bool EnableTestMenu = false;
    bool EnableTestSinicism = false;
    bool EnableChartFullFunctions = false;
    bool EnableFileTicker = false;
    int32_t MarginMode = 1;
    bool NewPriceTree = true;
    bool AllowChangeOrderAddQty = false;
    bool DisableSimpleStyle = false;
    char SpeedTestLink[256] = "http://profile1.quelmont.example";
    char GUID[65] = "";
    char ExternalLocalIP[101] = ""; // section "Login"
    char CataLogReqMD5[101] = "";
    std::string HelpLink = "https://help.quelmont.example/vqhelp/vqhelp_query.php";
    bool AutoOddLotOrder = true;
    bool MainTopmost = false;
    double TradeTableUpdateInterval = 0.5;
    int32_t SplitOrderMaxLots = 3000;
    uint8_t SplitOrderGatewayType = 1;
    bool AutoSize = false;
    bool ClientAutoOpenClose = true;
    bool InternalDdePrice = false;
    bool AutoRelogin = true;
};
extern TMachineOptions MachineOptions;

// Registry option General/ClientAtsMode of the machine set: non-zero
// switches the client links off (links/Clicall.h).
extern int32_t ClientAtsMode;

// The web pages of the broker's site (machine set, fixed defaults).
struct TWebPageOptions {
    std::string SingleOrderLogPage = "acc_order_log.php";
    std::string AllOrderLogPage = "user_order_log.php";
    std::string ApprovalLogPage = "approval_log.php";
    std::string AccSrchPage = "acc_srch.php";
    std::string CustInfoPage = "acc_info.php";
    std::string PosDistPage = "pos_dist.php";
    std::string ReportOrderPage = "order_cfm.php";
    std::string TradeReportPage = "done_trade.php";
    std::string MarginCallPage = "marginc.php";
    std::string WhatIfCallPage = "marginc_if.php";
    std::string MarginCutPage = "margincut.php";
    std::string OpenTradeReport = "open_trade.php";
};
extern TWebPageOptions WebPages;

// Section "TraderAPI" of the machine set.
struct TTraderApiOptions {
    char OrderAddress[101] = "0.0.0.0";
    uint16_t OrderPort = 8092;
    char PriceAddress[101] = "0.0.0.0";
    uint16_t PricePort = 8093;
};
extern TTraderApiOptions TraderApi;

// The fixed addresses of the maker's services (roles and paths are fixed;
// the host names are this installation's).
extern const char* const kUpgradeInfoUrl;
extern const char* const kCloudProfileServers[5];

// Section "OrderRequest" of the user's set.
struct TOrderRequestOptions {
    int32_t MaxQty = 5;
    int32_t MaxSnapQty = 1;
    int32_t ManOrMinValRange = 100;
    double MaxOrderValue = 0;
    double PriceDev = 0.1;
    bool SnapQtyByMax = true;
    bool ResetAfterSend = false;
    bool ResetAccNoAfterSend = false;
};
extern TOrderRequestOptions OrderRequest;

// Section "LongPriceDepth".
struct TLongPriceDepthOptions {
    int32_t Level1 = 5;
    int32_t Level2 = 50;
    int32_t MaxDepth = 50;
};
extern TLongPriceDepthOptions LongPriceDepth;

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

// Section "General" of the user's set: alerts and sounds. The AE and
// initiator trade flags follow the trade flag when read; all are saved.
struct TAlertOptions {
    bool RequestDoneAlert = true;
    bool RequestErrorAlert = true;
    bool TradeAlert = true;
    bool AETradeAlert = true;
    bool InitiatorTradeAlert = true;
    bool TradeSaveMsg = false;
    bool AETradeSaveMsg = false;
    bool InitiatorTradeSaveMsg = false;
    bool TradeSound = false;
    bool AETradeSound = false;
    bool InitiatorTradeSound = false;
    bool ErrorSound = false;
    bool ConfirmSound = false;
    bool AcceptedSound = false;
    bool ProfitSound = false;
    bool LossSound = false;
    bool MgnAlertSound1 = false;
    bool MgnAlertSound2 = false;
    bool NewApprovalSound = false;
    TSoundSetting SoundSettings[kSoundCount] = {
        {"trade.wav"},     {"aetrade.wav"},   {"aetrade.wav"},     {"error.wav"},
        {"confirm.wav"},   {"accepted.wav"},  {"profit.wav"},      {"loss.wav"},
        {"watchdog1.wav"}, {"watchdog2.wav"}, {"newapproval.wav"},
    };
};
extern TAlertOptions Alerts;

// Section "General" of the user's set: windows, grids and order behaviour.
struct TWindowOptions {
    bool BuySellHotKey = false;
    bool CursorActivateOrderBox = true;
    bool WebPriceNewWin = false;
    int32_t ClickMethod = 2;
    bool OrderConfirm = true;
    int32_t AutoColumnPadding = 2;
    int32_t AutoRowPadding = 2;
    int32_t ReloginIntv = 60;
    bool CheckIdle = false;
    int32_t IdleTimeMin = 30;
    int32_t NetPosColMode = 0;
    int32_t MaxAccNoLookup = 1000;
    char AccNoLookupFile[261] = "acmapping.csv";
    bool EnableAlertSystemTime = true;
    bool AddLinkedCodeToPrice = false;
    bool EnablePriceWheel = false;
    bool HideStockAveragePrice = false;
    bool EnableCheckSync = true;
    bool EditColumnOff = false;
    bool FocusRowOff = false;
    bool TableColorOff = false;
    bool ApprovalNotPopup = false;
    bool ApprovalAutoFollow = false;
    bool ShortSellAlert = true;
    bool CrossOrderAlert = true;
    bool ClosePMarketPrice = true;
    bool ChangOrderSAllPrice = false;
    bool PosPasteNetQty = false;
    bool ShowProductExpDate = false;
    bool NewOneKeyClose = false;
    int32_t NewOneKeyTicks = 0;
};
extern TWindowOptions WindowOptions;

// Section "General" of the user's set: order hot keys (virtual-key codes)
// and the simulated market orders.
struct TOrderKeyOptions {
    uint16_t OrderHKDelBuy = 112;
    uint16_t OrderHKDelSell = 123;
    uint16_t OrderHKDelAll = 118;
    uint16_t OrderHKDelLast = 122;
    uint16_t OrderHKFollowBid = 115;
    uint16_t OrderHKFollowSell = 120;
    uint16_t OrderHKFollowBuy = 116;
    uint16_t OrderHKFollowAsk = 119;
    uint16_t OrderHKQClosePos = 117;
    uint16_t OrderHKReverse = 114;
    bool EnableClientMarketOrder = false;
    int32_t ClientMarketOrderTicks = 5;
    bool EnableQuickClose = false;
};
extern TOrderKeyOptions OrderKeys;

// Section "General" of the user's set: the download stamps of the cloud
// profile's data, saved at logout.
struct TDownloadStamps {
    int32_t CataMenuLastUpdate = 0;
    int32_t BrokerLastUpdate = 0;
    int32_t NewProfileLastUpdate = 0;
    char ChartWebDomain_Last[256] = "";
};
extern TDownloadStamps DownloadStamps;

// The upgrade postponement time (0: none), kept per cloud profile.
extern int32_t UpdateActionTime;

// --- The descriptor table ---

// When a row is read and saved.
enum class TOptionSet : uint8_t {
    Machine,      // root key, at start (ReadGeneralSettings)
    User,         // user key, after a login (ReadUserOptions, SaveUserOptions)
    ChartTrading, // user key, with the chart trading settings
};

enum class TOptionDefault : uint8_t {
    Carried, // a missing value keeps what the member holds
    Fixed,   // a missing value restores the default
};

// What a read does while the row's gate is closed; saving always skips.
enum class TGateMiss : uint8_t {
    Keep,       // the member stays as it is
    Default,    // the member takes its default
    ReadAnyway, // the gate only guards the save
};

enum class TOptionUse : uint8_t {
    ReadAndSave,
    ReadOnly,
    SaveOnly, // derived from another value when read
};

// A typed view of one member: its address and what it holds.
struct TOptionField {
    enum class Kind : uint8_t { Flag, Int, Word, Byte, Double, Text, Buffer };
    Kind kind;
    void* address;
    size_t size; // of a Buffer, with its terminator
};

struct TOptionRow {
    TOptionSet set;
    const char* section;
    const char* name;
    TOptionField member;
    const void* defaultValue; // of the member's kind
    TOptionDefault defaultKind = TOptionDefault::Carried;
    bool (*gate)() = nullptr; // null: always open
    TGateMiss miss = TGateMiss::Keep;
    TOptionUse use = TOptionUse::ReadAndSave;
};

// A row of a member and its default (which must outlive the table).
template <typename T>
constexpr TOptionRow OptionRow(TOptionSet set, const char* section, const char* name, T& member,
                               const T& defaultValue, TOptionDefault defaultKind = TOptionDefault::Carried,
                               bool (*gate)() = nullptr, TGateMiss miss = TGateMiss::Keep,
                               TOptionUse use = TOptionUse::ReadAndSave);

// Adds a folder's rows to the table (read and saved after the built-in ones,
// in their order) until `program` goes; the same table again (an install
// function run twice) is counted, not read twice, and stays in its place
// until every installation that added it went. The rows must outlive the
// program.
void RegisterOptionRows(qm::Installation& program, std::span<const TOptionRow> rows);
// Every row: the built-in ones, then the registered tables in their order.
void ForEachOptionRow(const std::function<void(const TOptionRow&)>& visit);

// Reads or saves the rows of one set (gates applied).
void ReadOptionRows(TOptionSet set, const TRegIniFile& ini);
void SaveOptionRows(TOptionSet set, TRegIniFile& ini);
// Puts every row's member back to its default.
void ResetOptionRows();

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
    // Imports the preset desktop of a role letter ('f', 'o', 's') into a
    // user key that has no desktop yet.
    std::function<void(char role)> importRoleDesktop{};
    // After the user options: desktop fonts and colours, broker colours,
    // price-deviation table, account value alerts, in this order.
    std::function<void()> resetDesktopProperties{};
    std::function<void()> loadBrokerColors{};
    std::function<void()> prodDevLoad{};
    std::function<void()> fiAlertLoad{};
    std::function<void()> fiAlertSave{};
};
// The one hook set of the option readers; each folder fills its own members.
TOptionHooks& OptionHooks();

void ReadGeneralSettings();
void ReadUserOptions();
void SaveUserOptions();
void ReadChartTradingSettings();
void SaveChartTradingSettings();
void SaveLogoutSettings();
void SaveAutoRelogin();
void SaveUpdateActionTime();

namespace qm::testing {
// Every option back to its default and the option hooks unset.
void ResetOptions();
} // namespace qm::testing

// --- Implementation of the row template ---

namespace qm::options_detail {
template <typename T> constexpr TOptionField::Kind KindOf();
template <> constexpr TOptionField::Kind KindOf<bool>()
{
    return TOptionField::Kind::Flag;
}
template <> constexpr TOptionField::Kind KindOf<int32_t>()
{
    return TOptionField::Kind::Int;
}
template <> constexpr TOptionField::Kind KindOf<uint16_t>()
{
    return TOptionField::Kind::Word;
}
template <> constexpr TOptionField::Kind KindOf<uint8_t>()
{
    return TOptionField::Kind::Byte;
}
template <> constexpr TOptionField::Kind KindOf<double>()
{
    return TOptionField::Kind::Double;
}
template <> constexpr TOptionField::Kind KindOf<std::string>()
{
    return TOptionField::Kind::Text;
}
} // namespace qm::options_detail

template <typename T>
constexpr TOptionRow OptionRow(TOptionSet set, const char* section, const char* name, T& member,
                               const T& defaultValue, TOptionDefault defaultKind, bool (*gate)(),
                               TGateMiss miss, TOptionUse use)
{
    TOptionField field{};
    if constexpr (std::is_array_v<T>) {
        static_assert(std::is_same_v<std::remove_extent_t<T>, char>, "text buffers only");
        field = {TOptionField::Kind::Buffer, member, sizeof(T)};
    } else {
        field = {qm::options_detail::KindOf<T>(), &member, sizeof(T)};
    }
    return {set, section, name, field, &defaultValue, defaultKind, gate, miss, use};
}
