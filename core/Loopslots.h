// The program's spine as a table of named slots: the start-up list, the
// module polls of one main poll step, one step of the request loop and the
// shut-down list, in their fixed calling order, which interleaves the folders.
// Each folder's install function puts its modules into their own slots
// (SetInitStep, SetPollStep, ...); an empty slot is skipped, so modules that
// are not built yet leave their place open and the order never changes. The
// main loop (shell/Mainloop) runs the tables.
#pragma once

#include <array>
#include <functional>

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

namespace qm {

// The filled slots, read by the main loop.
struct LoopSlots {
    std::array<std::function<int()>, kInitSlotCount> init;
    std::array<std::function<void()>, kPollSlotCount> poll;
    std::array<std::function<void()>, kReqPollSlotCount> reqPoll;
    std::array<std::function<void()>, kFreeSlotCount> free;
};
LoopSlots& TheLoopSlots();

namespace testing {
// Empties every slot.
void ClearLoopSlots();
} // namespace testing

} // namespace qm
