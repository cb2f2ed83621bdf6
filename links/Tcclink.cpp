/*
 * Runs the session side of the trade connection: it turns socket callbacks into state that other
 * code polls, and builds the login, logout, account and server-address requests. Init ties the
 * base class's callbacks to this object, and the connect, close and error handlers each overwrite
 * LinkEvent, so it holds just the latest event. Requests with fields are written tag by tag into a
 * TMsgData and pass through SendBody, while those without go straight to Transmit. The peer
 * certificate is held from the handshake until the connection closes or fails.
 */
#include "links/Tcclink.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <cstring>

#include "core/Clock.h"
#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "links/Linklog.h"
#include "links/Serverlink.h"

namespace {

// The 16-byte form of an account, product or user field: zero-padded, not
// terminated when full.
int PutFixed16(TMsgData& body, uint16_t tag, const char* text)
{
    char field[16] = {};
    // strnlen stops at 16, so a 20-character text loses its last four and a 16-character one fills
    // the field without a terminator.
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
    // Calling Init again drops every order listener, so they have to connect after it.
    orderReplied.DisconnectAll();
    orderUpdated.DisconnectAll();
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
    // Zero means "leave the socket's own size"; since Init clears both sizes, SetSocketBuffers has
    // to follow it and precede the connection.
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
    // Each new connection starts logged out, whatever the previous one had reached.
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
    return Transmit(id, kMsgClassRequest, body.Buffer(), static_cast<int32_t>(body.WritePos()));
}

int32_t TTccLink::SendUserLogin(const TUserLoginRequest& request)
{
    // Checked before the password is read, so a refusal leaves no clear copy behind.
    if (!MayCarryPassword())
        return kTccPasswordNeedsTls;
    // Room for the largest texts (terminal description 999, device id 200).
    uint8_t buffer[4096];
    TMsgData body(buffer, sizeof(buffer));
    char description[1000];
    // With public address A and local address B the text ends in "IP:[A]B"; when both are equal it
    // ends in "IP:[A]".
    if (std::strcmp(request.publicIp, request.localIp) != 0)
        std::snprintf(description, sizeof(description), "%s,MAC:%s,IP:[%s]%s", request.terminalInfo,
                      request.macAddress, request.publicIp, request.localIp);
    else
        std::snprintf(description, sizeof(description), "%s,MAC:%s,IP:[%s]", request.terminalInfo,
                      request.macAddress, request.publicIp);

    // Without a reader the field goes out as 16 zero bytes.
    char password[16] = {};
    if (request.readPassword)
        request.readPassword(password);
    // Results are OR-ed rather than returned early, so one failure blocks the send yet both wipes
    // below still run.
    int failed = PutFixed16(body, tag::UserId, request.userId);
    failed |= PutLoginProgram(body, request.appId, request.version, request.release, request.build,
                              request.language);
    failed |= body.PutBinary(tag::Password, password, sizeof(password));
    OPENSSL_cleanse(password, sizeof(password));
    failed |= PutText(body, tag::TerminalDescription, description);
    failed |= body.PutInt32(tag::LoginTime, request.time);
    failed |= PutText(body, tag::LoginProof, request.loginKey);
    failed |= PutText(body, tag::DeviceId, request.deviceId);
    int32_t result = failed ? -1 : SendBody(kMsgUserLogin, body);
    // The encoded body still holds the password, so the buffer is wiped on success and failure
    // alike, but only once SendBody has finished reading it.
    OPENSSL_cleanse(buffer, sizeof(buffer));
    return result;
}

int32_t TTccLink::SendUserLogout()
{
    return Transmit(kMsgUserLogout, kMsgClassRequest, nullptr, 0);
}

int32_t TTccLink::SendAccAccess(const char* account, int8_t flag, int32_t value)
{
    TMsgData body;
    // The first field that fails ends the chain, and nothing is sent.
    if (PutFixed16(body, tag::Account, account) != 0 || body.PutInt8(tag::AccessFlag, flag) != 0 ||
        body.PutInt32(tag::AccessValue, value) != 0)
        return -1;
    return SendBody(kMsgAccAccess, body);
}

int32_t TTccLink::SendAccRelease()
{
    return Transmit(kMsgAccRelease, kMsgClassRequest, nullptr, 0);
}

int32_t TTccLink::SendServerAddressReq(int16_t linkCode)
{
    TMsgData body;
    if (body.PutInt16(tag::LinkCode, linkCode) != 0)
        return -1;
    return SendBody(kMsgServerAddress, body);
}
