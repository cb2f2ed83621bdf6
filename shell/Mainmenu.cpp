#include "shell/Mainmenu.h"

#include <cstring>

#include "core/Commondata.h"
#include "core/Rights.h"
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

bool Admin()
{
    return HasRight(Right::Administrator);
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
    return !HasRight(Right::BookingOnly);
}
bool DdePriceRights(const S& s)
{
    return s.internalDdePrice || HasRight(Right::DdePrice) || HasRight(Right::DdePrice2);
}
bool DepositRights()
{
    return Admin() ? HasRight(Right::CashInOut)
                   : HasRight(Right::ClientCashRequest) || HasRight(Right::CashWithdrawal);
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
         RULE(s.logged && (HasRight(Right::BusinessDate) || HasRight(Right::DeviceSecurity)))},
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
         RULE(HasRight(Right::PriceDetail))},
        {"mnuWebPrice", "mnuMarket", 176, "Web &Price", I::Item, true, nullptr,
         RULE(HasRight(Right::WebPrice))},
        {"mnuOptPrice", "mnuMarket", 151, "&Deziva Devevo", I::Item, false, "TfrmOptPrice",
         RULE(HasRight(Right::OptionTrading))},
        {"mnuRT", "mnuMarket", 0, "RT", I::Item, true, "TfrmRT",
         RULE(HasRight(Right::RealTimeWindow) && s.testMenu)},
        {"mnuFXFuture", "mnuMarket", 152, "F&X Future", I::Item, true, "TfrmFXFutChild"},
        {"mnuFXSpot", "mnuMarket", 0, "FX Future (Muli-Spot)", I::Item, false, "TfrmFXFut",
         RULE(HasRight(Right::FxFuture) && s.testMenu)},
        {"mnuSepMessage", "mnuMarket", 0, "-", I::Separator},
        {"mnuGenMsg", "mnuMarket", 155, "&General Message"},
        {"mnuOrderTradeMessage", "mnuMarket", 2625, "Order Trade Message", I::Item, false,
         "TfrmOrderTradeLog", RULE(HasRight(Right::OrderTradeMessage))},
        {"mnuStockMarket", "mnuMarket", 0, "&Stock Market", I::Submenu, true, nullptr,
         RULE(HasRight(Right::Securities) && s.testMenu)},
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
         RULE(HasRight(Right::OldStyleOrderEntry))},
        {"mnuEnterOrder", "mnuOrder", 158, "&Enter Order", I::Item, false, "TfrmOrderEntry3",
         RULE(!HasRight(Right::BookingOnly) || HasRight(Right::TradeBooking) ||
              HasRight(Right::ManualTrade))},
        {"mnuQuickEnterOrder", "mnuOrder", 160, "&Quick Enter Order", I::Item, false, "TfrmQuickOrderEntry",
         RULE(HasRight(Right::QuickOrderEntry) && NotSingleEntry())},
        {"mnuMouseTrade", "mnuOrder", 2721, "Click To Trade", I::Item, false, "TfrmMouseTrade",
         RULE(HasRight(Right::ClickToTrade) && NotSingleEntry())},
        {"mnuStoredOrder", "mnuOrder", 0, "Stored Order", I::Item, false, "TStoreOrderForm",
         RULE(HasRight(Right::StoredOrder) && NotSingleEntry())},
        {"mnuNewOrderEntry1", "mnuOrder", 2580, "Advance Order", I::Item, false, "TfrmNewOrderEntry",
         RULE(HasRight(Right::AdvanceOrder) && NotSingleEntry())},
        {"mnuEasyOrderEntry", "mnuOrder", 787, "Easy Order", I::Item, false, "TfrmEasyOrderBox",
         RULE(!HasRight(Right::NoEasyOrder) && NotSingleEntry())},
        {"mnuBulkOrderEntry", "mnuOrder", 3205, "Bulk Enter Order", I::Item, false, "TfrmBulkOrderBox",
         RULE(HasRight(Right::BulkOrder) && Admin() && NotSingleEntry())},
        {"mnuCtpArbOrderEntry2", "mnuOrder", 3196, "Spreader Order", I::Item, false, "TfrmCtpArbOrderEntry2",
         RULE(!HasRight(Right::NoSpreaderOrder) && NotSingleEntry())},
        {"mnuInlandEnterOrder", "mnuOrder", 2885, "Enter Order(Inland)", I::Item, false, "TfrmOrderEntry4",
         RULE(HasRight(Right::InlandOrderEntry) && NotSingleEntry())},
        {"mnuEnterOrderTest", "mnuOrder", 0, "Enter Order(Test)", I::Item, true, "TfrmOrderEntry5"},
        {"mnuWebOrder", "mnuOrder", 1659, "Web Enter Order", I::Item, false, "TfrmWebOrderEntry",
         RULE(HasRight(Right::WebOrderEntry))},
        {"mnuOrderLogSplit", "mnuOrder", 0, "-", I::Separator, false, nullptr,
         RULE(HasRight(Right::OrderLog))},
        {"mnuWebOrderLog", "mnuOrder", 232, "Order Log", I::Item, false, nullptr,
         RULE(HasRight(Right::OrderLog))},
        // Trades
        {"mnuTrade", nullptr, 162, "&Trades", I::Submenu},
        {"mnuTicker", "mnuTrade", 163, "&Ticker", I::Item, false, "TfrmTicker2"},
        {"mnuTradeStat", "mnuTrade", 164, "Trade &Statistics", I::Item, false, "TfrmPos"},
        {"mnuTradeMessage", "mnuTrade", 165, "Trade &Message", I::Item, false, nullptr,
         RULE(HasRight(Right::TradeMessage))},
        {"mnuSepChart", "mnuTrade", 0, "-", I::Separator, true, nullptr,
         RULE(Shown(v, "mnuIntradayChart") || Shown(v, "mnuVolatChart") || Shown(v, "mnuTickerChart") ||
              Shown(v, "mnuPriceChartPro"))},
        {"mnuIntradayChart", "mnuTrade", 153, "&Intraday Chart", I::Item, true, nullptr,
         RULE(HasRight(Right::PriceCharts) || HasRight(Right::PriceChartsSecond))},
        {"mnuVolatChart", "mnuTrade", 154, "&Volatility Chart", I::Item, true, nullptr,
         RULE(HasRight(Right::VolatilityChart) && s.testMenu)},
        {"mnuTickerChart", "mnuTrade", 166, "Ticker &Chart", I::Item, true, nullptr,
         RULE(HasRight(Right::PriceCharts) || HasRight(Right::PriceChartsSecond))},
        {"mnuPriceChartPro", "mnuTrade", 168, "VQ Chart Analysis (Pro)", I::Item, true, "TfrmNewVQChart",
         RULE(HasRight(Right::ProChart))},
        {"mnuPriceChartPro2", "mnuTrade", 0, "Rirur Ozuro Zud 2", I::Item, true, "TfrmNewVQChart2"},
        {"mnuSepInputTrade", "mnuTrade", 0, "-", I::Separator, true, nullptr,
         RULE(Shown(v, "mnuInputTrade") || Shown(v, "mnuInputOddLotTrade"))},
        {"mnuInputTrade", "mnuTrade", 0, "I&nput Trade", I::Item, true, nullptr, Never},
        {"mnuInputOddLotTrade", "mnuTrade", 167, "&Odd Lot Trade", I::Item, true, nullptr,
         RULE(HasRight(Right::OddLotTradeInput))},
        // Account
        {"mnuAccount", nullptr, 170, "&Account", I::Submenu},
        {"mnuAccountInfo", "mnuAccount", 171, "&Account Info", I::Item, false, "TfrmAccBox",
         RULE(!HasRight(Right::NoAccountWindow))},
        {"mnuPosBook", "mnuAccount", 172, "&Option Position Book", I::Item, true, "TfrmPosBookBox", Never},
        {"mnuCliCashReq", "mnuAccount", 246, "Client Withdrawal Request", I::Item, true},
        {"mnuAccDeposit", "mnuAccount", 248, "Account Deposit", I::Item, false, nullptr,
         RULE(DepositRights())},
        {"mnuAccWithdrawal", "mnuAccount", 249, "Account Withdrawal", I::Item, false, nullptr,
         RULE(DepositRights())},
        // Tools
        {"mnuTools", nullptr, 173, "Too&ls", I::Submenu},
        {"mnuWebChart", "mnuTools", 175, "Web &Chart", I::Item, true, nullptr,
         RULE(HasRight(Right::WebChart))},
        {"mnuPriceAlert", "mnuTools", 177, "Price &Alert", I::Item, true, "TfrmPriceAlert",
         RULE(HasRight(Right::PriceAlert))},
        {"mnuFinanInspector", "mnuTools", 2656, "Financial Inspector", I::Item, false, nullptr,
         RULE(HasRight(Right::AccountValueAlert) && Admin())},
        {"mnuHKStockChart", "mnuTools", 0, "ZA Doriz Uvoro", I::Item, true, nullptr, Never},
        {"mnuProgramTradeMenu", "mnuTools", 179, "DDE Program Trade", I::Submenu, true, nullptr,
         RULE(DdePriceRights(s))},
        {"mnuProgramOrder", "mnuProgramTradeMenu", 180, "DDE Program Order", I::Item, false, "TfrmDdeOrder2",
         RULE(HasRight(Right::DdePrice2))},
        {"mnuProgramPrice", "mnuProgramTradeMenu", 181, "DDE Program Price", I::Item, false, nullptr,
         RULE(DdePriceRights(s))},
        {"mnuProgramChart", "mnuProgramTradeMenu", 182, "DDE Program Chart", I::Item, false, nullptr,
         RULE(s.internalDdePrice || (HasRight(Right::DdePrice) && HasRight(Right::ProChart)))},
        {"mnuTraderAPI", "mnuTools", 0, "Trader API", I::Submenu, true, nullptr, Never},
        {"mnuTraderAPIStart", "mnuTraderAPI", 0, "Start"},
        {"mnuTraderAPIStop", "mnuTraderAPI", 0, "Stop"},
        {"mnuTraderAPIMenu", "mnuTools", 2608, "Trader API", I::Item, true, nullptr,
         RULE(HasRight(Right::TraderApiOrders) || HasRight(Right::TraderApiPrices))},
        {"mnuOptionChart", "mnuTools", 2612, "Option Chart", I::Item, true, "TfrmStressTest",
         RULE(HasRight(Right::OptionChart))},
        {"mnuClock", "mnuTools", 178, "Computer Clock", I::Item, false, "TfrmClock"},
        {"mnuSingleWin", "mnuTools", 0, "Single Win", I::Item, true, nullptr, nullptr, "Ctrl+Alt+Z", true},
        {"mnuAutoSpreader", "mnuTools", 2828, "Auto Spreader", I::Item, false, "TfrmCtpArbOrderEntry", Never},
        {"mnuCTP", "mnuTools", 2826, "CTP", I::Submenu, false, nullptr,
         RULE(!HasRight(Right::NoCtpLoginBox))},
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
        {"mnuMarginCallList", "mnuAdmin", 2707, "Margin Call List", I::Item, false, nullptr,
         RULE(HasRight(Right::MarginCallList))},
        {"mnuLoanCallMV", "mnuAdmin", 2711, "Loan Call List (by Loan/Market%)", I::Item, false, nullptr,
         RULE(HasRight(Right::LoanCallMvList))},
        {"mnuLoanCallMR", "mnuAdmin", 2712, "Loan Call List (by Loan/Marginable%)", I::Item, false, nullptr,
         RULE(HasRight(Right::LoanCallMrList))},
        {"mnuCutMargin", "mnuAdmin", 243, "Auto Liquidation", I::Item, false, nullptr,
         RULE(HasRight(Right::AutoLiquidation) && Admin())},
        {"mnuTradeConfirm", "mnuAdmin", 241, "Trade Confirmation", I::Item, false, "TfrmAETrade",
         RULE(HasRight(Right::AeTrade) && Admin())},
        {"mnuAETradeReport", "mnuAdmin", 242, "Trade Confirmation(Web)", I::Item, false, "TfrmAETradeReport",
         RULE(HasRight(Right::DoneTradeReport) && Admin())},
        {"mnuAdminSplit1", "mnuAdmin", 0, "-", I::Separator},
        {"mnuCashInOut", "mnuAdmin", 223, "&Cash In/Out", I::Item, false, nullptr,
         RULE(HasRight(Right::CashInOut) && Admin())},
        {"mnuUnpresentedChange", "mnuAdmin", 247, "Unpresented Change", I::Item, false, nullptr,
         RULE(HasRight(Right::UnpresentedChange) && Admin())},
        {"mnuPosChange", "mnuAdmin", 227, "Stock/Commodity In/Out", I::Item, false, nullptr,
         RULE(HasRight(Right::PositionChange) && Admin())},
        {"mnuCreditChange", "mnuAdmin", 224, "C&redit Granted Change", I::Item, false, nullptr,
         RULE(HasRight(Right::CreditChange) && Admin())},
        {"mnuMaxMarginChange", "mnuAdmin", 225, "Ma&ximum Margin Change", I::Item, false, nullptr,
         RULE(HasRight(Right::MaxMarginChange) && Admin())},
        {"mnuMaxLoanLimitChange", "mnuAdmin", 226, "Maximum Loan Limit Change", I::Item, false, nullptr,
         RULE(HasRight(Right::MaxLoanLimitChange) && Admin())},
        {"mnuManualDeal", "mnuAdmin", 228, "Ma&nual Dealing", I::Item, false, "TfrmOrderDeal",
         RULE(HasRight(Right::ManualDealing) && Admin())},
        {"mnuOrderApproval", "mnuAdmin", 229, "Order A&pproval", I::Item, false, "TfrmOrderApprove",
         RULE((HasRight(Right::OrderApproval) || HasRight(Right::ApprovalRequeue)) && Admin())},
        {"mnuCashApproval", "mnuAdmin", 230, "Cash Approval", I::Item, false, nullptr,
         RULE((HasRight(Right::CashApproval) || HasRight(Right::CashApprovalOther)) && Admin())},
        {"N2", "mnuAdmin", 0, "-", I::Separator},
        {"mnuTradeBlotter", "mnuAdmin", 2654, "Trade Blotter", I::Item, false, "TfrmAllTradeBlotter",
         RULE(HasRight(Right::TradeBlotter))},
        {"mnuWebOrderDist", "mnuAdmin", 233, "&Order Distribution", I::Item, false, nullptr,
         RULE(HasRight(Right::OrderDistribution) && Admin())},
        {"mnuWebPosDist", "mnuAdmin", 234, "Portfolio &Distribution", I::Item, false, nullptr,
         RULE(HasRight(Right::PortfolioDistribution) && Admin())},
        {"mnuMarginCallReport", "mnuAdmin", 235, "Margin Call Report", I::Item, false, nullptr,
         RULE(HasRight(Right::MarginCallReport) && Admin())},
        {"mnuWhatIfCallReport", "mnuAdmin", 236, "What If Margin Call Report", I::Item, true},
        {"mnuDoneTradeReport", "mnuAdmin", 237, "Done Trade Report", I::Item, false, nullptr,
         RULE(HasRight(Right::DoneTradeReportPage) && Admin())},
        {"mnuOpenTradeReport", "mnuAdmin", 244, "Previous Position Report", I::Item, false, nullptr,
         RULE(HasRight(Right::OpenTradeReport) && Admin())},
        {"mnuAdminSplit2", "mnuAdmin", 0, "-", I::Separator},
        {"mnuAccControl", "mnuAdmin", 238, "&Account Control"},
        {"mnuUserControl", "mnuAdmin", 0, "User Control", I::Item, false, nullptr,
         RULE(HasRight(Right::UserControl))},
        {"mnuMarketControl", "mnuAdmin", 0, "Mar&ket Control", I::Item, true},
        {"mnuAdminMsg", "mnuAdmin", 239, "Admin Message", I::Item, false, nullptr,
         RULE(HasRight(Right::AdminMessage))},
        {"mnuServerMsg", "mnuAdmin", 240, "Server Message", I::Item, false, nullptr,
         RULE(HasRight(Right::ServerMessage))},
        {"mnuClosePositionMonitor", "mnuAdmin", 250, "Close Position Monitor", I::Item, false,
         "TfrmClosePosMonitor", RULE(HasRight(Right::ClosePositionMonitor))},
        // Status
        {"mnuStatus", nullptr, 183, "&Status", I::Submenu},
        {"mnuConnectionStatus", "mnuStatus", 184, "&Connection Status", I::Item, false, "TfrmConStatus"},
        {"mnuSwitchSystem", "mnuStatus", 1354, "Switch System", I::Item, false, "TfrmSwitchSystem",
         RULE(HasRight(Right::SwitchSystem))},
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
         RULE(HasRight(Right::MasterApiServer))},
        {"mnuMasterAPIClient", "mnuMasterAPI", 205, "Client Control", I::Item, false, nullptr,
         RULE(HasRight(Right::MasterApiClient))},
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
        {"mnuStrategyMessage", "mnuStrategyBox", 2611, "Strategy Message", I::Item, false, "TfrmMsgBox"},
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
    if (HasRight(Right::SingleWindow))
        return false;
    switch (preset) {
    case 0:
        return HasRight(Right::Derivatives);
    case 1:
        return HasRight(Right::OptionTrading) || HasRight(Right::OptionPositions);
    default:
        return HasRight(Right::Securities);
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
    visibility["mnuDeviceSecurity"] =
        state.logged && (HasRight(Right::BusinessDate) || HasRight(Right::DeviceSecurity));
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
