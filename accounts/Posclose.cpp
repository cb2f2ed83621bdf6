/*
 * Closes or reverses the position selected in the table, either by opening an entry window or by
 * sending an order at a hit price. Orders already working to close the position are cancelled
 * first, because together with a new one they could close more than is held. A close that must
 * wait for those cancellations sets a flag on the table, and PollDeferred has to be called
 * repeatedly to fire or drop it. The account, its positions and its orders come from the global
 * ClientAcc.
 */
#include "accounts/Posclose.h"

#include "accounts/Postbl.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Replymsg.h"
#include "orders/Orderchecks.h"
#include "orders/Orderconfirm.h"
#include "services/Shareddlgs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr char kCloseRef[] = "@CLOSEPOS";

// A net position as GetNetPosition reports it. The side is that of the position itself, so the
// closing order goes to the opposite one.
struct TNetPos {
    char code[16] = {};
    char side = 'B';
    int64_t qty = 0;
};

// The selected product's position: false without an account, a selection
// or a position record.
bool SelectedPosition(const TPosTbl& table, TNetPos& pos)
{
    if (ClientAcc.AccPosList == nullptr || table.GetSelectedProduct(pos.code) != 0)
        return false;
    const auto* record = static_cast<const TAccPos*>(ClientAcc.AccPosList->FindRecord(pos.code));
    if (record == nullptr)
        return false;
    GetNetPosition(*record, &pos.side, &pos.qty, nullptr);
    return true;
}

// The caption is a parameter because ReversePosition shows the same warning under its own title.
void NoPositionMessage(TextId captionId = txt::PositionCloseClosePosition)
{
    QueuePopupMsg(GetLangText(txt::NoPositionToCloseWarning), GetLangText(captionId));
}

// The selected position of a tradable product with a quantity to close;
// the messages of an underlying and of a flat position.
bool TradablePosition(const TPosTbl& table, TNetPos& pos)
{
    if (ClientAcc.AccPosList == nullptr || table.GetSelectedProduct(pos.code) != 0)
        return false;
    // The product type is checked before the position, so an underlying gets its message even
    // without a position record.
    const TProduct* product = FindProduct(pos.code);
    if (product == nullptr)
        return false;
    if (product->ProductType == 0) {
        QueuePopupMsg(GetLangText(txt::ProductTradable), GetLangText(txt::PositionCloseClosePosition));
        return false;
    }
    if (!SelectedPosition(table, pos))
        return false;
    if (pos.qty <= 0) {
        NoPositionMessage();
        return false;
    }
    return true;
}

void SendClose(const TNetPos& pos, int32_t price, const char* suffix)
{
    TAccOrder order{};
    std::memcpy(order.ProdCode, pos.code, sizeof order.ProdCode);
    order.BuySell = OppositeSide(pos.side);
    order.Price = price;
    order.Qty = static_cast<int32_t>(pos.qty);
    order.DecInPrice = GetProductDecimals(pos.code);
    // With NewOneKeyClose the suffix records which path sent the order, for example
    // "@CLOSEPOS_POK". Without it the reference is the bare prefix.
    std::snprintf(order.Ref, sizeof order.Ref, "%s%s", kCloseRef, WindowOptions.NewOneKeyClose ? suffix : "");
    // The short-sell check runs after the confirmation has passed, and either one can stop the
    // order.
    if (!ConfirmRequest(1, ClientAcc.AccNo, order) || CheckShortSell(order))
        return;
    TAccOrder sent = order;
    AddReq(1, ClientAcc.AccNo, sent, 0, 0, nullptr, 0);
}

// Shared by the sending and the button caption, so both work out the price from the same tick
// setting.
int32_t HitTicks(const TPosTbl& table)
{
    return table.hitTicksEnabled ? table.hitTicks : 0;
}

// The selected position with a quantity to close; the message of a short
// one.
bool LongPosition(const TPosTbl& table, TNetPos& pos)
{
    // A zero quantity ends without a message, so a waiting close whose position has meanwhile gone
    // flat stops quietly.
    if (!SelectedPosition(table, pos) || pos.qty == 0)
        return false;
    if (pos.qty < 0) {
        NoPositionMessage();
        return false;
    }
    return true;
}

// A waiting close fires once the position's closing orders are gone; while
// some still work it stays armed.
bool DeferredCloseDue(TPosTbl& table, bool& armed, TNetPos& pos)
{
    if (!LongPosition(table, pos))
        return false;
    if (OpenOrderQty(pos.code, pos.side) > 0) {
        // PollDeferred cleared the flag before the call, so it is set again here. The start time
        // is left alone, and the limit keeps counting from the first arming.
        armed = true;
        return false;
    }
    return true;
}

// Closes at the hit price the table's ticks through the market.
void SendQuickClose(const TPosTbl& table, const TNetPos& pos, const char* suffix)
{
    int32_t price = 0;
    // Without a hit price nothing is sent.
    if (GetHitPriceTicks(pos.code, OppositeSide(pos.side), &price, HitTicks(table)) == 0)
        SendClose(pos, price, suffix);
}

void ArmDeferred(TPosTbl& table, bool& flag)
{
    // Both flags share one account and one start time, stamped when neither is waiting yet. Arming
    // the second, or the same one again, does not extend the wait.
    if (!table.deferredQuickClose && !table.deferredOneKeyClose) {
        std::memcpy(table.deferredAccount, ClientAcc.AccNo, sizeof table.deferredAccount);
        table.deferredSinceMs = qm::NowMilliseconds();
    }
    flag = true;
}

// A waiting close whose account went away or whose orders never left is
// dropped with a message rather than firing much later.
bool DeferredCloseExpired(TPosTbl& table)
{
    const bool otherAccount =
        std::memcmp(table.deferredAccount, ClientAcc.AccNo, sizeof table.deferredAccount) != 0;
    const bool tooLong = qm::NowMilliseconds() - table.deferredSinceMs > kDeferredCloseLimitMs;
    if (!otherAccount && !tooLong)
        return false;
    // Both are dropped together, since the account and the time they are judged by are common to
    // them.
    table.deferredQuickClose = table.deferredOneKeyClose = false;
    WriteLog("Position close dropped: %s", otherAccount ? "account changed" : "orders still working");
    QueuePopupMsg(GetLangText(txt::PositionCloseDropped), GetLangText(txt::PositionCloseClosePosition));
    return true;
}

} // namespace

bool QuickCloseAvailable()
{
    return HasRight(Right::QuickClose) && OrderKeys.EnableClientMarketOrder && OrderKeys.EnableQuickClose;
}

// Takes the side of the position: for 'B' it deletes the product's orders on the other side unless
// their status is 2. False means that the user declined. True means that deletion was requested,
// not that the orders are gone.
bool CancelClosingOrders(const char* code16, char side)
{
    // With NewOneKeyClose the question is skipped and the orders are deleted at once.
    if (!WindowOptions.NewOneKeyClose && !AskYesNo(GetLangText(txt::ReplaceTransactionInstructions),
                                                   GetLangText(txt::PositionCloseClosePosition)))
        return false;
    TAccOrderList* orders = ClientAcc.AccOrderList.get();
    if (orders == nullptr)
        return true;
    // The numbers are collected before anything is deleted, so a change to the list during
    // deletion cannot upset the index loop. Each order is looked up again because it may have gone
    // in between.
    std::vector<int32_t> numbers;
    for (int32_t i = 0; i < orders->Count(); ++i) {
        const auto* o = static_cast<const TAccOrder*>(orders->At(i));
        if (o != nullptr && std::memcmp(o->ProdCode, code16, sizeof o->ProdCode) == 0 && o->BuySell != side &&
            o->Status != 2)
            numbers.push_back(o->OrderNo);
    }
    for (int32_t number : numbers) {
        const auto* o = static_cast<const TAccOrder*>(orders->FindRecord(&number));
        if (o != nullptr)
            qm::wm::DeleteOrder(*o);
    }
    return true;
}

// With the TargetPosition right this opens the target entry on the position's own side and leaves
// working orders alone. Otherwise it cancels the closing orders and opens a market order entry on
// the opposite side: long 10 becomes sell 10.
void ClosePosition(TPosTbl& table)
{
    TNetPos pos;
    if (!TradablePosition(table, pos))
        return;
    if (HasRight(Right::TargetPosition)) {
        DebugPrint("TargetPosEntry AddReq");
        qm::wm::ShowTargetPositionEntry(0, pos.code, static_cast<int32_t>(pos.qty),
                                        pos.side == 'B' ? 'B' : 'S');
        return;
    }
    if (OpenOrderQty(pos.code, pos.side) > 0 && !CancelClosingOrders(pos.code, pos.side))
        return;
    DebugPrint("MarketOrderEntry AddReq");
    qm::wm::ShowMarketOrderEntry(0, pos.code, pos.side == 'B' ? 'S' : 'B', 0, static_cast<int32_t>(pos.qty),
                                 'C', 0);
}

void OneKeyClose(TPosTbl& table)
{
    TNetPos pos;
    if (!SelectedPosition(table, pos))
        return;
    if (pos.qty <= 0) {
        NoPositionMessage();
        return;
    }
    if (OpenOrderQty(pos.code, pos.side) > 0) {
        if (!CancelClosingOrders(pos.code, pos.side))
            return;
        // The new mode waits until the cancelled orders are gone. The old mode goes straight on
        // and sends its order below.
        if (WindowOptions.NewOneKeyClose) {
            ArmDeferred(table, table.deferredOneKeyClose);
            return;
        }
    }
    int32_t price = 0;
    const char opposite = OppositeSide(pos.side);
    // The option also picks the price: the join hit price in the new mode, the plain hit price in
    // the old one.
    const int failed = WindowOptions.NewOneKeyClose ? GetJoinHitPrice(pos.code, opposite, &price)
                                                    : GetHitPrice(pos.code, opposite, &price);
    if (failed == 0)
        SendClose(pos, price, "_POK");
}

// OneKeyClose arms this only with NewOneKeyClose on, hence the join hit price without asking the
// option again.
void OneKeyCloseDeferred(TPosTbl& table)
{
    TNetPos pos;
    if (!DeferredCloseDue(table, table.deferredOneKeyClose, pos))
        return;
    int32_t price = 0;
    if (GetJoinHitPrice(pos.code, OppositeSide(pos.side), &price) == 0)
        SendClose(pos, price, "_PAOK");
}

void QuickClose(TPosTbl& table)
{
    TNetPos pos;
    if (!LongPosition(table, pos))
        return;
    if (OpenOrderQty(pos.code, pos.side) > 0) {
        // Unlike OneKeyClose, this waits in both modes once the cancellation has gone through.
        if (CancelClosingOrders(pos.code, pos.side))
            ArmDeferred(table, table.deferredQuickClose);
        return;
    }
    SendQuickClose(table, pos, "_OOK");
}

// The empty suffix gives these orders the bare reference in both modes.
void QuickCloseDeferred(TPosTbl& table)
{
    TNetPos pos;
    if (DeferredCloseDue(table, table.deferredQuickClose, pos))
        SendQuickClose(table, pos, "");
}

// Opens the target entry without asking for the TargetPosition right, and passes 2 where
// ClosePosition passes 0.
void TargetPosition(TPosTbl& table)
{
    TNetPos pos;
    if (!TradablePosition(table, pos))
        return;
    DebugPrint("TargetPosEntry AddReq Target");
    qm::wm::ShowTargetPositionEntry(2, pos.code, static_cast<int32_t>(pos.qty), pos.side == 'B' ? 'B' : 'S');
}

void ReversePosition(TPosTbl& table)
{
    TNetPos pos;
    if (ClientAcc.AccPosList == nullptr || table.GetSelectedProduct(pos.code) != 0)
        return;
    const int64_t netQ = PosSignedNetQty(pos.code);
    // The marker for a missing quantity has to be sorted out before the value is used as a number.
    if (netQ == kNoOpenQty)
        return;
    if (netQ == 0) {
        NoPositionMessage(txt::Rev);
        return;
    }
    const char side = netQ < 0 ? 'S' : 'B';
    if (OpenOrderQty(pos.code, side) >= 1 && !CancelClosingOrders(pos.code, side))
        return;
    // Twice the net quantity closes the position and opens the same size on the other side: long 5
    // sells 10 and ends short 5. Zero was handled above, so below 1 means short here.
    qm::wm::ShowMarketOrderEntry(3, pos.code, netQ < 1 ? 'B' : 'S', 0,
                                 static_cast<int32_t>(2 * std::llabs(netQ)), 0, 0);
}

void PollDeferred(TPosTbl& table)
{
    // Expiry is checked before either close can fire, so an order never goes out for a changed
    // account or after the limit.
    if ((table.deferredQuickClose || table.deferredOneKeyClose) && DeferredCloseExpired(table))
        return;
    if (table.deferredQuickClose) {
        // Cleared before the call, because DeferredCloseDue sets it again while orders still work.
        // Clearing it afterwards would lose that.
        table.deferredQuickClose = false;
        QuickCloseDeferred(table);
    }
    if (table.deferredOneKeyClose) {
        table.deferredOneKeyClose = false;
        OneKeyCloseDeferred(table);
    }
}

// Returns -1 without a position, a quantity or a hit price, and then leaves caption and side
// untouched.
int QuickCloseCaption(const TPosTbl& table, std::string& caption, char* side)
{
    TNetPos pos;
    int32_t price = 0;
    if (!SelectedPosition(table, pos) || pos.qty == 0 ||
        GetHitPriceTicks(pos.code, OppositeSide(pos.side), &price, HitTicks(table)) != 0)
        return -1;
    // The longest text is three parts of 100, a code of 16 and three spaces, 319 characters, so it
    // fits. The code is printed by length because it may lack a terminator.
    char text[400];
    std::snprintf(text, sizeof text, "%.100s %.*s %.100s %.100s", GetLangText(txt::QuickClose),
                  static_cast<int>(strnlen(pos.code, sizeof pos.code)), pos.code, GetLangText(txt::AtMarket),
                  FormatPriceForProduct(price, pos.code).c_str());
    caption = text;
    *side = pos.side;
    return 0;
}

TCloseButtons CloseButtonsState(const TPosTbl& table)
{
    TCloseButtons state;
    state.closeEnabled = state.quickEnabled = true;
    char code[16];
    // An underlying cannot be traded, so both buttons go off. Without a selection the close button
    // stays on, and ClosePosition then does nothing.
    if (table.GetSelectedProduct(code) == 0) {
        const TProduct* product = FindProduct(code);
        if (product != nullptr && product->ProductType == 0)
            state.closeEnabled = state.quickEnabled = false;
    }
    char side = 0;
    if (QuickCloseCaption(table, state.quickCaption, &side) == 0) {
        state.side = side;
    } else {
        state.quickCaption = GetLangText(txt::NoPositionToClose);
        // A missing caption turns off the quick button alone. The close button stays usable on a
        // flat position, where ClosePosition answers with a message. A caption that succeeds does
        // not turn the quick button back on for an underlying.
        state.quickEnabled = false;
    }
    return state;
}
