#include "shell/Mainmenu.h"

#include <cstring>

#include "core/Commondata.h"
#include "core/Rights.h"
#include "core/Textids.h"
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

// The menu tree in order. Captions by text; txt::NoText keeps the form caption.
const std::vector<I>& Items()
{
    static const std::vector<I> items = {
        // File
        {"mnuFile", nullptr, txt::FileMenu, "&File", I::Submenu},
        {"mnuLogin", "mnuFile", txt::LoginMenu, "Log&in"},
        {"mnuLogout", "mnuFile", txt::LogoutMenu, "Log&out"},
        {"mnuDeviceSecurity", "mnuFile", txt::DeviceSecurityManagement, "Device Security Management", I::Item,
         false, "TfrmDeviceList",
         RULE(s.logged && (HasRight(Right::BusinessDate) || HasRight(Right::DeviceSecurity)))},
        {"N4", "mnuFile", txt::NoText, "-", I::Separator},
        {"mnuEnglish", "mnuFile", txt::EnglishMenu, "&English"},
        {"mnuTChinese", "mnuFile", txt::TraditionalChineseMenu, "Traditional Chinese"},
        {"mnuSChinese", "mnuFile", txt::SimplifiedChineseMenu, "Simplified Chinese"},
        {"N5", "mnuFile", txt::NoText, "-", I::Separator},
        {"mnuExit", "mnuFile", txt::ExitMenu, "E&xit"},
        // Market
        {"mnuMarket", nullptr, txt::MarketMenu, "&Market", I::Submenu},
        {"mnuPriceInfo", "mnuMarket", txt::MarketPriceMenu, "Market &Price", I::Item, false,
         "TfrmTreePriceBox"},
        {"mnuPriceDepth", "mnuMarket", txt::PriceDepthMenu, "Price &Depth", I::Item, false, "TfrmPriceDepth"},
        {"mnuLongPriceDepth", "mnuMarket", txt::LongPriceDepthMenu, "&Long Price Depth", I::Item, false,
         "TfrmLongPrice"},
        {"mnuPriceDetail", "mnuMarket", txt::QuotePriceMenu, "&Quote Price", I::Item, false,
         "TfrmPriceDetail", RULE(HasRight(Right::PriceDetail))},
        {"mnuWebPrice", "mnuMarket", txt::WebPriceMenu, "Web &Price", I::Item, true, nullptr,
         RULE(HasRight(Right::WebPrice))},
        {"mnuOptPrice", "mnuMarket", txt::DezivaDevevoMenu, "&Deziva Devevo", I::Item, false, "TfrmOptPrice",
         RULE(HasRight(Right::OptionTrading))},
        {"mnuRT", "mnuMarket", txt::NoText, "RT", I::Item, true, "TfrmRT",
         RULE(HasRight(Right::RealTimeWindow) && s.testMenu)},
        {"mnuFXFuture", "mnuMarket", txt::FxFutureMenu, "F&X Future", I::Item, true, "TfrmFXFutChild"},
        {"mnuFXSpot", "mnuMarket", txt::NoText, "FX Future (Muli-Spot)", I::Item, false, "TfrmFXFut",
         RULE(HasRight(Right::FxFuture) && s.testMenu)},
        {"mnuSepMessage", "mnuMarket", txt::NoText, "-", I::Separator},
        {"mnuGenMsg", "mnuMarket", txt::GeneralMessageMenu, "&General Message"},
        {"mnuOrderTradeMessage", "mnuMarket", txt::OrderTradeMessage, "Order Trade Message", I::Item, false,
         "TfrmOrderTradeLog", RULE(HasRight(Right::OrderTradeMessage))},
        {"mnuStockMarket", "mnuMarket", txt::NoText, "&Stock Market", I::Submenu, true, nullptr,
         RULE(HasRight(Right::Securities) && s.testMenu)},
        {"mnuNewNewsBox", "mnuStockMarket", txt::NoText, "&News"},
        {"mnuNewsQuery", "mnuStockMarket", txt::NoText, "News &Query"},
        {"mnuNewTextPageBox", "mnuStockMarket", txt::NoText, "&Text Page"},
        {"mnuTextPageQuery", "mnuStockMarket", txt::NoText, "Text Page Q&uery"},
        {"mnuNewMostActiveSecBox", "mnuStockMarket", txt::NoText, "&Most Active Securities"},
        {"mnuNewIndexBox", "mnuStockMarket", txt::NoText, "&Index"},
        {"mnuNewOddLotBox", "mnuStockMarket", txt::NoText, "&Odd Lot Market"},
        // Orders
        {"mnuOrder", nullptr, txt::OrdersMenu, "&Orders", I::Submenu},
        {"mnuOldEnterOrder", "mnuOrder", txt::OldStyleEnterOrderMenu, "&Old Style Enter Order", I::Item,
         false, "TfrmOrderEntry2", RULE(HasRight(Right::OldStyleOrderEntry))},
        {"mnuEnterOrder", "mnuOrder", txt::EnterOrderMenu, "&Enter Order", I::Item, false, "TfrmOrderEntry3",
         RULE(!HasRight(Right::BookingOnly) || HasRight(Right::TradeBooking) ||
              HasRight(Right::ManualTrade))},
        {"mnuQuickEnterOrder", "mnuOrder", txt::QuickEnterOrderMenu, "&Quick Enter Order", I::Item, false,
         "TfrmQuickOrderEntry", RULE(HasRight(Right::QuickOrderEntry) && NotSingleEntry())},
        {"mnuMouseTrade", "mnuOrder", txt::ClickToTrade, "Click To Trade", I::Item, false, "TfrmMouseTrade",
         RULE(HasRight(Right::ClickToTrade) && NotSingleEntry())},
        {"mnuStoredOrder", "mnuOrder", txt::NoText, "Stored Order", I::Item, false, "TStoreOrderForm",
         RULE(HasRight(Right::StoredOrder) && NotSingleEntry())},
        {"mnuNewOrderEntry1", "mnuOrder", txt::AdvanceOrder, "Advance Order", I::Item, false,
         "TfrmNewOrderEntry", RULE(HasRight(Right::AdvanceOrder) && NotSingleEntry())},
        {"mnuEasyOrderEntry", "mnuOrder", txt::EasyOrder, "Easy Order", I::Item, false, "TfrmEasyOrderBox",
         RULE(!HasRight(Right::NoEasyOrder) && NotSingleEntry())},
        {"mnuBulkOrderEntry", "mnuOrder", txt::BulkEnterOrder, "Bulk Enter Order", I::Item, false,
         "TfrmBulkOrderBox", RULE(HasRight(Right::BulkOrder) && Admin() && NotSingleEntry())},
        {"mnuCtpArbOrderEntry2", "mnuOrder", txt::SpreaderOrder, "Spreader Order", I::Item, false,
         "TfrmCtpArbOrderEntry2", RULE(!HasRight(Right::NoSpreaderOrder) && NotSingleEntry())},
        {"mnuInlandEnterOrder", "mnuOrder", txt::EnterOrderInland, "Enter Order(Inland)", I::Item, false,
         "TfrmOrderEntry4", RULE(HasRight(Right::InlandOrderEntry) && NotSingleEntry())},
        {"mnuEnterOrderTest", "mnuOrder", txt::NoText, "Enter Order(Test)", I::Item, true, "TfrmOrderEntry5"},
        {"mnuWebOrder", "mnuOrder", txt::WebEnterOrder, "Web Enter Order", I::Item, false,
         "TfrmWebOrderEntry", RULE(HasRight(Right::WebOrderEntry))},
        {"mnuOrderLogSplit", "mnuOrder", txt::NoText, "-", I::Separator, false, nullptr,
         RULE(HasRight(Right::OrderLog))},
        {"mnuWebOrderLog", "mnuOrder", txt::OrderLog, "Order Log", I::Item, false, nullptr,
         RULE(HasRight(Right::OrderLog))},
        // Trades
        {"mnuTrade", nullptr, txt::TradesMenu, "&Trades", I::Submenu},
        {"mnuTicker", "mnuTrade", txt::TickerMenu, "&Ticker", I::Item, false, "TfrmTicker2"},
        {"mnuTradeStat", "mnuTrade", txt::TradeStatisticsMenu, "Trade &Statistics", I::Item, false,
         "TfrmPos"},
        {"mnuTradeMessage", "mnuTrade", txt::TradeMessageMenu, "Trade &Message", I::Item, false, nullptr,
         RULE(HasRight(Right::TradeMessage))},
        {"mnuSepChart", "mnuTrade", txt::NoText, "-", I::Separator, true, nullptr,
         RULE(Shown(v, "mnuIntradayChart") || Shown(v, "mnuVolatChart") || Shown(v, "mnuTickerChart") ||
              Shown(v, "mnuPriceChartPro"))},
        {"mnuIntradayChart", "mnuTrade", txt::IntradayChartMenu, "&Intraday Chart", I::Item, true, nullptr,
         RULE(HasRight(Right::PriceCharts) || HasRight(Right::PriceChartsSecond))},
        {"mnuVolatChart", "mnuTrade", txt::VolatilityChartMenu, "&Volatility Chart", I::Item, true, nullptr,
         RULE(HasRight(Right::VolatilityChart) && s.testMenu)},
        {"mnuTickerChart", "mnuTrade", txt::TickerChartMenu, "Ticker &Chart", I::Item, true, nullptr,
         RULE(HasRight(Right::PriceCharts) || HasRight(Right::PriceChartsSecond))},
        {"mnuPriceChartPro", "mnuTrade", txt::VqChartAnalysisProMenu, "VQ Chart Analysis (Pro)", I::Item,
         true, "TfrmNewVQChart", RULE(HasRight(Right::ProChart))},
        // The plain chart window is a test item: shown with the test menu only.
        {"mnuPriceChartPro2", "mnuTrade", txt::NoText, "Rirur Ozuro Zud 2", I::Item, true, "TfrmNewVQChart2",
         RULE(s.testMenu)},
        {"mnuSepInputTrade", "mnuTrade", txt::NoText, "-", I::Separator, true, nullptr,
         RULE(Shown(v, "mnuInputTrade") || Shown(v, "mnuInputOddLotTrade"))},
        {"mnuInputTrade", "mnuTrade", txt::NoText, "I&nput Trade", I::Item, true, nullptr, Never},
        {"mnuInputOddLotTrade", "mnuTrade", txt::OddLotTradeMenu, "&Odd Lot Trade", I::Item, true, nullptr,
         RULE(HasRight(Right::OddLotTradeInput))},
        // Account
        {"mnuAccount", nullptr, txt::AccountMenu, "&Account", I::Submenu},
        {"mnuAccountInfo", "mnuAccount", txt::AccountInfoMenu, "&Account Info", I::Item, false, "TfrmAccBox",
         RULE(!HasRight(Right::NoAccountWindow))},
        {"mnuPosBook", "mnuAccount", txt::OptionPositionBookMenu, "&Option Position Book", I::Item, true,
         "TfrmPosBookBox", Never},
        {"mnuCliCashReq", "mnuAccount", txt::ClientWithdrawalRequestMenu, "Client Withdrawal Request",
         I::Item, true},
        {"mnuAccDeposit", "mnuAccount", txt::AccountDepositMenu, "Account Deposit", I::Item, false, nullptr,
         RULE(DepositRights())},
        {"mnuAccWithdrawal", "mnuAccount", txt::AccountWithdrawalMenu, "Account Withdrawal", I::Item, false,
         nullptr, RULE(DepositRights())},
        // Tools
        {"mnuTools", nullptr, txt::ToolsMenu, "Too&ls", I::Submenu},
        {"mnuWebChart", "mnuTools", txt::WebChartMenu, "Web &Chart", I::Item, true, nullptr,
         RULE(HasRight(Right::WebChart))},
        {"mnuPriceAlert", "mnuTools", txt::PriceAlertMenu, "Price &Alert", I::Item, true, "TfrmPriceAlert",
         RULE(HasRight(Right::PriceAlert))},
        {"mnuFinanInspector", "mnuTools", txt::FinancialInspector, "Financial Inspector", I::Item, false,
         nullptr, RULE(HasRight(Right::AccountValueAlert) && Admin())},
        {"mnuHKStockChart", "mnuTools", txt::NoText, "ZA Doriz Uvoro", I::Item, true, nullptr, Never},
        {"mnuProgramTradeMenu", "mnuTools", txt::DdeProgramTradeMenu, "DDE Program Trade", I::Submenu, true,
         nullptr, RULE(DdePriceRights(s))},
        {"mnuProgramOrder", "mnuProgramTradeMenu", txt::DdeProgramOrderMenu, "DDE Program Order", I::Item,
         false, "TfrmDdeOrder2", RULE(HasRight(Right::DdePrice2))},
        {"mnuProgramPrice", "mnuProgramTradeMenu", txt::DdeProgramPriceMenu, "DDE Program Price", I::Item,
         false, nullptr, RULE(DdePriceRights(s))},
        {"mnuProgramChart", "mnuProgramTradeMenu", txt::DdeProgramChartMenu, "DDE Program Chart", I::Item,
         false, nullptr,
         RULE(s.internalDdePrice || (HasRight(Right::DdePrice) && HasRight(Right::ProChart)))},
        {"mnuTraderAPI", "mnuTools", txt::NoText, "Trader API", I::Submenu, true, nullptr, Never},
        {"mnuTraderAPIStart", "mnuTraderAPI", txt::NoText, "Start"},
        {"mnuTraderAPIStop", "mnuTraderAPI", txt::NoText, "Stop"},
        {"mnuTraderAPIMenu", "mnuTools", txt::TraderApi, "Trader API", I::Item, true, "TfrmTraderAPIMain",
         RULE(HasRight(Right::TraderApiOrders) || HasRight(Right::TraderApiPrices))},
        {"mnuOptionChart", "mnuTools", txt::OptionChart, "Option Chart", I::Item, true, "TfrmStressTest",
         RULE(HasRight(Right::OptionChart))},
        {"mnuClock", "mnuTools", txt::ComputerClockMenu, "Computer Clock", I::Item, false, "TfrmClock"},
        {"mnuSingleWin", "mnuTools", txt::NoText, "Single Win", I::Item, true, nullptr, nullptr, "Ctrl+Alt+Z",
         true},
        {"mnuAutoSpreader", "mnuTools", txt::AutoSpreader, "Auto Spreader", I::Item, false,
         "TfrmCtpArbOrderEntry", Never},
        {"mnuCTP", "mnuTools", txt::Ctp, "CTP", I::Submenu, false, nullptr,
         RULE(!HasRight(Right::NoCtpLoginBox))},
        {"mnuCTPLogin", "mnuCTP", txt::CtpLogin, "CTP Login"},
        {"mnuCTPAccInfo", "mnuCTP", txt::CtpAccountInfo, "CTP Account Info", I::Item, false, "TfrmCTPMain"},
        {"mnuCTPPrice", "mnuCTP", txt::CtpMarketPrice, "CTP Market Price", I::Item, false, "TfrmCtpPrice"},
        {"mnuLogoutCTP", "mnuCTP", txt::CtpLogout, "CTP Logout"},
        {"mnuCtpArbOrderBox", "mnuCTP", txt::SpreaderInfo, "Spreader Info", I::Item, false,
         "TfrmCtpArbOrderBox", Never},
        {"mnuCtpArbProdEntry", "mnuCTP", txt::SpreaderProduct, "Spreader Product", I::Item, false,
         "TfrmCtpArbProductEntry", Never},
        // Admin
        {"mnuAdmin", nullptr, txt::AdminMenu, "Admi&n", I::Submenu, true},
        {"mnuMarginCheck", "mnuAdmin", txt::MarginCheckMenu, "&Margin Check", I::Item, false, "TfrmAccMgn"},
        {"mnuMarginCallList", "mnuAdmin", txt::MarginCallList, "Margin Call List", I::Item, false, nullptr,
         RULE(HasRight(Right::MarginCallList))},
        {"mnuLoanCallMV", "mnuAdmin", txt::LoanCallListLoanMarket, "Loan Call List (by Loan/Market%)",
         I::Item, false, nullptr, RULE(HasRight(Right::LoanCallMvList))},
        {"mnuLoanCallMR", "mnuAdmin", txt::LoanCallListLoanMarginable, "Loan Call List (by Loan/Marginable%)",
         I::Item, false, nullptr, RULE(HasRight(Right::LoanCallMrList))},
        {"mnuCutMargin", "mnuAdmin", txt::AutoLiquidationMenu, "Auto Liquidation", I::Item, false, nullptr,
         RULE(HasRight(Right::AutoLiquidation) && Admin())},
        {"mnuTradeConfirm", "mnuAdmin", txt::TradeConfirmationMenu, "Trade Confirmation", I::Item, false,
         "TfrmAETrade", RULE(HasRight(Right::AeTrade) && Admin())},
        {"mnuAETradeReport", "mnuAdmin", txt::TradeConfirmationWebMenu, "Trade Confirmation(Web)", I::Item,
         false, "TfrmAETradeReport", RULE(HasRight(Right::DoneTradeReport) && Admin())},
        {"mnuAdminSplit1", "mnuAdmin", txt::NoText, "-", I::Separator},
        {"mnuCashInOut", "mnuAdmin", txt::CashInOutMenu, "&Cash In/Out", I::Item, false, nullptr,
         RULE(HasRight(Right::CashInOut) && Admin())},
        {"mnuUnpresentedChange", "mnuAdmin", txt::UnpresentedChangeMenu, "Unpresented Change", I::Item, false,
         nullptr, RULE(HasRight(Right::UnpresentedChange) && Admin())},
        {"mnuPosChange", "mnuAdmin", txt::StockCommodityInOutMenu, "Stock/Commodity In/Out", I::Item, false,
         nullptr, RULE(HasRight(Right::PositionChange) && Admin())},
        {"mnuCreditChange", "mnuAdmin", txt::CreditGrantedChangeMenu, "C&redit Granted Change", I::Item,
         false, nullptr, RULE(HasRight(Right::CreditChange) && Admin())},
        {"mnuMaxMarginChange", "mnuAdmin", txt::MaximumMarginChangeMenu, "Ma&ximum Margin Change", I::Item,
         false, nullptr, RULE(HasRight(Right::MaxMarginChange) && Admin())},
        {"mnuMaxLoanLimitChange", "mnuAdmin", txt::MaximumLoanLimitChangeMenu, "Maximum Loan Limit Change",
         I::Item, false, nullptr, RULE(HasRight(Right::MaxLoanLimitChange) && Admin())},
        {"mnuManualDeal", "mnuAdmin", txt::ManualDealingMenu, "Ma&nual Dealing", I::Item, false,
         "TfrmOrderDeal", RULE(HasRight(Right::ManualDealing) && Admin())},
        {"mnuOrderApproval", "mnuAdmin", txt::OrderApprovalMenu, "Order A&pproval", I::Item, false,
         "TfrmOrderApprove",
         RULE((HasRight(Right::OrderApproval) || HasRight(Right::ApprovalRequeue)) && Admin())},
        {"mnuCashApproval", "mnuAdmin", txt::CashApprovalMenu, "Cash Approval", I::Item, false, nullptr,
         RULE((HasRight(Right::CashApproval) || HasRight(Right::CashApprovalOther)) && Admin())},
        {"N2", "mnuAdmin", txt::NoText, "-", I::Separator},
        {"mnuTradeBlotter", "mnuAdmin", txt::TradeBlotter, "Trade Blotter", I::Item, false,
         "TfrmAllTradeBlotter", RULE(HasRight(Right::TradeBlotter))},
        {"mnuWebOrderDist", "mnuAdmin", txt::OrderDistributionMenu, "&Order Distribution", I::Item, false,
         nullptr, RULE(HasRight(Right::OrderDistribution) && Admin())},
        {"mnuWebPosDist", "mnuAdmin", txt::PortfolioDistributionMenu, "Portfolio &Distribution", I::Item,
         false, nullptr, RULE(HasRight(Right::PortfolioDistribution) && Admin())},
        {"mnuMarginCallReport", "mnuAdmin", txt::MarginCallReportMenu, "Margin Call Report", I::Item, false,
         nullptr, RULE(HasRight(Right::MarginCallReport) && Admin())},
        {"mnuWhatIfCallReport", "mnuAdmin", txt::WhatIfMarginCallReportMenu, "What If Margin Call Report",
         I::Item, true},
        {"mnuDoneTradeReport", "mnuAdmin", txt::DoneTradeReportMenu, "Done Trade Report", I::Item, false,
         nullptr, RULE(HasRight(Right::DoneTradeReportPage) && Admin())},
        {"mnuOpenTradeReport", "mnuAdmin", txt::PreviousPositionReportMenu, "Previous Position Report",
         I::Item, false, nullptr, RULE(HasRight(Right::OpenTradeReport) && Admin())},
        {"mnuAdminSplit2", "mnuAdmin", txt::NoText, "-", I::Separator},
        {"mnuAccControl", "mnuAdmin", txt::AccountControlMenu, "&Account Control"},
        {"mnuUserControl", "mnuAdmin", txt::NoText, "User Control", I::Item, false, nullptr,
         RULE(HasRight(Right::UserControl))},
        {"mnuMarketControl", "mnuAdmin", txt::NoText, "Mar&ket Control", I::Item, true},
        {"mnuAdminMsg", "mnuAdmin", txt::AdminMessageMenu, "Admin Message", I::Item, false, nullptr,
         RULE(HasRight(Right::AdminMessage))},
        {"mnuServerMsg", "mnuAdmin", txt::ServerMessageMenu, "Server Message", I::Item, false, nullptr,
         RULE(HasRight(Right::ServerMessage))},
        {"mnuClosePositionMonitor", "mnuAdmin", txt::ClosePositionMonitorMenu, "Close Position Monitor",
         I::Item, false, "TfrmClosePosMonitor", RULE(HasRight(Right::ClosePositionMonitor))},
        // Status
        {"mnuStatus", nullptr, txt::StatusMenu, "&Status", I::Submenu},
        {"mnuConnectionStatus", "mnuStatus", txt::ConnectionStatusMenu, "&Connection Status", I::Item, false,
         "TfrmConStatus"},
        {"mnuSwitchSystem", "mnuStatus", txt::SwitchSystem, "Switch System", I::Item, false,
         "TfrmSwitchSystem", RULE(HasRight(Right::SwitchSystem))},
        // Preference
        {"mnuPreference", nullptr, txt::PreferenceMenu, "&Preference", I::Submenu},
        {"mnuGenPrefer", "mnuPreference", txt::GeneralPreferenceMenu, "&General Preference"},
        {"mnuAccPref", "mnuPreference", txt::AccountPreferenceMenu, "&Account Preference", I::Item, false,
         nullptr, RULE(Admin())},
        {"mnuSetTable", "mnuPreference", txt::TablePreferenceMenu, "&Table Preference", I::Submenu},
        {"mnuDataFont", "mnuSetTable", txt::FontMenu, "&Font"},
        {"mnuTickerFont", "mnuSetTable", txt::TickerFontMenu, "&Ticker Font"},
        {"mnuOptPriceFont", "mnuSetTable", txt::DezivaDevevoFontMenu, "Deziva Devevo Font"},
        {"mnuDataColor", "mnuSetTable", txt::DataColorMenu, "&Data Color"},
        {"mnuBidColor", "mnuSetTable", txt::BidColorMenu, "&Bid Color"},
        {"mnuAskColor", "mnuSetTable", txt::AskColorMenu, "&Ask Color"},
        {"mnuTableL1Color", "mnuSetTable", txt::TablePrimaryColorMenu, "Table &Primary Color"},
        {"mnuTableL2Color", "mnuSetTable", txt::TableSecondaryColorMenu, "Table &Secondary Color"},
        {"mnuOrderEntryColor", "mnuSetTable", txt::OrderEntryColorMenu, "&Order Entry Color", I::Item, false,
         nullptr, RULE(Shown(v, "mnuEnterOrder") || Shown(v, "mnuOldEnterOrder"))},
        {"mnuSetChart", "mnuPreference", txt::ChartTextPreference, "Chart Text Preference", I::Submenu},
        {"mnuChartTextSize", "mnuSetChart", txt::NoText, "Text Size", I::Submenu, true},
        {"mnIndSmall", "mnuChartTextSize", txt::NoText, "Small(Def)"},
        {"mnIndMedian", "mnuChartTextSize", txt::NoText, "Median"},
        {"mnIndBig", "mnuChartTextSize", txt::NoText, "Big"},
        {"mnuShapeTextColor", "mnuSetChart", txt::ShapeTextColor, "Shape Text Color"},
        {"mnuSetOrderButton", "mnuPreference", txt::AccInfoButtonText, "AccInfo Button Text", I::Submenu},
        {"mnuSetOrderButS", "mnuSetOrderButton", txt::SmallButtonTextMenu, "S(Default)"},
        {"mnuSetOrderButM", "mnuSetOrderButton", txt::MediumButtonTextMenu, "M"},
        {"mnuSetOrderButL", "mnuSetOrderButton", txt::LargeButtonTextMenu, "L"},
        {"mnuChgPsw", "mnuPreference", txt::ChangePasswordMenu, "Change &Password"},
        {"mnuMasterAPI", "mnuPreference", txt::MasterApiMenu, "Master API", I::Submenu, true, nullptr,
         RULE(Shown(v, "mnuMasterAPIServer") || Shown(v, "mnuMasterAPIClient"))},
        {"mnuMasterAPIServer", "mnuMasterAPI", txt::ServerControlMenu, "Server Control", I::Item, false,
         "TfrmReqApiSvrCtrl", RULE(HasRight(Right::MasterApiServer))},
        {"mnuMasterAPIClient", "mnuMasterAPI", txt::ClientControlMenu, "Client Control", I::Item, false,
         "TfrmReqApiCliCtrl", RULE(HasRight(Right::MasterApiClient))},
        {"mnuShowMgnAccName", "mnuPreference", txt::NoText, "Show Margin Check  Account Name ", I::Item,
         false, nullptr, Never},
        // Desktop
        {"mnuDesktop", nullptr, txt::DesktopMenu, "&Desktop", I::Submenu},
        {"mnuSaveDesktop", "mnuDesktop", txt::SaveDesktopMenu, "&Save Desktop"},
        {"mnuLoadDesktop", "mnuDesktop", txt::LoadDesktopMenu, "&Load Desktop"},
        {"mnuSavePresetDesktop", "mnuDesktop", txt::SaveDefaultDesktopMenu, "Save De&fault Desktop",
         I::Submenu},
        {"mnuSaveDesktopFuture", "mnuSavePresetDesktop", txt::FuturesPresetMenu, "F (Futures)"},
        {"mnuSaveDesktopOption", "mnuSavePresetDesktop", txt::OptionPresetMenu, "O (Option)"},
        {"mnuSaveDesktopStock", "mnuSavePresetDesktop", txt::SecurityPresetMenu, "S (Security)"},
        {"mnuLoadPresetDesktop", "mnuDesktop", txt::LoadPresetDesktop, "Load Preset Desktop", I::Submenu},
        {"mnuLoadDesktopFuture", "mnuLoadPresetDesktop", txt::FuturesPresetMenu, "F (Futures)"},
        {"mnuLoadDesktopOption", "mnuLoadPresetDesktop", txt::OptionPresetMenu, "O (Option)"},
        {"mnuLoadDesktopStock", "mnuLoadPresetDesktop", txt::SecurityPresetMenu, "S (Security)"},
        {"mnuSaveDesktopWeb", "mnuDesktop", txt::SaveDesktopToCloud, "Save Desktop To Cloud", I::Item, false,
         nullptr, Never},
        {"mnuLoadDesktopWeb", "mnuDesktop", txt::LoadDesktopFromCloud, "Load Desktop From Cloud", I::Item,
         false, nullptr, Never},
        {"N1", "mnuDesktop", txt::NoText, "-", I::Separator},
        {"mnuL1D1", "mnuDesktop", txt::LockDesktopMenu, "Lock Desktop"},
        {"mnuTopmost", "mnuDesktop", txt::StayOnTop, "Stay On Top"},
        // Help
        {"mnuHelpMain", nullptr, txt::HelpMenu, "&Help", I::Submenu},
        {"mnuCheckUpgrade", "mnuHelpMain", txt::CheckUpgradeMenu, "&Check Upgrade"},
        {"mnuWhatsNew", "mnuHelpMain", txt::WhatsNewMenu, "&What's New"},
        {"mnuUserManual", "mnuHelpMain", txt::UserManualMenu, "&User Manual"},
        {"mnuTeaching", "mnuHelpMain", txt::ELearning, "eLearning", I::Item, true, nullptr,
         RULE(s.eLearningPage)},
        {"mnuCustomerOpinion", "mnuHelpMain", txt::CustomerOpinionMenu, "Customer Opinion", I::Item, true,
         nullptr, RULE(s.customerOpinionPage)},
        {"mnuFAQ", "mnuHelpMain", txt::Faq, "FAQ", I::Item, true},
        {"mnuDisclaimer", "mnuHelpMain", txt::DisclaimerTitle, "Disclaimer"},
        {"mnuAbout", "mnuHelpMain", txt::AboutMenu, "&About"},
        // Tool kit: an item of the menu bar
        {"mnuToolKit", nullptr, txt::ToolKitMenu, "Tool Kit", I::Item, true},
        // Test: form captions only
        {"mnuTest", nullptr, txt::NoText, "Test", I::Submenu, true},
        {"mnuNewWebMsg", "mnuTest", txt::NoText, "New Web Msg"},
        {"mnuDebugBox", "mnuTest", txt::NoText, "Debug Box"},
        {"mnuShowStatusBar", "mnuTest", txt::NoText, "Show &Status Bar"},
        {"mnuPrintUserOptions", "mnuTest", txt::NoText, "Print User Options"},
        {"mnuShowPriceRequest", "mnuTest", txt::NoText, "Show Price Req"},
        {"mnuShowLongPriceReq", "mnuTest", txt::NoText, "Show Long Price Req"},
        {"mnuShowTickerReq", "mnuTest", txt::NoText, "Show Ticker Req"},
        {"mnuSavePriceData", "mnuTest", txt::NoText, "Save Price Data"},
        {"mnuShowBroker", "mnuTest", txt::NoText, "Show Broker List"},
        {"mnuShowSysInfo", "mnuTest", txt::NoText, "Show System Info"},
        {"mnuEnableAutoSize", "mnuTest", txt::NoText, "Auto Size"},
        {"mnuUpdateVolatility", "mnuTest", txt::NoText, "Update Volatility"},
        {"mnuQuickOrderEntry", "mnuTest", txt::NoText, "QuickOrderEntry1", I::Item, false,
         "TfrmQuickOrderEntry1"},
        {"mnuNewOrderEntry", "mnuTest", txt::NoText, "New Order Entry  For Quick Key"},
        {"mnuNewSingleWin", "mnuTest", txt::NoText, "New Single Win", I::Item, false, "TfrmNewSingleWin"},
        {"mnuMgnCallAcc", "mnuTest", txt::NoText, "Margin Acc Box"},
        {"mnuOldChart", "mnuTest", txt::NoText, "Old Pro Chart", I::Item, false, "TChartForm"},
        {"mnuGetLocalhost", "mnuTest", txt::NoText, "Show Internal  IP"},
        {"mnuGetInternet", "mnuTest", txt::NoText, "Show External IP"},
        {"mnuGetMac", "mnuTest", txt::NoText, "Show MAC"},
        {"mnuTest1", "mnuTest", txt::NoText, "LoanToMV"},
        {"mnuStrategyBox", "mnuTest", txt::StrategyProgram, "Strategy Program", I::Submenu, false, nullptr,
         RULE(true)},
        {"mnuStrategyProgram", "mnuStrategyBox", txt::StrategyManager, "Strategy Manager", I::Item, false,
         "TfrmStrategyManager"},
        {"mnuShowScripter", "mnuStrategyBox", txt::StrategyEditor, "Strategy Editor", I::Item, false,
         "TfrmScripter"},
        {"mnuStrategyMessage", "mnuStrategyBox", txt::StrategyMessage, "Strategy Message", I::Item, false,
         "TfrmMsgBox"},
        {"mnuDecodeLog", "mnuTest", txt::NoText, "Decode Log (today)"},
        {"mnuDecodeLog2", "mnuTest", txt::NoText, "Decode Log (8.77.4)(today)"},
        {"mnuCheckCNIP", "mnuTest", txt::NoText, "Check IS CN IP", I::Item, false, "TfrmCheckCNIP"},
        {"mnuGetCpuDist", "mnuTest", txt::NoText, "Get CPU DISK ID"},
        {"mnuSetSingleTitleBar", "mnuTest", txt::NoText, "Set Single TitleBar"},
        {"mnuSaveSingleDesktop", "mnuTest", txt::NoText, "Save Single Desktop"},
        {"mnuCheckIEVersion", "mnuTest", txt::NoText, "CheckIEVersion"},
        {"mnuTestUpgrade", "mnuTest", txt::NoText, "Test Upgrade"},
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
