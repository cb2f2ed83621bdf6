/*
 * Keeps the state of one ticket with two modes, closing a position or repricing a working order.
 * ShowFor and ShowForOrder pack their arguments into a request; Show copies it into the private
 * fields and derives the public texts from them. The user edits those texts, and Send parses them
 * again, stops at the first check that fails and goes on to SendClose or SendChange by mode. Code,
 * side and order sequence are sent from the private fields, so prodCode and acc are only checked
 * for being empty.
 */
#include "ctp/Ctpclosebox.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/ctpapi/Ctprecords.h"
#include "core/Commonio.h"
#include "core/Textids.h"
#include "ctp/Ctparblegs.h"
#include "ctp/Ctpcodetext.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctpscriptfuncs.h"
#include "ctp/Ctpsession.h"
#include "ctp/Ctpstore.h"
#include "links/Pricetick.h"

namespace {

using qm::ctpapi::SetText;

// "%.50s" of a text.
std::string Cut50(const std::string& text)
{
    // The limit counts bytes, not characters; a shorter text comes back whole.
    return text.substr(0, 50);
}

// The whole text as a number; false for an empty or partly numeric text.
bool ReadNumber(const std::string& text, double& value)
{
    // strtod converts nothing from an empty text and leaves end on its terminator, which the last
    // check would accept.
    if (text.empty())
        return false;
    // strtod sets errno on a range error such as "1e999" but never clears it, so an older error
    // would spoil the result.
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // "12a" leaves end on the 'a' and fails. The value may have been written by then, so callers
    // reset it on false.
    return errno == 0 && end && *end == '\0';
}

bool ReadInteger(const std::string& text, int32_t& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long read = std::strtol(text.c_str(), &end, 10);
    // Where long has 64 bits, "3000000000" reads without an error, so the int32_t range is checked
    // separately. The value stays untouched on failure.
    if (errno != 0 || !end || *end != '\0' || read < INT32_MIN || read > INT32_MAX)
        return false;
    value = static_cast<int32_t>(read);
    return true;
}

const TCtpInstCodeData* InstrumentOf(const std::string& code)
{
    TCtpDataLink* data = CtpData();
    if (!data || !data->InstrumentList)
        return nullptr;
    // The list is searched by a fixed-size, zero-filled key, not by the string itself.
    char key[kCtpCodeSize] = {};
    SetText(key, code.c_str());
    return data->InstrumentList->FindRecord(key);
}

} // namespace

std::string CtpGeneralText(double value)
{
    char text[64];
    // Fifteen digits hide binary rounding: 0.1 + 0.2 prints as 0.3, not 0.30000000000000004.
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}

void TCtpCloseBox::ShowFor(const char* code, char direction, double price, int32_t ydQty, int32_t todayQty,
                           char offset)
{
    // A null code becomes an empty string here, because std::string cannot be built from a null
    // pointer.
    Show({.mode = TCtpCloseBoxRequest::kClosePosition,
          .code = code ? code : "",
          .direction = direction,
          .price = price,
          .qtyA = ydQty,
          .qtyB = todayQty,
          .offsetFlag = offset});
}

void TCtpCloseBox::ShowForOrder(int32_t orderSeq, const char* code, char direction, double price,
                                int32_t remaining, char offset)
{
    Show({.mode = TCtpCloseBoxRequest::kChangeOrder,
          .orderSeq = orderSeq,
          .code = code ? code : "",
          .direction = direction,
          .price = price,
          .qtyA = remaining,
          .qtyB = 0,
          .offsetFlag = offset});
}

void TCtpCloseBox::Show(const TCtpCloseBoxRequest& request)
{
    const bool change = request.mode == TCtpCloseBoxRequest::kChangeOrder;
    mode_ = request.mode;
    acc.clear();
    prodCode.clear();
    price.clear();
    qty.clear();
    orderSeq_ = request.orderSeq;
    code_ = request.code.substr(0, kCtpCodeSize);
    price_ = request.price;
    qtyA_ = request.qtyA;
    qtyB_ = request.qtyB;
    direction_ = request.direction;
    offsetFlag_ = request.offsetFlag;
    // An instrument missing from the list keeps what the last showing found.
    if (const TCtpInstCodeData* instrument = InstrumentOf(code_)) {
        // Type '1' keeps yesterday's and today's lots apart, so the user has to choose which of
        // them to close.
        splitByDay_ = instrument->Instrument.PositionDateType == '1';
        DebugPrint("%s:%c", code_.c_str(), instrument->Instrument.PositionDateType);
    }
    // Must be reset before ShowQtyOfCloseType below, which picks the quantity by it.
    closeType = 0;
    qtyEnabled = !change;
    closeTypeShown = !change && splitByDay_;
    // Reads the mode, side, offset flag and order sequence, so it has to follow their assignment
    // above.
    UpdateTexts();
    TCtpDataLink* data = CtpData();
    // strnlen stops at the end of the field, so a user id that fills it without a terminator is
    // still read within bounds.
    acc = data ? std::string(data->UserId, strnlen(data->UserId, sizeof data->UserId)) : std::string();
    prodCode = code_;
    price = CtpGeneralText(price_);
    // In change mode qtyB_ is 0 and the sum is the remaining volume; without a split, 3 from
    // yesterday and 2 from today show as 5.
    if (change || !splitByDay_)
        qty = std::to_string(qtyA_ + qtyB_);
    else
        ShowQtyOfCloseType();
}

// Rebuilds only the captions from the stored fields; the edits are left alone, so a typed price
// survives a language switch.
void TCtpCloseBox::UpdateTexts()
{
    const bool change = mode_ == TCtpCloseBoxRequest::kChangeOrder;
    caption = Cut50(GetLangText(change ? txt::ChangeOrderTitle : txt::ClosePositionOrder));
    offsetLabel =
        change ? Cut50(GetLangText(txt::CtpOrderColOffsetFlag)) + ":" + Cut50(CtpOffsetFlagText(offsetFlag_))
               : std::string();
    // A side other than '0' reads as a sell.
    const std::string word = GetLangText(direction_ == '0' ? txt::MarketEntryBuy : txt::MarketEntrySell);
    sendCaption = change ? Cut50(GetLangText(txt::Change)) + " " + Cut50(word) + "(" +
                               Cut50(GetLangText(txt::CtpOrdersWord)) + ":" + std::to_string(orderSeq_) + ")"
                         : Cut50(word);
}

// The quantities are crossed with the items: item 0 takes qtyB_, today's lots, and item 1 takes
// qtyA_, yesterday's. With no item picked the text is emptied, which also makes SendEnabled false.
void TCtpCloseBox::ShowQtyOfCloseType()
{
    if (mode_ == TCtpCloseBoxRequest::kChangeOrder)
        qty = std::to_string(qtyA_ + qtyB_);
    else if (closeType == 0)
        qty = std::to_string(qtyB_);
    else if (closeType == 1)
        qty = std::to_string(qtyA_);
    else
        qty.clear();
}

void TCtpCloseBox::SelectCloseType(int32_t item)
{
    // Picking a type overwrites a quantity the user has typed.
    closeType = item;
    ShowQtyOfCloseType();
}

void TCtpCloseBox::StepPrice(bool up)
{
    double value = 0;
    // An unreadable price counts as 0, so a step up from it gives exactly one tick.
    if (!ReadNumber(price, value))
        value = 0;
    const double tick = CtpTickSizeOf(code_.c_str());
    price = CtpGeneralText(up ? value + tick : value - tick);
}

void TCtpCloseBox::StepQty(bool up)
{
    int32_t value = 0;
    if (!ReadInteger(qty, value))
        value = 0;
    const int32_t next = up ? value + 1 : value - 1;
    // A step down from "1" changes nothing; from an empty text a step up gives "1" and a step down
    // leaves it empty.
    if (next > 0)
        qty = std::to_string(next);
}

bool TCtpCloseBox::SendEnabled() const
{
    int32_t value = 0;
    return ReadInteger(qty, value) && value > 0;
}

TCtpCloseBox::TSendResult TCtpCloseBox::Send()
{
    // The parsed numbers serve only the checks; SendClose and SendChange read the texts again.
    double priceValue = 0;
    int32_t qtyValue = 0;
    if (acc.empty())
        return {txt::AccountNotLoggedIn, false};
    if (prodCode.empty())
        return {txt::InvalidProduct, false};
    if (!ReadNumber(price, priceValue))
        return {txt::InvalidPrice, false};
    if (!ReadInteger(qty, qtyValue) || qtyValue <= 0)
        return {txt::OrderInvalidQuantity, false};
    return mode_ == TCtpCloseBoxRequest::kChangeOrder ? SendChange() : SendClose();
}

TCtpCloseBox::TSendResult TCtpCloseBox::SendClose()
{
    double priceValue = 0;
    int32_t qtyValue = 0;
    (void)ReadNumber(price, priceValue);
    (void)ReadInteger(qty, qtyValue);
    // These are the numbers 3 and 1, not the characters '3' and '1'. Only today's lots of a split
    // position go out with 3; yesterday's lots and positions without a split use 1.
    const char openClose = splitByDay_ && closeType == 0 ? 3 : 1;
    (void)SendCtpLegOrder(0, code_.c_str(), priceValue, 0, qtyValue, direction_, openClose);
    return {txt::NoText, true};
}

TCtpCloseBox::TSendResult TCtpCloseBox::SendChange()
{
    TCtpDataLink* data = CtpData();
    char key[kCtpCodeSize] = {};
    SetText(key, code_.c_str());
    // An empty result carries no message and leaves the box open.
    if (!CtpSessionReady() || !data || !data->PriceList || !data->PriceList->FindRecord(key))
        return {};
    const int32_t decimals = CtpDecimalsOf(CtpTickSizeOf(code_.c_str()));
    double typed = 0;
    (void)ReadNumber(price, typed);
    // Prices are compared as integers at the tick's decimals: with a tick of 0.2, 3800.41 equals
    // 3800.4 and counts as no change.
    const int32_t newPrice = PriceToInt(typed, decimals);
    const TCtpAccOrder* order = data->AccOrderList ? data->AccOrderList->FindRecord(&orderSeq_) : nullptr;
    if (!order)
        return {};
    if (PriceToInt(order->Order.LimitPrice, decimals) == newPrice)
        return {};
    // An order that can no longer be cancelled sends nothing, yet the box still closes.
    if (IsCtpOrderCancellable(order->Order.OrderStatus) && data->ChangeOrderList) {
        // Copied before the cancel goes out, so nothing that call does to the stored order reaches
        // the copy. The volume comes along unchanged; only the price is replaced.
        TCtpAccOrder moved = *order;
        (void)CtpSendOrderAction(CtpDeleteActionOf(order->Order));
        // Converted back from the integer, so the order carries the price that was compared, not
        // the raw typed one.
        moved.Order.LimitPrice = IntToPrice(newPrice, decimals, false);
        // A second change before the cancel came back replaces the first.
        if (data->ChangeOrderList->ReplaceByKey(&moved.BrokerOrderSeq, moved) < 0)
            (void)data->ChangeOrderList->AddRecord(moved);
    }
    return {txt::NoText, true};
}
