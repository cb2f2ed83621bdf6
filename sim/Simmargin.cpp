/*
 * Answers each connection's margin queries and, on a timer, pushes figures and call lists to the
 * connections that subscribed. A successful login creates the session that the other messages
 * need; without one they are dropped unanswered. Figures() works out the numbers behind the
 * replies, the AE total, the periodic updates and the call lists, so an equity, call level or
 * uncomputed hold set from outside reaches them all. It reads the trade logic's books, prices and
 * accounts afresh on each call and caches nothing.
 */
#include "sim/Simmargin.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "sim/Simaccount.h"
#include "sim/Simdata.h"
#include "sim/Simmarket.h"
#include "sim/Simtrade.h"

namespace qm::sim {

namespace {

// Takes the place of equity / initial margin when there is no margin to divide by.
constexpr double kNoMarginLevel = 99.99;

// 5003, 5006, 5011, 5014 and 5015 only go out; a client that sends one has it recorded but gets no
// answer.
constexpr uint16_t kMgnUserQuery = 5002;
constexpr uint16_t kMgnAccountEntry = 5003;
constexpr uint16_t kMgnAccMargin = 5004;
constexpr uint16_t kMgnUserQuery3 = 5005;
constexpr uint16_t kMgnAEEntry = 5006;
constexpr uint16_t kMgnAEMargin = 5007;
constexpr uint16_t kMgnUserQuery2 = 5008;
constexpr uint16_t kMgnLogin = 5009;
constexpr uint16_t kMgnLogout = 5010;
constexpr uint16_t kMgnAccUpdate = 5011;
constexpr uint16_t kMgnCallList = 5014;
constexpr uint16_t kMgnCallList2 = 5015;
constexpr uint16_t kMgnAccountQuery = 5016;
// Accounts whose equity covers less of their margin are listed for a call.
constexpr double kMgnCallLevel = 1.0;

std::string Text16(const TMsgData& body, uint16_t tag)
{
    std::string text;
    GetText(body, tag, 16, text);
    return text;
}

// Product types (tag 144) whose positions are valued as securities, and
// those whose P/L counts in the equity (options of type 5 count neither).
bool IsSecuritiesType(int type)
{
    return type == 4 || (type >= 6 && type <= 10);
}

bool IsDerivativesType(int type)
{
    // A type in neither group, such as 5 or 12, adds nothing to the figures.
    return type == 1 || type == 2 || type == 3 || type == 11 || type == 13;
}

// The book's securities at the market's last prices, and its derivatives'
// P/L against what they cost.
void MarkPositions(const SimBook& book, const SimData& data, SimMarket& market, SimMarginFigures& f)
{
    for (const auto& [code, position] : book.positions) {
        const auto product = data.products.find(code);
        // A last price of 0 means no price. Marking at 0 would book a derivative's whole cost as a
        // loss, so the position is left out.
        const int32_t last = market.LastPrice(code);
        if (product == data.products.end() || last == 0)
            continue;
        // Widened to 64 bits before the sum, so that qty * last below is also a 64-bit product. A
        // net short position comes out negative.
        const int64_t qty = int64_t{position.inOutQty} + position.dayLong - position.dayShort;
        // Signed like qty, so qty * last - cost is the P/L of long and short alike: 2 bought for
        // 200 and marked at 110 give 220 - 200 = 20, which a contract size of 50 turns into 1000.
        const int64_t cost = position.inOutAmt + position.dayLongAmt - position.dayShortAmt;
        // Prices are whole numbers with the position's decimals implied: 62500 with 3 decimals is
        // 62.5. A contract size of 0 or less counts as 1, which keeps the position from vanishing.
        const double toMoney = (product->second.contractSize > 0 ? product->second.contractSize : 1) /
                               std::pow(10.0, position.decimals);
        if (IsSecuritiesType(product->second.type))
            f.marketValue += static_cast<double>(qty * last) * toMoney;
        else if (IsDerivativesType(product->second.type))
            f.profitLoss += static_cast<double>(qty * last - cost) * toMoney;
    }
}

} // namespace

std::vector<uint8_t> EncodeAccMargin(const std::string& account, const std::string& name,
                                     const std::string& systemId, const SimMarginFigures& f, int32_t time,
                                     bool with642)
{
    Body body;
    // Several figures go out under two tags and must stay equal: the initial margin, the cash, the
    // equity and, further down, the current call.
    body.Text(tag::Account, account)
        .Text(tag::SystemId, systemId)
        .Text(tag::TradeHost, "127.0.0.1")
        .Double(tag::ProjOvnMargin, f.initialMargin)
        .Double(tag::CurIM, f.initialMargin)
        .Double(tag::CurMM, f.maintenanceMargin)
        .Double(tag::MarginLevel, f.marginLevel)
        .Double(tag::Figure577, f.currentCall)
        .Double(tag::LoanRatio, 0)
        .Double(tag::TotalCash, f.totalCash)
        .Double(tag::CashBalance, f.totalCash)
        .Double(tag::TransAmount, 0)
        .Double(tag::MarginableValue, 0)
        .Double(tag::NetAssetValue, f.nav)
        .Double(tag::NetEquity, f.equity)
        .Double(tag::TotalEquity, f.equity)
        .Double(tag::ProfitLoss, f.profitLoss)
        .Double(tag::Fee, 0)
        .Double(tag::MarketValue, f.marketValue);
    // The chain breaks here because this field is conditional; it sits between MarketValue and
    // Figure100.
    if (with642)
        body.Double(tag::Figure642, 0);
    body.Double(tag::Figure100, 0)
        .Double(tag::CurrentCall, f.currentCall)
        .Double(tag::Unpresented, 0)
        .Int32(tag::Num36, 0)
        .Int32(tag::Num37, 0)
        .Int32(tag::Num38, 0)
        .Int32(tag::UpdateSequence, f.computed ? time : 0)
        .UInt16(tag::TradePort, 0)
        .Int8(tag::TradingPeriod, 2)
        .Double(tag::CreditGranted, f.creditGranted)
        .Double(tag::MaxMargin, f.maxMargin)
        .Double(tag::MaxLoanLimit, f.maxLoan)
        .Double(tag::TradingLimit, f.tradingLimit)
        .Text(tag::AccountName, name)
        .Text(tag::BaseCcy, "HKD")
        .Text(tag::MarginClass, "STD")
        .Text(tag::Code97, "")
        .Text(tag::AeId, SimMarginLogic::kAeId)
        .UInt8(tag::Byte96, 0)
        .Int8(tag::CtrlLevel, 0);
    // Only the body is kept. The caller sets the id and class, since the same body serves the 5004
    // reply and the 5011 push.
    return body.Push(kMgnAccMargin).body;
}

std::vector<uint8_t> EncodeMarginCallList(uint8_t kind, const std::vector<std::string>& accounts,
                                          const std::vector<float>& fig577, const std::vector<float>& levels)
{
    // The three vectors run in parallel: entry i of each belongs to account i. The count sent
    // comes from accounts alone, so callers must pass equal lengths.
    std::string text;
    for (const std::string& account : accounts)
        text += (text.empty() ? "" : ",") + account;
    Body body;
    body.UInt8(tag::Byte613, 0)
        .UInt8(tag::Mode614, kind)
        .Int32(tag::Count, static_cast<int32_t>(accounts.size()))
        .Text(tag::Account, text);
    // The floats go out as one packed array in the host's byte order, so two accounts make a field
    // of 8 bytes.
    body.Bytes(tag::Figure577, fig577.data(), fig577.size() * sizeof(float));
    body.Bytes(tag::MarginLevel, levels.data(), levels.size() * sizeof(float));
    return body.Push(kMgnCallList).body;
}

SimMarginFigures SimMarginLogic::Figures(const std::string& account) const
{
    // The order of the steps below matters: a set equity replaces the computed one, a call then
    // bends equity or margin to its level, and only then are the level and the call amount
    // derived.
    SimMarginFigures f;
    const SimBook* book = trade_.Accounts().Book(account);
    const SimAccount* known = trade_.Data().FindAccount(account);
    // An account without a book gets the limits of a default-constructed one.
    const SimBook opening;
    const SimBook& limits = book ? *book : opening;
    f.creditGranted = limits.creditLimit;
    f.maxMargin = limits.maxMargin;
    f.maxLoan = limits.maxLoan;
    f.tradingLimit = limits.tradingLimit;
    if (!book) {
        // With no book there are no positions or margin either, so only the opening cash counts.
        f.totalCash = known ? known->cash : 0;
    } else {
        for (const auto& [currency, cash] : book->cash)
            f.totalCash += cash;
        f.initialMargin = SimInitialMargin(*book);
        f.maintenanceMargin = SimMaintenanceMargin(f.initialMargin);
        MarkPositions(*book, trade_.Data(), trade_.Market(), f);
    }
    f.nav = f.totalCash + f.marketValue + f.profitLoss;
    // The credit line counts up to the maximum loan, as on the account's page.
    const double creditLine = f.maxLoan != 0 && f.maxLoan < f.creditGranted ? f.maxLoan : f.creditGranted;
    // A maximum loan of 0 means no cap. With 5000 cash, a larger credit line, a maximum loan of
    // 2000 and a P/L of 1000, the equity is 8000.
    f.equity = f.totalCash + creditLine + f.profitLoss;
    const auto set = equities_.find(account);
    if (set != equities_.end())
        f.equity = f.nav = set->second;
    // Under a call the figures show its level: the equity falls to it, or,
    // for an account without margin or with an equity set, the margin
    // rises to it.
    const auto call = calls_.find(account);
    // A level of 0 or less skips this step, which would divide by it, but is still shown as the
    // margin level below.
    if (call != calls_.end() && call->second > 0) {
        if (f.initialMargin <= 0 || set != equities_.end()) {
            // With an equity of 950000 and a level of 0.4 the margin becomes 2375000, and the call
            // 1425000. The floor at 0 keeps a negative equity from giving a negative margin.
            f.initialMargin = std::max(0.0, f.equity) / call->second;
            f.maintenanceMargin = SimMaintenanceMargin(f.initialMargin);
        } else {
            // With a margin of 1000 and a level of 0.4 the equity falls to 400, which leaves a
            // call of 600.
            f.equity = f.nav = call->second * f.initialMargin;
        }
    }
    // An account that uses no margin is far from any alert level.
    f.marginLevel = f.initialMargin > 0 ? f.equity / f.initialMargin : kNoMarginLevel;
    f.currentCall = std::max(0.0, f.initialMargin - f.equity);
    // Set outright, so the chosen level shows exactly, even where the margin is still 0 and the
    // line above gave kNoMarginLevel.
    if (call != calls_.end())
        f.marginLevel = call->second;
    // This changes only the time sent; the figures themselves still go out.
    f.computed = uncomputed_.count(account) == 0;
    return f;
}

void SimMarginLogic::OnMessage(int connection, uint16_t id, uint8_t msgClass, const uint8_t* bytes,
                               uint32_t length, std::vector<SimFrame>& out)
{
    if (msgClass != kSimPush)
        return;
    const TMsgData body(static_cast<const void*>(bytes), length);
    if (id == kMgnLogin) {
        OnLogin(connection, body, out);
        return;
    }
    const auto found = sessions_.find(connection);
    if (found == sessions_.end())
        return;
    Session& session = found->second;
    // Recorded before the switch, so ids without a case count too. Logins and messages sent before
    // a login do not.
    session.received.push_back(id);
    switch (id) {
    case kMgnUserQuery:
    case kMgnUserQuery2:
        // The accounts come from the logged-in user, not from a user id in the message.
        ListAccounts(AccountsOf(session), out);
        break;
    case kMgnUserQuery3:
        // The single AE is a burst of one, so it carries both Begin and End.
        out.push_back(
            Body().Text(tag::AeId, kAeId).UInt8(tag::Begin, 1).UInt8(tag::End, 1).Push(kMgnAEEntry));
        ListAccounts(AccountsOf(session), out);
        break;
    case kMgnAccMargin: {
        const std::string account = Text16(body, 3);
        // An unknown account gets neither a reply nor a subscription. Asking again for a known one
        // replies again, but the set holds it once.
        if (trade_.Data().FindAccount(account)) {
            session.subscribed.insert(account);
            out.push_back(AccMargin(account, kMgnAccMargin, kSimReply, true));
        }
        break;
    }
    case kMgnAEMargin: {
        double call = 0;
        // Sums over all the user's accounts, subscribed or not.
        for (const std::string& account : AccountsOf(session))
            call += Figures(account).currentCall;
        out.push_back(Body()
                          .Text(tag::AeId, Text16(body, 98))
                          .Text(tag::BaseCcy, "HKD")
                          .Double(tag::CurrentCall, call)
                          .Int32(tag::UpdateSequence, 0)
                          .Frame(kMgnAEMargin));
        break;
    }
    case kMgnAccountQuery: {
        const std::string account = Text16(body, 3);
        const SimAccount* known = trade_.Data().FindAccount(account);
        Body reply;
        // Unlike a subscription, an unknown account is answered here, with an error code and
        // without the identity fields.
        reply.Text(tag::Account, account).Int32(tag::ReturnCode, known ? 0 : kSimUnknownAccount);
        if (known)
            reply.Text(tag::AccountName, known->name)
                .Text(tag::SystemId, trade_.Data().systemId)
                .Text(tag::TradeHost, "127.0.0.1")
                .UInt16(tag::TradePort, 0);
        out.push_back(reply.Frame(kMgnAccountQuery));
        break;
    }
    case kMgnLogout:
        out.push_back(Body().Int32(tag::ReturnCode, 0).Frame(kMgnLogout));
        // This ends the life of `session` and `found`, so nothing after it may use them. The
        // subscriptions and the record of received ids go too.
        sessions_.erase(found);
        break;
    default:
        break;
    }
}

void SimMarginLogic::OnLogin(int connection, const TMsgData& body, std::vector<SimFrame>& out)
{
    const std::string user = Text16(body, 30);
    std::string key;
    GetText(body, tag::LinkLoginKey, 200, key);
    const SimUser* known = trade_.Data().FindUser(user);
    int32_t code = 0;
    // Checked first, so `known` is not null when the key is compared.
    if (!known || !SimUserHasRight(*known, Right::Administrator))
        code = kSimBadUser;
    else if (key != "KEY-" + known->id) // the key the trade server handed out
        code = kSimBadLoginKey;
    out.push_back(Body()
                      .Text(tag::UserId, user)
                      .Int32(tag::ReturnCode, code)
                      .Double(tag::Version, trade_.Data().serverVersion)
                      .Double(tag::Release, trade_.Data().serverRelease)
                      .Double(tag::Build, 7.0)
                      .Frame(kMgnLogin));
    if (code == 0)
        sessions_[connection].user = known->id;
}

std::vector<std::string> SimMarginLogic::AccountsOf(const Session& session) const
{
    const SimUser* user = trade_.Data().FindUser(session.user);
    // A user no longer found has no accounts, which makes the listing empty.
    return user ? user->accounts : std::vector<std::string>{};
}

void SimMarginLogic::ListAccounts(const std::vector<std::string>& accounts, std::vector<SimFrame>& out) const
{
    for (size_t i = 0; i < accounts.size(); ++i) {
        const SimAccount* account = trade_.Data().FindAccount(accounts[i]);
        Body entry;
        entry.Text(tag::Account, accounts[i]);
        // Begin marks the first entry and End the last; a single account carries both. An empty
        // list sends no frame at all, so no End either.
        if (i == 0)
            entry.UInt8(tag::Begin, 1);
        if (i + 1 == accounts.size())
            entry.UInt8(tag::End, 1);
        entry.Text(tag::SystemId, trade_.Data().systemId)
            .Text(tag::AccountName, account ? account->name : accounts[i])
            .Text(tag::TradeHost, "127.0.0.1")
            .UInt16(tag::TradePort, 0);
        out.push_back(entry.Push(kMgnAccountEntry));
    }
}

SimFrame SimMarginLogic::AccMargin(const std::string& account, uint16_t id, uint8_t msgClass,
                                   bool with642) const
{
    const SimAccount* known = trade_.Data().FindAccount(account);
    // The time comes from the clock, not from the `now` given to Tick.
    return {id, msgClass,
            EncodeAccMargin(account, known ? known->name : account, trade_.Data().systemId, Figures(account),
                            static_cast<int32_t>(qm::NowSeconds()), with642)};
}

void SimMarginLogic::Tick(int64_t now, SimOutbox& out)
{
    // The period runs from the last round sent: ticks at 100, 101 and 102 push at 100 and 102.
    if (now - lastUpdate_ < kUpdateSeconds)
        return;
    lastUpdate_ = now;
    for (const auto& [connection, session] : sessions_) {
        std::vector<std::string> called;
        std::vector<float> calls;
        std::vector<float> levels;
        for (const std::string& account : session.subscribed) {
            out.emplace_back(connection, AccMargin(account, kMgnAccUpdate, kSimPush, false));
            const SimMarginFigures figures = Figures(account);
            const bool putUnderCall = calls_.count(account) != 0;
            // An account put under call is listed whatever its level. Others need a margin and a
            // level below 1.0: equity 900 on a margin of 1000 is listed at 0.9 with a call of 100.
            if (putUnderCall || (figures.initialMargin > 0 && figures.marginLevel < kMgnCallLevel)) {
                called.push_back(account);
                calls.push_back(static_cast<float>(figures.currentCall));
                levels.push_back(static_cast<float>(figures.marginLevel));
            }
        }
        if (session.subscribed.empty())
            continue;
        // Sent even when no account is called, so that a lifted account drops out by its absence.
        out.emplace_back(connection,
                         SimFrame{kMgnCallList, kSimPush, EncodeMarginCallList(1, called, calls, levels)});
        // The loan-call list by market value (kind 3), empty: a kind-2 list
        // would replace the margin-call list just sent.
        out.emplace_back(connection, SimFrame{kMgnCallList2, kSimPush, EncodeMarginCallList(3, {}, {}, {})});
    }
}

std::vector<uint16_t> SimMarginLogic::Received(int connection) const
{
    const auto session = sessions_.find(connection);
    // A connection that never logged in looks the same as one that has logged out or closed:
    // empty.
    return session == sessions_.end() ? std::vector<uint16_t>{} : session->second.received;
}

} // namespace qm::sim
