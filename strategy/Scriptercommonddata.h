// The strategy data and order engine: the three lists of the script
// strategies (the strategy manager's rows, each strategy's trading, risk and
// back-test record, and the fifty order slots), the poll that turns a
// strategy's wish (open or close, long or short) into at most one order in
// the market at a time, the slot orders a script keeps by number, the risk
// limits, the trade link's reply and update hooks, and the strategy log.
//
// A strategy's orders carry the reference "@VQOrd_<strategy>", a slot's
// "@VQSOrd_<slot>_<strategy>" (cut to the order's 16 characters); that is
// how the engine recognises its own orders. GUI thread only.
#pragma once

#include "base/seam/Seam.h"
#include "core/Keylist.h"

#include <cstdint>
#include <memory>

struct TAccOrder;
class TTccLink;

// One row of the strategy manager.
struct TStrategyNode {
    int32_t StrategyNo; // the key, from NextStrategyNo; never stored
    char ProdCode[16];
    uint8_t ChartExists;    // a classic chart window is bound to the strategy
    uint8_t ScripterExists; // a script window exists for the strategy
    uint8_t Running;
    char SgyName[17];  // at most 16 characters, unique among the strategies
    int32_t ColorSlot; // 0..4
    char LastMsg[100]; // the last message logged for the strategy
};
static_assert(sizeof(TStrategyNode) == 144);

// Strategy actions.
enum : uint8_t {
    kActionNone = 0,
    kActionOpenLong = 1,
    kActionOpenShort = 2,
    kActionCloseLong = 3,
    kActionCloseShort = 4,
    kActionStopped = 5, // after a refused order, until the strategy is started again
};

// The statistics of a back-test in three columns: all trades, long trades,
// short trades. A column without trades keeps every figure 0.
enum : int32_t { kBtAll = 0, kBtLong = 1, kBtShort = 2, kBtColumns = 3 };
struct TBtStats {
    double NetProfit[kBtColumns];
    double GrossProfit[kBtColumns];
    double GrossLoss[kBtColumns]; // negative
    int32_t Trades[kBtColumns];
    double PercentProfitable[kBtColumns];
    int32_t Winners[kBtColumns];
    int32_t Losers[kBtColumns];
    int32_t EvenTrades[kBtColumns];
    double LargestWin[kBtColumns];
    double LargestLoss[kBtColumns];
    double AvgWin[kBtColumns];
    double AvgLoss[kBtColumns];
    double WinLossRatio[kBtColumns];
    double AvgTrade[kBtColumns];
    int32_t MaxConsecWinners[kBtColumns];
    int32_t MaxConsecLosers[kBtColumns]; // a negative count
    double AvgBarsWinners[kBtColumns];
    double AvgBarsLosers[kBtColumns];
    double MaxDrawdown[kBtColumns]; // 0 or negative
    double ProfitFactor[kBtColumns];
};
static_assert(sizeof(TBtStats) == 416);

// The trading, risk and back-test record of one strategy (key -1: a script
// window of its own, without a strategy).
struct TScriptOrder {
    int32_t StrategyNo;
    char ProdCode[16];
    int32_t PosLimit;          // the quantity of a position the strategy opens
    int32_t TradeSize;         // asked by the script's last open action; 0: PosLimit
    int32_t MaxSize;           // 0: no bound
    int32_t MinSize;           // 0: no bound
    int32_t OrderNo;           // the engine's order in the market; 0 until its add is answered
    double PerTradeStopLoss;   // money; 0: off
    double PerTradeStopProfit; // 0: off
    double PerDayStopLoss;     // 0: off
    double PerDayStopProfit;   // 0: off
    int32_t Price;             // of the order to place, scaled
    int32_t TickOffset;        // asked by the script's last action
    int32_t Qty;               // of the order to place
    char Side;                 // of the order to place
    uint8_t Busy;              // a request waits for its reply
    uint8_t Action;            // kAction*
    uint8_t OrderNeeded;
    uint8_t Running;
    uint8_t HasOrder;   // an order of the strategy is in the market or its trades are not all in
    uint8_t PosSync;    // run the script only while the position is in sync
    uint8_t PendingReq; // the request type whose reply is awaited while Busy
    int32_t StartBar;
    int32_t EndBar; // -1: the latest bar
    int32_t EndIndex;
    int32_t CurBar;
    int32_t BtPosition;
    int32_t BtLongTotal;
    int32_t BtShortTotal;
    double BtEntryPrice;
    int32_t BtBarsLong;
    int32_t BtBarsShort;
    int32_t BtBarsInMarket;
    uint8_t Backtesting;
    uint8_t Replaying;
    uint8_t BtPendingAction;
    uint8_t DoAction;   // 1 on the current bar's close, 2 on the next bar's open
    char PriceType;     // stored setting, 'C' by default
    uint8_t ReplayStop; // the script asked to stop: the replay ends before its next bar
    char Reserved[2];
    int32_t TradedQty; // traded quantity of OrderNo as last reported
    TBtStats BtStats;  // of the last back-test
};
static_assert(sizeof(TScriptOrder) == 568);

// Slot states.
enum : uint8_t {
    kSlotIdle = 0,
    kSlotPlace = 1,   // place or change requested
    kSlotDelete = 2,  // delete requested
    kSlotStopped = 3, // after a refused order, until released
};

// One of the fifty order slots.
struct TProgramSlotOrder {
    int32_t SlotNo; // 1..50, the key
    int32_t Owner;  // strategy number; -1: free
    char ProdCode[16];
    int32_t Price; // scaled
    int32_t Qty;
    int32_t OrderNo; // the slot's order in the market; 0 until its add is answered
    int32_t TradedQty;
    char Side;
    uint8_t Busy;
    uint8_t State; // kSlot*
    uint8_t ChangeQty;
    uint8_t HasOrder;
    uint8_t PendingReq;
    char Reserved[2];
};
static_assert(sizeof(TProgramSlotOrder) == 48);

using TStrategyList = __TSingleKeyList<TStrategyNode, 144, int32_t, 4, 0, kKeyUnique, 1>;
using TScriptOrderList = __TSingleKeyList<TScriptOrder, 568, int32_t, 4, 0, kKeyUnique, 1>;
using TSlotOrderList = __TSingleKeyList<TProgramSlotOrder, 48, int32_t, 4, 0, kKeyUnique, 1>;

constexpr int32_t kStrategyListCapacity = 50;
constexpr int32_t kSlotCount = 50;

// Null before ScripterCommonDataInit and after ScripterCommonDataFree.
extern std::unique_ptr<TStrategyList> StrategyList;
extern std::unique_ptr<TScriptOrderList> ScriptOrderList;
extern std::unique_ptr<TSlotOrderList> SlotOrderList;

// What the engine needs of the strategy windows. By default nothing is
// done, but StopStrategy, whose default stops the strategy's orders.
class TStrategyHost {
  public:
    virtual ~TStrategyHost() = default;
    // Every open script window of the strategy runs its whole script once
    // (a back-test's bar); false when one of them failed and showed its error.
    virtual bool ExecuteStrategyScripts(int32_t /*no*/) { return true; }
    // Every open script window of the strategy appends the text to its log.
    virtual void WriteLog(int32_t /*no*/, const char* /*text*/) {}
    // Every open script window of the strategy stops it.
    virtual void StopStrategy(int32_t no);
    // Brings the strategy's script window to the front.
    virtual void ShowScriptWindow(int32_t /*no*/) {}
};
inline qm::Seam<TStrategyHost> StrategyHost{"StrategyHost"};

int ScripterCommonDataInit();
void ScripterCommonDataFree();
// The engine's turn in the data-change poll, after the windows' polls. A
// question asked while the engine sends (a split order) runs a nested event
// loop: the step runs it as the outermost call only.
void ScripterCommonDataPoll();
// Connects the hooks to the trade link's order replies and updates.
void AttachStrategyEngine(TTccLink& link);

// The next strategy number: 1 at start, one more for every strategy added or loaded.
int32_t NextStrategyNo();
// A new record: zero but for the number, the product and EndBar -1.
TScriptOrder MakeScriptOrder(int32_t no, const char* prodCode);
TScriptOrder* FindScriptOrder(int32_t no);
TProgramSlotOrder* FindSlot(int32_t slotNo);

// The references, cut to 16 characters and zero padded.
void MakeStrategyRef(char (&ref)[16], int32_t no);
void MakeSlotRef(char (&ref)[16], int32_t slotNo, int32_t no);
// Reads a reference back; false for one that is not the engine's.
bool ParseStrategyRef(const char (&ref)[16], int32_t* no);
bool ParseSlotRef(const char (&ref)[16], int32_t* slotNo, int32_t* no);

// Order statuses 1 (working), 2 (inactive), 8 (partially traded).
bool IsWorkingOrder(const TAccOrder& order);

// The script's trading wishes; nothing while the position is out of sync or
// the strategy is stopped after a refused order.
void StrategyOpenLong(int32_t no, int32_t ticks, int32_t qty);
void StrategyOpenShort(int32_t no, int32_t ticks, int32_t qty);
void StrategyCloseLong(int32_t no, int32_t ticks);
void StrategyCloseShort(int32_t no, int32_t ticks);
// A back-test or a signal replay runs: the script's order functions must
// not reach the market.
bool StrategyIsReplaying(int32_t no);
// "StopRunning" while a replay runs: the replay ends before its next bar,
// and the strategy's orders are left as they are. A replay clears the flag
// when it starts.
void RequestReplayStop(int32_t no);
bool ReplayStopRequested(int32_t no);

// The trade link's hooks; orders whose reference is not the engine's are
// ignored. A reply that no request waits for (late, or a repeat) changes
// nothing.
void OnStrategyOrderReply(uint8_t action, const TAccOrder& order, int32_t returnCode, const char* text,
                          bool& suppress);
void OnStrategyOrderDone(const TAccOrder& order, uint8_t updateKind);
void OnSlotOrderReply(uint8_t action, const TAccOrder& order, int32_t returnCode, const char* text,
                      bool& suppress);
void OnSlotOrderDone(const TAccOrder& order, uint8_t updateKind);

// The strategy-mode "PlaceOrder": 0, or kScriptNoValue.
int32_t PlaceSlotOrder(int32_t no, int32_t slotNo, const char* prodCode, char side, double price, int32_t qty,
                       bool changeQty);
void ResetAllSlots();
void ReleaseStrategySlots(int32_t no);

void ArmStrategyRecord(int32_t no);
void StopStrategyOrders(int32_t no);
void RemoveStrategyRecord(int32_t no);
void DeleteStrategyOrders(int32_t no);
void DeleteStrategySlotOrders(int32_t no);

// The text (at most 99 characters) becomes the strategy's last message and
// reaches its script windows.
void StrategyLog(int32_t no, const char* text);
void StopStrategyWindow(int32_t no);
// The strategy's chart window closed.
void ClearChartBinding(int32_t no);

// Polls of the engine (ScripterCommonDataPoll runs both).
void PollStrategyOrders();
void PollSlotOrders();
