#include "sim/Simtrade.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/Clock.h"
#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "session/Cryptoutils.h"
#include "session/Loginkey.h"
#include "sim/Simservice.h"
#include "sim/Simtargetpos.h"

namespace qm::sim {

namespace {

constexpr uint16_t kUserLogin = 3101;
constexpr uint16_t kUserLogout = 3102;
constexpr uint16_t kAccAccess = 3121;
constexpr uint16_t kAccRelease = 3122;
constexpr uint16_t kServerAddress = 3164;
constexpr uint16_t kOrderRequest = 3103;
constexpr uint16_t kTradeAck = 3109;
constexpr uint16_t kCashChange = 3123;
constexpr uint16_t kAccControlQuery = 3128;
constexpr uint16_t kAccControlPush = 3129;
constexpr uint16_t kAccControl = 3130;
constexpr uint16_t kTradeUpdate = 3171;
constexpr uint16_t kPasswordChange = 3161;
constexpr int32_t kSimNotADealer = -1107;
// The answer to an allocation whose trade the reallocation already moved.
constexpr int32_t kSimPassedOn = -90009039;

// Dealers and AEs hold right bit 2.
bool IsDealer(const SimUser* user)
{
    return user && !user->rights.empty() && (user->rights[0] & 4u) != 0;
}
// Seconds a done trade waits for its acknowledgement before it goes again.
constexpr int64_t kTradeResendSeconds = 5;
} // namespace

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

SimFrame SimTradeLogic::Refusal(uint16_t id, int32_t code, const char* text)
{
    return Body().Int32(tag::ReturnCode, code).Text(tag::ResultText, text).Frame(id);
}

void SimTradeLogic::OnMessage(int connection, uint16_t id, uint8_t msgClass, const uint8_t* body,
                              uint32_t length, std::vector<SimFrame>& out)
{
    SimReceived& record = received_.emplace_back();
    record.connection = connection;
    record.id = id;
    record.msgClass = msgClass;
    record.body.assign(body, body + length);
    const TMsgData message(static_cast<const void*>(body), length);
    if (msgClass == kSimReply && id == kTradeAck) {
        accounts_.OnTradeAck(message);
        return;
    }
    if (msgClass == kSimReply && (id == kSimGeneralMessage || id == kTradeUpdate))
        return; // acknowledgements of pushes that are not sent again: kept for the tests

    if (msgClass == kSimReply && id == kSimChallengeState) {
        OnChallengeAnswer(connection, message, record, out);
        return;
    }
    if (msgClass != 0) {
        record.refusal = "not a request";
        return;
    }
    if (id == kUserLogin) {
        OnUserLogin(connection, message, record, out);
        return;
    }
    auto session = sessions_.find(connection);
    const bool loggedIn = session != sessions_.end();
    switch (id) {
    case kServerAddress:
    case kOrderRequest:
    case kSimQuoteRequest:
    case kSimApprovalQuery:
    case kSimTargetPos:
    case kSimTargetPosCancel:
    case kSimTextQuery:
    case kSimTradeAction:
    case kSimReallocTrade:
    case kAccAccess:
    case kAccRelease:
    case kAccControl:
    case kCashChange:
    case kAccControlQuery:
    case kPasswordChange:
    case kSimUserCtrl:
    case kSimChallengeRenew:
    case kSimRemoveDevice:
    case kSimDeviceListQuery:
    case kUserLogout:
        if (!loggedIn) {
            record.refusal = "not logged in";
            out.push_back(Refusal(id, kSimNotLoggedIn, "Not logged in"));
            return;
        }
        break;
    default:
        record.refusal = "unknown message";
        return;
    }
    if (id == kServerAddress)
        OnServerAddress(session->second, message, record, out);
    else if (id == kSimQuoteRequest)
        OnQuoteRequest(message, record.refusal, out);
    else if (id == kSimApprovalQuery)
        OnApprovalQuery(message, session->second.user, approvals_, record.refusal, out);
    else if (id == kSimTargetPos)
        OnTargetPos(session->second.account, message, record.refusal, out);
    else if (id == kSimTargetPosCancel)
        OnTargetPosCancel(message, qm::NowSeconds(), record.refusal, out);
    else if (id == kSimTextQuery)
        oddLots_.OnTextQuery(message, record.refusal, out);
    else if (id == kSimTradeAction && IsOddLotTradeAction(message))
        oddLots_.OnTradeAction(session->second.account, message, record.refusal, out);
    else if (id == kSimTradeAction)
        OnDealerTradeAction(session->second, message, record, out);
    else if (id == kSimReallocTrade)
        OnReallocTrade(session->second, message, record, out);
    else if (id == kOrderRequest)
        accounts_.OnOrderRequest(session->second.account, message, qm::NowSeconds(), record.refusal, out,
                                 !IsDealer(data_.FindUser(session->second.user)));
    else if (id == kAccControl)
        OnAccControl(session->second, message, record, out);
    else if (id == kCashChange)
        OnCashChange(session->second, message, record, out);
    else if (id == kAccControlQuery)
        OnAccControlQuery(connection, message, record, out);
    else if (id == kAccAccess)
        OnAccAccess(session->second, message, record, out);
    else if (id == kAccRelease)
        OnAccRelease(session->second, out);
    else if (id == kPasswordChange)
        OnPasswordChange(session->second, message, record, out);
    else if (id == kSimUserCtrl)
        out.push_back(Body()
                          .Int32(tag::ReturnCode, 0)
                          .Text(tag::ResultText, "")
                          .Frame(kSimUserCtrl)); // the terminal shows nothing
    else if (id == kSimChallengeRenew)
        PushChallenge(session->second, out);
    else if (id == kSimRemoveDevice)
        OnRemoveDevice(session->second, message, record);
    else if (id == kSimDeviceListQuery)
        out.push_back(DeviceListPush(data_.FindUser(session->second.user)->devices));
    else
        OnUserLogout(connection, out);
}

void SimTradeLogic::OnUserLogin(int connection, const TMsgData& body, SimReceived& record,
                                std::vector<SimFrame>& out)
{
    static const struct {
        uint16_t tag;
        uint32_t width;
    } kWidths[] = {{30, 16}, {501, 2}, {502, 8}, {503, 8}, {662, 8}, {504, 1}, {31, 16}, {529, 4}};
    for (const auto& field : kWidths) {
        if (!HasWidth(body, field.tag, field.width)) {
            record.refusal = "field " + std::to_string(field.tag) + " missing or of the wrong width";
            out.push_back(Refusal(kUserLogin, kSimMalformed, "Malformed login request"));
            return;
        }
    }
    std::string userId;
    std::string password;
    std::string loginKey;
    int32_t clientTime = 0;
    GetText(body, tag::UserId, 16, userId);
    GetText(body, tag::Password, 16, password);
    body.GetInt32(tag::LoginTime, &clientTime);
    if (!GetText(body, tag::LoginProof, 100, loginKey)) {
        record.refusal = "no login key";
        out.push_back(Refusal(kUserLogin, kSimMalformed, "Malformed login request"));
        return;
    }

    const SimUser* user = data_.FindUser(userId);
    if (!user || user->password != password) {
        record.refusal = "wrong user id or password";
        out.push_back(Refusal(kUserLogin, kSimBadUser, "Invalid user id or password"));
        return;
    }
    if (loginGate_.Refusing()) {
        record.refusal = "logins refused for a while";
        out.push_back(Refusal(kUserLogin, kSimLoginsRefused, "Server busy, please try later"));
        return;
    }
    char expectedKey[101] = {};
    if (LoginKey(userId.c_str(), clientTime, expectedKey, sizeof(expectedKey)) != 0 ||
        loginKey != expectedKey) {
        record.refusal = "login key does not match";
        out.push_back(Refusal(kUserLogin, kSimBadLoginKey, "Invalid terminal"));
        return;
    }

    const int32_t now = static_cast<int32_t>(qm::NowSeconds());
    switch (user->login) {
    case SimLoginPath::Accept:
        out.push_back(LoginAccepted(*user, now, true));
        break;
    case SimLoginPath::BadProof:
        out.push_back(LoginAccepted(*user, now, false));
        break;
    case SimLoginPath::TimeSkew:
        out.push_back(LoginAccepted(*user, now + user->timeSkew, true));
        break;
    case SimLoginPath::Refuse:
        out.push_back(Refusal(kUserLogin, user->refuseCode, user->refuseText.c_str()));
        return;
    case SimLoginPath::Redirect:
        out.push_back(Body()
                          .Int32(tag::ReturnCode, kSimRedirect)
                          .Text(tag::ResultText, "Please use another server")
                          .Text(tag::TradeHost, user->redirect.host)
                          .UInt16(tag::TradePort, user->redirect.port)
                          .Frame(kUserLogin));
        return;
    case SimLoginPath::Silent:
        return;
    }
    Session& session = sessions_[connection];
    session = Session{};
    session.user = user->id;
    session.account = user->openAccount;
    GetText(body, tag::DeviceId, 200, session.deviceId);
    session.loginTime = user->login == SimLoginPath::TimeSkew ? now + user->timeSkew : now;
    accounts_.LoginPushes(out);
    LoginServicePushes(data_, now, out);
    SystemListPushes(*user, out);
    if (!user->openAccount.empty())
        accounts_.LoadAccount(user->openAccount, now, out);
    if (!user->challengeCode.empty())
        PushChallenge(session, out);
}

void SimTradeLogic::PushChallenge(Session& session, std::vector<SimFrame>& out)
{
    const SimUser* user = data_.FindUser(session.user);
    if (!user || user->challengeCode.empty())
        return;
    session.challengeRequest = ++challengeCounter_;
    session.challengeTime = static_cast<int32_t>(qm::NowSeconds());
    for (const SimDevice& device : user->devices)
        if (device.id == session.deviceId && !device.registrationCode.empty())
            session.challengeTime = device.registrationTime;
    out.push_back(ChallengePush(session.challengeTime, session.challengeRequest,
                                "Please enter the authentication code sent to you", 0));
}

void SimTradeLogic::OnChallengeAnswer(int connection, const TMsgData& body, SimReceived& record,
                                      std::vector<SimFrame>& out)
{
    auto found = sessions_.find(connection);
    int32_t requestNo = 0;
    std::string response;
    if (found == sessions_.end() || body.GetInt32(tag::RequestNo, &requestNo) != 0 ||
        !GetText(body, tag::ChallengeResponse, 1000, response)) {
        record.refusal = "malformed or unexpected challenge answer";
        return;
    }
    Session& session = found->second;
    auto result = [&](int32_t code, const char* text) {
        out.push_back(Body()
                          .Int32(tag::RequestNo, requestNo)
                          .Int32(tag::ReturnCode, code)
                          .Text(tag::ResultText, text)
                          .Frame(kSimChallengeResult));
    };
    SimUser* user = MutableUser(session.user);
    if (!user || session.challengeRequest == 0 || requestNo != session.challengeRequest) {
        record.refusal = "no such challenge";
        result(kSimWrongChallengeCode, "No such challenge");
        return;
    }
    auto device = std::find_if(user->devices.begin(), user->devices.end(),
                               [&](const SimDevice& d) { return d.id == session.deviceId; });
    const bool registered = device != user->devices.end() && !device->registrationCode.empty() &&
                            device->registrationTime == session.challengeTime;
    const std::string registration =
        registered
            ? device->registrationCode
            : VQCryptoUtils::RegistrationCode(user->challengeCode, session.deviceId, session.challengeTime);
    if (response != VQCryptoUtils::ChallengeResponse(registration, session.deviceId, session.challengeTime,
                                                     session.loginTime)) {
        record.refusal = "wrong challenge response";
        result(kSimWrongChallengeCode, "Invalid authentication code");
        return;
    }
    if (device == user->devices.end()) {
        SimDevice added;
        added.id = session.deviceId;
        added.info = "MODEL:Sim,NAME:Terminal";
        device = user->devices.insert(user->devices.end(), added);
    }
    device->registrationCode = registration;
    device->registrationTime = session.challengeTime;
    session.challengeRequest = 0;
    result(0, "Authenticated");
}

void SimTradeLogic::OnRemoveDevice(const Session& session, const TMsgData& body, SimReceived& record)
{
    int8_t scope = 0;
    std::string deviceId;
    SimUser* user = MutableUser(session.user);
    if (!user || body.GetInt8(tag::ApprovalKind, &scope) != 0) {
        record.refusal = "malformed device removal";
        return;
    }
    GetText(body, tag::DeviceId, 200, deviceId); // empty for all devices
    std::erase_if(user->devices, [&](const SimDevice& device) {
        return scope == 1 || (scope == 2 && device.id == deviceId);
    });
}

void SimTradeLogic::OnPasswordChange(const Session& session, const TMsgData& body, SimReceived& record,
                                     std::vector<SimFrame>& out)
{
    std::string userId;
    std::string oldPassword;
    std::string newPassword;
    int8_t flag = 0;
    auto reply = [&](int32_t code, const char* text) {
        out.push_back(Body()
                          .Text(tag::UserId, userId)
                          .Int32(tag::ReturnCode, code)
                          .Text(tag::ResultText, text)
                          .Frame(kPasswordChange));
    };
    if (!HasWidth(body, tag::UserId, 16) || !HasWidth(body, tag::Password, 16) ||
        !HasWidth(body, tag::NewPassword, 16) || body.GetInt8(tag::Value93, &flag) != 0) {
        record.refusal = "malformed password change";
        reply(kSimMalformed, "Malformed password change");
        return;
    }
    GetText(body, tag::UserId, 16, userId);
    GetText(body, tag::Password, 16, oldPassword);
    GetText(body, tag::NewPassword, 16, newPassword);
    SimUser* user = MutableUser(session.user);
    if (!user || userId != session.user) {
        record.refusal = "password change for another user";
        reply(kSimBadUser, "Invalid user id");
        return;
    }
    if (oldPassword != user->password || newPassword.empty()) {
        record.refusal = "wrong old password";
        reply(kSimWrongOldPassword, "Invalid old password");
        return;
    }
    user->password = newPassword;
    reply(0, "Password changed");
}

void SimTradeLogic::OnClosed(int connection)
{
    auto session = sessions_.find(connection);
    if (session == sessions_.end())
        return;
    accounts_.ConnectionLost(session->second.account);
    sessions_.erase(session);
}

void SimTradeLogic::SetLastPrice(const std::string& product, int32_t price, Outbox& out)
{
    accounts_.Matcher().SetLastPrice(product, price);
    const int64_t now = qm::NowSeconds();
    for (const auto& [connection, session] : sessions_) {
        std::vector<SimFrame> frames;
        accounts_.FillCrossing(session.account, now, frames);
        for (SimFrame& frame : frames)
            out.emplace_back(connection, std::move(frame));
    }
}

bool SimTradeLogic::FillPart(const std::string& account, int32_t orderNo, int32_t qty, Outbox& out)
{
    std::vector<SimFrame> frames;
    if (!accounts_.FillPart(account, orderNo, qty, qm::NowSeconds(), frames))
        return false;
    for (const auto& [connection, session] : sessions_)
        if (session.account == account)
            for (const SimFrame& frame : frames)
                out.emplace_back(connection, frame);
    return true;
}

void SimTradeLogic::Tick(int64_t now, Outbox& out)
{
    for (const auto& [connection, session] : sessions_) {
        std::vector<SimFrame> frames;
        accounts_.ResendUnacked(session.account, now, kTradeResendSeconds, frames);
        for (SimFrame& frame : frames)
            out.emplace_back(connection, std::move(frame));
    }
}

SimFrame SimTradeLogic::LoginAccepted(const SimUser& user, int32_t serverTime, bool goodProof) const
{
    char proof[101] = {};
    ReplyProof(data_.systemId.c_str(), user.id.c_str(), serverTime, proof, sizeof(proof));
    if (!goodProof)
        proof[0] = proof[0] == '0' ? '1' : '0';
    char token[64];
    std::snprintf(token, sizeof(token), "SSO-%s-%08llX", user.id.c_str(),
                  static_cast<unsigned long long>(qm::NowMilliseconds() & 0xFFFFFFFF));
    Body body;
    body.Text(tag::UserId, user.id)
        .Double(tag::Version, data_.serverVersion)
        .Double(tag::Release, data_.serverRelease)
        .Text(tag::SystemId, data_.systemId)
        .Int8(tag::Count, static_cast<int8_t>(user.rights.size()));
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
    if (const SimAccount* account = data_.FindAccount(user.openAccount)) {
        body.Text(tag::Account, account->id)
            .UInt16(tag::BalanceCount, account->balanceCapacity)
            .UInt16(tag::PositionCount, account->positionCapacity)
            .UInt16(tag::OrderCount, accounts_.OrderCapacity(*account));
    }
    return body.Frame(kUserLogin);
}

void SimTradeLogic::OnServerAddress(const Session& /*session*/, const TMsgData& body, SimReceived& record,
                                    std::vector<SimFrame>& out)
{
    int16_t code = 0;
    if (body.GetInt16(tag::LinkCode, &code) != 0) {
        record.refusal = "no link code";
        out.push_back(Refusal(kServerAddress, kSimMalformed, "Malformed address request"));
        return;
    }
    Body reply;
    reply.Int16(tag::LinkCode, code).Int32(tag::ReturnCode, 0);
    auto hosts = data_.addresses.find(code);
    // Without configured addresses the default entry answers: "the trade
    // server's host at the link's default port".
    if (hosts != data_.addresses.end()) {
        reply.UInt16(tag::Count, static_cast<uint16_t>(hosts->second.size()));
        for (const SimHost& host : hosts->second)
            reply.Text(tag::TradeHost, host.host).Int16(tag::TradePort, static_cast<int16_t>(host.port));
    }
    out.push_back(reply.Frame(kServerAddress));
}

void SimTradeLogic::OnAccAccess(Session& session, const TMsgData& body, SimReceived& record,
                                std::vector<SimFrame>& out)
{
    std::string account;
    int8_t flag = 0;
    if (!HasWidth(body, tag::Account, 16) || !GetText(body, tag::Account, 16, account) ||
        body.GetInt8(tag::AccessFlag, &flag) != 0 || !HasWidth(body, tag::AccessValue, 4)) {
        record.refusal = "malformed account access";
        out.push_back(Refusal(kAccAccess, kSimMalformed, "Malformed account request"));
        return;
    }
    const SimUser* user = data_.FindUser(session.user);
    const SimAccount* found = data_.FindAccount(account);
    if (!user || !found ||
        std::find(user->accounts.begin(), user->accounts.end(), found->id) == user->accounts.end()) {
        record.refusal = "account not open to the user";
        out.push_back(Body()
                          .Text(tag::Account, account)
                          .Int32(tag::ReturnCode, kSimUnknownAccount)
                          .Text(tag::ResultText, "Account not found")
                          .Frame(kAccAccess));
        return;
    }
    session.account = found->id;
    out.push_back(Body()
                      .Text(tag::Account, found->id)
                      .UInt16(tag::BalanceCount, found->balanceCapacity)
                      .UInt16(tag::PositionCount, found->positionCapacity)
                      .UInt16(tag::OrderCount, accounts_.OrderCapacity(*found))
                      .UInt8(tag::AccessFlag, static_cast<uint8_t>(flag))
                      .Int32(tag::LoginTime, static_cast<int32_t>(qm::NowSeconds()))
                      .Int32(tag::ReturnCode, 0)
                      .Text(tag::ResultText, "Account OK")
                      .Frame(kAccAccess));
    accounts_.LoadAccount(found->id, qm::NowSeconds(), out);
}

void SimTradeLogic::OnAccControl(const Session& session, const TMsgData& body, SimReceived& record,
                                 std::vector<SimFrame>& out)
{
    std::string account;
    int8_t value = 0;
    int8_t level = 0;
    if (!HasWidth(body, tag::Account, 16) || !GetText(body, tag::Account, 16, account) ||
        body.GetInt8(tag::AccessLevel, &value) != 0 || body.GetInt8(tag::CtrlLevel, &level) != 0 ||
        level < 0 || level > 4) {
        record.refusal = "malformed account control";
        out.push_back(Refusal(kAccControl, kSimMalformed, "Malformed account control"));
        return;
    }
    const SimUser* user = data_.FindUser(session.user);
    const SimAccount* found = data_.FindAccount(account);
    if (!IsDealer(user) || !found ||
        std::find(user->accounts.begin(), user->accounts.end(), found->id) == user->accounts.end()) {
        record.refusal = "account control not allowed";
        out.push_back(Body()
                          .Text(tag::Account, account)
                          .Int32(tag::ReturnCode, kSimNotADealer)
                          .Text(tag::ResultText, "Not allowed")
                          .Frame(kAccControl));
        return;
    }
    accounts_.SetControlLevel(found->id, static_cast<uint8_t>(level));
    out.push_back(Body()
                      .Text(tag::Account, found->id)
                      .Int32(tag::ReturnCode, 0)
                      .Text(tag::ResultText, "OK")
                      .Frame(kAccControl));
}

const SimAccount* SimTradeLogic::DealerAccount(const Session& session, const std::string& account) const
{
    const SimUser* user = data_.FindUser(session.user);
    const SimAccount* found = data_.FindAccount(account);
    if (!IsDealer(user) || !found ||
        std::find(user->accounts.begin(), user->accounts.end(), found->id) == user->accounts.end())
        return nullptr;
    return found;
}

void SimTradeLogic::OnDealerTradeAction(const Session& session, const TMsgData& body, SimReceived& record,
                                        std::vector<SimFrame>& out)
{
    SimTradeAction t;
    if (!ParseTradeAction(body, t)) {
        record.refusal = "malformed trade action";
        out.push_back(Refusal(kSimTradeAction, kSimMalformed, "Malformed trade action"));
        return;
    }
    const SimAccount* account = DealerAccount(session, t.account);
    if (!account) {
        record.refusal = "trade action not allowed";
        out.push_back(TradeActionReply(t, kSimNotADealer, "Not allowed"));
        return;
    }
    std::vector<SimFrame> pushes;
    int32_t code = 0;
    std::string text;
    switch (t.action) {
    case kSimAddTrade:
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
            order.initiator = session.user;
            t.tradeNo = accounts_.AddTrade(account->id, order, qm::NowSeconds(), pushes);
            text = "Trade added";
        }
        break;
    case kSimChangeTrade:
        text = accounts_.ChangeTrade(account->id, t.tradeNo, t.attributes, pushes) ? "Trade changed" : "";
        break;
    case kSimDeleteTrade:
        text = accounts_.DeleteTrade(account->id, t.tradeNo, pushes) ? "Trade deleted" : "";
        break;
    case kSimAllocateTrade:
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
    if (code == 0 && text.empty()) {
        code = kSimUnknownOrder;
        text = "Trade not found";
    }
    // Another account's pushes wait for its next load.
    if (account->id == session.account)
        out.insert(out.end(), pushes.begin(), pushes.end());
    out.push_back(TradeActionReply(t, code, text));
}

void SimTradeLogic::OnReallocTrade(const Session& session, const TMsgData& body, SimReceived& record,
                                   std::vector<SimFrame>& out)
{
    SimRealloc r;
    if (!ParseRealloc(body, r)) {
        record.refusal = "malformed reallocation";
        out.push_back(Refusal(kSimReallocTrade, kSimMalformed, "Malformed reallocation"));
        return;
    }
    const SimAccount* account = DealerAccount(session, r.account);
    if (!account) {
        record.refusal = "reallocation not allowed";
        out.push_back(ReallocReply(r, kSimNotADealer, "Not allowed"));
        return;
    }
    const SimAccount* target = DealerAccount(session, r.target);
    if (!target || target->id == account->id) {
        out.push_back(ReallocReply(r, kSimUnknownAccount, "Target account not found"));
        return;
    }
    std::vector<SimFrame> pushes;
    std::vector<SimFrame> targetPushes;
    if (!accounts_.MoveTrade(account->id, r.tradeNo, target->id, qm::NowSeconds(), pushes, targetPushes)) {
        out.push_back(ReallocReply(r, kSimUnknownOrder, "Trade not found"));
        return;
    }
    if (account->id == session.account)
        out.insert(out.end(), pushes.begin(), pushes.end());
    if (target->id == session.account)
        out.insert(out.end(), targetPushes.begin(), targetPushes.end());
    out.push_back(ReallocReply(r, 0, "Trade reallocated"));
}

void SimTradeLogic::OnCashChange(const Session& session, const TMsgData& body, SimReceived& record,
                                 std::vector<SimFrame>& out)
{
    std::string account;
    std::string currency;
    int8_t side = 0;
    int8_t kind = 0;
    double cash = 0, unpresented = 0, withdrawal = 0;
    if (!HasWidth(body, tag::Account, 16) || !GetText(body, tag::Account, 16, account) ||
        !GetText(body, tag::Currency, 4, currency) || body.GetInt8(tag::BuySell, &side) != 0 ||
        body.GetInt8(tag::CashKind, &kind) != 0 || body.GetDouble(tag::Amount, &cash) != 0 ||
        body.GetDouble(tag::Unpresented, &unpresented) != 0 ||
        body.GetDouble(tag::WithdrawalReq, &withdrawal) != 0) {
        record.refusal = "malformed cash change";
        out.push_back(Refusal(kCashChange, kSimMalformed, "Malformed cash change"));
        return;
    }
    const SimCashChange change{static_cast<char>(side),   currency, cash, unpresented, withdrawal,
                               static_cast<uint8_t>(kind)};
    const SimAccount* found = DealerAccount(session, account);
    if (!found || (side != 'B' && side != 'S')) {
        record.refusal = "cash change not allowed";
        out.push_back(CashChangeReply(change, kSimNotADealer, "Not allowed"));
        return;
    }
    out.push_back(CashChangeReply(change, 0, "Cash change OK"));
    if (kind == 1 && cash != 0)
        accounts_.ChangeCash(found->id, currency, side == 'B' ? cash : -cash, out);
}

void SimTradeLogic::OnAccControlQuery(int connection, const TMsgData& body, SimReceived& record,
                                      std::vector<SimFrame>& out)
{
    std::string account;
    if (!HasWidth(body, tag::Account, 16) || !GetText(body, tag::Account, 16, account)) {
        record.refusal = "malformed account control query";
        return;
    }
    const SimAccount* found = DealerAccount(sessions_.at(connection), account);
    if (!found) {
        record.refusal = "account control query not allowed";
        return;
    }
    // Logged in: another session than the asking one has the account open.
    uint8_t loggedIn = 0;
    for (const auto& [other, session] : sessions_)
        if (other != connection && session.account == found->id)
            loggedIn = 1;
    out.push_back(Body()
                      .Text(tag::Account, found->id)
                      .UInt8(tag::Level, loggedIn)
                      .UInt8(tag::CtrlLevel, accounts_.ControlLevel(found->id))
                      .Push(kAccControlPush));
}

void SimTradeLogic::OnAccRelease(Session& session, std::vector<SimFrame>& out)
{
    session.account.clear();
    out.push_back(
        Body().Int32(tag::ReturnCode, 0).Text(tag::ResultText, "Account released").Frame(kAccRelease));
}

void SimTradeLogic::OnUserLogout(int connection, std::vector<SimFrame>& out)
{
    sessions_.erase(connection);
    out.push_back(Body().Int32(tag::ReturnCode, 0).Text(tag::ResultText, "Logout OK").Frame(kUserLogout));
}

} // namespace qm::sim
