#include "links/Tcclink.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/Clock.h"
#include "core/Msgdata.h"
#include "links/Linklog.h"

namespace {

// A text field of a received body into a zeroed buffer of N + 1 bytes: at
// most N bytes, always terminated; a missing or longer field leaves it empty.
template <size_t Size> void GetText(const TMsgData& body, uint16_t tag, char (&text)[Size])
{
    std::memset(text, 0, Size);
    if (body.GetBytes(tag, text, Size - 1) != 0)
        std::memset(text, 0, Size);
}

template <size_t Size> void Wipe(char (&text)[Size])
{
    OPENSSL_cleanse(text, Size);
}

// The 16-byte form of an account, product or user field: zero-padded, not
// terminated when full.
int PutFixed16(TMsgData& body, uint16_t tag, const char* text)
{
    char field[16] = {};
    std::memcpy(field, text, strnlen(text, sizeof(field)));
    return body.PutBinary(tag, field, sizeof(field));
}

int PutText(TMsgData& body, uint16_t tag, const char* text)
{
    return body.PutString(tag, text, static_cast<uint32_t>(std::strlen(text)));
}

} // namespace

TTccLink::TTccLink()
{
    Init();
}

TTccLink::~TTccLink() = default;

void TTccLink::Init()
{
    orderReplyHookA = nullptr;
    orderReplyHookB = nullptr;
    orderUpdateHookA = nullptr;
    orderUpdateHookB = nullptr;
    KvtSockCliEvents& events = Events();
    events.OnMsgReceived = [this](int sock, uint16_t id, uint8_t type, const uint8_t* payload,
                                  uint16_t length) { OnMessage(sock, id, type, payload, length); };
    events.OnConnected = [this](int sock) { ConnectedEvent(sock); };
    events.OnClosed = [this](int sock) { OnDisconnected(sock); };
    events.OnError = [this](int sock, int32_t code) { OnSocketError(sock, code); };
    events.OnDebug = [this](int sock, const char* text) { OnDebug(sock, text); };
    SetPeerCertCheck([this](X509* certificate) { return KeepPeerCertificate(certificate); });
    // A server that takes the connection but never answers the login must
    // not keep the login dialog waiting for ever.
    SetLoginTimeout(true, kLoginTimeoutSeconds);
    LinkEvent = kLinkEventNone;
    SockRecvBufSize = 0;
    SockSendBufSize = 0;
}

void TTccLink::SetSocketBuffers(int32_t recvSize, int32_t sendSize)
{
    SockRecvBufSize = recvSize;
    SockSendBufSize = sendSize;
}

bool TTccLink::KeepPeerCertificate(X509* certificate)
{
    // Pinning is judged by the login (which can tell the user why); the
    // handshake has already verified the chain and the name.
    if (certificate && X509_up_ref(certificate) == 1)
        peerCert_.reset(certificate);
    return true;
}

void TTccLink::ConnectedEvent(int sock)
{
    LinkLog("ConnectedEvent:%d", static_cast<int>(qm::NowSeconds()));
    if (SockRecvBufSize != 0)
        KvtRawSock::SetRecvBuffer(sock, SockRecvBufSize);
    if (SockSendBufSize != 0)
        KvtRawSock::SetSendBuffer(sock, SockSendBufSize);
    SetLoggedIn(false);
    LinkEvent = kLinkEventConnected;
}

void TTccLink::OnDisconnected(int sock)
{
    peerCert_.reset();
    LinkEvent = kLinkEventClosed;
    LinkLog("Tcc Disconnected (%d)", sock);
}

void TTccLink::OnSocketError(int sock, int32_t code)
{
    peerCert_.reset();
    LinkEvent = kLinkEventSocketError;
    LastSocketError = code;
    LinkLog("Tcc Socket Error (%d): %d", sock, code);
}

void TTccLink::OnDebug(int /*sock*/, const char* text)
{
    LinkLog("Tcc Debug: %s", text);
}

int32_t TTccLink::SendBody(uint16_t id, const TMsgData& body)
{
    return SendMsg(id, kMsgClassRequest, body.Buffer(), static_cast<int32_t>(body.WritePos()));
}

int32_t TTccLink::SendUserLogin(const TUserLoginRequest& request)
{
    if (!MayCarryPassword())
        return kTccPasswordNeedsTls;
    // Room for the largest texts (terminal description 999, device id 200).
    uint8_t buffer[4096];
    TMsgData body(buffer, sizeof(buffer));
    char description[1000];
    if (std::strcmp(request.publicIp, request.localIp) != 0)
        std::snprintf(description, sizeof(description), "%s,MAC:%s,IP:[%s]%s", request.terminalInfo,
                      request.macAddress, request.publicIp, request.localIp);
    else
        std::snprintf(description, sizeof(description), "%s,MAC:%s,IP:[%s]", request.terminalInfo,
                      request.macAddress, request.publicIp);

    char password[16] = {};
    if (request.readPassword)
        request.readPassword(password);
    int failed = PutFixed16(body, 30, request.userId);
    failed |= body.PutInt16(501, request.appId);
    failed |= body.PutDouble(502, request.version);
    failed |= body.PutDouble(503, request.release);
    failed |= body.PutDouble(662, request.build);
    failed |= body.PutInt8(504, request.language);
    failed |= body.PutBinary(31, password, sizeof(password));
    OPENSSL_cleanse(password, sizeof(password));
    failed |= PutText(body, 638, description);
    failed |= body.PutInt32(529, request.time);
    failed |= PutText(body, 628, request.loginKey);
    failed |= PutText(body, 637, request.deviceId);
    int32_t result = failed ? -1 : SendBody(kMsgUserLogin, body);
    OPENSSL_cleanse(buffer, sizeof(buffer));
    return result;
}

int32_t TTccLink::SendUserLogout()
{
    return SendMsg(kMsgUserLogout, kMsgClassRequest, nullptr, 0);
}

int32_t TTccLink::SendAccAccess(const char* account, int8_t flag, int32_t value)
{
    TMsgData body;
    if (PutFixed16(body, 3, account) != 0 || body.PutInt8(527, flag) != 0 || body.PutInt32(593, value) != 0)
        return -1;
    return SendBody(kMsgAccAccess, body);
}

int32_t TTccLink::SendAccRelease()
{
    return SendMsg(kMsgAccRelease, kMsgClassRequest, nullptr, 0);
}

int32_t TTccLink::SendServerAddressReq(int16_t linkCode)
{
    TMsgData body;
    if (body.PutInt16(520, linkCode) != 0)
        return -1;
    return SendBody(kMsgServerAddress, body);
}

void TTccLink::UserLoginReply(const TMsgData& body)
{
    const int64_t receiveTime = qm::NowSeconds();
    // Any answer ends the wait for the login.
    SetLoggedIn(true);

    TUserLoginResult result;
    std::memset(&result, 0, sizeof(result));
    GetText(body, 30, result.userId);
    GetText(body, 505, result.redirectHost);
    body.GetUInt16(506, &result.redirectPort);
    char loginKey[101];
    GetText(body, 507, loginKey);
    body.GetDouble(502, &result.version);
    body.GetDouble(503, &result.release);
    GetText(body, 523, result.systemId);
    int8_t wordCount = 1;
    body.GetInt8(63, &wordCount);
    // The store holds 8 words; a reply that announces more is cut.
    result.rightsCount = std::clamp<int32_t>(wordCount, 0, 8);
    for (int32_t i = 0; i < result.rightsCount; ++i)
        body.GetNthUInt32(524, i, &result.rights[i]);
    body.GetUInt32(537, &result.optionBits);
    GetText(body, 556, result.serverText);
    int32_t serverClock = 0;
    body.GetInt32(578, &serverClock);
    body.GetInt32(529, &result.serverLoginTime);
    char account[17];
    GetText(body, 3, account);
    uint16_t listSizes[3] = {};
    body.GetUInt16(33, &listSizes[0]);
    body.GetUInt16(34, &listSizes[1]);
    body.GetUInt16(35, &listSizes[2]);
    result.value596 = 1;
    body.GetInt32(596, &result.value596);
    body.GetInt32(32, &result.returnCode);
    GetText(body, 42, result.resultText);
    uint32_t proofLength = 0;
    result.proofPresent = body.FindField(628, &proofLength) != nullptr;
    GetText(body, 628, result.proof);

    if (session_.wipeSessionPassword)
        session_.wipeSessionPassword();
    if (result.returnCode != 0) {
        LinkEvent = kLinkEventLoginRefused;
    } else {
        char sessionPassword[101];
        GetText(body, 655, sessionPassword);
        LinkLog("Encrypt, UserLoginReply.");
        LinkEvent = kLinkEventLoginAccepted;
        LinkLog("Encrypt, login_key.");
        if (session_.storeSessionSecrets)
            session_.storeSessionSecrets(sessionPassword, loginKey);
        Wipe(sessionPassword);
    }
    Wipe(loginKey);

    if (session_.onUserLoginResult)
        session_.onUserLoginResult(result);
    if (result.returnCode == 0 && account[0] != '\0' && session_.onAccAccessResult) {
        TAccAccessResult access;
        std::memset(&access, 0, sizeof(access));
        std::memcpy(access.account, account, sizeof(access.account));
        access.balanceCount = listSizes[0];
        access.positionCount = listSizes[1];
        access.orderCount = listSizes[2];
        access.serverTime = result.serverLoginTime;
        std::memcpy(access.resultText, result.resultText, sizeof(access.resultText));
        session_.onAccAccessResult(access);
    }
    if (result.returnCode == 0 && serverClock != 0 && session_.setServerTimeOffset)
        session_.setServerTimeOffset(receiveTime, serverClock);
}

void TTccLink::OnLogoutReply(const TMsgData& body)
{
    int32_t code = 0;
    body.GetInt32(32, &code);
    char text[1001];
    GetText(body, 42, text);
    LinkEvent = kLinkEventLoggedOut;
    if (session_.onUserLogoutResult)
        session_.onUserLogoutResult(code, text);
}

void TTccLink::OnAccAccessReply(const TMsgData& body)
{
    TAccAccessResult access;
    std::memset(&access, 0, sizeof(access));
    GetText(body, 3, access.account);
    body.GetUInt16(33, &access.balanceCount);
    body.GetUInt16(34, &access.positionCount);
    body.GetUInt16(35, &access.orderCount);
    body.GetUInt8(527, &access.flag);
    body.GetInt32(529, &access.serverTime);
    body.GetInt32(32, &access.returnCode);
    GetText(body, 42, access.resultText);
    if (session_.onAccAccessResult)
        session_.onAccAccessResult(access);
}

void TTccLink::OnAccReleaseReply(const TMsgData& body)
{
    int32_t code = 0;
    body.GetInt32(32, &code);
    char text[1001];
    GetText(body, 42, text);
    if (session_.onAccReleaseResult)
        session_.onAccReleaseResult(code, text);
}

void TTccLink::OnServerAddressReply(const TMsgData& body)
{
    if (!replyHostList_)
        return;
    int16_t code = 0;
    int32_t returnCode = 0;
    body.GetInt16(520, &code);
    body.GetInt32(32, &returnCode);
    char text[1001] = {};
    TServerHost last = MakeServerHost("", 0);
    if (returnCode != 0) {
        GetText(body, 42, text);
    } else {
        replyHostList_->clear();
        uint16_t count = 1;
        body.GetUInt16(63, &count);
        // A count beyond the addresses carried adds nothing but empty
        // entries; one empty entry still means "the trade server's host".
        int present = 0;
        uint32_t unused = 0;
        while (body.FindNthField(505, present, &unused))
            ++present;
        const int entries = std::min<int>(count, std::max(present, 1));
        for (int i = 0; i < entries; ++i) {
            char host[256] = {};
            body.GetNthBytes(505, i, host, sizeof(host) - 1);
            int16_t port = 0;
            body.GetNthInt16(506, i, &port);
            last = MakeServerHost(host, static_cast<uint16_t>(port));
            replyHostList_->push_back(last);
            LinkDebug("T Server> %d: %s:%d", code, last.host, last.port);
        }
    }
    const bool profileLogin = session_.isProfileLogin && session_.isProfileLogin();
    const auto& handler = profileLogin ? session_.readLoginProfileList : session_.onLinkAddresses;
    if (handler)
        handler(code, last.host, last.port, returnCode, text);
}
