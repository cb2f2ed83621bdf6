/*
 * Shows the stored orders as table rows, moves the prices of those that follow the market, and
 * sends or deletes orders by row or by short-cut key. Rows are read through RecordOfRow, which
 * returns copies, while FollowPrices changes the list in place. Both ways of sending end in
 * SendStoredOrder, which subscribes to the product, runs the checks, builds a fresh request and
 * passes it to AddReq after confirmation. Deleting by row removes a stored definition, whereas
 * deleting by key requests the deletion of orders in the account's own list.
 */
#include "strategy/Storeordertbl.h"

#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricereq.h"
#include "links/Pricetext.h"
#include "links/Replymsg.h"
#include "links/Updateacc.h"
#include "links/Valuetext.h"
#include "orders/Orderchecks.h"
#include "orders/Orderconfirm.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace {

// Entries stand in column order and must match the cases of CellText. The last title heads the
// button column, whose captions come from ButtonCaption.
constexpr std::array<TextId, kStoreOrderColumns> kColumnTitles{
    txt::StoredOrderNo,        txt::OrderSettingId,       txt::StoredOrderBuyQty, txt::StoredOrderSellQty,
    txt::OrderSettingPrice,    txt::OrderSettingValidity, txt::OrderSettingCond,  txt::OrderSettingRef,
    txt::OrderSettingInactive, txt::StoredOrderButton,
};

constexpr int32_t kMaxStoredQty = 999999999;

// Refusals are error boxes, questions Yes/No boxes, all without a title.
TCheckPrompt StoredOrderPrompt()
{
    return TCheckPrompt{.caption = "", .refusalAsPopup = false};
}

// Bounded read: a code that fills all 16 bytes has no terminator.
std::string StoredCodeText(const char (&field)[16])
{
    return std::string(field, strnlen(field, sizeof field));
}

// Values other than ask and bid map to 'L', the manual setting included, so callers have to rule
// out manual first.
char FollowLetter(uint32_t follow)
{
    return follow == kFollowAsk ? 'A' : follow == kFollowBid ? 'B' : 'L';
}

// "0", or the offset in ticks as a price with its sign: "+0.02", "-0.20".
std::string OffsetText(int32_t offset, int32_t tick, int32_t decimals)
{
    if (offset == 0)
        return "0";
    // A negative price brings its own minus sign, so only the plus has to be added. Offset -2 at
    // tick 10 with two decimals is -20, or "-0.20".
    const std::string price = FormatOrderPrice(offset * tick, decimals);
    return offset > 0 ? "+" + price : price;
}

// A price of 200.10 that follows the bid two ticks of 0.10 lower reads "200.10(B -0.20)". The two
// parts are limited to 50 characters each, which fits the buffer.
std::string WithFollow(const std::string& text, const TStoreOrder& order, int32_t offset)
{
    if (order.PriceFollow == kFollowManual)
        return text;
    char out[160];
    std::snprintf(out, sizeof out, "%.50s(%c %.50s)", text.c_str(), FollowLetter(order.PriceFollow),
                  OffsetText(offset, order.TickSize, order.Order.DecInPrice).c_str());
    return out;
}

std::string QtyText(const TStoreOrder& order)
{
    return ScaledQtyStr(order.Order.Qty, GetTradeClassMultiplierByCode(order.Order.ProdCode));
}

// The followed market price of the product; 0 when there is none.
int32_t FollowedPrice(const TProduct& product, uint32_t follow)
{
    switch (follow) {
    case kFollowAsk:
        return GetBestAsk(product);
    case kFollowBid:
        return GetBestBid(product);
    default:
        return product.TradePrice[0];
    }
}

} // namespace

// Gives the letter alone for a zero amount, else the letter and the signed distance: 30 above the
// ask at two decimals is "A+0.30". The amount is in scaled price units, not in ticks.
std::string FollowText(uint32_t follow, int32_t amount, int32_t decimals, int32_t tick)
{
    const std::string letter(1, FollowLetter(follow));
    if (amount == 0)
        return letter;
    const std::string price = FormatPrice(amount, decimals, tick);
    return amount > 0 ? letter + "+" + price : letter + price;
}

// Recomputes the order price and the condition's level from the market. With a bid of 20000, tick
// 10 and offset -2 the price becomes 19980. A manual order or an unknown product returns false
// with the record untouched. True means that the values were recomputed, not that they differ.
bool FollowPrice(TStoreOrder& stored)
{
    const TProduct* product = FindProduct(stored.Order.ProdCode);
    if (stored.PriceFollow == kFollowManual || product == nullptr)
        return false;
    const int32_t tick = GetProductTickByCode(stored.Order.ProdCode);
    const int32_t followed = FollowedPrice(*product, stored.PriceFollow);
    TAccOrder& order = stored.Order;
    order.Price = followed + tick * stored.PriceOffset;
    // A follow value above kFollowLast gives a level of 0, and the stop offset is then ignored.
    const int32_t level = stored.PriceFollow > kFollowLast ? 0 : followed + tick * stored.StopPriceOffset;
    if (order.CondType == kCondOco) {
        // The second price keeps its distance from the level.
        if (order.BuySell == 'B') {
            // The price must move before the level is overwritten, as the shift is taken from the
            // old level. A level going from 500 to 503 takes an up price of 510 to 513.
            order.UpPrice += level - order.UpLevel;
            order.UpLevel = level;
        } else {
            order.DownPrice += level - order.DownLevel;
            order.DownLevel = level;
        }
    } else if (order.CondType == kCondStop || order.CondType == kCondTrailingStop) {
        // FillCondition stores the stop price of a trailing stop a second time in UpPrice or
        // DownPrice, so that copy has to move with it.
        order.StopPrice = level;
        if (order.CondType == kCondTrailingStop)
            (order.BuySell == 'B' ? order.UpPrice : order.DownPrice) = level;
    }
    return true;
}

// Starts from a zeroed order and copies the listed fields, so others, such as Flags, go out as 0.
// A field newly used by stored orders has to be added here as well to reach the request. The
// stored record is not changed.
TAccOrder BuildStoredRequest(const TStoreOrder& stored)
{
    const TAccOrder& from = stored.Order;
    TAccOrder order{};
    order.DecInPrice = from.DecInPrice;
    order.BuySell = from.BuySell;
    std::memcpy(order.ProdCode, from.ProdCode, sizeof order.ProdCode);
    order.Price = from.Price;
    order.Qty = from.Qty;
    std::memcpy(order.Ref, from.Ref, sizeof order.Ref);
    order.OrderType = from.OrderType;
    order.ValidType = from.ValidType;
    order.SpecTime = from.SpecTime;
    order.StopPrice = from.StopPrice;
    order.CondType = from.CondType;
    order.StopType = from.StopType;
    order.UpLevel = from.UpLevel;
    order.UpPrice = from.UpPrice;
    order.DownLevel = from.DownLevel;
    order.DownPrice = from.DownPrice;
    order.SchedTime = from.SchedTime;
    // The reference is taken at sending time, since FillCondition leaves 0 in this place. It goes
    // into UpLevel for a buy and DownLevel for a sell, opposite the step.
    if (order.CondType == kCondTrailingStop) {
        int32_t reference = 0;
        (void)GetDefaultOrderPrice(order.ProdCode, 0, &reference, 0);
        (order.BuySell == 'B' ? order.UpLevel : order.DownLevel) = reference;
    }
    return order;
}

// An empty code releases the held price subscription without taking a new one.
TStoreOrderTbl::~TStoreOrderTbl()
{
    HoldProduct("");
}

// Row 0 holds the titles. An empty or missing list still gives 2 rows, the titles and a blank one,
// and three orders give 4.
int32_t TStoreOrderTbl::RowCount() const
{
    const TStoreOrderList* list = store_.StoreOrderList();
    const int32_t count = list != nullptr ? list->Count() : 0;
    return count > 0 ? count + 1 : 2;
}

// Row 1 is list index 0. The title row, the blank row and rows past the end give no value. The
// result is a copy, so it stays usable if the list changes while a question is open.
std::optional<TStoreOrder> TStoreOrderTbl::RecordOfRow(int32_t row) const
{
    TStoreOrderList* list = store_.StoreOrderList();
    if (list == nullptr || row < 1 || row > list->Count())
        return std::nullopt;
    return *list->At(row - 1);
}

std::string TStoreOrderTbl::CellText(int32_t row, int32_t col) const
{
    if (col < 0 || col >= kStoreOrderColumns)
        return {};
    if (row == 0)
        return GetLangText(kColumnTitles[col]);
    const std::optional<TStoreOrder> stored = RecordOfRow(row);
    if (!stored)
        return {};
    const TAccOrder& order = stored->Order;
    switch (col) {
    case 0:
        return std::to_string(stored->StoredOrderNo);
    case 1:
        return StoredCodeText(order.ProdCode);
    case 2:
        // The quantity appears in the buy or the sell column according to the side, and the other
        // cell stays blank.
        return order.BuySell == 'B' ? QtyText(*stored) : std::string();
    case 3:
        return order.BuySell == 'S' ? QtyText(*stored) : std::string();
    case 4:
        return WithFollow(
            FormatOrderPriceByTypeTick(order.Price, order.DecInPrice, stored->TickSize, order.OrderType),
            *stored, stored->PriceOffset);
    case 5:
        return ValidityText(order.ValidType, order.SpecTime, order.Flags);
    case 6: {
        const std::string condition = ConditionText(order);
        // Without a condition the cell stays empty instead of showing an offset that belongs to
        // nothing.
        return condition.empty() ? condition : WithFollow(condition, *stored, stored->StopPriceOffset);
    }
    case 7:
        return StoredCodeText(order.Ref);
    case 8:
        return stored->Active != 0 ? "Inactive" : "Active";
    default:
        return {};
    }
}

bool TStoreOrderTbl::HasButton(int32_t row) const
{
    return RecordOfRow(row).has_value();
}

// An order without a short-cut still has a button, but with an empty caption.
std::string TStoreOrderTbl::ButtonCaption(int32_t row) const
{
    const std::optional<TStoreOrder> stored = RecordOfRow(row);
    if (!stored || stored->ShortCut == 0)
        return {};
    return std::string("Ctrl+") + stored->ShortCut;
}

bool TStoreOrderTbl::FollowPrices()
{
    TStoreOrderList* list = store_.StoreOrderList();
    if (list == nullptr || !PriceList || !PriceList->IsChanged())
        return false;
    bool moved = false;
    for (int32_t i = 0; i < list->Count(); ++i) {
        TStoreOrder* stored = list->At(i);
        // FollowPrice has to stand first in the `||`: with `moved` first, the orders after the
        // first moved one would be skipped. AtForUpdate is called just for orders whose product
        // has new data.
        if (stored->PriceFollow != kFollowManual && PriceList->IsUpdatedByKey(stored->Order.ProdCode))
            moved = FollowPrice(*list->AtForUpdate(i)) || moved;
    }
    return moved;
}

// Keeps at most one price subscription. The same code again changes nothing, another code releases
// the old one before subscribing to the new one, and an empty code just releases.
void TStoreOrderTbl::HoldProduct(const char* code)
{
    if (strncmp(held_, code, kCodeSize) == 0)
        return;
    if (held_[0] != 0) {
        // held_ may be filled to its last byte, so the code is copied into a buffer with one extra
        // zero byte.
        char text[kCodeSize + 1] = {};
        std::memcpy(text, held_, kCodeSize);
        ReleasePrice(text, kPriceKindFull);
    }
    std::memset(held_, 0, sizeof held_);
    std::memcpy(held_, code, strnlen(code, kCodeSize));
    if (held_[0] != 0) {
        char text[kCodeSize + 1] = {};
        std::memcpy(text, held_, kCodeSize);
        SubscribePrice(text, kPriceKindFull);
    }
}

// Goes from account and product through validity, price, quantity and value, and stops at the
// first refusal or declined question.
bool TStoreOrderTbl::CheckStoredOrder(const TStoreOrder& stored) const
{
    const TCheckPrompt prompt = StoredOrderPrompt();
    const TAccOrder& order = stored.Order;
    if (ClientAcc.AccNo[0] == 0)
        return prompt.Refuse(GetLangText(txt::AccountNotLoggedIn));
    const TProduct* product = FindProduct(order.ProdCode);
    if (product == nullptr)
        return prompt.Refuse(GetLangText(txt::InvalidProduct));
    // Copied out before the questions below, so the product pointer is not used once a box has
    // been open.
    const int32_t lot = product->LotSize;
    const double contractSize = product->ContractSize;
    const int32_t decimals = product->Decimals;
    if (!CheckValidityChoice(prompt, order.ValidType, order.SpecTime))
        return false;
    const std::string code = StoredCodeText(order.ProdCode);
    if (!ConfirmMarketDeviation(prompt, code.c_str(), order.Price, OrderRequest.PriceDev, true))
        return false;
    if (order.Qty < 1 || order.Qty > kMaxStoredQty || !IsQtyText(std::to_string(order.Qty)))
        return prompt.Refuse(GetLangText(txt::OrderInvalidQuantity));
    // The limit is counted in lots: a lot of 100 with MaxQty 50 gives 5000. The lot is widened
    // first so that the product cannot overflow 32 bits. A MaxQty of 0 turns this question off.
    const int64_t limit = static_cast<int64_t>(lot) * OrderRequest.MaxQty;
    if (OrderRequest.MaxQty != 0 && order.Qty > limit) {
        char text[512];
        std::snprintf(text, sizeof text, "%.100s%lld%.100s", GetLangText(txt::OverQuantityLimit),
                      static_cast<long long>(limit), GetLangText(txt::Continue));
        if (!prompt.Ask(text))
            return false;
    }
    return ConfirmOrderValueLimit(prompt, order.Qty, order.Price, decimals, contractSize);
}

void TStoreOrderTbl::SendStoredOrder(const TStoreOrder& stored)
{
    // Cleared first so that an early return below leaves it false; a result of 0 from AddReq is
    // what sets it.
    sent_ = false;
    // The subscription is taken before the checks and remains after a refusal.
    HoldProduct(StoredCodeText(stored.Order.ProdCode).c_str());
    if (!CheckStoredOrder(stored))
        return;
    TAccOrder order = BuildStoredRequest(stored);
    const TCheckPrompt prompt = StoredOrderPrompt();
    // The crossing test applies to users with the CrossCheck right, and it refuses rather than
    // asks.
    if (HasRight(Right::CrossCheck) && IsCrossingOwnOrder(order)) {
        prompt.Refuse(GetLangText(txt::CrossTradeAllowedSameAccount));
        return;
    }
    bool mayTrigger = false;
    if (!CheckConditionPrices(prompt, order, &mayTrigger))
        return;
    const uint8_t type = stored.Active != 0 ? kReqAddInactive : kReqAddOrder;
    // One byte longer than what is copied, so the account number is terminated even at full
    // length.
    char account[kCodeSize + 1] = {};
    std::memcpy(account, ClientAcc.AccNo, kCodeSize);
    if (!ConfirmRequest(type, account, order))
        return;
    sent_ = AddReq(type, account, order, 0, 0, nullptr, 0) == 0;
}

// Sends the orders with this key from the last to the first, since several may share one. The key
// must match exactly, and FillCommon stores keys in upper case.
void TStoreOrderTbl::SendByShortCut(char key)
{
    TStoreOrderList* list = store_.StoreOrderList();
    // A ShortCut of 0 marks an order without a key, so letting 0 through would send all of those.
    if (list == nullptr || key == 0)
        return;
    for (int32_t i = list->Count() - 1; i >= 0; --i) {
        // Each send may ask; the list is read again after every question.
        if (i < list->Count() && list->At(i)->ShortCut == key)
            SendStoredOrder(*list->At(i));
    }
}

void TStoreOrderTbl::SendRow(int32_t row)
{
    if (const std::optional<TStoreOrder> stored = RecordOfRow(row))
        SendStoredOrder(*stored);
}

// Looks through the account's orders, not the stored ones, for the reference that StoredOrderRef
// makes, and requests a deletion for each match without asking here.
void TStoreOrderTbl::DeleteByShortCut(char key)
{
    TAccOrderList* orders = ClientAcc.AccOrderList.get();
    if (orders == nullptr || key == 0)
        return;
    char ref[16] = {};
    std::snprintf(ref, sizeof ref, "VQOrder_%c", key);
    char account[kCodeSize + 1] = {};
    std::memcpy(account, ClientAcc.AccNo, kCodeSize);
    for (int32_t i = orders->Count() - 1; i >= 0; --i) {
        TAccOrder order = *orders->At(i);
        // All 16 bytes are compared, zero padding included, so "VQOrder_7" does not match a longer
        // reference that starts the same way.
        if (std::memcmp(order.Ref, ref, sizeof ref) == 0)
            (void)AddReq(kReqDeleteOrder, account, order, 0, 0, nullptr, 0);
    }
}

// Returns false when the row has no order or AccessedAsAE is set, and true once the question was
// asked, even if the answer was no.
bool TStoreOrderTbl::DeleteSelected(int32_t row)
{
    const std::optional<TStoreOrder> stored = RecordOfRow(row);
    if (!stored || AccessedAsAE)
        return false;
    const TAccOrder& order = stored->Order;
    const std::string code = StoredCodeText(order.ProdCode);
    char text[400];
    std::snprintf(text, sizeof text, "Delete stored order[%d]:Product %.50s, %s %d, Price %.50s?",
                  static_cast<int>(stored->StoredOrderNo), code.c_str(),
                  order.BuySell == 'B' ? "Buy Qty" : "Sell Qty", static_cast<int>(order.Qty),
                  FormatOrderPriceByTypeTick(order.Price, order.DecInPrice,
                                             GetProductTickByCode(code.c_str()), order.OrderType)
                      .c_str());
    if (AskYesNo(text, "")) {
        // Deletes by number and fetches the list again, because the row may point to another order
        // after the question.
        int32_t number = stored->StoredOrderNo;
        if (TStoreOrderList* list = store_.StoreOrderList())
            (void)list->DeleteByKey(&number);
    }
    return true;
}
