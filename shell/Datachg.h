// The data-change poll of every main poll step and the flags it owns.
//
// The shared data lists carry change flags for one viewer, viewer 0, shared
// by every window. A step runs in three parts: the modules that push data out
// take their turn, every open window repaints what the flags say changed, and
// the flags are cleared. A window therefore sees a change on exactly one
// step, the first one after it; a window opened later fills itself whole.
//
// The order of the steps is fixed and interleaves folders, so each owner
// fills its own named slot from its install function; an empty slot is a
// module that does not exist (yet) and is passed over.
#pragma once

#include <functional>

// Part 1: the modules that push data out, in calling order.
enum class TDataChgModuleSlot : int {
    PollServerNavigation,
    PollPriceDataRefresh,
    ChartApiSendSnapshot,
    TraderApiPushPrices,
    TradeBlotterPoll,
    CtpSessionPoll,
    kCount
};

// Part 3: the shared windows reached through their own references, the
// module polls that follow them, then the clearing of the change flags, in
// calling order.
enum class TDataChgSharedSlot : int {
    HotKeyOrderTicket,
    MarketOrderEntry,
    TargetPositionEntry,
    PriceAlertSetting,
    FXFutHint,
    MarginCallLists,
    FinanInspector,
    DdePrcSvrPoll,
    ScripterCommonDataPoll,
    OrdTradeLogPoll,
    ClearCcyRates,
    ClearPriceList,
    ClearOptionList,
    ClearOrderbookList,
    ClearTradeLog,
    ClearCompanyTrades,
    ClearAETradeLog,
    ClearTradeReports,
    ClearAEOrders,
    ClearGeneralMessages,
    ClearQuoteRequests,
    ClearSentOrders,
    ClearAccountLists, // order, position, balance lists; the info list's record flags only
    ClearAccountControlChanged,
    ClearAccMgn,
    ClearAEMgn,
    ClearMarginCallLists,
    ClearDealOrders,
    ClearApprovals,
    ClearWebOrders,
    ClearTradeBlotter,
    CtpClearUpdateFlags,
    ClearFIAlerts,
    kCount
};

const char* DataChgModuleSlotName(TDataChgModuleSlot slot);
const char* DataChgSharedSlotName(TDataChgSharedSlot slot);

// An empty function leaves the slot open.
void SetDataChgModuleStep(TDataChgModuleSlot slot, std::function<void()> step);
void SetDataChgSharedStep(TDataChgSharedSlot slot, std::function<void()> step);
// Part 2: the walk over the open windows, installed by the window manager.
void SetDataChgWindowWalk(std::function<void()> walk);

// One data-change poll. Each part runs inside its own handler: an exception
// ends that part only and is reported through FatalError ("Poll Exception:
// PollDataChg Exception!, Part n[<message>]"), which closes the program at
// the next tick; the later parts still run, so the flags are always cleared.
void PollDataChg();

// Right byte 105 bit 3 at the last user login: the FX future windows are on.
extern bool FxWindowsEnabled;
// Right byte 105 bit 6 or right byte 116 bit 2 at the last user login: the
// tickets offer the market-order choice.
extern bool MarketOrderAllowed;
// Set by the trade link when an account-control message arrives; read by
// the windows during their poll, cleared by the poll after the walk.
extern bool AccountControlChanged;

// Sets FxWindowsEnabled and MarketOrderAllowed from the user's rights.
void TakeLoginRightFlags();

namespace qm::testing {
// Empties every slot of the data-change poll.
void ClearDataChgSlots();
// Puts the steps of the modules that exist back into their slots.
void RestoreDataChgSlots();
} // namespace qm::testing
