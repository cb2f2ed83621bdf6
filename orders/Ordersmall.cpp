/*
 * Checks, builds and queues new orders and order changes from the values of a small order form. A
 * new order goes through SendSmallOrder: field checks, building, the cross-trade, stop and
 * confirmation steps, then the request queue. A change goes through TSmallOrderChange, which needs
 * ShowForOrder first to record the order, its live quantity and its live price. Updates keep these
 * three current while the form is open, and SendChange works out its differences from them. After
 * a send the form stops taking updates and waits for the reply, with `awaitingAnswer_` choosing
 * the handler.
 */
#include "orders/Ordersmall.h"

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "links/Replymsg.h"
#include "links/Updateacc.h"
#include "links/Valuetext.h"
#include "orders/Maxqty.h"
#include "orders/Orderchange.h"
#include "orders/Orderconfirm.h"
#include "orders/Ordertexts.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace qm::ordertext;

namespace qm::smallorder {
namespace {

// A marker for an auction order, not a price to calculate with; SmallValuesOf recognises it again
// when an order is shown.
constexpr int32_t kAoPrice = INT32_MAX;
// Indexed by the form's list of stop types and searched for the way back, so the order here must
// match that list.
constexpr char kStopTypes[] = {'L', 'U', 'D'};

std::string CurrentAccount()
{
    return qm::CodeText(ClientAcc.AccNo);
}

// The price a change or order carries for the checks' comparisons.
int32_t CarriedPrice(const TSmallOrderValues& v, int32_t decimals)
{
    // Auction is tested before market, so it wins when both flags are set, as they can be in
    // values made by SmallValuesOf.
    if (v.auction)
        return kAoPrice;
    if (v.market)
        return 0;
    return PriceTextToInt(v.price, decimals);
}

// Price, type and stop of a new or changed order.
void ApplyPriceAndStop(const TSmallOrderValues& v, TAccOrder& order)
{
    order.OrderType = kOrderTypeLimit;
    // Parsed with the order's own decimals, so DecInPrice must be set before this runs.
    order.Price = CarriedPrice(v, order.DecInPrice);
    if (v.auction)
        order.OrderType = kOrderTypeAuction;
    else if (v.market)
        order.OrderType = kOrderTypeMarket;
    // Cleared first because a changed order starts as a copy of the old one: unticking the stop
    // has to remove the old condition, type and price.
    order.CondType = kCondNone;
    order.StopType = 0;
    order.StopPrice = 0;
    if (!v.stopChecked)
        return;
    order.StopPrice = PriceTextToInt(v.stopPrice, order.DecInPrice);
    order.CondType = kCondStop;
    // An index outside the list leaves the type at 0.
    if (v.stopIndex >= 0 && v.stopIndex < 3)
        order.StopType = kStopTypes[v.stopIndex];
}

void ApplyCommonFields(const TSmallOrderValues& v, TAccOrder& order)
{
    // Clamped before the cast, as a typed 3,000,000,000 would otherwise wrap to a negative
    // quantity; it becomes 2,147,483,647.
    order.Qty = static_cast<int32_t>(std::clamp<int64_t>(QtyTextToInt64(v.qty), INT32_MIN, INT32_MAX));
    qm::CopyCode(order.Ref, v.ref.c_str());
    order.ValidType = static_cast<char>(v.validity);
    // Only validity 4 carries a date; for the others SpecTime keeps what the order already had.
    if (v.validity == 4)
        order.SpecTime = static_cast<int32_t>(v.specDate);
    ApplyPriceAndStop(v, order);
}

// The typed quantity, 711 when it is no quantity or not above 0 (nor above
// the largest order when `bounded`), then the "MaxQty" question.
bool CheckSmallQty(const TCheckPrompt& prompt, const std::string& text, const char* code, bool bounded,
                   int64_t* qty)
{
    // `qty` is written only when the result is true, so callers may use it only after a success.
    bool valid = false;
    const int64_t q = ParseQtyText(text, &valid);
    // New orders are held to kMaxOrderQty as well, while changes pass `bounded` as false.
    if (!valid || q <= 0 || (bounded && q > kMaxOrderQty))
        return prompt.Refuse(Text(txt::OrderInvalidQuantity));
    // The user's limit is in lots, and the product is formed in 64 bits: a lot of 100 and a MaxQty
    // of 2 give 200. A MaxQty of 0 means no limit.
    const int64_t limit = int64_t{GetLotSize(code)} * OrderRequest.MaxQty;
    if (OrderRequest.MaxQty != 0 && q > limit) {
        char question[512];
        std::snprintf(question, sizeof question, "%.100s%lld%.100s", GetLangText(txt::OverQuantityLimit),
                      static_cast<long long>(limit), GetLangText(txt::Continue));
        if (!prompt.Ask(question))
            return false;
    }
    *qty = q;
    return true;
}

// The enabled price: 705 when it is none, then the deviation questions.
bool CheckSmallPrice(const TCheckPrompt& prompt, const TSmallOrderValues& v, const TProduct& product,
                     bool askAtZero)
{
    // Auction and market orders have the price switched off; its text is then a caption, not a
    // number, and must not be parsed.
    if (!v.priceEnabled)
        return true;
    if (!IsPriceText(v.price, product.Decimals))
        return prompt.Refuse(Text(txt::InvalidPrice));
    return ConfirmMarketDeviation(prompt, product.ProductCode, PriceTextToInt(v.price, product.Decimals),
                                  OrderRequest.PriceDev, askAtZero);
}

bool CheckSmallValue(const TCheckPrompt& prompt, const TSmallOrderValues& v, const TProduct& product,
                     int64_t qty)
{
    // Relies on the price and quantity checks having passed, since it parses the price without
    // testing it. Without a typed price there is no value to compare.
    return !v.priceEnabled || ConfirmOrderValueLimit(prompt, qty, PriceTextToInt(v.price, product.Decimals),
                                                     product.Decimals, product.ContractSize);
}

int QueueRequest(uint8_t requestType, TAccOrder& order, int32_t priceDiff, int32_t qtyDiff)
{
    // Zeroed and longer than the account field, so the copy ends in a zero even when the number
    // fills the field.
    char account[17] = {};
    std::memcpy(account, ClientAcc.AccNo, kCodeSize);
    return AddReq(requestType, account, order, priceDiff, qtyDiff, nullptr, 0);
}

bool Confirmed(uint8_t requestType, const TAccOrder& order)
{
    char account[17] = {};
    std::memcpy(account, ClientAcc.AccNo, kCodeSize);
    return ConfirmRequest(requestType, account, order);
}

} // namespace
} // namespace qm::smallorder

using namespace qm::smallorder;

// --- Entry ----------------------------------------------------------------------

bool CheckSmallOrderFields(const TCheckPrompt& prompt, const TSmallOrderValues& v)
{
    if (!CheckCurrentAccount(prompt, v.accNo))
        return false;
    char key[kCodeSize];
    qm::CopyCode(key, v.prodCode.c_str());
    const TProduct* product = FindProduct(key);
    if (product == nullptr)
        return prompt.Refuse(Text(txt::InvalidProduct));
    if (v.validityEnabled && !CheckValidityChoice(prompt, v.validity, v.specDate))
        return false;
    int64_t qty = 0;
    // The order of this chain matters: the value check needs the quantity that CheckSmallQty
    // writes and a price that CheckSmallPrice has accepted. The first refusal or No ends it, and
    // the stop is looked at only when ticked.
    return CheckSmallPrice(prompt, v, *product, true) && CheckSmallQty(prompt, v.qty, key, true, &qty) &&
           CheckSmallValue(prompt, v, *product, qty) &&
           (!v.stopChecked || CheckStopFields(prompt, v.stopIndex, v.stopPrice, product->Decimals, true));
}

TAccOrder BuildSmallOrder(const TSmallOrderValues& v, char side)
{
    TAccOrder order{};
    char key[kCodeSize];
    qm::CopyCode(key, v.prodCode.c_str());
    // Set before ApplyCommonFields, which turns the price texts into integers with it: "10.00"
    // becomes 1000 at two decimals.
    order.DecInPrice = GetProductDecimals(key);
    order.BuySell = side;
    std::memcpy(order.ProdCode, key, sizeof key);
    ApplyCommonFields(v, order);
    return order;
}

bool ConfirmStopTrigger(const TCheckPrompt& prompt, const TAccOrder& order)
{
    const TProduct* product = FindProduct(order.ProdCode);
    // An unknown product stops the order even when it has no stop condition.
    if (product == nullptr)
        return false;
    if (order.CondType == kCondNone)
        return true;
    // The last trade price is brought to the order's decimals before the comparison: 101 at one
    // decimal has to become 1010 beside a stop price kept at two.
    const int32_t last = RescalePrice(product->TradePrice[0], product->Decimals, order.DecInPrice);
    return !StopMayTrigger(order, last) || prompt.Ask(Text(txt::ConditionalOrderMayTrigger));
}

TSendResult SendSmallOrder(const TCheckPrompt& prompt, const TSmallOrderValues& v, char side)
{
    if (!CheckSmallOrderFields(prompt, v))
        return TSendResult::Refused;
    TAccOrder order = BuildSmallOrder(v, side);
    const uint8_t requestType = v.inactive ? kReqAddInactive : kReqAddOrder;
    // Evaluated from left to right, with the user's confirmation last, so it is asked for only
    // when nothing before it has stopped the order. A true result from CheckCrossTrade stops it.
    if ((HasRight(Right::CrossCheck) && CheckCrossTrade(order)) || !ConfirmStopTrigger(prompt, order) ||
        !Confirmed(requestType, order))
        return TSendResult::Refused;
    // Sent means that the request was queued; the answer to it comes later.
    return QueueRequest(requestType, order, 0, 0) == 0 ? TSendResult::Sent : TSendResult::SendFailed;
}

bool NormalizeSmallQtyText(std::string& qty)
{
    bool valid = false;
    const int64_t q = ParseQtyText(qty, &valid);
    // Text that does not parse is left untouched, so the user can correct it.
    if (!valid)
        return false;
    qty = QtyStr(q);
    return true;
}

bool SmallOrderValue(const TSmallOrderValues& v, double* value)
{
    char key[kCodeSize];
    qm::CopyCode(key, v.prodCode.c_str());
    const TProduct* product = FindProduct(key);
    // No value is shown for products other than securities, nor without a readable price and
    // quantity; `value` is then left unwritten.
    if (product == nullptr || !IsSecuritiesType(product->ProductType) || !v.priceEnabled ||
        !IsPriceText(v.price, product->Decimals) || !IsQtyText(v.qty))
        return false;
    *value = static_cast<double>(QtyTextToInt64(v.qty)) *
             IntToPrice(PriceTextToInt(v.price, product->Decimals), product->Decimals, false) *
             product->ContractSize * ProductToAccountRate(*product);
    return true;
}

// --- Change ---------------------------------------------------------------------

TSmallOrderValues SmallValuesOf(const TAccOrder& order)
{
    TSmallOrderValues v;
    v.accNo = CurrentAccount();
    v.prodCode = qm::CodeText(order.ProdCode);
    v.qty = std::to_string(order.Qty);
    // The validity can't be chosen in a change, but the order's own is carried along so that
    // BuildSmallChange writes the same one back.
    v.validityEnabled = false;
    v.validity = order.ValidType;
    v.specDate = order.ValidType == 4 ? order.SpecTime : 0;
    v.price = FormatOrderPriceTick(order.Price, order.DecInPrice, GetProductTickByCode(order.ProdCode));
    // Either sign is enough: the marker price or the order type.
    v.auction = order.Price == kAoPrice || order.OrderType == kOrderTypeAuction;
    v.market = order.OrderType == kOrderTypeMarket;
    // The caption replaces the number made above, which for the marker price would mean nothing to
    // the user.
    if (v.auction)
        v.price = Text(txt::Auction);
    else if (v.market)
        v.price = Text(txt::MarketOrder);
    v.priceEnabled = !v.auction && !v.market;
    // A stop price, a stop condition or a trailing stop each tick the box.
    v.stopChecked =
        order.StopPrice != 0 || order.CondType == kCondStop || order.CondType == kCondTrailingStop;
    if (v.stopChecked) {
        const char* found = std::find(std::begin(kStopTypes), std::end(kStopTypes), order.StopType);
        // The type becomes its place in the list, so 'U' gives 1. A trailing stop or an unknown
        // type has no entry there and gives -1.
        v.stopIndex = order.CondType != kCondTrailingStop && found != std::end(kStopTypes)
                          ? static_cast<int32_t>(found - std::begin(kStopTypes))
                          : -1;
        v.stopPrice = FormatOrderPriceTick(order.StopPrice, order.DecInPrice, 1);
    }
    v.ref = qm::CodeText(order.Ref);
    v.inactive = order.Status == kOrderStatusInactive;
    return v;
}

TAccOrder BuildSmallChange(const TAccOrder& order, const TSmallOrderValues& v)
{
    // Starts from the whole order, so the order number and other fields that the form does not
    // show survive the change.
    TAccOrder changed = order;
    ApplyCommonFields(v, changed);
    return changed;
}

void TSmallOrderChange::OrderReplied(uint8_t requestType, const char* account, const TAccOrder& order,
                                     int32_t code, const char*, bool&)
{
    // After a send, a reply is taken as the answer to it; before that, it is treated as news about
    // the order on show.
    if (awaitingAnswer_)
        OnChangeReply(account, code);
    else
        OnReplyWhileOpen(requestType, account, order, code);
}

void TSmallOrderChange::OrderUpdated(uint8_t action, const char* account, const TAccOrder& order)
{
    OnOrderUpdate(action, account, order);
}

void TSmallOrderChange::LetGoOfTheSlots()
{
    replies_.LetGo();
    updates_.LetGo();
}

void TSmallOrderChange::ShowForOrder(const TAccOrder& order, const std::string& caption)
{
    // Only tells the user that a request for this order is under way; the form opens all the same.
    if (order.Status == kOrderStatusAdding || order.Status == kOrderStatusChanging ||
        order.Status == kOrderStatusDeleting)
        AppMessageBox(GetLangText(txt::OrderIsRequesting), caption.c_str(), kMbOk);
    view_.EnableButtons(true);
    NoteUserAction();
    // The order and its live figures are the base for later differences. They are set, and an
    // earlier wait is ended, before the slots are taken, because the handlers read them.
    order_ = order;
    liveQty_ = order.Qty;
    livePrice_ = order.Price;
    awaitingAnswer_ = false;
    replies_.Take();
    updates_.Take();
}

void TSmallOrderChange::Hide()
{
    LetGoOfTheSlots();
}

bool TSmallOrderChange::AddsNewOrder(int64_t qty, int32_t price) const
{
    // True for a higher quantity at an unchanged price, unless `allowAddQty` is set: with 100 live
    // and 150 typed, the extra 50 become an order of their own. If the price changes too, it is an
    // ordinary change.
    return qty > liveQty_ && price == livePrice_ && !allowAddQty;
}

bool TSmallOrderChange::CheckChange(const TCheckPrompt& prompt, const TSmallOrderValues& v) const
{
    if (CurrentAccount().empty())
        return prompt.Refuse(Text(txt::AccountNotLoggedIn));
    const TProduct* product = FindProduct(order_.ProdCode);
    if (product == nullptr)
        return prompt.Refuse(Text(txt::InvalidProduct));
    // Looked up in the live list, since the order may have been filled or deleted after the form
    // took its copy.
    const TAccOrder* listed =
        ClientAcc.AccOrderList ? ClientAcc.AccOrderList->FindRecord(&order_.OrderNo) : nullptr;
    if (listed == nullptr)
        return prompt.Refuse(Text(txt::OrderAlreadyDeleted));
    // Only the quantity is compared here; on Yes the check goes on with the typed values.
    if (listed->Qty != order_.Qty && !prompt.Ask(Text(txt::OrderAlreadyChangedContinue)))
        return false;
    int64_t qty = 0;
    if (!CheckSmallPrice(prompt, v, *product, false) ||
        !CheckSmallQty(prompt, v.qty, order_.ProdCode, false, &qty))
        return false;
    if (AddsNewOrder(qty, CarriedPrice(v, order_.DecInPrice))) {
        char question[1024];
        // Names the live quantity and the difference: 100 live and 150 typed give 100 and 50. The
        // casts match the 64-bit difference to %lld.
        std::snprintf(question, sizeof question, "%.100s%d,\n%.100s%lld%.100s",
                      GetLangText(txt::OverOriginalQuantity), liveQty_, GetLangText(txt::AddNewOrderQuantity),
                      static_cast<long long>(qty - liveQty_), GetLangText(txt::Instead));
        if (!prompt.Ask(question))
            return false;
    }
    // The value limit is tested on the full typed quantity, not only on the part that is added.
    return CheckSmallValue(prompt, v, *product, qty) &&
           (!v.stopChecked || CheckStopFields(prompt, v.stopIndex, v.stopPrice, product->Decimals, true));
}

TSendResult TSmallOrderChange::SendChange(const TCheckPrompt& prompt, const TSmallOrderValues& v)
{
    NoteUserAction();
    if (!CheckChange(prompt, v))
        return TSendResult::Refused;
    TAccOrder changed = BuildSmallChange(order_, v);
    // Looked up again after the questions of CheckChange, so the comparison uses the record as it
    // stands now and a vanished order is still caught.
    const TAccOrder* listed =
        ClientAcc.AccOrderList ? ClientAcc.AccOrderList->FindRecord(&order_.OrderNo) : nullptr;
    if (listed == nullptr) {
        prompt.Refuse(Text(txt::OrderAlreadyDeleted));
        return TSendResult::Refused;
    }
    // The whole record is compared, which works because `changed` began as a copy of the order; an
    // equal record means there is nothing to send.
    if (std::memcmp(listed, &changed, sizeof changed) == 0) {
        prompt.Refuse(Text(txt::NoChangeToOrder));
        return TSendResult::Refused;
    }
    if ((HasRight(Right::CrossCheck) && CheckCrossTrade(changed)) || !ConfirmStopTrigger(prompt, changed) ||
        !Confirmed(kReqChangeOrder, changed))
        return TSendResult::Refused;
    const int32_t newQty = changed.Qty;
    const int32_t newPrice = changed.Price;
    int result = 0;
    // The extra quantity is queued as a new order before any change: 100 live and 150 typed queue
    // 50 here. If that fails, no change is sent.
    if (AddsNewOrder(newQty, newPrice)) {
        TAccOrder added = changed;
        added.Qty = newQty - liveQty_;
        // What is added to an inactive order is inactive too.
        result =
            QueueRequest(order_.Status == kOrderStatusInactive ? kReqAddInactive : kReqAddOrder, added, 0, 0);
        if (result != 0)
            return TSendResult::SendFailed;
        // The existing order goes back to its live quantity. A change request follows only when
        // something else differs, such as the reference.
        changed.Qty = liveQty_;
        if (std::memcmp(&changed, &order_, sizeof changed) != 0)
            result = QueueRequest(kReqChangeOrder, changed, livePrice_ - newPrice, 0);
    } else {
        // Differences are old minus new: a price from 1000 to 1010 gives -10, a quantity from 100
        // to 80 gives 20.
        result = QueueRequest(kReqChangeOrder, changed, livePrice_ - newPrice, liveQty_ - newQty);
    }
    if (result != 0)
        return TSendResult::SendFailed;
    // Stays off until the reply arrives, so the same change can't be sent twice.
    view_.EnableButtons(false);
    awaitingAnswer_ = true;
    replies_.Take();
    // While the answer is awaited, updates must not alter the typed quantity or the order it was
    // based on.
    updates_.LetGo();
    return TSendResult::Sent;
}

int TSmallOrderChange::SendDeleteRequest(const TAccOrder& order)
{
    // -1 when the user does not confirm; otherwise the result of the queue, 0 for success.
    if (!Confirmed(kReqDeleteOrder, order))
        return -1;
    // QueueRequest takes an order it may modify, so it gets a copy of the caller's constant one.
    TAccOrder deleted = order;
    const int result = QueueRequest(kReqDeleteOrder, deleted, 0, 0);
    NoteUserAction();
    return result;
}

void TSmallOrderChange::OnReplyWhileOpen(uint8_t requestType, const char* account, const TAccOrder& order,
                                         int32_t code)
{
    // A successful reply is handled like an update, with its request type as the action; a failed
    // one changes nothing here.
    if (code == 0)
        OnOrderUpdate(requestType, account, order);
}

void TSmallOrderChange::OnOrderUpdate(uint8_t action, const char* account, const TAccOrder& order)
{
    // Only news for the current account and the order on show counts. The comparison is bounded
    // because the account field need not end in a zero.
    if (account == nullptr || std::strncmp(account, ClientAcc.AccNo, kCodeSize) != 0 ||
        order.OrderNo != order_.OrderNo)
        return;
    if (action == kReqChangeOrder) {
        // How far the remaining quantity fell since the last known state. The typed quantity drops
        // by the same amount: from 100 to 70 is 30, so a typed 120 becomes 90, and it stops at 0.
        // Text that does not parse is left alone.
        const int64_t filled = int64_t{order_.Qty} - order.Qty;
        bool valid = false;
        const int64_t typed = ParseQtyText(view_.TypedQtyText(), &valid);
        if (filled != 0 && valid)
            view_.SetTypedQtyText(std::to_string(std::max<int64_t>(typed - filled, 0)));
        // Replaced only after the difference was taken from the old order. The live figures
        // follow, so the next change is measured from the current state.
        order_ = order;
        liveQty_ = order.Qty;
        livePrice_ = order.Price;
    } else if (action == kReqDeleteOrder) {
        view_.EnableButtons(true);
        // Dropped before the dialog closes, so the deleted order's form takes no further replies
        // or updates.
        LetGoOfTheSlots();
        view_.CloseDialog(false);
    }
}

void TSmallOrderChange::OnChangeReply(const char* account, int32_t code)
{
    // A reply for another account leaves the form waiting.
    if (account == nullptr || std::strncmp(account, ClientAcc.AccNo, kCodeSize) != 0)
        return;
    // Done for a failed reply as well, so the buttons work again.
    view_.EnableButtons(true);
    LetGoOfTheSlots();
    // Only an accepted change closes the form, with true where a deleted order gives false; after
    // a failure it stays open with the typed values.
    if (code == 0)
        view_.CloseDialog(true);
}
