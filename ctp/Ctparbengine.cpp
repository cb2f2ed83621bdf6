/*
 * Runs spread orders that pair an X leg, traded as an own product, with a Y leg that is either an
 * own product or a CTP future. Each engine step walks the order list from its end; an order that
 * may not run is dropped, a finished one moves to the trade list, and the price difference decides
 * whether the rest withdraw their legs or send and re-price them. Leg flags such as XSent,
 * XDeleteSent and XSendCtl carry the state between steps. Replies, trades and updates arrive
 * through the hooks that AttachSpreadEngine connects, and CTP order events through OnCtpOrder.
 */
#include "ctp/Ctparbengine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "ctp/Ctparblegs.h"
#include "ctp/Ctpcodetext.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctpstore.h"
#include "links/Clicall.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Tccdata.h"
#include "links/Tcclink.h"

namespace {

constexpr const char* kArbErrorCaption = "Error";
constexpr const char* kArbSendCaption = "Send Order";
constexpr uint8_t kCtpSessionRunning = 17;

void ArbPopup(const std::string& text, const char* caption = kArbErrorCaption)
{
    QueuePopupMsg(text.c_str(), caption);
}

// Packs the local date into one integer so that dates compare as numbers: 15 March 2024 gives 2024
// * 10000 + 3 * 100 + 15 = 20240315.
int32_t TodayYmd()
{
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    // The date of the present moment itself: working out its midnight first
    // would cost a look at the zone file on every call, and the windows ask
    // on every repaint of a pair.
    SplitDate(GetNow(), &year, &month, &day);
    return year * 10000 + month * 100 + day;
}

// An own leg that is halted, in a closing auction, inactive or expired
// cannot trade: the message, or "" when it can. A product the price store
// does not hold yet passes: its prices are on their way.
std::string OwnLegNotTrading(const char* code, TextId legText, int32_t today)
{
    const TProduct* product = FindProduct(code);
    if (!product)
        return {};
    // The leg's name opens the message, so the user can tell which side of the pair stopped it.
    const std::string leg = GetLangText(legText);
    if (IsAuctionSession(product->SessionCode))
        return leg + GetLangText(txt::ArbNoTradingTime);
    // An expiry date of 0 means none is known and passes. The comparison is strict, so a product
    // expiring today may still trade: 20240315 < 20240315 is false.
    if (product->ProductType == 0 || (product->ExpiryDate != 0 && product->ExpiryDate < today))
        return leg + std::string(code, strnlen(code, kArbCodeSize)) + GetLangText(txt::Exp);
    return {};
}

// The counterpart of OwnLegNotTrading for a futures leg: a message, or an empty string when
// nothing speaks against trading. Missing CTP data, an unknown instrument or a status that has not
// arrived all pass. The text names leg 1 because only the Y leg can be a future.
std::string CtpLegNotTrading(const char* code)
{
    const TCtpDataLink* data = CtpData();
    CThostFtdcInstrumentField instrument;
    if (!data || !data->InstStatusList || CtpInstrumentFieldOf(code, instrument) != 0)
        return {};
    // One byte longer than what is copied, so the key ends in a zero even when the exchange code
    // fills all eight bytes.
    char key[9] = {};
    std::memcpy(key, instrument.ExchangeID, sizeof key - 1);
    const CThostFtdcInstrumentStatusField* status = data->InstStatusList->FindRecord(key);
    // '2' is CTP's status for continuous trading; any other status, auctions included, blocks the
    // leg.
    if (!status || status->InstrumentStatus == '2')
        return {};
    return std::string(GetLangText(txt::ReplyLeg1)) + GetLangText(txt::ArbNoTradingTime);
}

// The trading checks of both legs at one date.
bool CheckTradingTimeOn(const TCTPArbPrice& pair, bool showMessage, bool checkY, bool checkX, int32_t today)
{
    // Holds the first failure only. Y is checked before X, and X is looked at only while Y has
    // raised nothing, so at most one popup appears for a pair.
    std::string message;
    if (checkY)
        message = pair.YCodeType == kArbSourceCtp ? CtpLegNotTrading(pair.YProdCode)
                                                  : OwnLegNotTrading(pair.YProdCode, txt::ReplyLeg1, today);
    if (message.empty() && checkX && pair.XCodeType == kArbSourceOwn)
        message = OwnLegNotTrading(pair.XProdCode, txt::ReplyLeg2, today);
    if (message.empty())
        return true;
    if (showMessage)
        ArbPopup(message);
    return false;
}

// What one step reads once for all its orders.
struct TArbStepClock {
    // The time is compared with the pair's trading hours, the yyyymmdd date with product expiry
    // dates.
    time_t timeOfDay;
    int32_t today;
};

bool HasWorkingLegs(const TCTPArbOrder& order)
{
    return order.XSent || order.YSent;
}

// An order that may no longer run leaves the list; one with legs at the
// market has them cancelled and stops with an error instead, so nothing
// works unseen.
void DropArbOrder(TCtpArbStore& store, int32_t index)
{
    // This reference points into the list, so it must not be used after the Delete below.
    TCTPArbOrder& order = *store.OrderList->At(index);
    if (!HasWorkingLegs(order)) {
        store.OrderList->Delete(index);
        return;
    }
    // A leg whose delete is already out is left alone, so the market does not get a second cancel
    // for it.
    if (order.XSent && !order.XDeleteSent)
        DeleteOwnLegOrder(order, order.Pair.XProdCode);
    if (order.YSent && !order.YDeleteSent) {
        if (order.Pair.YCodeType == kArbSourceCtp)
            (void)DeleteCtpLegOrder(order, false);
        else
            DeleteOwnLegOrder(order, order.Pair.YProdCode);
    }
    // The order stays in the list, but later steps skip this state, so the check that failed does
    // not raise its popup again on every step.
    order.State = kArbError;
    MarkArbOrderUpdated(order);
}

// Ends an order after a leg reported an error. When both legs carry one, the message names Y. As
// the new state is skipped by later steps, the popup shows once.
void StopOnLegError(TCTPArbOrder& order)
{
    order.State = kArbError;
    const bool y = order.YError != 0;
    char text[256];
    std::snprintf(text, sizeof text, "%s(%.50s) %s", GetLangText(y ? txt::ArbLegOneMark : txt::ArbLegTwoMark),
                  y ? order.Pair.YProdCode : order.Pair.XProdCode, GetLangText(txt::ArbOrderErrorStopped));
    ArbPopup(text);
    MarkArbOrderUpdated(order);
}

// Decimals of an own product's integer price, taken as 1 while the price store does not hold the
// product.
int32_t OwnDecimalsOr1(const char* code)
{
    const TProduct* product = FindProduct(code);
    return product ? product->Decimals : 1;
}

// Both legs fully traded: the achieved difference, and the order moves to
// the completed list. False while a futures leg's trades have not all
// arrived yet (the order waits for them).
bool CompleteArbOrder(TCtpArbStore& store, int32_t index)
{
    TCTPArbOrder& order = *store.OrderList->At(index);
    const int32_t decX = OwnDecimalsOr1(order.Pair.XProdCode);
    // Own trades are summed as integer price times quantity, so the average needs both divisions.
    // With 2 decimals and 3 lots at 12345, the value is 37035 and the average 37035 / (100 * 3) =
    // 123.45. The caller guarantees XTraded is not zero.
    const double xAvg = order.XTradedValue / (std::pow(10.0, decX) * order.XTraded);
    double yAvg = 0;
    int32_t decY = 0;
    if (order.Pair.YCodeType == kArbSourceCtp) {
        // The order can report its traded quantity before the single trades arrive. Leaving here
        // changes nothing on the order, so a later step can try again.
        if (CtpArbTradedVolume(order.OrderNo) < order.YTraded)
            return false;
        // The futures value is already in real prices, so unlike an own leg it is divided by the
        // quantity alone.
        order.YTradedValue = CtpArbTradedValue(order.OrderNo);
        yAvg = order.YTradedValue / order.YTraded;
        decY = CtpPriceDecimals(order.Pair.YProdCode);
    } else {
        decY = OwnDecimalsOr1(order.Pair.YProdCode);
        yAvg = order.YTradedValue / (std::pow(10.0, decY) * order.YTraded);
    }
    order.State = kArbBothTraded;
    order.AddTime = qm::NowSeconds();
    // X is brought to Y's scale before subtracting. With yAvg 500, xAvg 70, MValue 7 and a rate of
    // 1, the difference is 500 - 70 * 7 = 10. Rounding takes the finer of the two legs' decimals.
    order.TradedPD =
        RoundArbDecimals(yAvg - xAvg * (order.Pair.MValue * order.Pair.ExchangeRate), std::max(decX, decY));
    TCtpArbTradeLog log{};
    log.SeqNo = store.TradeList->Count() + 1;
    // The order is copied into the log before the Delete below, which ends the life of the
    // reference.
    log.Order = order;
    (void)store.TradeList->AddRecord(log);
    store.OrderList->Delete(index);
    return true;
}

// A leg may send only with no order and no delete of its own outstanding. OrderFirst 0 lets both
// legs go at once, 1 makes X wait until Y is fully traded, and 2 makes Y wait for X, as
// ArbYMaySend mirrors.
bool ArbXMaySend(const TCTPArbOrder& o)
{
    return !o.XSent && !o.XDeleteSent &&
           (o.Pair.OrderFirst == 0 || o.Pair.OrderFirst == 2 ||
            (o.Pair.OrderFirst == 1 && o.YTraded == o.Pair.YQty));
}

bool ArbYMaySend(const TCTPArbOrder& o)
{
    return !o.YSent && !o.YDeleteSent &&
           (o.Pair.OrderFirst == 0 || o.Pair.OrderFirst == 1 ||
            (o.Pair.OrderFirst == 2 && o.XTraded == o.Pair.XQty));
}

// The quantity an own leg sends now by its send control; false when a
// delete is still outstanding.
bool OwnLegQuantity(const TCTPArbOrder& o, bool legX, int32_t* qty)
{
    const int32_t total = legX ? o.Pair.XQty : o.Pair.YQty;
    const int32_t traded = legX ? o.XTraded : o.YTraded;
    const int32_t resend = legX ? o.XResendQty : o.YResendQty;
    const int32_t sendCtl = legX ? o.XSendCtl : o.YSendCtl;
    // Callers send only while this is above zero, so the quantity worked out below is positive
    // too.
    const int32_t open = total - traded;
    if (resend != 0 && resend != open)
        WriteLog(
            legX ? "Send X Order %s XDelQty %d:orderno:%d, Xproduct:%s, Xqty:%d, Xtraded:%d, TradeLogQty:%d"
                 : "Send Y Order %s YDelQty %d :orderno:%d, Yproduct:%s, Yqty:%d, Ytraded:%d, TradeLogQty:%d",
            (o.Side == '0') == legX ? "Sell" : "Buy", resend, o.OrderNo,
            legX ? o.Pair.XProdCode : o.Pair.YProdCode, total, traded, 0);
    // 0 sends all that is open, 1 waits for the delete that WithdrawLegs asked for, and 2 sends
    // the rest that the deleted order left. With 10 wanted, 4 traded and a rest of 8, the cap
    // below cuts 8 to the open 6; a rest of 0 also becomes 6.
    switch (sendCtl) {
    case 0:
        *qty = open;
        break;
    case 1:
        return false;
    case 2:
        *qty = resend;
        break;
    // An unknown control is reported but does not block the leg; it sends the rest if there is
    // one, otherwise what is open.
    default:
        ArbPopup(std::string("Send VQ ") + (legX ? "X" : "Y") + " Order " +
                     (o.Side == '0' ? "Short" : "Long") + " Error",
                 kArbSendCaption);
        *qty = resend != 0 ? resend : open;
        break;
    }
    // Never more than the leg still lacks; a deleted order whose reply did
    // not tell its rest sends what the leg lacks.
    *qty = *qty > 0 ? std::min(*qty, open) : open;
    return true;
}

// Hold means that no order went out and the caller should not go on to the other leg in this step.
enum class SendResult { Sent, Nothing, Hold };

SendResult SendOwnLeg(TCTPArbOrder& o, bool legX)
{
    const char* code = legX ? o.Pair.XProdCode : o.Pair.YProdCode;
    const TProduct* product = FindProduct(code);
    // Without the product there is no price to base the order on, so the leg waits for a later
    // step.
    if (!product)
        return SendResult::Hold;
    int32_t qty = 0;
    if (!OwnLegQuantity(o, legX, &qty))
        return SendResult::Hold;
    // Buying the spread sells X at its bid and buys Y at its ask.
    const bool buyLeg = (o.Side == '0') != legX;
    // Both legs take the far side of the market: a buying leg starts from the ask and a selling
    // one from the bid. The leg's offset is handed on separately.
    const int32_t base = buyLeg ? GetBestAsk(*product) : GetBestBid(*product);
    const int32_t sendCtl = legX ? o.XSendCtl : o.YSendCtl;
    (void)SendOwnLegOrder(o.OrderNo, code, base, legX ? o.Pair.XOffset : o.Pair.YOffset, qty,
                          buyLeg ? 'B' : 'S', o.TPlus1 != 0, legX ? o.XAccNo : o.YAccNo);
    (legX ? o.XSent : o.YSent) = 1;
    (legX ? o.XSendCtl : o.YSendCtl) = 0;
    // By now the leg is marked as sent, whatever the send returned, which keeps the next step from
    // sending it twice, and its control is back at 0.
    if (!legX)
        WriteLog("Send VQ Order Y: %s, %d@%d", code, base, qty);
    DebugPrint("Send VQ Order %s%c[%d]: %s, %d, %d", legX ? "X" : "Y", o.Side, sendCtl, code, base, qty);
    return SendResult::Sent;
}

// State 2: the legs at the market are withdrawn while the difference is
// not met.
void WithdrawLegs(TCTPArbOrder& o)
{
    bool changed = false;
    TAccOrder found;
    if (o.XSent && !o.XDeleteSent && FindOwnLegOrder(o, o.Pair.XProdCode, true, &found) == 0) {
        DeleteOwnLegOrder(o, o.Pair.XProdCode);
        // Control 1 makes OwnLegQuantity refuse a new X order while the delete is outstanding, so
        // the leg cannot be at the market twice.
        o.XSendCtl = 1;
        WriteLog("Arb Del VQ Order X: prodcode:%.16s, price:%d, xqty:%d, xtraded:%d", found.ProdCode,
                 found.Price, o.Pair.XQty, o.XTraded);
        DebugPrint("Arb Del VQ Order X: prodcode:%.16s, price:%d, xqty:%d, xtraded:%d", found.ProdCode,
                   found.Price, o.Pair.XQty, o.XTraded);
        changed = true;
    }
    if (o.YSent && !o.YDeleteSent) {
        // A futures leg gets no send control here, because its send path does not go through
        // OwnLegQuantity; YSent and YDeleteSent are what hold it back.
        if (o.Pair.YCodeType == kArbSourceCtp) {
            (void)DeleteCtpLegOrder(o, false);
            changed = true;
        } else if (FindOwnLegOrder(o, o.Pair.YProdCode, true, &found) == 0) {
            DeleteOwnLegOrder(o, o.Pair.YProdCode);
            WriteLog("Arb Del VQ Order Y: prodcode:%.16s, price:%d, yqty:%d, ytraded:%d", found.ProdCode,
                     found.Price, o.Pair.YQty, o.YTraded);
            DebugPrint("Arb Del VQ Order Y: prodcode:%.16s, price:%d, yqty:%d, ytraded:%d", found.ProdCode,
                       found.Price, o.Pair.YQty, o.YTraded);
            o.YSendCtl = 1;
            changed = true;
        }
    }
    if (changed)
        MarkArbOrderUpdated(o);
}

// True once a sent order has worked for its break. An accept time of 0 means the market has not
// taken it yet, so the break has not begun. Accepted at 5000 with a break of 2000, it passes from
// 7000 ms on.
bool BreakPassed(uint8_t sent, int32_t acceptTime, int32_t timeBreak)
{
    return sent && acceptTime != 0 && CtpElapsedMs() - acceptTime >= timeBreak;
}

// State 3: working legs are re-priced after their break, then each leg that
// may sends its next order.
void RepriceAndSend(TCTPArbOrder& o)
{
    bool changed = false;
    // A change still under way, shown by XChangeState, blocks another one, so a leg does not pile
    // up re-price requests.
    if (BreakPassed(o.XSent, o.XAcceptTime, o.Pair.XTimeBreak) && o.XChangeState == 0 &&
        FindOwnLegOrder(o, o.Pair.XProdCode, true, nullptr) == 0)
        RepriceOwnLegOrder(o, o.Pair.XProdCode);
    if (BreakPassed(o.YSent, o.YAcceptTime, o.Pair.YTimeBreak)) {
        if (o.Pair.YCodeType == kArbSourceCtp) {
            // A futures order is not changed in place as an own one is: it is deleted here, and
            // the send below can replace it once the sent and delete flags are clear.
            if (!o.YDeleteSent)
                (void)DeleteCtpLegOrder(o, true);
        } else if (o.YChangeState == 0 && FindOwnLegOrder(o, o.Pair.YProdCode, true, nullptr) == 0) {
            RepriceOwnLegOrder(o, o.Pair.YProdCode);
        }
    }
    // The lookup guards against a doubled order: even with the flags clear, nothing is sent while
    // an order of this leg can still be found.
    if (ArbXMaySend(o) && o.Pair.XQty - o.XTraded > 0 &&
        FindOwnLegOrder(o, o.Pair.XProdCode, false, nullptr) != 0 && (o.Side == '0' || o.Side == '1')) {
        const SendResult sent = SendOwnLeg(o, true);
        // A held X leg also keeps Y from sending in this step, even when OrderFirst would let both
        // go together.
        if (sent == SendResult::Hold) {
            if (changed)
                MarkArbOrderUpdated(o);
            return;
        }
        changed = true;
    }
    if (ArbYMaySend(o) && o.Pair.YQty - o.YTraded > 0) {
        if (o.Pair.YCodeType == kArbSourceCtp) {
            // Buying the spread buys Y at the ask, selling it sells Y at the bid, as for an own Y
            // leg. The whole open quantity goes out in one order.
            if (FindCtpLegOrder(o, nullptr) != 0) {
                const bool buy = o.Side == '0';
                const double base = buy ? CtpAskPriceOf(o.Pair.YProdCode) : CtpBidPriceOf(o.Pair.YProdCode);
                (void)SendCtpLegOrder(o.OrderNo, o.Pair.YProdCode, base, o.Pair.YOffset,
                                      o.Pair.YQty - o.YTraded, buy ? '0' : '1', 0);
                o.YSent = 1;
            }
        } else if (FindOwnLegOrder(o, o.Pair.YProdCode, false, nullptr) != 0) {
            (void)SendOwnLeg(o, false);
        }
        changed = true;
    }
    if (changed)
        MarkArbOrderUpdated(o);
}

// One order's step; false when it left the list.
void StepArbOrder(TCtpArbStore& store, int32_t index, const TArbStepClock& clock)
{
    TCTPArbOrder& o = *store.OrderList->At(index);
    // Finished and stopped orders may remain in the list, so they are passed over before any check
    // can raise a popup for them.
    if (o.State == kArbStopped || o.State == kArbBothTraded || o.State == kArbError)
        return;
    // An administrator may run orders without the logins. For anyone else a lost login drops the
    // order, and ArbCheckLogins has already told the user why.
    if (!HasRight(Right::Administrator) && !ArbCheckLogins(o.Pair)) {
        DropArbOrder(store, index);
        return;
    }
    if (!InTradingTimeAt(o.Pair.TimeZone, clock.timeOfDay)) {
        ArbPopup(GetLangText(txt::ArbNotInTradeTime));
        DropArbOrder(store, index);
        return;
    }
    if (!CheckTradingTimeOn(o.Pair, true, true, true, clock.today)) {
        DropArbOrder(store, index);
        return;
    }
    // Tested after the trading checks, so an order that is both out of hours and in error is
    // dropped rather than reported as a leg error.
    if (o.XError || o.YError) {
        StopOnLegError(o);
        return;
    }
    if (o.State == kArbNew)
        o.State = kArbWorking;
    if (o.State != kArbWorking && o.State != kArbTriggered)
        return;
    // Completion comes before the price checks, so a fully traded order can finish even when the
    // legs have no usable prices. The return also covers the wait for late futures trades, during
    // which nothing more is sent.
    if (o.Pair.XQty != 0 && o.Pair.YQty != 0 && o.XTraded == o.Pair.XQty && o.YTraded == o.Pair.YQty) {
        (void)CompleteArbOrder(store, index);
        return;
    }
    const TArbPriceDiff diff = ArbPriceDiff(o.Pair);
    if (!diff.ok || !ArbSidePriced(o.Pair, o.Side))
        return;
    // A buy triggers when the difference is at or below the order's, a sell when it is at or
    // above. A buy at 10 triggers with diff.buy at 9.5 and not at 10.5.
    const bool triggered = o.Side == '0' ? diff.buy <= o.OrderPD : o.Side == '1' && diff.sell >= o.OrderPD;
    // Once either leg has traded, the order stays triggered even if the difference moves away:
    // withdrawing then would leave one leg without its counterpart. With nothing traded it can
    // fall back to working.
    o.State = triggered || o.XTraded > 0 || o.YTraded > 0 ? kArbTriggered : kArbWorking;
    if (o.State == kArbWorking)
        WithdrawLegs(o);
    else
        RepriceAndSend(o);
}

} // namespace

// Returns -1 when the store or its order list does not exist, otherwise 0, even if orders were
// dropped or stopped on the way.
int32_t CtpArbEngineStep()
{
    TCtpArbStore* store = CtpArbData();
    if (!store || !store->OrderList)
        return -1;
    // The step runs every frame; reading the local time costs a look at the
    // zone file, which only an order waiting for its time needs.
    if (store->OrderList->Count() == 0)
        return 0;
    const TArbStepClock clock{TimeOfDay(static_cast<time_t>(qm::NowSeconds())), TodayYmd()};
    // Runs backwards because a step may delete the order at its index; the orders still to be
    // visited lie below it and keep their places.
    for (int32_t i = store->OrderList->Count() - 1; i >= 0; --i)
        StepArbOrder(*store, i, clock);
    return 0;
}

// The own account is needed for every pair, since X always trades there; the CTP session counts
// only when Y is a future. Each failure queues its own popup, and the first one ends the check.
bool ArbCheckLogins(const TCTPArbPrice& pair)
{
    if (ClientAcc.AccNo[0] == '\0') {
        ArbPopup(GetLangText(txt::ArbVqAccountNotLogin));
        return false;
    }
    const TCtpDataLink* data = CtpData();
    if (pair.YCodeType == kArbSourceCtp && (!data || data->SessionState != kCtpSessionRunning)) {
        ArbPopup(GetLangText(txt::ArbCtpAccountNotLogin));
        return false;
    }
    return true;
}

bool ArbCheckTradingTime(const TCTPArbPrice& pair, bool showMessage, bool checkY, bool checkX)
{
    return CheckTradingTimeOn(pair, showMessage, checkY, checkX, TodayYmd());
}

// Refuses closing while the list holds any order, and that includes stopped and failed ones, since
// they stay there until deleted. The user gets a message and, if the hook is set, the order list.
bool CtpArbCanClose()
{
    TCtpArbStore* store = CtpArbData();
    if (!store || !store->OrderList || store->OrderList->Count() == 0)
        return true;
    (void)AppMessageBox(GetLangText(txt::ArbitrageOrdersStillWorking), GetLangText(txt::SpreaderOrder),
                        kMbOk);
    if (store->ShowOrderList)
        store->ShowOrderList();
    return false;
}

TCtpSpreadEngine::TCtpSpreadEngine()
{
    (void)CtpArbDataInit(store_);
    // Neither function captures anything, so the store holds no pointer back to this engine
    // through them. Both turn an order into a request, for a new order here and for a change
    // below.
    store_.Market.addReq = [](uint8_t type, const char* account, TAccOrder& order, int32_t priceDiff) {
        return AddReq(type, account, order, priceDiff, 0, nullptr, 0);
    };
    store_.Market.changeReq = [](uint8_t type, const char* account, TAccOrder& order, int32_t priceDiff) {
        return AddReqForAccountOrders(type, account, order, priceDiff, 0, false);
    };
}

void TCtpSpreadEngine::OnCtpOrder(const CThostFtdcOrderField& order)
{
    CtpArbOnCtpOrder(order);
}

void TCtpSpreadEngine::EngineStep()
{
    (void)CtpArbEngineStep();
}

// Connects the engine to one link's events. The connections are bound to the link's lifetime and
// share one rank, which fixes their place among the other listeners on the same hooks.
void AttachSpreadEngine(TTccLink& link, qm::Connections& linked)
{
    TTccDataHooks& data = link.Data();
    linked.Connect(
        link.Lifetime(), data.offerOrderReply,
        [](uint8_t, const char*, const TAccOrder& order, int32_t code, const char*, bool& handled) {
            int32_t no = 0;
            // Only replies whose reference parses as a spread reference concern the engine; the
            // rest pass with handled untouched.
            if (!ParseSpreadRef(order.Ref, &no))
                return;
            bool suppress = false;
            CtpArbOnOwnOrderReply(order, code, &suppress, order.Qty);
            // Combined with the old value, so a reply that an earlier listener already handled is
            // not released again.
            handled = handled || suppress;
        },
        TLinkSetHooks::kRankSpreadEngine);
    linked.Connect(
        link.Lifetime(), data.ownTradeDone, [](const TTradeLogData& trade) { CtpArbOnOwnTrade(trade); },
        TLinkSetHooks::kRankSpreadEngine);
    linked.Connect(
        link.Lifetime(), data.orderUpdateApplied,
        [](int32_t, uint8_t action, const char*, const TAccOrder& order) {
            CtpArbOnOwnOrderUpdate(order, action);
        },
        TLinkSetHooks::kRankSpreadEngine);
}
