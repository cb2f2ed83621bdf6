// The Auto Spreader window's rules, apart from its widgets: the checks of a
// new spread order, the pair and the order built from the window's current
// pair and its boxes, the hit and join prices, the up-down steps and the
// window's desktop keys. Boxes are read as typed; a number box reads as its
// leading number (0 when it has none). GUI thread.
#pragma once

#include <cstdint>
#include <string>

#include "core/Langtext.h"
#include "ctp/Ctparb.h"

class TRegIniFile;

// What the window's boxes hold.
struct TArbEntryBoxes {
    std::string yCode;        // txtYId
    std::string xCode;        // txtXId
    std::string mValue;       // txtAMath
    std::string exchangeRate; // txtCcy
    std::string yQty;         // txtYQty
    std::string xQty;         // txtXQty
    std::string yOffset;      // txtTickSize
    std::string xOffset;      // txtTickSize1
    std::string yBreak;       // txtAutoDelOrdBreak
    std::string xBreak;       // txtXTimeBreak
    std::string buyPD;        // txtXPrice
    std::string sellPD;       // txtSellPrice
    std::string hitTicks;     // txtHitTicks
    std::string joinTicks;    // txtJoinTicks
    bool yFirst = false;
    bool xFirst = false;
    bool tPlus1 = false;
    bool follow = false; // chkFollow: the price boxes are locked
};

// How an order button prices its order.
enum class TArbEntryKind : int32_t {
    Typed = 0,
    HitBuy = 1,
    JoinBuy = 2,
    HitSell = 3,
    JoinSell = 4,
};

// The leading whole number of a box ("12abc" is 12, "" and "abc" are 0).
int32_t ArbBoxWhole(const std::string& text);
// A change break box in ms, raised to 100 when smaller (empty is 0).
int32_t ArbBreakOf(const std::string& text);

// The first refusal of a new pair, NoText when it may be added.
TextId ValidatePairInput(const TArbEntryBoxes& boxes, const int32_t (&periods)[4][2]);
// A zeroed pair from the boxes with the trading-time window's periods.
TCTPArbPrice BuildEntryPair(const TArbEntryBoxes& boxes, const int32_t (&periods)[4][2]);
// The question asked before a pair is added or changed.
std::string PairConfirmText(bool add, const TCTPArbPrice& pair);

// The first refusal of a new order of the side, NoText when it may go.
TextId ValidateOrderInput(const TArbEntryBoxes& boxes, char side);
// The price difference of a hit or join order from the pair's live buy (B)
// and sell (S) differences: B + H, B - J, S - H, S + J. False when the
// difference cannot be computed.
bool HitJoinPrice(const TCTPArbPrice& pair, TArbEntryKind kind, const TArbEntryBoxes& boxes, double* pd);
// The order the window hands to the engine: the pair copied, the boxes'
// quantities, offsets, order-first choice, breaks and T+1, the current
// account on the own legs.
TCTPArbOrder BuildEntryOrder(const TCTPArbPrice& pair, const TArbEntryBoxes& boxes, char side, double pd,
                             int32_t orderNo);
// One button press: checks, builds and adds the order; every refusal is
// queued as a pop-up under `caption`. NoText when the order was added.
TextId PlaceSpreadOrder(const TCTPArbPrice& pair, const TArbEntryBoxes& boxes, char side, TArbEntryKind kind,
                        const char* caption);

// Up-down steps, the new box text. A quantity stays as it is when the
// result would be 0 or less; a price-difference box reading 0 starts from
// `live` (the current difference).
std::string StepArbQty(const std::string& text, bool up);
std::string StepArbValue(const std::string& text, double step, bool up);
std::string StepArbPriceDiff(const std::string& text, double live, double step, bool up);

// The window's desktop keys after its bounds, in their stored order: the
// follow mode, the pair's keys, then (with a pair) the boxes. With no
// current pair only FollowPrice and IsExisted are written.
struct TArbEntryDesk {
    bool follow = false;
    TCTPArbPrice pair{};  // codes, M, ER and the periods
    TArbEntryBoxes boxes; // the quantity, offset, order-first, break and hit/join boxes
};
bool ArbEntryHasPair(const TCTPArbPrice& pair);
void WriteArbEntryDesk(TRegIniFile& ini, const std::string& section, const TArbEntryDesk& desk);
// False when the entry held no pair (IsExisted false); the boxes are then
// left as they were.
bool ReadArbEntryDesk(const TRegIniFile& ini, const std::string& section, TArbEntryDesk& desk);
