// The order side of the spread order window without its widgets: the checks
// of the typed fields, the spread order record the buttons build and hand to
// the spread engine, the captions of the four quick-order buttons, the ratio
// text and the leg figures with their close-button captions. GUI thread.
//
// Buy and Sell both take their price difference from the one price box;
// the quick orders price a number of ticks away from the live differences of
// the current pair, and are refused when those cannot be computed (an order
// at difference 0 would trigger unrelated to the market).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ctp/Ctparb.h"
#include "links/Replymsg.h"

// The kinds of a spread order from the window (the order record's kind).
enum TArbOrder2Kind : int32_t {
    kArbOrder2Limit = 0,
    kArbOrder2HitBuy = 1,
    kArbOrder2JoinBuy = 2,
    kArbOrder2HitSell = 3,
    kArbOrder2JoinSell = 4,
};

// What the window's boxes hold when an order button is pressed.
struct TArbOrder2Fields {
    std::string currentAccount; // the program's current account number
    std::string xCode;          // Leg 2 code box
    std::string yCode;          // Leg 1 code box
    std::string price;          // the price difference box
    std::string lots;
    std::string hitTicks;
    std::string joinTicks;
    std::string xAccount; // the account box
    std::string yAccount; // Leg 1's account text
    bool yFirst = false;
    bool xFirst = false;
    bool tPlus1 = false;
};

// txt::NoText when the fields allow an order of `kind`, else the text of the
// first failing check: no current account, equal or unknown leg codes, a
// bad price (limit orders only), lots below 1.
TextId CheckArbOrderFields(const TArbOrder2Fields& fields, int32_t kind);

// How a send ended. `text` txt::NoText with `sent` false: nothing to tell (no pair
// list, or the user declined). A refusal's text goes to the pop-up queue,
// or to a message box when `messageBox` is set.
struct TArbOrder2Outcome {
    TextId text = txt::NoText;
    bool messageBox = false;
    bool sent = false;
    TCTPArbOrder order{};
};

// Checks the fields, builds the order on the current pair (codes, offsets
// and change breaks from the window's pair copy), asks `confirm` and hands
// the order to the spread engine. An order the engine's list refuses comes
// back as a refusal.
TArbOrder2Outcome SendArbOrder2(const TArbOrder2Fields& fields, char side, int32_t kind,
                                const TCTPArbPrice& windowPair,
                                const std::function<bool(const TCTPArbOrder&)>& confirm);

// The record the order buttons send, before its price difference is set.
TCTPArbOrder BuildArbOrder2(const TArbOrder2Fields& fields, char side, int64_t lots,
                            const TCTPArbPrice& current, const TCTPArbPrice& windowPair);

// The live buy and sell differences of a pair with both codes; false when
// they cannot be computed.
bool ArbLiveDifferences(const TCTPArbPrice& pair, double* buyPD, double* sellPD);

// The price difference of a quick order `ticks` ticks away from the live
// buy or sell difference.
double ArbQuickOrderPD(int32_t kind, double buyPD, double sellPD, double tick, int32_t ticks);

struct TArbQuickCaptions {
    std::string hitBuy;
    std::string joinBuy;
    std::string hitSell;
    std::string joinSell;
    bool bold = false;
};
// The captions with the live differences; a tick box that holds no
// integer leaves its two buttons with their plain texts. Bold only when
// every caption fits 40 characters.
TArbQuickCaptions ArbQuickCaptions(double buyPD, double sellPD, double tick, const std::string& hitTicks,
                                   const std::string& joinTicks);
// The plain texts (outside the pair's trading time).
TArbQuickCaptions ArbPlainQuickCaptions();
// The captions for the current pair: false when they stay as they are (no
// pair list, a code missing, no live differences).
bool ArbQuickCaptionsNow(const TCTPArbPrice& windowPair, const std::string& hitTicks,
                         const std::string& joinTicks, TArbQuickCaptions* captions);

// "2: 1" for a Y quantity of 2 and an X quantity of 1; a zero shows as
// nothing ("2: " for an X quantity of 0).
std::string ArbRatioText(int32_t yQty, int32_t xQty);

// The leg figures of the current pair. `shown` false: the account box names
// another account than the current one, and nothing is shown (an account
// executive sees the P/L texts emptied and the close buttons disabled).
struct TArbLegFigures {
    bool shown = false;
    bool clear = false; // empty the P/L texts and disable the close buttons
    bool yHasCurrency = false;
    bool xHasCurrency = false;
    std::string yPL;
    std::string xPL;
    std::string totalPL;
    std::string yClose;  // "Close n" for an own leg, "CloseL n" for a futures leg
    std::string yClose2; // "CloseS n" for a futures leg
    std::string xClose;
    double yValue = 0;
    double xValue = 0;
    double totalValue = 0;
};
TArbLegFigures ArbLegFiguresOf(const TCTPArbPrice& pair, const std::string& accountBox,
                               const std::string& currentAccount, bool accountExecutive);

// What a futures leg's close button does.
struct TArbCtpClose {
    enum Kind { Nothing, Popup, MessageBox, CloseBox } kind = Nothing;
    std::string text; // the pop-up's or the message box's text
    TextId title = txt::NoText;
    // The close box's figures.
    char side = 0; // '1' sells a long position, '0' buys back a short one
    double lastPrice = 0;
    int32_t ydPosition = 0;
    int32_t todayPosition = 0;
};
// The close of the futures position of `code` in `direction` ('2' long,
// '3' short): refused before the futures session runs, the close box with
// the position's quantities, or a message when there is nothing to close.
TArbCtpClose ArbCtpCloseFor(const char* code, char direction);

// The up-down steps of the boxes (`up` adds): lots by 1, never below 1 (a
// step that would leave less keeps the box as it is); a tick box by 1 with
// no lower bound; the price box by `tick`.
std::string ArbStepLots(const std::string& lots, bool up);
std::string ArbStepTicks(const std::string& ticks, bool up);
std::string ArbStepPrice(const std::string& price, double tick, bool up);

// The spread order as its confirmation shows it (Leg 1 is the Y leg).
TSpreadOrder ArbSpreadOrderOf(const TCTPArbOrder& order);

// What an own leg's close button does: a refusal in the pop-up queue, a
// message box, or the market order entry window on the opposite side of
// the net position.
struct TArbOwnClose {
    enum Kind { Nothing, Popup, MessageBox, OrderEntry } kind = Nothing;
    std::string text;
    TextId title = txt::NoText;
    char side = 0; // 'S' closes a long position, 'B' a short one
    int32_t quantity = 0;
};
TArbOwnClose ArbOwnCloseFor(const char* code);

// The accounts of the two legs as the window shows them. The Y leg's
// account is the futures login's user for a futures leg (or "Not Logged
// in" before the login completed), else the current account, or the
// locked account box of an account executive.
struct TArbLegAccounts {
    std::string yAccount;
    std::string yLabel;
    bool redrawFigures = false; // a futures leg whose session logged in
    bool clearYPL = false;
    std::string yClose;  // empty: the caption stays
    std::string yClose2; // empty: the caption stays
    bool setAccountBox = false;
    std::string accountBox;
};
TArbLegAccounts ArbLegAccountsOf(const TCTPArbPrice& pair, const std::string& accountBox, bool locked);

// Which account controls the user may touch.
struct TArbAccountControls {
    bool lockEnabled = false;
    bool lockVisible = false;
    bool panelEnabled = false;
    bool boxEnabled = false;
    bool boxSilver = false;
    bool clickTradeEnabled = false;
};
TArbAccountControls ArbAccountControlsOf(const std::string& accountBox, bool locked);
// An account executive, who may trade for any account.
bool ArbAccountExecutive();
