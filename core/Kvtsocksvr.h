// A listening TCP socket that accepts connections into a list of socket
// clients, passes its settings and event closures on to each, and drives the
// listener and every connection from one poll that never blocks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <openssl/ssl.h>

#include "core/Kvtsockcli.h"

// Server states.
enum : uint8_t {
    kSvrStateClosed = 0,
    kSvrStateListening = 2,
    kSvrStateError = 9,
};

// Accept flags, applied to each accepted socket in this order.
constexpr int32_t kAcceptReuseAddr = 0x01;
constexpr int32_t kAcceptNoDelay = 0x02;
constexpr int32_t kAcceptLingerOff = 0x04; // linger on with 0 s: a close resets
constexpr int32_t kAcceptKeepAlive = 0x08;
constexpr int32_t kAcceptNonBlocking = 0x10;

// The server's own closures; the first argument is the listening socket.
struct KvtSockSvrEvents {
    std::function<void(int listenSock)> OnListen;
    std::function<void(int listenSock)> OnListenClosed;
    std::function<void(int listenSock, int sock)> OnAccepted;
    std::function<void(int listenSock, int32_t code)> OnError;
    std::function<void(int listenSock, uint8_t state)> OnStateChange;
};

class KvtSockSvr {
  public:
    static constexpr int kSelectGroup = TSockFdSets::kMaxSockets;

    explicit KvtSockSvr(int maxClients);
    ~KvtSockSvr();
    KvtSockSvr(const KvtSockSvr&) = delete;
    KvtSockSvr& operator=(const KvtSockSvr&) = delete;

    KvtSockSvrEvents& Events() { return events_; }
    // Closures handed to every accepted connection. Its `OnLog` and
    // `OnReadable` stay unset.
    KvtSockCliEvents& ClientEvents() { return clientEvents_; }

    void SetLoginTimeout(bool on, uint32_t seconds);
    void SetHeartbeat(bool on, uint32_t seconds);
    void SetHeartbeatTimeout(bool on, uint32_t seconds);
    void SetKeepClosed(bool keepClosed) { keepClosed_ = keepClosed; }
    void SetSockSendBuf(uint32_t bytes) { clientSettings_.sockSendBuf = bytes; }
    void SetSockRecvBuf(uint32_t bytes) { clientSettings_.sockRecvBuf = bytes; }
    // 0: accepted connections keep their default.
    void SetRecvBufferSize(uint32_t bytes) { clientSettings_.recvBufferSize = static_cast<int32_t>(bytes); }
    void SetFramed(uint8_t framed) { clientSettings_.framed = framed; }
    void SetFrameEncoding(uint8_t encoding) { clientSettings_.frameEncoding = encoding; }

    // TLS for accepted connections: a server context, ready once both the
    // certificate chain and the private key (PEM files) are loaded.
    int EnableSsl(bool on);
    int UseCertificateFile(const char* path);
    int UsePrivateKeyFile(const char* path);
    void SetSslOptions(uint32_t options) { sslOptionsSet_ = options; }
    void ClearSslOptions(uint32_t options) { sslOptionsClear_ = options; }

    int32_t Listen(uint32_t address, uint16_t port, int backlog, int32_t acceptFlags);
    int32_t ListenOn(const char* address, uint16_t port, int backlog, int32_t acceptFlags);
    int32_t Relisten();
    int32_t CloseListener();
    void Poll();

    int ClientCount() const { return static_cast<int>(clients_.size()); }
    KvtSockCli* ClientAt(int index) const;
    KvtSockCli* FindClient(int sock) const;
    int32_t DisconnectClientAt(int index);
    int32_t DisconnectClient(int sock);
    [[nodiscard]] int32_t SendMsgTo(int sock, uint16_t id, uint8_t type, const void* payload, int32_t length);
    [[nodiscard]] int32_t SendRawTo(int sock, const void* bytes, int32_t length);
    bool IsClientSendBusy(int sock) const;

    int ListenSocket() const { return listenSock_; }
    uint8_t State() const { return state_; }
    // The port actually bound (the one asked for, or the one the system chose for 0).
    uint16_t ListenPort() const { return port_; }

  private:
    void SetState(uint8_t state);
    int32_t SocketFailure(int32_t wsaError);
    void PollListener();
    int32_t Accept();
    bool ApplyAcceptFlags(int sock) const;
    void PassSettingsOn(KvtSockCli* client) const;
    void PollClients();
    void RemoveClosedClients();

    int maxClients_;
    int listenSock_ = kInvalidSocket;
    TSslCtxPtr ctx_;
    // Accept order; each connection stays at one address for its whole life.
    std::vector<std::unique_ptr<KvtSockCli>> clients_;
    std::unordered_map<int, KvtSockCli*> bySocket_;
    bool keepClosed_ = false;
    // What every accepted connection starts with.
    TSockSettings clientSettings_;
    bool tlsOn_ = false;
    bool certReady_ = false;
    bool keyReady_ = false;
    uint32_t sslOptionsSet_ = 0;
    uint32_t sslOptionsClear_ = 0;
    uint8_t state_ = kSvrStateClosed;
    uint32_t address_ = 0;
    uint16_t port_ = 0;
    int backlog_ = 5;
    int32_t acceptFlags_ = 0;
    // Listening again by itself is only for a listener that the full list
    // closed, never for one the owner closed or never opened.
    bool closedBecauseFull_ = false;
    KvtSockSvrEvents events_;
    KvtSockCliEvents clientEvents_;
};
