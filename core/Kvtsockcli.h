// One polled TCP connection, optionally over TLS: send queue, receive
// buffer, message framing (fields 1, 3 and 2 of a message record), heartbeats,
// orderly close and automatic reconnect. Everything happens inside the
// owner's calls, above all `Poll`, which never blocks; the owner learns what
// happened through the event closures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <openssl/ssl.h>

#include "core/Kvtrawsock.h"
#include "core/Kvtsslsock.h"
#include "core/Kvttimer.h"
#include "core/Steppoll.h"

// Connection states.
enum : uint8_t {
    kSockStateClosed = 0,
    kSockStateCreated = 1,
    kSockStateConnecting = 3,
    kSockStateTlsConnecting = 4,
    kSockStateTlsAccepting = 5,
    kSockStateConnected = 6,
    kSockStateTlsError = 7,
    kSockStateError = 9,
    kSockStateClosing = 10,
};

// Connect flags.
constexpr int32_t kSockFlagReuseAddr = 1;
constexpr int32_t kSockFlagNoDelay = 2;

// Frame encodings.
constexpr uint8_t kFrameBinary = 0;
constexpr uint8_t kFrameText = 1;

constexpr uint8_t kHeartbeatMsgType = 6;

// The event closures, in the order the socket server passes them on. The
// first argument is always the connection's socket. Each runs only when set
// and may send, disconnect or reconnect, but must not destroy the connection.
struct KvtSockCliEvents {
    std::function<void(int sock)> OnConnected;
    std::function<void(int sock)> OnClosed;
    // After `SendRaw` queued and flushed; a negative result goes back to the sender.
    std::function<int32_t(int sock, const uint8_t* bytes, int32_t length)> OnRawQueued;
    // Raw mode: the bytes received so far; returns how many were consumed.
    std::function<int32_t(int sock, const uint8_t* bytes, int32_t length)> OnRawReceived;
    std::function<void(int sock, int32_t code)> OnError;
    std::function<void(int sock)> OnWouldBlock;
    std::function<void(int sock, uint8_t state)> OnStateChange;
    std::function<void(int sock)> OnRemoteDisconnect;
    std::function<void(int sock, uint16_t id, uint8_t type, const uint8_t* payload, int32_t length)>
        OnMsgSent;
    std::function<void(int sock, uint16_t id, uint8_t type, const uint8_t* payload, uint16_t length)>
        OnMsgReceived;
    std::function<void(int sock, const char* text)> OnDebug;
    std::function<void(int sock, int level, const char* text)> OnLog;
    std::function<void(int sock)> OnReadable;
};

// The settings a connection runs with: a reset puts these defaults back,
// and the socket server hands its copy to every connection it accepts.
struct TSockSettings {
    uint8_t framed = 1;
    uint8_t frameEncoding = kFrameBinary;
    // The receive buffer (raw mode; framed links keep at least a whole
    // frame). 0 or less: the connection keeps the one it has.
    int32_t recvBufferSize = 16384;
    uint32_t sockSendBuf = 0; // 0: the system's
    uint32_t sockRecvBuf = 0;
    bool loginTimeoutOn = false;
    int32_t loginTimeout = 10;
    bool heartbeatSendOn = true;
    uint32_t heartbeatInterval = 30;
    bool heartbeatTimeoutOn = true;
    int32_t heartbeatTimeout = 60;

    bool operator==(const TSockSettings&) const = default;
};

class KvtSockCli {
  public:
    // Raw-mode receive buffer unless the owner sets another.
    static constexpr int32_t kDefaultRecvBufferSize = TSockSettings{}.recvBufferSize;
    // The largest binary frame: 15 bytes of fields 1, 3 and 2 around 65535 payload bytes.
    static constexpr int32_t kMinFramedRecvBuffer = 15 + 65535;
    static constexpr int32_t kMaxBinaryPayload = 65535;
    static constexpr int32_t kMaxTextPayload = 5000;
    static constexpr int kDefaultSelectRounds = 1000;
    // A read this large (a whole TLS buffer's worth) may have left more on the socket.
    static constexpr int32_t kLargeRead = 16384;
    static constexpr int64_t kReconnectSeconds = 5;
    static constexpr int64_t kClosingSeconds = 5;

    KvtSockCli();
    explicit KvtSockCli(bool tlsOn);
    ~KvtSockCli();
    KvtSockCli(const KvtSockCli&) = delete;
    KvtSockCli& operator=(const KvtSockCli&) = delete;

    // Every setting to its default and the closures cleared; the socket
    // handle is kept when `resetSocket` is false (the server's accept).
    void Reset(bool resetSocket, int socketType);

    void EnableSsl(bool on) { SetSsl(on, nullptr); }
    // On with `ctx`: that context, not owned; on without: an own client context.
    void SetSsl(bool on, SSL_CTX* ctx);
    void SetSslOptions(uint64_t options);
    void ClearSslOptions(uint64_t options);
    // The name the TLS server must prove (SNI and the certificate check),
    // given apart from the address connected to. Empty: the host name of
    // `ConnectHost`, else the remote address, checked as an IP entry.
    void SetPeerName(const char* name);
    // An extra check of the server certificate after a verified handshake
    // (pinning); false fails the connection as a TLS error.
    void SetPeerCertCheck(std::function<bool(X509* cert)> check) { peerCertCheck_ = std::move(check); }

    // Every setting at once (the server's hand-over to an accepted connection).
    void ApplySettings(const TSockSettings& settings);
    const TSockSettings& Settings() const { return settings_; }
    void SetFrameEncoding(uint8_t encoding) { settings_.frameEncoding = encoding; }
    void SetFramed(uint8_t framed);
    // Replaces the receive buffer when the size changes (its content is
    // dropped). Framed links keep at least `kMinFramedRecvBuffer`.
    void SetRecvBufferSize(int32_t bytes);
    void SetSockRecvBuf(uint32_t bytes) { settings_.sockRecvBuf = bytes; }
    void SetSockSendBuf(uint32_t bytes) { settings_.sockSendBuf = bytes; }
    void SetLoginTimeout(bool on, int32_t seconds);
    void SetLoggedIn(bool loggedIn) { loggedIn_ = loggedIn; }
    void SetHeartbeat(bool on, uint32_t seconds);
    void SetHeartbeatTimeout(bool on, int32_t seconds);
    void SetAutoReconnect(bool on) { autoReconnect_ = on; }

    [[nodiscard]] int32_t ConnectAddr(uint32_t remoteAddress, uint16_t remotePort, uint32_t localAddress,
                                      uint16_t localPort, int32_t flags);
    [[nodiscard]] int32_t ConnectIp(uint32_t address, uint16_t port, int32_t flags);
    // A dotted address connects at once; a name is looked up off the poll
    // and the connect starts at the poll that sees the answer.
    [[nodiscard]] int32_t ConnectHost(const char* hostName, uint16_t port, int32_t flags);
    int32_t Disconnect();
    int32_t GracefulClose();
    int32_t Close();
    void Poll();

    [[nodiscard]] int32_t SendMsg(uint16_t id, uint8_t type, const void* payload, int32_t length);
    // Messages sent while the sends are held leave together, in one write
    // when the last hold is released: a reply and the pushes it causes cost
    // one send, not one each.
    void HoldSends() { ++sendsHeld_; }
    void ReleaseSends();
    [[nodiscard]] int32_t SendRaw(const void* bytes, int32_t length);
    // Raw mode: presents the bytes an earlier delivery left unconsumed once
    // more, for a receiver that takes a bounded share of them per call.
    void DeliverKeptRaw();

    // Used by the socket server: an accepted socket enters state 3, or the
    // TLS accept step with TLS on.
    void StartAccepted(int sock, uint32_t peerAddress, uint16_t peerPort);
    // The server's poll of many connections with one select: the steps for
    // the flags that select found (the flags may be corrected: a failed
    // connect turns into the error flag), then the timers.
    void PollEvents(bool* readable, bool* writable, bool* error);
    void PollTimers();

    bool IsSendBusy() const { return !(writable_ && SendQueueLength() == 0); }
    // What the next poll has to do besides reading the socket, for a caller
    // that sleeps until the socket is ready: a connect or queued bytes wait
    // for room to write, or TLS records already taken off the socket wait to
    // be delivered (the socket itself shows nothing more to read).
    bool WaitsToWrite() const;
    bool HasBufferedInput() const;
    bool IsConnected() const { return state_ == kSockStateConnected; }
    bool IsClosed() const { return state_ == kSockStateClosed; }
    bool IsInError() const { return state_ == kSockStateTlsError || state_ == kSockStateError; }

    // Subject fields of the server certificate; -1 with TLS off or when absent.
    int GetPeerCertField(int nid, char* buffer, int size) const;
    int GetPeerCommonName(char* buffer, int size) const;
    int GetPeerCountryName(char* buffer, int size) const;
    int GetPeerStateOrProvinceName(char* buffer, int size) const;
    int GetPeerLocalityName(char* buffer, int size) const;
    int GetPeerOrganizationName(char* buffer, int size) const;
    int GetPeerOrganizationalUnitName(char* buffer, int size) const;
    int GetPeerEmailAddress(char* buffer, int size) const;
    int GetCipherName(char* buffer, int size) const;
    int GetCipherBits() const;
    int GetSslVersion(char* buffer, int size) const;

    KvtSockCliEvents& Events() { return events_; }
    int Socket() const { return sock_; }
    // What the main step's one poll found on the socket: the next poll of a
    // connected link takes it in place of a look of its own (core/Steppoll.h).
    void GiveStepPollEvents(short events) { stepPoll_.Give(events); }
    void ForgetStepPollEvents() { stepPoll_.Forget(); }
    uint8_t State() const { return state_; }
    bool TlsOn() const { return tlsOn_; }
    uint8_t Framed() const { return settings_.framed; }
    int32_t RecvBufferSize() const { return static_cast<int32_t>(recvBuf_.size()); }
    int32_t SendQueueLength() const { return static_cast<int32_t>(sendQueue_.size() - sendHead_); }
    int32_t RecvFill() const { return recvFill_; }
    uint32_t RemoteAddress() const { return remoteAddress_; }
    uint16_t RemotePort() const { return remotePort_; }
    uint32_t LocalAddress() const { return localAddress_; }
    uint16_t LocalPort() const { return localPort_; }
    uint32_t PeerAddress() const { return peerAddress_; }
    uint16_t PeerPort() const { return peerPort_; }
    // After a logout the link no longer names the server it was connected to.
    void ForgetPeerAddress()
    {
        peerAddress_ = 0;
        peerPort_ = 0;
    }
    uint32_t AcceptedFromAddress() const { return acceptedFromAddress_; }
    uint16_t AcceptedFromPort() const { return acceptedFromPort_; }
    int32_t BytesSent() const { return bytesSent_; }
    int32_t BytesReceived() const { return bytesReceived_; }
    int64_t LastSendTime() const { return lastSendTime_; }
    int64_t LastReceiveTime() const { return lastReceiveTime_; }
    int64_t ConnectedTime() const { return connectedTime_; }
    int64_t ClosedTime() const { return closedTime_; }
    const char* HostName() const { return hostName_.c_str(); }

  private:
    void SetState(uint8_t state);
    void Report(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    int32_t SocketFailure(int32_t wsaError);
    int32_t TlsFailure(int result, int32_t wsaError);
    void AllocateRecvBuffer();
    void SetSocket(int sock);
    void DropQueues();

    void PollSocket();
    void ReadableStep();
    void WritableStep(bool writable);
    void ErrorEventStep(int32_t wsaError);
    int32_t ReadSome();
    void DeliverFramed();
    void DeliverRaw();
    void KeepUnconsumed(int32_t consumed);
    void RefuseOversizeFrame(uint32_t claimed);
    void RefuseMalformedFrame();

    void StartTlsConnect();
    void TlsHandshakeStep(bool accepting);
    bool PeerCertAccepted();
    void EnterConnected();

    int32_t QueueBytes(const uint8_t* bytes, int32_t length);
    int32_t FlushSendQueue();
    void ConsumeSent(int32_t sent);
    void CheckTlsPending();
    void CheckHeartbeat();
    void CheckLoginTimeout();
    void CheckClosing();
    void ForcedClose();
    // The TLS session the socket speaks through from now on (none: nullptr).
    void SetTlsSession(SSL* ssl);
    void CheckHostLookup();
    void CheckReconnect();

    KvtSockCliEvents events_;
    std::function<bool(X509*)> peerCertCheck_;

    TSslCtxPtr ownCtx_;      // the client context of SetSsl without one
    SSL_CTX* ctx_ = nullptr; // own or the server's
    TSslPtr ssl_;
    // The server certificate's common name, read once a session: the log's
    // user tag asks for it at every main step. Empty until the handshake
    // gave a certificate that names one.
    static constexpr int kPeerNameMax = 256;
    mutable std::string peerCommonName_;
    // The last TLS read wanted bytes from the socket: what the TLS buffer
    // still holds is only part of a record.
    bool tlsWantsSocket_ = false;
    TSockSettings settings_;
    std::string peerName_;

    std::vector<uint8_t> recvBuf_;
    int32_t recvFill_ = 0;
    std::vector<uint8_t> sendQueue_;
    int sendsHeld_ = 0;
    size_t sendHead_ = 0;
    std::vector<uint8_t> pendingTlsWrite_;

    bool loggedIn_ = false;
    int64_t connectTime_ = 0;
    TIntervalTimer heartbeatSendTimer_;
    TIntervalTimer heartbeatRecvTimer_;

    bool connectionWanted_ = false;
    bool reconnectArmed_ = false;
    bool autoReconnect_ = false;
    TIntervalTimer reconnectTimer_;
    std::string hostName_;
    qm::AsyncHostLookup hostLookup_;

    int sock_ = kInvalidSocket;
    uint32_t requestedLocalAddress_ = 0;
    uint32_t remoteAddress_ = 0;
    uint32_t localAddress_ = 0;
    uint32_t peerAddress_ = 0;
    uint32_t acceptedFromAddress_ = 0;
    uint16_t requestedLocalPort_ = 0;
    uint16_t remotePort_ = 0;
    uint16_t localPort_ = 0;
    uint16_t peerPort_ = 0;
    uint16_t acceptedFromPort_ = 0;
    int32_t connectFlags_ = 0;
    int selectRounds_ = kDefaultSelectRounds;
    int32_t lastReadBytes_ = 0; // of the last round of PollSocket
    qm::loop::PolledEvents stepPoll_;
    bool tlsOn_ = false;
    uint8_t state_ = kSockStateClosed;
    bool writable_ = false;
    int socketType_ = 0;
    int32_t bytesSent_ = 0;
    int32_t bytesReceived_ = 0;
    int64_t lastSendTime_ = 0;
    int64_t lastReceiveTime_ = 0;
    int64_t connectedTime_ = 0;
    int64_t closedTime_ = 0;
    int64_t closingStartedTime_ = 0;
    // Changes whenever the socket or the receive buffer is replaced, so that
    // a closure that reconnects or closes ends the delivery loop that called it.
    uint32_t generation_ = 0;
};
