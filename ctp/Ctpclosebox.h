// The one small ticket that closes a futures position or changes the price
// of a working futures order, apart from its window: the window shows the
// texts and flags kept here and hands its clicks back.
//
// Close mode sends a closing limit order; change mode cancels the order and
// leaves a copy at the new price in the re-price list, which the session
// sends again once the cancel is confirmed. GUI thread.
#pragma once

#include <cstdint>
#include <string>

#include "core/Langtext.h"

// What a grid asks the box to open on.
struct TCtpCloseBoxRequest {
    enum Mode : int32_t { kClosePosition = 0, kChangeOrder = 1 };
    Mode mode = kClosePosition;
    int32_t orderSeq = 0;
    std::string code;
    char direction = '0';
    double price = 0;
    int32_t qtyA = 0; // yesterday's position, or the order's remaining volume
    int32_t qtyB = 0; // today's position; 0 in change mode
    char offsetFlag = '3';
};

class TCtpCloseBox {
  public:
    // Opens on a position: the closing side, the last price, the
    // yesterday and today quantities and '3'.
    void ShowFor(const char* code, char direction, double price, int32_t ydQty, int32_t todayQty,
                 char offset);
    // Opens on a working order: its sequence, code, side, limit price,
    // remaining volume and first offset flag.
    void ShowForOrder(int32_t orderSeq, const char* code, char direction, double price, int32_t remaining,
                      char offset);
    void Show(const TCtpCloseBoxRequest& request);
    // The captions again in the language now in use (a box kept open
    // across a language switch).
    void UpdateTexts();

    // The close type picked: 0 "Close Today", 1 "Close Prev", -1 none.
    void SelectCloseType(int32_t item);
    // One tick, or one lot (never below 1).
    void StepPrice(bool up);
    void StepQty(bool up);
    bool SendEnabled() const;

    struct TSendResult {
        TextId message = txt::NoText; // a check that failed; the box stays open
        bool close = false;
    };
    TSendResult Send();

    // The fields as the box keeps them.
    TCtpCloseBoxRequest::Mode Mode() const { return mode_; }
    int32_t OrderSeq() const { return orderSeq_; }
    const std::string& Code() const { return code_; }
    char Direction() const { return direction_; }
    bool SplitByDay() const { return splitByDay_; }

    // The window's texts: the edits as the user may change them, and the
    // captions and flags the box sets.
    std::string acc;
    std::string prodCode;
    std::string price;
    std::string qty;
    int32_t closeType = 0;
    bool closeTypeShown = false; // the close-type group and its panel
    bool qtyEnabled = true;
    std::string offsetLabel;
    std::string caption;
    std::string sendCaption;

  private:
    void ShowQtyOfCloseType();
    TSendResult SendClose();
    TSendResult SendChange();

    TCtpCloseBoxRequest::Mode mode_ = TCtpCloseBoxRequest::kClosePosition;
    int32_t orderSeq_ = 0;
    std::string code_;
    double price_ = 0;
    int32_t qtyA_ = 0;
    int32_t qtyB_ = 0;
    char direction_ = '0';
    char offsetFlag_ = '3';
    bool splitByDay_ = false;
};

// A number as general decimal text, up to 15 significant digits.
std::string CtpGeneralText(double value);
