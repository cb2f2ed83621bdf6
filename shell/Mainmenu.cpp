#include "shell/Mainmenu.h"

#include <cstring>

#include "core/Commondata.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"

const char* const kPresetButtons[3] = {"btnDesktopFuture", "btnDesktopOption", "btnDesktopStock"};
const char* const kAccountCommands[8] = {"mnuCashInOut",          "mnuCreditChange",     "mnuMaxMarginChange",
                                         "mnuMaxLoanLimitChange", "mnuAccControl",       "mnuPosChange",
                                         "mnuCliCashReq",         "mnuUnpresentedChange"};

namespace {

using S = TMenuState;
using V = TMenuVisibility;
using I = TMenuItem;

bool R(int rightByte, int bit)
{
    return HasRightByte(rightByte, bit);
}
bool Admin()
{
    return R(100, 2);
}
bool Shown(const V& v, const char* name)
{
    auto it = v.find(name);
    return it != v.end() && it->second;
}
bool Never(const S&, const V&)
{
    return false;
}
bool NotSingleEntry()
{
    return !R(109, 7);
}
bool DdePriceRights(const S& s)
{
    return s.internalDdePrice || R(110, 3) || R(110, 4);
}
bool DepositRights()
{
    return Admin() ? R(102, 1) : R(120, 4) || R(108, 6);
}

#define RULE(expression) +[](const S& s, const V& v) -> bool { return (void)s, (void)v, (expression); }

// The menu tree in order. Captions by text id; 0 keeps the form caption.
const std::vector<I>& Items()
{
    static const std::vector<I> items = {
        // File
        {"mnuFile", nullptr, 142, "&File", I::Submenu},
        {"mnuLogin", "mnuFile", 143, "Log&in"},
        {"mnuLogout", "mnuFile", 144, "Log&out"},
        {"mnuDeviceSecurity", "mnuFile", 2740, "Device Security Management", I::Item, false, "TfrmDeviceList",
         RULE(s.logged && (R(122, 4) || R(122, 7)))},
        {"N4", "mnuFile", 0, "-", I::Separator},
        {"mnuEnglish", "mnuFile", 200, "&English"},
        {"mnuTChinese", "mnuFile", 201, "Traditional Chinese"},
        {"mnuSChinese", "mnuFile", 202, "Simplified Chinese"},
        {"N5", "mnuFile", 0, "-", I::Separator},
        {"mnuExit", "mnuFile", 145, "E&xit"},
        // Market
        {"mnuMarket", nullptr, 146, "&Market", I::Submenu},
        {"mnuPriceInfo", "mnuMarket", 147, "Market &Price", I::Item, false, "TfrmTreePriceBox"},
        {"mnuPriceDepth", "mnuMarket", 148, "Price &Depth", I::Item, false, "TfrmPriceDepth"},
        {"mnuLongPriceDepth", "mnuMarket", 149, "&Long Price Depth", I::Item, false, "TfrmLongPrice"},
        {"mnuPriceDetail", "mnuMarket", 150, "&Quote Price", I::Item, false, "TfrmPriceDetail",
         RULE(R(103, 7))},
        {"mnuWebPrice", "mnuMarket", 176, "Web &Price", I::Item, true, nullptr, RULE(R(104, 1))},
        {"mnuOptPrice", "mnuMarket", 151, "&Deziva Devevo", I::Item, false, "TfrmOptPrice", RULE(R(100, 5))},
        {"mnuRT", "mnuMarket", 0, "RT", I::Item, true, "TfrmRT", RULE(R(100, 7) && s.testMenu)},
        {"mnuFXFuture", "mnuMarket", 152, "F&X Future", I::Item, true, "TfrmFXFutChild"},
        {"mnuFXSpot", "mnuMarket", 0, "FX Future (Muli-Spot)", I::Item, false, "TfrmFXFut",
         RULE(R(105, 3) && s.testMenu)},
        {"mnuSepMessage", "mnuMarket", 0, "-", I::Separator},
        {"mnuGenMsg", "mnuMarket", 155, "&General Message"},
        {"mnuOrderTradeMessage", "mnuMarket", 2625, "Order Trade Message", I::Item, false,
         "TfrmOrderTradeLog", RULE(R(117, 2))},
        {"mnuStockMarket", "mnuMarket", 0, "&Stock Market", I::Submenu, true, nullptr,
         RULE(R(101, 0) && s.testMenu)},
        {"mnuNewNewsBox", "mnuStockMarket", 0, "&News"},
        {"mnuNewsQuery", "mnuStockMarket", 0, "News &Query"},
        {"mnuNewTextPageBox", "mnuStockMarket", 0, "&Text Page"},
        {"mnuTextPageQuery", "mnuStockMarket", 0, "Text Page Q&uery"},
        {"mnuNewMostActiveSecBox", "mnuStockMarket", 0, "&Most Active Securities"},
        {"mnuNewIndexBox", "mnuStockMarket", 0, "&Index"},
        {"mnuNewOddLotBox", "mnuStockMarket", 0, "&Odd Lot Market"},
        // Orders
        {"mnuOrder", nullptr, 156, "&Orders", I::Submenu},
        {"mnuOldEnterOrder", "mnuOrder", 157, "&Old Style Enter Order", I::Item, false, "TfrmOrderEntry2",
         RULE(R(105, 7))},
        {"mnuEnterOrder", "mnuOrder", 158, "&Enter Order", I::Item, false, "TfrmOrderEntry3",
         RULE(!R(109, 7) || R(102, 0) || R(105, 0))},
        {"mnuQuickEnterOrder", "mnuOrder", 160, "&Quick Enter Order", I::Item, false, "TfrmQuickOrderEntry",
         RULE(R(104, 6) && NotSingleEntry())},
        {"mnuMouseTrade", "mnuOrder", 2721, "Click To Trade", I::Item, false, "TfrmMouseTrade",
         RULE(R(109, 0) && NotSingleEntry())},
        {"mnuStoredOrder", "mnuOrder", 0, "Stored Order", I::Item, false, "TStoreOrderForm",
         RULE(R(110, 5) && NotSingleEntry())},
        {"mnuNewOrderEntry1", "mnuOrder", 2580, "Advance Order", I::Item, false, "TfrmNewOrderEntry",
         RULE(R(125, 4) && NotSingleEntry())},
        {"mnuEasyOrderEntry", "mnuOrder", 787, "Easy Order", I::Item, false, "TfrmEasyOrderBox",
         RULE(!R(120, 5) && NotSingleEntry())},
        {"mnuBulkOrderEntry", "mnuOrder", 3205, "Bulk Enter Order", I::Item, false, "TfrmBulkOrderBox",
         RULE(R(120, 3) && Admin() && NotSingleEntry())},
        {"mnuCtpArbOrderEntry2", "mnuOrder", 3196, "Spreader Order", I::Item, false, "TfrmCtpArbOrderEntry2",
         RULE(!R(122, 2) && NotSingleEntry())},
        {"mnuInlandEnterOrder", "mnuOrder", 2885, "Enter Order(Inland)", I::Item, false, "TfrmOrderEntry4",
         RULE(R(124, 2) && NotSingleEntry())},
        {"mnuEnterOrderTest", "mnuOrder", 0, "Enter Order(Test)", I::Item, true, "TfrmOrderEntry5"},
        {"mnuWebOrder", "mnuOrder", 1659, "Web Enter Order", I::Item, false, "TfrmWebOrderEntry",
         RULE(R(126, 5))},
        {"mnuOrderLogSplit", "mnuOrder", 0, "-", I::Separator, false, nullptr, RULE(R(101, 4))},
        {"mnuWebOrderLog", "mnuOrder", 232, "Order Log", I::Item, false, nullptr, RULE(R(101, 4))},
        // Trades
        {"mnuTrade", nullptr, 162, "&Trades", I::Submenu},
        {"mnuTicker", "mnuTrade", 163, "&Ticker", I::Item, false, "TfrmTicker2"},
        {"mnuTradeStat", "mnuTrade", 164, "Trade &Statistics", I::Item, false, "TfrmPos"},
        {"mnuTradeMessage", "mnuTrade", 165, "Trade &Message", I::Item, false, nullptr, RULE(R(109, 1))},
        {"mnuSepChart", "mnuTrade", 0, "-", I::Separator, true, nullptr,
         RULE(Shown(v, "mnuIntradayChart") || Shown(v, "mnuVolatChart") || Shown(v, "mnuTickerChart") ||
              Shown(v, "mnuPriceChartPro"))},
        {"mnuIntradayChart", "mnuTrade", 153, "&Intraday Chart", I::Item, true, nullptr,
         RULE(R(100, 0) || R(101, 1))},
        {"mnuVolatChart", "mnuTrade", 154, "&Volatility Chart", I::Item, true, nullptr,
         RULE(R(105, 5) && s.testMenu)},
        {"mnuTickerChart", "mnuTrade", 166, "Ticker &Chart", I::Item, true, nullptr,
         RULE(R(100, 0) || R(101, 1))},
        {"mnuPriceChartPro", "mnuTrade", 168, "VQ Chart Analysis (Pro)", I::Item, true, "TfrmNewVQChart",
         RULE(R(110, 0))},
        {"mnuPriceChartPro2", "mnuTrade", 0, "Rirur Ozuro Zud 2", I::Item, true, "TfrmNewVQChart2"},
        {"mnuSepInputTrade", "mnuTrade", 0, "-", I::Separator, true, nullptr,
         RULE(Shown(v, "mnuInputTrade") || Shown(v, "mnuInputOddLotTrade"))},
        {"mnuInputTrade", "mnuTrade", 0, "I&nput Trade", I::Item, true, nullptr, Never},
        {"mnuInputOddLotTrade", "mnuTrade", 167, "&Odd Lot Trade", I::Item, true, nullptr, RULE(R(104, 7))},
        // Account
        {"mnuAccount", nullptr, 170, "&Account", I::Submenu},
        {"mnuAccountInfo", "mnuAccount", 171, "&Account Info", I::Item, false, "TfrmAccBox",
         RULE(!R(114, 4))},
        {"mnuPosBook", "mnuAccount", 172, "&Option Position Book", I::Item, true, "TfrmPosBookBox", Never},
        {"mnuCliCashReq", "mnuAccount", 246, "Client Withdrawal Request", I::Item, true},
        {"mnuAccDeposit", "mnuAccount", 248, "Account Deposit", I::Item, false, nullptr,
         RULE(DepositRights())},
        {"mnuAccWithdrawal", "mnuAccount", 249, "Account Withdrawal", I::Item, false, nullptr,
         RULE(DepositRights())},
        // Tools
        {"mnuTools", nullptr, 173, "Too&ls", I::Submenu},
        {"mnuWebChart", "mnuTools", 175, "Web &Chart", I::Item, true, nullptr, RULE(R(104, 2))},
        {"mnuPriceAlert", "mnuTools", 177, "Price &Alert", I::Item, true, "TfrmPriceAlert", RULE(R(104, 0))},
        {"mnuFinanInspector", "mnuTools", 2656, "Financial Inspector", I::Item, false, nullptr,
         RULE(R(122, 6) && Admin())},
        {"mnuHKStockChart", "mnuTools", 0, "ZA Doriz Uvoro", I::Item, true, nullptr, Never},
        {"mnuProgramTradeMenu", "mnuTools", 179, "DDE Program Trade", I::Submenu, true, nullptr,
         RULE(DdePriceRights(s))},
        {"mnuProgramOrder", "mnuProgramTradeMenu", 180, "DDE Program Order", I::Item, false, "TfrmDdeOrder2",
         RULE(R(110, 4))},
        {"mnuProgramPrice", "mnuProgramTradeMenu", 181, "DDE Program Price", I::Item, false, nullptr,
         RULE(DdePriceRights(s))},
        {"mnuProgramChart", "mnuProgramTradeMenu", 182, "DDE Program Chart", I::Item, false, nullptr,
         RULE(s.internalDdePrice || (R(110, 3) && R(110, 0)))},
        {"mnuTraderAPI", "mnuTools", 0, "Trader API", I::Submenu, true, nullptr, Never},
        {"mnuTraderAPIStart", "mnuTraderAPI", 0, "Start"},
        {"mnuTraderAPIStop", "mnuTraderAPI", 0, "Stop"},
        {"mnuTraderAPIMenu", "mnuTools", 2608, "Trader API", I::Item, true, nullptr,
         RULE(R(112, 1) || R(112, 2))},
        {"mnuOptionChart", "mnuTools", 2612, "Option Chart", I::Item, true, "TfrmStressTest",
         RULE(R(112, 0))},
        {"mnuClock", "mnuTools", 178, "Computer Clock", I::Item, false, "TfrmClock"},
        {"mnuSingleWin", "mnuTools", 0, "Single Win", I::Item, true, nullptr, nullptr, "Ctrl+Alt+Z", true},
        {"mnuAutoSpreader", "mnuTools", 2828, "Auto Spreader", I::Item, false, "TfrmCtpArbOrderEntry", Never},
        {"mnuCTP", "mnuTools", 2826, "CTP", I::Submenu, false, nullptr, RULE(!R(122, 3))},
        {"mnuCTPLogin", "mnuCTP", 2827, "CTP Login"},
        {"mnuCTPAccInfo", "mnuCTP", 2832, "CTP Account Info", I::Item, false, "TfrmCTPMain"},
        {"mnuCTPPrice", "mnuCTP", 2829, "CTP Market Price", I::Item, false, "TfrmCtpPrice"},
        {"mnuLogoutCTP", "mnuCTP", 2833, "CTP Logout"},
        {"mnuCtpArbOrderBox", "mnuCTP", 3011, "Spreader Info", I::Item, false, "TfrmCtpArbOrderBox", Never},
        {"mnuCtpArbProdEntry", "mnuCTP", 3009, "Spreader Product", I::Item, false, "TfrmCtpArbProductEntry",
         Never},
        // Admin
        {"mnuAdmin", nullptr, 220, "Admi&n", I::Submenu, true},
        {"mnuMarginCheck", "mnuAdmin", 221, "&Margin Check", I::Item, false, "TfrmAccMgn"},
        {"mnuMarginCallList", "mnuAdmin", 2707, "Margin Call List", I::Item, false, nullptr, RULE(R(113, 5))},
        {"mnuLoanCallMV", "mnuAdmin", 2711, "Loan Call List (by Loan/Market%)", I::Item, false, nullptr,
         RULE(R(115, 3))},
        {"mnuLoanCallMR", "mnuAdmin", 2712, "Loan Call List (by Loan/Marginable%)", I::Item, false, nullptr,
         RULE(R(115, 4))},
        {"mnuCutMargin", "mnuAdmin", 243, "Auto Liquidation", I::Item, false, nullptr,
         RULE(R(108, 3) && Admin())},
        {"mnuTradeConfirm", "mnuAdmin", 241, "Trade Confirmation", I::Item, false, "TfrmAETrade",
         RULE(R(107, 3) && Admin())},
        {"mnuAETradeReport", "mnuAdmin", 242, "Trade Confirmation(Web)", I::Item, false, "TfrmAETradeReport",
         RULE(R(126, 1) && Admin())},
        {"mnuAdminSplit1", "mnuAdmin", 0, "-", I::Separator},
        {"mnuCashInOut", "mnuAdmin", 223, "&Cash In/Out", I::Item, false, nullptr,
         RULE(R(102, 1) && Admin())},
        {"mnuUnpresentedChange", "mnuAdmin", 247, "Unpresented Change", I::Item, false, nullptr,
         RULE(R(108, 7) && Admin())},
        {"mnuPosChange", "mnuAdmin", 227, "Stock/Commodity In/Out", I::Item, false, nullptr,
         RULE(R(103, 6) && Admin())},
        {"mnuCreditChange", "mnuAdmin", 224, "C&redit Granted Change", I::Item, false, nullptr,
         RULE(R(102, 2) && Admin())},
        {"mnuMaxMarginChange", "mnuAdmin", 225, "Ma&ximum Margin Change", I::Item, false, nullptr,
         RULE(R(102, 3) && Admin())},
        {"mnuMaxLoanLimitChange", "mnuAdmin", 226, "Maximum Loan Limit Change", I::Item, false, nullptr,
         RULE(R(102, 4) && Admin())},
        {"mnuManualDeal", "mnuAdmin", 228, "Ma&nual Dealing", I::Item, false, "TfrmOrderDeal",
         RULE(R(101, 2) && Admin())},
        {"mnuOrderApproval", "mnuAdmin", 229, "Order A&pproval", I::Item, false, "TfrmOrderApprove",
         RULE((R(101, 3) || R(106, 6)) && Admin())},
        {"mnuCashApproval", "mnuAdmin", 230, "Cash Approval", I::Item, false, nullptr,
         RULE((R(108, 4) || R(111, 4)) && Admin())},
        {"N2", "mnuAdmin", 0, "-", I::Separator},
        {"mnuTradeBlotter", "mnuAdmin", 2654, "Trade Blotter", I::Item, false, "TfrmAllTradeBlotter",
         RULE(R(122, 5))},
        {"mnuWebOrderDist", "mnuAdmin", 233, "&Order Distribution", I::Item, false, nullptr,
         RULE(R(103, 5) && Admin())},
        {"mnuWebPosDist", "mnuAdmin", 234, "Portfolio &Distribution", I::Item, false, nullptr,
         RULE(R(101, 5) && Admin())},
        {"mnuMarginCallReport", "mnuAdmin", 235, "Margin Call Report", I::Item, false, nullptr,
         RULE(R(101, 6) && Admin())},
        {"mnuWhatIfCallReport", "mnuAdmin", 236, "What If Margin Call Report", I::Item, true},
        {"mnuDoneTradeReport", "mnuAdmin", 237, "Done Trade Report", I::Item, false, nullptr,
         RULE(R(106, 4) && Admin())},
        {"mnuOpenTradeReport", "mnuAdmin", 244, "Previous Position Report", I::Item, false, nullptr,
         RULE(R(112, 5) && Admin())},
        {"mnuAdminSplit2", "mnuAdmin", 0, "-", I::Separator},
        {"mnuAccControl", "mnuAdmin", 238, "&Account Control"},
        {"mnuUserControl", "mnuAdmin", 0, "User Control", I::Item, false, nullptr, RULE(R(117, 7))},
        {"mnuMarketControl", "mnuAdmin", 0, "Mar&ket Control", I::Item, true},
        {"mnuAdminMsg", "mnuAdmin", 239, "Admin Message", I::Item, false, nullptr, RULE(R(102, 7))},
        {"mnuServerMsg", "mnuAdmin", 240, "Server Message", I::Item, false, nullptr, RULE(R(109, 2))},
        {"mnuClosePositionMonitor", "mnuAdmin", 250, "Close Position Monitor", I::Item, false,
         "TfrmClosePosMonitor", RULE(R(125, 6))},
        // Status
        {"mnuStatus", nullptr, 183, "&Status", I::Submenu},
        {"mnuConnectionStatus", "mnuStatus", 184, "&Connection Status", I::Item, false, "TfrmConStatus"},
        {"mnuSwitchSystem", "mnuStatus", 1354, "Switch System", I::Item, false, "TfrmSwitchSystem",
         RULE(R(120, 2))},
        // Preference
        {"mnuPreference", nullptr, 185, "&Preference", I::Submenu},
        {"mnuGenPrefer", "mnuPreference", 186, "&General Preference"},
        {"mnuAccPref", "mnuPreference", 187, "&Account Preference", I::Item, false, nullptr, RULE(Admin())},
        {"mnuSetTable", "mnuPreference", 188, "&Table Preference", I::Submenu},
        {"mnuDataFont", "mnuSetTable", 191, "&Font"},
        {"mnuTickerFont", "mnuSetTable", 192, "&Ticker Font"},
        {"mnuOptPriceFont", "mnuSetTable", 193, "Deziva Devevo Font"},
        {"mnuDataColor", "mnuSetTable", 194, "&Data Color"},
        {"mnuBidColor", "mnuSetTable", 195, "&Bid Color"},
        {"mnuAskColor", "mnuSetTable", 196, "&Ask Color"},
        {"mnuTableL1Color", "mnuSetTable", 197, "Table &Primary Color"},
        {"mnuTableL2Color", "mnuSetTable", 198, "Table &Secondary Color"},
        {"mnuOrderEntryColor", "mnuSetTable", 199, "&Order Entry Color", I::Item, false, nullptr,
         RULE(Shown(v, "mnuEnterOrder") || Shown(v, "mnuOldEnterOrder"))},
        {"mnuSetChart", "mnuPreference", 2250, "Chart Text Preference", I::Submenu},
        {"mnuChartTextSize", "mnuSetChart", 0, "Text Size", I::Submenu, true},
        {"mnIndSmall", "mnuChartTextSize", 0, "Small(Def)"},
        {"mnIndMedian", "mnuChartTextSize", 0, "Median"},
        {"mnIndBig", "mnuChartTextSize", 0, "Big"},
        {"mnuShapeTextColor", "mnuSetChart", 2251, "Shape Text Color"},
        {"mnuSetOrderButton", "mnuPreference", 2252, "AccInfo Button Text", I::Submenu},
        {"mnuSetOrderButS", "mnuSetOrderButton", 2253, "S(Default)"},
        {"mnuSetOrderButM", "mnuSetOrderButton", 2254, "M"},
        {"mnuSetOrderButL", "mnuSetOrderButton", 2255, "L"},
        {"mnuChgPsw", "mnuPreference", 189, "Change &Password"},
        {"mnuMasterAPI", "mnuPreference", 203, "Master API", I::Submenu, true, nullptr,
         RULE(Shown(v, "mnuMasterAPIServer") || Shown(v, "mnuMasterAPIClient"))},
        {"mnuMasterAPIServer", "mnuMasterAPI", 204, "Server Control", I::Item, false, nullptr,
         RULE(R(103, 0))},
        {"mnuMasterAPIClient", "mnuMasterAPI", 205, "Client Control", I::Item, false, nullptr,
         RULE(R(103, 1))},
        {"mnuShowMgnAccName", "mnuPreference", 0, "Show Margin Check  Account Name ", I::Item, false, nullptr,
         Never},
        // Desktop
        {"mnuDesktop", nullptr, 206, "&Desktop", I::Submenu},
        {"mnuSaveDesktop", "mnuDesktop", 207, "&Save Desktop"},
        {"mnuLoadDesktop", "mnuDesktop", 208, "&Load Desktop"},
        {"mnuSavePresetDesktop", "mnuDesktop", 210, "Save De&fault Desktop", I::Submenu},
        {"mnuSaveDesktopFuture", "mnuSavePresetDesktop", 211, "F (Futures)"},
        {"mnuSaveDesktopOption", "mnuSavePresetDesktop", 212, "O (Option)"},
        {"mnuSaveDesktopStock", "mnuSavePresetDesktop", 213, "S (Security)"},
        {"mnuLoadPresetDesktop", "mnuDesktop", 2623, "Load Preset Desktop", I::Submenu},
        {"mnuLoadDesktopFuture", "mnuLoadPresetDesktop", 211, "F (Futures)"},
        {"mnuLoadDesktopOption", "mnuLoadPresetDesktop", 212, "O (Option)"},
        {"mnuLoadDesktopStock", "mnuLoadPresetDesktop", 213, "S (Security)"},
        {"mnuSaveDesktopWeb", "mnuDesktop", 2662, "Save Desktop To Cloud", I::Item, false, nullptr, Never},
        {"mnuLoadDesktopWeb", "mnuDesktop", 2663, "Load Desktop From Cloud", I::Item, false, nullptr, Never},
        {"N1", "mnuDesktop", 0, "-", I::Separator},
        {"mnuL1D1", "mnuDesktop", 209, "Lock Desktop"},
        {"mnuTopmost", "mnuDesktop", 2642, "Stay On Top"},
        // Help
        {"mnuHelpMain", nullptr, 214, "&Help", I::Submenu},
        {"mnuCheckUpgrade", "mnuHelpMain", 217, "&Check Upgrade"},
        {"mnuWhatsNew", "mnuHelpMain", 216, "&What's New"},
        {"mnuUserManual", "mnuHelpMain", 215, "&User Manual"},
        {"mnuTeaching", "mnuHelpMain", 2405, "eLearning", I::Item, true, nullptr, RULE(s.eLearningPage)},
        {"mnuCustomerOpinion", "mnuHelpMain", 219, "Customer Opinion", I::Item, true, nullptr,
         RULE(s.customerOpinionPage)},
        {"mnuFAQ", "mnuHelpMain", 1252, "FAQ", I::Item, true},
        {"mnuDisclaimer", "mnuHelpMain", 1873, "Disclaimer"},
        {"mnuAbout", "mnuHelpMain", 218, "&About"},
        // Tool kit: an item of the menu bar
        {"mnuToolKit", nullptr, 251, "Tool Kit", I::Item, true},
        // Test: form captions only
        {"mnuTest", nullptr, 0, "Test", I::Submenu, true},
        {"mnuNewWebMsg", "mnuTest", 0, "New Web Msg"},
        {"mnuDebugBox", "mnuTest", 0, "Debug Box"},
        {"mnuShowStatusBar", "mnuTest", 0, "Show &Status Bar"},
        {"mnuPrintUserOptions", "mnuTest", 0, "Print User Options"},
        {"mnuShowPriceRequest", "mnuTest", 0, "Show Price Req"},
        {"mnuShowLongPriceReq", "mnuTest", 0, "Show Long Price Req"},
        {"mnuShowTickerReq", "mnuTest", 0, "Show Ticker Req"},
        {"mnuSavePriceData", "mnuTest", 0, "Save Price Data"},
        {"mnuShowBroker", "mnuTest", 0, "Show Broker List"},
        {"mnuShowSysInfo", "mnuTest", 0, "Show System Info"},
        {"mnuEnableAutoSize", "mnuTest", 0, "Auto Size"},
        {"mnuUpdateVolatility", "mnuTest", 0, "Update Volatility"},
        {"mnuQuickOrderEntry", "mnuTest", 0, "QuickOrderEntry1", I::Item, false, "TfrmQuickOrderEntry1"},
        {"mnuNewOrderEntry", "mnuTest", 0, "New Order Entry  For Quick Key"},
        {"mnuNewSingleWin", "mnuTest", 0, "New Single Win", I::Item, false, "TfrmNewSingleWin"},
        {"mnuMgnCallAcc", "mnuTest", 0, "Margin Acc Box"},
        {"mnuOldChart", "mnuTest", 0, "Old Pro Chart", I::Item, false, "TChartForm"},
        {"mnuGetLocalhost", "mnuTest", 0, "Show Internal  IP"},
        {"mnuGetInternet", "mnuTest", 0, "Show External IP"},
        {"mnuGetMac", "mnuTest", 0, "Show MAC"},
        {"mnuTest1", "mnuTest", 0, "LoanToMV"},
        {"mnuStrategyBox", "mnuTest", 2609, "Strategy Program", I::Submenu, false, nullptr, RULE(true)},
        {"mnuStrategyProgram", "mnuStrategyBox", 2610, "Strategy Manager", I::Item, true,
         "TfrmStrategyManager"},
        {"mnuShowScripter", "mnuStrategyBox", 2382, "Strategy Editor", I::Item, false, "TfrmScripter"},
        {"mnuStrategyMessage", "mnuStrategyBox", 2611, "Strategy Message"},
        {"mnuDecodeLog", "mnuTest", 0, "Decode Log (today)"},
        {"mnuDecodeLog2", "mnuTest", 0, "Decode Log (8.77.4)(today)"},
        {"mnuCheckCNIP", "mnuTest", 0, "Check IS CN IP", I::Item, false, "TfrmCheckCNIP"},
        {"mnuGetCpuDist", "mnuTest", 0, "Get CPU DISK ID"},
        {"mnuSetSingleTitleBar", "mnuTest", 0, "Set Single TitleBar"},
        {"mnuSaveSingleDesktop", "mnuTest", 0, "Save Single Desktop"},
        {"mnuCheckIEVersion", "mnuTest", 0, "CheckIEVersion"},
        {"mnuTestUpgrade", "mnuTest", 0, "Test Upgrade"},
    };
    return items;
}

#undef RULE

// Each preset's save and load items follow its caption button.
constexpr const char* kPresetItems[3][2] = {{"mnuSaveDesktopFuture", "mnuLoadDesktopFuture"},
                                            {"mnuSaveDesktopOption", "mnuLoadDesktopOption"},
                                            {"mnuSaveDesktopStock", "mnuLoadDesktopStock"}};

bool PresetRights(int preset)
{
    if (R(113, 2))
        return false;
    switch (preset) {
    case 0:
        return R(102, 5);
    case 1:
        return R(100, 5) || R(111, 0);
    default:
        return R(101, 0);
    }
}

} // namespace

const std::vector<TMenuItem>& MainMenuItems()
{
    return Items();
}

const TMenuItem* FindMenuItem(const std::string& name)
{
    for (const TMenuItem& item : Items())
        if (name == item.name)
            return &item;
    return nullptr;
}

TMenuVisibility InitialMenuVisibility()
{
    TMenuVisibility visibility;
    for (const TMenuItem& item : Items())
        visibility[item.name] = !item.hiddenAtStart;
    for (const char* button : kPresetButtons)
        visibility[button] = false;
    return visibility;
}

void ApplyTopMenuRules(const TMenuState& state, TMenuVisibility& visibility)
{
    const bool windows = state.logged && !state.single;
    for (const char* menu :
         {"mnuMarket", "mnuOrder", "mnuTrade", "mnuAccount", "mnuTools", "mnuStatus", "mnuDesktop"})
        visibility[menu] = windows;
    visibility["mnuAdmin"] = windows && Admin();
    visibility["mnuPreference"] = state.logged;
    visibility["mnuDeviceSecurity"] = state.logged && (R(122, 4) || R(122, 7));
    visibility["mnuToolKit"] = state.logged && state.toolKitPage;
    visibility["mnuCheckUpgrade"] = state.logged;
}

void ApplyItemRules(const TMenuState& state, TMenuVisibility& visibility)
{
    // Twice: a rule that names items listed after it reads them as set in this pass.
    for (int pass = 0; pass < 2; ++pass)
        for (const TMenuItem& item : Items())
            if (item.shown)
                visibility[item.name] = item.shown(state, visibility);
    for (int preset = 0; preset < 3; ++preset) {
        const bool shown = state.presetFile[preset] && PresetRights(preset);
        visibility[kPresetButtons[preset]] = shown;
        for (const char* item : kPresetItems[preset])
            visibility[item] = shown;
    }
    visibility["mnuSavePresetDesktop"] = visibility["mnuSaveDesktopFuture"] ||
                                         visibility["mnuSaveDesktopOption"] ||
                                         visibility["mnuSaveDesktopStock"];
    visibility["mnuLoadPresetDesktop"] = visibility["mnuSavePresetDesktop"];
}

std::string OrderButtonSizeItem(int32_t size)
{
    switch (size) {
    case 8:
        return "mnuSetOrderButS";
    case 10:
        return "mnuSetOrderButM";
    case 12:
        return "mnuSetOrderButL";
    default:
        return "";
    }
}

bool AccountCommandsEnabled()
{
    return ClientAcc.AccNo[0] != '\0' && !AccessedAsAE;
}
