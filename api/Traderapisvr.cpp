/*
 * Serves the order side of the Trader API to one logged-in client at a time: it parses request
 * lines, passes them to the core, and writes replies and pushes to the socket. HandleLine routes
 * the received lines; a successful login makes a socket the served client. Logins, logouts and
 * account switches can finish later, so a request sets a login step, which the matching reply
 * method returns to idle. Trades arriving without an order number are held until an order reply
 * supplies it. Messages are built over one shared buffer, so one must be sent before the next is
 * started.
 */
#include "api/Traderapisvr.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string.h> // explicit_bzero

#include "api/Apirecv.h"
#include "core/Clock.h"
#include "core/Commonio.h"

namespace {

// The protocol version and release the login reply reports.
constexpr double kApiVersion = 1;
constexpr double kApiRelease = 8.8;

constexpr int32_t kApiMsgHeartbeat = 0;
constexpr int32_t kApiMsgUserLogin = 3101;
constexpr int32_t kApiMsgUserLogout = 3102;
constexpr int32_t kApiMsgOrder = 3103;
constexpr int32_t kApiMsgAccountLogin = 3121;
constexpr int32_t kApiMsgAccountLogout = 3122;
constexpr int32_t kApiMsgClientHeartbeat = 9000;
constexpr int32_t kApiMsgClientHeartbeat2 = 9001;
constexpr int32_t kApiMsgAccountReady = 9003;

constexpr int kText16 = 16;

// Compares at most n characters without regard to case and stops at a common terminator, so "Joe"
// equals "JOE". Neither text needs a terminator if both have n characters.
bool SameUpper(const char* a, const char* b, int n)
{
    for (int i = 0; i < n; ++i) {
        int ca = std::toupper(static_cast<unsigned char>(a[i]));
        int cb = std::toupper(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
    return true;
}

// Begins a message with its id and kind. In this code kind 3 marks the reply to a request and 0 a
// message the client did not ask for, such as the ready notice or a heartbeat.
void StartMessage(TTextAPIMsg& msg, int32_t id, int32_t kind)
{
    msg.Clear();
    msg.AddInt(id);
    msg.AddInt(kind);
}

// Adapter that lets ParseOrderRequest ask the core for a product's decimals through a plain
// function pointer. The untyped argument must be the TTraderApiCore pointer itself, since the cast
// does not check it.
int32_t DecimalsFromCore(const char* code, void* core)
{
    return static_cast<TTraderApiCore*>(core)->ProductDecimals(code);
}

} // namespace

// Makes the loggable copy of received bytes; the bytes that get parsed are not touched. In each
// line starting with "3101," the password is replaced, so "3101,0,joe,secret,host" becomes
// "3101,0,joe,****,host". An empty password field stays empty.
std::string MaskedApiChunk(const char* bytes, int32_t length)
{
    std::string text(bytes, static_cast<size_t>(length));
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        if (text.compare(start, 5, "3101,") == 0) {
            // The password is the fourth field: id, kind, user, password.
            size_t field = start;
            // Stops just behind the third comma, or at the end of the line when it has fewer; in
            // that case nothing is replaced.
            for (int commas = 0; commas < 3 && field < end; ++field)
                if (text[field] == ',')
                    ++commas;
            size_t fieldEnd = text.find_first_of(",\r\n", field);
            fieldEnd = fieldEnd == std::string::npos || fieldEnd > end ? end : fieldEnd;
            if (field < fieldEnd) {
                text.replace(field, fieldEnd - field, "****");
                // The replacement may change the length of the text, so the line end found earlier
                // no longer holds and is searched again.
                end = text.find('\n', field);
                end = end == std::string::npos ? text.size() : end;
            }
        }
        start = end + 1;
    }
    return text;
}

TTraderAPISvr::TTraderAPISvr(TTraderApiCore& core, TSend send, TLog log)
    : core_(core), send_(std::move(send)), log_(std::move(log))
{
}

// Formats into a fixed buffer, so a line longer than 2047 characters is cut. Without a log
// function the line is dropped.
void TTraderAPISvr::Log(const char* format, ...)
{
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (log_)
        log_(text);
}

void TTraderAPISvr::Refresh()
{
    if (refresh_)
        refresh_();
}

// A missing send function counts as a failed send. Failure is only logged, with the result filled
// into errorText, so that text needs one %d.
void TTraderAPISvr::Send(int sock, TTextAPIMsg& msg, const char* errorText)
{
    const int32_t length = msg.TextLength();
    if (state_.showMessages)
        Log("Send: %.*s", length, msg.Text());
    const int32_t result = send_ ? send_(sock, msg.Text(), length) : -1;
    if (result < 0)
        Log(errorText, result);
}

// Local Only is checked before any state changes, so a refused peer does not disturb the client
// already connected. An accepted connection takes over and clears the served client: it has to log
// in before its requests are served.
bool TTraderAPISvr::OnAccepted(int sock, uint32_t peerAddress)
{
    const std::string peer = ApiPeerText(peerAddress);
    if (state_.localOnly && !IsLocalApiPeer(peerAddress)) {
        Log("Order Link refused from %s: Local Only is on!", peer.c_str());
        return false;
    }
    state_.connectedClient = sock;
    state_.apiClient = -1;
    Refresh();
    Log("Order Link Connected from %s!", peer.c_str());
    return true;
}

void TTraderAPISvr::OnClosed(int sock)
{
    // A newer connection may have taken over already; the late close of the older socket must not
    // reset it.
    if (sock != state_.connectedClient)
        return;
    state_.connectedClient = -1;
    state_.apiClient = -1;
    Refresh();
    Log("Order Link Disconnected!");
}

int32_t TTraderAPISvr::OnReceived(int sock, const char* bytes, int32_t length)
{
    if (state_.showMessages)
        Log("Recv: %s", MaskedApiChunk(bytes, length).c_str());
    return ReceiveApiLines(bytes, length,
                           [&](int32_t id, TTextAPIMsg& line) { return HandleLine(sock, id, line); });
}

// Returns 0 for a line that is dealt with, including one that is ignored, and kApiLineIncomplete
// when its fields could not all be read. Heartbeats and logins come before the served check,
// because they are valid on a socket that has not logged in.
int TTraderAPISvr::HandleLine(int sock, int32_t id, TTextAPIMsg& line)
{
    if (id == kApiMsgClientHeartbeat || id == kApiMsgClientHeartbeat2)
        return 0;
    if (id == kApiMsgUserLogin)
        return OnUserLogin(sock, line);
    const bool served = state_.started && sock == state_.apiClient;
    if (!served) {
        // Before a login only an order request is answered, and refused.
        if (id == kApiMsgOrder && state_.started) {
            TApiOrderRequest request;
            if (ParseOrderRequest(line, DecimalsFromCore, &core_, request) != 0)
                return kApiLineIncomplete;
            ReplyOrderRefused(sock, kApiFailed, "Invalid Order!", request);
            return 0;
        }
        // Other requests before a login get no reply, but the line is still checked for
        // completeness.
        return ApiLineComplete(line) ? 0 : kApiLineIncomplete;
    }
    switch (id) {
    case kApiMsgUserLogout:
        OnUserLogout();
        return 0;
    case kApiMsgOrder:
        return OnOrderRequest(sock, line);
    case kApiMsgAccountLogin:
        return OnAccountLogin(line);
    case kApiMsgAccountLogout:
        return OnAccountLogout(line);
    default:
        return HandleAccountRequest(id, line);
    }
}

// The start time belongs to the step and must be set with it: Poll measures the login and logout
// timeouts from it.
void TTraderAPISvr::EnterStep(TApiLoginStep step)
{
    state_.loginStep = step;
    state_.stepStartMs = qm::NowMilliseconds();
}

// The password is encrypted and its plain copy wiped before anything else is decided, so the early
// returns do not leave it on the stack. A request that arrives while the port is stopped or
// another step is running is dropped without a reply.
int TTraderAPISvr::OnUserLogin(int sock, TTextAPIMsg& line)
{
    // One character more than is read, so the text stays terminated at full length.
    char user[kText16 + 1] = {};
    char password[kText16 + 1] = {};
    char host[101] = {};
    const bool read = line.SeekField(2) == 0 && line.GetText(user, kText16) == 0 &&
                      line.GetText(password, kText16) == 0 && line.GetText(host, 100) == 0;
    if (!read) {
        explicit_bzero(password, sizeof password);
        return kApiLineIncomplete;
    }
    WriteLog("Encrypt, Trader API.");
    std::string encrypted = core_.EncryptPassword(password);
    explicit_bzero(password, sizeof password);
    if (!state_.started || state_.loginStep != TApiLoginStep::Idle)
        return 0;
    state_.pendingLoginClient = sock;
    std::memcpy(state_.apiUser, user, sizeof state_.apiUser);
    state_.apiPassword = std::move(encrypted);
    const uint8_t status = core_.UserLoginStatus();
    if (status == kApiUserLoggedOut) {
        // Zero means only that the login has started; the client hears the outcome from LoginReply
        // or from the timeout in Poll. A login that cannot start is refused at once.
        if (core_.StartLogin(host, user, state_.apiPassword) == 0) {
            EnterStep(TApiLoginStep::UserLogin);
        } else {
            ReplyLogin(kApiFailed);
            state_.pendingLoginClient = -1;
        }
    } else if (status == kApiUserLoggedIn) {
        const std::string loggedIn = core_.LoggedInUser();
        // The terminal is already logged in, so no new login is made: the client is accepted if it
        // names the same user, without regard to case, and its encrypted password matches the
        // stored one.
        const bool matches =
            SameUpper(user, loggedIn.c_str(), kText16) && core_.IsStoredPassword(state_.apiPassword);
        ReplyLogin(matches ? kApiOk : kApiFailed);
        state_.pendingLoginClient = -1;
        Refresh();
    }
    // A new login must announce the account again, even if the notice went out to an earlier
    // client.
    state_.readyNoticeSent = false;
    ReadyCheck();
    return 0;
}

// Answers the socket in pendingLoginClient, so callers clear that field only afterwards. This is
// also where the served client is set: success makes the target the served client, failure leaves
// none.
void TTraderAPISvr::ReplyLogin(int32_t result)
{
    const int target = state_.pendingLoginClient;
    state_.apiClient = result == kApiOk ? target : -1;
    TTextAPIMsg msg(buffer_, sizeof buffer_);
    StartMessage(msg, kApiMsgUserLogin, 3);
    msg.AddInt(result);
    msg.AddFreeText(result == kApiOk ? "OK!" : "User or Password not Matched!", 100);
    msg.AddText(state_.apiUser, kText16);
    msg.AddDouble(kApiVersion);
    msg.AddDouble(kApiRelease);
    msg.AddInt(core_.Language());
    msg.AddInt(static_cast<int32_t>(qm::NowSeconds()));
    msg.AddText(core_.CurrentAccount().c_str(), kText16);
    msg.EndLine();
    Send(target, msg, "Send Reply error %d!");
    Log(result == kApiOk ? "User %.*s login OK!" : "User %.*s login failed!", kText16, state_.apiUser);
}

void TTraderAPISvr::LoginReply(int32_t result)
{
    // A reply that comes after Poll has timed the login out finds another step and is ignored, so
    // the client does not get a second answer.
    if (state_.loginStep != TApiLoginStep::UserLogin)
        return;
    ReplyLogin(result == 0 ? kApiOk : kApiFailed);
    state_.loginStep = TApiLoginStep::Idle;
    state_.pendingLoginClient = -1;
    Refresh();
}

// When the terminal is logged in, the answer waits for LogoutReply unless the core refuses at
// once, and the client stays served until then. When it is already logged out, success is reported
// immediately.
void TTraderAPISvr::OnUserLogout()
{
    if (!state_.started || state_.loginStep != TApiLoginStep::Idle)
        return;
    const uint8_t status = core_.UserLoginStatus();
    if (status == kApiUserLoggedIn) {
        if (core_.UserLogout() == 0)
            EnterStep(TApiLoginStep::UserLogout);
        else
            ReplyLogout(state_.apiClient, kApiFailed, "User Logout Failed!");
    } else if (status == kApiUserLoggedOut) {
        // Replies before clearing apiClient, which is the address of the reply.
        ReplyLogout(state_.apiClient, kApiOk, "OK!");
        state_.apiClient = -1;
        Log("User logout OK!");
        Refresh();
    }
    state_.readyNoticeSent = false;
}

void TTraderAPISvr::ReplyLogout(int sock, int32_t result, const char* text)
{
    TTextAPIMsg msg(buffer_, sizeof buffer_);
    StartMessage(msg, kApiMsgUserLogout, 3);
    msg.AddInt(result);
    msg.AddFreeText(text, 100);
    msg.EndLine();
    Send(sock, msg, "Send Reply error %d!");
}

// Also tells the served client about a logout it did not ask for, since the step is not checked
// before replying. A failed logout keeps the client served.
void TTraderAPISvr::LogoutReply(int32_t result)
{
    if (Serves()) {
        if (result == 0) {
            ReplyLogout(state_.apiClient, kApiOk, "User Logout OK!");
            state_.apiClient = -1;
            Log("User logout OK!");
        } else {
            ReplyLogout(state_.apiClient, kApiFailed, "User Logout Failed!");
            Log("User logout Failed!");
        }
    }
    // Only a logout step is ended here; another step in progress belongs to its own reply.
    if (state_.loginStep == TApiLoginStep::UserLogout)
        state_.loginStep = TApiLoginStep::Idle;
    Refresh();
}

void TTraderAPISvr::ReplyAccount(int32_t result, const char* account, const char* text)
{
    TTextAPIMsg msg(buffer_, sizeof buffer_);
    StartMessage(msg, kApiMsgAccountLogin, 3);
    msg.AddInt(result);
    msg.AddText(core_.LoggedInUser().c_str(), kText16);
    msg.AddText(account, kText16);
    msg.AddFreeText(text, 100);
    msg.EndLine();
    Send(state_.apiClient, msg, "Send Reply error %d!");
}

int TTraderAPISvr::OnAccountLogin(TTextAPIMsg& line)
{
    char account[kText16 + 1] = {};
    int32_t unused = 0;
    // The number after the account must be present for the line to count as complete, but its
    // value is not used.
    if (line.SeekField(2) != 0 || line.GetText(account, kText16) != 0 || line.GetInt(unused) != 0)
        return kApiLineIncomplete;
    if (core_.UserLoginStatus() != kApiUserLoggedIn || state_.loginStep != TApiLoginStep::Idle)
        return 0;
    // Upper case from here on, so the comparison with the current account and the name given to
    // the core do not depend on how the client typed it.
    for (char& c : account)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (SameField(account, core_.CurrentAccount().c_str(), kText16)) {
        // Nothing is switched in this case, and the ready notice is not sent again.
        ReplyAccount(kApiAlready, account, "Account is already logged in!");
        Log("Account %.*s is already logged in!", kText16, account);
        return 0;
    }
    std::memcpy(state_.pendingAccount, account, sizeof state_.pendingAccount);
    state_.readyNoticeSent = false;
    // A nonzero result is an immediate refusal. On zero the switch is under way, and
    // AccountLoginReply reports the outcome using the pending account stored above.
    if (core_.SwitchAccount(account) != 0) {
        ReplyAccount(kApiFailed, account, "Account Login Failed!");
        Log("Account %.*s login failed!", kText16, account);
        return 0;
    }
    EnterStep(TApiLoginStep::AccountLogin);
    ReadyCheck();
    return 0;
}

// Handles switches asked for by the client and those made elsewhere. The first kind is reported
// under the pending account, the second under the core's current account, and only the first ends
// the step.
void TTraderAPISvr::AccountLoginReply(int32_t result)
{
    const bool asked = state_.loginStep == TApiLoginStep::AccountLogin;
    if (Serves() && core_.UserLoginStatus() == kApiUserLoggedIn) {
        const std::string account = asked ? std::string(state_.pendingAccount) : core_.CurrentAccount();
        if (result == 0) {
            ReplyAccount(kApiOk, account.c_str(), "Account Login OK!");
            Log("Account %.*s login OK!", kText16, account.c_str());
        } else {
            ReplyAccount(kApiFailed, account.c_str(), "Account Login Failed!");
            Log("Account %.*s login failed!", kText16, account.c_str());
        }
    }
    if (asked)
        state_.loginStep = TApiLoginStep::Idle;
    Refresh();
}

// An account logout has no reply message: a request that does not fit the current state is
// dropped, and success or failure appears only in the log. The account must be the current one and
// already accessed.
int TTraderAPISvr::OnAccountLogout(TTextAPIMsg& line)
{
    char account[kText16 + 1] = {};
    if (line.SeekField(2) != 0 || line.GetText(account, kText16) != 0)
        return kApiLineIncomplete;
    if (core_.UserLoginStatus() != kApiUserLoggedIn || core_.AccountStatus() != kApiAccountAccessed ||
        state_.loginStep != TApiLoginStep::Idle ||
        !SameField(account, core_.CurrentAccount().c_str(), kText16))
        return 0;
    if (core_.ReleaseAccount() == 0) {
        EnterStep(TApiLoginStep::AccountLogout);
        state_.readyNoticeSent = false;
    } else {
        Log("Account %.*s logout failed!", kText16, account);
    }
    return 0;
}

void TTraderAPISvr::AccountReleaseReply(int32_t result)
{
    if (state_.loginStep != TApiLoginStep::AccountLogout)
        return;
    state_.loginStep = TApiLoginStep::Idle;
    Log(result == 0 ? "Account logout OK!" : "Account logout failed!");
    Refresh();
}

void TTraderAPISvr::ReplyOrderRefused(int sock, int32_t result, const char* text,
                                      const TApiOrderRequest& request)
{
    TTextAPIMsg msg(buffer_, sizeof buffer_);
    WriteOrderReply(msg, result, text, request.action, request.account, request.order);
    Send(sock, msg, "Send Reply error %d!");
}

// Validates an order request and queues it in the core. A refusal is answered here; an accepted
// request gets no answer yet, as its result comes back through OrderReply.
int TTraderAPISvr::OnOrderRequest(int sock, TTextAPIMsg& line)
{
    TApiOrderRequest request;
    if (ParseOrderRequest(line, DecimalsFromCore, &core_, request) != 0)
        return kApiLineIncomplete;
    TAccOrder& order = request.order;
    DebugPrint("API Order Req: act=%d acc=%.*s:%d", request.action, kText16, request.account, order.OrderNo);
    const bool aeAdmin = IsAeAdmin();
    const bool isChange = request.action == 2;
    TAccOrder stored{};
    // For an AE admin the account and the order are not compared with the terminal's own data. For
    // others the account must be the current one, and actions 2 and 3 must name a stored order
    // with the same product and side.
    if (!aeAdmin) {
        bool valid = SameField(request.account, core_.CurrentAccount().c_str(), kText16);
        if (valid && (isChange || request.action == 3)) {
            valid = core_.FindOrder(order.OrderNo, stored) &&
                    SameField(stored.ProdCode, order.ProdCode, sizeof order.ProdCode) &&
                    stored.BuySell == order.BuySell;
        }
        if (!valid) {
            ReplyOrderRefused(sock, kApiFailed, "Invalid Order!", request);
            return 0;
        }
    }
    int64_t priceDiff = 0;
    int64_t qtyDiff = 0;
    if (isChange) {
        // The client's figures: a change beyond what a difference can hold is no order.
        priceDiff = int64_t{aeAdmin ? request.formerPrice : stored.Price} - order.Price;
        // Differences are former minus new: a quantity going from 5 to 8 gives -3. The former
        // value comes from the request for an AE admin and from the stored order otherwise. The
        // 64-bit type keeps the subtraction itself from overflowing.
        qtyDiff = int64_t{aeAdmin ? request.formerQty : stored.Qty} - order.Qty;
        // The core takes 32-bit differences, so a value that changes in the cast is refused. For
        // example, 2147483647 - (-1) = 2147483648 does not fit and would otherwise arrive with the
        // wrong sign.
        if (priceDiff != static_cast<int32_t>(priceDiff) || qtyDiff != static_cast<int32_t>(qtyDiff)) {
            ReplyOrderRefused(sock, kApiFailed, "Invalid Order!", request);
            return 0;
        }
    }
    // The limit is inclusive: with kMaxRequestsInFlight requests already queued, the next one is
    // refused.
    if (core_.QueuedRequests() >= kMaxRequestsInFlight) {
        ReplyOrderRefused(sock, kApiTooMany, "Too many orders are requesting!", request);
        return 0;
    }
    const int32_t result = core_.AddReq(request.action, request.account, order,
                                        static_cast<int32_t>(priceDiff), static_cast<int32_t>(qtyDiff));
    if (result != 0)
        ReplyOrderRefused(sock, result, "Failed!", request);
    return 0;
}

// Passes an order result on to the served client. An AE admin receives replies for other accounts
// too; others receive only those of the current account.
void TTraderAPISvr::OrderReply(uint8_t action, const char* account, const TAccOrder& order, int32_t result,
                               const char* text)
{
    if (!Serves())
        return;
    if (!IsAeAdmin() && !SameField(account, core_.CurrentAccount().c_str(), kText16))
        return;
    if (state_.showMessages)
        Log("Order Reply: act=%d acc=%.*s:%d ret=%d", action, kText16, account, order.OrderNo, result);
    // Held trades belong to the current account, and this reply may bring the order number they
    // wait for. They go out before the reply, and must be finished before it is written, because
    // both use buffer_.
    if (SameField(account, core_.CurrentAccount().c_str(), kText16))
        ReleaseHeldTrades(account, order);
    TTextAPIMsg msg(buffer_, sizeof buffer_);
    WriteOrderReply(msg, result, text, action, account, order);
    Send(state_.apiClient, msg, "Send Reply error %d!");
}

// Sends the account-ready notice once the account's lists are loaded. It is called right after a
// request and again from each Poll, so the notice goes out whichever comes last, the login or the
// lists.
void TTraderAPISvr::ReadyCheck()
{
    if (!Serves() || state_.readyNoticeSent || !core_.AccountListsLoaded())
        return;
    // Set before sending, so a failed send is not repeated on every poll. Login and logout
    // requests, of the user or an account, clear it again.
    state_.readyNoticeSent = true;
    TTextAPIMsg msg(buffer_, sizeof buffer_);
    StartMessage(msg, kApiMsgAccountReady, 0);
    msg.AddText(core_.CurrentAccount().c_str(), kText16);
    msg.AddInt(1);
    msg.EndLine();
    Send(state_.apiClient, msg, "Send Account Ready error %d!");
    if (state_.autoLoadOrder)
        SendOrderList();
}

// Periodic step: ends a user login or logout that has waited kStepTimeoutMs, then sends what has
// become due.
void TTraderAPISvr::Poll()
{
    const bool due = qm::NowMilliseconds() - state_.stepStartMs >= kStepTimeoutMs;
    if (due && state_.loginStep == TApiLoginStep::UserLogin) {
        Log("User %.*s login timed out!", kText16, state_.apiUser);
        // The reply must precede the reset of pendingLoginClient, which it uses as its target.
        ReplyLogin(kApiFailed);
        state_.loginStep = TApiLoginStep::Idle;
        state_.pendingLoginClient = -1;
        Refresh();
    } else if (due && state_.loginStep == TApiLoginStep::UserLogout) {
        Log("User logout timed out!");
        // The client remains served after this failure, since the logout was never confirmed.
        if (Serves())
            ReplyLogout(state_.apiClient, kApiFailed, "User Logout Failed!");
        state_.loginStep = TApiLoginStep::Idle;
        Refresh();
    }
    ReadyCheck();
    PositionStep();
}

// The text must not be null; when it is empty the message carries just its id and kind.
void TTraderAPISvr::SendHeartbeat(const char* text)
{
    if (!Serves()) {
        if (state_.showMessages)
            Log(state_.started ? "API not connected!" : "API not started!");
        return;
    }
    TTextAPIMsg msg(buffer_, sizeof buffer_);
    StartMessage(msg, kApiMsgHeartbeat, 0);
    if (text[0] != '\0')
        msg.AddText(text, 1000);
    msg.EndLine();
    Send(state_.apiClient, msg, "Send Heartbeat error %d!");
}

void TTraderAPISvr::ClearOrderData()
{
    orderHistory_.clear();
    heldTrades_.clear();
}

// Remembers the latest state of an order by its number, replacing the earlier one. Trades later
// take their reference texts from here.
void TTraderAPISvr::KeepOrder(const char* account, const TAccOrder& order)
{
    if (Serves() && SameField(account, core_.CurrentAccount().c_str(), kText16))
        orderHistory_[order.OrderNo] = order;
}

// Returns the send result, so that ReleaseHeldTrades can keep a trade that did not go out.
int32_t TTraderAPISvr::SendDoneTrade(const TApiDoneTrade& trade)
{
    TTextAPIMsg msg(buffer_, sizeof buffer_);
    WriteDoneTradePush(msg, trade);
    const int32_t length = msg.TextLength();
    if (state_.showMessages)
        Log("Send: %.*s", length, msg.Text());
    const int32_t result = send_ ? send_(state_.apiClient, msg.Text(), length) : -1;
    if (result < 0)
        Log("Send Done Trade error %d!", result);
    return result;
}

// A trade that fills an order still shown as being added or changed is
// first reported as that request's traded reply.
void TTraderAPISvr::SendTradedReply(const TAccOrder& tradeOrder)
{
    TAccOrder stored{};
    // Only a trade whose order quantity equals that of the stored order is reported this way.
    if (!core_.FindOrder(tradeOrder.OrderNo, stored) || stored.Qty != tradeOrder.Qty)
        return;
    constexpr uint8_t kStatusAdding = 4;
    constexpr uint8_t kStatusChanging = 5;
    constexpr uint8_t kStatusTraded = 9;
    if (stored.Status != kStatusAdding && stored.Status != kStatusChanging)
        return;
    // Status 4 is answered as action 1 and status 5 as action 2, so the client can match the reply
    // to its request. The new status is set on the local copy and does not reach the core's order.
    const uint8_t action = stored.Status == kStatusAdding ? 1 : 2;
    stored.Status = kStatusTraded;
    TTextAPIMsg msg(buffer_, sizeof buffer_);
    WriteOrderReply(msg, kApiOk, "", action, core_.CurrentAccount().c_str(), stored);
    Send(state_.apiClient, msg, "Send Reply error %d!");
}

// Reports a trade of the current account to the served client. If the order has a number, the
// traded reply goes first when it applies, then the trade itself.
void TTraderAPISvr::DoneTrade(const TTradeLogData& t)
{
    if (!Serves() || !SameField(t.AccNo, core_.CurrentAccount().c_str(), kText16))
        return;
    TApiDoneTrade trade = DoneTradeOf(t);
    if (state_.showMessages)
        Log("Done Trade: trade#%lld acc=%.*s:%d, ref %.*s", static_cast<long long>(t.TradeNo), kText16,
            t.AccNo, t.Order.OrderNo, kText16, t.Order.Ref);
    // Number 0 means the order is not identified yet. The trade waits in heldTrades_ until an
    // order reply with the same external order number and Code548 arrives.
    if (t.Order.OrderNo == 0) {
        if (state_.showMessages)
            Log("Order# not return, Pending ...");
        heldTrades_.push_back(trade);
        return;
    }
    auto kept = orderHistory_.find(t.Order.OrderNo);
    if (kept != orderHistory_.end()) {
        if (state_.showMessages)
            Log("Order Info: O#%d, ref %.*s", t.Order.OrderNo, kText16, kept->second.Ref);
        // The reference texts come from the kept order and replace those in the trade record.
        std::memcpy(trade.order.Ref, kept->second.Ref, sizeof trade.order.Ref);
        std::memcpy(trade.order.Ref2, kept->second.Ref2, sizeof trade.order.Ref2);
    } else {
        Log("No order info!");
    }
    SendTradedReply(t.Order);
    (void)SendDoneTrade(trade);
}

// Completes the held trades that belong to this order with its number and texts and sends them.
// Trades that do not match are collected in their existing order, and the list is swapped at the
// end, so heldTrades_ does not change while it is being walked.
void TTraderAPISvr::ReleaseHeldTrades(const char* account, const TAccOrder& reply)
{
    auto kept = orderHistory_.find(reply.OrderNo);
    // The kept order is preferred for the reference texts; the reply serves when no order was kept
    // under this number.
    const TAccOrder& order = kept != orderHistory_.end() ? kept->second : reply;
    std::vector<TApiDoneTrade> waiting;
    for (TApiDoneTrade& trade : heldTrades_) {
        const bool matches = SameField(trade.account, account, kText16) &&
                             trade.order.ExtOrderNo == reply.ExtOrderNo &&
                             SameField(trade.order.Code548, reply.Code548, sizeof reply.Code548);
        if (!matches) {
            waiting.push_back(trade);
            continue;
        }
        if (state_.showMessages)
            Log("Pending Trade Info: T#%lld, O#%d, ref %.*s", static_cast<long long>(trade.tradeNo),
                reply.OrderNo, kText16, order.Ref);
        trade.order.OrderNo = reply.OrderNo;
        std::memcpy(trade.order.Initiator, reply.Initiator, sizeof trade.order.Initiator);
        std::memcpy(trade.order.Ref, order.Ref, sizeof trade.order.Ref);
        std::memcpy(trade.order.Ref2, order.Ref2, sizeof trade.order.Ref2);
        // A trade that could not be sent stays for the next reply of its order.
        if (SendDoneTrade(trade) < 0)
            waiting.push_back(trade);
    }
    heldTrades_.swap(waiting);
}
