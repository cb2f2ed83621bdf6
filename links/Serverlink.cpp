/*
 * Turns socket callbacks into state that the login steps can read later, and writes the login
 * fields common to the servers. The constructor wires the callbacks: received messages go straight
 * to OnMessage, while connect, close and error are only noted in LinkEvent. Buffer sizes are
 * applied in the connect callback, so they have to be set before connecting.
 */
#include "links/Serverlink.h"

#include <algorithm>

#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "links/Tcclink.h"

TServerLink::TServerLink()
{
    KvtSockCliEvents& events = Events();
    events.OnMsgReceived = [this](int, uint16_t id, uint8_t type, const uint8_t* payload, uint16_t length) {
        OnMessage(id, type, payload, length);
    };
    events.OnConnected = [this](int sock) {
        if (SockRecvBufSize != 0)
            KvtRawSock::SetRecvBuffer(sock, SockRecvBufSize);
        if (SockSendBufSize != 0)
            KvtRawSock::SetSendBuffer(sock, SockSendBufSize);
        LinkEvent = kLinkEventConnected;
    };
    events.OnClosed = [this](int) { LinkEvent = kLinkEventClosed; };
    // LinkEvent holds just the latest event, but the error code outlasts a close that follows.
    events.OnError = [this](int, int32_t code) {
        LinkEvent = kLinkEventSocketError;
        LastSocketError = code;
    };
}

void TServerLink::SetSocketBuffers(int32_t recvSize, int32_t sendSize)
{
    SockRecvBufSize = recvSize;
    SockSendBufSize = sendSize;
}

int32_t TServerLink::Transmit(uint16_t id, uint8_t msgClass, const void* payload, int32_t length)
{
    return SendMsg(id, msgClass, payload, length);
}

int PutLoginProgram(TMsgData& body, int16_t appId, double version, double release, double build,
                    int8_t language)
{
    // The results are joined with |=, so later fields are still attempted after one fails.
    int failed = body.PutInt16(tag::AppId, appId);
    failed |= body.PutDouble(tag::Version, version);
    failed |= body.PutDouble(tag::Release, release);
    failed |= body.PutDouble(tag::Build, build);
    failed |= body.PutInt8(tag::Language, language);
    return failed;
}

int PutLoginRights(TMsgData& body, const uint32_t* rights, int count)
{
    // Limits the count before it is written: 12 sends 8 and the first eight words, -1 sends 0 and
    // none.
    count = std::clamp(count, 0, 8);
    int failed = body.PutInt8(tag::Count, static_cast<int8_t>(count));
    for (int i = 0; i < count; ++i)
        failed |= body.PutUInt32(tag::RightsWord, rights[i]);
    return failed;
}
