// The program's spine: the start-up list, one step of the main poll loop,
// one step of the request loop and the shut-down list, which the main
// window drives from its first showing, its timers and its close.
//
// Each list is a fixed, ordered table of named slots. A data module takes
// its place by setting its slot's function (SetInitStep, SetPollStep, ...);
// an empty slot is skipped, so modules that are not built yet simply leave
// their place open and the order of the others never changes. The modules
// that exist are in their places from the start.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// The start-up list, in calling order.
enum TInitSlot : int {
    isReadGeneralSettings,
    isCliCallInit,
    isInitLanguage,
    isCreateDesktopFonts,
    isTradeBlotterCreate,
    isInitClientLogData,
    isAccMgnInit,
    isInitReplyMsg,
    isInitMultiReq,
    isInitGenMsg,
    isInitUpdateAcc,
    isInitQuoteReqData,
    isInitBrokerLists,
    isInitDealOrderData,
    isInitApprovalData,
    isAEOrderListInit,
    isPriceAlertInit,
    isFIAlertCreate,
    isChartApiInit,
    isDdePrcSvrInit,
    isProgramOrderDdeServerInit,
    isStoreOrderInit,
    isChartDdeServerInit,
    isTraderApiInit,
    isInitServerNavigation,
    isOrdTradeLogCreate,
    isInitPriceData, // a non-zero result is shown on the status bar
    isInitLongPriceData,
    isInitCcyRates,
    isPollClientLogData,
    isLoadBrokerNames,
    isReqApiSvrInit,
    isReqApiCliInit,
    isInitAcMapping,
    isInitPayout,
    isProdDevCreate,
    isScripterCommonDataInit,
    isCtpDataInit,
    isHttpGlobalInit,
    kInitSlotCount
};

// The module polls of one main poll step, in calling order.
enum TPollSlot : int {
    psCliPoll,
    psPollPriceData,
    psPollLongPriceData,
    psPollTickerRequests,
    psPollDataChg,
    psAccMgnPoll,
    psPollReplyMsg,
    psQuoteReqPoll,
    psReqApiSvrPoll,
    psReqApiCliPoll,
    psPriceAlertPoll,
    psFIAlertPoll,
    psChartApiPoll,
    psTraderApiPoll,
    kPollSlotCount
};

// One step of the request loop.
enum TReqPollSlot : int { rsPollMRList, rsCheckServerTime, kReqPollSlotCount };

// The shut-down list, in calling order.
enum TFreeSlot : int {
    fsClearStoredPassword, // first: the password never outlives a failing free step
    fsHttpGlobalCleanup,
    fsCtpDataFree,
    fsScripterCommonDataFree,
    fsChartDdeServerFree,
    fsOrdTradeLogFree,
    fsFreeServerNavigation,
    fsProdDevFree,
    fsFreeAcMapping,
    fsFreePayout,
    fsReqApiCliFree,
    fsReqApiSvrFree,
    fsTraderApiFree,
    fsStoreOrderFree,
    fsDdePrcSvrClose,
    fsDdePrcSvrFree,
    fsProgramOrderDdeServerFree,
    fsChartApiFree,
    fsPriceAlertFree,
    fsFIAlertFree,
    fsAEOrderListFree,
    fsFreeApprovalData,
    fsFreeDealOrderData,
    fsFreeBrokerLists,
    fsFreeQuoteReqData,
    fsFreeUpdateAcc,
    fsFreeCcyRates,
    fsFreeLongPriceData,
    fsFreePriceData,
    fsFreeGenMsg,
    fsFreeMultiReq,
    fsFreeReplyMsg,
    fsAccMgnFree,
    fsFreeClientLogData,
    fsTradeBlotterFree,
    fsFreeDesktopFonts,
    fsCliCallFree, // last: the links outlive every module that sends on them
    kFreeSlotCount
};

// The slot's function name, as the log and the tests name it.
const char* InitSlotName(TInitSlot slot);
const char* PollSlotName(TPollSlot slot);
const char* ReqPollSlotName(TReqPollSlot slot);
const char* FreeSlotName(TFreeSlot slot);

// An empty function leaves the slot open.
void SetInitStep(TInitSlot slot, std::function<int()> step);
void SetPollStep(TPollSlot slot, std::function<void()> step);
void SetReqPollStep(TReqPollSlot slot, std::function<void()> step);
void SetFreeStep(TFreeSlot slot, std::function<void()> step);

// Runs the start-up list; no step stops it. Always 0.
int MainLoopInit();
// One main poll step: nothing while the fatal flag is set; a poll that
// throws (any exception) is logged through FatalError with its own format,
// and the polls after it wait for the next step, which never runs.
void MainLoopPoll();
// One request step. An exception is logged and ends the step only: order
// sending must not stop for good because one request failed.
void MainLoopReqPoll();
// Runs the shut-down list; a free step that throws is logged and the list
// goes on, so every later module is still released.
void MainLoopFree();

// While a main poll step is suspended in a modal box, the links must still
// read and answer heartbeats or they fall to the 60 s silence rule. The main
// window calls this from its event loop while the box is open. It polls the
// link sockets without the login step, and does nothing when the box was
// opened by a link's own message handler (polling that link again would
// deliver the message it is handling a second time), when no poll step is
// suspended, or when it is itself already running.
void MainLoopKeepAlive();
// True while MainLoopPoll is running (also while it waits in a modal box).
bool IsMainLoopPollRunning();

// The sockets of the open links, for waking the poll when data arrives.
std::vector<int> MainLoopLinkSockets();

namespace qm {

// Paces the main-loop timers: at their 1 ms interval while there is work
// (data on a link, user input) and for a while after it, and at a slower
// idle interval otherwise, so an idle terminal does not spin a core.
class PollPacer {
  public:
    static constexpr int kBusyIntervalMs = 1;
    static constexpr int kIdleIntervalMs = 50;
    static constexpr int64_t kBusyHoldMs = 1000;

    void NoteActivity(int64_t nowMs) { lastActivityMs_ = nowMs; }
    int IntervalMs(int64_t nowMs) const
    {
        return nowMs - lastActivityMs_ < kBusyHoldMs ? kBusyIntervalMs : kIdleIntervalMs;
    }

  private:
    int64_t lastActivityMs_ = INT64_MIN / 2;
};

namespace testing {
// Empties every slot (tests install their own recorders).
void ClearMainLoopSlots();
// Puts the modules that exist back into their slots.
void RestoreMainLoopSlots();
} // namespace testing

} // namespace qm
