/*
 * Names the init, poll, reqPoll and free slots and stores the step functions put into them. The
 * setters write to the one LoopSlots object that TheLoopSlots returns, while the names are
 * constant tables looked up by slot number. That number is the only link between a step and its
 * name.
 */
#include "core/Loopslots.h"

#include <utility>

namespace {

// A name's position is its slot number, so the order must follow TInitSlot. One name too many
// fails to compile, but a missing one shifts the names behind the gap and leaves a null pointer at
// the end.
constexpr std::array<const char*, kInitSlotCount> kInitNames = {
    "ReadGeneralSettings",
    "CliCallInit",
    "InitLanguage",
    "CreateDesktopFonts",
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
    "PriceAlertInit",
    "FIAlertCreate",
    "ChartApiInit",
    "DdePrcSvrInit",
    "ProgramOrderDdeServerInit",
    "StoreOrderInit",
    "ChartDdeServerInit",
    "TraderApiInit",
    "InitServerNavigation",
    "OrdTradeLogCreate",
    "InitPriceData",
    "InitLongPriceData",
    "InitCcyRates",
    "PollClientLogData",
    "LoadBrokerNames",
    "ReqApiSvrInit",
    "ReqApiCliInit",
    "InitAcMapping",
    "InitPayout",
    "ProdDevCreate",
    "ScripterCommonDataInit",
    "CtpDataInit",
    "HttpGlobalInit",
};

// The name of each poll is the prefix of its log line on an exception.
constexpr std::array<const char*, kPollSlotCount> kPollNames = {
    "CliCall",  "PriceData", "LongPrice", "LogData",    "PollDataChg",    "AccMgn",   "ReplyMsg",
    "QuoteReq", "ReqApiSvr", "ReqApiCli", "PriceAlert", "FinanInspector", "ChartApi", "TraderApi",
};

constexpr std::array<const char*, kReqPollSlotCount> kReqPollNames = {"PollMRList", "CheckServerTime"};

// Not a mirror of the init names: DdePrcSvr has two entries here, and PriceAlertFree comes before
// FIAlertFree just as their init names do. An init slot's number therefore does not find its free
// name.
constexpr std::array<const char*, kFreeSlotCount> kFreeNames = {
    "ClearStoredPassword",
    "HttpGlobalCleanup",
    "CtpDataFree",
    "ScripterCommonDataFree",
    "ChartDdeServerFree",
    "OrdTradeLogFree",
    "FreeServerNavigation",
    "ProdDevFree",
    "FreeAcMapping",
    "FreePayout",
    "ReqApiCliFree",
    "ReqApiSvrFree",
    "TraderApiFree",
    "StoreOrderFree",
    "DdePrcSvrClose",
    "DdePrcSvrFree",
    "ProgramOrderDdeServerFree",
    "ChartApiFree",
    "PriceAlertFree",
    "FIAlertFree",
    "AEOrderListFree",
    "FreeApprovalData",
    "FreeDealOrderData",
    "FreeBrokerLists",
    "FreeQuoteReqData",
    "FreeUpdateAcc",
    "FreeCcyRates",
    "FreeLongPriceData",
    "FreePriceData",
    "FreeGenMsg",
    "FreeMultiReq",
    "FreeReplyMsg",
    "AccMgnFree",
    "FreeClientLogData",
    "TradeBlotterFree",
    "FreeDesktopFonts",
    "CliCallFree",
};

} // namespace

const char* InitSlotName(TInitSlot slot)
{
    return kInitNames.at(slot);
}
const char* PollSlotName(TPollSlot slot)
{
    return kPollNames.at(slot);
}
const char* ReqPollSlotName(TReqPollSlot slot)
{
    return kReqPollNames.at(slot);
}
const char* FreeSlotName(TFreeSlot slot)
{
    return kFreeNames.at(slot);
}

// Replaces whatever step the slot held; an empty function leaves it without one.
void SetInitStep(TInitSlot slot, std::function<int()> step)
{
    qm::TheLoopSlots().init.at(slot) = std::move(step);
}
void SetPollStep(TPollSlot slot, std::function<void()> step)
{
    qm::TheLoopSlots().poll.at(slot) = std::move(step);
}
void SetReqPollStep(TReqPollSlot slot, std::function<void()> step)
{
    qm::TheLoopSlots().reqPoll.at(slot) = std::move(step);
}
void SetFreeStep(TFreeSlot slot, std::function<void()> step)
{
    qm::TheLoopSlots().free.at(slot) = std::move(step);
}

namespace qm {

// Built on the first call, so steps can be set even from static initialisers of other files.
LoopSlots& TheLoopSlots()
{
    static LoopSlots slots;
    return slots;
}

void testing::ClearLoopSlots()
{
    // Assigns into the same object, so references from TheLoopSlots stay valid while the stored
    // functions and what they captured are destroyed.
    TheLoopSlots() = LoopSlots{};
}

} // namespace qm
