#include "sim/Simtrade.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/Clock.h"
#include "core/Msgdata.h"
#include "session/Loginkey.h"

namespace qm::sim {

namespace {

constexpr uint16_t kUserLogin = 3101;
constexpr uint16_t kUserLogout = 3102;
constexpr uint16_t kAccAccess = 3121;
constexpr uint16_t kAccRelease = 3122;
constexpr uint16_t kServerAddress = 3164;
constexpr uint8_t kReply = 3;

// A reply body under construction.
class Body {
  public:
    Body() : msg_(buffer_, sizeof(buffer_)) {}

    Body& Int8(uint16_t tag, int8_t value) { return Check(msg_.PutInt8(tag, value)); }
    Body& UInt8(uint16_t tag, uint8_t value) { return Check(msg_.PutUInt8(tag, value)); }
    Body& Int16(uint16_t tag, int16_t value) { return Check(msg_.PutInt16(tag, value)); }
    Body& UInt16(uint16_t tag, uint16_t value) { return Check(msg_.PutUInt16(tag, value)); }
    Body& Int32(uint16_t tag, int32_t value) { return Check(msg_.PutInt32(tag, value)); }
    Body& UInt32(uint16_t tag, uint32_t value) { return Check(msg_.PutUInt32(tag, value)); }
    Body& Double(uint16_t tag, double value) { return Check(msg_.PutDouble(tag, value)); }
    Body& Text(uint16_t tag, const std::string& text)
    {
        return Check(msg_.PutString(tag, text.data(), static_cast<uint32_t>(text.size())));
    }

    SimFrame Frame(uint16_t id) const
    {
        SimFrame frame{id, kReply, {}};
        frame.body.assign(buffer_, buffer_ + msg_.WritePos());
        return frame;
    }

  private:
    // Replies are built from the simulator's own data, which always fits.
    Body& Check(int result)
    {
        if (result != 0)
            std::fprintf(stderr, "quelmont-sim: reply field does not fit\n");
        return *this;
    }

    uint8_t buffer_[8192];
    TMsgData msg_;
};

// A received fixed-16 or text field as a string (up to its first NUL);
// false when it is missing or wider than `width`.
bool GetText(const TMsgData& body, uint16_t tag, size_t width, std::string& out)
{
    uint32_t length = 0;
    const uint8_t* data = body.FindField(tag, &length);
    if (!data || length > width)
        return false;
    out.assign(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), length));
    return true;
}

// The terminal writes these fields with exact widths; anything else is a
// malformed request, not something to guess at.
bool HasWidth(const TMsgData& body, uint16_t tag, uint32_t width)
{
    uint32_t length = 0;
    return body.FindField(tag, &length) && length == width;
}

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
    return Body().Int32(32, code).Text(42, text).Frame(id);
}

void SimTradeLogic::OnMessage(int connection, uint16_t id, uint8_t msgClass, const uint8_t* body,
                              uint32_t length, std::vector<SimFrame>& out)
{
    SimReceived& record = received_.emplace_back();
    record.connection = connection;
    record.id = id;
    record.msgClass = msgClass;
    record.body.assign(body, body + length);
    if (msgClass != 0) {
        record.refusal = "not a request";
        return;
    }
    const TMsgData message(static_cast<const void*>(body), length);
    if (id == kUserLogin) {
        OnUserLogin(connection, message, record, out);
        return;
    }
    auto session = sessions_.find(connection);
    const bool loggedIn = session != sessions_.end();
    switch (id) {
    case kServerAddress:
    case kAccAccess:
    case kAccRelease:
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
    else if (id == kAccAccess)
        OnAccAccess(session->second, message, record, out);
    else if (id == kAccRelease)
        OnAccRelease(session->second, out);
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
    GetText(body, 30, 16, userId);
    GetText(body, 31, 16, password);
    body.GetInt32(529, &clientTime);
    if (!GetText(body, 628, 100, loginKey)) {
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
                          .Int32(32, kSimRedirect)
                          .Text(42, "Please use another server")
                          .Text(505, user->redirect.host)
                          .UInt16(506, user->redirect.port)
                          .Frame(kUserLogin));
        return;
    case SimLoginPath::Silent:
        return;
    }
    sessions_[connection] = Session{user->id, user->openAccount};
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
    body.Text(30, user.id)
        .Double(502, data_.serverVersion)
        .Double(503, data_.serverRelease)
        .Text(523, data_.systemId)
        .Int8(63, static_cast<int8_t>(user.rights.size()));
    for (uint32_t word : user.rights)
        body.UInt32(524, word);
    body.UInt32(537, 0)
        .Text(556, "SIM")
        .Int32(578, static_cast<int32_t>(qm::NowSeconds()))
        .Int32(529, serverTime)
        .Int32(596, 1)
        .Int32(32, 0)
        .Text(42, "Login OK")
        .Text(628, proof)
        .Text(655, token)
        .Text(507, std::string("KEY-") + user.id);
    if (const SimAccount* account = data_.FindAccount(user.openAccount)) {
        body.Text(3, account->id)
            .UInt16(33, account->balanceCapacity)
            .UInt16(34, account->positionCapacity)
            .UInt16(35, account->orderCapacity);
    }
    return body.Frame(kUserLogin);
}

void SimTradeLogic::OnServerAddress(const Session& /*session*/, const TMsgData& body, SimReceived& record,
                                    std::vector<SimFrame>& out)
{
    int16_t code = 0;
    if (body.GetInt16(520, &code) != 0) {
        record.refusal = "no link code";
        out.push_back(Refusal(kServerAddress, kSimMalformed, "Malformed address request"));
        return;
    }
    Body reply;
    reply.Int16(520, code).Int32(32, 0);
    auto hosts = data_.addresses.find(code);
    // Without configured addresses the default entry answers: "the trade
    // server's host at the link's default port".
    if (hosts != data_.addresses.end()) {
        reply.UInt16(63, static_cast<uint16_t>(hosts->second.size()));
        for (const SimHost& host : hosts->second)
            reply.Text(505, host.host).Int16(506, static_cast<int16_t>(host.port));
    }
    out.push_back(reply.Frame(kServerAddress));
}

void SimTradeLogic::OnAccAccess(Session& session, const TMsgData& body, SimReceived& record,
                                std::vector<SimFrame>& out)
{
    std::string account;
    int8_t flag = 0;
    if (!HasWidth(body, 3, 16) || !GetText(body, 3, 16, account) || body.GetInt8(527, &flag) != 0 ||
        !HasWidth(body, 593, 4)) {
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
                          .Text(3, account)
                          .Int32(32, kSimUnknownAccount)
                          .Text(42, "Account not found")
                          .Frame(kAccAccess));
        return;
    }
    session.account = found->id;
    out.push_back(Body()
                      .Text(3, found->id)
                      .UInt16(33, found->balanceCapacity)
                      .UInt16(34, found->positionCapacity)
                      .UInt16(35, found->orderCapacity)
                      .UInt8(527, static_cast<uint8_t>(flag))
                      .Int32(529, static_cast<int32_t>(qm::NowSeconds()))
                      .Int32(32, 0)
                      .Text(42, "Account OK")
                      .Frame(kAccAccess));
}

void SimTradeLogic::OnAccRelease(Session& session, std::vector<SimFrame>& out)
{
    session.account.clear();
    out.push_back(Body().Int32(32, 0).Text(42, "Account released").Frame(kAccRelease));
}

void SimTradeLogic::OnUserLogout(int connection, std::vector<SimFrame>& out)
{
    sessions_.erase(connection);
    out.push_back(Body().Int32(32, 0).Text(42, "Logout OK").Frame(kUserLogout));
}

} // namespace qm::sim
