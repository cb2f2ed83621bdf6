/*
 * Checks, prices, builds and sends spread orders counted in lots, and works out what their window
 * shows: button captions, leg figures, accounts and enabled controls. Sending stops at the first
 * failing step of check, build, price, leg price test, confirmation and add, and the outcome
 * record carries the message. Two pairs take part: the current pair supplies the quantity ratio
 * and live differences, the window's pair the codes, offsets and breaks. Display and close
 * functions return plain records for the caller to act on; the close functions send no order
 * themselves.
 */
#include "ctp/Ctparbentry2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Clock.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "ctp/Ctparbengine.h"
#include "ctp/Ctparblegs.h"
#include "ctp/Ctparbpairs.h"
#include "ctp/Ctplookup.h"
#include "ctp/Ctpsession.h"
#include "ctp/Ctpstore.h"
#include "ctp/Ctpsubscribe.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "links/Valuetext.h"
#include "orders/Orderchecks.h"

namespace {

constexpr size_t kOrder2CodeChars = 16;
constexpr size_t kBoldCaptionChars = 40;
constexpr int32_t kOrder2MinTimeBreak = 100;

// The own product's decimals, or -1 when the store does not know the code.
int32_t Order2OwnDecimals(const std::string& code)
{
    const TProduct* product = FindProduct(code.c_str());
    return product ? product->Decimals : -1;
}

void Order2CopyAccount(char (&target)[16], const std::string& text)
{
    // Cleared first because only the text's own bytes are copied. A text of 16 or more characters
    // fills the field without a terminator, so readers must go by the field size, as
    // ArbSpreadOrderOf does.
    std::memset(target, 0, sizeof target);
    std::memcpy(target, text.data(), std::min(text.size(), sizeof target));
}

bool Order2KindUsesHit(int32_t kind)
{
    // Both hit kinds read the hit box; SendArbOrder2 uses the join box for every other kind that
    // is not a limit.
    return kind == kArbOrder2HitBuy || kind == kArbOrder2HitSell;
}

std::string Order2Format(const char* format, const std::string& a, const std::string& b)
{
    // The format must take exactly two strings; a plain caption passes an empty second one. Longer
    // results are cut at 319 characters.
    char text[320];
    std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
    return text;
}

bool Order2PairListExists()
{
    const TCtpArbStore* store = CtpArbData();
    return store && store->PriceList;
}

// The plain text, or "<text> <shown>\n(<to> <target>)" when the tick box
// holds an integer.
std::string Order2QuickCaption(TextId button, const char* firstFormat, double shown, const char* secondFormat,
                               TextId to, double target, bool valid)
{
    const std::string plain = Order2Format("%.100s%s", GetLangText(button), "");
    if (!valid)
        return plain;
    const std::string first = Order2Format(firstFormat, GetLangText(button), ArbRealText(shown));
    const std::string second = Order2Format(secondFormat, GetLangText(to), ArbRealText(target));
    return Order2Format("%.100s\n%.100s", first, second);
}

int32_t Order2TicksOf(const std::string& text)
{
    return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace

TextId CheckArbOrderFields(const TArbOrder2Fields& fields, int32_t kind)
{
    if (fields.currentAccount.empty())
        return txt::VqAccNotLoggedIn;
    // From here on the key forms are compared and looked up, not the text as typed.
    const std::string x = CtpCodeKey(fields.xCode);
    const std::string y = CtpCodeKey(fields.yCode);
    if (x == y)
        return txt::InvalidProduct;
    const int32_t xDecimals = Order2OwnDecimals(x);
    if (xDecimals < 0)
        return txt::InvalidProduct;
    // Starts at -1 so that an unknown source, an unknown own code and a negative futures result
    // all end in the one refusal below.
    int32_t yDecimals = -1;
    switch (CtpPriceSourceOf(y.c_str())) {
    case kArbSourceCtp:
        yDecimals = CtpPriceDecimals(y.c_str());
        break;
    case kArbSourceOwn:
        yDecimals = Order2OwnDecimals(y);
        break;
    default:
        break;
    }
    if (yDecimals < 0)
        return txt::InvalidProduct;
    // Only a limit order carries a typed price. Its precision is that of the finer leg: decimals
    // of 1 and 3 allow 3.
    if (kind == kArbOrder2Limit && !IsPriceText(fields.price, std::max(xDecimals, yDecimals)))
        return txt::InvalidPrice;
    if (!IsQtyText(fields.lots) || QtyTextToInt64(fields.lots) < 1)
        return txt::OrderInvalidQuantity;
    return txt::NoText;
}

TCTPArbOrder BuildArbOrder2(const TArbOrder2Fields& fields, char side, int64_t lots,
                            const TCTPArbPrice& current, const TCTPArbPrice& windowPair)
{
    // OrderPD is left at 0 here; SendArbOrder2 fills it in once the order is built.
    TCTPArbOrder order{};
    // The base copy brings the ratio, exchange rate and periods of the current pair; the codes,
    // offsets and breaks are then replaced by the window's, so this line must stay first.
    order.Pair = current;
    std::memcpy(order.Pair.XProdCode, windowPair.XProdCode, sizeof order.Pair.XProdCode);
    std::memcpy(order.Pair.YProdCode, windowPair.YProdCode, sizeof order.Pair.YProdCode);
    Order2CopyAccount(order.XAccNo, fields.xAccount);
    Order2CopyAccount(order.YAccNo, fields.yAccount);
    order.OrderNo = NextArbOrderNo();
    order.State = kArbNew;
    order.Side = side;
    order.AddTime = qm::NowSeconds();
    // A pair's quantities are the amounts for one lot: 3 lots of a pair with X 2 and Y 5 give legs
    // of 6 and 15.
    const auto times = [lots](int32_t qty) { return static_cast<int32_t>(lots * qty); };
    order.Pair.XQty = times(current.XQty);
    order.Pair.YQty = times(current.YQty);
    order.Lots = static_cast<int32_t>(lots);
    // The same coding as in the other order builder: 1 for Y first, 2 for X first, Y winning when
    // both are ticked, else the current pair's choice.
    order.Pair.OrderFirst = fields.yFirst ? 1 : fields.xFirst ? 2 : current.OrderFirst;
    order.Pair.XOffset = windowPair.XOffset;
    order.Pair.YOffset = windowPair.YOffset;
    // A shorter break is raised: 40 becomes 100, while 1000 stays.
    order.Pair.XTimeBreak = std::max(windowPair.XTimeBreak, kOrder2MinTimeBreak);
    order.Pair.YTimeBreak = std::max(windowPair.YTimeBreak, kOrder2MinTimeBreak);
    order.TPlus1 = fields.tPlus1 ? 1 : 0;
    return order;
}

double ArbQuickOrderPD(int32_t kind, double buyPD, double sellPD, double tick, int32_t ticks)
{
    // Hit buy and join sell start from the buy difference, join buy and hit sell from the sell
    // difference. With buy 12, sell 10, a tick of 0.5 and 2 ticks, hit buy and join sell give 13,
    // join buy and hit sell give 9.
    switch (kind) {
    case kArbOrder2HitBuy:
        return buyPD + ticks * tick;
    case kArbOrder2JoinBuy:
        return sellPD - ticks * tick;
    case kArbOrder2HitSell:
        return sellPD - ticks * tick;
    case kArbOrder2JoinSell:
        return buyPD + ticks * tick;
    default:
        return 0;
    }
}

TArbOrder2Outcome SendArbOrder2(const TArbOrder2Fields& fields, char side, int32_t kind,
                                const TCTPArbPrice& windowPair,
                                const std::function<bool(const TCTPArbOrder&)>& confirm)
{
    TArbOrder2Outcome outcome;
    // Without a pair list the outcome goes back as created, with no message set here.
    if (!Order2PairListExists())
        return outcome;
    outcome.text = CheckArbOrderFields(fields, kind);
    if (outcome.text != txt::NoText)
        return outcome;
    // The lots are converted only after CheckArbOrderFields accepted the text as a quantity of at
    // least 1.
    outcome.order = BuildArbOrder2(fields, side, QtyTextToInt64(fields.lots), CurrentArbPair(), windowPair);
    if (kind == kArbOrder2Limit) {
        outcome.order.OrderPD = std::strtod(fields.price.c_str(), nullptr);
    } else {
        const std::string& ticks = Order2KindUsesHit(kind) ? fields.hitTicks : fields.joinTicks;
        // This refusal alone asks for a message box; the others leave that flag as it was.
        if (!IsIntegerText(ticks)) {
            outcome.text = txt::InvalidPrice;
            outcome.messageBox = true;
            return outcome;
        }
        double buyPD = 0;
        double sellPD = 0;
        // A quick price needs both window codes and live differences of the current pair,
        // otherwise there is nothing to add the ticks to.
        if (!windowPair.XProdCode[0] || !windowPair.YProdCode[0] ||
            !ArbLiveDifferences(CurrentArbPair(), &buyPD, &sellPD)) {
            outcome.text = txt::InvalidPriceProduct;
            return outcome;
        }
        const double tick = MinLegTickSize(windowPair.XProdCode, windowPair.YProdCode);
        outcome.order.OrderPD = ArbQuickOrderPD(kind, buyPD, sellPD, tick, Order2TicksOf(ticks));
    }
    // Applies to limit orders too: a typed price does not replace live leg prices.
    if (!ArbLegsHavePrice(outcome.order)) {
        outcome.text = txt::InvalidPriceProduct;
        return outcome;
    }
    // Asked last, so the user sees the final price and quantities. Declining returns without an
    // error text and adds nothing.
    if (!confirm(outcome.order))
        return outcome;
    if (CtpArbAddOrder(outcome.order) < 0) {
        outcome.text = txt::ArbOrderError;
        return outcome;
    }
    // Set only after the add succeeded, so callers can tell a sent order from a declined one,
    // which has no text either.
    outcome.sent = true;
    return outcome;
}

TArbQuickCaptions ArbQuickCaptions(double buyPD, double sellPD, double tick, const std::string& hitTicks,
                                   const std::string& joinTicks)
{
    // Each tick box is judged by itself: a bad join text leaves the hit captions with their
    // figures.
    const bool hitValid = IsIntegerText(hitTicks);
    const bool joinValid = IsIntegerText(joinTicks);
    // Text without a number gives 0 here, which is never shown because the caption is then the
    // plain one.
    const int32_t hit = Order2TicksOf(hitTicks);
    const int32_t join = Order2TicksOf(joinTicks);
    TArbQuickCaptions c;
    // The difference shown must be the one ArbQuickOrderPD starts from for that kind. The target
    // comes from the function SendArbOrder2 prices with, so caption and order follow the same
    // rule.
    c.hitBuy = Order2QuickCaption(txt::HitBuy, "%.50s %.30s", buyPD, "(%.100s %.100s)", txt::HitTo,
                                  ArbQuickOrderPD(kArbOrder2HitBuy, buyPD, sellPD, tick, hit), hitValid);
    c.joinBuy = Order2QuickCaption(txt::JoinBuy, "%.50s %.100s", sellPD, "(%.50s %.100s)", txt::JoinTo,
                                   ArbQuickOrderPD(kArbOrder2JoinBuy, buyPD, sellPD, tick, join), joinValid);
    c.hitSell = Order2QuickCaption(txt::HitSell, "%.50s %.100s", sellPD, "(%.50s %.100s)", txt::HitTo,
                                   ArbQuickOrderPD(kArbOrder2HitSell, buyPD, sellPD, tick, hit), hitValid);
    c.joinSell =
        Order2QuickCaption(txt::JoinSell, "%.50s %.100s", buyPD, "(%.50s %.100s)", txt::JoinTo,
                           ArbQuickOrderPD(kArbOrder2JoinSell, buyPD, sellPD, tick, join), joinValid);
    // The longest caption decides for all four: a single one of 41 bytes turns bold off. The count
    // includes the line break and the parentheses.
    c.bold = std::max({c.hitBuy.size(), c.joinBuy.size(), c.hitSell.size(), c.joinSell.size()}) <=
             kBoldCaptionChars;
    return c;
}

bool ArbLiveDifferences(const TCTPArbPrice& pair, double* buyPD, double* sellPD)
{
    // With a code missing the outputs are left untouched; with both codes present they are written
    // even when the result is false.
    if (!pair.XProdCode[0] || !pair.YProdCode[0])
        return false;
    const TArbPriceDiff diff = ArbPriceDiff(pair);
    *buyPD = diff.buy;
    *sellPD = diff.sell;
    return diff.ok;
}

TArbQuickCaptions ArbPlainQuickCaptions()
{
    return {GetLangText(txt::HitBuy), GetLangText(txt::JoinBuy), GetLangText(txt::HitSell),
            GetLangText(txt::JoinSell), true};
}

bool ArbQuickCaptionsNow(const TCTPArbPrice& windowPair, const std::string& hitTicks,
                         const std::string& joinTicks, TArbQuickCaptions* captions)
{
    if (!Order2PairListExists())
        return false;
    const TCTPArbPrice current = CurrentArbPair();
    // The check is silent, since captions are refreshed without a user action. Outside trading
    // time the buttons go back to plain text and the result is still true; false means the
    // captions were not written.
    if (!ArbCheckTradingTime(current, false, true, true)) {
        *captions = ArbPlainQuickCaptions();
        return true;
    }
    double buyPD = 0;
    double sellPD = 0;
    if (!ArbLiveDifferences(current, &buyPD, &sellPD))
        return false;
    const double tick = MinLegTickSize(windowPair.XProdCode, windowPair.YProdCode);
    *captions = ArbQuickCaptions(buyPD, sellPD, tick, hitTicks, joinTicks);
    return true;
}

std::string ArbRatioText(int32_t yQty, int32_t xQty)
{
    char text[32];
    // A precision of zero prints nothing for the value 0: 2 and 3 give "2: 3", while 0 and 0 give
    // just ": ".
    std::snprintf(text, sizeof text, "%.d: %.d", yQty, xQty);
    return text;
}

TArbLegFigures ArbLegFiguresOf(const TCTPArbPrice& pair, const std::string& accountBox,
                               const std::string& currentAccount, bool accountExecutive)
{
    TArbLegFigures f;
    // The positions belong to the current account, so a box naming another account gets no
    // figures. Only for an account executive are the old ones cleared as well.
    if (accountBox.substr(0, kOrder2CodeChars) != currentAccount.substr(0, kOrder2CodeChars)) {
        f.clear = accountExecutive;
        return f;
    }
    f.shown = true;
    const auto closeText = [](TextId id, int32_t qty) {
        return std::string(GetLangText(id)) + " " + std::to_string(qty);
    };
    char yCcy[4] = {};
    int32_t yLong = 0;
    int32_t yNet = 0;
    f.yValue = ArbLegPosition(pair.YProdCode, yCcy, &yLong, &yNet, pair.YCodeType);
    // The currency doubles as the sign that there is something to show: when it stays empty, the
    // leg's profit and close texts are left unset.
    f.yHasCurrency = yCcy[0] != 0;
    if (f.yHasCurrency) {
        f.yPL = AmountCcyStr(f.yValue, yCcy).substr(0, 50);
        if (pair.YCodeType == kArbSourceCtp) {
            f.yClose = closeText(txt::ArbCloseLong, yLong);
            // The short quantity is derived from the other two: long 5 and net 3 give 2.
            f.yClose2 = closeText(txt::ArbCloseShort, std::abs(yNet - yLong));
        } else {
            f.yClose = closeText(txt::LegClose, yNet);
        }
    }
    char xCcy[4] = {};
    int32_t xLong = 0;
    int32_t xNet = 0;
    // The X leg is looked up as an own product whatever the pair's type, matching
    // CheckArbOrderFields.
    f.xValue = ArbLegPosition(pair.XProdCode, xCcy, &xLong, &xNet, kArbSourceOwn);
    f.xHasCurrency = xCcy[0] != 0;
    if (f.xHasCurrency) {
        f.xPL = AmountCcyStr(f.xValue, xCcy).substr(0, 50);
        f.xClose = closeText(txt::LegClose, xNet);
    }
    // The rate converts X into Y's currency, which is why the total is labelled with it: rate 7, X
    // 100 and Y 50 give 750. A rate of 0 yields a total of 0, not the Y value alone.
    f.totalValue = pair.ExchangeRate == 0 ? 0 : pair.ExchangeRate * f.xValue + f.yValue;
    f.totalPL = f.yHasCurrency ? std::string(GetLangText(txt::TotalPl)) + ": " +
                                     AmountCcyStr(f.totalValue, yCcy).substr(0, 50)
                               : GetLangText(txt::TotalPl);
    return f;
}

TArbCtpClose ArbCtpCloseFor(const char* code, char direction)
{
    TArbCtpClose close;
    const TCtpDataLink* data = CtpData();
    if (!CtpSessionReady()) {
        close.kind = TArbCtpClose::Popup;
        close.text = GetLangText(txt::ArbCtpAccountNotLogin);
        close.title = txt::PositionCloseClosePosition;
        return close;
    }
    // Without a position list the result goes back as created, with no text.
    if (!data || !data->AccPosList)
        return close;
    for (int32_t i = 0; i < data->AccPosList->Count(); ++i) {
        const TCTPAccPos* pos = data->AccPosList->At(i);
        // The first record with this code and direction is used and the search ends there. The
        // comparison is bounded by the record's code field.
        if (pos->PosDirection == direction && std::strncmp(pos->Code, code, sizeof pos->Code) == 0) {
            close.ydPosition = pos->YdPosition;
            close.todayPosition = pos->TodayPosition;
            break;
        }
    }
    // Yesterday's and today's quantities are kept apart for the caller but count together here, so
    // either one is enough to go on.
    if (close.ydPosition + close.todayPosition <= 0) {
        close.kind = TArbCtpClose::MessageBox;
        close.text = std::string(code) + " " + GetLangText(direction == '2' ? txt::LegLong : txt::LegShort) +
                     " " + GetLangText(txt::NoPositionToCloseWarning);
        close.title = txt::ClosePositionOrder;
        return close;
    }
    const TCtpProduct* price = CtpPriceRecordOf(code);
    close.kind = TArbCtpClose::CloseBox;
    // The closing side is opposite to the position: a long one ('2') is closed by a sell ('1'), a
    // short one by a buy ('0').
    close.side = direction == '2' ? '1' : '0';
    // Falls back to 0 when the code has no price record.
    close.lastPrice = price ? price->Depth.LastPrice : 0;
    return close;
}

std::string ArbStepLots(const std::string& lots, bool up)
{
    const int64_t next = std::strtoll(lots.c_str(), nullptr, 10) + (up ? 1 : -1);
    // "1" stepped down would reach 0 and stays as it is; an empty box stepped up gives "1".
    return next <= 0 ? lots : std::to_string(next);
}

std::string ArbStepTicks(const std::string& ticks, bool up)
{
    // Unlike lots, ticks have no floor: "0" stepped down gives "-1".
    return std::to_string(Order2TicksOf(ticks) + (up ? 1 : -1));
}

std::string ArbStepPrice(const std::string& price, double tick, bool up)
{
    return ArbRealText(std::strtod(price.c_str(), nullptr) + (up ? tick : -tick));
}

TSpreadOrder ArbSpreadOrderOf(const TCTPArbOrder& order)
{
    TSpreadOrder spread{};
    const auto copy = [](char(&target)[17], const char* field, size_t size) {
        // At most 16 bytes go into a 17-byte target, so the zeroed record keeps its terminator
        // even for an account that fills its field.
        std::memcpy(target, field, std::min(size, sizeof target - 1));
    };
    // Leg 1 is Y and leg 2 is X, as in the texts the user reads.
    copy(spread.leg1Account, order.YAccNo, sizeof order.YAccNo);
    copy(spread.leg2Account, order.XAccNo, sizeof order.XAccNo);
    copy(spread.leg1Code, order.Pair.YProdCode, strnlen(order.Pair.YProdCode, sizeof order.Pair.YProdCode));
    copy(spread.leg2Code, order.Pair.XProdCode, strnlen(order.Pair.XProdCode, sizeof order.Pair.XProdCode));
    spread.side = order.Side;
    spread.priceDiff = order.OrderPD;
    spread.orderFirst = static_cast<uint8_t>(order.Pair.OrderFirst);
    spread.leg1Qty = order.Pair.YQty;
    spread.leg2Qty = order.Pair.XQty;
    return spread;
}

TArbOwnClose ArbOwnCloseFor(const char* code)
{
    TArbOwnClose close;
    const auto popup = [&close](TextId text) {
        close.kind = TArbOwnClose::Popup;
        close.text = GetLangText(text);
        close.title = txt::PositionCloseClosePosition;
        return close;
    };
    if (ClientAcc.AccNo[0] == '\0')
        return popup(txt::AccNotLoggedIn);
    TAccPosList* positions = ClientAcc.AccPosList.get();
    const TProduct* product = FindProduct(code);
    // A missing list or an unknown product ends without any message, as does a product with no
    // position record further down.
    if (!positions || !product)
        return close;
    if (product->ProductType == 0)
        return popup(txt::ProductTradable);
    // strncpy fills the rest of the key with zeros, so no stray bytes reach the lookups.
    char key[kCodeSize] = {};
    std::strncpy(key, code, sizeof key);
    const TAccPos* position = positions->FindRecord(key);
    if (!position)
        return close;
    char side = 'B';
    int64_t qty = 0;
    int64_t amount = 0;
    (void)GetNetPosition(*position, &side, &qty, &amount);
    // The call's return value is ignored: if it leaves the quantity at its initial 0, this test
    // reports that there is nothing to close.
    if (qty <= 0) {
        close.kind = TArbOwnClose::MessageBox;
        close.text = std::string(code) + GetLangText(txt::NoPositionToCloseWarning);
        close.title = txt::ClosePositionOrder;
        return close;
    }
    // Any open order quantity reported for this position stops the close before an order is
    // proposed.
    if (OpenOrderQty(key, side) > 0)
        return popup(txt::SomeOrdersToClose);
    close.kind = TArbOwnClose::OrderEntry;
    // The proposal covers the whole net position on the opposite side: a net 'B' of 10 is offered
    // as 'S' 10.
    close.side = side == 'B' ? 'S' : 'B';
    close.quantity = static_cast<int32_t>(qty);
    return close;
}

bool ArbAccountExecutive()
{
    // The administrator right is what counts as account executive here and in the functions below.
    return HasRight(Right::Administrator);
}

TArbLegAccounts ArbLegAccountsOf(const TCTPArbPrice& pair, const std::string& accountBox, bool locked)
{
    TArbLegAccounts legs;
    const bool ae = ArbAccountExecutive();
    const std::string current = qm::CodeText(ClientAcc.AccNo);
    const std::string acc = GetLangText(txt::Acc);
    if (pair.YCodeType == kArbSourceCtp) {
        legs.yLabel = "CTP " + acc;
        const TCtpDataLink* data = CtpData();
        // The same session threshold the other order builder uses before it reads the login's
        // user.
        if (data && data->SessionState >= 16) {
            const CThostFtdcRspUserLoginField login = data->LoginRecord();
            legs.yAccount = std::string(login.UserID, strnlen(login.UserID, sizeof login.UserID));
            legs.redrawFigures = true;
        } else {
            legs.clearYPL = true;
            legs.yAccount = GetLangText(txt::AccNotLoggedIn);
            legs.yClose = GetLangText(txt::ArbCloseLong);
            legs.yClose2 = GetLangText(txt::ArbCloseShort);
        }
    } else if (pair.YCodeType == kArbSourceOwn) {
        legs.yLabel = acc;
        if (!current.empty()) {
            // Only an account executive who locked the box keeps the account typed there;
            // otherwise the leg shows the current account.
            legs.yAccount = locked && ae ? accountBox : current;
        } else {
            legs.yAccount = locked ? accountBox : std::string(GetLangText(txt::AccNotLoggedIn));
            legs.yClose = GetLangText(txt::LegClose);
        }
    }
    // For users without the administrator right the box follows the loaded account, whatever it
    // held.
    if (!current.empty() && !ae) {
        legs.setAccountBox = true;
        legs.accountBox = current;
    }
    return legs;
}

TArbAccountControls ArbAccountControlsOf(const std::string& accountBox, bool locked)
{
    const bool ae = ArbAccountExecutive();
    TArbAccountControls c;
    // Locking needs an account in the box, otherwise there would be nothing to hold.
    c.lockEnabled = !accountBox.empty() && ae;
    c.lockVisible = ae && !AccessedAsAE;
    c.panelEnabled = ae || HasRight(Right::AccountList);
    c.boxEnabled = !locked;
    // Silver marks a box that cannot be edited, through the lock or through a disabled panel.
    c.boxSilver = locked || !c.panelEnabled;
    c.clickTradeEnabled = !ae;
    return c;
}
