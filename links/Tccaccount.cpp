// The trade link's account and order messages: the account list pushes that
// load the current account, their updates, the margin figures, the order
// updates and the order reply.
#include <array>
#include <cstring>

#include "core/Commondata.h"
#include "core/Msgdata.h"
#include "core/Rights.h"
#include "core/Wiretags.h"
#include "links/Dealorderdata.h"
#include "links/Linklog.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "links/Tccfields.h"
#include "links/Tcclink.h"
#include "links/Tccroutes.h"
#include "links/Updateacc.h"

// Tells which parts of the current account are complete. The first push of a list clears its flag
// and the last one sets it again; the margin flag is set by a margin push.
TAccLoadFlags AccLoadFlags;

using qm::tcc::GetFixed;

namespace {

// Clears the struct first and ignores the getters' results, so a field missing from the push comes
// out as zero or empty, not as the value held before. The other decoders here work the same way.
void DecodeAccInfo(const TMsgData& body, TAccInfo& info)
{
    std::memset(&info, 0, sizeof(info));
    GetFixed(body, tag::AccountName, info.Name);
    GetFixed(body, tag::BaseCcy, info.BaseCcy);
    body.GetDouble(tag::CreditGranted, &info.CreditGranted);
    body.GetDouble(tag::MaxMargin, &info.MaxMargin);
    body.GetDouble(tag::MaxLoanLimit, &info.MaxLoanLimit);
    body.GetDouble(tag::TradingLimit, &info.TradingLimit);
    GetFixed(body, tag::MarginClass, info.MarginClass);
    body.GetUInt8(tag::Byte96, &info.Byte96);
    body.GetUInt8(tag::CtrlLevel, &info.CtrlLevel);
    body.GetUInt8(tag::Byte57, &info.Byte57);
    GetFixed(body, tag::Code97, info.Code97);
    GetFixed(body, tag::AeId, info.AEId);
}

void DecodeAccBal(const TMsgData& body, TAccBal& balance)
{
    std::memset(&balance, 0, sizeof(balance));
    GetFixed(body, tag::Currency, balance.Ccy);
    body.GetDouble(tag::CashBf, &balance.CashBf);
    body.GetDouble(tag::TodayInOut, &balance.TodayInOut);
    body.GetDouble(tag::Unsettled, &balance.Unsettled);
    body.GetDouble(tag::Unpresented, &balance.Unpresented);
    body.GetDouble(tag::WithdrawalReq, &balance.WithdrawalReq);
}

void DecodeAccPos(const TMsgData& body, TAccPos& position)
{
    std::memset(&position, 0, sizeof(position));
    GetFixed(body, tag::ProdCode, position.ProdCode);
    // Read into a byte because GetUInt8 fills a uint8_t, while InOutSide is a char; an absent side
    // gives a zero character.
    uint8_t side = 0;
    body.GetUInt8(tag::InOutSide, &side);
    position.InOutSide = static_cast<char>(side);
    body.GetInt32(tag::Qty, &position.InOutQty);
    // Unlike the calls around it, this one returns its value, which is stored whatever it is.
    position.InOutAmt = body.GetAnyInt64(tag::InOutAmount);
    body.GetInt32(tag::DayLong, &position.DayLong);
    body.GetInt64(tag::DayLongAmt, &position.DayLongAmt);
    body.GetInt32(tag::DayShort, &position.DayShort);
    body.GetInt64(tag::DayShortAmt, &position.DayShortAmt);
    body.GetInt32(tag::PrevQty, &position.PrevQty);
    body.GetInt64(tag::PrevAmt, &position.PrevAmt);
    body.GetInt32(tag::CoveredQty, &position.CoveredQty);
    body.GetUInt8(tag::Decimals, &position.DecInPrice);
    body.GetFloat(tag::Value610, &position.Value610);
    body.GetInt32(tag::RefPrice, &position.RefPrice);
    body.GetUInt32(tag::PosFlags, &position.PosFlags);
}

void DecodeOrder(const TMsgData& body, TAccOrder& order)
{
    std::memset(&order, 0, sizeof(order));
    TTccLink::GetOrderFields(body, order);
}

// The value is 1 when TccAccInfo has started a new load and 0 when one of the lists has come to
// its end.
void BroadcastAccountLoaded(TTccLink& link, int32_t value)
{
    if (link.Data().broadcastAccountLoaded)
        link.Data().broadcastAccountLoaded(value);
}

// The place of a push within its list. A list of three rows has begin on the first and end on the
// third; a list of one row has both on the same push. Absent flags stay 0, which means a row in
// the middle.
struct TListFlags {
    uint8_t begin = 0;
    uint8_t end = 0;
    char account[16] = {};
};

TListFlags ReadListFlags(const TMsgData& body)
{
    TListFlags flags;
    GetFixed(body, tag::Account, flags.account);
    body.GetUInt8(tag::Begin, &flags.begin);
    body.GetUInt8(tag::End, &flags.end);
    return flags;
}

// The list pushes load the account only while it is accessed.
bool AccountLoading()
{
    return AccLoginStatus == AccStatus::Accessed;
}

void LogOrder(const char* what, int32_t requestNo, uint8_t action, const char* account,
              const TAccOrder& order)
{
    // The precision of 16 keeps the log from reading past text fields that fill their width
    // without a NUL. A zero side is printed as a space, since a NUL character would cut the line
    // short. The price is the raw integer, without its decimals.
    LinkLog("%s: Req#%d Action %d Status %d %.*s:%d %.*s %c %dx%d", what, requestNo, action, order.Status, 16,
            account, order.OrderNo, 16, order.ProdCode, order.BuySell ? order.BuySell : ' ', order.Price,
            order.Qty);
}

} // namespace

// Fills in the references of an incoming order that lacks them from the order already in the list,
// found by order number. It must run before UpdateAccOrder, while the list still holds the earlier
// values. An order that brings its own Ref is left alone, Ref2 included. With A1 and B1 stored, an
// order with an empty Ref and B2 as Ref2 ends up with A1 and B2.
void KeepOrderReferences(TAccOrder& order)
{
    if (!HasRight(Right::TraderApiOrders) || order.Ref[0] != '\0' || !ClientAcc.AccOrderList)
        return;
    const TAccOrder* known = ClientAcc.AccOrderList->FindRecord(&order.OrderNo);
    if (!known)
        return;
    if (known->Ref[0] != '\0')
        std::memcpy(order.Ref, known->Ref, sizeof(order.Ref));
    if (order.Ref2[0] == '\0' && known->Ref2[0] != '\0')
        std::memcpy(order.Ref2, known->Ref2, sizeof(order.Ref2));
}

namespace {

// Starts the load of an account: it stores the account data, empties the three lists so that no
// rows of an earlier load remain, and tells the listeners last, when all of this is in place. A
// push for another account must not empty the current lists, hence the check before anything is
// changed.
void TccAccInfo(TTccLink& link, const TMsgData& body)
{
    if (!AccountLoading())
        return;
    char account[16];
    GetFixed(body, tag::Account, account);
    if (!IsCurrentAccount(account))
        return;
    TAccInfo info;
    DecodeAccInfo(body, info);
    UpdateAccInfo(account, info);
    EmptyAccBalances();
    EmptyAccPositions();
    EmptyAccOrders();
    // The values go by position, so they depend on the member order of TAccLoadFlags.
    AccLoadFlags = {true, true, true, true, false};
    BroadcastAccountLoaded(link, 1);
}

// Takes one row of the balance list per push. The begin flag is handled before the insert, or
// emptying the list would remove the first row; the end flag is handled after it, so the listeners
// find the last row in place. The positions and orders below follow the same steps.
void TccAccBal(TTccLink& link, const TMsgData& body)
{
    if (!AccountLoading() || !ClientAcc.AccBalList)
        return;
    const TListFlags flags = ReadListFlags(body);
    TAccBal balance;
    DecodeAccBal(body, balance);
    if (flags.begin) {
        AccLoadFlags.balances = false;
        EmptyAccBalances();
    }
    UpdateAccBal(kActionInsert, flags.account, balance);
    if (flags.end) {
        AccLoadFlags.balances = true;
        BroadcastAccountLoaded(link, 0);
    }
}

void TccAccPos(TTccLink& link, const TMsgData& body)
{
    if (!AccountLoading() || !ClientAcc.AccPosList)
        return;
    const TListFlags flags = ReadListFlags(body);
    TAccPos position;
    DecodeAccPos(body, position);
    if (flags.begin) {
        // Each list has its own flag, so rows of different lists may arrive mixed without
        // disturbing one another.
        AccLoadFlags.positions = false;
        EmptyAccPositions();
    }
    UpdateAccPos(kActionInsert, flags.account, position);
    if (flags.end) {
        AccLoadFlags.positions = true;
        BroadcastAccountLoaded(link, 0);
    }
}

void TccAccOrder(TTccLink& link, const TMsgData& body)
{
    if (!AccountLoading() || !ClientAcc.AccOrderList)
        return;
    const TListFlags flags = ReadListFlags(body);
    TAccOrder order;
    DecodeOrder(body, order);
    if (flags.begin) {
        AccLoadFlags.orders = false;
        EmptyAccOrders();
    }
    KeepOrderReferences(order);
    // The 0 stands in the place of the request number, which is not read from list rows.
    UpdateAccOrder(0, kActionInsert, flags.account, order);
    if (flags.end) {
        AccLoadFlags.orders = true;
        BroadcastAccountLoaded(link, 0);
    }
}

void TccAccMargin(TTccLink& link, const TMsgData& body)
{
    char account[16];
    GetFixed(body, tag::Account, account);
    if (!IsCurrentAccount(account))
        return;
    TAccMarginData margin{};
    body.GetUInt8(tag::TradingPeriod, &margin.Period);
    // The order of the tags fixes the index in Values: tag 575 goes to Values[0] and tag 522 to
    // Values[8]. Changing it changes the meaning for every reader of TAccMarginData.
    static constexpr uint16_t kTags[9] = {575, 72, 73, 557, 622, 623, 558, 618, 522};
    for (int i = 0; i < 9; ++i)
        body.GetDouble(kTags[i], &margin.Values[i]);
    uint32_t length = 0;
    // Kept as a flag of its own, because a figure of 0 and an absent field would otherwise look
    // alike.
    margin.BuyingPowerGiven = body.FindField(tag::BuyingPower, &length) != nullptr;
    if (link.Data().setMargin)
        link.Data().setMargin(margin);
    // Comes after setMargin, so that whoever reacts to the mark finds the new figures.
    if (ClientAcc.AccInfoList)
        ClientAcc.AccInfoList->MarkUpdated(0);
    AccLoadFlags.margin = true;
}

// Unlike TccAccInfo, this leaves the lists and the load flags as they are.
void TccAccInfoUpdate(TTccLink& /*link*/, const TMsgData& body)
{
    char account[16];
    GetFixed(body, tag::Account, account);
    TAccInfo info;
    DecodeAccInfo(body, info);
    UpdateAccInfo(account, info);
}

// The server names the action here, whereas the list pushes always insert.
void TccAccBalUpdate(TTccLink& /*link*/, const TMsgData& body)
{
    char account[16];
    GetFixed(body, tag::Account, account);
    uint8_t action = 0;
    body.GetUInt8(tag::Action, &action);
    TAccBal balance;
    DecodeAccBal(body, balance);
    UpdateAccBal(action, account, balance);
}

void TccAccPosUpdate(TTccLink& link, const TMsgData& body)
{
    char account[16];
    GetFixed(body, tag::Account, account);
    uint8_t action = 0;
    body.GetUInt8(tag::Action, &action);
    TAccPos position;
    DecodeAccPos(body, position);
    // The hook is called only if the update reports 0.
    if (UpdateAccPos(action, account, position) == 0 && link.Data().positionChanged)
        link.Data().positionChanged();
}

// The order of the last steps matters. References are restored first, so the log and all listeners
// see them. orderUpdated goes out before the list is changed and can still be compared with the
// old record; orderUpdateApplied goes out after it.
void TccOrderUpdate(TTccLink& link, const TMsgData& body)
{
    uint8_t action = 0;
    body.GetUInt8(tag::Action, &action);
    char account[16];
    GetFixed(body, tag::Account, account);
    TAccOrder order;
    DecodeOrder(body, order);
    int32_t requestNo = 0;
    body.GetInt32(tag::AccountRequestNo, &requestNo);
    // An OCO order without decimals takes those of its product, before anyone is given the order.
    if (order.CondType == kCondOco && order.DecInPrice == 0)
        order.DecInPrice = GetProductDecimals(order.ProdCode);
    KeepOrderReferences(order);
    LogOrder("Recv Order Update", requestNo, action, account, order);
    link.orderUpdated.Emit(action, account, order);
    UpdateAccOrder(requestNo, action, account, order);
    link.Data().orderUpdateApplied.Emit(requestNo, action, account, order);
}

// The orders waiting for a dealer's hand, one push an order.
void TccOrderList(TTccLink& /*link*/, const TMsgData& body)
{
    uint8_t action = 0;
    uint8_t begin = 0;
    // One byte more than the other account buffers, because GetText ends the text with a NUL.
    char account[17];
    TAccOrder order;
    body.GetUInt8(tag::Action, &action);
    body.GetUInt8(tag::Begin, &begin);
    qm::tcc::GetText(body, tag::Account, account);
    DecodeOrder(body, order);
    UpdateDealOrder(action, begin != 0, account, order);
}

// Passes the reply on in stages: first to the account through OnOrderReplyForAccount, then to the
// listeners of the link, then to those of the data hooks. showOrderReply is the fallback when no
// listener has set handled. logOrderReply comes last and is emitted whether or not the reply was
// handled.
void TccOrderReply(TTccLink& link, const TMsgData& body)
{
    char account[16];
    GetFixed(body, tag::Account, account);
    uint8_t action = 0;
    body.GetUInt8(tag::Action, &action);
    TAccOrder order;
    DecodeOrder(body, order);
    int32_t requestNo = 0;
    body.GetInt32(tag::AccountRequestNo, &requestNo);
    int32_t code = 0;
    body.GetInt32(tag::ReturnCode, &code);
    char text[1001];
    qm::tcc::GetText(body, tag::ResultText, text);
    // These three totals are used for the debug line only; the listeners get the quantities in
    // order.
    int32_t totalQty = 0;
    int32_t remainQty = 0;
    int32_t tradedQty = 0;
    body.GetLong(tag::TotalQty, &totalQty);
    body.GetLong(tag::RemainQty, &remainQty);
    body.GetLong(tag::TradedTotal, &tradedQty);
    LinkDebug(
        "OrderReply [%d]: ProdCode:%.16s, Qty:%d, TradedQty:%d, total_qty:%d, traded_qty:%d, remain_qty:%d",
        order.Status, order.ProdCode, order.Qty, order.TradedQty, totalQty, tradedQty, remainQty);
    KeepOrderReferences(order);
    LinkLog("Recv Order Reply: Req#%d Action %d Status %d %.*s:%d %.*s %c %dx%d Return %d %s", requestNo,
            action, order.Status, 16, account, order.OrderNo, 16, order.ProdCode,
            order.BuySell ? order.BuySell : ' ', order.Price, order.Qty, code, text);
    OnOrderReplyForAccount(requestNo, action, account, order, code);
    bool handled = false;
    link.orderReplied.Emit(action, account, order, code, text, handled);
    LinkDebug("On Order:%.16s, %d, Qty:%d+%d", order.ProdCode, order.Status, order.Qty, order.TradedQty);
    const TTccDataHooks& data = link.Data();
    data.offerOrderReply.Emit(action, account, order, code, text, handled);
    if (!handled && data.showOrderReply)
        data.showOrderReply(action, account, order, code, text);
    data.logOrderReply.Emit(requestNo, action, account, order, code, text);
}

// Pushes, then replies, in id order.
constexpr std::array kAccountRoutes{
    TTccRoute{kMsgClassRequest, kMsgAccInfo, TccAccInfo},
    TTccRoute{kMsgClassRequest, kMsgAccBal, TccAccBal},
    TTccRoute{kMsgClassRequest, kMsgAccPos, TccAccPos},
    TTccRoute{kMsgClassRequest, kMsgAccOrder, TccAccOrder},
    TTccRoute{kMsgClassRequest, kMsgAccMargin, TccAccMargin},
    TTccRoute{kMsgClassRequest, kMsgAccInfoUpdate, TccAccInfoUpdate},
    TTccRoute{kMsgClassRequest, kMsgAccBalUpdate, TccAccBalUpdate},
    TTccRoute{kMsgClassRequest, kMsgAccPosUpdate, TccAccPosUpdate},
    TTccRoute{kMsgClassRequest, kMsgOrderUpdate, TccOrderUpdate},
    TTccRoute{kMsgClassRequest, kMsgOrderList, TccOrderList},
    TTccRoute{kMsgClassReply, kMsgOrder, TccOrderReply},
};
// A row added out of order stops the build, so a new message has to go where its class and id
// belong.
static_assert(qm::IsSortedRoutes<TTccRoute>(kAccountRoutes));

} // namespace

std::span<const TTccRoute> TccAccountRoutes()
{
    // The table has static storage, so the span stays valid for the whole run.
    return kAccountRoutes;
}
