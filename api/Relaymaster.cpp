/*
 * Accepts follower connections, has the user approve each login and pushes order events and trades
 * to the approved followers of the account. The link's callbacks maintain `users_` and record
 * login requests; Poll lets the link deliver these first and then has Authorize put the waiting
 * ones to the user. A login for a wrong account is therefore answered at once, another one only
 * after the question. RelayOrder and RelayTrade filter and build an event, and Relay completes it
 * and sends it out. `asking_` stops nested polls, and `started_` gates both relaying and
 * questions.
 */
#include "api/Relaymaster.h"

#include <cstdio>
#include <cstring>

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Modalcheck.h"
#include "core/Msgdata.h"
#include "core/Regini.h"
#include "core/Textids.h"

namespace {

constexpr const char* kMasterSection = "MasterApiServer";
constexpr int kMasterBacklog = 5;
constexpr size_t kStoredServerName = 40;

// Order statuses of a request still on its way: never relayed.
bool IsPendingStatus(uint8_t status)
{
    return status >= 3 && status <= 7;
}

// RelayOrder silently drops a type that is not in this list.
bool IsRelayedRequest(uint8_t type)
{
    return type == kRelayAdd || type == kRelayChange || type == kRelayDelete || type == kRelayActivate ||
           type == kRelayInactivate;
}

// Compares accounts by their first 16 characters, the same width RelayOrder and RelayTrade give to
// FixedText. Shorter ones have to match whole.
bool Same16(const std::string& a, const std::string& b)
{
    return a.substr(0, 16) == b.substr(0, 16);
}

} // namespace

int32_t ParseRelayNumber(const std::string& text, int32_t low, int32_t high)
{
    const size_t start = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const size_t digits = text.size() - start;
    // At most nine digits keep the value within int32_t, so neither stoll nor the cast below can
    // overflow. A sign alone has no digits and is refused.
    if (digits == 0 || digits >= 10)
        return -1;
    for (size_t i = start; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return -1;
    // stoll reads the sign itself. With a range of 1 to 65535, "+80" gives 80, while "-5" and
    // "65536" parse but fall outside and give -1.
    const long long value = std::stoll(text);
    return value >= low && value <= high ? static_cast<int32_t>(value) : -1;
}

// Builds the body with `write` and sends what was written. If the writer reports an error nothing
// goes out, and the caller gets the same -1 as for a client that is gone.
template <class Write, class Item>
int32_t TRasLink::SendBody(int client, uint16_t id, uint8_t type, Write write, const Item& item)
{
    TMsgData body;
    if (write(body, item) != 0)
        return -1;
    return SendMsgTo(client, id, type, body.Buffer(), static_cast<int32_t>(body.WritePos()));
}

int32_t TRasLink::SendLoginReply(int client, const std::string& userId, int32_t result)
{
    // SendBody hands a writer the body and one item, so the result has to travel in the lambda's
    // capture.
    return SendBody(
        client, kRelayMsgLogin, kRelayReply,
        [result](TMsgData& body, const std::string& user) {
            return WriteRelayLoginReply(body, user, result);
        },
        userId);
}

int32_t TRasLink::SendLogoutReply(int client, const std::string& userId, int32_t result)
{
    return SendBody(
        client, kRelayMsgLogout, kRelayReply,
        [result](TMsgData& body, const std::string& user) {
            return WriteRelayLogoutReply(body, user, result);
        },
        userId);
}

int32_t TRasLink::SendAccountReply(int client, const std::string& account, int32_t result)
{
    return SendBody(
        client, kRelayMsgAccount, kRelayReply,
        [result](TMsgData& body, const std::string& acc) {
            return WriteRelayAccountReply(body, acc, result);
        },
        account);
}

int32_t TRasLink::SendOrder(int client, const TRelayedOrder& event)
{
    return SendBody(client, kRelayMsgOrder, kRelayRequest, WriteRelayOrder, event);
}

int32_t TRasLink::SendTrade(int client, const TRelayedOrder& trade)
{
    return SendBody(client, kRelayMsgTrade, kRelayRequest, WriteRelayTrade, trade);
}

TRelayMaster::TRelayMaster(TRelayTerminal& terminal, TRelayPrompts& prompts)
    : terminal_(terminal), prompts_(prompts)
{
    MakeLink();
}

TRelayMaster::~TRelayMaster() = default;

// Builds a fresh link and ties its events to this object. The link gets its size when it is made,
// so a MaxLink set later counts only from the next call.
void TRelayMaster::MakeLink()
{
    link_ = std::make_unique<TRasLink>(settings_.maxLink);
    users_.reserve(static_cast<size_t>(settings_.maxLink));
    // The callbacks capture `this`, which holds because the master owns the link and can be
    // neither copied nor assigned.
    link_->Events().OnAccepted = [this](int, int client) { OnAccepted(client); };
    KvtSockCliEvents& events = link_->ClientEvents();
    events.OnClosed = [this](int client) { OnClosed(client); };
    events.OnError = [](int client, int32_t code) {
        DebugPrint("Ras Error (C%d): %s(%d)", client, SockErrorText(code), code);
    };
    events.OnMsgReceived = [this](int client, uint16_t id, uint8_t type, const uint8_t* payload,
                                  uint16_t length) { OnMessage(client, id, type, payload, length); };
}

void TRelayMaster::OnAccepted(int client)
{
    if (!started_)
        (void)link_->DisconnectClient(client);
    users_.push_back({.clientId = client});
    Refresh();
    DebugPrint("Ras Connected (C%d)", client);
}

void TRelayMaster::OnClosed(int client)
{
    std::erase_if(users_, [client](const TReqApiUser& u) { return u.clientId == client; });
    Refresh();
    DebugPrint("Ras Disconnected (C%d)", client);
}

void TRelayMaster::LoadSettings()
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    const int32_t port = ini->ReadInteger(kMasterSection, "Port", settings_.port);
    // Tested before the cast, which would turn 65537 into port 1. A stored value out of range is
    // skipped and the current setting stays.
    if (port >= 1 && port <= 65535)
        settings_.port = static_cast<uint16_t>(port);
    const int32_t maxLink = ini->ReadInteger(kMasterSection, "MaxLink", settings_.maxLink);
    // The upper bound comes from the socket server itself, not from the settings.
    if (maxLink >= 1 && maxLink <= KvtSockSvr::kSelectGroup)
        settings_.maxLink = maxLink;
    settings_.address = ini->ReadString(kMasterSection, "Address", settings_.address);
    (void)CloseIni(std::move(ini));
}

void TRelayMaster::SaveSettings() const
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    ini->WriteInteger(kMasterSection, "Port", settings_.port);
    ini->WriteInteger(kMasterSection, "MaxLink", settings_.maxLink);
    if (!CloseIni(std::move(ini)))
        DebugPrint("Ras settings not saved");
}

int32_t TRelayMaster::Start()
{
    if (started_)
        return -1;
    const int32_t result = settings_.address.empty() ? link_->Listen(0, settings_.port, kMasterBacklog, 0)
                                                     : link_->ListenOn(settings_.address.c_str(),
                                                                       settings_.port, kMasterBacklog, 0);
    if (result != 0)
        return result;
    // Set only once listening has succeeded, so a failed Start can be tried again.
    started_ = true;
    prompts_.UpdateTitle();
    return 0;
}

void TRelayMaster::Stop()
{
    if (!started_)
        return;
    // An Authorize whose question is still open tests this flag when the question returns, and
    // sends nothing if it finds it false.
    started_ = false;
    for (int i = 0; i < link_->ClientCount(); ++i)
        (void)link_->DisconnectClientAt(i);
    (void)link_->CloseListener();
    // Emptied here and not left to OnClosed, because the old link is about to be replaced.
    users_.clear();
    Refresh();
    // The sockets close with the old link; the new one takes the MaxLink in force.
    MakeLink();
    prompts_.UpdateTitle();
}

void TRelayMaster::Poll()
{
    // A poll from inside the open question leaves the link alone: its
    // events would change the list the question works on.
    if (asking_)
        return;
    link_->Poll();
    Authorize();
}

void TRelayMaster::Refresh() const
{
    if (refresh_)
        refresh_();
}

// The pointer is good only until `users_` changes, so it must not be carried across a question.
TReqApiUser* TRelayMaster::FindUser(int clientId)
{
    for (TReqApiUser& user : users_)
        if (user.clientId == clientId)
            return &user;
    return nullptr;
}

std::string TRelayMaster::PeerText(int clientId) const
{
    const KvtSockCli* client = link_->FindClient(clientId);
    return client ? IpToText(client->PeerAddress()) : std::string();
}

void TRelayMaster::DisconnectUser(int index)
{
    // The index comes from a displayed list that may be out of date, so one beyond the end, or
    // negative, does nothing.
    if (index >= 0 && index < static_cast<int>(users_.size()))
        (void)link_->DisconnectClient(users_[static_cast<size_t>(index)].clientId);
}

void TRelayMaster::OnMessage(int client, uint16_t id, uint8_t type, const uint8_t* payload, uint16_t length)
{
    // The master answers requests only; a message typed as a reply is ignored whatever its id.
    if (type != kRelayRequest)
        return;
    const TMsgData body(payload, length);
    switch (id) {
    case kRelayMsgLogin:
        LoginRequest(client, body);
        break;
    case kRelayMsgLogout:
        LogoutRequest(client);
        break;
    case kRelayMsgAccount:
        AccountRequest(client, body);
        break;
    default:
        break;
    }
}

void TRelayMaster::LoginRequest(int client, const TMsgData& body)
{
    TReqApiUser* user = FindUser(client);
    // A second login on one connection would change who the user said Yes to.
    if (user == nullptr || user->loginRequested || user->authorized)
        return;
    const TRelayLogin login = ReadRelayLogin(body);
    // A wrong account leaves the entry untouched, so the follower can try again on the same
    // connection.
    if (!Same16(login.account, terminal_.CurrentAccount())) {
        (void)link_->SendLoginReply(client, login.userId, kRelayAccountMismatch);
        return;
    }
    user->userId = login.userId;
    user->account = login.account;
    user->serverName = login.serverName.substr(0, kStoredServerName);
    // Puts the follower in line for Authorize; its reply waits for the user's answer.
    user->loginRequested = true;
    Refresh();
}

void TRelayMaster::LogoutRequest(int client)
{
    TReqApiUser* user = FindUser(client);
    if (user == nullptr)
        return;
    // Copied before the field is cleared, because the reply names the user who logged out.
    const std::string userId = user->userId;
    user->userId.clear();
    user->serverName.clear();
    // With both flags down, a new login is taken on this connection and put to the user again. The
    // account stays stored.
    user->loginRequested = false;
    user->authorized = false;
    (void)link_->SendLogoutReply(client, userId, 0);
    Refresh();
}

void TRelayMaster::AccountRequest(int client, const TMsgData& body)
{
    TReqApiUser* user = FindUser(client);
    if (user == nullptr)
        return;
    const std::string account = ReadRelayAccount(body);
    // Held to the rule of the login: a follower follows this terminal's account.
    if (!Same16(account, terminal_.CurrentAccount())) {
        (void)link_->SendAccountReply(client, account, kRelayAccountMismatch);
        return;
    }
    // Only the account changes; a pending or authorized login stays as it is.
    user->account = account;
    (void)link_->SendAccountReply(client, account, 0);
}

void TRelayMaster::Authorize()
{
    // Each waiting follower in list order; the list may change while a
    // question is open (a follower leaves), so each is looked up again.
    std::vector<int> waiting;
    // Ids are collected because pointers into `users_` would dangle once the list changed.
    for (const TReqApiUser& user : users_)
        if (user.loginRequested && !user.authorized)
            waiting.push_back(user.clientId);
    for (const int client : waiting) {
        const TReqApiUser* user = FindUser(client);
        if (user == nullptr || !started_)
            continue;
        char text[256];
        // Each part is cut at 100 characters, so the text needs at most 201 bytes with its
        // terminator, however long the user id is.
        std::snprintf(text, sizeof text, "%.100s%.100s", GetLangText(txt::RelayAuthorizeClient),
                      user->userId.c_str());
        TRelayAnswer answer = TRelayAnswer::Closed;
        {
            // No poll step runs under the question: the loop only keeps the links alive.
            qm::ModalInPollScope listed(qm::TModalInPoll::OrderRelayQuestion);
            qm::HeldPollsScope held;
            // Up only while the question is open: Poll then returns at once, so no second question
            // can open from inside the first.
            asking_ = true;
            answer = prompts_.AskYesNo(text, GetLangText(txt::RelayClientLogin), 0);
            asking_ = false;
        }
        // Looked up afresh, since `user` may no longer point at a live entry after the question.
        TReqApiUser* answered = FindUser(client);
        // A box closed without an answer asks again at the next poll.
        if (answered == nullptr || !started_ || answer == TRelayAnswer::Closed)
            continue;
        int32_t result = kRelayAccepted;
        if (answer == TRelayAnswer::Yes)
            answered->authorized = true;
        else {
            // Taken down so that a refused follower is not asked about again should its entry
            // outlast this poll.
            answered->loginRequested = false;
            result = kRelayRefused;
        }
        (void)link_->SendLoginReply(client, answered->userId, result);
        // Must follow the reply, which needs a client that is still connected.
        if (result == kRelayRefused)
            (void)link_->DisconnectClient(client);
        Refresh();
    }
}

void TRelayMaster::RelayOrder(uint8_t requestType, const char* account, const TAccOrder& order,
                              int32_t result)
{
    // A status of 1 passes here, while 5 is still pending and is dropped; a non-zero result means
    // the request failed.
    if (!started_ || result != 0 || !IsRelayedRequest(requestType) || IsPendingStatus(order.Status))
        return;
    TRelayedOrder event{.account = FixedText(account, 16), .requestType = requestType, .order = order};
    Relay(event, false);
}

void TRelayMaster::RelayTrade(const char* account, const TAccOrder& order)
{
    if (!started_)
        return;
    // No result or status is tested here, unlike for orders: the call itself reports a done trade.
    TRelayedOrder trade{.account = FixedText(account, 16), .order = order};
    Relay(trade, true);
}

void TRelayMaster::Relay(TRelayedOrder& event, bool trade)
{
    std::string market;
    // Also fills in `event.instrument`. An order whose product the terminal cannot find is relayed
    // to nobody.
    if (!terminal_.FindProduct(FixedText(event.order.ProdCode, 16).c_str(), event.instrument, market))
        return;
    event.serverName = terminal_.TradeServerName().substr(0, kRelayServerNameMax);
    for (const TReqApiUser& user : users_) {
        // A follower hears only the account it logged in for.
        if (!user.authorized || !Same16(user.account, event.account))
            continue;
        if (trade)
            (void)link_->SendTrade(user.clientId, event);
        else
            (void)link_->SendOrder(user.clientId, event);
    }
}
