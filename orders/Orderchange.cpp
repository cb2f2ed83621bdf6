/*
 * Carries a change or deletion of an order or trade from the values of a form to the request queue
 * and then follows the answer. ChangeValuesOf turns an order into field values and
 * BuildChangedOrder turns edited values back into an order. TOrderChange runs the sequence:
 * showing an order stores it and takes the event slots, sending runs the checks and queues the
 * request, and the reply closes the form or starts a replacement by deletion and new entry.
 * order_, liveQty_ and livePrice_ follow updates while the form is open, whereas shownQty_ keeps
 * the opening quantity. awaitingAnswer_ decides which handler a reply reaches.
 */
#include "orders/Orderchange.h"

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Signal.h"
#include "core/Textids.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Replymsg.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"
#include "links/Valuetext.h"
#include "orders/Orderchecks.h"
#include "orders/Orderconfirm.h"
#include "orders/Orderfields.h"
#include "orders/Ordertexts.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Return codes with which the server refuses a change for want of approval.
bool IsApprovalRefusal(int32_t code)
{
    // The two single codes and both ends of the range count: -15280000 and -15289999 are refusals
    // of this kind, -15290000 is not.
    return code == -15270012 || code == -15270013 || (code >= -15289999 && code <= -15280000);
}

// The format attribute lets the compiler check the arguments against the format string. Text
// beyond the buffer is cut off, and the callers cap most of their parts at 100 characters.
[[gnu::format(printf, 1, 2)]] std::string ChangeFormat(const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

std::string ChangeQtyText(int64_t qty, const char* code)
{
    return ScaledQtyStr(qty, GetTradeClassMultiplierByCode(code));
}

// The copy of an order that goes out as a new one.
TAccOrder AsNewOrder(const TAccOrder& order)
{
    // Only the marks of the old order's life are cleared. OrderNo, Status and Initiator are kept,
    // so a caller that needs them blank has to clear them itself.
    TAccOrder fresh = order;
    fresh.TimeStamp = 0;
    fresh.ExtOrderNo = 0;
    fresh.TradedQty = 0;
    return fresh;
}

// OnChangeReply asks this before offering a replacement, so that none is started while an order of
// the account still waits for approval. Without an order list the answer is no.
bool AccountHasWaitingApproval()
{
    TAccOrderList* list = ClientAcc.AccOrderList.get();
    if (!list)
        return false;
    for (int32_t i = 0; i < list->Count(); ++i)
        if (list->At(i)->Status == kOrderStatusWaitApproval)
            return true;
    return false;
}

// A status in which a request is still under way; OnChangeReply does not take a reply carrying it
// as the final answer.
bool IsTransient(uint8_t status)
{
    return status == kOrderStatusChanging || status == kOrderStatusDeleting;
}

} // namespace

// --- Shared slots -------------------------------------------------------------

void TOrderEventSlot::Take()
{
    // Taking a slot twice must do nothing, otherwise the holder would be told that its own slot
    // was taken.
    if (Held())
        return;
    // The form holding the slot lets go, so one form at most is installed.
    if (slot_.Installed())
        slot_->SlotTaken();
    token_ = slot_.Install(*this);
}

void DeliverOrderReply(uint8_t requestType, const char* account, const TAccOrder& order, int32_t code,
                       const char* text, bool& handled)
{
    // A null text becomes an empty one for the form. handled is passed on by reference, so what
    // the form sets reaches the sender of the event.
    OrderReplySlot->OrderReplied(requestType, account, order, code, text ? text : "", handled);
}

void DeliverOrderUpdate(uint8_t action, const char* account, const TAccOrder& order)
{
    OrderUpdateSlot->OrderUpdated(action, account, order);
}

void TOrderChangeFeed::Connect(TTccLink* link)
{
    // The tokens belong to the old link, so they are given back before link_ is overwritten.
    // Connecting the same link again therefore does not deliver events twice, and a null link just
    // disconnects.
    if (link_) {
        link_->orderReplied.Disconnect(replyToken_);
        link_->orderUpdated.Disconnect(updateToken_);
    }
    link_ = link;
    if (!link)
        return;
    replyToken_ = link->orderReplied.Connect(DeliverOrderReply, TTccLink::kRankChangeOrderForms);
    updateToken_ = link->orderUpdated.Connect(DeliverOrderUpdate, TTccLink::kRankChangeOrderForms);
}

// --- Building ------------------------------------------------------------------

int32_t ChangeConditionCode(const TAccOrder& order, bool isTrade)
{
    // A trade goes first, whatever condition its record carries. A stop order (type 1) of stop
    // type L or P opens as an enhanced stop only with the right for it, and otherwise as a normal
    // order with a stop price.
    if (isTrade)
        return ocTradeBooking;
    switch (order.CondType) {
    case 6:
        return ocEnhancedStop;
    case 1:
        if (order.StopType == 'L' || order.StopType == 'P')
            return HasRight(Right::EnhancedStop) ? ocEnhancedStop : ocNormal;
        return ocNormal;
    case 3:
        return ocTimeToSend;
    case 7:
        return ocIceberg;
    case 4:
        return ocOco;
    default:
        return ocNormal;
    }
}

// The condition code is worked out early because it decides which fields are filled and whether
// the price can be edited. Fields of the other conditions keep their defaults.
TChangeValues ChangeValuesOf(const TAccOrder& order, bool isTrade, const char* account, bool accountGiven)
{
    TChangeValues values;
    TOrderEntryValues& e = values.entry;
    TOrderFieldValues& f = e.fields;
    const int32_t tick = GetProductTickByCode(order.ProdCode);
    const int32_t decimals = order.DecInPrice;
    auto price = [&](int32_t value) { return FormatPrice(value, decimals, tick); };
    f.accountGiven = accountGiven;
    f.accNo.assign(account, strnlen(account, 16));
    f.condition = ChangeConditionCode(order, isTrade);
    f.prodCode.assign(order.ProdCode, strnlen(order.ProdCode, sizeof order.ProdCode));
    f.ref.assign(order.Ref, strnlen(order.Ref, sizeof order.Ref));
    f.qty = ScaledQtyStr(order.Qty, GetTradeClassMultiplierByCode(order.ProdCode));
    f.validity.index = static_cast<uint8_t>(order.ValidType);
    f.specDate = order.SpecTime;
    // A price of INT32_MAX marks an auction order even when the order type does not say so.
    e.auction = order.Price == INT32_MAX || order.OrderType == kOrderTypeAuction;
    e.market = order.OrderType == kOrderTypeMarket;
    e.inactive = order.Status == kOrderStatusInactive;
    e.tPlus1 = (order.Flags & kOrderFlagTPlus1) != 0;
    f.price.text = FormatOrderPriceTick(order.Price, decimals, tick);
    const bool stopPanel =
        f.condition == ocHigherToSend || f.condition == ocLowerToSend || f.condition == ocEnhancedStop;
    // The price is locked on the stop panels, and for a normal order without a limit price
    // (auction or market). BuildChangedOrder uses the copy in priceEnabled to decide whether to
    // read the text.
    f.price.enabled = !stopPanel && !(f.condition == ocNormal && (e.auction || e.market));
    values.priceEnabled = f.price.enabled;
    switch (f.condition) {
    case ocNormal:
        if (order.StopPrice != 0 || order.CondType == 1) {
            static constexpr char kStopTypes[] = "LUD";
            f.stopOrderChecked = true;
            // strchr also finds the terminating zero, so a StopType of 0 would come back as index
            // 3 without this test. 'U' gives 1; a letter outside the list gives -1.
            const char* found = order.StopType ? std::strchr(kStopTypes, order.StopType) : nullptr;
            f.stopOrderIndex = found ? static_cast<int32_t>(found - kStopTypes) : -1;
            f.stopPrice = price(order.StopPrice);
        }
        break;
    case ocHigherToSend:
    case ocLowerToSend:
    case ocEnhancedStop:
        f.stopLevel = {true, order.StopPrice != 0 || order.CondType == 1 ? price(order.StopPrice) : ""};
        f.stopSide.index = order.BuySell == 'B' ? 0 : 1;
        // The tolerance is the distance from the stop level to the limit, measured in the
        // direction of the trade: a buy with stop 1000 and price 1010 has 10, and so has a sell
        // with stop 1000 and price 990. A market order has no limit and so no tolerance.
        if (order.OrderType != kOrderTypeMarket)
            f.stopTol = {true, price(order.BuySell == 'B' ? order.Price - order.StopPrice
                                                          : order.StopPrice - order.Price)};
        e.trailStop = order.CondType == 6;
        // The trailing step is kept in the level field that the order's side leaves free:
        // DownLevel for a buy, UpLevel for a sell. BuildChangedOrder writes it back by the same
        // rule.
        if (e.trailStop)
            f.trailStep = {true, price(order.BuySell == 'B' ? order.DownLevel : order.UpLevel)};
        // The date counts only with validity type 4 together with stop type L; otherwise it is
        // passed on as 0.
        e.stopGtd = order.ValidType == 4 && order.StopType == 'L';
        e.stopGtdDate = e.stopGtd ? order.SpecTime : 0;
        break;
    case ocTimeToSend:
        e.schedTime = order.SchedTime;
        break;
    case ocIceberg:
        // For this condition SchedTime holds the visible quantity and not a time.
        e.visibleQty = std::to_string(order.SchedTime);
        break;
    case ocOco:
        f.ocoSide.index = order.BuySell == 'B' ? 0 : 1;
        // A buy takes its second leg from the upper level and price, a sell from the lower ones.
        // With UpLevel 1050 and UpPrice 1060 a buy shows level 1050 and tolerance 10.
        f.ocoLevel = {true, price(order.BuySell == 'B' ? order.UpLevel : order.DownLevel)};
        f.ocoTol = {true, price(order.BuySell == 'B' ? order.UpPrice - order.UpLevel
                                                     : order.DownLevel - order.DownPrice)};
        break;
    default:
        break;
    }
    return values;
}

TAccOrder BuildChangedOrder(const TAccOrder& order, const TChangeValues& values)
{
    const TOrderEntryValues& v = values.entry;
    const int32_t decimals = order.DecInPrice;
    auto price = [decimals](const std::string& text) { return PriceTextToInt(text, decimals); };
    // Starting from a full copy keeps each field the form does not edit byte for byte.
    // ChangedAgainstList compares whole records and relies on this to recognise an order without
    // changes.
    TAccOrder n = order;
    if (values.priceEnabled)
        n.Price = price(v.fields.price.text);
    const double scale = GetTradeClassMultiplierByCode(order.ProdCode);
    // Held between 0 and INT32_MAX before narrowing, so a negative or oversized entry cannot wrap
    // around.
    n.Qty =
        static_cast<int32_t>(std::clamp<int64_t>(ScaledQtyTextToInt64(v.fields.qty, scale), 0, INT32_MAX));
    // Cleared first, so a shorter reference leaves no bytes of the old one behind. A reference as
    // long as the field fills it without a terminating zero.
    std::memset(n.Ref, 0, sizeof n.Ref);
    std::memcpy(n.Ref, v.fields.ref.data(), std::min(v.fields.ref.size(), sizeof n.Ref));
    const int32_t code = v.fields.condition;
    switch (code) {
    case ocNormal:
        n.ValidType = static_cast<char>(v.fields.validity.index);
        // The date is taken over only for validity 4; with the others SpecTime keeps the value of
        // the original order.
        if (v.fields.validity.index == 4)
            n.SpecTime = static_cast<int32_t>(v.fields.specDate);
        if (v.fields.stopOrderChecked) {
            static constexpr char kStopTypes[] = {'L', 'U', 'D'};
            n.StopPrice = price(v.fields.stopPrice);
            n.CondType = 1;
            // An index of -1, which ChangeValuesOf gives for an unlisted letter, leaves the
            // original stop type in place.
            if (v.fields.stopOrderIndex >= 0 && v.fields.stopOrderIndex < 3)
                n.StopType = kStopTypes[v.fields.stopOrderIndex];
        } else {
            // Unticking the stop has to clear all three fields, because ChangeValuesOf takes
            // either a stop price or condition type 1 as a stop order.
            n.CondType = 0;
            n.StopType = 0;
            n.StopPrice = 0;
        }
        break;
    case ocHigherToSend:
    case ocLowerToSend:
    case ocEnhancedStop:
        // Read here as well because the stop panels have priceEnabled off, so the general step
        // above has left the old price in place.
        n.Price = price(v.fields.price.text);
        n.StopPrice = price(v.fields.stopLevel.text);
        n.CondType = 1;
        n.StopType = code == ocHigherToSend ? 'U' : code == ocLowerToSend ? 'D' : 'L';
        if (code == ocEnhancedStop) {
            if (v.stopGtd) {
                n.ValidType = 4;
                n.SpecTime = static_cast<int32_t>(v.stopGtdDate);
            }
            // Has to follow the general assignment above, which sets condition type 1; a trailing
            // stop replaces it with 6.
            if (v.trailStop) {
                n.CondType = 6;
                (n.BuySell == 'B' ? n.DownLevel : n.UpLevel) = price(v.fields.trailStep.text);
            }
        }
        break;
    case ocTimeToSend:
        n.CondType = 3;
        n.SchedTime = static_cast<int32_t>(v.schedTime);
        break;
    case ocOco:
        SetOcoValues(n, price(v.fields.ocoLevel.text), price(v.fields.ocoTol.text));
        break;
    default:
        break;
    }
    return n;
}

int64_t ChangeTypedQty(const std::string& text, const char* code)
{
    // -1 means that no usable quantity is typed, which keeps an empty field apart from a typed 0.
    if (text.empty())
        return -1;
    const int64_t qty = ScaledQtyTextToInt64(text, GetTradeClassMultiplierByCode(code));
    return qty < 0 ? -1 : qty;
}

std::string ChangeQtyFieldText(int64_t qty, const char* code)
{
    const double scale = GetTradeClassMultiplierByCode(code);
    // The division drops any fraction: 505 with a scale of 10 gives 50. A scale of 0 or less would
    // make no sense as a divisor, so the quantity is then written unscaled.
    return std::to_string(scale > 0 ? static_cast<int64_t>(static_cast<double>(qty) / scale) : qty);
}

// --- The sequence ------------------------------------------------------------------

const char* TOrderChange::Account() const
{
    // The result points into a member or into ClientAcc, not to a copy, so it changes with them.
    // Hide ends the use of the preset account.
    return accountGiven_ ? givenAccount_ : ClientAcc.AccNo;
}

void TOrderChange::OrderReplied(uint8_t requestType, const char* account, const TAccOrder& order,
                                int32_t code, const char* text, bool& handled)
{
    // The same slot serves two phases. Before sending, a reply can only update what is shown;
    // after sending, it is taken as the answer to the request.
    if (awaitingAnswer_)
        OnChangeReply(requestType, account, order, code, text, handled);
    else
        OnReplyWhileOpen(requestType, account, order, code, text, handled);
}

void TOrderChange::OrderUpdated(uint8_t action, const char* account, const TAccOrder& order)
{
    OnOrderUpdate(action, account, order);
}

void TOrderChange::LetGoOfTheSlots()
{
    replies_.LetGo();
    updates_.LetGo();
}

void TOrderChange::ListenWhileOpen()
{
    // The phase is set before the slots are taken, so the first reply to arrive is already routed
    // by the new phase.
    awaitingAnswer_ = false;
    replies_.Take();
    updates_.Take();
}

void TOrderChange::ListenForAnswer()
{
    // The buttons stay off until OnChangeReply turns them on again, which prevents a second
    // request while one is open. The update slot is given up, so from here on only the reply moves
    // the sequence on.
    view_.EnableButtons(false);
    awaitingAnswer_ = true;
    replies_.Take();
    updates_.LetGo();
}

TChangeShow TOrderChange::ShowForOrder(const TAccOrder& order)
{
    const std::string title = GetLangText(txt::ChangeTradeTitle);
    if (HasExtendedCondition(order)) {
        AppMessageBox(GetLangText(txt::BullBearOrderChangedDelete), title.c_str(), kMbOk);
        return TChangeShow::NotShown;
    }
    // Only a notice: the sequence goes on afterwards and the form can still be shown.
    if (order.Status == kOrderStatusAdding || IsTransient(order.Status))
        AppMessageBox(GetLangText(txt::OrderIsRequesting), title.c_str(), kMbOk);
    view_.EnableButtons(true);
    mode_ = kModeOrder;
    order_ = order;
    int answer = 0;
    // A nonzero result ends the opening before any slot is taken. An answer of 1 means that the
    // request is for the whole split group.
    if (ConfirmSplitOrderRequest(kReqChangeOrder, order, &answer) != 0)
        return TChangeShow::NotShown;
    applyToSplit_ = answer == 1;
    if (applyToSplit_) {
        int64_t qty = 0, value = 0;
        int32_t count = 0;
        SumSplitOrderQty(order, &qty, &value, &count);
        // The form then works with the sum of the group, such as 500 for live parts of 300 and
        // 200, cut to INT32_MAX.
        order_.Qty = static_cast<int32_t>(std::min<int64_t>(qty, INT32_MAX));
    }
    // Both start equal. Updates move only liveQty_, and SendChange takes a difference between them
    // as the sign that the quantity changed while the form was open.
    shownQty_ = liveQty_ = order_.Qty;
    livePrice_ = order_.Price;
    ListenWhileOpen();
    return TChangeShow::Shown;
}

void TOrderChange::ShowForTrade(const TAccOrder& trade, int64_t tradeNo)
{
    // Unlike ShowForOrder this takes no event slots, so the values of a trade stay as given here.
    // The trade number is kept for the request in QueueChange.
    if (trade.Status == kOrderStatusAdding || IsTransient(trade.Status))
        AppMessageBox(GetLangText(txt::OrderIsRequesting), view_.FormCaption().c_str(), kMbOk);
    view_.EnableButtons(true);
    mode_ = kModeTrade;
    order_ = trade;
    shownQty_ = liveQty_ = trade.Qty;
    livePrice_ = trade.Price;
    tradeNo_ = tradeNo;
    applyToSplit_ = false;
}

void TOrderChange::Hide()
{
    // Without this, events would still reach a form that is no longer shown. The preset account is
    // dropped too, so the next use starts with the account in ClientAcc.
    LetGoOfTheSlots();
    accountGiven_ = false;
}

void TOrderChange::SetPresetText(bool on, const char* account)
{
    accountGiven_ = on;
    // Cleared first, so a shorter account leaves no rest of the previous one; a null account
    // leaves the field blank. An account of full width is stored without a terminating zero.
    std::memset(givenAccount_, 0, sizeof givenAccount_);
    if (account)
        std::memcpy(givenAccount_, account, strnlen(account, sizeof givenAccount_));
}

// The checks run from the comparison with the list to the short-sell check, and the first one that
// fails or is declined ends the attempt with -1 before anything is queued.
int TOrderChange::SendChange(const TCheckPrompt& prompt, TAccOrder changed)
{
    char account[16];
    std::memcpy(account, Account(), sizeof account);
    // The list belongs to the account in ClientAcc, so the comparison is left out for a preset
    // account, and for a trade, which is no entry of that list.
    if (mode_ == kModeOrder && !accountGiven_ && !ChangedAgainstList(changed))
        return -1;
    if (HasRight(Right::CrossCheck) && CheckCrossTrade(changed))
        return -1;
    bool mayTrigger = false;
    if (!CheckConditionPrices(prompt, changed, &mayTrigger))
        return -1;
    if (!ConfirmRequest(kReqChangeOrder, account, changed))
        return -1;
    if (CheckShortSell(changed))
        return -1;
    // Must be stored before either way of sending, since ReAddAfterDelete builds the new order
    // from it once the old one is deleted.
    lastSent_ = changed;
    // An order that waits for approval is not changed but deleted and entered again. The result is
    // -1 because no change request was queued.
    if (order_.Status == kOrderStatusWaitApproval) {
        ReplaceViaApproval(GetLangText(txt::WaitApproval));
        return -1;
    }
    // Asks only if the quantity moved while the form was open and the typed one differs from it.
    // Opened at 500, now 300: typing 400 brings the question, typing 300 does not.
    if (liveQty_ != shownQty_ && liveQty_ != changed.Qty) {
        const int32_t asked = liveQty_;
        const std::string question = ChangeFormat(
            "%.100s,\n%.100s%s,\n%.100s%s?", GetLangText(txt::RemainingQtyChanged),
            GetLangText(txt::TheRemainingQtyIs), ChangeQtyText(liveQty_, changed.ProdCode).c_str(),
            GetLangText(txt::WantChange), ChangeQtyText(changed.Qty, changed.ProdCode).c_str());
        int answer = 0;
        AskYesNoBySide(question, GetLangText(txt::ChangeOrderWarning), changed.BuySell, &answer);
        if (answer != 1)
            return -1;
        // An update can arrive while the question is open. The user's yes was given for the old
        // quantity, so the request is dropped if that has moved again.
        if (liveQty_ != asked) {
            QueuePopupMsg(GetLangText(txt::RemainingQtyChangedAgain), GetLangText(txt::ChangeRequestAborted));
            return -1;
        }
    }
    const int result = QueueChange(changed);
    if (result == 0) {
        ListenForAnswer();
        reAddPending_ = false;
    }
    // With a preset account the form closes whatever the result was.
    if (accountGiven_)
        view_.CloseForm();
    return result;
}

bool TOrderChange::ChangedAgainstList(const TAccOrder& changed)
{
    // True means that sending may go on. Without a list there is nothing to compare with; if the
    // order is gone from the list, the user decides.
    if (!ClientAcc.AccOrderList)
        return true;
    const TAccOrder* listed = ClientAcc.AccOrderList->FindRecord(&order_.OrderNo);
    if (!listed)
        return AskYesNo(GetLangText(txt::OrderAlreadyDeletedContinue), view_.FormCaption().c_str());
    // Equal bytes in the whole record mean that nothing was edited. A request for a split group
    // skips this, because the listed record is just one part of it.
    if (!applyToSplit_ && std::memcmp(listed, &changed, sizeof changed) == 0) {
        AppMessageBox(GetLangText(txt::OrderChangeNoChangeToOrder), view_.FormCaption().c_str(), kMbOk);
        return false;
    }
    return true;
}

int TOrderChange::SendComboChange(const TCheckPrompt& prompt, TAccOrder changed)
{
    if (!ChangedAgainstList(changed))
        return -1;
    if (HasRight(Right::CrossCheck) && CheckCrossTrade(changed))
        return -1;
    bool mayTrigger = false;
    if (!CheckCondOrder(prompt, changed, &mayTrigger) ||
        !ConfirmRequest(kReqChangeOrder, ClientAcc.AccNo, changed) || CheckShortSell(changed))
        return -1;
    lastSent_ = changed;
    // This way can only reduce or keep the quantity. There is no step that enters the surplus as a
    // new order, as QueueChange does.
    if (changed.Qty > liveQty_) {
        QueuePopupMsg(GetLangText(txt::RemainingQtyChangedAgain),
                      "The quantity should be less than the original quantity!");
        return -1;
    }
    const int result =
        AddReqForAccountOrders(kReqChangeOrder, ClientAcc.AccNo, changed, livePrice_ - changed.Price,
                               liveQty_ - changed.Qty, applyToSplit_);
    if (result != 0)
        return result;
    ListenForAnswer();
    reAddPending_ = false;
    return 0;
}

// The request of a change: a trade change, a plain change, or a new order of
// the added quantity (with a change of the rest when anything else changed).
int TOrderChange::QueueChange(TAccOrder& changed)
{
    const char* account = Account();
    if (mode_ == kModeTrade)
        return QueueOrderReqNoText(kReqChangeTrade, account, changed, tradeNo_);
    // One change request is enough if the quantity does not grow, the price changes too, the order
    // is inactive or allowAddQty is set. What remains is a larger quantity at the same price, for
    // which a new order is offered.
    if (liveQty_ >= changed.Qty || changed.Price != livePrice_ || changed.Status == kOrderStatusInactive ||
        allowAddQty)
        return AddReqForAccountOrders(kReqChangeOrder, account, changed, livePrice_ - changed.Price,
                                      liveQty_ - changed.Qty, applyToSplit_);
    // From 500 live to 700 typed, 200 go into a new order while the existing one keeps its 500.
    const int32_t added = changed.Qty - liveQty_;
    const std::string question =
        ChangeFormat("%.100s%s,\n%.100s%s%.100s", GetLangText(txt::OverOriginalQuantity),
                     ChangeQtyText(liveQty_, changed.ProdCode).c_str(), GetLangText(txt::AddNewOrderQuantity),
                     ChangeQtyText(added, changed.ProdCode).c_str(), GetLangText(txt::Instead));
    int answer = 0;
    AskYesNoBySide(question, view_.FormCaption(), changed.BuySell, &answer);
    if (answer != 1)
        return -1;
    TAccOrder extra = AsNewOrder(changed);
    // Number 0 marks the record as an order that has no number yet; AsNewOrder leaves the old
    // number in.
    extra.OrderNo = 0;
    extra.Qty = added;
    if (applyToSplit_)
        std::memset(extra.Ref2, 0, sizeof extra.Ref2);
    // The new order is queued first. If that fails, the function returns before the existing order
    // is touched.
    int result = AddReq(kReqAddOrder, account, extra, 0, 0, nullptr, 0);
    if (result != 0)
        return result;
    // Puts the quantity back to the live one, so that the comparison below sees only the other
    // edits, such as a new reference. If there are none, no change request follows. The caller's
    // record is altered by this.
    changed.Qty = liveQty_;
    if (std::memcmp(&changed, &order_, sizeof changed) != 0)
        result = AddReqForAccountOrders(kReqChangeOrder, account, changed, livePrice_ - changed.Price, 0,
                                        applyToSplit_);
    return result;
}

// Only the deletion is queued here. The new order follows in ReAddAfterDelete when the deletion
// has been confirmed, so the two are not in the market side by side. A declined question gives -1
// and leaves the order alone.
int TOrderChange::ReplaceViaApproval(const std::string& firstLine)
{
    const std::string question =
        ChangeFormat("%.100s\n%.100s", firstLine.c_str(), GetLangText(txt::ChangeWorkingOrderNeedsApproval));
    int answer = 0;
    AskYesNoBySide(question, GetLangText(txt::ChangeOrderWarning), order_.BuySell, &answer);
    if (answer != 1)
        return -1;
    TAccOrder cancel = order_;
    // The record deleted is order_, the order as last known, while the edited values wait in
    // lastSent_. The flag is set only if the deletion was queued, so a later reply to some other
    // deletion does not enter an order.
    if (AddReq(kReqDeleteOrder, ClientAcc.AccNo, cancel, 0, 0, nullptr, 0) == 0) {
        ListenForAnswer();
        reAddPending_ = true;
    }
    return 0;
}

void TOrderChange::ReAddAfterDelete()
{
    TAccOrder again = AsNewOrder(lastSent_);
    // The status and initiator of the old order would otherwise go out with the new one.
    again.Status = 0;
    std::memset(again.Initiator, 0, sizeof again.Initiator);
    // The flag is dropped once the new order is queued, so another deletion reply does not enter
    // it a second time.
    if (AddReq(kReqAddOrder, ClientAcc.AccNo, again, 0, 0, nullptr, 0) == 0)
        reAddPending_ = false;
}

void TOrderChange::OnChangeReply(uint8_t requestType, const char* account, const TAccOrder& order,
                                 int32_t code, const char* text, bool& handled)
{
    // Replies for other accounts and interim ones are passed over before anything is touched; the
    // buttons stay off and the wait goes on.
    if (!IsCurrentAccount(account) || IsTransient(order.Status))
        return;
    view_.EnableButtons(true);
    // Has to come before the replacement below, which takes the reply slot again through
    // ListenForAnswer; letting go afterwards would lose the answer to the deletion.
    LetGoOfTheSlots();
    // A replacement is offered only with both rights, for a change of an order that is not
    // inactive, refused for want of approval, and with no other order of the account waiting for
    // it.
    if (HasRight(Right::ApprovalChange) && HasRight(Right::ApprovalRequeue) &&
        requestType == kReqChangeOrder && order.Status != kOrderStatusInactive && IsApprovalRefusal(code) &&
        !AccountHasWaitingApproval()) {
        ReplaceViaApproval(text ? text : "");
        // Marks the refusal as dealt with here. The return skips the closing below, because the
        // answer to the deletion may still be to come.
        handled = true;
        return;
    }
    if (requestType == kReqDeleteOrder && order.Status != kOrderStatusDeleting && reAddPending_) {
        // The new order goes out only after a successful deletion; after a failed one the old
        // order may still be live, and entering another would double it.
        if (code == 0)
            ReAddAfterDelete();
        else
            QueuePopupMsg("Order cannot be added due to deletion error! Please contact your AE!",
                          view_.FormCaption().c_str());
    }
    // On an error the form stays open with its buttons back on, so the values can be corrected and
    // sent again.
    if (code == 0 || (closeWhenApprovalNeeded && (order.Flags & kOrderFlagNeedsApproval) != 0))
        view_.CloseForm();
}

void TOrderChange::OnReplyWhileOpen(uint8_t requestType, const char* account, const TAccOrder& order,
                                    int32_t code, const char*, bool&)
{
    // A successful reply is treated like an update, with the request type compared to the action
    // values. A failed one changes nothing in the form.
    if (code == 0)
        OnOrderUpdate(requestType, account, order);
}

void TOrderChange::OnOrderUpdate(uint8_t action, const char* account, const TAccOrder& order)
{
    if (!IsCurrentAccount(account) || order.OrderNo != order_.OrderNo)
        return;
    if (action == kActionUpdate) {
        // Taken before order_ is overwritten below. If the quantity falls from 500 to 300, the
        // drop is 200 and a typed 600 becomes 400, while a typed 100 stops at 0. A rise gives a
        // negative drop and increases the typed quantity.
        const int64_t drop = static_cast<int64_t>(order_.Qty) - order.Qty;
        const int64_t typed = view_.TypedQty();
        // A negative typed quantity means that the field holds none, and it is left as it is.
        if (drop != 0 && typed >= 0)
            view_.SetTypedQty(std::max<int64_t>(typed - drop, 0));
        order_ = order;
        // shownQty_ is left alone on purpose of the comparison in SendChange, which needs the
        // quantity from the opening.
        liveQty_ = order.Qty;
        livePrice_ = order.Price;
    } else if (action == kActionDelete) {
        view_.EnableButtons(true);
        // The slots are given up before the form closes, so no further event for the deleted order
        // reaches it.
        LetGoOfTheSlots();
        view_.CloseAsDeleted();
    }
}

int TOrderChange::DeleteOrder(const TAccOrder& order)
{
    TAccOrder copy = order;
    int answer = 0;
    if (ConfirmSplitOrderRequest(kReqDeleteOrder, order, &answer) != 0)
        return -1;
    if (answer == 1) {
        int64_t qty = 0, value = 0;
        int32_t count = 0;
        SumSplitOrderQty(order, &qty, &value, &count);
        // For a split group the confirmation and the request carry the sum of the live parts
        // instead of the one order's quantity.
        copy.Qty = static_cast<int32_t>(std::min<int64_t>(qty, INT32_MAX));
    }
    return SendDeleteRequest(copy, answer == 1);
}

int TOrderChange::SendDeleteRequest(const TAccOrder& order, bool applyToSplit)
{
    const char* account = Account();
    if (!ConfirmRequest(kReqDeleteOrder, account, order))
        return -1;
    // The queue function gets a copy of its own because the order passed in is const. The user
    // action is noted whether or not the request could be queued.
    TAccOrder copy = order;
    const int result = AddReqForAccountOrders(kReqDeleteOrder, account, copy, 0, 0, applyToSplit);
    NoteUserAction();
    return result;
}

int TOrderChange::DeleteTrade(const TAccOrder& trade, int64_t tradeNo)
{
    // The confirmation is asked with the request type of an order deletion, while the request
    // queued below is the one for trades, with the trade number. Both use the account in
    // ClientAcc, not a preset one.
    if (!ConfirmRequest(kReqDeleteOrder, ClientAcc.AccNo, trade))
        return -1;
    const int result = QueueOrderReqNoText(kReqDeleteTrade, ClientAcc.AccNo, trade, tradeNo);
    NoteUserAction();
    return result;
}
