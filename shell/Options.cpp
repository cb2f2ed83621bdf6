/*
 * Holds the program's machine settings and user options as global variables, and moves them
 * between those globals and the registry-style ini store. Start values are set while the program
 * loads; ReadGeneralSettings then overlays the machine values from the root ini, and
 * ReadUserOptions overlays the user's values once the rights are known, since several options
 * depend on right bits. The save functions write the globals back under the same sections and
 * names, mostly with the same right checks, so a value that was forced off for lack of a right
 * does not replace the stored one. Work that belongs to windows, profiles or other modules goes
 * through the hooks given to SetOptionHooks, and a missing hook is skipped.
 */
#include "shell/Options.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Regini.h"
#include "links/Clicall.h"
#include "shell/Desktopfile.h"

// Machine settings.
bool EnableChartOrder;
bool EnableChartOrder2;
bool EnableChartOrder3;
bool EnableTestMenu;
bool EnableTestSinicism;
bool EnableChartFullFunctions;
bool EnableFileTicker;
int32_t MarginMode;
bool NewPriceTree;
bool AllowChangeOrderAddQty;
bool DisableSimpleStyle;
// The char arrays here are filled through CopyText, which cuts longer text to fit: 255 characters
// for this one.
char SpeedTestLink[256];
char GUID[65];
char ExternalLocalIP[101];
char CataLogReqMD5[101];
std::string HelpLink;
std::string SingleOrderLogPage;
std::string AllOrderLogPage;
std::string ApprovalLogPage;
std::string AccSrchPage;
std::string CustInfoPage;
std::string PosDistPage;
std::string ReportOrderPage;
std::string TradeReportPage;
std::string MarginCallPage;
std::string WhatIfCallPage;
std::string MarginCutPage;
std::string OpenTradeReport;
bool AutoOddLotOrder;
bool MainTopmost;
double TradeTableUpdateInterval;
int32_t SplitOrderMaxLots;
// One byte wide, so it is read through a wider temporary in ReadMachineBehaviour.
uint8_t SplitOrderGatewayType;
bool AutoSize;
bool ClientAutoOpenClose;
bool InternalDdePrice;
char TraderApiOrderAddress[101];
uint16_t TraderApiOrderPort;
char TraderApiPriceAddress[101];
uint16_t TraderApiPricePort;
// Kept in the root ini, not the user's, and written by SaveAutoRelogin alone; SaveUserOptions does
// not touch it.
bool AutoRelogin;

const char* const kUpgradeInfoUrl = "http://upgrade.quelmont.example/autoupgrade/vq/quelmont_upgrade.inf";
// ReadMachineBehaviour hands this array to a hook together with a literal count of 5, so a change
// of length must be made there too.
const char* const kCloudProfileServers[5] = {
    "https://profile1.quelmont.example", "https://profile2.quelmont.example",
    "https://profile3.quelmont.example", "https://profile4.quelmont.example",
    "https://profile5.quelmont.example",
};

// User options.
int32_t MaxQty;
int32_t MaxSnapQty;
int32_t ManOrMinValRange;
// Stays 0 for a user without right byte 109 bit 6, whatever the ini holds.
double MaxOrderValue;
double PriceDev;
bool SnapQtyByMax;
bool ResetAfterSend;
bool ResetAccNoAfterSend;
TLongPriceDepthOptions LongPriceDepth;
TMarginAlertOptions MarginAlert;
bool RequestDoneAlert;
bool RequestErrorAlert;
bool TradeAlert;
bool AETradeAlert;
bool InitiatorTradeAlert;
bool TradeSaveMsg;
bool AETradeSaveMsg;
bool InitiatorTradeSaveMsg;
bool TradeSound;
bool AETradeSound;
bool InitiatorTradeSound;
bool ErrorSound;
bool ConfirmSound;
bool AcceptedSound;
bool ProfitSound;
bool LossSound;
bool MgnAlertSound1;
bool MgnAlertSound2;
bool NewApprovalSound;
// The file name and the enabled flag of an entry are filled in separate steps, the flag from the
// sound options above.
TSoundSetting SoundSettings[kSoundCount];
bool BuySellHotKey;
bool CursorActivateOrderBox;
bool WebPriceNewWin;
int32_t ClickMethod;
bool OrderConfirm;
int32_t AutoColumnPadding;
int32_t AutoRowPadding;
int32_t ReloginIntv;
bool CheckIdle;
int32_t IdleTimeMin;
int32_t NetPosColMode;
int32_t MaxAccNoLookup;
char AccNoLookupFile[261];
bool EnableAlertSystemTime;
bool AddLinkedCodeToPrice;
bool EnablePriceWheel;
bool HideStockAveragePrice;
bool EnableCheckSync;
bool EditColumnOff;
bool FocusRowOff;
bool TableColorOff;
bool ApprovalNotPopup;
bool ApprovalAutoFollow;
bool ShortSellAlert;
bool CrossOrderAlert;
bool ClosePMarketPrice;
bool ChangOrderSAllPrice;
bool PosPasteNetQty;
bool ShowProductExpDate;
bool NewOneKeyClose;
int32_t NewOneKeyTicks;
uint16_t OrderHKDelBuy;
uint16_t OrderHKDelSell;
uint16_t OrderHKDelAll;
uint16_t OrderHKDelLast;
uint16_t OrderHKFollowBid;
uint16_t OrderHKFollowSell;
uint16_t OrderHKFollowBuy;
uint16_t OrderHKFollowAsk;
uint16_t OrderHKQClosePos;
uint16_t OrderHKReverse;
// This stamp and the two after it are set to 0 on reading when there is no cloud profile.
int32_t CataMenuLastUpdate;
int32_t BrokerLastUpdate;
int32_t NewProfileLastUpdate;
char ChartWebDomain_Last[256];
bool EnableClientMarketOrder;
int32_t ClientMarketOrderTicks;
bool EnableQuickClose;
TChartTradingOptions ChartTrading;
// 0 means there is nothing to store: SaveUpdateActionTime then returns without opening the ini.
int32_t UpdateActionTime;

namespace {

constexpr const char* kGeneral = "General";
constexpr const char* kOrderRequest = "OrderRequest";
constexpr const char* kLongPriceDepth = "LongPriceDepth";
constexpr const char* kLongPriceQueue = "LongPriceQueue";
constexpr const char* kMarginAlert = "MarginAlert";
constexpr const char* kTraderApi = "TraderAPI";
constexpr const char* kChartTrading = "ChartTrading";

// The ini value name of a sound and the file used when that value is missing.
struct SoundFile {
    const char* value;
    const char* defaultFile;
};
// Indexed by the same sound numbers as SoundSettings and the enabled list in ReadAlertsAndSounds,
// so the order of the three must change together.
constexpr SoundFile kSoundFiles[kSoundCount] = {
    {"TradeSoundFile", "trade.wav"},
    {"AETradeSoundFile", "aetrade.wav"},
    {"InitiatorTradeSoundFile", "aetrade.wav"},
    {"ErrorSoundFile", "error.wav"},
    {"ConfirmSoundFile", "confirm.wav"},
    {"AcceptedSoundFile", "accepted.wav"},
    {"ProfitSoundFile", "profit.wav"},
    {"LossSoundFile", "loss.wav"},
    {"MgnAlertSoundFile1", "watchdog1.wav"},
    {"MgnAlertSoundFile2", "watchdog2.wav"},
    {"NewApprovalSoundFile", "newapproval.wav"},
};

// A function-local static is built on first use, so the hooks can be set or asked even while other
// globals are still being initialised.
TOptionHooks& Hooks()
{
    static TOptionHooks hooks;
    return hooks;
}

// An empty hook counts as false: without the hooks the program behaves as if it had no profile and
// were not in single-window mode.
bool HookTrue(const std::function<bool()>& hook)
{
    return hook && hook();
}

// Copies at most N - 1 characters and then writes the terminator, so the buffer always ends in
// one. A 101-byte array keeps the first 100 characters of a longer text, and an empty text leaves
// an empty string.
template <size_t N> void CopyText(char (&buffer)[N], std::string_view text)
{
    const size_t length = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

// Doubles are kept as decimal text, independent of the user's locale.
std::string DoubleText(double value)
{
    char text[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // so 0.1 is stored as "0.1" and repeated saving does not drift. That text fits well within 64
    // characters.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// The leading number of the text, 0 when it has none (C conversion rules).
double TextToDouble(std::string_view text)
{
    // from_chars accepts neither leading blanks nor a plus sign, which the C conversion does, so
    // both are removed first.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    // Parsing stops at the first character that does not belong to the number: "12abc" gives 12
    // and "1,5" gives 1. Text without a number, or a number out of range, gives 0.
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
        return 0;
    return value;
}

// Reads that keep the variable's value as their default.
class OptionReader {
  public:
    // Only a reference is kept, so a reader must not be used after its ini has been closed.
    explicit OptionReader(const TRegIniFile& ini) : ini_(ini) {}

    void Flag(const char* section, const char* name, bool& value) const
    {
        // The current value is passed as the default, so a missing entry leaves the variable
        // alone. Across two logins in one run, that means the value from the first one stays.
        // Options that must return to a fixed default are read from the ini directly with a
        // literal.
        value = ini_.ReadBool(section, name, value);
    }
    void Int(const char* section, const char* name, int32_t& value) const
    {
        value = ini_.ReadInteger(section, name, value);
    }
    void Word(const char* section, const char* name, uint16_t& value) const
    {
        // The cast keeps the low 16 bits, so a stored 65546 would be read as 10.
        value = static_cast<uint16_t>(ini_.ReadInteger(section, name, value));
    }
    void Double(const char* section, const char* name, double& value) const
    {
        // The default makes the trip through text and back unchanged, because DoubleText writes
        // enough digits to restore it exactly.
        value = TextToDouble(ini_.ReadString(section, name, DoubleText(value)));
    }
    void Text(const char* section, const char* name, std::string& value) const
    {
        value = ini_.ReadString(section, name, value);
    }
    // The overload for fixed buffers; the array size is deduced, so the cut in CopyText fits the
    // variable that is passed.
    template <size_t N> void Text(const char* section, const char* name, char (&value)[N]) const
    {
        CopyText(value, ini_.ReadString(section, name, value));
    }

  private:
    const TRegIniFile& ini_;
};

// Gives the globals of this file their start values, for machine and user options alike. The
// readers fall back on these values when an entry is missing, so this is where most defaults are
// decided. Some are repeated as literals in the read functions, such as MaxQty, PriceDev and the
// page names; those must be changed in both places.
void ApplyInitialValues()
{
    EnableChartOrder = EnableChartOrder2 = EnableChartOrder3 = false;
    EnableTestMenu = EnableTestSinicism = EnableChartFullFunctions = EnableFileTicker = false;
    MarginMode = 1;
    NewPriceTree = true;
    AllowChangeOrderAddQty = false;
    DisableSimpleStyle = false;
    CopyText(SpeedTestLink, "http://profile1.quelmont.example");
    CopyText(GUID, "");
    CopyText(ExternalLocalIP, "");
    CopyText(CataLogReqMD5, "");
    HelpLink = "https://help.quelmont.example/vqhelp/vqhelp_query.php";
    // These page names are repeated in ReadPageNames, which restores them whenever the ini has no
    // value.
    SingleOrderLogPage = "acc_order_log.php";
    AllOrderLogPage = "user_order_log.php";
    ApprovalLogPage = "approval_log.php";
    AccSrchPage = "acc_srch.php";
    CustInfoPage = "acc_info.php";
    PosDistPage = "pos_dist.php";
    ReportOrderPage = "order_cfm.php";
    TradeReportPage = "done_trade.php";
    MarginCallPage = "marginc.php";
    WhatIfCallPage = "marginc_if.php";
    MarginCutPage = "margincut.php";
    OpenTradeReport = "open_trade.php";
    AutoOddLotOrder = true;
    MainTopmost = false;
    TradeTableUpdateInterval = 0.5;
    SplitOrderMaxLots = 3000;
    SplitOrderGatewayType = 1;
    AutoSize = false;
    ClientAutoOpenClose = true;
    InternalDdePrice = false;
    CopyText(TraderApiOrderAddress, "0.0.0.0");
    TraderApiOrderPort = 8092;
    CopyText(TraderApiPriceAddress, "0.0.0.0");
    TraderApiPricePort = 8093;
    AutoRelogin = true;

    MaxQty = 5;
    MaxSnapQty = 1;
    ManOrMinValRange = 100;
    MaxOrderValue = 0;
    PriceDev = 0.1;
    SnapQtyByMax = true;
    ResetAfterSend = ResetAccNoAfterSend = false;
    // Assigning {} brings back the member defaults from the struct's own declaration, so the
    // defaults of these groups are not found here.
    LongPriceDepth = {};
    MarginAlert = {};
    RequestDoneAlert = RequestErrorAlert = TradeAlert = AETradeAlert = InitiatorTradeAlert = true;
    TradeSaveMsg = AETradeSaveMsg = InitiatorTradeSaveMsg = false;
    TradeSound = AETradeSound = InitiatorTradeSound = false;
    ErrorSound = ConfirmSound = AcceptedSound = ProfitSound = LossSound = false;
    MgnAlertSound1 = MgnAlertSound2 = NewApprovalSound = false;
    // Sets each entry to its default file and disabled, in line with the sound flags just cleared.
    for (int sound = 0; sound < kSoundCount; ++sound)
        SoundSettings[sound] = {kSoundFiles[sound].defaultFile, false};
    BuySellHotKey = false;
    CursorActivateOrderBox = true;
    WebPriceNewWin = false;
    ClickMethod = 2;
    OrderConfirm = true;
    AutoColumnPadding = AutoRowPadding = 2;
    ReloginIntv = 60;
    CheckIdle = false;
    IdleTimeMin = 30;
    NetPosColMode = 0;
    MaxAccNoLookup = 1000;
    CopyText(AccNoLookupFile, "acmapping.csv");
    EnableAlertSystemTime = true;
    AddLinkedCodeToPrice = EnablePriceWheel = HideStockAveragePrice = false;
    EnableCheckSync = true;
    EditColumnOff = FocusRowOff = TableColorOff = false;
    ApprovalNotPopup = ApprovalAutoFollow = false;
    ShortSellAlert = CrossOrderAlert = ClosePMarketPrice = true;
    ChangOrderSAllPrice = PosPasteNetQty = ShowProductExpDate = false;
    NewOneKeyClose = false;
    NewOneKeyTicks = 0;
    OrderHKDelBuy = 112;
    OrderHKDelSell = 123;
    OrderHKDelAll = 118;
    OrderHKDelLast = 122;
    OrderHKFollowBid = 115;
    OrderHKFollowSell = 120;
    OrderHKFollowBuy = 116;
    OrderHKFollowAsk = 119;
    OrderHKQClosePos = 117;
    OrderHKReverse = 114;
    CataMenuLastUpdate = BrokerLastUpdate = NewProfileLastUpdate = 0;
    CopyText(ChartWebDomain_Last, "");
    EnableClientMarketOrder = false;
    ClientMarketOrderTicks = 5;
    EnableQuickClose = false;
    ChartTrading = {};
    UpdateActionTime = 0;
}

// Runs the defaults while the program loads. It must stay below the globals: within one source
// file they are initialised in the order they are written, and a std::string assigned to before
// its own construction would be undefined behaviour. The order against globals of other source
// files is not fixed, so their initialisers must not count on these values.
const bool kInitialValuesApplied = (ApplyInitialValues(), true);

// First stage of ReadGeneralSettings. Apart from the texts cleared on the way, a missing entry
// leaves the variable as it was.
void ReadMachineValues(const OptionReader& read)
{
    read.Flag(kGeneral, "EnableChartOrder", EnableChartOrder);
    read.Flag(kGeneral, "EnableChartOrder2", EnableChartOrder2);
    read.Flag(kGeneral, "EnableChartOrder3", EnableChartOrder3);
    read.Flag(kGeneral, "EnableTestMenu", EnableTestMenu);
    read.Flag(kGeneral, "EnableTestSinicism", EnableTestSinicism);
    read.Flag(kGeneral, "EnableChartFullFunctions", EnableChartFullFunctions);
    read.Flag(kGeneral, "EnableFileTicker", EnableFileTicker);
    read.Int(kGeneral, "MarginMode", MarginMode);
    read.Flag(kGeneral, "NewPriceTree", NewPriceTree);
    read.Flag(kGeneral, "AllowChangeOrderAddQty", AllowChangeOrderAddQty);
    read.Flag(kGeneral, "DisableSimpleStyle", DisableSimpleStyle);
    // The upgrade component is a Windows installer; this build has none to
    // hand kUpgradeInfoUrl to.
    read.Text(kGeneral, "SpeedTestLink", SpeedTestLink);
    DebugPrint("Last_myip:%s", SpeedTestLink);
    // Cleared first because Text falls back on the current content; a missing entry then gives an
    // empty string instead of the value from an earlier read. CataLogReqMD5 is treated the same
    // way below.
    CopyText(GUID, "");
    read.Text(kGeneral, "GUID", GUID);
    // This value is in the "Login" section and is not cleared first, so a missing entry keeps the
    // address already held.
    read.Text("Login", "ExternalLocalIP", ExternalLocalIP);
    CopyText(CataLogReqMD5, "");
    read.Text(kGeneral, "CataLogReqMD5", CataLogReqMD5);
    read.Text(kGeneral, "HelpLink", HelpLink);
}

// Page names whose default is fixed: a missing value restores it.
void ReadPageNames(const TRegIniFile& ini)
{
    // Ties an ini value name to the variable it fills and the default to restore; a further page
    // needs a row here and a start value in ApplyInitialValues.
    struct Page {
        const char* value;
        std::string* page;
        const char* defaultName;
    };
    const Page pages[] = {
        {"SingleOrderLogPage", &SingleOrderLogPage, "acc_order_log.php"},
        {"AllOrderLogPage", &AllOrderLogPage, "user_order_log.php"},
        {"ApprovalLogPage", &ApprovalLogPage, "approval_log.php"},
        {"AccSrchPage", &AccSrchPage, "acc_srch.php"},
        {"CustInfoPage", &CustInfoPage, "acc_info.php"},
        {"PosDistPage", &PosDistPage, "pos_dist.php"},
        {"ReportOrderPage", &ReportOrderPage, "order_cfm.php"},
        {"TradeReportPage", &TradeReportPage, "done_trade.php"},
        {"MarginCallPage", &MarginCallPage, "marginc.php"},
        {"WhatIfCallPage", &WhatIfCallPage, "marginc_if.php"},
        {"MarginCutPage", &MarginCutPage, "margincut.php"},
        {"OpenTradeReport", &OpenTradeReport, "open_trade.php"},
    };
    for (const Page& page : pages)
        *page.page = ini.ReadString(kGeneral, page.value, page.defaultName);
}

// Last stage of ReadGeneralSettings. Besides reading values it acts on the running program through
// hooks, so the hooks must be set before the settings are read.
void ReadMachineBehaviour(const OptionReader& read)
{
    const TOptionHooks& hooks = Hooks();
    read.Flag(kGeneral, "AutoOddLotOrder", AutoOddLotOrder);
    // The window's present state becomes the default, the stored value overrides it, and the
    // result is handed back to the window. With nothing stored, the window therefore keeps the
    // state it has.
    if (hooks.mainTopmost)
        MainTopmost = hooks.mainTopmost();
    read.Flag(kGeneral, "MainTopmost", MainTopmost);
    if (hooks.applyMainTopmost)
        hooks.applyMainTopmost(MainTopmost);
    // ClientAtsMode is not one of this file's globals and gets no start value from
    // ApplyInitialValues; a missing entry leaves it as it is.
    read.Int(kGeneral, "ClientAtsMode", ClientAtsMode);
    read.Double(kGeneral, "TradeTableUpdateInterval", TradeTableUpdateInterval);
    read.Int(kGeneral, "SplitOrderMaxLots", SplitOrderMaxLots);
    // The reader has no one-byte form, so the value passes through an int32_t and is cut to its
    // low 8 bits: a stored 257 would give 1.
    int32_t gatewayType = SplitOrderGatewayType;
    read.Int(kGeneral, "SplitOrderGatewayType", gatewayType);
    SplitOrderGatewayType = static_cast<uint8_t>(gatewayType);
    read.Flag(kGeneral, "AutoSize", AutoSize);
    read.Flag(kGeneral, "ClientAutoOpenClose", ClientAutoOpenClose);
    read.Flag(kGeneral, "InternalDdePrice", InternalDdePrice);
    read.Text(kTraderApi, "OrderAddress", TraderApiOrderAddress);
    read.Word(kTraderApi, "OrderPort", TraderApiOrderPort);
    read.Text(kTraderApi, "PriceAddress", TraderApiPriceAddress);
    read.Word(kTraderApi, "PricePort", TraderApiPricePort);
    read.Flag(kGeneral, "AutoRelogin", AutoRelogin);
    // The probe is requested before the server list is handed over.
    if (hooks.requestProfileProbe)
        hooks.requestProfileProbe();
    if (hooks.setCloudProfileServers)
        hooks.setCloudProfileServers(kCloudProfileServers, 5);
}

// The quantities and the price deviation use literal defaults, so a user without stored values
// gets 5, 1, 100 and 0.1 and not the numbers of whoever was logged in before. The three flags at
// the end keep their current value instead.
void ReadOrderRequest(const TRegIniFile& ini, const OptionReader& read)
{
    MaxQty = ini.ReadInteger(kOrderRequest, "MaxQty", 5);
    MaxSnapQty = ini.ReadInteger(kOrderRequest, "MaxSnapQty", 1);
    ManOrMinValRange = ini.ReadInteger(kOrderRequest, "ManOrMinValRange", 100);
    // Without the right the limit is 0 and the stored text is not looked at. SaveOrderRequest
    // makes the same check, so this forced 0 does not overwrite the stored limit.
    MaxOrderValue =
        HasRightByte(109, 6) ? TextToDouble(ini.ReadString(kOrderRequest, "MaxOrderValue", "0")) : 0;
    PriceDev = TextToDouble(ini.ReadString(kOrderRequest, "PriceDev", "0.1"));
    read.Flag(kOrderRequest, "SnapQtyByMax", SnapQtyByMax);
    read.Flag(kOrderRequest, "ResetAfterSend", ResetAfterSend);
    read.Flag(kOrderRequest, "ResetAccNoAfterSend", ResetAccNoAfterSend);
}

// Each limit is looked up in the present section, then in the old one, then falls back on a
// literal. With no Level1 in "LongPriceDepth" but 8 in "LongPriceQueue", the result is 8; with
// neither it is 5. Saving writes to the present section, which from then on takes precedence.
void ReadLongPriceDepth(const TRegIniFile& ini, const OptionReader& read)
{
    // Older installations kept the band limits in "LongPriceQueue".
    LongPriceDepth.Level1 =
        ini.ReadInteger(kLongPriceDepth, "Level1", ini.ReadInteger(kLongPriceQueue, "Level1", 5));
    LongPriceDepth.Level2 =
        ini.ReadInteger(kLongPriceDepth, "Level2", ini.ReadInteger(kLongPriceQueue, "Level2", 50));
    read.Int(kLongPriceDepth, "MaxDepth", LongPriceDepth.MaxDepth);
}

// ReadUserOptions calls this only for users with right byte 100 bit 2; for the others MarginAlert
// keeps the values it holds. SaveUserOptions makes the same check before writing.
void ReadMarginAlert(const OptionReader& read)
{
    TMarginAlertOptions& alert = MarginAlert;
    read.Flag(kMarginAlert, "Enabled1", alert.Enabled1);
    read.Flag(kMarginAlert, "Enabled2", alert.Enabled2);
    read.Double(kMarginAlert, "Level1", alert.Level1);
    read.Double(kMarginAlert, "Level2", alert.Level2);
    read.Double(kMarginAlert, "LoanAlertLevel1", alert.LoanAlertLevel1);
    read.Double(kMarginAlert, "LoanAlertLevel2", alert.LoanAlertLevel2);
    read.Flag(kMarginAlert, "ShowPopup1", alert.ShowPopup1);
    read.Flag(kMarginAlert, "ShowPopup2", alert.ShowPopup2);
    read.Flag(kMarginAlert, "PlaySound1", alert.PlaySound1);
    read.Flag(kMarginAlert, "PlaySound2", alert.PlaySound2);
    read.Text(kMarginAlert, "PopupMessage1", alert.PopupMessage1);
    read.Text(kMarginAlert, "PopupMessage2", alert.PopupMessage2);
    read.Int(kMarginAlert, "SleepInterval", alert.SleepInterval);
}

// Reads the file names for the sounds from first to last, both included. The range is split over
// two callers, so a new sound must fall within one of their ranges to get its file name read.
void ReadSoundFiles(const TRegIniFile& ini, int first, int last)
{
    for (int sound = first; sound <= last; ++sound)
        SoundSettings[sound].fileName =
            ini.ReadString(kGeneral, kSoundFiles[sound].value, kSoundFiles[sound].defaultFile);
}

// Reads the flags before building the enabled list, because SoundSettings takes copies: a flag
// changed later does not reach SoundSettings by itself.
void ReadAlertsAndSounds(const TRegIniFile& ini, const OptionReader& read)
{
    read.Flag(kGeneral, "RequestDoneAlert", RequestDoneAlert);
    read.Flag(kGeneral, "RequestErrorAlert", RequestErrorAlert);
    read.Flag(kGeneral, "TradeAlert", TradeAlert);
    // One setting drives all three flags. These copies must follow the read of TradeAlert, or they
    // would carry its previous value; the message and sound groups below work the same way.
    AETradeAlert = InitiatorTradeAlert = TradeAlert;
    read.Flag(kGeneral, "TradeSaveMsg", TradeSaveMsg);
    AETradeSaveMsg = InitiatorTradeSaveMsg = TradeSaveMsg;
    read.Flag(kGeneral, "TradeSound", TradeSound);
    AETradeSound = InitiatorTradeSound = TradeSound;
    read.Flag(kGeneral, "ErrorSound", ErrorSound);
    read.Flag(kGeneral, "ConfirmSound", ConfirmSound);
    read.Flag(kGeneral, "AcceptedSound", AcceptedSound);
    read.Flag(kGeneral, "ProfitSound", ProfitSound);
    read.Flag(kGeneral, "LossSound", LossSound);
    read.Flag(kGeneral, "MgnAlertSound1", MgnAlertSound1);
    read.Flag(kGeneral, "MgnAlertSound2", MgnAlertSound2);
    read.Flag(kGeneral, "NewApprovalSound", NewApprovalSound);
    ReadSoundFiles(ini, sndTrade, sndInitiatorTrade);

    // Listed in the order of the sound numbers. TradeSound fills the first three places, which
    // matches the copies made above. The sound flags read earlier in this function supply the
    // rest.
    const bool enabled[kSoundCount] = {TradeSound,     TradeSound,     TradeSound,      ErrorSound,
                                       ConfirmSound,   AcceptedSound,  ProfitSound,     LossSound,
                                       MgnAlertSound1, MgnAlertSound2, NewApprovalSound};
    for (int sound = 0; sound < kSoundCount; ++sound)
        SoundSettings[sound].enabled = enabled[sound];
}

// Mixes two kinds of default: entries read through the reader keep their current value when
// missing, while the lookup file and the two approval flags return to a literal.
void ReadWindowOptions(const TRegIniFile& ini, const OptionReader& read)
{
    read.Flag(kGeneral, "BuySellHotKey", BuySellHotKey);
    read.Flag(kGeneral, "CursorActivateOrderBox", CursorActivateOrderBox);
    read.Flag(kGeneral, "WebPriceNewWin", WebPriceNewWin);
    // Completes the file names begun in ReadAlertsAndSounds, which covers the trade sounds.
    ReadSoundFiles(ini, sndError, sndNewApproval);
    read.Int(kGeneral, "ClickMethod", ClickMethod);
    read.Flag(kGeneral, "OrderConfirm", OrderConfirm);
    read.Int(kGeneral, "AutoColumnPadding", AutoColumnPadding);
    read.Int(kGeneral, "AutoRowPadding", AutoRowPadding);
    read.Int(kGeneral, "ReloginIntv", ReloginIntv);
    read.Flag(kGeneral, "CheckIdle", CheckIdle);
    read.Int(kGeneral, "IdleTimeMin", IdleTimeMin);
    read.Int(kGeneral, "NetPosColMode", NetPosColMode);
    read.Int(kGeneral, "MaxAccNoLookup", MaxAccNoLookup);
    CopyText(AccNoLookupFile, ini.ReadString(kGeneral, "AccNoLookupFile", "acmapping.csv"));
    read.Flag(kGeneral, "EnableAlertSystemTime", EnableAlertSystemTime);
    read.Flag(kGeneral, "AddLinkedCodeToPrice", AddLinkedCodeToPrice);
    read.Flag(kGeneral, "EnablePriceWheel", EnablePriceWheel);
    read.Flag(kGeneral, "HideStockAveragePrice", HideStockAveragePrice);
    read.Flag(kGeneral, "EnableCheckSync", EnableCheckSync);
    read.Flag(kGeneral, "EditColumnOff", EditColumnOff);
    read.Flag(kGeneral, "FocusRowOff", FocusRowOff);
    read.Flag(kGeneral, "TableColorOff", TableColorOff);
    ApprovalNotPopup = ini.ReadBool(kGeneral, "ApprovalNotPopup", false);
    ApprovalAutoFollow = ini.ReadBool(kGeneral, "ApprovalAutoFollow", false);
    read.Flag(kGeneral, "ShortSellAlert", ShortSellAlert);
    read.Flag(kGeneral, "CrossOrderAlert", CrossOrderAlert);
    read.Flag(kGeneral, "ClosePMarketPrice", ClosePMarketPrice);
    read.Flag(kGeneral, "ChangOrderSAllPrice", ChangOrderSAllPrice);
    read.Flag(kGeneral, "PosPasteNetQty", PosPasteNetQty);
    read.Flag(kGeneral, "ShowProductExpDate", ShowProductExpDate);
    read.Flag(kGeneral, "NewOneKeyClose", NewOneKeyClose);
    // The right is checked after the read so that it has the last word over a stored true.
    // SaveOrderBehaviour skips the value under the same condition, so the user's stored choice
    // survives and returns with the right.
    if (!HasRightByte(127, 5))
        NewOneKeyClose = false;
    read.Int(kGeneral, "NewOneKeyTicks", NewOneKeyTicks);
    // Single-window mode switches the option off as well, even for a user who has the right.
    // NewOneKeyTicks keeps the number that was read.
    if (HookTrue(Hooks().isSingleWindow))
        NewOneKeyClose = false;
}

// Reads the order hot keys, the update stamps and the last chart domain, and ends with the options
// for client market orders, whose rights can end the function early.
void ReadHotKeysAndStamps(const TRegIniFile& ini, const OptionReader& read)
{
    read.Word(kGeneral, "OrderHKDelBuy", OrderHKDelBuy);
    read.Word(kGeneral, "OrderHKDelSell", OrderHKDelSell);
    read.Word(kGeneral, "OrderHKDelAll", OrderHKDelAll);
    read.Word(kGeneral, "OrderHKDelLast", OrderHKDelLast);
    read.Word(kGeneral, "OrderHKFollowBid", OrderHKFollowBid);
    read.Word(kGeneral, "OrderHKFollowSell", OrderHKFollowSell);
    read.Word(kGeneral, "OrderHKFollowBuy", OrderHKFollowBuy);
    read.Word(kGeneral, "OrderHKFollowAsk", OrderHKFollowAsk);
    read.Word(kGeneral, "OrderHKQClosePos", OrderHKQClosePos);
    read.Word(kGeneral, "OrderHKReverse", OrderHKReverse);
    CataMenuLastUpdate = ini.ReadInteger(kGeneral, "CataMenuLastUpdate", 0);
    BrokerLastUpdate = ini.ReadInteger(kGeneral, "BrokerLastUpdate", 0);
    NewProfileLastUpdate = ini.ReadInteger(kGeneral, "NewProfileLastUpdate", 0);
    // Without a cloud profile the next downloads start afresh.
    if (!HookTrue(Hooks().hasProfile))
        CataMenuLastUpdate = BrokerLastUpdate = NewProfileLastUpdate = 0;
    // With nothing stored, the current domain stands in for the last one; with no hook either, the
    // text is empty.
    const std::string domain = Hooks().chartWebDomain ? Hooks().chartWebDomain() : std::string();
    CopyText(ChartWebDomain_Last, ini.ReadString(kGeneral, "ChartWebDomain_Last", domain));

    // This return ends the function, so options that do not depend on the right must be read above
    // it. ClientMarketOrderTicks keeps its value in this case; only the two flags are switched
    // off.
    if (!HasRightByte(105, 4)) {
        EnableClientMarketOrder = false;
        EnableQuickClose = false;
        return;
    }
    read.Flag(kGeneral, "EnableClientMarketOrder", EnableClientMarketOrder);
    read.Int(kGeneral, "ClientMarketOrderTicks", ClientMarketOrderTicks);
    // Quick close needs both rights: byte 105 bit 4 to get here and byte 110 bit 7 to be read.
    if (HasRightByte(110, 7))
        read.Flag(kGeneral, "EnableQuickClose", EnableQuickClose);
    else
        EnableQuickClose = false;
}

// The role's preset desktop for a user key that has none yet.
void ImportRoleDesktop()
{
    // Existing desktop settings are left alone, so a user's own layout is not replaced by the
    // preset.
    if (HasDesktopSettings() || !Hooks().defaultDesktopFileName)
        return;
    // The first matching right decides. A user with both 102 bit 5 and 101 bit 0 gets 'f', and 's'
    // is reached only when none of the three rights before it is held. With no match nothing is
    // imported.
    char role = 0;
    if (HasRightByte(102, 5))
        role = 'f';
    else if (HasRightByte(100, 5) || HasRightByte(111, 0))
        role = 'o';
    else if (HasRightByte(101, 0))
        role = 's';
    if (role == 0)
        return;
    const std::string file = Hooks().defaultDesktopFileName(role);
    // An empty file name skips the import. A non-zero result is logged, with the name cut to 200
    // characters, and reading the options goes on.
    if (!file.empty() && ImportDesktopSettings(file.c_str()) != 0)
        WriteLog("Import default desktop failed: %.200s", file.c_str());
}

// Lets the callers list optional steps without testing each one; an empty std::function would
// throw if it were called.
void RunHook(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

// The counterpart of OptionReader::Double: both use the text form of DoubleText, so a saved value
// is read back unchanged.
void WriteDouble(TRegIniFile& ini, const char* section, const char* name, double value)
{
    ini.WriteString(section, name, DoubleText(value));
}

// The first part of SaveUserOptions, all in the "General" section and without right checks.
void SaveGeneralAlerts(TRegIniFile& ini)
{
    ini.WriteInteger(kGeneral, "ClickMethod", ClickMethod);
    // The pairs hold copies of the flags taken at this point, and the loop writes each under its
    // own name. A name must match the one used for reading exactly, or the option falls back to
    // its default at the next read.
    const std::pair<const char*, bool> flags[] = {
        {"OrderConfirm", OrderConfirm},
        {"RequestDoneAlert", RequestDoneAlert},
        {"RequestErrorAlert", RequestErrorAlert},
        {"TradeAlert", TradeAlert},
        {"AETradeAlert", AETradeAlert},
        {"InitiatorTradeAlert", InitiatorTradeAlert},
        {"TradeSaveMsg", TradeSaveMsg},
        {"AETradeSaveMsg", AETradeSaveMsg},
        {"InitiatorTradeSaveMsg", InitiatorTradeSaveMsg},
        {"BuySellHotKey", BuySellHotKey},
        {"CursorActivateOrderBox", CursorActivateOrderBox},
        {"WebPriceNewWin", WebPriceNewWin},
        {"EnableAlertSystemTime", EnableAlertSystemTime},
        {"ConfirmSound", ConfirmSound},
        {"AcceptedSound", AcceptedSound},
        {"ErrorSound", ErrorSound},
        {"TradeSound", TradeSound},
        {"AETradeSound", AETradeSound},
        {"InitiatorTradeSound", InitiatorTradeSound},
        {"ProfitSound", ProfitSound},
        {"LossSound", LossSound},
        {"NewApprovalSound", NewApprovalSound},
        {"CheckIdle", CheckIdle},
    };
    for (const auto& [name, value] : flags)
        ini.WriteBool(kGeneral, name, value);
    ini.WriteInteger(kGeneral, "IdleTimeMin", IdleTimeMin);
    ini.WriteInteger(kGeneral, "ReloginIntv", ReloginIntv);
    ini.WriteBool(kGeneral, "EnablePriceWheel", EnablePriceWheel);
    ini.WriteBool(kGeneral, "HideStockAveragePrice", HideStockAveragePrice);
    ini.WriteBool(kGeneral, "ShortSellAlert", ShortSellAlert);
    ini.WriteBool(kGeneral, "CrossOrderAlert", CrossOrderAlert);
}

void SaveOrderRequest(TRegIniFile& ini)
{
    WriteDouble(ini, kOrderRequest, "PriceDev", PriceDev);
    // Without the right MaxOrderValue was forced to 0 on reading; writing it would erase the limit
    // stored for the user.
    if (HasRightByte(109, 6))
        WriteDouble(ini, kOrderRequest, "MaxOrderValue", MaxOrderValue);
    ini.WriteInteger(kOrderRequest, "MaxQty", MaxQty);
    ini.WriteInteger(kOrderRequest, "MaxSnapQty", MaxSnapQty);
    ini.WriteInteger(kOrderRequest, "ManOrMinValRange", ManOrMinValRange);
    ini.WriteBool(kOrderRequest, "SnapQtyByMax", SnapQtyByMax);
    ini.WriteBool(kOrderRequest, "ResetAfterSend", ResetAfterSend);
    ini.WriteBool(kOrderRequest, "ResetAccNoAfterSend", ResetAccNoAfterSend);
    // The band limits go to the present section only; the older "LongPriceQueue" entries are left
    // as they are.
    ini.WriteInteger(kLongPriceDepth, "Level1", LongPriceDepth.Level1);
    ini.WriteInteger(kLongPriceDepth, "Level2", LongPriceDepth.Level2);
    ini.WriteInteger(kLongPriceDepth, "MaxDepth", LongPriceDepth.MaxDepth);
}

// Writes the same names that ReadMarginAlert reads. The caller checks the right first, because
// without it the values in memory may not be this user's.
void SaveMarginAlert(TRegIniFile& ini)
{
    const TMarginAlertOptions& alert = MarginAlert;
    ini.WriteBool(kMarginAlert, "Enabled1", alert.Enabled1);
    WriteDouble(ini, kMarginAlert, "Level1", alert.Level1);
    WriteDouble(ini, kMarginAlert, "LoanAlertLevel1", alert.LoanAlertLevel1);
    ini.WriteBool(kMarginAlert, "ShowPopup1", alert.ShowPopup1);
    ini.WriteBool(kMarginAlert, "PlaySound1", alert.PlaySound1);
    ini.WriteString(kMarginAlert, "PopupMessage1", alert.PopupMessage1);
    ini.WriteBool(kMarginAlert, "Enabled2", alert.Enabled2);
    WriteDouble(ini, kMarginAlert, "Level2", alert.Level2);
    WriteDouble(ini, kMarginAlert, "LoanAlertLevel2", alert.LoanAlertLevel2);
    ini.WriteBool(kMarginAlert, "ShowPopup2", alert.ShowPopup2);
    ini.WriteBool(kMarginAlert, "PlaySound2", alert.PlaySound2);
    ini.WriteString(kMarginAlert, "PopupMessage2", alert.PopupMessage2);
    ini.WriteInteger(kMarginAlert, "SleepInterval", alert.SleepInterval);
}

void SaveOrderBehaviour(TRegIniFile& ini)
{
    // The nesting follows ReadHotKeysAndStamps: options switched off for lack of a right are not
    // written, so their stored values stay. A user with the first right but not the second saves
    // the market order options and leaves EnableQuickClose untouched.
    if (HasRightByte(105, 4)) {
        ini.WriteBool(kGeneral, "EnableClientMarketOrder", EnableClientMarketOrder);
        ini.WriteInteger(kGeneral, "ClientMarketOrderTicks", ClientMarketOrderTicks);
        if (HasRightByte(110, 7))
            ini.WriteBool(kGeneral, "EnableQuickClose", EnableQuickClose);
    }
    ini.WriteBool(kGeneral, "EnableCheckSync", EnableCheckSync);
    ini.WriteBool(kGeneral, "EditColumnOff", EditColumnOff);
    ini.WriteBool(kGeneral, "FocusRowOff", FocusRowOff);
    ini.WriteBool(kGeneral, "TableColorOff", TableColorOff);
    // In single-window mode NewOneKeyClose was forced to false on reading, so writing it would
    // lose the choice made for the normal mode. The ticks are left out along with it.
    if (!HookTrue(Hooks().isSingleWindow)) {
        ini.WriteInteger(kGeneral, "NewOneKeyTicks", NewOneKeyTicks);
        if (HasRightByte(127, 5))
            ini.WriteBool(kGeneral, "NewOneKeyClose", NewOneKeyClose);
    }
    ini.WriteBool(kGeneral, "ClosePMarketPrice", ClosePMarketPrice);
    ini.WriteBool(kGeneral, "ChangOrderSAllPrice", ChangOrderSAllPrice);
    ini.WriteBool(kGeneral, "PosPasteNetQty", PosPasteNetQty);
    ini.WriteBool(kGeneral, "ShowProductExpDate", ShowProductExpDate);
    // The codes are 16 bits wide and are widened to integers when written, so they come back
    // through OptionReader::Word without loss.
    const std::pair<const char*, uint16_t> hotKeys[] = {
        {"OrderHKDelBuy", OrderHKDelBuy},         {"OrderHKDelSell", OrderHKDelSell},
        {"OrderHKDelAll", OrderHKDelAll},         {"OrderHKFollowBid", OrderHKFollowBid},
        {"OrderHKFollowSell", OrderHKFollowSell}, {"OrderHKFollowBuy", OrderHKFollowBuy},
        {"OrderHKFollowAsk", OrderHKFollowAsk},   {"OrderHKQClosePos", OrderHKQClosePos},
        {"OrderHKDelLast", OrderHKDelLast},       {"OrderHKReverse", OrderHKReverse},
    };
    for (const auto& [name, code] : hotKeys)
        ini.WriteInteger(kGeneral, name, code);
}

} // namespace

// Replaces the whole set: a hook left empty in the new set is cleared even if the old set had it.
// Call this before reading settings, since both read functions use the hooks.
void SetOptionHooks(TOptionHooks hooks)
{
    Hooks() = std::move(hooks);
}

void ReadGeneralSettings()
{
    // The registry root is set before the first ini is opened, so that OpenRootIni can work from
    // it.
    SetRegRoot("quelmont");
    TRegIniPtr ini = OpenRootIni();
    // Without an ini the globals keep their present values, and no hook is called.
    if (!ini)
        return;
    // The reader refers to the ini, so the stages using it must finish before CloseIni takes the
    // ini over.
    const OptionReader read(*ini);
    ReadMachineValues(read);
    ReadPageNames(*ini);
    ReadMachineBehaviour(read);
    CloseIni(std::move(ini));
}

// Call this after the login has delivered the user's rights, since they decide which options are
// read and which are forced off. If the user ini cannot be opened, the function ends at once: no
// desktop is imported, no hook runs and the chart trading settings are not read.
void ReadUserOptions()
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    const OptionReader read(*ini);
    ReadOrderRequest(*ini, read);
    ReadLongPriceDepth(*ini, read);
    if (HasRightByte(100, 2))
        ReadMarginAlert(read);
    ReadAlertsAndSounds(*ini, read);
    ReadWindowOptions(*ini, read);
    ReadHotKeysAndStamps(*ini, read);
    // The section name is spelled this way in the store; correcting the spelling would leave the
    // old section in place.
    ini->EraseSection("Catagory");
    // Closed before the steps below, because ReadChartTradingSettings opens the user ini for
    // itself.
    CloseIni(std::move(ini));

    // The import comes before the hook that resets the desktop properties, so that hook runs with
    // any imported preset already in place.
    ImportRoleDesktop();
    const TOptionHooks& hooks = Hooks();
    RunHook(hooks.resetDesktopProperties);
    RunHook(hooks.loadBrokerColors);
    RunHook(hooks.prodDevLoad);
    RunHook(hooks.fiAlertLoad);
    ReadChartTradingSettings();
}

// Writes the options in four groups, the margin alerts only with the right under which they are
// read. Chart trading settings are not included; SaveChartTradingSettings writes those.
void SaveUserOptions()
{
    TRegIniPtr ini = OpenUserIni();
    if (ini) {
        SaveGeneralAlerts(*ini);
        SaveOrderRequest(*ini);
        if (HasRightByte(100, 2))
            SaveMarginAlert(*ini);
        SaveOrderBehaviour(*ini);
        CloseIni(std::move(ini));
    }
    // Outside the check on purpose of order: this opens the root ini, so it runs after the user
    // ini is closed and also when that one could not be opened.
    SaveUpdateActionTime();
}

// Opens its own ini, so it can be called alone as well as at the end of ReadUserOptions. Missing
// entries keep the current values.
void ReadChartTradingSettings()
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    const OptionReader read(*ini);
    read.Int(kChartTrading, "Qty", ChartTrading.Qty);
    read.Int(kChartTrading, "Toler", ChartTrading.Toler);
    read.Flag(kChartTrading, "T1", ChartTrading.T1);
    read.Flag(kChartTrading, "ChartTradingInactive", ChartTrading.ChartTradingInactive);
    read.Flag(kChartTrading, "ChartOrderAutoFollow", ChartTrading.ChartOrderAutoFollow);
    CloseIni(std::move(ini));
}

void SaveChartTradingSettings()
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    ini->WriteInteger(kChartTrading, "Qty", ChartTrading.Qty);
    ini->WriteInteger(kChartTrading, "Toler", ChartTrading.Toler);
    ini->WriteBool(kChartTrading, "T1", ChartTrading.T1);
    ini->WriteBool(kChartTrading, "ChartTradingInactive", ChartTrading.ChartTradingInactive);
    ini->WriteBool(kChartTrading, "ChartOrderAutoFollow", ChartTrading.ChartOrderAutoFollow);
    CloseIni(std::move(ini));
}

// Stores what the next login needs to compare or continue from: the chart domain in use and the
// update stamps. If the user ini cannot be opened, the update time and the alert hook at the end
// are skipped too.
void SaveLogoutSettings()
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    // The domain is asked from the hook at this moment; ChartWebDomain_Last still holds the value
    // read at login and is not what gets written.
    const std::string domain = Hooks().chartWebDomain ? Hooks().chartWebDomain() : std::string();
    ini->WriteString(kGeneral, "ChartWebDomain_Last", domain);
    ini->WriteInteger(kGeneral, "CataMenuLastUpdate", CataMenuLastUpdate);
    ini->WriteInteger(kGeneral, "BrokerLastUpdate", BrokerLastUpdate);
    ini->WriteInteger(kGeneral, "NewProfileLastUpdate", NewProfileLastUpdate);
    CloseIni(std::move(ini));
    SaveUpdateActionTime();
    RunHook(Hooks().fiAlertSave);
}

// Writes this one value without saving the other options, to the root ini from which
// ReadMachineBehaviour reads it.
void SaveAutoRelogin()
{
    TRegIniPtr ini = OpenRootIni();
    if (!ini)
        return;
    ini->WriteBool(kGeneral, "AutoRelogin", AutoRelogin);
    CloseIni(std::move(ini));
}

// Stores the time in the root ini under a section for the current profile system, so several
// systems on one machine keep separate times.
void SaveUpdateActionTime()
{
    if (UpdateActionTime == 0)
        return;
    TRegIniPtr ini = OpenRootIni();
    if (!ini)
        return;
    const std::string systemId = Hooks().profileSystemId ? Hooks().profileSystemId() : std::string();
    char section[128];
    // If SafeRegKeyName returns "A1", the section is "Profile\A1". The name is cut to 100
    // characters; with the 8 of the prefix and the terminator that makes 109 at most, which fits
    // the 128-byte buffer.
    snprintf(section, sizeof section, "Profile\\%.100s", SafeRegKeyName(systemId, 100).c_str());
    ini->WriteInteger(section, "UpdateActionTime", UpdateActionTime);
    CloseIni(std::move(ini));
}

namespace qm::testing {

// Puts this file's globals back to their start values between tests. The hooks are not part of
// this, so a test that sets hooks must replace them itself.
void ResetOptions()
{
    (void)kInitialValuesApplied;
    ApplyInitialValues();
}

} // namespace qm::testing
