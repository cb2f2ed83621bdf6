/*
 * Carries out a script's order commands on the logged-in account's order list. Most commands build
 * a TOrderFilter from a number, a product and a reference, walk the list and send a request for
 * the orders that match; the two lookups only read. A call that cannot be carried out gives the
 * no-value result before any request is sent. Commands that may ask the user hold a QuestionGuard
 * for the whole walk, so a script run from inside a question cannot open another.
 */
#include "strategy/Scriptworkers.h"

#include "core/Commondata.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetick.h"
#include "links/Replymsg.h"
#include "links/Updateacc.h"
#include "orders/Orderchecks.h"
#include "orders/Orderconfirm.h"
#include "strategy/Scriptercommonddata.h"
#include "strategy/Strategypos.h"

#include <cstring>
#include <strings.h>

namespace {

constexpr uint8_t kReqActivate = 8;
constexpr uint8_t kReqInactivate = 9;
constexpr uint8_t kReqDeleteAll = 11;
constexpr uint8_t kOrderInactive = 2;

bool Empty(const char* text)
{
    return text == nullptr || *text == 0;
}

// An order matches when the number (> 0) or else the reference selects it
// and the product, when given, is its product.
struct TOrderFilter {
    int32_t orderNo;
    const char* prodCode;
    const char* ref;

    // With nothing given, Matches would accept every order. Callers therefore test this first, and
    // a call with all arguments empty does not reach the whole list.
    bool Selects() const { return orderNo > 0 || !Empty(prodCode) || !Empty(ref); }
    bool Matches(const TAccOrder& order) const
    {
        // The product must fit even when the number does, and letter case does not count.
        if (!Empty(prodCode) && strncasecmp(order.ProdCode, prodCode, sizeof order.ProdCode) != 0)
            return false;
        // A number decides alone: with number 7 and a reference given, the reference is not
        // compared.
        if (orderNo > 0)
            return order.OrderNo == orderNo;
        if (Empty(ref))
            return true;
        // The stored reference is a field of fixed size, so the wanted one is put into the same
        // form with the helper PlaceOrder uses, and the whole fields are compared. The length test
        // keeps a longer text from matching by its beginning.
        char field[sizeof order.Ref];
        qm::CopyCode(field, ref);
        return std::strlen(ref) <= sizeof field && std::memcmp(order.Ref, field, sizeof field) == 0;
    }
};

bool HasOrders()
{
    return ClientAcc.AccOrderList != nullptr;
}

// A worker that asks the user runs a nested event loop; a script run inside
// it must not start a second question.
class QuestionGuard {
  public:
    // entered_ takes the old state before open_ is set. Only the outermost guard has it true, so
    // an inner one leaves the flag standing when it goes.
    QuestionGuard() : entered_(!open_) { open_ = true; }
    ~QuestionGuard()
    {
        if (entered_)
            open_ = false;
    }
    bool Entered() const { return entered_; }

  private:
    static inline bool open_ = false;
    bool entered_;
};

int32_t DeleteMatching(const TOrderFilter& filter)
{
    if (!HasOrders() || !filter.Selects())
        return kScriptNoValue;
    int32_t count = 0;
    for (int32_t i = 0; i < ClientAcc.AccOrderList->Count(); ++i) {
        TAccOrder order = *ClientAcc.AccOrderList->At(i);
        // Counts only requests that AddReq accepted with 0; an order whose request fails is passed
        // over and the walk goes on.
        if (IsWorkingOrder(order) && filter.Matches(order) &&
            AddReq(kReqDeleteOrder, ClientAcc.AccNo, order, 0, 0, nullptr, 0) == 0)
            ++count;
    }
    return count;
}

// Activates or inactivates the matching orders in the given statuses, each
// after the split-order question.
template <typename InStatus>
int32_t SwitchMatching(const TOrderFilter& filter, uint8_t requestType, InStatus in)
{
    if (!HasOrders() || !filter.Selects())
        return kScriptNoValue;
    // Taken only after the filter is found usable, and held until the last order has been asked
    // about.
    QuestionGuard guard;
    if (!guard.Entered())
        return kScriptNoValue;
    int32_t count = 0;
    for (int32_t i = 0; i < ClientAcc.AccOrderList->Count(); ++i) {
        TAccOrder order = *ClientAcc.AccOrderList->At(i);
        if (!in(order.Status) || !filter.Matches(order))
            continue;
        int allParts = 0;
        // Anything but 0 skips this order alone; the next match gets its own question.
        if (ConfirmSplitOrderRequest(requestType, order, &allParts) != 0)
            continue;
        if (AddReqForAccountOrders(requestType, ClientAcc.AccNo, order, 0, 0, allParts != 0) == 0)
            ++count;
    }
    return count;
}

// The order checks of a change: false when one refused it.
bool ChangePasses(const TAccOrder& changed)
{
    // The checks answer in different senses: true from CheckCrossTrade or CheckShortSell refuses
    // the change, while false from CheckCondOrder or ConfirmRequest does. The cross check applies
    // only to users with that right.
    if (HasRight(Right::CrossCheck) && CheckCrossTrade(changed))
        return false;
    bool mayTrigger = false;
    if (!CheckCondOrder(changed, &mayTrigger))
        return false;
    if (!ConfirmRequest(kReqChangeOrder, ClientAcc.AccNo, changed))
        return false;
    return !CheckShortSell(changed);
}

} // namespace

int32_t PlaceOrder(const char* prodCode, char side, double price, int32_t qty, const char* ref, bool inactive)
{
    if (!HasOrders() || AccLoginStatus != AccStatus::Accessed || Empty(prodCode) || qty <= 0 ||
        (side != 'B' && side != 'S'))
        return kScriptNoValue;
    const TProduct* product = FindProduct(prodCode);
    if (product == nullptr)
        return kScriptNoValue;
    TAccOrder order{};
    // The code is taken from the product found, not from the caller's text, so the order carries
    // the product table's own spelling.
    std::memcpy(order.ProdCode, product->ProductCode, sizeof order.ProdCode);
    order.DecInPrice = product->Decimals;
    order.BuySell = side;
    order.Price = PriceToInt(price, product->Decimals);
    order.Qty = qty;
    if (!Empty(ref))
        qm::CopyCode(order.Ref, ref);
    order.OrderType = kOrderTypeLimit;
    return AddReq(inactive ? kReqAddInactive : kReqAddOrder, ClientAcc.AccNo, order, 0, 0, nullptr, 0);
}

int32_t DeleteOrderByNo(int32_t orderNo)
{
    if (!HasOrders() || orderNo <= 0)
        return kScriptNoValue;
    const TAccOrder* found = ClientAcc.AccOrderList->FindRecord(&orderNo);
    if (found == nullptr || !IsWorkingOrder(*found))
        return kScriptNoValue;
    TAccOrder order = *found;
    return AddReq(kReqDeleteOrder, ClientAcc.AccNo, order, 0, 0, nullptr, 0);
}

int32_t DeleteOrderByRef(const char* prodCode, const char* ref)
{
    // Number 0 switches the number test off and leaves product and reference to select.
    return DeleteMatching({0, prodCode, ref});
}

int32_t DeleteOrdersBy(int32_t orderNo, const char* prodCode, const char* ref)
{
    return DeleteMatching({orderNo, prodCode, ref});
}

int32_t ActivateOrdersBy(int32_t orderNo, const char* prodCode, const char* ref)
{
    return SwitchMatching({orderNo, prodCode, ref}, kReqActivate,
                          [](uint8_t status) { return status == kOrderInactive; });
}

int32_t InactivateOrdersBy(const char* prodCode, const char* ref)
{
    return SwitchMatching({0, prodCode, ref}, kReqInactivate,
                          [](uint8_t status) { return status == 1 || status == 8; });
}

int32_t ChangeOrdersPriceBy(int32_t orderNo, const char* prodCode, const char* ref, double price)
{
    const TOrderFilter filter{orderNo, prodCode, ref};
    if (!HasOrders() || !filter.Selects())
        return kScriptNoValue;
    QuestionGuard guard;
    if (!guard.Entered())
        return kScriptNoValue;
    // Ends at the first request that is accepted, so one call changes at most one order. The
    // result is 1 when a change was sent, -1 when a check refused one, and 0 when no order matched
    // or no request was accepted.
    for (int32_t i = 0; i < ClientAcc.AccOrderList->Count(); ++i) {
        const TAccOrder& stored = *ClientAcc.AccOrderList->At(i);
        if (stored.Status < 1 || stored.Status > 3 || !filter.Matches(stored))
            continue;
        TAccOrder changed = stored;
        // Scaled with the order's own product: the same as the given one when
        // a product selects, and right for every order when none does.
        changed.Price = PriceToIntForProduct(price, stored.ProdCode);
        // The stop price moves by the same step as the price: from 21000 to 21050, a stop at 20990
        // becomes 21040.
        if (changed.CondType == kCondStop)
            changed.StopPrice = stored.StopPrice + (changed.Price - stored.Price);
        if (!ChangePasses(changed))
            return -1;
        // Old price less new, so a change from 21000 to 20950 passes 50 and a rise passes a
        // negative number.
        if (AddReqForAccountOrders(kReqChangeOrder, ClientAcc.AccNo, changed, stored.Price - changed.Price, 0,
                                   false) == 0)
            return 1;
    }
    return 0;
}

int32_t FindOrderBy(int32_t orderNo, const char* prodCode, const char* ref, TAccOrder& order)
{
    const TOrderFilter filter{orderNo, prodCode, ref};
    if (!HasOrders() || !filter.Selects())
        return kScriptNoValue;
    int32_t count = 0;
    for (int32_t i = 0; i < ClientAcc.AccOrderList->Count(); ++i) {
        const TAccOrder& stored = *ClientAcc.AccOrderList->At(i);
        if (IsWorkingOrder(stored) && filter.Matches(stored)) {
            // Each match overwrites the one before, so the caller gets the last match and the
            // count tells whether it was the only one. With a count of 0 the caller's order is
            // left untouched.
            order = stored;
            ++count;
        }
    }
    return count;
}

double GetOrderValueBy(int32_t orderNo, const char* prodCode, const char* ref)
{
    const TOrderFilter filter{orderNo, prodCode, ref};
    if (!HasOrders() || !filter.Selects())
        return kScriptNoValueDouble;
    // Stops at the first working match, whereas FindOrderBy keeps the last.
    for (int32_t i = 0; i < ClientAcc.AccOrderList->Count(); ++i) {
        const TAccOrder& stored = *ClientAcc.AccOrderList->At(i);
        if (IsWorkingOrder(stored) && filter.Matches(stored))
            return stored.Price;
    }
    return 0;
}

int32_t DeleteAllOrder()
{
    // An empty list gives no value, so no request goes out when there is nothing to delete.
    if (!HasOrders() || AccessedAsAE || ClientAcc.AccOrderList->Count() == 0)
        return kScriptNoValue;
    TAccOrder order{};
    // One request covers the account, so the order passed with it stays blank.
    return AddReq(kReqDeleteAll, ClientAcc.AccNo, order, 0, 0, nullptr, 0);
}
