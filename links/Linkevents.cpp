/*
 * Writes a link's socket events into variables its owner holds. The handlers copy TLinkEventState,
 * but its members are references: the owner's variables must outlive the handlers, and a buffer
 * size changed later applies at the next connect.
 */
#include "links/Linkevents.h"

#include "core/Kvtsockcli.h"
#include "links/Tcclink.h"

void InstallLinkEvents(KvtSockCli& link, TLinkEventState state)
{
    KvtSockCliEvents& events = link.Events();
    events.OnConnected = [state](int sock) {
        if (state.recvBufSize != 0)
            KvtRawSock::SetRecvBuffer(sock, state.recvBufSize);
        if (state.sendBufSize != 0)
            KvtRawSock::SetSendBuffer(sock, state.sendBufSize);
        state.event = kLinkEventConnected;
    };
    events.OnClosed = [state](int) { state.event = kLinkEventClosed; };
    events.OnError = [state](int, int32_t code) {
        state.event = kLinkEventSocketError;
        state.lastError = code;
    };
}
