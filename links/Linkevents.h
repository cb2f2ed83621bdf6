// The socket events every dealer link handles alike: on connect the socket
// buffers it was given (0 leaves the system's), then the link event; on
// close and on an error the event (and the error code).
#pragma once

#include <cstdint>

class KvtSockCli;

struct TLinkEventState {
    uint8_t& event;
    int32_t& lastError;
    const int32_t& recvBufSize;
    const int32_t& sendBufSize;
};

void InstallLinkEvents(KvtSockCli& link, TLinkEventState state);
