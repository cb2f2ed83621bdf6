/*
 * Plays the trade server for any number of connections: each incoming message is recorded, matched
 * to a route by id and class, checked for a login and handed to its handler. Handlers put frames
 * for the caller in one list and frames for other connections in an outbox, and leave a reason in
 * the record when they refuse. A login creates the session that later handlers rely on, and the
 * session's account decides which pushes reach it. Price changes, part fills and the timer enter
 * from outside the message path and fill only an outbox.
 */
#include "sim/Simtrade.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Clock.h"
#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "session/Cryptoutils.h"
#include "session/Loginkey.h"
#include "sim/Simdealer.h"
#include "sim/Simservice.h"
#include "sim/Simtargetpos.h"

namespace qm::sim {

namespace {

constexpr uint16_t kUserLogin = 3101;
constexpr uint16_t kUserLogout = 3102;
constexpr uint16_t kOrderRequest = 3103;
constexpr uint16_t kTrade = 3109;
constexpr uint16_t kCcyRate = 3112;
constexpr uint16_t kCompanyTrade = 3113;
constexpr uint16_t kAccAccess = 3121;
constexpr uint16_t kAccRelease = 3122;
constexpr uint16_t kCashChange = 3123;
constexpr uint16_t kMarketControl = 3125;
constexpr uint16_t kAccControlQuery = 3128;
constexpr uint16_t kAccControl = 3130;
constexpr uint16_t kCreditLimit = 3132;
constexpr uint16_t kMaxMargin = 3133;
constexpr uint16_t kMaxLoan = 3136;
constexpr uint16_t kDealOrderQuery = 3137;
constexpr uint16_t kTradeConfMark = 3142;
constexpr uint16_t kAEInfoQuery = 3146;
constexpr uint16_t kTradingLimit = 3148;
constexpr uint16_t kPasswordChange = 3161;
constexpr uint16_t kServerAddress = 3164;
constexpr uint16_t kTrade2 = 3166;
constexpr uint16_t kAccQuery = 3167;
constexpr uint16_t kTradeUpdate = 3171;
constexpr uint16_t kLoadTrades = 3181;
constexpr uint16_t kReloadTrades = 3182;
constexpr uint16_t kTradeReport = 3183;
// Only sent, by TradeConfNotice; the other ids in this list each have an entry in the route table.
constexpr uint16_t kTradeConfNotice = 3184;
constexpr uint16_t kLoadData = 3189;
constexpr uint16_t kLoadAEOrder = 3193;
constexpr uint16_t kChallengeTime = 3196;
constexpr uint16_t kChangeLanguage = 3197;
constexpr uint16_t kIdleTime = 3208;

// Seconds a done trade or trade update waits for its acknowledgement before
// it goes again.
constexpr int64_t kTradeResendSeconds = 5;

} // namespace

// Pairs each accepted message with its handler. Push entries are requests from the terminal, reply
// entries are its acknowledgements and answers. The login is the single entry that works without a
// session, which lets the other handlers use call.session without a null test.
std::span<const SimTradeLogic::Route> SimTradeLogic::Routes()
{
    using L = SimTradeLogic;
    constexpr bool kLogin = true;
    // Static, so the span returned below stays valid after the call.
    static constexpr Route kRoutes[] = {
        {kUserLogin, kSimPush, !kLogin, &L::OnUserLogin},
        {kUserLogout, kSimPush, kLogin, &L::OnUserLogout},
        {kOrderRequest, kSimPush, kLogin, &L::OnOrderRequest},
        {kTrade, kSimReply, kLogin, &L::OnTradeAck},
        {kCcyRate, kSimReply, kLogin, &L::OnAckKept},
        {kCompanyTrade, kSimReply, kLogin, &L::OnAckKept},
        {kAccAccess, kSimPush, kLogin, &L::OnAccAccess},
        {kAccRelease, kSimPush, kLogin, &L::OnAccRelease},
        {kCashChange, kSimPush, kLogin, &L::OnCashChange},
        {kMarketControl, kSimPush, kLogin, &L::OnMarketControl},
        {kAccControlQuery, kSimPush, kLogin, &L::OnAccControlQuery},
        {kAccControl, kSimPush, kLogin, &L::OnAccControl},
        {kCreditLimit, kSimPush, kLogin, &L::OnLimitChange},
        {kMaxMargin, kSimPush, kLogin, &L::OnLimitChange},
        {kSimTradeAction, kSimPush, kLogin, &L::OnTradeAction},
        {kMaxLoan, kSimPush, kLogin, &L::OnLimitChange},
        {kDealOrderQuery, kSimPush, kLogin, &L::OnDealOrderQuery},
        {kSimAdminMsg, kSimPush, kLogin, &L::OnAdminMsg},
        {kTradeConfMark, kSimPush, kLogin, &L::OnTradeConfMark},
        {kSimApprovalQuery, kSimPush, kLogin, &L::OnApprovalQuery},
        {kSimApprovalAction, kSimPush, kLogin, &L::OnApprovalAction},
        {kAEInfoQuery, kSimPush, kLogin, &L::OnAEInfoQuery},
        {kSimAEOrder, kSimReply, kLogin, &L::OnAEOrderAck},
        {kTradingLimit, kSimPush, kLogin, &L::OnLimitChange},
        {kPasswordChange, kSimPush, kLogin, &L::OnPasswordChange},
        {kSimGeneralMessage, kSimReply, kLogin, &L::OnAckKept},
        {kSimQuoteRequest, kSimPush, kLogin, &L::OnQuoteRequest},
        {kServerAddress, kSimPush, kLogin, &L::OnServerAddress},
        {kTrade2, kSimReply, kLogin, &L::OnAckKept},
        {kAccQuery, kSimPush, kLogin, &L::OnAccQuery},
        {kTradeUpdate, kSimReply, kLogin, &L::OnTradeAck},
        {kSimTextQuery, kSimPush, kLogin, &L::OnTextQuery},
        {kSimPosChange, kSimPush, kLogin, &L::OnPosChange},
        {kSimReallocTrade, kSimPush, kLogin, &L::OnReallocTrade},
        {kLoadTrades, kSimPush, kLogin, &L::OnLoadTrades},
        {kReloadTrades, kSimPush, kLogin, &L::OnReloadTrades},
        {kTradeReport, kSimReply, kLogin, &L::OnAckKept},
        {kLoadData, kSimPush, kLogin, &L::OnLoadData},
        {kLoadAEOrder, kSimPush, kLogin, &L::OnLoadAEOrder},
        {kSimUserCtrl, kSimPush, kLogin, &L::OnUserCtrl},
        {kChallengeTime, kSimReply, kLogin, &L::OnChallengeTimeAnswer},
        {kChangeLanguage, kSimPush, kLogin, &L::OnChangeLanguage},
        {kSimChallengeState, kSimReply, kLogin, &L::OnChallengeAnswer},
        {kSimChallengeRenew, kSimPush, kLogin, &L::OnChallengeRenew},
        {kSimRemoveDevice, kSimPush, kLogin, &L::OnRemoveDevice},
        {kSimDeviceListQuery, kSimPush, kLogin, &L::OnDeviceListQuery},
        {kIdleTime, kSimPush, kLogin, &L::OnIdleTime},
        {kSimTargetPos, kSimPush, kLogin, &L::OnTargetPos},
        {kSimTargetPosCancel, kSimPush, kLogin, &L::OnTargetPosCancel},
    };
    // Compares neighbours at compile time, because FindRoute searches by halving and would miss
    // entries in an unsorted table. An id may appear twice only with rising classes, so a new
    // route has to be put in its place by id and not at the end.
    constexpr auto sorted = [] {
        for (size_t i = 1; i < std::size(kRoutes); ++i) {
            const Route& a = kRoutes[i - 1];
            const Route& b = kRoutes[i];
            if (a.id > b.id || (a.id == b.id && a.msgClass >= b.msgClass))
                return false;
        }
        return true;
    };
    static_assert(sorted(), "the route table is sorted by id, then class, without repeats");
    return kRoutes;
}

// Finds the first entry not below the pair of id and class, then tests both for equality, since
// the search also stops at a neighbour. A 3109 sent as a push ends on the 3109 reply entry or the
// one after it, fails the test and gives null.
const SimTradeLogic::Route* SimTradeLogic::FindRoute(uint16_t id, uint8_t msgClass)
{
    const std::span<const Route> routes = Routes();
    const auto route =
        std::lower_bound(routes.begin(), routes.end(), std::pair{id, msgClass},
                         [](const Route& r, const std::pair<uint16_t, uint8_t>& key) {
                             return r.id != key.first ? r.id < key.first : r.msgClass < key.second;
                         });
    return route != routes.end() && route->id == id && route->msgClass == msgClass ? &*route : nullptr;
}

// A market passed in is borrowed and has to outlive this object; with null the object creates and
// owns one. The order of initialization matters: market_ points into ownMarket_, and accounts_ is
// built on data_ and the market that market_ points to.
SimTradeLogic::SimTradeLogic(SimData data, SimMarket* market)
    : data_(std::move(data)), ownMarket_(market ? nullptr : std::make_unique<SimMarket>()),
      market_(market ? market : ownMarket_.get()), accounts_(data_, *market_), oddLots_(data_)
{
    // Takes the present revisions as already matched, so that the first MatchMarket works only on
    // products that changed after construction.
    for (const auto& [code, product] : data_.products)
        matchedRevision_[code] = market_->Revision(code);
    accounts_.SetListener(this);
}

SimTradeLogic::~SimTradeLogic()
{
    // Undoes the registration made in the constructor, so accounts_ holds no pointer to this
    // object while the members are torn down.
    accounts_.SetListener(nullptr);
}

// Gives write access to a user of this object's own data, for changes such as a new password or a
// registered device. Callers have to test for null, which stands for an unknown id.
SimUser* SimTradeLogic::MutableUser(const std::string& id)
{
    // The data's own lookup, so that ids match as they do everywhere else.
    return const_cast<SimUser*>(data_.FindUser(id));
}

std::string SimTradeLogic::LoggedInUser(int connection) const
{
    auto found = sessions_.find(connection);
    return found == sessions_.end() ? std::string() : found->second.user;
}

// Builds the plain code-and-text answer. OnChangeLanguage uses it for success as well, with code 0
// and an empty text.
SimFrame SimTradeLogic::Refusal(uint16_t id, int32_t code, const char* text)
{
    return Body().Int32(tag::ReturnCode, code).Text(tag::ResultText, text).Frame(id);
}

// The entry point for terminal messages. Frames for the sending connection go to out, frames for
// the rest to others, and the body is copied into the record so that it outlives the caller's
// buffer.
void SimTradeLogic::OnMessage(int connection, uint16_t id, uint8_t msgClass, const uint8_t* body,
                              uint32_t length, std::vector<SimFrame>& out, Outbox* others)
{
    // Added before any check, so that unknown and refused messages are kept too. The handlers
    // write their refusal into this same record.
    SimReceived& record = received_.emplace_back();
    record.connection = connection;
    record.id = id;
    record.msgClass = msgClass;
    record.body.assign(body, body + length);
    const TMsgData message(static_cast<const void*>(body), length);
    const Route* route = FindRoute(id, msgClass);
    if (!route) {
        record.refusal = msgClass == kSimPush || msgClass == kSimReply ? "unknown message" : "not a request";
        return;
    }
    auto session = sessions_.find(connection);
    // Only a request gets the refusal frame. An acknowledgement that arrives without a session is
    // just noted, as nobody waits for an answer to it.
    if (route->needsLogin && session == sessions_.end()) {
        record.refusal = "not logged in";
        if (msgClass == kSimPush)
            out.push_back(Refusal(id, kSimNotLoggedIn, "Not logged in"));
        return;
    }
    // Takes the frames for other connections when the caller passes no outbox, so handlers can
    // write to it without a test; they are dropped on return.
    Outbox ignored;
    // The session pointer is null only where the route needs no login. It points into sessions_,
    // so a handler that erases the entry must not use it afterwards.
    Call call{connection, session == sessions_.end() ? nullptr : &session->second,
              message,    record,
              out,        others ? *others : ignored};
    (this->*route->handle)(call);
    // Runs after the handler, so that AE pushes follow the handler's own frames. It is given the
    // connection and not the session, because after a logout the session no longer exists.
    FlushAEPushes(connection, out, others ? *others : ignored);
}

// Sends the frames, in their order, to each session the test accepts. The calling connection gets
// them only if its own session passes, and a connection of -1, as MatchMarket uses, sends them all
// to the outbox.
void SimTradeLogic::ToSessions(const std::function<bool(const Session&)>& which, int connection,
                               const std::vector<SimFrame>& frames, std::vector<SimFrame>& out,
                               Outbox& others) const
{
    for (const auto& [other, session] : sessions_) {
        if (!which(session))
            continue;
        for (const SimFrame& frame : frames) {
            if (other == connection)
                out.push_back(frame);
            else
                others.emplace_back(other, frame);
        }
    }
}

// An empty account would match each session that has no account open, so callers have to rule that
// out where it can occur.
void SimTradeLogic::ToAccount(const std::string& account, int connection, const std::vector<SimFrame>& frames,
                              std::vector<SimFrame>& out, Outbox& others) const
{
    ToSessions([&account](const Session& session) { return session.account == account; }, connection, frames,
               out, others);
}

// Looks the right up in the user's data on each call instead of keeping it in the session, so
// there is no second copy to hold in step.
bool SimTradeLogic::IsDealerSession(const Session& session) const
{
    const SimUser* user = data_.FindUser(session.user);
    return user && SimUserHasRight(*user, Right::Administrator);
}

void SimTradeLogic::OnOrderRequest(Call& call)
{
    // A dealer acts on any account he serves, the one he accessed or not;
    // the reply goes to him, the account's pushes to its sessions.
    const bool dealer = IsDealerSession(*call.session);
    std::string named;
    const SimAccount* served = nullptr;
    if (dealer && GetText(call.body, tag::Account, 16, named))
        served = DealerAccount(*call.session, named);
    // A dealer who names no account, or one that DealerAccount does not find, falls back to the
    // session's own account, just like a user without the right. The string is empty when no
    // account is open.
    const std::string account = served ? served->id : call.session->account;
    std::vector<SimFrame> frames;
    accounts_.OnOrderRequest(account, call.body, qm::NowSeconds(), call.record.refusal, frames, !dealer);
    for (SimFrame& frame : frames) {
        // The 3103 reply belongs to the requester alone. With no account open the other frames go
        // to him too, since ToAccount would spread them over the sessions without an account. A
        // dealer acting on an account he has not opened gets only the reply, and that account's
        // sessions get the pushes.
        if (frame.id == kOrderRequest || account.empty())
            call.out.push_back(std::move(frame));
        else
            ToAccount(account, call.connection, {frame}, call.out, call.others);
    }
}

void SimTradeLogic::OnTradeAck(Call& call)
{
    if (!HasWidth(call.body, tag::TradeSequence, 4)) {
        call.record.refusal = "acknowledgement without its sequence";
        return;
    }
    // Trades and trade updates share this handler, so the message id is passed along to tell which
    // of the two is acknowledged.
    accounts_.OnTradeAck(call.session->account, call.record.id, call.body);
}

// Checks the form only. Unlike OnTradeAck it passes nothing on to the accounts, and a bad
// acknowledgement is noted in the record without an answer.
void SimTradeLogic::OnAckKept(Call& call)
{
    // The key each acknowledgement holds: the rate's sequence, the
    // message's number, else the sequence.
    const uint16_t id = call.record.id;
    const bool keyed = id == kCcyRate             ? HasWidth(call.body, tag::BlotterId, 2)
                       : id == kSimGeneralMessage ? HasWidth(call.body, tag::RequestNo, 4)
                                                  : HasWidth(call.body, tag::TradeSequence, 4);
    if (!keyed)
        call.record.refusal = "acknowledgement without its key";
}

void SimTradeLogic::OnLoadTrades(Call& call)
{
    int32_t after = 0;
    if (call.body.GetInt32(tag::TradeTime, &after) != 0) {
        call.record.refusal = "malformed trade load";
        return;
    }
    accounts_.SendTrades(call.session->account, after, false, qm::NowSeconds(), call.out);
}

// The time field has to be present, but its value is not used: the load starts from 0 with the
// reload flag set, where OnLoadTrades starts from the time given. A dealer gets the AE trades
// after those of his account.
void SimTradeLogic::OnReloadTrades(Call& call)
{
    int32_t value = 0;
    if (call.body.GetInt32(tag::TradeTime, &value) != 0) {
        call.record.refusal = "malformed trade reload";
        return;
    }
    accounts_.SendTrades(call.session->account, 0, true, qm::NowSeconds(), call.out);
    if (IsDealerSession(*call.session))
        SendAETrades(*call.session, call.out);
}

void SimTradeLogic::OnUserCtrl(Call& call)
{
    std::string user;
    uint8_t value = 0;
    if (!HasWidth(call.body, tag::UserId, 16) || !GetText(call.body, tag::UserId, 16, user) ||
        call.body.GetUInt8(tag::Flag, &value) != 0) {
        call.record.refusal = "malformed user control";
        call.out.push_back(Refusal(kSimUserCtrl, kSimMalformed, "Malformed user control"));
        return;
    }
    // An unknown user and a sender without the dealer's right get the same code and text, so the
    // answer does not tell which of the two it was.
    SimUser* target = MutableUser(user);
    const bool allowed = target && IsDealerSession(*call.session);
    if (!allowed)
        call.record.refusal = "user control not allowed";
    // The flag is read unsigned and echoed signed, which leaves the byte as it was: 200 becomes
    // -56, and both are 0xC8 on the wire.
    call.out.push_back(Body()
                           .Text(tag::UserId, user)
                           .Int8(tag::Flag, static_cast<int8_t>(value))
                           .Int32(tag::ReturnCode, allowed ? 0 : kSimNotADealer)
                           .Text(tag::ResultText, allowed ? "OK" : "Not allowed")
                           .Frame(kSimUserCtrl));
}

// Languages 0 to 2 are taken. A missing or other value is answered with the malformed code, so
// this request gets a reply either way.
void SimTradeLogic::OnChangeLanguage(Call& call)
{
    int8_t language = 0;
    const bool valid = call.body.GetInt8(tag::NewLanguage, &language) == 0 && language >= 0 && language <= 2;
    if (!valid)
        call.record.refusal = "malformed language change";
    call.out.push_back(Refusal(kChangeLanguage, valid ? 0 : kSimMalformed, valid ? "" : "Invalid language"));
}

void SimTradeLogic::OnIdleTime(Call& call)
{
    // Taken as a report; the Parts give it no answer.
    int32_t seconds = 0;
    if (call.body.GetInt32(tag::IdleSeconds, &seconds) != 0)
        call.record.refusal = "malformed idle time";
}

void SimTradeLogic::OnChallengeRenew(Call& call)
{
    int8_t type = 0;
    if (call.body.GetInt8(tag::Mode614, &type) != 0) {
        call.record.refusal = "malformed challenge renewal";
        return;
    }
    // Opens a challenge with a new number, which replaces the pending one: an answer that still
    // carries the old number is then refused.
    PushChallenge(*call.session, call.out);
}

// Turns down each answer of this kind and echoes its time. The challenges opened in PushChallenge
// are answered through OnChallengeAnswer instead.
void SimTradeLogic::OnChallengeTimeAnswer(Call& call)
{
    int32_t time = 0;
    call.body.GetInt32(tag::Time, &time);
    call.record.refusal = "no challenge of that kind was sent";
    call.out.push_back(Body()
                           .Int32(tag::Time, time)
                           .Int32(tag::ReturnCode, kSimWrongChallengeCode)
                           .Text(tag::ResultText, "No such challenge")
                           .Frame(kChallengeTime));
}

void SimTradeLogic::OnDeviceListQuery(Call& call)
{
    call.out.push_back(DeviceListPush(data_.FindUser(call.session->user)->devices));
}

void SimTradeLogic::OnTextQuery(Call& call)
{
    oddLots_.OnTextQuery(call.body, call.record.refusal, call.out);
}

// The pushes go to every logged-in session, whatever its account, and the requester's copy comes
// back in out.
void SimTradeLogic::OnQuoteRequest(Call& call)
{
    std::vector<SimFrame> pushes;
    // The qualified name is needed: inside the class the plain name means this method, which hides
    // the free function. The two target-position handlers below do the same.
    qm::sim::OnQuoteRequest(call.body, call.record.refusal, pushes);
    ToSessions([](const Session&) { return true; }, call.connection, pushes, call.out, call.others);
}

void SimTradeLogic::OnTargetPos(Call& call)
{
    // The trading step that the free function calls between its reply and the update. Returning
    // true reports the target as reached; false, which an unknown product also gives, reports it
    // as still working.
    const auto work = [this](const SimTargetPos& request, std::vector<SimFrame>& pushes) {
        const auto product = data_.products.find(request.product);
        if (product == data_.products.end())
            return false;
        // Positions are signed, with short below zero, and the order covers the difference. With
        // side 'S', quantity 2 and a net position of 3, the target is -2 and the gap -5, so 5 are
        // sold. A gap of 0 needs no order and counts as reached.
        const int32_t target = request.side == 'S' ? -request.qty : request.qty;
        const int32_t gap = target - accounts_.NetPosition(request.account, request.product);
        if (gap == 0)
            return true;
        SimOrder order;
        order.product = request.product;
        order.side = gap > 0 ? 'B' : 'S';
        order.qty = gap > 0 ? gap : -gap;
        order.orderType = static_cast<uint8_t>(request.orderType);
        // Orders hold the price as a whole number scaled by the product's decimals, so 12.34 with
        // 2 decimals becomes 1234. Rounding matters: 0.29 times 100 comes out just below 29 in
        // floating point, and a plain cast would give 28.
        order.price =
            static_cast<int32_t>(std::llround(request.price * std::pow(10.0, product->second.decimals)));
        order.ref = "TARGETPOS";
        return accounts_.PlaceOrder(request.account, order, qm::NowSeconds(), pushes);
    };
    qm::sim::OnTargetPos(call.session->account, call.body, call.record.refusal, call.out, work);
}

void SimTradeLogic::OnTargetPosCancel(Call& call)
{
    qm::sim::OnTargetPosCancel(call.body, qm::NowSeconds(), call.record.refusal, call.out);
}

// Checks a login in a fixed order: field widths, login key present, user and password, the gate,
// then the key's value. The first failure decides the answer. Only the accepting paths reach the
// part that creates the session and sends the opening pushes.
void SimTradeLogic::OnUserLogin(Call& call)
{
    // The fields that must be there at a fixed width, as tag and bytes. The login key is left out
    // because its length may vary; it is read separately, up to 100 characters.
    static const struct {
        uint16_t tag;
        uint32_t width;
    } kWidths[] = {{30, 16}, {501, 2}, {502, 8}, {503, 8}, {662, 8}, {504, 1}, {31, 16}, {529, 4}};
    for (const auto& field : kWidths) {
        if (!HasWidth(call.body, field.tag, field.width)) {
            call.record.refusal = "field " + std::to_string(field.tag) + " missing or of the wrong width";
            call.out.push_back(Refusal(kUserLogin, kSimMalformed, "Malformed login request"));
            return;
        }
    }
    std::string userId;
    std::string password;
    std::string loginKey;
    int32_t clientTime = 0;
    GetText(call.body, tag::UserId, 16, userId);
    GetText(call.body, tag::Password, 16, password);
    call.body.GetInt32(tag::LoginTime, &clientTime);
    if (!GetText(call.body, tag::LoginProof, 100, loginKey)) {
        call.record.refusal = "no login key";
        call.out.push_back(Refusal(kUserLogin, kSimMalformed, "Malformed login request"));
        return;
    }

    const SimUser* user = data_.FindUser(userId);
    // An unknown user and a wrong password get the same answer.
    if (!user || user->password != password) {
        call.record.refusal = "wrong user id or password";
        call.out.push_back(Refusal(kUserLogin, kSimBadUser, "Invalid user id or password"));
        return;
    }
    // Tested after the password, so wrong credentials are reported as such even while logins are
    // being refused.
    if (loginGate_.Refusing()) {
        call.record.refusal = "logins refused for a while";
        call.out.push_back(Refusal(kUserLogin, kSimLoginsRefused, "Server busy, please try later"));
        return;
    }
    // Room for a key of 100 characters and its closing zero. The key is worked out from the user
    // id and the login time in the request, so both have to be the values the terminal used.
    char expectedKey[101] = {};
    if (LoginKey(userId.c_str(), clientTime, expectedKey, sizeof(expectedKey)) != 0 ||
        loginKey != expectedKey) {
        call.record.refusal = "login key does not match";
        call.out.push_back(Refusal(kUserLogin, kSimBadLoginKey, "Invalid terminal"));
        return;
    }

    const int32_t now = static_cast<int32_t>(qm::NowSeconds());
    // The configured path decides how a correct login ends. BadProof and TimeSkew still open a
    // session, with a spoiled proof or a shifted time. Refuse, Redirect and Silent return before a
    // session exists, and Silent sends no frame at all.
    switch (user->login) {
    case SimLoginPath::Accept:
        call.out.push_back(LoginAccepted(*user, now, true));
        break;
    case SimLoginPath::BadProof:
        call.out.push_back(LoginAccepted(*user, now, false));
        break;
    case SimLoginPath::TimeSkew:
        call.out.push_back(LoginAccepted(*user, now + user->timeSkew, true));
        break;
    case SimLoginPath::Refuse:
        call.out.push_back(Refusal(kUserLogin, user->refuseCode, user->refuseText.c_str()));
        return;
    case SimLoginPath::Redirect:
        call.out.push_back(Body()
                               .Int32(tag::ReturnCode, kSimRedirect)
                               .Text(tag::ResultText, "Please use another server")
                               .Text(tag::TradeHost, user->redirect.host)
                               .UInt16(tag::TradePort, user->redirect.port)
                               .Frame(kUserLogin));
        return;
    case SimLoginPath::Silent:
        return;
    }
    Session& session = sessions_[call.connection];
    // A second login on the same connection starts from an empty session, so neither the account
    // nor an open challenge of the first one carries over.
    session = Session{};
    session.user = user->id;
    session.account = user->openAccount;
    GetText(call.body, tag::DeviceId, 200, session.deviceId);
    // Has to be the time sent in the login reply, skew included, because OnChallengeAnswer uses it
    // to work out the response it expects.
    session.loginTime = user->login == SimLoginPath::TimeSkew ? now + user->timeSkew : now;
    accounts_.LoginPushes(call.out);
    LoginServicePushes(data_, now, call.out);
    SystemListPushes(*user, call.out);
    if (!user->openAccount.empty())
        accounts_.LoadAccount(user->openAccount, now, call.out);
    if (!user->challengeCode.empty())
        PushChallenge(session, call.out);
    // The AE order pushes the user's last connection did not acknowledge.
    for (const AEPush& push : aePending_[user->id])
        call.out.push_back(push.frame);
}

// Opens a challenge for the session, or does nothing for a user without a challenge code.
// OnUserLogin and OnChallengeRenew both come through here.
void SimTradeLogic::PushChallenge(Session& session, std::vector<SimFrame>& out)
{
    const SimUser* user = data_.FindUser(session.user);
    if (!user || user->challengeCode.empty())
        return;
    // Counted up before use, because 0 in challengeRequest means that no challenge is open.
    session.challengeRequest = ++challengeCounter_;
    session.challengeTime = static_cast<int32_t>(qm::NowSeconds());
    // A device that is already registered is challenged with the time of its registration, not the
    // present one. That time lets OnChallengeAnswer recognise the device and check against its
    // stored code.
    for (const SimDevice& device : user->devices)
        if (device.id == session.deviceId && !device.registrationCode.empty())
            session.challengeTime = device.registrationTime;
    out.push_back(ChallengePush(session.challengeTime, session.challengeRequest,
                                "Please enter the authentication code sent to you", 0));
}

// Compares the answer with the response computed for this device, challenge time and login time.
// Success registers the device, so later challenges rest on the stored code.
void SimTradeLogic::OnChallengeAnswer(Call& call)
{
    auto found = sessions_.find(call.connection);
    int32_t requestNo = 0;
    std::string response;
    if (found == sessions_.end() || call.body.GetInt32(tag::RequestNo, &requestNo) != 0 ||
        !GetText(call.body, tag::ChallengeResponse, 1000, response)) {
        call.record.refusal = "malformed or unexpected challenge answer";
        return;
    }
    Session& session = found->second;
    auto result = [&](int32_t code, const char* text) {
        call.out.push_back(Body()
                               .Int32(tag::RequestNo, requestNo)
                               .Int32(tag::ReturnCode, code)
                               .Text(tag::ResultText, text)
                               .Frame(kSimChallengeResult));
    };
    SimUser* user = MutableUser(session.user);
    // The number has to match the challenge last pushed to this session. Answers to a replaced,
    // finished or never opened challenge end here.
    if (!user || session.challengeRequest == 0 || requestNo != session.challengeRequest) {
        call.record.refusal = "no such challenge";
        result(kSimWrongChallengeCode, "No such challenge");
        return;
    }
    auto device = std::find_if(user->devices.begin(), user->devices.end(),
                               [&](const SimDevice& d) { return d.id == session.deviceId; });
    // The stored code counts only if the challenge went out with its registration time. Otherwise
    // the code is derived afresh from the user's challenge code, the device and the challenge
    // time.
    const bool registered = device != user->devices.end() && !device->registrationCode.empty() &&
                            device->registrationTime == session.challengeTime;
    const std::string registration =
        registered
            ? device->registrationCode
            : VQCryptoUtils::RegistrationCode(user->challengeCode, session.deviceId, session.challengeTime);
    if (response != VQCryptoUtils::ChallengeResponse(registration, session.deviceId, session.challengeTime,
                                                     session.loginTime)) {
        // The challenge stays open after a wrong response, so the terminal can answer again under
        // the same number.
        call.record.refusal = "wrong challenge response";
        result(kSimWrongChallengeCode, "Invalid authentication code");
        return;
    }
    if (device == user->devices.end()) {
        SimDevice added;
        added.id = session.deviceId;
        added.info = "MODEL:Sim,NAME:Terminal";
        // Inserting may move the list's elements, so the iterator is taken anew from the insert
        // before the code and time are written through it.
        device = user->devices.insert(user->devices.end(), added);
    }
    device->registrationCode = registration;
    device->registrationTime = session.challengeTime;
    // Closes the challenge, so sending the same answer again gives "No such challenge".
    session.challengeRequest = 0;
    result(0, "Authenticated");
}

void SimTradeLogic::OnRemoveDevice(Call& call)
{
    int8_t scope = 0;
    std::string deviceId;
    SimUser* user = MutableUser(call.session->user);
    if (!user || call.body.GetInt8(tag::ApprovalKind, &scope) != 0) {
        call.record.refusal = "malformed device removal";
        return;
    }
    GetText(call.body, tag::DeviceId, 200, deviceId); // empty for all devices
    // Scope 1 removes all devices and scope 2 the one named; any other scope removes none. No
    // frame answers the request, and a removed device has to register again at its next challenge.
    std::erase_if(user->devices, [&](const SimDevice& device) {
        return scope == 1 || (scope == 2 && device.id == deviceId);
    });
}

void SimTradeLogic::OnPasswordChange(Call& call)
{
    std::string userId;
    std::string oldPassword;
    std::string newPassword;
    int8_t flag = 0;
    // Reads userId by reference when it is called, so the malformed reply, sent before the field
    // is read, carries an empty id.
    auto reply = [&](int32_t code, const char* text) {
        call.out.push_back(Body()
                               .Text(tag::UserId, userId)
                               .Int32(tag::ReturnCode, code)
                               .Text(tag::ResultText, text)
                               .Frame(kPasswordChange));
    };
    if (!HasWidth(call.body, tag::UserId, 16) || !HasWidth(call.body, tag::Password, 16) ||
        !HasWidth(call.body, tag::NewPassword, 16) || call.body.GetInt8(tag::Value93, &flag) != 0) {
        call.record.refusal = "malformed password change";
        reply(kSimMalformed, "Malformed password change");
        return;
    }
    GetText(call.body, tag::UserId, 16, userId);
    GetText(call.body, tag::Password, 16, oldPassword);
    GetText(call.body, tag::NewPassword, 16, newPassword);
    SimUser* user = MutableUser(call.session->user);
    // The id in the request has to be the session's own exactly; a user cannot change the password
    // of another, dealer or not.
    if (!user || userId != call.session->user) {
        call.record.refusal = "password change for another user";
        reply(kSimBadUser, "Invalid user id");
        return;
    }
    // An empty new password is refused with the same code and text as a wrong old one.
    if (oldPassword != user->password || newPassword.empty()) {
        call.record.refusal = "wrong old password";
        reply(kSimWrongOldPassword, "Invalid old password");
        return;
    }
    user->password = newPassword;
    reply(0, "Password changed");
}

// Does nothing for a connection that never logged in or has already logged out, so a logout
// followed by a close reports the loss to the accounts only once. The account is read before the
// session is erased.
void SimTradeLogic::OnClosed(int connection)
{
    auto session = sessions_.find(connection);
    if (session == sessions_.end())
        return;
    accounts_.ConnectionLost(session->second.account);
    sessions_.erase(session);
}

void SimTradeLogic::AddProduct(const SimProduct& product, std::vector<SimFrame>& classes)
{
    data_.products[product.code] = product;
    market_->AddProduct(product);
    // Read after the market has the product, so that adding it does not count as a change still to
    // be matched. The pushes for the terminals are only collected in classes; sending them is up
    // to the caller.
    matchedRevision_[product.code] = market_->Revision(product.code);
    accounts_.TradeClassPushes(classes);
}

// False when the market does not take the price, and then nothing is matched. Otherwise the frames
// from matching are in out by the time it returns.
bool SimTradeLogic::SetLastPrice(const std::string& product, int32_t price, Outbox& out,
                                 const SimTouch& touch)
{
    if (!market_->SetLast(product, price, touch))
        return false;
    MatchMarket(out);
    return true;
}

// Matches the products whose market revision moved since the last run. Comparing revisions also
// catches changes made by another user of a shared market, as each object keeps its own record of
// what it has matched.
void SimTradeLogic::MatchMarket(Outbox& out)
{
    const int64_t now = qm::NowSeconds();
    for (auto& [product, matched] : matchedRevision_) {
        if (market_->Revision(product) == matched)
            continue;
        std::map<std::string, std::vector<SimFrame>> pushes;
        accounts_.MatchProduct(product, now, pushes);
        // Read again after matching, so that a change made by the matching itself does not set off
        // another run for the same product.
        matched = market_->Revision(product);
        for (auto& [account, frames] : pushes) {
            // Stays empty: no connection is the caller here, so -1 sends all frames to the outbox.
            std::vector<SimFrame> none;
            ToAccount(account, -1, frames, none, out);
        }
    }
    std::vector<SimFrame> none;
    FlushAEPushes(-1, none, out);
}

// Fills part of one order on demand and tells each session that has the account open. False, with
// nothing sent, when the accounts do not take the fill.
bool SimTradeLogic::FillPart(const std::string& account, int32_t orderNo, int32_t qty, Outbox& out)
{
    std::vector<SimFrame> frames;
    if (!accounts_.FillPart(account, orderNo, qty, qm::NowSeconds(), frames))
        return false;
    for (const auto& [connection, session] : sessions_)
        if (session.account == account)
            for (const SimFrame& frame : frames)
                out.emplace_back(connection, frame);
    std::vector<SimFrame> none;
    FlushAEPushes(-1, none, out);
    return true;
}

// Sends overdue trades again, session by session. It goes by the time passed in, where MatchMarket
// and FillPart read the clock, so the caller has to pass seconds on that same scale.
void SimTradeLogic::Tick(int64_t now, Outbox& out)
{
    for (const auto& [connection, session] : sessions_) {
        std::vector<SimFrame> frames;
        accounts_.ResendUnacked(session.account, now, kTradeResendSeconds, frames);
        for (SimFrame& frame : frames)
            out.emplace_back(connection, std::move(frame));
    }
}

// Builds the accepting reply. The proof is worked out from the system id, the user and serverTime,
// so the same serverTime has to go out as the login time. The clock field is separate: it takes
// the present time plus the configured offset.
SimFrame SimTradeLogic::LoginAccepted(const SimUser& user, int32_t serverTime, bool goodProof) const
{
    char proof[101] = {};
    ReplyProof(data_.systemId.c_str(), user.id.c_str(), serverTime, proof, sizeof(proof));
    // Changing one character is sure to break the proof: a leading '0' becomes '1' and any other
    // character becomes '0'. Length and the remaining characters stay as they were.
    if (!goodProof)
        proof[0] = proof[0] == '0' ? '1' : '0';
    char token[64];
    // Ends in the low 32 bits of the millisecond clock as 8 hex digits. With a 16-character id the
    // token takes 29 characters, well within the buffer, and a longer id would be cut off by
    // snprintf, not overrun it.
    std::snprintf(token, sizeof(token), "SSO-%s-%08llX", user.id.c_str(),
                  static_cast<unsigned long long>(qm::NowMilliseconds() & 0xFFFFFFFF));
    Body body;
    body.Text(tag::UserId, user.id)
        .Double(tag::Version, data_.serverVersion)
        .Double(tag::Release, data_.serverRelease)
        .Text(tag::SystemId, data_.systemId)
        .Int8(tag::Count, static_cast<int8_t>(user.rights.size()));
    // One field per word, all under the same tag, right behind the count that tells the reader how
    // many follow.
    for (uint32_t word : user.rights)
        body.UInt32(524, word);
    body.UInt32(537, 0)
        .Text(tag::ServerText, "SIM")
        .Int32(tag::ServerClock, static_cast<int32_t>(qm::NowSeconds() + data_.clockOffset))
        .Int32(tag::LoginTime, serverTime)
        .Int32(tag::Value596, 1)
        .Int32(tag::ReturnCode, 0)
        .Text(tag::ResultText, "Login OK")
        .Text(tag::LoginProof, proof)
        .Text(tag::SessionToken, token)
        .Text(tag::LinkLoginKey, std::string("KEY-") + user.id);
    // Left out when the user has no account to open or the data does not know it. The login
    // succeeds all the same, without the capacities.
    if (const SimAccount* account = data_.FindAccount(user.openAccount)) {
        body.Text(tag::Account, account->id)
            .UInt16(tag::BalanceCount, account->balanceCapacity)
            .UInt16(tag::PositionCount, account->positionCapacity)
            .UInt16(tag::OrderCount, accounts_.OrderCapacity(*account));
    }
    return body.Frame(kUserLogin);
}

void SimTradeLogic::OnServerAddress(Call& call)
{
    int16_t code = 0;
    if (call.body.GetInt16(tag::LinkCode, &code) != 0) {
        call.record.refusal = "no link code";
        call.out.push_back(Refusal(kServerAddress, kSimMalformed, "Malformed address request"));
        return;
    }
    Body reply;
    reply.Int16(tag::LinkCode, code).Int32(tag::ReturnCode, 0);
    auto hosts = data_.addresses.find(code);
    // Without configured addresses the default entry answers: "the trade
    // server's host at the link's default port".
    if (hosts != data_.addresses.end()) {
        // The count comes first, then a host and port for each entry. The port is sent as a signed
        // 16-bit value with the same bits, so 50000 goes out as -15536 and reads back as 50000
        // when taken as unsigned.
        reply.UInt16(tag::Count, static_cast<uint16_t>(hosts->second.size()));
        for (const SimHost& host : hosts->second)
            reply.Text(tag::TradeHost, host.host).Int16(tag::TradePort, static_cast<int16_t>(host.port));
    }
    call.out.push_back(reply.Frame(kServerAddress));
}

void SimTradeLogic::OnAccAccess(Call& call)
{
    std::string account;
    int8_t flag = 0;
    if (!HasWidth(call.body, tag::Account, 16) || !GetText(call.body, tag::Account, 16, account) ||
        call.body.GetInt8(tag::AccessFlag, &flag) != 0 || !HasWidth(call.body, tag::AccessValue, 4)) {
        call.record.refusal = "malformed account access";
        call.out.push_back(Refusal(kAccAccess, kSimMalformed, "Malformed account request"));
        return;
    }
    const SimUser* user = data_.FindUser(call.session->user);
    const SimAccount* found = data_.FindAccount(account);
    // The account has to exist and be on the user's list. Both failures give the same answer and
    // leave the session on the account it had.
    if (!user || !found ||
        std::find(user->accounts.begin(), user->accounts.end(), found->id) == user->accounts.end()) {
        call.record.refusal = "account not open to the user";
        call.out.push_back(Body()
                               .Text(tag::Account, account)
                               .Int32(tag::ReturnCode, kSimUnknownAccount)
                               .Text(tag::ResultText, "Account not found")
                               .Frame(kAccAccess));
        return;
    }
    // From here on the session gets this account's pushes and its requests act on it. The id comes
    // from the data and not from the request, so that comparisons with other sessions hold.
    call.session->account = found->id;
    call.out.push_back(Body()
                           .Text(tag::Account, found->id)
                           .UInt16(tag::BalanceCount, found->balanceCapacity)
                           .UInt16(tag::PositionCount, found->positionCapacity)
                           .UInt16(tag::OrderCount, accounts_.OrderCapacity(*found))
                           .UInt8(tag::AccessFlag, static_cast<uint8_t>(flag))
                           .Int32(tag::LoginTime, static_cast<int32_t>(qm::NowSeconds()))
                           .Int32(tag::ReturnCode, 0)
                           .Text(tag::ResultText, "Account OK")
                           .Frame(kAccAccess));
    // Follows the reply, so the terminal has the account's capacities before its contents arrive.
    // A dealer then also learns whether trades await confirmation.
    accounts_.LoadAccount(found->id, qm::NowSeconds(), call.out);
    if (IsDealerSession(*call.session))
        call.out.push_back(TradeConfNotice(found->id));
}

// States whether the account awaits confirmation, as 1 or 0 in two fields. It is framed as a push,
// as no request asks for it by this id.
SimFrame SimTradeLogic::TradeConfNotice(const std::string& account) const
{
    const uint8_t needed = accounts_.AwaitsConfirmation(account) ? 1 : 0;
    return Body()
        .Text(tag::Account, account)
        .UInt8(tag::ConfirmationNeeded, needed)
        .Int8(tag::Value617, static_cast<int8_t>(needed))
        .Int32(tag::Value727, 0)
        .Int32(tag::Value728, 0)
        .Frame(kTradeConfNotice, kSimPush);
}

void SimTradeLogic::OnAccRelease(Call& call)
{
    // The session stays logged in with an empty account, so ToAccount no longer reaches it until
    // another account is accessed.
    call.session->account.clear();
    call.out.push_back(
        Body().Int32(tag::ReturnCode, 0).Text(tag::ResultText, "Account released").Frame(kAccRelease));
}

void SimTradeLogic::OnUserLogout(Call& call)
{
    accounts_.ConnectionLost(call.session->account);
    // Destroys the session that call.session points to, so the accounts are told first and the
    // reply below is built without it.
    sessions_.erase(call.connection);
    call.out.push_back(
        Body().Int32(tag::ReturnCode, 0).Text(tag::ResultText, "Logout OK").Frame(kUserLogout));
}

} // namespace qm::sim
