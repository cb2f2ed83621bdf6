// The trade server's dealer and AE administration: account and market
// control, cash, positions and limits, trade actions and reallocations,
// approvals, admin messages, trade confirmation marks, AE order data, data
// loads and the account query. Each is allowed for a dealer (right bit 2)
// on the accounts the data file gives him, and answered as the terminal
// reads the reply; a push for an account goes to every session that has it
// open.
#include <algorithm>
#include <cmath>

#include "core/Clock.h"
#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "sim/Simdealer.h"
#include "sim/Simservice.h"
#include "sim/Simtrade.h"

namespace qm::sim {

namespace {

constexpr uint16_t kCashChangeReply = 3123;
constexpr uint16_t kAccControlPush = 3129;
constexpr uint16_t kAccControlReply = 3130;
constexpr uint16_t kTradeConfMarkReply = 3142;
constexpr uint16_t kAccInfoUpdate = 3116;
constexpr uint16_t kLoadDataReply = 3189;
constexpr uint16_t kLoadAEDataEnd = 3190;
constexpr uint16_t kLoadAEOrderReply = 3193;
// The answer to an allocation whose trade the reallocation already moved.
constexpr int32_t kSimPassedOn = -90009039;
constexpr int32_t kSimUnknownUser = -1108;
constexpr uint16_t kAETrade = 3166;
constexpr uint16_t kDealOrderList = 3138;

// An order of an AE's client (3147): 30 the AE, 2 action (1 insert, 2
// update, 3 delete), 3 account, the whole order with its open quantity.
// The terminal acknowledges it (3147, class 3: 3 fixed 16, 77 int32).
SimFrame AEOrderFrame(const std::string& user, uint8_t action, const std::string& account,
                      const SimOrder& order)
{
    // The dealer's id is part of the body, so two dealers who serve the same account each need a
    // frame of their own.
    Body body;
    body.Text(tag::UserId, user).UInt8(tag::Action, action).Text(tag::Account, account);
    WriteOrder(body, order, OpenQty(order));
    return body.Push(kSimAEOrder);
}

// One order of the dealers' list of orders dealt by hand: action 1 adds, 2
// replaces, 3 deletes; the marks frame a whole list.
SimFrame DealOrderListFrame(uint8_t action, bool begin, bool end, const std::string& account,
                            const SimOrder& order)
{
    // The quantity written with the order is the open one, as in the AE frame. A single change
    // carries neither mark; only an answer to the list query sets them.
    Body body;
    body.UInt8(tag::Action, action)
        .UInt8(tag::Begin, begin ? 1 : 0)
        .UInt8(tag::End, end ? 1 : 0)
        .Text(tag::Account, account);
    WriteOrder(body, order, OpenQty(order));
    return body.Push(kDealOrderList);
}

} // namespace

// Puts a refusal into words for requests whose reply shows the dealer nothing. "Market control",
// -1107 and "Not allowed" give "Market control refused: Error -1107 - Not allowed".
SimFrame SimTradeLogic::RefusalMessage(const std::string& what, int32_t code, const std::string& text)
{
    return GeneralMessagePush(0, static_cast<int32_t>(qm::NowSeconds()), 0,
                              what + " refused: Error " + std::to_string(code) + " - " + text);
}

// Keeps the refusal held here and the one in accounts_ the same, so change it only through this
// method. The text is moved into the member first, which is why the member and not the parameter
// is passed on.
void SimTradeLogic::SetDealerRefusal(int32_t code, std::string text)
{
    dealerRefusal_ = {code, std::move(text)};
    accounts_.SetDealerRefusal(dealerRefusal_);
}

// Checks in the order most handlers here follow: the shape of the request, a refusal set for
// dealers, the dealer's claim on the account, and only then the change. A request stopped at any
// step leaves the control level as it was.
void SimTradeLogic::OnAccControl(Call& call)
{
    std::string account;
    int8_t value = 0;
    int8_t level = 0;
    // The level must lie in 0 to 4 before it is narrowed to an unsigned byte, where -1 would turn
    // into 255. AccessLevel must be readable too, though only CtrlLevel is stored.
    if (!HasWidth(call.body, tag::Account, 16) || !GetText(call.body, tag::Account, 16, account) ||
        call.body.GetInt8(tag::AccessLevel, &value) != 0 || call.body.GetInt8(tag::CtrlLevel, &level) != 0 ||
        level < 0 || level > 4) {
        call.record.refusal = "malformed account control";
        call.out.push_back(Refusal(kAccControlReply, kSimMalformed, "Malformed account control"));
        return;
    }
    // RefusedAsDealer takes a function that builds the reply, because each message type echoes
    // different fields around the code and text. When it returns true the request is finished and
    // the handler must stop.
    if (RefusedAsDealer(call, [&account](int32_t code, const std::string& text) {
            return Body()
                .Text(tag::Account, account)
                .Int32(tag::ReturnCode, code)
                .Text(tag::ResultText, text)
                .Frame(kAccControlReply);
        }))
        return;
    const SimAccount* found = DealerAccount(*call.session, account);
    if (!found) {
        call.record.refusal = "account control not allowed";
        call.out.push_back(Body()
                               .Text(tag::Account, account)
                               .Int32(tag::ReturnCode, kSimNotADealer)
                               .Text(tag::ResultText, "Not allowed")
                               .Frame(kAccControlReply));
        return;
    }
    // The stored level is what OnAccControlQuery later reports. The account goes by its id from
    // the data here, not by the text received.
    accounts_.SetControlLevel(found->id, static_cast<uint8_t>(level));
    call.out.push_back(Body()
                           .Text(tag::Account, found->id)
                           .Int32(tag::ReturnCode, 0)
                           .Text(tag::ResultText, "OK")
                           .Frame(kAccControlReply));
}

// Decides whether a dealer may act on an account. Null covers an unknown user, a session without
// dealer rights, an unknown account and an account not in his list, so a caller cannot tell these
// apart and answers them alike.
const SimAccount* SimTradeLogic::DealerAccount(const Session& session, const std::string& account) const
{
    const SimUser* user = data_.FindUser(session.user);
    const SimAccount* found = data_.FindAccount(account);
    // The null tests must stay ahead of the search, which reads both user and found.
    if (!user || !IsDealerSession(session) || !found ||
        std::find(user->accounts.begin(), user->accounts.end(), found->id) == user->accounts.end())
        return nullptr;
    return found;
}

// Handles the four dealer actions in one pass: each branch sets a code and a text and may fill
// pushes, and the common end sends the pushes and one reply. A branch that finds no trade leaves
// the code at 0 and the text empty.
void SimTradeLogic::OnDealerTradeAction(Call& call)
{
    SimTradeAction t;
    if (!ParseTradeAction(call.body, t)) {
        call.record.refusal = "malformed trade action";
        call.out.push_back(Refusal(kSimTradeAction, kSimMalformed, "Malformed trade action"));
        return;
    }
    // From here the request is parsed, so each refusal can echo its fields through
    // TradeActionReply. The malformed case above has no such fields and uses the plain Refusal.
    if (RefusedAsDealer(
            call, [&t](int32_t code, const std::string& text) { return TradeActionReply(t, code, text); }))
        return;
    const SimAccount* account = DealerAccount(*call.session, t.account);
    if (!account) {
        call.record.refusal = "trade action not allowed";
        call.out.push_back(TradeActionReply(t, kSimNotADealer, "Not allowed"));
        return;
    }
    std::vector<SimFrame> pushes;
    int32_t code = 0;
    std::string text;
    switch (t.action) {
    case kSimAddTrade:
        // Both checks come before booking, so a refused add leaves no order, trade or position
        // behind. Quantity 0 or price 0 is refused just as a negative one is.
        if (!data_.products.count(t.product)) {
            code = kSimUnknownProduct;
            text = "Unknown product";
        } else if (t.qty <= 0 || t.price <= 0) {
            code = kSimBadQuantity;
            text = "Invalid quantity or price";
        } else {
            SimOrder order;
            order.product = t.product;
            order.side = t.side;
            order.qty = t.qty;
            order.price = t.price;
            order.orderType = t.orderType;
            order.ref2 = t.attributes;
            order.initiator = call.session->user;
            // Replaces the trade number of the request with the one the books gave. A request sent
            // with 0 is thus answered from a t that holds, say, 5000001, the number needed for a
            // later change, delete or move.
            t.tradeNo = accounts_.AddTrade(account->id, order, qm::NowSeconds(), pushes);
            text = "Trade added";
        }
        break;
    case kSimChangeTrade:
        // ChangeTrade returns false when it changed nothing. The empty text then leads to "Trade
        // not found" after the switch, and DeleteTrade below works the same way.
        text = accounts_.ChangeTrade(account->id, t.tradeNo, t.attributes, pushes) ? "Trade changed" : "";
        break;
    case kSimDeleteTrade:
        text = accounts_.DeleteTrade(account->id, t.tradeNo, pushes) ? "Trade deleted" : "";
        break;
    case kSimAllocateTrade:
        // Books nothing, as the reallocation has already moved the trade; it only checks that the
        // trade is live in the account now named. The answer is then the nonzero kSimPassedOn, and
        // a caller must not take it for a failed move.
        if (accounts_.LiveTrade(account->id, t.tradeNo)) {
            code = kSimPassedOn;
            text = "Reallocation passed on";
        }
        break;
    default:
        code = kSimUnsupportedRequest;
        text = "Unsupported trade action";
        break;
    }
    // Catches the branches that ended without a result. A branch that set its own code keeps it,
    // so a new action must set either a code or a text, or it is answered as a missing trade.
    if (code == 0 && text.empty()) {
        code = kSimUnknownOrder;
        text = "Trade not found";
    }
    // The pushes go out before the reply, so the account already shows the new state when the
    // reply arrives. The tests rely on the reply being last.
    ToAccount(account->id, call.connection, pushes, call.out, call.others);
    call.out.push_back(TradeActionReply(t, code, text));
}

// Moves a trade between two accounts that must both belong to the dealer, as source and target
// each pass through DealerAccount.
void SimTradeLogic::OnReallocTrade(Call& call)
{
    SimRealloc r;
    if (!ParseRealloc(call.body, r)) {
        call.record.refusal = "malformed reallocation";
        call.out.push_back(Refusal(kSimReallocTrade, kSimMalformed, "Malformed reallocation"));
        return;
    }
    if (RefusedAsDealer(call,
                        [&r](int32_t code, const std::string& text) { return ReallocReply(r, code, text); }))
        return;
    const SimAccount* account = DealerAccount(*call.session, r.account);
    if (!account) {
        call.record.refusal = "reallocation not allowed";
        call.out.push_back(ReallocReply(r, kSimNotADealer, "Not allowed"));
        return;
    }
    const SimAccount* target = DealerAccount(*call.session, r.target);
    // An empty, unknown or foreign target and the source account itself all get the same answer.
    // Stopping the last case here keeps MoveTrade from taking a trade out of a book and putting it
    // back into the same one.
    if (!target || target->id == account->id) {
        call.out.push_back(ReallocReply(r, kSimUnknownAccount, "Target account not found"));
        return;
    }
    // Two lists are needed because different sessions may have the two accounts open. Each list is
    // sent under its own account, so a dealer with only the source open does not get the target's
    // pushes.
    std::vector<SimFrame> pushes;
    std::vector<SimFrame> targetPushes;
    // On false the handler returns before anything is pushed, so no session hears of a move that
    // did not happen. A second move of the same trade ends here.
    if (!accounts_.MoveTrade(account->id, r.tradeNo, target->id, qm::NowSeconds(), pushes, targetPushes)) {
        call.out.push_back(ReallocReply(r, kSimUnknownOrder, "Trade not found"));
        return;
    }
    ToAccount(account->id, call.connection, pushes, call.out, call.others);
    ToAccount(target->id, call.connection, targetPushes, call.out, call.others);
    call.out.push_back(ReallocReply(r, 0, "Trade reallocated"));
}

// Answers a cash change and, for one kind only, books it. The reply echoes the whole request,
// whether it is granted or refused.
void SimTradeLogic::OnCashChange(Call& call)
{
    std::string account;
    std::string currency;
    int8_t side = 0;
    int8_t kind = 0;
    double cash = 0, unpresented = 0, withdrawal = 0;
    if (!HasWidth(call.body, tag::Account, 16) || !GetText(call.body, tag::Account, 16, account) ||
        !GetText(call.body, tag::Currency, 4, currency) || call.body.GetInt8(tag::BuySell, &side) != 0 ||
        call.body.GetInt8(tag::CashKind, &kind) != 0 || call.body.GetDouble(tag::Amount, &cash) != 0 ||
        call.body.GetDouble(tag::Unpresented, &unpresented) != 0 ||
        call.body.GetDouble(tag::WithdrawalReq, &withdrawal) != 0) {
        call.record.refusal = "malformed cash change";
        call.out.push_back(Refusal(kCashChangeReply, kSimMalformed, "Malformed cash change"));
        return;
    }
    // Built before the checks that follow, since each answer from here on is made from it.
    const SimCashChange change{static_cast<char>(side),   currency, cash, unpresented, withdrawal,
                               static_cast<uint8_t>(kind)};
    if (RefusedAsDealer(call, [&change](int32_t code, const std::string& text) {
            return CashChangeReply(change, code, text);
        }))
        return;
    const SimAccount* found = DealerAccount(*call.session, account);
    // A side other than B or S shares the code and text of a foreign account, so the reply alone
    // does not tell which it was.
    if (!found || (side != 'B' && side != 'S')) {
        call.record.refusal = "cash change not allowed";
        call.out.push_back(CashChangeReply(change, kSimNotADealer, "Not allowed"));
        return;
    }
    // The reply goes first here and the pushes follow, unlike in the trade actions.
    call.out.push_back(CashChangeReply(change, 0, "Cash change OK"));
    // Only kind 1 with a nonzero amount reaches the books. Any other kind is answered with OK, and
    // the balance stays as it is.
    if (kind == 1 && cash != 0) {
        std::vector<SimFrame> pushes;
        // The side becomes the sign: B with 500 adds 500, S with 500 takes 500 off.
        accounts_.ChangeCash(found->id, currency, side == 'B' ? cash : -cash, pushes);
        ToAccount(found->id, call.connection, pushes, call.out, call.others);
    }
}

// A refused query sends nothing back; the reason goes only into the call's record.
void SimTradeLogic::OnAccControlQuery(Call& call)
{
    std::string account;
    if (!HasWidth(call.body, tag::Account, 16) || !GetText(call.body, tag::Account, 16, account)) {
        call.record.refusal = "malformed account control query";
        return;
    }
    const SimAccount* found = DealerAccount(*call.session, account);
    if (!found) {
        call.record.refusal = "account control query not allowed";
        return;
    }
    // Logged in: another session than the asking one has the account open.
    uint8_t loggedIn = 0;
    // sessions_ is keyed by connection, which lets the asking session be left out. Without that
    // test, a dealer who has the account open himself would always see it as logged in.
    for (const auto& [other, session] : sessions_)
        if (other != call.connection && session.account == found->id)
            loggedIn = 1;
    call.out.push_back(Body()
                           .Text(tag::Account, found->id)
                           .UInt8(tag::Level, loggedIn)
                           .UInt8(tag::CtrlLevel, accounts_.ControlLevel(found->id))
                           .Push(kAccControlPush));
}

void SimTradeLogic::OnPosChange(Call& call)
{
    std::string account;
    std::string product;
    int8_t side = 0;
    int8_t decimals = 0;
    int32_t qty = 0;
    int64_t amount = 0;
    if (!HasWidth(call.body, tag::Account, 16) || !GetText(call.body, tag::Account, 16, account) ||
        !HasWidth(call.body, tag::ProdCode, 16) || !GetText(call.body, tag::ProdCode, 16, product) ||
        call.body.GetInt8(tag::BuySell, &side) != 0 || call.body.GetInt32(tag::Qty, &qty) != 0 ||
        call.body.GetInt64(tag::InOutAmount, &amount) != 0 ||
        call.body.GetInt8(tag::Decimals, &decimals) != 0) {
        call.record.refusal = "malformed position change";
        // The fields start at zero or empty because the reading stops at the first one that fails.
        // The reply can then echo the later ones with defined values.
        call.out.push_back(PosChangeReply(product, static_cast<char>(side), amount, qty,
                                          static_cast<uint8_t>(decimals), kSimMalformed,
                                          "Malformed position change"));
        return;
    }
    auto reply = [&](int32_t code, const char* text) {
        call.out.push_back(PosChangeReply(product, static_cast<char>(side), amount, qty,
                                          static_cast<uint8_t>(decimals), code, text));
    };
    const SimAccount* found = DealerAccount(*call.session, account);
    if (!found) {
        call.record.refusal = "position change not allowed";
        reply(kSimNotADealer, "Not allowed");
        return;
    }
    if (!data_.products.count(product)) {
        reply(kSimUnknownProduct, "Unknown product");
        return;
    }
    // Comes after the product check, so an unknown product with quantity 0 is reported as an
    // unknown product. The direction is in the side, so the quantity itself must be positive.
    if (qty <= 0 || (side != 'B' && side != 'S')) {
        reply(kSimBadQuantity, "Invalid quantity");
        return;
    }
    reply(0, "Position change OK");
    std::vector<SimFrame> pushes;
    // Runs after the OK has been queued, so all checks must stay above the reply: nothing later in
    // the handler can take it back.
    accounts_.MovePosition(found->id, product, static_cast<char>(side), qty, amount, pushes);
    ToAccount(found->id, call.connection, pushes, call.out, call.others);
}

// Serves several limit messages that differ only in the message id and the tag of the value. The
// id picks the tag, goes back on the reply and tells SetLimit which limit to store; an id other
// than 3132, 3133 and 3136 means the trading limit.
void SimTradeLogic::OnLimitChange(Call& call)
{
    const uint16_t id = call.record.id;
    const uint16_t valueTag = id == 3132   ? tag::CreditGranted
                              : id == 3133 ? tag::MaxMargin
                              : id == 3136 ? tag::MaxLoanLimit
                                           : tag::TradingLimit;
    std::string account;
    double value = 0;
    // Captures value by reference, so a reply sent after the reading echoes the requested limit
    // although the lambda is made earlier. A malformed request is answered before any valid value
    // is known.
    auto reply = [&](int32_t code, const char* text) {
        call.out.push_back(Body()
                               .Double(valueTag, value)
                               .Int32(tag::ReturnCode, code)
                               .Text(tag::ResultText, text)
                               .Frame(id));
    };
    if (!HasWidth(call.body, tag::Account, 16) || !GetText(call.body, tag::Account, 16, account) ||
        !HasWidth(call.body, tag::Password, 16) || call.body.GetDouble(valueTag, &value) != 0) {
        call.record.refusal = "malformed limit change";
        reply(kSimMalformed, "Malformed limit change");
        return;
    }
    // RefusedAsDealer needs a frame returned to it, while reply above queues its own, hence the
    // second builder with the same fields.
    if (RefusedAsDealer(call, [&](int32_t code, const std::string& text) {
            return Body()
                .Double(valueTag, value)
                .Int32(tag::ReturnCode, code)
                .Text(tag::ResultText, text)
                .Frame(id);
        }))
        return;
    const SimAccount* found = DealerAccount(*call.session, account);
    // Two refusals meet here: without an account the dealer is not allowed, and with one the value
    // must be negative. A limit of 0 is accepted.
    if (!found || value < 0) {
        call.record.refusal = "limit change not allowed";
        reply(found ? int32_t{kSimBadQuantity} : int32_t{kSimNotADealer},
              found ? "Invalid limit" : "Not allowed");
        return;
    }
    reply(0, "Limit changed");
    std::vector<SimFrame> pushes;
    accounts_.SetLimit(found->id, id, value, pushes);
    ToAccount(found->id, call.connection, pushes, call.out, call.others);
}

void SimTradeLogic::OnMarketControl(Call& call)
{
    int8_t suspend = 0;
    if (call.body.GetInt8(tag::Suspend, &suspend) != 0) {
        call.record.refusal = "malformed market control";
        return;
    }
    // Market control has no reply: the state as it stands tells the
    // window, and a message the dealer why.
    if (RefusedAsDealer(call, [](int32_t code, const std::string& text) {
            return RefusalMessage("Market control", code, text);
        })) {
        // The state is sent even though it did not change, so that a window already showing the
        // requested state goes back to the real one.
        call.out.push_back(MarketStatusPush(marketState_));
        return;
    }
    // Asks for a dealer session only, since the market belongs to no single account and
    // DealerAccount has nothing to check.
    if (!IsDealerSession(*call.session)) {
        call.record.refusal = "market control not allowed";
        return;
    }
    // The state the market control window reads back: 1 suspended, 0 open.
    marketState_ = suspend == 1 ? 1 : 0;
    // The filter accepts each session, so all of them learn of the change, the dealer who asked
    // included.
    ToSessions([](const Session&) { return true; }, call.connection, {MarketStatusPush(marketState_)},
               call.out, call.others);
}

// Splits 3135 between its two receivers by content. The odd-lot branch comes before any dealer
// check, so a client may use it, while everything else goes to OnDealerTradeAction.
void SimTradeLogic::OnTradeAction(Call& call)
{
    if (IsOddLotTradeAction(call.body)) {
        std::vector<SimFrame> answers;
        SimOrder bought;
        oddLots_.OnTradeAction(call.session->account, call.body, call.record.refusal, answers, &bought);
        // A filled product is the sign that the odd-lot market closed a deal. A refused request
        // leaves it empty, and then only the answers are sent.
        if (!bought.product.empty()) {
            std::vector<SimFrame> pushes;
            // The odd-lot market is given the account but not the user, so the initiator has to be
            // filled in before the trade is booked.
            bought.initiator = call.session->user;
            accounts_.AddTrade(call.session->account, bought, qm::NowSeconds(), pushes);
            ToAccount(call.session->account, call.connection, pushes, call.out, call.others);
        }
        // The answers were held back until the booking's pushes had gone out, which keeps the
        // reply last, as for a dealer's trade.
        call.out.insert(call.out.end(), answers.begin(), answers.end());
        return;
    }
    OnDealerTradeAction(call);
}

void SimTradeLogic::OnApprovalQuery(Call& call)
{
    // The qualified name is needed: inside the class a plain OnApprovalQuery finds this member
    // first, and the call with these arguments would not compile.
    qm::sim::OnApprovalQuery(call.body, call.session->user, approvals_, call.record.refusal, call.out);
}

// Takes a waiting approval off the list. The requested action and amount are echoed but do not
// steer the outcome: whatever the action, a matched entry is removed.
void SimTradeLogic::OnApprovalAction(Call& call)
{
    std::string user;
    std::string account;
    uint8_t action = 0;
    uint8_t kind = 0;
    double amount = 0;
    SimOrderFields order;
    int8_t side = 0;
    if (!HasWidth(call.body, tag::UserId, 16) || !GetText(call.body, tag::UserId, 16, user) ||
        call.body.GetUInt8(tag::Action, &action) != 0 || call.body.GetUInt8(tag::ApprovalKind, &kind) != 0 ||
        !HasWidth(call.body, tag::Account, 16) || !GetText(call.body, tag::Account, 16, account) ||
        call.body.GetInt32(tag::OrderNo, &order.orderNo) != 0 ||
        call.body.GetDouble(tag::Amount, &amount) != 0) {
        call.record.refusal = "malformed approval action";
        call.out.push_back(ApprovalActionReply(action, static_cast<char>(kind), account, order, amount,
                                               kSimMalformed, "Malformed approval action"));
        return;
    }
    // These results are left unchecked because the fields serve only the echo. The approval is
    // matched by account and order number, so a request without them still works.
    GetText(call.body, tag::ProdCode, 16, order.product);
    call.body.GetInt8(tag::BuySell, &side);
    order.side = static_cast<char>(side);
    call.body.GetInt32(tag::Qty, &order.qty);
    call.body.GetInt32(tag::Price, &order.price);
    if (RefusedAsDealer(call, [&](int32_t code, const std::string& text) {
            return ApprovalActionReply(action, static_cast<char>(kind), account, order, amount, code, text);
        }))
        return;
    const auto waiting = std::find_if(approvals_.begin(), approvals_.end(), [&](const SimApproval& a) {
        return a.account == account && a.order.orderNo == order.orderNo;
    });
    // A session without dealer rights gets the same "Approval not found" as a wrong order number.
    if (!IsDealerSession(*call.session) || waiting == approvals_.end()) {
        call.record.refusal = "no such approval";
        call.out.push_back(ApprovalActionReply(action, static_cast<char>(kind), account, order, amount,
                                               kSimUnknownOrder, "Approval not found"));
        return;
    }
    // Copied before the erase, which makes the iterator invalid; the push below still needs the
    // entry's contents.
    SimApproval gone = *waiting;
    approvals_.erase(waiting);
    call.out.push_back(
        ApprovalActionReply(action, static_cast<char>(kind), account, order, amount, 0, "Approval done"));
    // Sent with action 3, the code that also stands for a deletion in the order lists of this
    // server.
    gone.action = 3;
    call.out.push_back(ApprovalPush(gone));
}

void SimTradeLogic::OnAdminMsg(Call& call)
{
    std::string user;
    int8_t type = 0;
    std::string text;
    // The terminal sends up to 999 characters in its code page: two bytes a
    // Chinese character.
    constexpr size_t kAdminMsgBytes = 2000;
    // 999 characters of two bytes take 1998 bytes, so the longest message fits into the limit of
    // 2000.
    if (!HasWidth(call.body, tag::UserId, 16) || !GetText(call.body, tag::UserId, 16, user) ||
        call.body.GetInt8(tag::Type, &type) != 0 ||
        !GetText(call.body, tag::MessageText, kAdminMsgBytes, text)) {
        call.record.refusal = "malformed admin message";
        call.out.push_back(AdminMsgReply(kSimMalformed, "Malformed admin message"));
        return;
    }
    // AdminMsgReply takes just a code and a text and so serves as the builder itself; there is no
    // field of the request to echo.
    if (RefusedAsDealer(call, AdminMsgReply))
        return;
    // An empty user id addresses every user.
    const bool everyone = user.empty();
    const SimUser* target = everyone ? nullptr : data_.FindUser(user);
    // A null target has two meanings, everyone or no such user, so it must be read together with
    // everyone.
    if (!IsDealerSession(*call.session) || (!everyone && !target)) {
        call.record.refusal = "admin message not allowed";
        // Decides the answer when both things are wrong: a session without dealer rights that
        // names an unknown user is told of the unknown user, and otherwise that it is not allowed.
        const bool known = everyone || target;
        call.out.push_back(AdminMsgReply(known ? kSimNotADealer : kSimUnknownUser,
                                         known ? "Not allowed" : "User not found"));
        return;
    }
    call.out.push_back(AdminMsgReply(0, "Message sent"));
    // everyone is tested first because target is null in that case. The sender is not left out, so
    // a message to all also comes back to him.
    ToSessions(
        [everyone, target](const Session& session) { return everyone || session.user == target->id; },
        call.connection,
        {GeneralMessagePush(0, static_cast<int32_t>(qm::NowSeconds()), static_cast<uint8_t>(type), text)},
        call.out, call.others);
}

// Marks a trade as reported or takes the mark off. The request names no account: MarkTrade looks
// the trade up by its number and returns the account, or an empty text when it refuses.
void SimTradeLogic::OnTradeConfMark(Call& call)
{
    int64_t tradeNo = 0;
    std::string product;
    std::string code548;
    int8_t side = 0;
    int8_t status = 0;
    const bool valid =
        call.body.GetInt64(tag::TradeNo, &tradeNo) == 0 && GetText(call.body, tag::ProdCode, 16, product) &&
        call.body.GetInt8(tag::BuySell, &side) == 0 && GetText(call.body, tag::Code548, 16, code548) &&
        call.body.GetInt8(tag::Status, &status) == 0;
    const auto reply = [&](int32_t code, const std::string& text) {
        return Body()
            .Int64(tag::TradeNo, tradeNo)
            .Text(tag::ProdCode, product)
            .UInt8(tag::BuySell, static_cast<uint8_t>(side))
            .Text(tag::Code548, code548)
            .UInt8(tag::Status, static_cast<uint8_t>(status))
            .Int32(tag::ReturnCode, code)
            .Text(tag::ResultText, text)
            .Frame(kTradeConfMarkReply);
    };
    // The terminal takes nothing from the mark's reply: a message tells the dealer why.
    if (valid && RefusedAsDealer(call, [&](int32_t code, const std::string& text) {
            call.out.push_back(reply(code, text));
            return RefusalMessage("Trade confirmation", code, text);
        }))
        return;
    std::vector<SimFrame> pushes;
    SimFrame report;
    std::string account;
    if (!valid)
        call.record.refusal = "malformed trade confirmation mark";
    else
        account = accounts_.MarkTrade(tradeNo, static_cast<char>(side), product, static_cast<uint8_t>(status),
                                      pushes, report);
    const bool marked = !account.empty();
    // Malformed is tested first in both choices, because the account is empty in that case too and
    // it would otherwise read as a missing trade.
    call.out.push_back(reply(!valid   ? kSimMalformed
                             : marked ? 0
                                      : kSimUnknownOrder,
                             !valid   ? "Malformed trade confirmation mark"
                             : marked ? "Marked"
                                      : "Trade not found"));
    if (!marked)
        return;
    // The account's sessions see the trade update, the dealers who serve
    // the account the AE trade report.
    ToAccount(account, call.connection, pushes, call.out, call.others);
    // One report serves all dealers, since it carries no number per dealer, unlike the trade
    // frames of FlushAEPushes. A dealer gets it whichever account he has open.
    for (const std::string& user : DealerUsersOf(account))
        ToSessions([&user](const Session& session) { return session.user == user; }, call.connection,
                   {report}, call.out, call.others);
    // Must follow the mark, because the notice tells whether a trade still waits for its report.
    // Marking the only waiting trade turns it from 1 to 0.
    NoticeTradeConf(account, call.connection, call.out, call.others);
}

// A session must have the account open and also be a dealer's. A client with the same account open
// gets no notice, nor does a dealer who has another account open.
void SimTradeLogic::NoticeTradeConf(const std::string& account, int connection, std::vector<SimFrame>& out,
                                    Outbox& others) const
{
    ToSessions([this, &account](
                   const Session& session) { return session.account == account && IsDealerSession(session); },
               connection, {TradeConfNotice(account)}, out, others);
}

// Answers with one insert push for each order that still has an open quantity, over all accounts
// of the dealer. Each push is also kept as pending until OnAEOrderAck takes it off.
void SimTradeLogic::OnAEInfoQuery(Call& call)
{
    const SimUser* user = data_.FindUser(call.session->user);
    if (!user || !IsDealerSession(*call.session)) {
        call.record.refusal = "AE order data not allowed";
        return;
    }
    // The list states every working order: pushes still waiting are stale.
    std::vector<AEPush>& pending = aePending_[user->id];
    pending.clear();
    for (const std::string& account : user->accounts) {
        const SimBook* book = accounts_.Book(account);
        if (!book)
            continue;
        for (const auto& [number, order] : book->orders) {
            // An order with nothing left open is done or withdrawn and has no place in a list of
            // working orders.
            if (OpenQty(order) <= 0)
                continue;
            pending.push_back({account, number, AEOrderFrame(user->id, 1, account, order)});
            call.out.push_back(pending.back().frame);
        }
    }
}

void SimTradeLogic::OnAEOrderAck(Call& call)
{
    std::string account;
    int32_t orderNo = 0;
    if (!HasWidth(call.body, tag::Account, 16) || !GetText(call.body, tag::Account, 16, account) ||
        !HasWidth(call.body, tag::OrderNo, 4) || call.body.GetInt32(tag::OrderNo, &orderNo) != 0) {
        call.record.refusal = "acknowledgement without its key";
        return;
    }
    // With this switch set, a well-formed acknowledgement is read and then ignored, so the push
    // stays pending.
    if (dropAEAcks_)
        return;
    std::vector<AEPush>& pending = aePending_[call.session->user];
    // Takes off one entry per acknowledgement, the oldest for that account and order. An order
    // pushed as an insert and then as an update is pending twice and needs two acknowledgements;
    // one that matches nothing is ignored.
    const auto acked = std::find_if(pending.begin(), pending.end(), [&](const AEPush& push) {
        return push.account == account && push.orderNo == orderNo;
    });
    if (acked != pending.end())
        pending.erase(acked);
}

// Looks up with find, as operator[] would add an entry and cannot be used in a const method. An
// unknown user and a user without pushes both count as 0.
size_t SimTradeLogic::PendingAEPushes(const std::string& user) const
{
    const SimUser* found = data_.FindUser(user);
    const auto pending = found ? aePending_.find(found->id) : aePending_.end();
    return pending == aePending_.end() ? 0 : pending->second.size();
}

// The reverse of DealerAccount: from an account to the users who serve it. It reads the data and
// not the sessions, so dealers who are not logged in are listed too.
std::vector<std::string> SimTradeLogic::DealerUsersOf(const std::string& account) const
{
    std::vector<std::string> users;
    for (const auto& [id, user] : data_.users)
        if (SimUserHasRight(user, Right::Administrator) &&
            std::find(user.accounts.begin(), user.accounts.end(), account) != user.accounts.end())
            users.push_back(user.id);
    return users;
}

// Only queues the change; the frames are made in FlushAEPushes. The action must not be 0, which
// marks a done trade in the same queue.
void SimTradeLogic::OrderChanged(const std::string& account, uint8_t action, const SimOrder& order)
{
    aeEvents_.push_back({account, action, order, {}});
}

void SimTradeLogic::TradeDone(const std::string& account, const SimTrade& trade)
{
    aeEvents_.push_back({account, 0, {}, trade});
}

// Turns the queued order changes and trades into frames for each dealer of the account, in the
// order they happened. The notices about trade confirmation come last, once per account.
void SimTradeLogic::FlushAEPushes(int connection, std::vector<SimFrame>& out, Outbox& others)
{
    std::vector<AEEvent> events;
    // The swap empties the queue before the work starts, so an event is handled once, and one
    // queued meanwhile waits for the next flush without disturbing this loop.
    events.swap(aeEvents_);
    std::set<std::string> traded;
    for (const AEEvent& event : events) {
        if (event.action == 0)
            traded.insert(event.account);
        // Remembers that the order was on the dealers' list. Once it is no longer dealt by hand,
        // only this entry tells that a deletion must still be sent.
        if (event.action != 0 && IsDealtByHand(event.order))
            manualListed_.insert({event.account, event.order.orderNo});
        for (const std::string& user : DealerUsersOf(event.account)) {
            // The orders dealt by hand, as they come and go, for the dealers.
            const SimUser* dealer = data_.FindUser(user);
            if (event.action != 0 && dealer && SimUserHasRight(*dealer, Right::ManualDealing) &&
                (IsDealtByHand(event.order) || manualListed_.count({event.account, event.order.orderNo}))) {
                const bool listed = IsDealtByHand(event.order);
                // Follows the list and not just the event: an order that left manual dealing gives
                // 3 whatever happened to it, a new one gives 1, and any other event on a listed
                // order gives 2.
                const uint8_t action = !listed ? 3 : event.action == 1 ? 1 : 2;
                ToSessions([&user](const Session& session) { return session.user == user; }, connection,
                           {DealOrderListFrame(action, false, false, event.account, event.order)}, out,
                           others);
            }
            SimFrame frame;
            if (event.action == 0) {
                // The number counts up per dealer and not per account or trade, so two dealers may
                // get the same trade under different numbers. It rises even when the dealer has no
                // session open.
                frame = SimTradeFrame(kAETrade, event.account, event.trade, ++aeTradeSequence_[user]);
            } else {
                frame = AEOrderFrame(user, event.action, event.account, event.order);
                // Order pushes are kept as pending whether or not a session takes them, while
                // trade frames are not kept at all.
                aePending_[user].push_back({event.account, event.order.orderNo, frame});
            }
            ToSessions([&user](const Session& session) { return session.user == user; }, connection, {frame},
                       out, others);
        }
    }
    // traded is a set, so three trades in one account bring one notice. It is built after the
    // loop, from the state that all of them left.
    for (const std::string& account : traded)
        NoticeTradeConf(account, connection, out, others);
}

// Sends one session the trades of all the dealer's accounts, merged into one sequence. No status
// is filtered, so deleted and moved trades are included with the status they have.
void SimTradeLogic::SendAETrades(const Session& session, std::vector<SimFrame>& out)
{
    const SimUser* user = data_.FindUser(session.user);
    if (!user)
        return;
    // Holds pointers into the books, which stay valid because no book changes before the frames
    // are made.
    std::vector<std::pair<std::string, const SimTrade*>> trades;
    for (const std::string& account : user->accounts)
        if (const SimBook* book = accounts_.Book(account))
            for (const SimTrade& trade : book->trades)
                trades.emplace_back(account, &trade);
    // Sorts by time across the accounts and then by trade number: trades 7 and 5 at time 10 and
    // trade 8 at time 9 come out as 8, 5, 7. A moved trade keeps its number in both books, and a
    // full tie keeps the order of the account list.
    std::stable_sort(trades.begin(), trades.end(), [](const auto& a, const auto& b) {
        return a.second->time != b.second->time ? a.second->time < b.second->time
                                                : a.second->tradeNo < b.second->tradeNo;
    });
    // Numbers are given only after the sort, so they rise in the order sent. They continue the
    // same count per dealer that FlushAEPushes uses.
    for (const auto& [account, trade] : trades)
        out.push_back(SimTradeFrame(kAETrade, account, *trade, ++aeTradeSequence_[user->id]));
}

// Answers with an account push and no reply; a refused query is only noted in the call's record.
void SimTradeLogic::OnAccQuery(Call& call)
{
    std::string account;
    if (!HasWidth(call.body, tag::Account, 16) || !GetText(call.body, tag::Account, 16, account)) {
        call.record.refusal = "malformed account query";
        return;
    }
    const SimAccount* found = DealerAccount(*call.session, account);
    if (!found) {
        call.record.refusal = "account query not allowed";
        return;
    }
    call.out.push_back(accounts_.InfoPush(found->id, kAccInfoUpdate));
}

// Sends one reply in each case, and for an allowed load the end message right behind it. Nothing
// is loaded in between: account, AE and mask are just echoed.
void SimTradeLogic::OnLoadData(Call& call)
{
    std::string account;
    std::string ae;
    int32_t mask = 0;
    const bool valid = HasWidth(call.body, tag::Account, 16) &&
                       GetText(call.body, tag::Account, 16, account) && HasWidth(call.body, tag::AeId, 16) &&
                       GetText(call.body, tag::AeId, 16, ae) && call.body.GetInt32(tag::LoadMask, &mask) == 0;
    if (!valid)
        call.record.refusal = "malformed data load";
    // allowed implies valid, so below the malformed case must be asked first, or it would read as
    // "Not allowed".
    const bool allowed = valid && IsDealerSession(*call.session);
    if (valid && !allowed)
        call.record.refusal = "data load not allowed";
    call.out.push_back(Body()
                           .Text(tag::Account, account)
                           .Text(tag::AeId, ae)
                           .Int32(tag::LoadMask, mask)
                           .Int32(tag::ReturnCode, !valid    ? kSimMalformed
                                                   : allowed ? 0
                                                             : kSimNotADealer)
                           .Text(tag::ResultText, !valid    ? "Malformed data load"
                                                  : allowed ? "Loading"
                                                            : "Not allowed")
                           .Frame(kLoadDataReply));
    if (allowed)
        call.out.push_back(Body()
                               .Text(tag::Account, account)
                               .Text(tag::AeId, ae)
                               .Int32(tag::LoadMask, mask)
                               .Push(kLoadAEDataEnd));
}

// Tells whether the dealer may see the order and whether it exists, without sending the order
// itself. The status is only echoed.
void SimTradeLogic::OnLoadAEOrder(Call& call)
{
    std::string account;
    int32_t orderNo = 0;
    int8_t status = 0;
    const bool valid =
        HasWidth(call.body, tag::Account, 16) && GetText(call.body, tag::Account, 16, account) &&
        call.body.GetInt32(tag::OrderNo, &orderNo) == 0 && call.body.GetInt8(tag::Status, &status) == 0;
    if (!valid)
        call.record.refusal = "malformed AE order load";
    // Each step passes null on to the next, so a malformed request, a foreign account and an
    // account without a book all end with known false and no null is read. The last two look the
    // same as a missing order in the reply.
    const SimAccount* found = valid ? DealerAccount(*call.session, account) : nullptr;
    const SimBook* book = found ? accounts_.Book(found->id) : nullptr;
    const bool known = book && book->orders.count(orderNo) != 0;
    call.out.push_back(Body()
                           .Text(tag::Account, account)
                           .Int32(tag::OrderNo, orderNo)
                           .UInt8(tag::Status, static_cast<uint8_t>(status))
                           .Int32(tag::ReturnCode, !valid  ? kSimMalformed
                                                   : known ? 0
                                                           : kSimUnknownOrder)
                           .Text(tag::ResultText, !valid  ? "Malformed AE order load"
                                                  : known ? "OK"
                                                          : "Order not found")
                           .Frame(kLoadAEOrderReply));
}

// Needs the right for manual dealing, which is tested apart from the dealer right. A user without
// it gets no frame at all.
void SimTradeLogic::OnDealOrderQuery(Call& call)
{
    const SimUser* user = data_.FindUser(call.session->user);
    if (!HasWidth(call.body, tag::UserId, 16) || !user || !SimUserHasRight(*user, Right::ManualDealing)) {
        call.record.refusal = "deal order query not allowed";
        return;
    }
    // The whole list of the dealer's accounts, its first push emptying the
    // dealer's list; an empty list is one push that only empties it.
    std::vector<std::pair<std::string, SimOrder>> dealt;
    // The books give the hand-dealt orders of all accounts, so the list is cut down to the
    // dealer's own before the marks are set. Otherwise the first or last mark could fall on an
    // order that is not sent.
    for (auto& entry : accounts_.ManualOrders())
        if (std::find(user->accounts.begin(), user->accounts.end(), entry.first) != user->accounts.end())
            dealt.push_back(std::move(entry));
    if (dealt.empty())
        call.out.push_back(DealOrderListFrame(0, true, true, {}, SimOrder{}));
    // Of three orders the first carries the begin mark and the third the end mark; a single order
    // carries both. For an empty list the loop does not run, so the push above stays the only one.
    for (size_t i = 0; i < dealt.size(); ++i)
        call.out.push_back(
            DealOrderListFrame(1, i == 0, i + 1 == dealt.size(), dealt[i].first, dealt[i].second));
}

} // namespace qm::sim
