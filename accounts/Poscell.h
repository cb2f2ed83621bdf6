// What a click on a position row does: the Day Long and Day Short cells open
// the trade price report of the row's product for that side, the Prev. cell
// the open trade report (with right bit 101), and the Id cell hands the
// product to the order tickets. With "PosPasteNetQty" the hand-over carries
// the net side and the quantity still to close: the net quantity less the
// working orders that would already close it.
#pragma once

#include <cstdint>

#include "base/seam/Seam.h"

class TNetPosTbl;
class TPosTbl;

// What reaches the order tickets and the linked windows.
struct TPosHandOver {
    char code[16] = {};
    int32_t quantity = 0;
    char side = 0;
    bool keepQuantity = false;
};

// false when nothing is handed over: no position list, no selected product,
// no position record (with "PosPasteNetQty"), or working orders already
// larger than the position (message 86 queued).
bool PosPickHandOver(const TPosTbl& table, TPosHandOver& pick);
// Runs the report of the column's cell; for the Id column fills `pick` and
// returns true, the caller handing it over.
bool PosCellAction(const TPosTbl& table, int32_t col, TPosHandOver& pick);
// The selected net position's product, without quantity or side.
bool NetPosPickHandOver(const TNetPosTbl& table, TPosHandOver& pick);

// The option pay-out window's opener, installed by that window's folder;
// until then the entry opens nothing.
class TOptionPayOutOpener {
  public:
    virtual ~TOptionPayOutOpener() = default;
    virtual void Open(const char* /*product*/) {}
};
inline qm::Seam<TOptionPayOutOpener> OptionPayOutOpener{"OptionPayOutOpener"};
// Opens it for the selected product when the store knows that as an option
// (type 2 or 5); false otherwise.
bool ShowOptionPayOut(const TPosTbl& table);
// A quote request (quantity 0, no side) for every position of the current
// account whose product is an option (type 2 or 5).
void RequestOptionPositionQuotes();
