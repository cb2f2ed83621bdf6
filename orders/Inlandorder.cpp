/*
 * Works out an order ticket's control states, the default quantity and price of a close, and
 * checks, builds and sends its orders. SendInlandOrder is where the parts meet: an opening choice
 * goes through the shared CheckOrderFields and BuildOrder, a closing one through CheckCloseOrder
 * and then BuildCloseOrder, and both end in SendBuiltOrder. The close path reads the product store
 * and the position list of the global ClientAcc, so its answers hold for the account that is
 * current at the moment of the call. InlandControlStates uses nothing but the state passed in.
 */
#include "orders/Inlandorder.h"

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"
#include "orders/Ordertexts.h"

#include <algorithm>
#include <climits>
#include <cstring>

using namespace qm::ordertext;

namespace {

// The lookup goes through a kCodeSize buffer, so callers can pass plain text of another length.
// Null means an unknown product, and the callers test for it.
const TProduct* InlandProduct(const char* code)
{
    char key[kCodeSize];
    qm::CopyCode(key, code);
    return FindProduct(key);
}

// Null has two causes, no position list or no record in it. CloseDefaults tests the list itself
// first, because it answers the two cases differently.
const TAccPos* HeldPosition(const char* code)
{
    if (!ClientAcc.AccPosList)
        return nullptr;
    char key[kCodeSize];
    qm::CopyCode(key, code);
    return ClientAcc.AccPosList->FindRecord(key);
}

} // namespace

char OpenCloseCode(TOpenClose choice)
{
    switch (choice) {
    case TOpenClose::Close:
        return 'C';
    case TOpenClose::CloseYesterday:
        return '4';
    case TOpenClose::CloseToday:
        return '3';
    // Open leaves the switch for the shared return, so a value outside the enumeration would also
    // give 'O'.
    case TOpenClose::Open:
        break;
    }
    return 'O';
}

const char* CloseReference(TOpenClose choice)
{
    switch (choice) {
    case TOpenClose::Close:
        return "@CLOSEPOS";
    case TOpenClose::CloseYesterday:
        return "@CLOSEPOS YD";
    case TOpenClose::CloseToday:
        return "@CLOSEPOS D";
    case TOpenClose::Open:
        break;
    }
    return "";
}

TInlandControls InlandControlStates(const TInlandState& s)
{
    TInlandControls c;
    c.lockAccountVisible = s.anyAccount && !s.accessedAsAE;
    // Building on the visible flag keeps a hidden lock box from ever being enabled.
    c.lockAccountEnabled = c.lockAccountVisible && s.accountText;
    c.accountPanelEnabled = s.anyAccount || s.accountList;
    // A list with one item is hidden only while that item is Normal; any other condition stays in
    // view even when it is the only one.
    c.conditionVisible = s.conditionCount > 1 || s.condition != ocNormal;
    c.fieldsEnabled = s.product;
    c.generalPanel = s.condition == ocNormal;
    c.bookTradePanel = s.condition == ocTradeBooking;
    c.stockTradePanel = s.condition == ocManualTrade;
    const bool today = s.validity == 0;
    c.auctionVisible = c.generalPanel;
    // AO and Market exclude each other: checking one disables the other, while the checked box
    // stays enabled so that it can be cleared. AO also needs the Open radio, which Market does
    // not.
    c.auctionEnabled = s.product && c.generalPanel && !s.market && today && s.open;
    c.marketVisible = c.generalPanel && s.marketOrders;
    c.marketEnabled = s.product && c.generalPanel && !s.auction && today;
    c.inactiveVisible = c.generalPanel;
    c.inactiveEnabled = s.product && c.generalPanel;
    c.brokerIdsEnabled = s.product && c.bookTradePanel;
    // AO and Market count only under the Normal condition. A box left checked from before does not
    // switch the price off for a booking or a manual trade.
    c.priceEnabled = s.product && !(c.generalPanel && (s.auction || s.market));
    c.specDateVisible = s.validity == 4;
    c.tPlus1Visible = s.tPlus1;
    return c;
}

std::optional<TCloseDefaults> CloseDefaults(const char* code, bool priceEmpty)
{
    const TProduct* product = InlandProduct(code);
    if (!ClientAcc.AccPosList || product == nullptr)
        return std::nullopt;
    TCloseDefaults defaults;
    const TAccPos* position = HeldPosition(code);
    // These values stand when there is no position record, so the default price is then asked for
    // the buy side.
    char side = 'B';
    int64_t net = 0;
    if (position == nullptr) {
        defaults.qty = "0";
    } else {
        int64_t amount = 0;
        GetNetPosition(*position, &side, &net, &amount);
        // A record that nets to 0 leaves the quantity empty, which differs from the "0" given
        // without a record.
        if (net > 0)
            defaults.qty = "1";
    }
    if (priceEmpty) {
        int32_t price = 0;
        // A price of 0 counts as no price except for a spread, where 0 can be a real price.
        const bool found = GetDefaultOrderPrice(product->ProductCode, side, &price, 0) == 0 &&
                           (price != 0 || IsSpreadType(product->ProductType));
        // An empty string says that a price was asked for and none was found; no value at all says
        // that the caller's price was not empty and should stay.
        defaults.price =
            found ? FormatPrice(price, product->Decimals, GetProductTick(*product)) : std::string();
    }
    return defaults;
}

int32_t MarketPriceWithTolerance(const char* code, char side, int32_t toleranceTicks)
{
    const TProduct* product = InlandProduct(code);
    if (product == nullptr)
        return 0;
    // The product is formed in 64 bits, so a large tick count cannot overflow before the result is
    // clamped.
    const int64_t tolerance =
        static_cast<int64_t>(toleranceTicks) * GetProductTickByCode(product->ProductCode);
    if (side == 'B') {
        const int32_t ask = product->AskPrice[0] == INT32_MIN ? product->AskPrice[1] : product->AskPrice[0];
        return static_cast<int32_t>(std::clamp<int64_t>(ask + tolerance, INT32_MIN, INT32_MAX));
    }
    const int32_t bid = product->BidPrice[0] == INT32_MAX ? product->BidPrice[1] : product->BidPrice[0];
    const int64_t lowered = bid - tolerance;
    // With a bid of 20140 and a tolerance of 1 this gives 20139. With a bid of 3 and a tolerance
    // of 5 it would be -2, so the bid of 3 is used unchanged.
    return lowered > 0 ? static_cast<int32_t>(lowered) : bid;
}

// Stops at the first failed check, so the order of the checks decides which message the user sees.
// The product must be found before price and quantity, since both are checked against it.
bool CheckCloseOrder(const TCheckPrompt& prompt, const TCloseEntry& entry)
{
    const TOrderFieldValues& f = entry.values.fields;
    if (ClientAcc.AccNo[0] == 0)
        return prompt.Refuse(Text(txt::AccountNotLoggedIn));
    const TProduct* product = InlandProduct(f.prodCode.c_str());
    if (product == nullptr)
        return prompt.Refuse(Text(txt::InvalidProduct));
    // Without the market price the order goes out at the typed price, so an
    // empty or unreadable one is refused even where the box is switched off.
    if (!entry.marketPrice && !CheckOrderPrice(prompt, f.price.text, *product, false))
        return false;
    if (!CheckOrderQty(prompt, f.qty, *product, false))
        return false;
    if (HeldPosition(f.prodCode.c_str()) == nullptr)
        return prompt.Refuse(Text(txt::NoPositionToCloseWarning));
    return true;
}

int BuildCloseOrder(const TCloseEntry& entry, char side, TAccOrder& order)
{
    const TOrderFieldValues& f = entry.values.fields;
    char key[kCodeSize];
    qm::CopyCode(key, f.prodCode.c_str());
    const TProduct* product = FindProduct(key);
    if (product == nullptr)
        return -1;
    // Clearing the whole order first means that nothing from an earlier use of the caller's object
    // is sent along.
    order = TAccOrder{};
    std::memcpy(order.ProdCode, key, sizeof key);
    // Must be set before the price, because the typed text is turned into an integer with this
    // number of decimals.
    order.DecInPrice = GetProductDecimals(key);
    order.BuySell = side;
    order.Price = entry.marketPrice ? MarketPriceWithTolerance(key, side, 0)
                                    : PriceTextToInt(f.price.text, order.DecInPrice);
    // The quantity is scaled in 64 bits and clamped to 0..INT32_MAX before narrowing, so an
    // oversized entry cannot wrap to a negative one.
    order.Qty = static_cast<int32_t>(
        std::clamp<int64_t>(ScaledQtyTextToInt64(f.qty, GetTradeClassMultiplierByCode(key)), 0, INT32_MAX));
    qm::CopyCode(order.Ref, f.ref.empty() ? CloseReference(entry.choice) : f.ref.c_str());
    order.OpenClose = OpenCloseCode(entry.choice);
    // A negative index, as a list without a selection gives, becomes 0, which is Today.
    order.ValidType = static_cast<char>(std::max(f.validity.index, 0));
    if (entry.values.tPlus1)
        order.Flags |= kOrderFlagTPlus1;
    WriteLog("CTP Close Pos: OpenClose: %c", order.OpenClose);
    DebugPrint("CTP Close Pos: OpenClose: %c", order.OpenClose);
    return 0;
}

TSendResult SendInlandOrder(const TCheckPrompt& prompt, const TConditionTable& table,
                            const TCloseEntry& entry, char side)
{
    // An empty table means the user has no condition to send under, so this comes before any check
    // of the fields.
    if (table.count == 0) {
        prompt.Refuse("Send order not allowed!");
        return TSendResult::Refused;
    }
    const TOrderEntryValues& v = entry.values;
    const int32_t code = v.fields.condition;
    char account[16] = {};
    TAccOrder order{};
    bool inactive = false;
    if (entry.choice == TOpenClose::Open) {
        if (!CheckOrderFields(prompt, v.fields, true) ||
            BuildOrder(prompt, v, side, false, account, order, &inactive) != 0)
            return TSendResult::Refused;
        // Set after BuildOrder, which fills the order.
        order.OpenClose = OpenCloseCode(TOpenClose::Open);
    } else {
        if (!CheckCloseOrder(prompt, entry))
            return TSendResult::Refused;
        std::memcpy(account, v.fields.accNo.data(), std::min(v.fields.accNo.size(), sizeof account));
        // Inactive applies to a Normal order alone; under another condition a box left checked is
        // ignored.
        inactive = code == ocNormal && v.inactive;
        if (BuildCloseOrder(entry, side, order) != 0)
            return TSendResult::Refused;
    }
    const TSendResult result = SendBuiltOrder(prompt, code, account, order, inactive, v.shortCode);
    if (result == TSendResult::SendFailed)
        prompt.Refuse(Text(txt::OrderNotQueued));
    return result;
}
