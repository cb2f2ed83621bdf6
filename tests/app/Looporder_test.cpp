// The order in which the program runs its modules. Each folder declares the
// place of its own steps; this pins the order those declarations give, table
// by table, so that moving a step or adding one in the wrong place fails
// here.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/Datachgsteps.h"
#include "core/Loopsteps.h"
#include "tests/app/Programfixture.h"

namespace {

using qm::loop::TLoopTable;
using Names = std::vector<std::string>;

// One case of the parameterised test below: a table of steps and the names it must hold. The rows
// of kProgramOrder fill it by position, so reordering the fields means reordering each row.
struct TableOrder {
    // Serves twice, as what PrintTo writes for a failing case and as the ending of the test's
    // name. It points at a string literal, so copies of the struct can share it.
    const char* name;
    // A function rather than a reference to the table, so building the array of cases touches no
    // table; the lookup happens when the test body calls it.
    const qm::TStepTable& (*table)();
    // The expected step names, first to run first.
    Names steps;
};

// Turns a TLoopTable value into a function without parameters, which is the shape the table field
// needs. The two data-change tables already come from such functions and are listed without it.
template <TLoopTable Table> const qm::TStepTable& LoopTable()
{
    return qm::loop::Table(Table);
}

// A new, moved or renamed step needs the same change here, at the same place in its row. ShutDown
// can't be had by reversing StartUp: CliCallInit comes early and CliCallFree last, but
// ReqApiSvrFree precedes ReqApiCliFree just as their Init steps do. In the last row the Clear
// steps stand after the windows and polls.
const TableOrder kProgramOrder[] = {
    {"StartUp",
     LoopTable<TLoopTable::Init>,
     {"ReadGeneralSettings",
      "SeedWebLinks",
      "CliCallInit",
      "InitLanguage",
      "TradeBlotterCreate",
      "InitClientLogData",
      "AccMgnInit",
      "InitReplyMsg",
      "InitMultiReq",
      "InitGenMsg",
      "InitUpdateAcc",
      "InitQuoteReqData",
      "InitBrokerLists",
      "InitDealOrderData",
      "InitApprovalData",
      "AEOrderListInit",
      "FIAlertCreate",
      "DdeServiceInit",
      "DdePrcSvrInit",
      "ChartApiInit",
      "PriceAlertInit",
      "ProgramOrderDdeServerInit",
      "ChartDdeServerInit",
      "TraderApiInit",
      "ReqApiSvrInit",
      "ReqApiCliInit",
      "InitServerNavigation",
      "OrdTradeLogCreate",
      "InitPriceData",
      "InitLongPriceData",
      "StoreOrderInit",
      "InitCcyRates",
      "PollClientLogData",
      "LoadBrokerNames",
      "InitPayout",
      "ProdDevCreate",
      "ScripterCommonDataInit",
      "CtpDataInit",
      "HttpGlobalInit"}},
    {"Poll",
     LoopTable<TLoopTable::Poll>,
     {"CliCall", "PriceData", "LongPrice", "LogData", "PollDataChg", "FIAlertPoll", "AccMgn", "PriceAlert",
      "ChartApiPoll", "ReplyMsg", "TraderApiPoll", "ReqApiSvrPoll", "ReqApiCliPoll"}},
    {"Request", LoopTable<TLoopTable::RequestPoll>, {"PollMRList", "CheckServerTime"}},
    {"ShutDown", LoopTable<TLoopTable::Free>, {"ClearStoredPassword",  "HttpGlobalCleanup",
                                               "CtpDataFree",          "ScripterCommonDataFree",
                                               "ChartDdeServerFree",   "OrdTradeLogFree",
                                               "FreeServerNavigation", "ProdDevFree",
                                               "FreePayout",           "DdePrcSvrClose",
                                               "ChartApiFree",         "PriceAlertFree",
                                               "DdePrcSvrFree",        "ProgramOrderDdeServerFree",
                                               "DdeServiceFree",       "TraderApiFree",
                                               "ReqApiSvrFree",        "ReqApiCliFree",
                                               "AEOrderListFree",      "FIAlertFree",
                                               "FreeApprovalData",     "FreeDealOrderData",
                                               "StoreOrderFree",       "FreeBrokerLists",
                                               "FreeQuoteReqData",     "FreeUpdateAcc",
                                               "FreeCcyRates",         "FreeLongPriceData",
                                               "FreePriceData",        "FreeGenMsg",
                                               "FreeMultiReq",         "FreeReplyMsg",
                                               "AccMgnFree",           "FreeClientLogData",
                                               "TradeBlotterFree",     "CliCallFree"}},
    {"DataChangeModules",
     DataChgModuleSteps,
     {"PollServerNavigation", "PollPriceDataRefresh", "TraderApiPushPrices", "TradeBlotterPoll",
      "ChartApiSendSnapshot", "CtpSessionPoll"}},
    {"DataChangeSharedWindowsAndClears",
     DataChgSharedSteps,
     {"HotKeyOrderTicket",
      "MarketOrderEntry",
      "TargetPositionEntry",
      "PriceAlertSetting",
      "FXFutHint",
      "MarginCallLists",
      "FinanInspector",
      "AETradeConf",
      "DdePrcSvrPoll",
      "DdeServicePoll",
      "ScripterCommonDataPoll",
      "OrdTradeLogPoll",
      "ClearPriceList",
      "ClearOptionList",
      "ClearSentOrders",
      "ClearAccountLists",
      "ClearGenMsgList",
      "ClearAccountControlChanged",
      "ClearAccMgn",
      "ClearAEMgn",
      "ClearAEOrders",
      "ClearAETradeLog",
      "ClearApprovalLists",
      "ClearFIAlerts",
      "ClearMarginCallLists",
      "ClearTradeReports",
      "ClearWebOrders",
      "ClearTradeBlotter",
      "CtpClearUpdateFlags"}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TableOrder. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const TableOrder& order, std::ostream* out)
{
    *out << order.name;
}

class ProgramLoopOrder : public ::testing::TestWithParam<TableOrder> {};

// The program's installation passed its own check (InstallFolders throws
// otherwise) and gives exactly this order.
TEST_P(ProgramLoopOrder, EachTableRunsTheStepsInTheFixedOrder)
{
    // Whole vectors are compared, so a missing, extra, doubled or swapped name fails. With
    // PriceData before CliCall, for instance, the Poll case fails and the other tables still pass.
    EXPECT_EQ(InstalledOrder(GetParam().table()), GetParam().steps);
}

// The fan-outs reach the windows outside the MDI children in this order.
TEST(ProgramSharedWindows, TheFanOutsReachThemInTheFixedOrder)
{
    // This list is separate from the shared steps above and can't be copied from them:
    // MarginCallLists is one step there, while MarginCallList, LoanCallMVList and LoanCallMRList
    // are three entries here, and PriceAlertSetting comes after FXFutHint instead of before it.
    // The parentheses around Names keep the macro from splitting its arguments at the commas in
    // the braces.
    EXPECT_EQ(InstalledSharedWindows(),
              (Names{"HotKeyOrderTicket", "MarketOrderEntry", "TargetPositionEntry", "FXFutHint",
                     "MarginCallList", "LoanCallMVList", "LoanCallMRList", "FinanInspector", "ToolKit",
                     "PriceTree", "PriceAlertSetting", "AETradeConf", "AETradeRepConf", "ReqApiSvrCtrl",
                     "ReqApiCliCtrl", "OptPriceSel"}));
}

// The preference dialog's pages after its General page.
TEST(ProgramPreferPages, TheDialogShowsThemInTheFixedOrder)
{
    // The comparison is exact, so an added page fails here until it is listed in its place.
    EXPECT_EQ(InstalledPreferPages(), (Names{"MarginWatchdog", "SimulatedMarketOrder"}));
}

// The lambda ends each test's name with the table's name instead of an index, as in
// Tables/ProgramLoopOrder.EachTableRunsTheStepsInTheFixedOrder/Poll. GoogleTest therefore needs
// the names in kProgramOrder to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Tables, ProgramLoopOrder, ::testing::ValuesIn(kProgramOrder),
                         [](const auto& info) { return info.param.name; });

} // namespace
