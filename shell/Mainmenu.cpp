/*
 * Builds the main menu's list of items and works out which of them show. A fixed frame of rows
 * contains placeholders of kind Group; TMainMenuTable puts the rows added for a group in its place
 * and rebuilds the whole list after each successful Add or Remove. Visibility is kept outside the
 * table, in a map from item name to bool that is passed in: InitialVisibility creates it, and
 * ApplyTopMenuRules and ApplyItemRules overwrite entries from the state and the user's rights.
 * Names tie rows, parents, rules and map entries together, so a renamed item must be changed
 * wherever its name is spelled.
 */
#include "shell/Mainmenu.h"

#include <algorithm>
#include <cstring>

#include "core/Commondata.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"

// The index is the preset's number: 0 futures, 1 option, 2 stock. kPresetItems, PresetRights and
// the state's `presetFile` use the same numbering, so the order must change in all of them
// together.
const char* const kPresetButtons[3] = {"btnDesktopFuture", "btnDesktopOption", "btnDesktopStock"};
// Each name is that of a row in the frame below: mnuCliCashReq stands in the Account menu, the
// other seven under Admin. They are plain text, so the compiler does not notice when a row is
// renamed and its entry here is not.
const char* const kAccountCommands[8] = {"mnuCashInOut",          "mnuCreditChange",     "mnuMaxMarginChange",
                                         "mnuMaxLoanLimitChange", "mnuAccControl",       "mnuPosChange",
                                         "mnuCliCashReq",         "mnuUnpresentedChange"};

namespace {

using S = TMenuState;
using V = TMenuVisibility;
using I = TMenuItem;

// Decides both the DDE submenu and its price item. Whatever shows the order or chart item
// (DdePrice2, the internal flag, or DdePrice with ProChart) satisfies this too, so no shown item
// sits in a hidden submenu. Keep it at least as wide as the rules of the submenu's items.
bool DdePriceRights(const S& s)
{
    return s.internalDdePrice || HasRight(Right::DdePrice) || HasRight(Right::DdePrice2);
}
// One rule for both the deposit and the withdrawal item, so the two show and hide together.
bool DepositRights()
{
    // The `||` belongs wholly to the second branch, as `?:` binds more weakly. An administrator
    // therefore needs CashInOut: with CashWithdrawal alone he sees neither item, while a user who
    // is no administrator sees both.
    return MenuAdministrator() ? HasRight(Right::CashInOut)
                               : HasRight(Right::ClientCashRequest) || HasRight(Right::CashWithdrawal);
}

// The menu's frame in order. Captions by text; txt::NoText keeps the form caption.
const std::vector<I>& Frame()
{
    // Built once, on first use, and not changed afterwards. The rules are stored as functions and
    // read the rights each time they run, so the table may be built before anyone has logged in.
    // Order is menu order, and a submenu's row stands before the rows that name it as parent. A
    // row of kind Group marks where added rows go and does not become an item itself. A row
    // without a rule keeps the visibility it was given elsewhere.
    static const std::vector<I> items = {
        // File
        {"mnuFile", nullptr, txt::FileMenu, "&File", I::Submenu},
        {"mnuLogin", "mnuFile", txt::LoginMenu, "Log&in"},
        {"mnuLogout", "mnuFile", txt::LogoutMenu, "Log&out"},
        {"mnuDeviceSecurity", "mnuFile", txt::DeviceSecurityManagement, "Device Security Management", I::Item,
         false, "TfrmDeviceList",
         QM_MENU_RULE(s.logged && (HasRight(Right::BusinessDate) || HasRight(Right::DeviceSecurity)))},
        {"N4", "mnuFile", txt::NoText, "-", I::Separator},
        {"mnuEnglish", "mnuFile", txt::EnglishMenu, "&English"},
        {"mnuTChinese", "mnuFile", txt::TraditionalChineseMenu, "Traditional Chinese"},
        {"mnuSChinese", "mnuFile", txt::SimplifiedChineseMenu, "Simplified Chinese"},
        {"N5", "mnuFile", txt::NoText, "-", I::Separator},
        {"mnuExit", "mnuFile", txt::ExitMenu, "E&xit"},
        // Market
        {"mnuMarket", nullptr, txt::MarketMenu, "&Market", I::Submenu},
        {"grpPriceWindows", "mnuMarket", txt::NoText, "", I::Group},
        {"mnuWebPrice", "mnuMarket", txt::WebPriceMenu, "Web &Price", I::Item, true, nullptr,
         QM_MENU_RULE(HasRight(Right::WebPrice))},
        {"grpOptionWindows", "mnuMarket", txt::NoText, "", I::Group},
        {"grpFxWindows", "mnuMarket", txt::NoText, "", I::Group},
        {"mnuSepMessage", "mnuMarket", txt::NoText, "-", I::Separator},
        {"mnuGenMsg", "mnuMarket", txt::GeneralMessageMenu, "&General Message"},
        {"grpOrderTradeMessage", "mnuMarket", txt::NoText, "", I::Group},
        {"mnuStockMarket", "mnuMarket", txt::NoText, "&Stock Market", I::Submenu, true, nullptr,
         QM_MENU_RULE(HasRight(Right::Securities) && s.testMenu)},
        {"mnuNewNewsBox", "mnuStockMarket", txt::NoText, "&News"},
        {"mnuNewsQuery", "mnuStockMarket", txt::NoText, "News &Query"},
        {"mnuNewTextPageBox", "mnuStockMarket", txt::NoText, "&Text Page"},
        {"mnuTextPageQuery", "mnuStockMarket", txt::NoText, "Text Page Q&uery"},
        {"mnuNewMostActiveSecBox", "mnuStockMarket", txt::NoText, "&Most Active Securities"},
        {"mnuNewIndexBox", "mnuStockMarket", txt::NoText, "&Index"},
        {"mnuNewOddLotBox", "mnuStockMarket", txt::NoText, "&Odd Lot Market"},
        // Orders
        {"mnuOrder", nullptr, txt::OrdersMenu, "&Orders", I::Submenu},
        {"grpOrderEntries", "mnuOrder", txt::NoText, "", I::Group},
        {"grpQuickOrders", "mnuOrder", txt::NoText, "", I::Group},
        {"grpStoredOrders", "mnuOrder", txt::NoText, "", I::Group},
        {"grpOrderTickets", "mnuOrder", txt::NoText, "", I::Group},
        {"grpBulkOrders", "mnuOrder", txt::NoText, "", I::Group},
        {"grpSpreadOrders", "mnuOrder", txt::NoText, "", I::Group},
        {"grpInlandOrders", "mnuOrder", txt::NoText, "", I::Group},
        {"mnuWebOrder", "mnuOrder", txt::WebEnterOrder, "Web Enter Order", I::Item, false,
         "TfrmWebOrderEntry", QM_MENU_RULE(HasRight(Right::WebOrderEntry))},
        {"mnuOrderLogSplit", "mnuOrder", txt::NoText, "-", I::Separator, false, nullptr,
         QM_MENU_RULE(HasRight(Right::OrderLog))},
        {"mnuWebOrderLog", "mnuOrder", txt::OrderLog, "Order Log", I::Item, false, nullptr,
         QM_MENU_RULE(HasRight(Right::OrderLog))},
        // Trades
        {"mnuTrade", nullptr, txt::TradesMenu, "&Trades", I::Submenu},
        {"grpTicker", "mnuTrade", txt::NoText, "", I::Group},
        {"grpTradeStatistics", "mnuTrade", txt::NoText, "", I::Group},
        {"mnuTradeMessage", "mnuTrade", txt::TradeMessageMenu, "Trade &Message", I::Item, false, nullptr,
         QM_MENU_RULE(HasRight(Right::TradeMessage))},
        {"grpChartWindows", "mnuTrade", txt::NoText, "", I::Group},
        {"mnuSepInputTrade", "mnuTrade", txt::NoText, "-", I::Separator, true, nullptr,
         QM_MENU_RULE(MenuItemShown(v, "mnuInputTrade") || MenuItemShown(v, "mnuInputOddLotTrade"))},
        {"mnuInputTrade", "mnuTrade", txt::NoText, "I&nput Trade", I::Item, true, nullptr, MenuNever},
        {"mnuInputOddLotTrade", "mnuTrade", txt::OddLotTradeMenu, "&Odd Lot Trade", I::Item, true, nullptr,
         QM_MENU_RULE(HasRight(Right::OddLotTradeInput))},
        // Account
        {"mnuAccount", nullptr, txt::AccountMenu, "&Account", I::Submenu},
        {"grpAccountWindows", "mnuAccount", txt::NoText, "", I::Group},
        {"mnuCliCashReq", "mnuAccount", txt::ClientWithdrawalRequestMenu, "Client Withdrawal Request",
         I::Item, true},
        {"mnuAccDeposit", "mnuAccount", txt::AccountDepositMenu, "Account Deposit", I::Item, false, nullptr,
         QM_MENU_RULE(DepositRights())},
        {"mnuAccWithdrawal", "mnuAccount", txt::AccountWithdrawalMenu, "Account Withdrawal", I::Item, false,
         nullptr, QM_MENU_RULE(DepositRights())},
        // Tools
        {"mnuTools", nullptr, txt::ToolsMenu, "Too&ls", I::Submenu},
        {"mnuWebChart", "mnuTools", txt::WebChartMenu, "Web &Chart", I::Item, true, nullptr,
         QM_MENU_RULE(HasRight(Right::WebChart))},
        {"grpPriceAlert", "mnuTools", txt::NoText, "", I::Group},
        {"mnuFinanInspector", "mnuTools", txt::FinancialInspector, "Financial Inspector", I::Item, false,
         nullptr, QM_MENU_RULE(HasRight(Right::AccountValueAlert) && MenuAdministrator())},
        {"mnuHKStockChart", "mnuTools", txt::NoText, "ZA Doriz Uvoro", I::Item, true, nullptr, MenuNever},
        {"mnuProgramTradeMenu", "mnuTools", txt::DdeProgramTradeMenu, "DDE Program Trade", I::Submenu, true,
         nullptr, QM_MENU_RULE(DdePriceRights(s))},
        {"mnuProgramOrder", "mnuProgramTradeMenu", txt::DdeProgramOrderMenu, "DDE Program Order", I::Item,
         false, "TfrmDdeOrder2", QM_MENU_RULE(HasRight(Right::DdePrice2))},
        {"mnuProgramPrice", "mnuProgramTradeMenu", txt::DdeProgramPriceMenu, "DDE Program Price", I::Item,
         false, nullptr, QM_MENU_RULE(DdePriceRights(s))},
        {"mnuProgramChart", "mnuProgramTradeMenu", txt::DdeProgramChartMenu, "DDE Program Chart", I::Item,
         false, nullptr,
         QM_MENU_RULE(s.internalDdePrice || (HasRight(Right::DdePrice) && HasRight(Right::ProChart)))},
        {"grpTraderApi", "mnuTools", txt::NoText, "", I::Group},
        {"grpOptionChart", "mnuTools", txt::NoText, "", I::Group},
        {"mnuClock", "mnuTools", txt::ComputerClockMenu, "Computer Clock", I::Item, false, "TfrmClock"},
        {"mnuSingleWin", "mnuTools", txt::NoText, "Single Win", I::Item, true, nullptr, nullptr, "Ctrl+Alt+Z",
         true},
        {"grpCtp", "mnuTools", txt::NoText, "", I::Group},
        // Admin
        {"mnuAdmin", nullptr, txt::AdminMenu, "Admi&n", I::Submenu, true},
        {"grpMarginCheck", "mnuAdmin", txt::NoText, "", I::Group},
        {"mnuMarginCallList", "mnuAdmin", txt::MarginCallList, "Margin Call List", I::Item, false, nullptr,
         QM_MENU_RULE(HasRight(Right::MarginCallList))},
        {"mnuLoanCallMV", "mnuAdmin", txt::LoanCallListLoanMarket, "Loan Call List (by Loan/Market%)",
         I::Item, false, nullptr, QM_MENU_RULE(HasRight(Right::LoanCallMvList))},
        {"mnuLoanCallMR", "mnuAdmin", txt::LoanCallListLoanMarginable, "Loan Call List (by Loan/Marginable%)",
         I::Item, false, nullptr, QM_MENU_RULE(HasRight(Right::LoanCallMrList))},
        {"mnuCutMargin", "mnuAdmin", txt::AutoLiquidationMenu, "Auto Liquidation", I::Item, false, nullptr,
         QM_MENU_RULE(HasRight(Right::AutoLiquidation) && MenuAdministrator())},
        {"grpTradeConfirmation", "mnuAdmin", txt::NoText, "", I::Group},
        {"mnuAdminSplit1", "mnuAdmin", txt::NoText, "-", I::Separator},
        {"mnuCashInOut", "mnuAdmin", txt::CashInOutMenu, "&Cash In/Out", I::Item, false, nullptr,
         QM_MENU_RULE(HasRight(Right::CashInOut) && MenuAdministrator())},
        {"mnuUnpresentedChange", "mnuAdmin", txt::UnpresentedChangeMenu, "Unpresented Change", I::Item, false,
         nullptr, QM_MENU_RULE(HasRight(Right::UnpresentedChange) && MenuAdministrator())},
        {"mnuPosChange", "mnuAdmin", txt::StockCommodityInOutMenu, "Stock/Commodity In/Out", I::Item, false,
         nullptr, QM_MENU_RULE(HasRight(Right::PositionChange) && MenuAdministrator())},
        {"mnuCreditChange", "mnuAdmin", txt::CreditGrantedChangeMenu, "C&redit Granted Change", I::Item,
         false, nullptr, QM_MENU_RULE(HasRight(Right::CreditChange) && MenuAdministrator())},
        {"mnuMaxMarginChange", "mnuAdmin", txt::MaximumMarginChangeMenu, "Ma&ximum Margin Change", I::Item,
         false, nullptr, QM_MENU_RULE(HasRight(Right::MaxMarginChange) && MenuAdministrator())},
        {"mnuMaxLoanLimitChange", "mnuAdmin", txt::MaximumLoanLimitChangeMenu, "Maximum Loan Limit Change",
         I::Item, false, nullptr, QM_MENU_RULE(HasRight(Right::MaxLoanLimitChange) && MenuAdministrator())},
        {"grpDealing", "mnuAdmin", txt::NoText, "", I::Group},
        {"mnuCashApproval", "mnuAdmin", txt::CashApprovalMenu, "Cash Approval", I::Item, false, nullptr,
         QM_MENU_RULE((HasRight(Right::CashApproval) || HasRight(Right::CashApprovalOther)) &&
                      MenuAdministrator())},
        {"N2", "mnuAdmin", txt::NoText, "-", I::Separator},
        {"grpTradeBlotter", "mnuAdmin", txt::NoText, "", I::Group},
        {"mnuWebOrderDist", "mnuAdmin", txt::OrderDistributionMenu, "&Order Distribution", I::Item, false,
         nullptr, QM_MENU_RULE(HasRight(Right::OrderDistribution) && MenuAdministrator())},
        {"mnuWebPosDist", "mnuAdmin", txt::PortfolioDistributionMenu, "Portfolio &Distribution", I::Item,
         false, nullptr, QM_MENU_RULE(HasRight(Right::PortfolioDistribution) && MenuAdministrator())},
        {"mnuMarginCallReport", "mnuAdmin", txt::MarginCallReportMenu, "Margin Call Report", I::Item, false,
         nullptr, QM_MENU_RULE(HasRight(Right::MarginCallReport) && MenuAdministrator())},
        {"mnuWhatIfCallReport", "mnuAdmin", txt::WhatIfMarginCallReportMenu, "What If Margin Call Report",
         I::Item, true},
        {"mnuDoneTradeReport", "mnuAdmin", txt::DoneTradeReportMenu, "Done Trade Report", I::Item, false,
         nullptr, QM_MENU_RULE(HasRight(Right::DoneTradeReportPage) && MenuAdministrator())},
        {"mnuOpenTradeReport", "mnuAdmin", txt::PreviousPositionReportMenu, "Previous Position Report",
         I::Item, false, nullptr, QM_MENU_RULE(HasRight(Right::OpenTradeReport) && MenuAdministrator())},
        {"mnuAdminSplit2", "mnuAdmin", txt::NoText, "-", I::Separator},
        {"mnuAccControl", "mnuAdmin", txt::AccountControlMenu, "&Account Control"},
        {"mnuUserControl", "mnuAdmin", txt::NoText, "User Control", I::Item, false, nullptr,
         QM_MENU_RULE(HasRight(Right::UserControl))},
        {"mnuMarketControl", "mnuAdmin", txt::NoText, "Mar&ket Control", I::Item, true},
        {"mnuAdminMsg", "mnuAdmin", txt::AdminMessageMenu, "Admin Message", I::Item, false, nullptr,
         QM_MENU_RULE(HasRight(Right::AdminMessage))},
        {"mnuServerMsg", "mnuAdmin", txt::ServerMessageMenu, "Server Message", I::Item, false, nullptr,
         QM_MENU_RULE(HasRight(Right::ServerMessage))},
        {"grpClosePositionMonitor", "mnuAdmin", txt::NoText, "", I::Group},
        // Status
        {"mnuStatus", nullptr, txt::StatusMenu, "&Status", I::Submenu},
        {"mnuConnectionStatus", "mnuStatus", txt::ConnectionStatusMenu, "&Connection Status", I::Item, false,
         "TfrmConStatus"},
        {"mnuSwitchSystem", "mnuStatus", txt::SwitchSystem, "Switch System", I::Item, false,
         "TfrmSwitchSystem", QM_MENU_RULE(HasRight(Right::SwitchSystem))},
        // Preference
        {"mnuPreference", nullptr, txt::PreferenceMenu, "&Preference", I::Submenu},
        {"mnuGenPrefer", "mnuPreference", txt::GeneralPreferenceMenu, "&General Preference"},
        {"mnuAccPref", "mnuPreference", txt::AccountPreferenceMenu, "&Account Preference", I::Item, false,
         nullptr, QM_MENU_RULE(MenuAdministrator())},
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
         nullptr, QM_MENU_RULE(MenuItemShown(v, "mnuEnterOrder") || MenuItemShown(v, "mnuOldEnterOrder"))},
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
        {"grpMasterApi", "mnuPreference", txt::NoText, "", I::Group},
        {"mnuShowMgnAccName", "mnuPreference", txt::NoText, "Show Margin Check  Account Name ", I::Item,
         false, nullptr, MenuNever},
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
         nullptr, MenuNever},
        {"mnuLoadDesktopWeb", "mnuDesktop", txt::LoadDesktopFromCloud, "Load Desktop From Cloud", I::Item,
         false, nullptr, MenuNever},
        {"N1", "mnuDesktop", txt::NoText, "-", I::Separator},
        {"mnuL1D1", "mnuDesktop", txt::LockDesktopMenu, "Lock Desktop"},
        {"mnuTopmost", "mnuDesktop", txt::StayOnTop, "Stay On Top"},
        // Help
        {"mnuHelpMain", nullptr, txt::HelpMenu, "&Help", I::Submenu},
        {"mnuCheckUpgrade", "mnuHelpMain", txt::CheckUpgradeMenu, "&Check Upgrade"},
        {"mnuWhatsNew", "mnuHelpMain", txt::WhatsNewMenu, "&What's New"},
        {"mnuUserManual", "mnuHelpMain", txt::UserManualMenu, "&User Manual"},
        {"mnuTeaching", "mnuHelpMain", txt::ELearning, "eLearning", I::Item, true, nullptr,
         QM_MENU_RULE(s.eLearningPage)},
        {"mnuCustomerOpinion", "mnuHelpMain", txt::CustomerOpinionMenu, "Customer Opinion", I::Item, true,
         nullptr, QM_MENU_RULE(s.customerOpinionPage)},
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
        {"grpClassicChart", "mnuTest", txt::NoText, "", I::Group},
        {"mnuGetLocalhost", "mnuTest", txt::NoText, "Show Internal  IP"},
        {"mnuGetInternet", "mnuTest", txt::NoText, "Show External IP"},
        {"mnuGetMac", "mnuTest", txt::NoText, "Show MAC"},
        {"mnuTest1", "mnuTest", txt::NoText, "LoanToMV"},
        {"grpStrategy", "mnuTest", txt::NoText, "", I::Group},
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

// Each preset's save and load items follow its caption button.
constexpr const char* kPresetItems[3][2] = {{"mnuSaveDesktopFuture", "mnuLoadDesktopFuture"},
                                            {"mnuSaveDesktopOption", "mnuLoadDesktopOption"},
                                            {"mnuSaveDesktopStock", "mnuLoadDesktopStock"}};

// Tells whether the user's rights allow a preset; whether its file exists is checked by the
// caller. The number must be 0 to 2, since anything but 0 and 1 is answered as the stock preset.
bool PresetRights(int preset)
{
    // This right takes away all three presets, whatever other rights the user has.
    if (HasRight(Right::SingleWindow))
        return false;
    switch (preset) {
    case 0:
        return HasRight(Right::Derivatives);
    case 1:
        // Either right is enough: a user who may only see option positions still gets the option
        // preset.
        return HasRight(Right::OptionTrading) || HasRight(Right::OptionPositions);
    default:
        return HasRight(Right::Securities);
    }
}

// The kind is checked as well as the name, so the name of an ordinary row, such as mnuFile, does
// not count as a group.
bool IsFrameGroup(const std::string& group)
{
    return std::any_of(Frame().begin(), Frame().end(),
                       [&](const TMenuItem& row) { return row.kind == I::Group && group == row.name; });
}

} // namespace

// Fills the list at once, so that Find and InitialVisibility work on the bare frame before
// anything has been added.
TMainMenuTable::TMainMenuTable()
{
    Fill();
}

// Rebuilds the list from the frame and the added spans instead of patching it, so the result
// depends only on what is registered now. This replaces the elements of `filled_`: a pointer got
// from Find must not be kept across an Add or Remove.
void TMainMenuTable::Fill()
{
    filled_.clear();
    for (const TMenuItem& row : Frame()) {
        // Ordinary rows are copied as they are. The `continue` leaves only group placeholders for
        // the loop below, and these are not copied.
        if (row.kind != I::Group) {
            filled_.push_back(row);
            continue;
        }
        // Goes through the added spans in the order of their Add calls, so two spans for one group
        // appear in that order at the group's place. A group nobody added to leaves no trace in
        // the menu.
        for (const Added& added : added_)
            if (added.group == row.name)
                filled_.insert(filled_.end(), added.items.begin(), added.items.end());
    }
}

// Compares address and length, not the rows themselves. Two arrays with equal rows are two
// different entries, and Remove must be given the very array that Add got; a copy or a part of it
// is not found. The result is `end()` when there is no match.
std::vector<TMainMenuTable::Added>::iterator TMainMenuTable::FindAdded(std::span<const TMenuItem> items)
{
    return std::find_if(added_.begin(), added_.end(), [&](const Added& added) {
        return added.items.data() == items.data() && added.items.size() == items.size();
    });
}

// Registers a span of rows for a group and returns whether it was taken. The table keeps a view of
// the array and reads it again at every rebuild, so the array must live as long as it is
// registered. A group name that the frame lacks is accepted too: its rows stay out of the menu and
// UnplacedGroups reports the name.
bool TMainMenuTable::Add(const char* group, std::span<const TMenuItem> items)
{
    // The group plays no part in this check. Adding the same array a second time for another group
    // is refused as well, and the first place stands.
    if (FindAdded(items) != added_.end())
        return false;
    added_.push_back({group, items});
    Fill();
    return true;
}

// Takes back what Add registered. A span that is not registered gives false and leaves the list as
// it was, so a second Remove of the same array does no harm.
bool TMainMenuTable::Remove(std::span<const TMenuItem> items)
{
    auto found = FindAdded(items);
    if (found == added_.end())
        return false;
    // Erasing keeps the order of the other spans, so the remaining rows of the group do not change
    // places.
    added_.erase(found);
    Fill();
    return true;
}

// Finds group names that match no placeholder, for instance misspelled ones, whose rows would
// otherwise be left out of the menu without a word. A name comes once for each span added under
// it: two spans for one unknown group give it twice.
std::vector<std::string> TMainMenuTable::UnplacedGroups() const
{
    std::vector<std::string> unplaced;
    for (const Added& added : added_)
        if (!IsFrameGroup(added.group))
            unplaced.push_back(added.group);
    return unplaced;
}

// Returns the first row with this name, or nullptr. Only the filled list is searched, so a
// placeholder such as grpTicker is not found, while separators are found like any other row. The
// pointer leads into that list and is good until the next rebuild.
const TMenuItem* TMainMenuTable::Find(const std::string& name) const
{
    for (const TMenuItem& item : filled_)
        if (name == item.name)
            return &item;
    return nullptr;
}

// Gives every row of the current list an entry, from its own start setting and without asking
// rules or rights. Rows added later have no entry in a map made earlier.
TMenuVisibility TMainMenuTable::InitialVisibility() const
{
    TMenuVisibility visibility;
    for (const TMenuItem& item : filled_)
        visibility[item.name] = !item.hiddenAtStart;
    // The caption buttons are not rows of the menu, so the loop above does not reach them. They
    // start hidden, until ApplyItemRules finds a preset file and the rights for it.
    for (const char* button : kPresetButtons)
        visibility[button] = false;
    return visibility;
}

// Sets the entries that depend on the login and the window mode, overwriting what was there. File,
// Help and Test are not touched and keep their current value.
void ApplyTopMenuRules(const TMenuState& state, TMenuVisibility& visibility)
{
    // In single mode a logged-in user loses the menus listed below and Admin, but keeps Preference
    // and the upgrade check. Without a login all of these are hidden.
    const bool windows = state.logged && !state.single;
    for (const char* menu :
         {"mnuMarket", "mnuOrder", "mnuTrade", "mnuAccount", "mnuTools", "mnuStatus", "mnuDesktop"})
        visibility[menu] = windows;
    // Set apart from the list above because a login is not enough: the Admin menu also needs an
    // administrator.
    visibility["mnuAdmin"] = windows && MenuAdministrator();
    visibility["mnuPreference"] = state.logged;
    // The same condition as the rule in this item's own row. Change both together, or the entry
    // will depend on which of the two functions ran last.
    visibility["mnuDeviceSecurity"] =
        state.logged && (HasRight(Right::BusinessDate) || HasRight(Right::DeviceSecurity));
    // Shows only when the state has a tool kit page to open.
    visibility["mnuToolKit"] = state.logged && state.toolKitPage;
    visibility["mnuCheckUpgrade"] = state.logged;
}

// Runs the rules of all rows in list order, then settles the presets. The second pass matters for
// mnuSepInputTrade, which stands before the items it reads: when OddLotTradeInput has just been
// granted, the first pass still finds mnuInputOddLotTrade hidden and hides the separator; the
// second finds it shown and shows the separator too. Two passes settle one such step; a rule
// reading a later item that itself reads a later one would need a third.
void TMainMenuTable::ApplyItemRules(const TMenuState& state, TMenuVisibility& visibility) const
{
    // Twice: a rule that names items listed after it reads them as set in this pass.
    for (int pass = 0; pass < 2; ++pass)
        for (const TMenuItem& item : filled_)
            if (item.shown)
                visibility[item.name] = item.shown(state, visibility);
    // The preset rows carry no rule of their own in the frame; these lines alone decide them, so
    // the passes above do not compete with them.
    for (int preset = 0; preset < 3; ++preset) {
        // Needs both the file and the rights. With a file for preset 1 but neither option right,
        // the button and both menu items stay hidden.
        const bool shown = state.presetFile[preset] && PresetRights(preset);
        visibility[kPresetButtons[preset]] = shown;
        for (const char* item : kPresetItems[preset])
            visibility[item] = shown;
    }
    // The submenu shows as soon as one of its three items does, and hides when it would open
    // empty. It must come after the loop, which sets the values read here.
    visibility["mnuSavePresetDesktop"] = visibility["mnuSaveDesktopFuture"] ||
                                         visibility["mnuSaveDesktopOption"] ||
                                         visibility["mnuSaveDesktopStock"];
    // Each preset's load item has the same value as its save item, so the answer for the save
    // submenu holds for the load submenu as well.
    visibility["mnuLoadPresetDesktop"] = visibility["mnuSavePresetDesktop"];
}

// Turns a button text size into the name of the menu item that stands for it. Only 8, 10 and 12
// have one; any other size, 9 for example, gives an empty string, which names no item, so the
// caller must expect it.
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

// True only while an account is selected and the access is not as AE. Both are read from global
// state at the moment of the call, so the answer must be asked for again after either changes.
bool AccountCommandsEnabled()
{
    // A first character of zero means an empty account number, that is, no account chosen; the
    // rest of the array need not be looked at.
    return ClientAcc.AccNo[0] != '\0' && !AccessedAsAE;
}
