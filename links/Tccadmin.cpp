// The trade server's replies to administrative requests: account control,
// cash and position changes, trade actions and reallocations, approval
// actions, admin messages, the limit changes, data loads, the language change and
// target positions (with the target-position updates the server pushes later). Every reply carries its return
// code (32) and result text (42).
#include <array>
#include <cstring>

#include "core/Commonio.h"
#include "core/Msgdata.h"
#include "core/Textids.h"
#include "core/Wiretags.h"
#include "links/Clientacc.h"
#include "links/Dealorderdata.h"
#include "links/Replymsg.h"
#include "links/Tccfields.h"
#include "links/Tcclink.h"
#include "links/Tccroutes.h"

namespace {

// Handlers here decode one reply body into local variables and pass the result to a display
// function, a hook on the link or the log. The route table at the end binds each handler to a
// message class and id, and the dispatcher calls it with the link and the body. Most handlers
// start with a TAdminResult, whose code of 0 is read as success by the checks below. Where a
// reply's account is not read, the current account in ClientAcc is shown instead, so those
// messages depend on the account selected when the reply arrives. Nothing is kept between two
// messages.
struct TAdminResult {
    int32_t code = 0;
    char text[1001];

    explicit TAdminResult(const TMsgData& body)
    {
        body.GetInt32(tag::ReturnCode, &code);
        qm::tcc::GetText(body, tag::ResultText, text);
    }
};

// The current account as a terminated text.
struct TCurrentAccount {
    // One byte longer than a 16-character account number and zero-filled, so a number that uses
    // all 16 characters still ends in a zero after the copy.
    char text[17] = {};
    TCurrentAccount() { std::memcpy(text, ClientAcc.AccNo, sizeof ClientAcc.AccNo); }
};

// Shared by the four limit handlers below, which differ only in the title and in the tag holding
// the new value. The body's account is not read, so the message names the current one.
void ShowLimitReply(TextId typeTextId, uint16_t valueTag, const TMsgData& body)
{
    const TAdminResult result(body);
    double value = 0;
    body.GetDouble(valueTag, &value);
    // The temporary account text lives until this call returns; ShowAmountReply gets a pointer
    // that is valid only during the call.
    ShowAmountReply(typeTextId, TCurrentAccount().text, value, result.code, result.text);
}

} // namespace

namespace {

void TccCreditLimitReply(TTccLink& /*link*/, const TMsgData& body)
{
    ShowLimitReply(txt::ChangeCreditGranted, tag::CreditGranted, body);
}

void TccMaxMarginReply(TTccLink& /*link*/, const TMsgData& body)
{
    ShowLimitReply(txt::ChangeMaxMargin, tag::MaxMargin, body);
}

void TccMaxLoanReply(TTccLink& /*link*/, const TMsgData& body)
{
    ShowLimitReply(txt::ChangeMaxLoanLimit, tag::MaxLoanLimit, body);
}

void TccTradingLimitReply(TTccLink& /*link*/, const TMsgData& body)
{
    ShowLimitReply(txt::ChangeTradingLimit, tag::TradingLimit, body);
}

// Unlike the limit replies, this one takes the account from the body. The outcome is reported
// twice: in full through ShowAccControlReply, then as a short line in the status text.
void TccAccControlReply(TTccLink& /*link*/, const TMsgData& body)
{
    const TAdminResult result(body);
    char account[17];
    qm::tcc::GetText(body, tag::Account, account);
    ShowAccControlReply(account, result.code, result.text);
    if (result.code != 0)
        ShowStatusText("Acc Control Error %d:%s!", result.code, result.text);
    else
        ShowStatusText("Acc Control OK!");
}

// A cash or position change the server accepted changes the account's
// figures, so its info record is redrawn by every viewer.
void MarkCurrentAccountChanged(int32_t code)
{
    // A refused change (any code but 0) leaves the figures as they were, so nothing is marked. The
    // list pointer is tested first because it may be null.
    if (code == 0 && ClientAcc.AccInfoList)
        ClientAcc.AccInfoList->MarkUpdated(0);
}

void TccCashChangeReply(TTccLink& /*link*/, const TMsgData& body)
{
    const TAdminResult result(body);
    // Zero-initialised, so a currency or amount that is not filled in below shows as empty or 0
    // rather than as stray memory.
    TCashChange change{};
    uint8_t side = 0;
    uint8_t kind = 0;
    body.GetUInt8(tag::BuySell, &side);
    body.GetUInt8(tag::CashKind, &kind);
    // The side travels as a byte holding a letter, such as 'B', and is turned back into a
    // character here; the kind stays a number.
    change.side = static_cast<char>(side);
    change.kind = kind;
    qm::tcc::GetFixed(body, tag::Currency, change.currency);
    body.GetDouble(tag::Amount, &change.amount);
    body.GetDouble(tag::Unpresented, &change.unpresented);
    body.GetDouble(tag::WithdrawalReq, &change.withdrawal);
    // Marked before the message is shown, and only for code 0. TccPosChangeReply keeps the same
    // order.
    MarkCurrentAccountChanged(result.code);
    // The reply names no account: the change was made on the current one.
    ShowCashChangeReply(TCurrentAccount().text, change, result.code, result.text);
}

void TccPosChangeReply(TTccLink& /*link*/, const TMsgData& body)
{
    const TAdminResult result(body);
    // The message shows the direction only; the product, amount, quantity
    // and decimals the reply echoes are not read.
    uint8_t side = 0;
    body.GetUInt8(tag::BuySell, &side);
    MarkCurrentAccountChanged(result.code);
    ShowPosChangeReply(TCurrentAccount().text, static_cast<char>(side), result.code, result.text);
}

// One reply serves both order and cash approvals, so the body is decoded into an order and a cash
// record alike. Both are passed on together with the kind, whichever it is.
void TccApprovalActionReply(TTccLink& /*link*/, const TMsgData& body)
{
    const TAdminResult result(body);
    uint8_t action = 0;
    uint8_t kind = 0;
    char account[17];
    TAccOrder order{};
    body.GetUInt8(tag::Action, &action);
    body.GetUInt8(tag::ApprovalKind, &kind);
    qm::tcc::GetText(body, tag::Account, account);
    // Must run before the cash record is filled, since its side and currency are copied out of
    // this order.
    TTccLink::GetOrderFields(body, order);
    // A cash request travels in the order record: its product code holds
    // the currency and its side is 'B' for money in.
    TCashChange cash{};
    cash.side = order.BuySell;
    // Copies as many bytes as the currency field holds, so that field must not be longer than
    // ProdCode. For a USD deposit, ProdCode "USD" becomes the currency and BuySell 'B' the side.
    std::memcpy(cash.currency, order.ProdCode, sizeof cash.currency);
    body.GetDouble(tag::Amount, &cash.amount);
    ShowApprovalActionReply(action, static_cast<char>(kind), account, order, cash, result.code, result.text);
}

void TccAdminMsgReply(TTccLink& link, const TMsgData& body)
{
    const TAdminResult result(body);
    // The hook is empty until a window sets it, and calling an empty std::function throws, hence
    // the test. The password and challenge handlers below do the same.
    if (link.Data().adminMsgReply)
        link.Data().adminMsgReply(result.code, result.text);
}

void TccTradeActionReply(TTccLink& /*link*/, const TMsgData& body)
{
    const TAdminResult result(body);
    char account[17];
    qm::tcc::GetText(body, tag::Account, account);
    uint8_t action = 0;
    body.GetUInt8(tag::Action, &action);
    // Only the fields read below are filled; the rest of the order stays zero, so the display must
    // not count on, say, a status or a traded quantity.
    TAccOrder order{};
    qm::tcc::GetFixed(body, tag::ProdCode, order.ProdCode);
    qm::tcc::GetFixed(body, tag::Ref2, order.Ref2);
    int8_t side = 0;
    int8_t orderType = 0;
    body.GetInt8(tag::BuySell, &side);
    body.GetInt8(tag::OrderType, &orderType);
    order.BuySell = static_cast<char>(side);
    // The byte is read as signed and cast back to the unsigned field: a type of 200 would read as
    // -56 and become 200 again.
    order.OrderType = static_cast<uint8_t>(orderType);
    body.GetInt32(tag::Qty, &order.Qty);
    body.GetInt32(tag::Price, &order.Price);
    body.GetInt64(tag::ExtOrderNo, &order.ExtOrderNo);
    int64_t tradeNo = 0;
    body.GetInt64(tag::TradeNo, &tradeNo);
    ShowTradeActionReply(action, account, order, tradeNo, result.code, result.text);
}

// Two accounts are involved: the one the trade is taken from the Account tag, and the target from
// SecondAccount. They are passed on in different positions, the source first and the target after
// the trade number.
void TccReallocTradeReply(TTccLink& /*link*/, const TMsgData& body)
{
    const TAdminResult result(body);
    char account[17];
    char target[17];
    qm::tcc::GetText(body, tag::Account, account);
    qm::tcc::GetText(body, tag::SecondAccount, target);
    TAccOrder order{};
    qm::tcc::GetFixed(body, tag::ProdCode, order.ProdCode);
    qm::tcc::GetFixed(body, tag::Ref, order.Ref);
    qm::tcc::GetFixed(body, tag::Code548, order.Code548);
    int8_t side = 0;
    body.GetInt8(tag::BuySell, &side);
    order.BuySell = static_cast<char>(side);
    body.GetInt32(tag::Qty, &order.Qty);
    body.GetInt32(tag::Price, &order.Price);
    body.GetInt64(tag::ExtOrderNo, &order.ExtOrderNo);
    body.GetInt32(tag::OrderNo, &order.OrderNo);
    int64_t tradeNo = 0;
    body.GetInt64(tag::TradeNo, &tradeNo);
    ShowReallocTradeReply(account, order, tradeNo, target, result.code, result.text);
}

// Matches the reply to a deal by account and order number together, so both have to be read before
// the status is set.
void TccDealOrderReply(TTccLink& /*link*/, const TMsgData& body)
{
    const TAdminResult result(body);
    char account[17];
    int32_t orderNo = 0;
    qm::tcc::GetText(body, tag::Account, account);
    body.GetInt32(tag::OrderNo, &orderNo);
    SetDealOrderStatus(account, orderNo, result.code, result.text); // an unknown deal changes nothing
}

void TccLoadDataReply(TTccLink& /*link*/, const TMsgData& body)
{
    const TAdminResult result(body);
    char account[17];
    int32_t mask = 0;
    qm::tcc::GetText(body, tag::Account, account);
    body.GetInt32(tag::LoadMask, &mask);
    // The log line is the only effect of this reply. The precision in %.16s caps the account at 16
    // characters.
    WriteLog("Load Data Reply: acc:%.16s, mask:%d, return:%d", account, mask, result.code);
}

void TccLoadAEDataReply(TTccLink& /*link*/, const TMsgData& body)
{
    const TAdminResult result(body);
    char account[17];
    char aeId[17];
    int32_t mask = 0;
    qm::tcc::GetText(body, tag::Account, account);
    qm::tcc::GetText(body, tag::AeId, aeId);
    body.GetInt32(tag::LoadMask, &mask);
    WriteLog("Load AE Data Reply: acc:%.16s, ae:%.16s, mask:%d, return:%d", account, aeId, mask, result.code);
}

// Reads the code alone, without a TAdminResult, because the result text is not used. A successful
// change leaves no trace in the log.
void TccChangeLangReply(TTccLink& /*link*/, const TMsgData& body)
{
    int32_t code = 0;
    body.GetInt32(tag::ReturnCode, &code);
    if (code != 0)
        WriteLog("RecvChangeLangReply ret_code:%d", code);
}

// The close-position module's target-position messages are only logged:
// the reply (3214) and the later updates (3217, which add the state 633).
void LogTargetPos(const TMsgData& body, bool update)
{
    int32_t requestNo = 0;
    int32_t code = 0;
    // Read for both messages but printed only for an update; the reply's line leaves it out.
    uint8_t state = 0;
    char account[17];
    char product[17];
    char text[1001];
    body.GetLong(tag::RequestNo, &requestNo);
    qm::tcc::GetText(body, tag::Account, account);
    qm::tcc::GetText(body, tag::ProdCode, product);
    body.GetUInt8(tag::RequestState, &state);
    body.GetLong(tag::ReturnCode, &code);
    qm::tcc::GetText(body, tag::ResultText, text);
    // Each %.*s takes two arguments, the precision 16 and then the pointer, so they must stay in
    // pairs when a field is added.
    if (update)
        WriteLog("Recv TargetPos Update: Req#%d %.*s: %.*s State:%d Return %d %s", requestNo, 16, account, 16,
                 product, state, code, text);
    else
        WriteLog("Recv TargetPos Reply: Req#%d %.*s: %.*s Return %d %s", requestNo, 16, account, 16, product,
                 code, text);
}

void TccTargetPosReply(TTccLink& /*link*/, const TMsgData& body)
{
    LogTargetPos(body, false);
}

void TccTargetPosUpdate(TTccLink& /*link*/, const TMsgData& body)
{
    LogTargetPos(body, true);
}

// Gives a known message a route without acting on it, which also makes its key appear in
// TTccLink::Routes().
void TccNoEffectReply(TTccLink& /*link*/, const TMsgData& /*body*/) {}

void TccPswChangeReply(TTccLink& link, const TMsgData& body)
{
    const TAdminResult result(body);
    char userId[17];
    qm::tcc::GetText(body, tag::UserId, userId);
    if (link.Data().pswChangeReply)
        link.Data().pswChangeReply(userId, result.code, result.text);
}

// kMsgChallenge has two routes: the request class goes to TccNoEffectReply and the reply class
// comes here. No code or text is read; the arrival itself is the news.
void TccChallengeAnswerReply(TTccLink& link, const TMsgData& /*body*/)
{
    if (link.Data().challengeAnswerReply)
        link.Data().challengeAnswerReply();
}

// The request number is handed on so that the receiver can tell which challenge the result belongs
// to.
void TccChallengeResult(TTccLink& link, const TMsgData& body)
{
    const TAdminResult result(body);
    int32_t requestNo = 0;
    body.GetInt32(tag::RequestNo, &requestNo);
    if (link.Data().challengeResult)
        link.Data().challengeResult(requestNo, result.code, result.text);
}

// Pushes, then replies, in id order.
constexpr std::array kAdminRoutes{
    TTccRoute{kMsgClassRequest, kMsgChallenge, TccNoEffectReply},
    TTccRoute{kMsgClassRequest, kMsgTargetPosUpdate, TccTargetPosUpdate},
    TTccRoute{kMsgClassReply, kMsgCashChange, TccCashChangeReply},
    TTccRoute{kMsgClassReply, kMsgAccControl, TccAccControlReply},
    TTccRoute{kMsgClassReply, kMsgCreditLimit, TccCreditLimitReply},
    TTccRoute{kMsgClassReply, kMsgMaxMargin, TccMaxMarginReply},
    TTccRoute{kMsgClassReply, kMsgTradeAction, TccTradeActionReply},
    TTccRoute{kMsgClassReply, kMsgMaxLoan, TccMaxLoanReply},
    TTccRoute{kMsgClassReply, kMsgDealOrderReply, TccDealOrderReply},
    TTccRoute{kMsgClassReply, kMsgAdminMsg, TccAdminMsgReply},
    TTccRoute{kMsgClassReply, kMsgTradeConfMark, TccNoEffectReply},
    TTccRoute{kMsgClassReply, kMsgApprovalAction, TccApprovalActionReply},
    TTccRoute{kMsgClassReply, kMsgTradingLimit, TccTradingLimitReply},
    TTccRoute{kMsgClassReply, kMsgPasswordChange, TccPswChangeReply},
    TTccRoute{kMsgClassReply, kMsgPosChange, TccPosChangeReply},
    TTccRoute{kMsgClassReply, kMsgReallocTrade, TccReallocTradeReply},
    TTccRoute{kMsgClassReply, kMsgLoadDataReply, TccLoadDataReply},
    TTccRoute{kMsgClassReply, kMsgLoadData, TccLoadAEDataReply},
    TTccRoute{kMsgClassReply, kMsgLoadAEOrder, TccNoEffectReply},
    TTccRoute{kMsgClassReply, kMsgUserCtrl, TccNoEffectReply},
    TTccRoute{kMsgClassReply, kMsgChallenge, TccChallengeAnswerReply},
    TTccRoute{kMsgClassReply, kMsgChangeLanguage, TccChangeLangReply},
    TTccRoute{kMsgClassReply, kMsgChallengeResult, TccChallengeResult},
    TTccRoute{kMsgClassReply, kMsgTargetPos, TccTargetPosReply},
};
// Checked at compile time: a route added out of order stops the build, so a new entry has to go in
// at its sorted place.
static_assert(qm::IsSortedRoutes<TTccRoute>(kAdminRoutes));

} // namespace

// The span points into a constant array with static lifetime, so the caller may keep it. The
// dispatcher adds it to its table when that table is first used.
std::span<const TTccRoute> TccAdminRoutes()
{
    return kAdminRoutes;
}
