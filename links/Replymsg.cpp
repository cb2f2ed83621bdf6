/*
 * Turns server replies, done trades and price alerts into pop-up texts and event sounds. The
 * account and trade commands build their details with the Append helpers, and ShowReplyAs then
 * goes by the reply code: 0 to ShowReplyOk, anything else to ShowServerError. Those two check an
 * Alerts switch for the pop-up, while PlayEventSound checks a separate one for the sound, so
 * either can happen without the other. Order replies may instead go back to the request queue or
 * stay silent. Texts, colours and sounds all pass through ReplyMsgHost.
 */
#include "links/Replymsg.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/Codemask.h"
#include "core/Commondata.h"
#include "core/Langconv.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Ccyrate.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Updateacc.h"
#include "links/Valuetext.h"

namespace {

constexpr int16_t kGenMsgTrade = 6;

// The attribute has the compiler check the values against the format, counting out as argument 1
// and format as 2.
[[gnu::format(printf, 2, 3)]] void Appendf(std::string& out, const char* format, ...)
{
    char buffer[4096];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text would need, which can exceed the buffer; the min
    // limits the append to the 4095 characters really written. A negative result, an error,
    // appends nothing.
    if (n > 0)
        out.append(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
}

// A fixed 16-byte field as text (not terminated when full).
std::string Field16(const char (&field)[16])
{
    return std::string(field, strnlen(field, sizeof field));
}

// Label and value are each cut to 100 bytes, so a line fits Appendf's buffer whatever the value's
// length.
void AppendLine(std::string& out, TextId textId, const std::string& value)
{
    Appendf(out, "%.100s: %.100s\n", GetLangText(textId), value.c_str());
}

void AppendAccount(std::string& out, const char* account)
{
    Appendf(out, "%.100s: [%.100s]\n", GetLangText(txt::ReplyAccount), account);
}

void AddTradeMessage(const std::string& text)
{
    ReplyMsgHost->AddGeneralMessage(kGenMsgTrade, text);
}

// Compares just the length of the prefix, so "BB#1" matches "BB#". The field needs no terminator
// as long as the prefix is no longer than 16 characters.
bool StartsWith(const char (&field)[16], const char* prefix)
{
    return std::strncmp(field, prefix, std::strlen(prefix)) == 0;
}

// The order as the current account holds it, or null.
const TAccOrder* HeldOrder(int32_t orderNo)
{
    if (!ClientAcc.AccOrderList)
        return nullptr;
    const int index = ClientAcc.AccOrderList->Find(&orderNo);
    return index >= 0 ? ClientAcc.AccOrderList->At(index) : nullptr;
}

// A rejected order that needs approval goes back to the queue, which asks
// the approval question; true when the queue took it (or it no longer exists).
bool RequeueForApproval(uint8_t requestType, const char* account, const TAccOrder& order, const char* note,
                        bool& stop)
{
    int32_t priceDiff = 0;
    int32_t qtyDiff = 0;
    if (requestType == kReqChangeOrder) {
        const TAccOrder* held = HeldOrder(order.OrderNo);
        // There is nothing to take the differences from. Setting stop makes ShowOrderReply return
        // without showing the error either.
        if (!held) {
            stop = true;
            return false;
        }
        // Held minus requested, so a reduction is positive: an order held at price 100 for 5 and
        // changed to 90 for 3 gives 10 and 2.
        priceDiff = held->Price - order.Price;
        qtyDiff = held->Qty - order.Qty;
    }
    TAccOrder copy = order;
    return AddReq(requestType, account, copy, priceDiff, qtyDiff, note, 0) >= 0;
}

// Statuses 1, 8, 9 and 17 are silent for every request type; status 2 is silent only for request
// type 9.
bool SilentOnSuccess(uint8_t requestType, const TAccOrder& order)
{
    switch (order.Status) {
    case 1:
    case 8:
    case 9:
    case 17:
        return true;
    default:
        return requestType == 9 && order.Status == 2;
    }
}

// The details reach the user only on success; an error shows the type, the code and the server's
// text. A null server text becomes an empty one.
void ShowReplyAs(const char* typeText, std::string_view details, int32_t code, const char* serverText,
                 char side)
{
    if (code == 0)
        ShowReplyOk(typeText, details, side);
    else
        ShowServerError(typeText, code, serverText ? serverText : "", side);
}

void ShowReply(TextId typeTextId, std::string_view details, int32_t code, const char* serverText)
{
    ShowReplyAs(GetLangText(typeTextId), details, code, serverText, 0);
}

void AppendAmount(std::string& out, TextId textId, double amount)
{
    Appendf(out, "%.100s: %.2f\n", GetLangText(textId), amount);
}

// A value without a switch, such as kSoundCount, counts as off.
bool SoundSwitchOn(TSoundIndex sound)
{
    switch (sound) {
    case sndTrade:
        return Alerts.TradeSound;
    case sndAETrade:
        return Alerts.AETradeSound;
    case sndInitiatorTrade:
        return Alerts.InitiatorTradeSound;
    case sndError:
        return Alerts.ErrorSound;
    case sndConfirm:
        return Alerts.ConfirmSound;
    case sndAccepted:
        return Alerts.AcceptedSound;
    case sndProfit:
        return Alerts.ProfitSound;
    case sndLoss:
        return Alerts.LossSound;
    case sndMgnAlert1:
        return Alerts.MgnAlertSound1;
    case sndMgnAlert2:
        return Alerts.MgnAlertSound2;
    case sndNewApproval:
        return Alerts.NewApprovalSound;
    case kSoundCount:
        break;
    }
    return false;
}

} // namespace

int32_t ReplySideColour(char side)
{
    return side == 'B' || side == 'S' ? ReplyMsgHost->SideColour(side) : kColourBlack;
}

void PlayEventSound(TSoundIndex sound)
{
    if (SoundSwitchOn(sound))
        ReplyMsgHost->PlaySound(sound);
}

void QueueReplyPopup(std::string_view text, char side)
{
    ReplyMsgHost->QueueMessage(text, GetLangText(txt::Message), ReplySideColour(side), -1, 0);
}

void QueueGeneralMsgPopup(std::string_view text, int32_t messageNo)
{
    ReplyMsgHost->QueueMessage(text, GetLangText(txt::Message), kColourBlack, -1, messageNo);
}

void QueueServerTextPopup(const char* text)
{
    // This text is converted for the current language, so that language goes along with it instead
    // of the -1 passed with the texts built here.
    ReplyMsgHost->QueueMessage(ConvertServerText(text ? text : ""), GetLangText(txt::Message), kColourBlack,
                               CurrentLanguage(), 0);
}

// The account and validity lines are always there. Other lines depend on the order: number, price
// and quantity appear when not 0, the side only for 'B' or 'S', the code and reference when not
// empty.
std::string FormatOrderDetails(const char* account, const TAccOrder& order)
{
    std::string out;
    AppendAccount(out, account);
    // Stays 0 when the order has no code or the product is not found; ScaledQtyStr is given that 0
    // as it stands.
    double multiplier = 0;
    const TProduct* product = order.ProdCode[0] ? FindProduct(order.ProdCode) : nullptr;
    if (product) {
        multiplier = GetTradeClassMultiplier(*product);
        char base[4] = {};
        const std::string productCcy(product->Currency, strnlen(product->Currency, sizeof product->Currency));
        // The rate line needs an account currency that is known and differs from the product's: a
        // JPY product on an HKD account is labelled (JPY/HKD), and equal currencies show no line.
        if (GetAccountCcy(base) == 0 && base[0] != 0) {
            const std::string baseCcy(base, strnlen(base, sizeof base));
            if (baseCcy != productCcy) {
                double rate = 0;
                // A failed lookup does not drop the line; it prints 0.0000.
                if (GetCcyRate(baseCcy.c_str(), productCcy.c_str(), &rate, false) != 0)
                    rate = 0;
                Appendf(out, "%.100s(%.100s/%.100s): %.4f\n", GetLangText(txt::BalanceRefFxRate),
                        productCcy.c_str(), baseCcy.c_str(), rate);
            }
        }
    }
    out += '\n';
    if (order.OrderNo != 0)
        Appendf(out, "%.100s: %d\n", GetLangText(txt::ReplyOrderNo), order.OrderNo);
    if (order.BuySell == 'B' || order.BuySell == 'S')
        Appendf(out, "%.100s: %.100s\n", GetLangText(txt::Cmd), SideText(order.BuySell));
    // The name in the order wins over the product's, and strnlen caps either at 40 bytes, so a
    // name that fills its field is not read past that.
    const char* name = order.ProdName[0] ? order.ProdName : product ? product->ProductName : "";
    if (name[0])
        Appendf(out, "%s: %.*s\n", GetLangText(txt::NameLabel), static_cast<int>(strnlen(name, 40)), name);
    if (order.ProdCode[0])
        AppendLine(out, txt::ReplyId, Field16(order.ProdCode));
    if (order.Price != 0)
        AppendLine(out, txt::ReplyPrice,
                   FormatOrderPriceByType(order.Price, order.DecInPrice, order.OrderType));
    if (order.Qty != 0)
        AppendLine(out, txt::ReplyQty, ScaledQtyStr(order.Qty, multiplier));
    out += '\n';
    // CondType alone does not decide: an order with CondType 0 still gets the line when it has an
    // extended condition.
    if (order.CondType != 0 || HasExtendedCondition(order))
        AppendLine(out, txt::Condition, ConditionText(order));
    AppendLine(out, txt::ReplyValidity, ValidityText(order.ValidType, order.SpecTime, order.Flags));
    if (order.Ref[0])
        AppendLine(out, txt::ReplyRef, Field16(order.Ref));
    return out;
}

void ShowReplyOk(std::string_view typeText, std::string_view details, char side)
{
    if (Alerts.RequestDoneAlert) {
        std::string text;
        // A string_view need not end in a terminator, so both are copied into strings before %s
        // reads them. Details beyond 2000 bytes are cut.
        Appendf(text, "%.100s%.100s!\n\n%.2000s", std::string(typeText).c_str(),
                GetLangText(txt::HasBeenSent), std::string(details).c_str());
        QueueReplyPopup(text, side);
    }
    // Outside the switch above, so the sound plays even when the pop-up is off.
    PlayEventSound(sndAccepted);
}

void ShowServerError(std::string_view typeText, int32_t code, std::string_view serverText, char side)
{
    // The division truncates toward zero: -16000000 and -16009999 both give -1600, while -16010000
    // gives -1601 and -15999999 gives -1599.
    if (Alerts.RequestErrorAlert) {
        // Codes -16000000 to -16009999 are refusals the server made on its own.
        const TextId suffix = code / 10000 == -1600 ? txt::SentFromSystem : txt::ErrorSuffix;
        std::string text;
        Appendf(text, "%.100s%.100s %d:%.1000s!", std::string(typeText).c_str(), GetLangText(suffix), code,
                std::string(serverText).c_str());
        QueueReplyPopup(text, side);
    }
    PlayEventSound(sndError);
}

void ShowOrderReply(uint8_t requestType, const char* account, const TAccOrder& order, int32_t code,
                    const char* serverText)
{
    const char* server = serverText ? serverText : "";
    // Either sign is enough: status 19 or the flag bit.
    const bool needsApproval = order.Status == 19 || (order.Flags & kOrderFlagNeedsApproval) != 0;
    if (code != 0 && needsApproval && HasRight(Right::ApprovalRequeue)) {
        bool stop = false;
        // Ends quietly when the queue took the order or when the order to change is no longer
        // held. If AddReq refuses it, control falls through and the error shows as usual.
        if (RequeueForApproval(requestType, account, order, server, stop) || stop)
            return;
    }
    // Returning before ShowReplyOk suppresses the accepted sound along with the pop-up.
    if (code == 0 && SilentOnSuccess(requestType, order))
        return;
    if (code == 0)
        ShowReplyOk(RequestTypeText(requestType), FormatOrderDetails(account, order), order.BuySell);
    else
        ShowServerError(RequestTypeText(requestType), code, server, order.BuySell);
}

void ShowTradeReplyPopup(const char* account, const TAccOrder& order, bool ownAccount)
{
    const std::string user = ReplyMsgHost->CurrentUserId();
    // The check for an empty user matters: with nobody logged in, an order with an empty Initiator
    // would otherwise count as the user's own.
    const bool mine = !user.empty() && Field16(order.Initiator) == user;
    const bool ae = HasRight(Right::Administrator);
    std::string text;
    Appendf(text, "%.100s\n\n%.1000s", GetLangText(txt::DoneTrade),
            FormatOrderDetails(account, order).c_str());

    // Picks the switch that applies. For the own account only the own switch counts. For other
    // accounts the user must have the Administrator right, and then either the initiator switch on
    // an order they initiated or the AE switch is enough.
    const auto pick = [&](bool own, bool initiator, bool aeCopy) {
        return ownAccount ? own : ae && ((mine && initiator) || aeCopy);
    };
    if (pick(Alerts.TradeAlert, Alerts.InitiatorTradeAlert, Alerts.AETradeAlert))
        QueueReplyPopup(text, order.BuySell);
    // Saving the message has its own right and switches, so a trade can be saved without a pop-up
    // and the reverse.
    if (HasRight(Right::TradeMessage) &&
        pick(Alerts.TradeSaveMsg, Alerts.InitiatorTradeSaveMsg, Alerts.AETradeSaveMsg))
        AddTradeMessage(text);

    if (ownAccount) {
        if (Alerts.TradeSound)
            PlayTradeSound(order);
    } else if (ae) {
        // The initiator sound comes first; an initiated order whose initiator switch is off falls
        // back to the AE sound, so at most one of the two plays.
        if (mine && Alerts.InitiatorTradeSound)
            PlayEventSound(sndInitiatorTrade);
        else if (Alerts.AETradeSound)
            PlayEventSound(sndAETrade);
    }
}

// Chooses the sound by the order as it was sent, looked up by number, and not by the order passed
// in. Without a sent-order list nothing plays; an order missing from the list gets the plain trade
// sound.
void PlayTradeSound(const TAccOrder& order)
{
    if (!SentOrderList)
        return;
    int32_t orderNo = order.OrderNo;
    const int index = SentOrderList->Find(&orderNo);
    if (index < 0) {
        PlayEventSound(sndTrade);
        return;
    }
    const TAccOrder& sent = SentOrderList->At(index)->Order;
    const char condition = GetConditionType(sent);
    const bool bullBear = StartsWith(sent.Ref, "BB#");
    const bool callBack = StartsWith(sent.Ref, "CB#");
    // Condition 4 needs a "BB#" reference and condition 9 a "CB#" one to sound as profit. With no
    // condition, either prefix sounds as loss. A mixed pair, such as 4 with "CB#", stays a plain
    // trade.
    if ((condition == 4 && bullBear) || (condition == 9 && callBack))
        PlayEventSound(sndProfit);
    else if (condition == 0 && (bullBear || callBack))
        PlayEventSound(sndLoss);
    else
        PlayEventSound(sndTrade);
}

void ShowAmountReply(TextId typeTextId, const char* account, double amount, int32_t code,
                     const char* serverText)
{
    std::string details;
    AppendAccount(details, account);
    AppendAmount(details, txt::Amount, amount);
    ShowReply(typeTextId, details, code, serverText);
}

void ShowPswChangeReply(int32_t code, const char* serverText)
{
    ShowReply(txt::ChangePassword, "", code, serverText);
}

void ShowAccControlReply(const char* account, int32_t code, const char* serverText)
{
    std::string details;
    AppendAccount(details, account);
    ShowReply(txt::AccountControl, details, code, serverText);
}

// Goes over the legs twice: first for the accounts, then, after the lines both legs share, for
// codes and quantities. The arrays let one loop body serve both legs.
std::string FormatSpreadOrderDetails(const TSpreadOrder& order)
{
    const TextId legTexts[2] = {txt::ReplyLeg1, txt::ReplyLeg2};
    const char* accounts[2] = {order.leg1Account, order.leg2Account};
    const char* codes[2] = {order.leg1Code, order.leg2Code};
    const int32_t quantities[2] = {order.leg1Qty, order.leg2Qty};
    std::string out;
    for (int leg = 0; leg < 2; ++leg)
        Appendf(out, "%.100s%.100s: [%.100s]\n", GetLangText(legTexts[leg]), GetLangText(txt::ReplyAccount),
                accounts[leg]);
    out += '\n';
    // '0' shows as buy; any other value shows as sell.
    AppendLine(out, txt::Cmd, SideText(order.side == '0' ? 'B' : 'S'));
    if (order.priceDiff != 0)
        AppendAmount(out, txt::PriceDiff, order.priceDiff);
    if (order.orderFirst == 1 || order.orderFirst == 2)
        AppendLine(out, txt::OrderFirst,
                   GetLangText(order.orderFirst == 1 ? txt::Leg1First : txt::Leg2First));
    out += '\n';
    for (int leg = 0; leg < 2; ++leg) {
        // A leg without a code drops its quantity line too.
        if (!codes[leg][0])
            continue;
        Appendf(out, "%.100s%.100s: %.100s\n", GetLangText(legTexts[leg]), GetLangText(txt::ReplyId),
                codes[leg]);
        Appendf(out, "%.100s%.100s: %d\n", GetLangText(legTexts[leg]), GetLangText(txt::ReplyQty),
                quantities[leg]);
    }
    return out;
}

std::string ShowPriceAlertMessage(const TPriceAlert& alert, int32_t price)
{
    const TextId kindTexts[4] = {txt::ReplyLast, txt::ReplyBid, txt::ReplyAsk, txt::LQty};
    // The range check guards the array index; a kind of 4 or more leaves the label before the
    // colon empty.
    const char* kind = alert.priceKind < 4 ? GetLangText(kindTexts[alert.priceKind]) : "";
    const char* code = alert.productCode;
    std::string text;
    AppendLine(text, txt::ReplyId, code);
    // Adds a pair of lines, the current price and then the level it reached, so an alert that
    // reaches both levels lists the price twice.
    const auto level = [&](int32_t levelPrice, TextId textId) {
        Appendf(text, "%.100s: %.100s\n", kind, FormatPriceForProduct(price, code).c_str());
        Appendf(text, "%.100s: %.100s\n", GetLangText(textId),
                FormatPriceForProduct(levelPrice, code).c_str());
    };
    // The two levels are tested independently, and a level of 0 is skipped. With upper 20100 and
    // lower 19000, a price of 20150 adds only the upper pair.
    if (alert.upper != 0 && price >= alert.upper)
        level(alert.upper, txt::AboveOrEqual);
    if (alert.lower != 0 && price <= alert.lower)
        level(alert.lower, txt::BelowOrEqual);
    PlayEventSound(sndConfirm);
    ReplyMsgHost->QueueMessage(text, GetLangText(txt::Message), kColourBlack, -1, 0);
    return text;
}

void ShowTradeActionReply(uint8_t type, const char* account, const TAccOrder& order, int64_t tradeNo,
                          int32_t code, const char* serverText)
{
    TextId typeText = txt::NoText;
    // An unknown type returns before any text is built, so it causes neither a pop-up nor a sound.
    switch (type) {
    case 21:
        typeText = txt::AddTrade;
        break;
    case 22:
        typeText = txt::ChangeTrade;
        break;
    case 23:
        typeText = txt::RejectTrade;
        break;
    case 24:
        typeText = txt::ReallocateTrade;
        break;
    default:
        return;
    }
    // The server answers a reallocation it passes on to the other side with this code.
    if (type == 24 && code == -90009039)
        return;
    std::string details = FormatOrderDetails(account, order);
    Appendf(details, "%.100s: %lld\n", GetLangText(txt::ReplyTradeNo), static_cast<long long>(tradeNo));
    ShowReply(typeText, details, code, serverText);
}

void ShowReallocTradeReply(const char* account, const TAccOrder& order, int64_t tradeNo, const char* target,
                           int32_t code, const char* serverText)
{
    std::string details = FormatOrderDetails(account, order);
    Appendf(details, "%.100s: %lld\n", GetLangText(txt::ReplyTradeNo), static_cast<long long>(tradeNo));
    // A null target shows as empty brackets.
    Appendf(details, "%.100s: [%.100s]\n", GetLangText(txt::ReallocateTo), target ? target : "");
    ShowReply(txt::ReallocateTrade, details, code, serverText);
}

void ShowPosChangeReply(const char* account, char side, int32_t code, const char* serverText)
{
    std::string details;
    AppendAccount(details, account);
    AppendLine(details, txt::Cmd, GetLangText(side == 'B' ? txt::In : txt::Out));
    // The side is passed on so that the pop-up takes that side's colour.
    ShowReplyAs(GetLangText(txt::StockCommodityInOut), details, code, serverText, side);
}

void ShowCashChangeReply(const char* account, const TCashChange& change, int32_t code, const char* serverText)
{
    std::string details;
    AppendAccount(details, account);
    AppendLine(details, txt::Cmd, GetLangText(change.side == 'B' ? txt::CashIn : txt::CashOut));
    AppendLine(details, txt::Currency, std::string(change.currency, strnlen(change.currency, 4)));
    // The amount belonging to the kind shows even when it is 0; the others show only when not 0.
    // Kind 2 with 1500 unpresented and the rest 0 gives the single line for 1500.00.
    if (change.kind == 1 || change.amount != 0)
        AppendAmount(details, txt::Amount, change.amount);
    if (change.kind == 2 || change.unpresented != 0)
        AppendAmount(details, txt::ReplyUnpresented, change.unpresented);
    if (change.kind == 4 || change.withdrawal != 0)
        AppendAmount(details, txt::ClientWithdrawal, change.withdrawal);
    ShowReplyAs(GetLangText(txt::CashInOut), details, code, serverText, change.side);
}

void ShowApprovalActionReply(uint8_t requestType, char kind, const char* account, const TAccOrder& order,
                             const TCashChange& cash, int32_t code, const char* serverText)
{
    std::string details;
    // A kind other than 'O', 'C' or 'U' leaves the details empty, but the reply itself still
    // shows.
    if (kind == 'O') {
        details = FormatOrderDetails(account, order);
    } else if (kind == 'C' || kind == 'U') {
        AppendAccount(details, account);
        // 'U' is tested before the side, so an unpresented cheque is never labelled cash in or
        // out.
        AppendLine(details, txt::Cmd,
                   GetLangText(kind == 'U'        ? txt::UnpresentedCheque
                               : cash.side == 'B' ? txt::CashIn
                                                  : txt::CashOut));
        AppendLine(details, txt::Currency, std::string(cash.currency, strnlen(cash.currency, 4)));
        AppendAmount(details, txt::Amount, cash.amount);
    }
    ShowReplyAs(RequestTypeText(requestType), details, code, serverText, 0);
}
