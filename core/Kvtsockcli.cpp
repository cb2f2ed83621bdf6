/*
 * Drives one non-blocking TCP link, with optional TLS and optional message framing, as a state
 * machine that Poll moves forward. A connect or StartAccepted only begins a link; later Poll calls
 * notice that the socket is ready, run the TLS handshake and enter the connected state. From then
 * on received bytes collect in recvBuf_ and go to the owner's handlers as frames or raw bytes,
 * while sends are appended to sendQueue_ and written as the socket allows. Failures set an error
 * state and call OnError, and Poll then turns that state into an orderly close. Handlers run in
 * the middle of this work and may close or reconfigure the link, so generation_ changes whenever
 * the receive buffer or socket stops being the one a delivery loop started with.
 */
#include "core/Kvtsockcli.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <sys/socket.h>

#include <openssl/err.h>

#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Kvtframe.h"
#include "core/Kvtsslsock.h"

namespace {

int64_t Now()
{
    return qm::NowSeconds();
}

} // namespace

KvtSockCli::KvtSockCli()
{
    Reset(true, SOCK_STREAM);
}

KvtSockCli::KvtSockCli(bool tlsOn) : KvtSockCli()
{
    if (tlsOn)
        EnableSsl(true);
}

KvtSockCli::~KvtSockCli()
{
    // An owner that forgets to close must not leak the socket; nobody is told.
    if (sock_ != kInvalidSocket)
        KvtRawSock::Close(sock_);
}

// Does not close a socket: with resetSocket true the number is merely forgotten, so a live one
// must be closed first. The handlers and the TLS setup go too, and must be set again before the
// next connect.
void KvtSockCli::Reset(bool resetSocket, int socketType)
{
    SetTlsSession(nullptr);
    ownCtx_.reset();
    ctx_ = nullptr;
    tlsOn_ = false;
    peerName_.clear();
    peerCertCheck_ = nullptr;
    // Cleared before the state changes below, so a reset makes no calls to the old owner.
    events_ = KvtSockCliEvents{};

    ApplySettings(TSockSettings{});
    DropQueues();
    loggedIn_ = false;
    connectTime_ = 0;

    connectionWanted_ = false;
    reconnectArmed_ = false;
    autoReconnect_ = false;
    reconnectTimer_.Start(kReconnectSeconds, false);
    hostName_.clear();
    hostLookup_.Cancel();

    if (resetSocket)
        SetSocket(kInvalidSocket);
    requestedLocalAddress_ = remoteAddress_ = localAddress_ = peerAddress_ = acceptedFromAddress_ = 0;
    requestedLocalPort_ = remotePort_ = localPort_ = peerPort_ = acceptedFromPort_ = 0;
    connectFlags_ = 0;
    selectRounds_ = kDefaultSelectRounds;
    state_ = kSockStateClosed;
    writable_ = false;
    socketType_ = socketType;
    bytesSent_ = bytesReceived_ = 0;
    lastSendTime_ = lastReceiveTime_ = connectedTime_ = closedTime_ = closingStartedTime_ = 0;
    ++generation_;
}

// Acts only when TLS goes from off to on or back; a different ctx passed while TLS is already on
// is ignored. A ctx from the caller is borrowed, not stored in ownCtx_, so it must stay alive for
// as long as links are started with it.
void KvtSockCli::SetSsl(bool on, SSL_CTX* ctx)
{
    if (on && !tlsOn_) {
        if (ctx == nullptr)
            ownCtx_.reset(SslNewClientCtx());
        ctx_ = ctx != nullptr ? ctx : ownCtx_.get();
        tlsOn_ = true;
    } else if (!on && tlsOn_) {
        ownCtx_.reset();
        ctx_ = nullptr;
        tlsOn_ = false;
    }
}

// Without a context the options are dropped, not remembered for one that StartTlsConnect makes
// later. On a borrowed context they affect everyone who shares it.
void KvtSockCli::SetSslOptions(uint64_t options)
{
    if (ctx_ != nullptr)
        SslCtxSetOptions(ctx_, options);
}

void KvtSockCli::ClearSslOptions(uint64_t options)
{
    if (ctx_ != nullptr)
        SslCtxClearOptions(ctx_, options);
}

void KvtSockCli::SetPeerName(const char* name)
{
    peerName_ = name ? name : "";
}

// A receive buffer size of zero or less means "keep the present one": with 65536 in force,
// incoming settings with 0 leave it at 65536. The other settings are taken as they come.
void KvtSockCli::ApplySettings(const TSockSettings& settings)
{
    // Has to be worked out before settings_ is overwritten, as the old size is the fallback.
    const int32_t recvBufferSize =
        settings.recvBufferSize > 0 ? settings.recvBufferSize : settings_.recvBufferSize;
    settings_ = settings;
    settings_.recvBufferSize = recvBufferSize;
    AllocateRecvBuffer();
    heartbeatSendTimer_.Start(static_cast<int32_t>(settings_.heartbeatInterval), false);
    heartbeatRecvTimer_.Start(settings_.heartbeatTimeout, false);
}

// Framed mode has a minimum buffer size, so switching the mode can resize the buffer and lose what
// it holds.
void KvtSockCli::SetFramed(uint8_t framed)
{
    settings_.framed = framed;
    AllocateRecvBuffer();
}

void KvtSockCli::SetRecvBufferSize(int32_t bytes)
{
    if (bytes <= 0 || bytes == settings_.recvBufferSize)
        return;
    settings_.recvBufferSize = bytes;
    AllocateRecvBuffer();
}

// An unchanged size keeps the buffer and its bytes. Any other size throws away what was received
// but not yet delivered.
void KvtSockCli::AllocateRecvBuffer()
{
    int32_t size = settings_.framed ? std::max(settings_.recvBufferSize, kMinFramedRecvBuffer)
                                    : settings_.recvBufferSize;
    if (static_cast<size_t>(size) == recvBuf_.size())
        return;
    recvBuf_.assign(static_cast<size_t>(size), 0);
    recvFill_ = 0;
    // A handler may have caused this resize from inside DeliverFramed or DeliverRaw; the new
    // generation stops them from applying their old offsets to the new buffer.
    ++generation_;
}

// Does not restart the wait. The new limit is measured from the existing connectTime_, so
// shortening it can end a link at the next check.
void KvtSockCli::SetLoginTimeout(bool on, int32_t seconds)
{
    settings_.loginTimeoutOn = on;
    settings_.loginTimeout = seconds;
}

void KvtSockCli::SetHeartbeat(bool on, uint32_t seconds)
{
    settings_.heartbeatSendOn = on;
    settings_.heartbeatInterval = seconds;
    heartbeatSendTimer_.Start(static_cast<int32_t>(seconds), false);
}

void KvtSockCli::SetHeartbeatTimeout(bool on, int32_t seconds)
{
    settings_.heartbeatTimeoutOn = on;
    settings_.heartbeatTimeout = seconds;
    heartbeatRecvTimer_.Start(seconds, false);
}

// Setting the present state again is silent. The new state is stored before the handler runs, so a
// handler that calls back into this object already acts under it.
void KvtSockCli::SetState(uint8_t state)
{
    if (state_ == state)
        return;
    state_ = state;
    if (events_.OnStateChange)
        events_.OnStateChange(sock_, state);
}

// Text beyond 999 characters is cut. Level 0 goes to OnDebug and then to OnLog as well; other
// levels go to OnLog alone.
void KvtSockCli::Report(int level, const char* format, ...)
{
    char text[1000];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (level == 0 && events_.OnDebug)
        events_.OnDebug(sock_, text);
    if (events_.OnLog)
        events_.OnLog(sock_, level, text);
}

// Sorts a socket error into "try again later", which leaves the state alone, and a real failure.
// Callers must fetch the error number straight after the failing call, before anything else can
// replace it.
int32_t KvtSockCli::SocketFailure(int32_t wsaError)
{
    if (wsaError == kWsaWouldBlock) {
        if (events_.OnWouldBlock)
            events_.OnWouldBlock(sock_);
        return kSockWouldBlock;
    }
    uint8_t previous = state_;
    SetState(kSockStateError);
    int32_t code = SockResultCode(wsaError);
    if (events_.OnError)
        events_.OnError(sock_, code);
    Report(1, "Socket Error (from status %d)%.100s (%d)!", previous, ", now close it", code);
    // This one error closes at once. The others leave the socket open in the error state, and the
    // next Poll starts the graceful close.
    if (code == SockResultCode(kWsaNotConnected))
        Close();
    return code;
}

// The TLS counterpart of SocketFailure; it never closes the socket itself. The code tells the
// cause: a clean TLS end gives kSockPeerClosed, a system error of 10054 gives kSockTlsSyscallBase
// - 10054, and the rest, including a system error with no number, give kSockTlsBase minus the TLS
// error kind.
int32_t KvtSockCli::TlsFailure(int result, int32_t wsaError)
{
    int kind = SslGetError(ssl_.get(), result);
    if (kind == kSslWantRead || kind == kSslWantWrite) {
        if (events_.OnWouldBlock)
            events_.OnWouldBlock(sock_);
        return kSockWouldBlock;
    }
    uint8_t previous = state_;
    SetState(kSockStateTlsError);
    int32_t code;
    if (kind == kSslZeroReturn)
        code = kSockPeerClosed;
    else if (kind == kSslSyscall && wsaError != 0)
        code = kSockTlsSyscallBase - wsaError;
    else
        code = kSockTlsBase - kind;
    if (events_.OnError)
        events_.OnError(sock_, code);
    Report(1, "SSL Socket Error (%d>)Failed (%d)!", previous, code);
    return code;
}

// What the step's poll found belongs to the socket it polled: a number that
// changes (closed, replaced, accepted) may come back for another socket
// within the same step.
void KvtSockCli::SetSocket(int sock)
{
    sock_ = sock;
    stepPoll_.Forget();
}

// Forgets unsent and undelivered bytes alike, and any TLS write waiting to be repeated, since none
// of them may leak into another connection. It does not change generation_; that is left to the
// caller.
void KvtSockCli::DropQueues()
{
    sendQueue_.clear();
    sendHead_ = 0;
    pendingTlsWrite_.clear();
    recvFill_ = 0;
}

// Returns 0 once the connect is under way, not once it is made; success or failure shows up in a
// later PollEvents. Any other result is a failure already reported through SocketFailure.
int32_t KvtSockCli::ConnectAddr(uint32_t remoteAddress, uint16_t remotePort, uint32_t localAddress,
                                uint16_t localPort, int32_t flags)
{
    // A connect over a live socket replaces it rather than leaking it.
    if (sock_ != kInvalidSocket)
        Close();
    SetSocket(KvtRawSock::TcpSocket());
    if (sock_ == kInvalidSocket)
        return SocketFailure(KvtRawSock::LastError());
    ++generation_;
    // The chain stops at the first step that fails, so LastError below belongs to that step. A
    // buffer size of 0 leaves the system's default, and the bind is skipped unless a local address
    // or port was asked for. Linger with zero seconds makes the final close drop unsent data and
    // reset the connection instead of lingering.
    bool ok =
        (settings_.sockRecvBuf == 0 ||
         KvtRawSock::SetRecvBuffer(sock_, static_cast<int>(settings_.sockRecvBuf)) == 0) &&
        (settings_.sockSendBuf == 0 ||
         KvtRawSock::SetSendBuffer(sock_, static_cast<int>(settings_.sockSendBuf)) == 0) &&
        KvtRawSock::SetNonBlocking(sock_, true) == 0 && KvtRawSock::SetKeepAlive(sock_, true) == 0 &&
        KvtRawSock::SetLinger(sock_, true, 0) == 0 &&
        (!(flags & kSockFlagReuseAddr) || KvtRawSock::SetReuseAddr(sock_, true) == 0) &&
        (!(flags & kSockFlagNoDelay) || KvtRawSock::SetNoDelay(sock_, true) == 0) &&
        ((localAddress == 0 && localPort == 0) || KvtRawSock::Bind(sock_, localAddress, localPort) == 0);
    if (!ok)
        return SocketFailure(KvtRawSock::LastError());
    requestedLocalAddress_ = localAddress;
    requestedLocalPort_ = localPort;
    connectFlags_ = flags;
    SetState(kSockStateCreated);

    // A non-blocking connect normally answers "would block", which is the expected path here. An
    // immediate failure returns before the remote address is recorded.
    if (KvtRawSock::Connect(sock_, remoteAddress, remotePort) != 0) {
        int32_t code = SocketFailure(KvtRawSock::LastError());
        if (code != kSockWouldBlock)
            return code;
    }
    remoteAddress_ = remoteAddress;
    remotePort_ = remotePort;
    // WritableStep acts only on a change, so this must be false for the first writable poll to
    // count as the completed connect.
    writable_ = false;
    DropQueues();

    SetState(kSockStateConnecting);
    connectionWanted_ = true;
    // Armed means that CheckReconnect has yet to see this link close; it then starts the waiting
    // time.
    reconnectArmed_ = true;
    bytesSent_ = bytesReceived_ = 0;
    lastSendTime_ = lastReceiveTime_ = connectedTime_ = closedTime_ = closingStartedTime_ = 0;
    heartbeatSendTimer_.Restart(false);
    heartbeatRecvTimer_.Restart(false);
    // The login of an earlier connection says nothing about this one: its
    // wait for the login (handshake included) starts afresh.
    loggedIn_ = false;
    connectTime_ = Now();
    return 0;
}

int32_t KvtSockCli::ConnectIp(uint32_t address, uint16_t port, int32_t flags)
{
    // With no host name, a reconnect reuses the address, and the TLS name falls back to the
    // address text unless SetPeerName gave one.
    hostName_.clear();
    hostLookup_.Cancel();
    return ConnectAddr(address, port, 0, 0, flags);
}

// A name that is already an address connects at once. Otherwise 0 means only that the lookup
// started, and CheckHostLookup makes the connect when the answer comes. Names are cut to 127
// characters.
int32_t KvtSockCli::ConnectHost(const char* hostName, uint16_t port, int32_t flags)
{
    hostName_.assign(hostName ? hostName : "", 0, 127);
    hostLookup_.Cancel();
    // Stored now because CheckHostLookup reads the port and flags from here when the lookup ends.
    remotePort_ = port;
    connectFlags_ = flags;
    uint32_t address = TextToIp(hostName_.c_str());
    if (address != kNoAddress)
        return ConnectAddr(address, port, 0, 0, flags);
    // The connection being replaced goes now, as a connect by address does;
    // left to close during the lookup, its end would read as the new one's.
    if (sock_ != kInvalidSocket)
        Close();
    requestedLocalAddress_ = 0;
    requestedLocalPort_ = 0;
    connectionWanted_ = true;
    reconnectArmed_ = true;
    hostLookup_.Start(hostName_.c_str());
    return 0;
}

// Clearing connectionWanted_ is what separates this from GracefulClose: after a plain graceful
// close CheckReconnect may bring the link back, after this it may not.
int32_t KvtSockCli::Disconnect()
{
    connectionWanted_ = false;
    hostLookup_.Cancel();
    return GracefulClose();
}

// Only our sending side is shut here. The socket itself is closed by ForcedClose, either when it
// next becomes readable or when CheckClosing runs out of patience. Bytes still in the send queue
// are not written, since FlushSendQueue needs the connected state. Returns -1 if there is nothing
// to close.
int32_t KvtSockCli::GracefulClose()
{
    if (sock_ == kInvalidSocket || state_ == kSockStateClosed)
        return -1;
    writable_ = false;
    SetTlsSession(nullptr);
    KvtRawSock::Shutdown(sock_, SHUT_WR);
    SetState(kSockStateClosing);
    // A second call while closing would restart this wait, so callers that run repeatedly must
    // check the state first.
    closingStartedTime_ = Now();
    return 0;
}

// Closes immediately and, unlike ForcedClose, does not call OnClosed or set closedTime_; the owner
// learns of it through OnStateChange. It leaves connectionWanted_ alone, so a reconnect can still
// follow.
int32_t KvtSockCli::Close()
{
    // Without a socket the connect is still a name lookup; closing ends it,
    // or its answer would connect what the owner has closed.
    if (sock_ == kInvalidSocket)
        hostLookup_.Cancel();
    int32_t code = 0;
    SetTlsSession(nullptr);
    if (sock_ != kInvalidSocket && KvtRawSock::Close(sock_) != 0)
        code = SockResultCode(KvtRawSock::LastError());
    DropQueues();
    ++generation_;
    // The handler is still given the old socket number, which is why the number is cleared only
    // afterwards.
    SetState(kSockStateClosed);
    SetSocket(kInvalidSocket);
    return code;
}

// The end of a graceful close, and the path that tells the owner through OnClosed.
void KvtSockCli::ForcedClose()
{
    if (sock_ != kInvalidSocket) {
        // Takes waiting bytes off the socket before the close. They overwrite whatever the buffer
        // held, which does no harm because DropQueues discards it all.
        KvtRawSock::Recv(sock_, recvBuf_.data(), static_cast<int32_t>(recvBuf_.size()));
        KvtRawSock::Close(sock_);
    }
    SetTlsSession(nullptr);
    DropQueues();
    ++generation_;
    SetState(kSockStateClosed);
    closedTime_ = Now();
    if (events_.OnClosed)
        events_.OnClosed(sock_);
    SetSocket(kInvalidSocket);
}

// Takes over a socket that a listener has already accepted; the destructor or a close will close
// it. Socket options are not set here, and connectionWanted_ is not raised, so accepting alone
// never leads to a reconnect.
void KvtSockCli::StartAccepted(int sock, uint32_t peerAddress, uint16_t peerPort)
{
    SetSocket(sock);
    ++generation_;
    remoteAddress_ = peerAddress_ = acceptedFromAddress_ = peerAddress;
    remotePort_ = peerPort_ = acceptedFromPort_ = peerPort;
    KvtRawSock::GetSockName(sock, &localAddress_, &localPort_);
    // As in ConnectAddr, the first writable poll must be seen as a change; without TLS that change
    // is what moves the link to connected.
    writable_ = false;
    DropQueues();
    connectTime_ = Now();
    heartbeatSendTimer_.Restart(false);
    heartbeatRecvTimer_.Restart(false);
    if (!tlsOn_) {
        SetState(kSockStateConnecting);
        return;
    }
    SetTlsSession(SslNewOnSocket(ctx_, sock));
    tlsWantsSocket_ = false;
    if (ssl_.get() == nullptr) {
        Report(1, "SSL setup failed for an accepted connection!");
        SetState(kSockStateTlsError);
        return;
    }
    SSL_set_accept_state(ssl_.get());
    // No handshake step is run yet: the client speaks first, so ReadableStep begins it when those
    // bytes arrive.
    SetState(kSockStateTlsAccepting);
}

// Meant to be called again and again. The lookup and reconnect checks stand outside the state test
// because they do their work while no socket is open.
void KvtSockCli::Poll()
{
    // Failures from the last round or from a send between polls end up here. If no socket exists
    // the graceful close refuses, the error state stays, and the test below skips polling.
    if (state_ == kSockStateTlsError || state_ == kSockStateError)
        GracefulClose();
    if (state_ != kSockStateClosed && state_ != kSockStateTlsError && state_ != kSockStateError) {
        PollSocket();
        PollTimers();
    }
    CheckHostLookup();
    if (autoReconnect_)
        CheckReconnect();
}

// Pending TLS input comes first, so replies queued by its handlers can leave in the flush that
// follows. Each check tests the state for itself, because an earlier one may have closed the link.
void KvtSockCli::PollTimers()
{
    CheckTlsPending();
    FlushSendQueue();
    CheckHeartbeat();
    CheckLoginTimeout();
    CheckClosing();
}

void KvtSockCli::PollSocket()
{
    bool readable = false;
    bool writable = false;
    bool error = false;
    // A connected link takes its first round from what the main step's one
    // poll of every socket found for it (core/Steppoll.h).
    std::optional<short> stepEvents = stepPoll_.Take();
    if (state_ != kSockStateConnected)
        stepEvents.reset();
    // The limit on rounds keeps one busy link from holding up the rest of the step. A round may
    // change the state, so it is tested each time.
    for (int round = 0; round < selectRounds_; ++round) {
        if (state_ == kSockStateClosed || state_ == kSockStateTlsError || state_ == kSockStateError)
            break;
        if (round == 0 && stepEvents.has_value()) {
            const short events = stepEvents.value_or(0);
            if (events == 0)
                break;
            KvtRawSock::PollFlags(events, &readable, &writable, &error);
        } else if (KvtRawSock::SelectOne(sock_, &readable, &writable, &error) <= 0) {
            // Nothing (more) ready: further rounds would only repeat the select.
            break;
        }
        // ReadableStep sets this only when it reads something; a count left from an earlier round
        // would wrongly ask for another.
        lastReadBytes_ = 0;
        PollEvents(&readable, &writable, &error);
        if (!(readable && state_ == kSockStateConnected))
            break;
        // Under the step's poll, only a read that filled a whole TLS buffer
        // may have left more on the socket; the loop's wait sees the rest.
        if (stepEvents.has_value() && lastReadBytes_ < kLargeRead)
            break;
    }
    // Called at most once per poll, however many rounds delivered data.
    if (readable && events_.OnReadable)
        events_.OnReadable(sock_);
}

// Reading comes before the error so that data which arrived ahead of a failure is still delivered.
// The flags are changed in place, and PollSocket uses the changed values to decide on another
// round.
void KvtSockCli::PollEvents(bool* readable, bool* writable, bool* error)
{
    int32_t eventError = 0;
    if (state_ == kSockStateConnecting) {
        // A failed non-blocking connect shows as ready; its reason waits in SO_ERROR.
        eventError = KvtRawSock::GetSocketError(sock_);
        // Clearing writable here keeps WritableStep from taking a failed connect for a completed
        // one.
        if (eventError != 0) {
            *readable = *writable = false;
            *error = true;
        }
    }
    if (*readable)
        ReadableStep();
    WritableStep(*writable);
    // Reading SO_ERROR also clears it, so a reason already fetched above is used rather than asked
    // for twice.
    if (*error)
        ErrorEventStep(eventError != 0 ? eventError : KvtRawSock::GetSocketError(sock_));
}

// What readable means depends on the state: the next handshake step, the end of a graceful close,
// or data. While still connecting it is ignored, as completion is judged by writability.
void KvtSockCli::ReadableStep()
{
    switch (state_) {
    case kSockStateTlsConnecting:
        TlsHandshakeStep(false);
        return;
    case kSockStateTlsAccepting:
        TlsHandshakeStep(true);
        return;
    case kSockStateClosing:
        ForcedClose();
        return;
    case kSockStateConnected:
        break;
    default:
        return;
    }
    int32_t result = ReadSome();
    if (result == kSockWouldBlock)
        return;
    if (result > 0) {
        lastReadBytes_ = result;
        recvFill_ += result;
        bytesReceived_ += result;
        lastReceiveTime_ = Now();
        // Any received byte counts as a sign of life, not just a heartbeat.
        heartbeatRecvTimer_.Restart(false);
        if (settings_.framed)
            DeliverFramed();
        else
            DeliverRaw();
        return;
    }
    // Reached for the peer's orderly end, for read errors and for a full buffer. After a read
    // error, OnError has already run and the state is already set.
    Report(0, "Remote disconnected (%d)!", result);
    GracefulClose();
    if (events_.OnRemoteDisconnect)
        events_.OnRemoteDisconnect(sock_);
}

// Bytes read (> 0), kSockWouldBlock, or the code that ends the connection.
int32_t KvtSockCli::ReadSome()
{
    int32_t room = static_cast<int32_t>(recvBuf_.size()) - recvFill_;
    // A full buffer can take nothing more; a message that does not fit never completes.
    if (room <= 0)
        return kSockPeerClosed;
    uint8_t* free = recvBuf_.data() + recvFill_;
    if (ssl_.get() != nullptr) {
        // One TLS read gives at most one record. The first read takes every
        // record that has arrived off the socket (it reads ahead); the ones
        // after it only empty the TLS buffer, so the loop ends with the
        // buffer instead of on a failing read of the socket. A failure after
        // some bytes waits for the next read, which meets it again.
        int32_t total = 0;
        while (total < room) {
            int result = SslReadBytes(ssl_.get(), free + total, room - total);
            // Remembers that TLS could give nothing more without new bytes from the socket.
            // HasBufferedInput relies on it to avoid retrying half a record in every poll.
            tlsWantsSocket_ = result <= 0;
            if (result > 0) {
                total += result;
                if (!SslHasBuffered(ssl_.get()))
                    break;
                continue;
            }
            if (total > 0)
                break;
            // The system error is fetched as an argument, before TlsFailure makes any call that
            // could change it.
            return TlsFailure(result, KvtRawSock::LastError());
        }
        return total;
    }
    int32_t result = KvtRawSock::Recv(sock_, free, room);
    if (result > 0)
        return result;
    if (result == 0)
        return kSockPeerClosed;
    return SocketFailure(KvtRawSock::LastError());
}

// Hands over each complete frame and keeps the incomplete tail. With 250 bytes holding two frames
// of 100, both are delivered, consumed reaches 200, the third is partial, and its 50 bytes move to
// the front to wait for the next read.
void KvtSockCli::DeliverFramed()
{
    // The lines logged for the messages of one read go out in one write.
    LogBurst burst;
    uint32_t generation = generation_;
    int32_t consumed = 0;
    // Both tests are needed after a handler has run: a graceful close changes the state but not
    // the generation, while a close followed by a new connect or a resize changes the generation.
    while (state_ == kSockStateConnected && generation == generation_) {
        qm::Frame frame;
        uint32_t claimed = 0;
        qm::FrameStatus status =
            qm::ParseFrame(recvBuf_.data() + consumed, static_cast<size_t>(recvFill_ - consumed),
                           settings_.frameEncoding, &frame, &claimed);
        if (status == qm::FrameStatus::Malformed) {
            RefuseMalformedFrame();
            return;
        }
        // Compared with the whole buffer, not the free part, since KeepUnconsumed can still make
        // room by moving the tail to the front.
        if (status == qm::FrameStatus::Partial && claimed > recvBuf_.size()) {
            RefuseOversizeFrame(claimed);
            return;
        }
        if (status == qm::FrameStatus::Partial)
            break;
        consumed += static_cast<int32_t>(frame.size);
        // Heartbeats are dealt with here and never reach OnMsgReceived.
        if (frame.type == kHeartbeatMsgType) {
            if (frame.id == 0)
                heartbeatRecvTimer_.Restart(false);
            continue;
        }
        if (events_.OnMsgReceived)
            events_.OnMsgReceived(sock_, frame.id, frame.type, frame.payload, frame.payloadLength);
    }
    if (generation == generation_)
        KeepUnconsumed(consumed);
}

// The handler returns how many bytes it used. If it takes 60 of 100, the other 40 are offered
// again in front of the next read; an answer of 250 counts as 100 and a negative one as 0. Without
// a handler everything is dropped.
void KvtSockCli::DeliverRaw()
{
    uint32_t generation = generation_;
    int32_t consumed = recvFill_;
    if (events_.OnRawReceived)
        consumed = std::clamp(events_.OnRawReceived(sock_, recvBuf_.data(), recvFill_), 0, recvFill_);
    if (generation == generation_)
        KeepUnconsumed(consumed);
}

// Offers kept bytes once more without waiting for the peer to send, for use when the handler has
// become able to take them.
void KvtSockCli::DeliverKeptRaw()
{
    if (!settings_.framed && state_ == kSockStateConnected && recvFill_ > 0)
        DeliverRaw();
}

void KvtSockCli::KeepUnconsumed(int32_t consumed)
{
    if (consumed <= 0)
        return;
    // The kept part and its new place can overlap, hence memmove below.
    int32_t rest = recvFill_ - consumed;
    if (rest > 0)
        memmove(recvBuf_.data(), recvBuf_.data() + consumed, static_cast<size_t>(rest));
    recvFill_ = rest;
}

// A frame whose fields claim more than the receive buffer holds can never
// complete; waiting for it would only stall the link until the buffer fills.
void KvtSockCli::RefuseOversizeFrame(uint32_t claimed)
{
    Report(1, "Message of %u bytes exceeds the receive buffer (%d bytes)!", claimed,
           static_cast<int32_t>(recvBuf_.size()));
    // The caller returns without KeepUnconsumed, so the refused bytes are dropped here.
    recvFill_ = 0;
    SocketFailure(kWsaMsgSize);
}

// Bytes that break the framing never become a frame either, however many
// follow; waiting would stall the link the same way. They are refused with
// the same code: the link cannot take the message.
void KvtSockCli::RefuseMalformedFrame()
{
    Report(1, "Malformed message refused!");
    recvFill_ = 0;
    SocketFailure(kWsaMsgSize);
}

// Acts on changes only and records the present value, which FlushSendQueue needs before it writes.
// Turning writable while connecting means the connect succeeded, since PollEvents has already
// filtered out a failed one.
void KvtSockCli::WritableStep(bool writable)
{
    if (writable == writable_)
        return;
    writable_ = writable;
    if (!writable || state_ != kSockStateConnecting)
        return;
    KvtRawSock::GetSockName(sock_, &localAddress_, &localPort_);
    KvtRawSock::GetPeerName(sock_, &peerAddress_, &peerPort_);
    if (tlsOn_)
        StartTlsConnect();
    else
        EnterConnected();
}

// Connecting links are closed at once and closing ones are forced shut. Links in a handshake or
// already connected get a graceful close instead.
void KvtSockCli::ErrorEventStep(int32_t wsaError)
{
    uint8_t previous = state_;
    if (state_ == kSockStateConnecting || state_ == kSockStateClosing)
        SetState(kSockStateError);
    else if (state_ == kSockStateTlsConnecting || state_ == kSockStateTlsAccepting)
        SetState(kSockStateTlsError);
    int32_t code = SockResultCode(wsaError);
    if (events_.OnError)
        events_.OnError(sock_, code);
    // Tested after OnError has run, so a handler that closed the link itself leads to the other
    // branch, where the graceful close finds nothing to do.
    if (state_ == kSockStateError) {
        Report(1, "Error from Event (from status %d), now close it (%d)!", previous, code);
        // A link that was closing has an owner waiting for its closed event.
        if (previous == kSockStateClosing)
            ForcedClose();
        else
            Close();
    } else {
        Report(0, "Error from Event (from status %d), now disconnect (%d)!", previous, code);
        GracefulClose();
    }
}

void KvtSockCli::StartTlsConnect()
{
    // An own context that could not be made (an unreadable broker CA file)
    // is tried again at every connect, so a mended setting takes effect.
    // An own context that could not be made at SetSsl is tried again.
    if (ctx_ == nullptr) {
        ownCtx_.reset(SslNewClientCtx());
        ctx_ = ownCtx_.get();
    }
    SetTlsSession(SslNewOnSocket(ctx_, sock_));
    tlsWantsSocket_ = false;
    const std::string address = IpToText(remoteAddress_);
    // The name the server must prove: the one from SetPeerName if given, else the host name if it
    // is a real name, else the address as text.
    const char* name = !peerName_.empty()                                                ? peerName_.c_str()
                       : !hostName_.empty() && TextToIp(hostName_.c_str()) == kNoAddress ? hostName_.c_str()
                                                                                         : address.c_str();
    // A name that cannot be set stops the connect here, before any handshake could succeed without
    // it.
    if (ssl_.get() == nullptr || SslSetPeerName(ssl_.get(), name) != 0) {
        Report(1, "SSL setup failed (%.100s)!", ctx_ == nullptr ? "no TLS context" : name);
        SetState(kSockStateTlsError);
        return;
    }
    SSL_set_connect_state(ssl_.get());
    // The client has to send first, so the first step runs now; waiting for the socket to become
    // readable would wait forever.
    TlsHandshakeStep(false);
}

// Runs once per readiness event until the handshake ends. The wrappers return 0 for success,
// unlike SSL_connect and SSL_accept themselves, which return 1.
void KvtSockCli::TlsHandshakeStep(bool accepting)
{
    int result = accepting ? SslAccept(ssl_.get()) : SslConnect(ssl_.get());
    if (result == 0) {
        if (accepting || PeerCertAccepted())
            EnterConnected();
        return;
    }
    int kind = SslGetError(ssl_.get(), result);
    if (kind == kSslWantRead || kind == kSslWantWrite) {
        SetState(accepting ? kSockStateTlsAccepting : kSockStateTlsConnecting);
        if (events_.OnWouldBlock)
            events_.OnWouldBlock(sock_);
        return;
    }
    // Both reasons are collected before any handler runs, as a handler could use TLS itself and
    // disturb the error queue.
    long verify = SSL_get_verify_result(ssl_.get());
    unsigned long reason = ERR_peek_last_error();
    char why[256];
    // For an outgoing link a failed certificate check says more than the general library error, so
    // it is preferred.
    if (!accepting && verify != X509_V_OK)
        snprintf(why, sizeof why, "certificate: %s", SslVerifyResultText(ssl_.get()));
    else
        ERR_error_string_n(reason, why, sizeof why);
    SetState(kSockStateTlsError);
    int32_t code = kSockTlsBase - kind;
    if (events_.OnError)
        events_.OnError(sock_, code);
    Report(1, "SSL handshake failed (%d), %.200s!", code,
           reason || verify != X509_V_OK ? why : "no reason given");
}

// An extra check by the owner, made after the handshake has succeeded. With no check set the
// handshake's result stands; with one set, a peer without a certificate is refused.
bool KvtSockCli::PeerCertAccepted()
{
    if (!peerCertCheck_)
        return true;
    X509* cert = SSL_get1_peer_certificate(ssl_.get());
    bool accepted = cert != nullptr && peerCertCheck_(cert);
    // SSL_get1_peer_certificate hands out a reference of our own, which must be released on both
    // outcomes; X509_free accepts null. The check must not keep the pointer without taking a
    // reference.
    X509_free(cert);
    if (accepted)
        return true;
    SetState(kSockStateTlsError);
    int32_t code = kSockTlsBase - SSL_ERROR_SSL;
    if (events_.OnError)
        events_.OnError(sock_, code);
    Report(1, "SSL peer certificate rejected (%d)!", code);
    return false;
}

// OnConnected runs before the opening heartbeat, so messages the owner sends from it are queued
// ahead. If it closes the link instead, SendMsg refuses because of the state.
void KvtSockCli::EnterConnected()
{
    SetState(kSockStateConnected);
    connectedTime_ = Now();
    if (events_.OnConnected)
        events_.OnConnected(sock_);
    heartbeatSendTimer_.Restart(false);
    heartbeatRecvTimer_.Restart(false);
    // A heartbeat that cannot be queued is only missed: the peer's silence
    // rule ends the link if it lasts.
    if (settings_.heartbeatSendOn)
        (void)SendMsg(0, kHeartbeatMsgType, nullptr, 0);
    // The login wait starts over here, so time spent on connecting and the handshake does not
    // count against it.
    connectTime_ = Now();
}

// A result of 0 means queued, not sent: OnMsgSent also fires while the bytes still wait, and a
// failing flush shows in the state and OnError rather than in the result. An empty message may
// have a null payload.
int32_t KvtSockCli::SendMsg(uint16_t id, uint8_t type, const void* payload, int32_t length)
{
    if (!settings_.framed || state_ != kSockStateConnected || length < 0 ||
        (length > 0 && payload == nullptr))
        return -1;
    const uint8_t* bytes = static_cast<const uint8_t*>(payload);
    size_t start = sendQueue_.size();
    try {
        if (qm::AppendFrame(&sendQueue_, settings_.frameEncoding, id, type, bytes, length) != 0)
            return -1;
    } catch (const std::bad_alloc&) {
        // Running out of memory may leave part of a frame behind, and the peer would read
        // everything after it out of step. Cutting back to the old length removes it.
        sendQueue_.resize(start);
        return -1;
    }
    FlushSendQueue();
    if (events_.OnMsgSent)
        events_.OnMsgSent(sock_, id, type, bytes, length);
    return 0;
}

void KvtSockCli::ReleaseSends()
{
    // Holds are counted: after two, the first release goes from 2 to 1 and sends nothing, the
    // second reaches 0 and flushes. A release without a hold is ignored.
    if (sendsHeld_ > 0 && --sendsHeld_ == 0)
        FlushSendQueue(); // a failure is the connection's, handled there
}

// The unframed counterpart of SendMsg. A negative answer from OnRawQueued becomes the result, but
// the bytes are queued by then and may already be sent.
int32_t KvtSockCli::SendRaw(const void* bytes, int32_t length)
{
    if (settings_.framed || state_ != kSockStateConnected || length < 0 || (length > 0 && bytes == nullptr))
        return -1;
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    if (QueueBytes(data, length) != 0)
        return -1;
    FlushSendQueue();
    if (events_.OnRawQueued) {
        int32_t result = events_.OnRawQueued(sock_, data, length);
        if (result < 0)
            return result;
    }
    return 0;
}

// An insert at the end that runs out of memory leaves the queue as it was, so no rollback is
// needed as in SendMsg.
int32_t KvtSockCli::QueueBytes(const uint8_t* bytes, int32_t length)
{
    try {
        sendQueue_.insert(sendQueue_.end(), bytes, bytes + length);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    return 0;
}

// Makes at most one write per call; what the socket does not take stays queued for the next poll
// or send.
int32_t KvtSockCli::FlushSendQueue()
{
    if (state_ != kSockStateConnected || !writable_ || SendQueueLength() == 0 || sendsHeld_ > 0)
        return 0;
    if (ssl_.get() != nullptr) {
        // A write that TLS asks to repeat must be repeated with the same bytes.
        bool retry = !pendingTlsWrite_.empty();
        // The copy fixes both bytes and length. If a write of 100 must be repeated and 50 more are
        // queued meanwhile, the retry still offers the first 100, and the 50 follow in a later
        // write. The head does not move until a write succeeds, so the copy always matches the
        // front of the queue.
        const uint8_t* data = retry ? pendingTlsWrite_.data() : sendQueue_.data() + sendHead_;
        int length = retry ? static_cast<int>(pendingTlsWrite_.size()) : SendQueueLength();
        int result = SslWriteBytes(ssl_.get(), data, length);
        if (result > 0) {
            pendingTlsWrite_.clear();
            ConsumeSent(result);
            return 0;
        }
        // Saved before the copy below, whose memory allocation could change the system's error
        // number.
        int32_t wsaError = KvtRawSock::LastError();
        if (!retry)
            pendingTlsWrite_.assign(data, data + length);
        int32_t code = TlsFailure(result, wsaError);
        if (code != kSockWouldBlock)
            pendingTlsWrite_.clear();
        return code;
    }
    int32_t result = KvtRawSock::Send(sock_, sendQueue_.data() + sendHead_, SendQueueLength());
    if (result < 0)
        return SocketFailure(KvtRawSock::LastError());
    ConsumeSent(result);
    return 0;
}

// Moves a head index instead of shifting the queue at each write. With 1000 bytes queued, sending
// 400 only moves the head; 200 more bring it to 600, past half, so the sent part is erased and 400
// remain with the head at 0.
void KvtSockCli::ConsumeSent(int32_t sent)
{
    sendHead_ += static_cast<size_t>(sent);
    if (sendHead_ == sendQueue_.size()) {
        sendQueue_.clear();
        sendHead_ = 0;
    } else if (sendHead_ > sendQueue_.size() / 2) {
        sendQueue_.erase(sendQueue_.begin(), sendQueue_.begin() + static_cast<ptrdiff_t>(sendHead_));
        sendHead_ = 0;
    }
    bytesSent_ += sent;
    lastSendTime_ = Now();
    // Any sent data shows the peer we are alive, so the next heartbeat is put off.
    heartbeatSendTimer_.Restart(false);
}

// While connecting there is nothing queued, but the socket turning writable is the sign that the
// connect is done.
bool KvtSockCli::WaitsToWrite() const
{
    return state_ == kSockStateConnecting || (state_ == kSockStateConnected && SendQueueLength() > 0);
}

// Bytes already inside the TLS layer do not make the socket readable, so a caller waiting on the
// socket alone would leave them lying until the peer sent more.
bool KvtSockCli::HasBufferedInput() const
{
    if (ssl_.get() == nullptr || state_ != kSockStateConnected)
        return false;
    // Part of a record waits for the rest from the socket, which shows it.
    return SslPending(ssl_.get()) > 0 || (SslHasBuffered(ssl_.get()) && !tlsWantsSocket_);
}

void KvtSockCli::CheckTlsPending()
{
    if (HasBufferedInput())
        ReadableStep();
}

void KvtSockCli::CheckHeartbeat()
{
    if (state_ != kSockStateConnected || !settings_.framed)
        return;
    if (settings_.heartbeatSendOn) {
        // A jump of the clock says nothing about how long the link was idle, so the interval
        // starts afresh instead of firing.
        if (heartbeatSendTimer_.ClockJumped())
            heartbeatSendTimer_.Restart(false);
        if (heartbeatSendTimer_.CheckDue())
            (void)SendMsg(1, kHeartbeatMsgType, nullptr, 0); // missed at worst, as above
    }
    // The state is tested again because the heartbeat just sent may have failed and ended the
    // connection.
    if (settings_.heartbeatTimeoutOn && state_ == kSockStateConnected) {
        if (heartbeatRecvTimer_.ClockJumped())
            heartbeatRecvTimer_.Restart(false);
        if (heartbeatRecvTimer_.CheckDue()) {
            Report(0, "Heartbeat timeout disconnect!");
            GracefulClose();
        }
    }
}

void KvtSockCli::CheckLoginTimeout()
{
    // A link already closing is left to the closing check: closing it again
    // would restart its 5 s and it would never be forced shut.
    if (!settings_.loginTimeoutOn || loggedIn_ || state_ == kSockStateClosed || state_ == kSockStateClosing)
        return;
    // The limit itself is still allowed: with a start at 100 and a timeout of 30, the link lives
    // at 130 and is closed at 131.
    if (connectTime_ + settings_.loginTimeout < Now()) {
        Report(0, "Login timeout disconnect!");
        GracefulClose();
    }
}

// Ends the wait for a peer that never closes its side.
void KvtSockCli::CheckClosing()
{
    if (state_ == kSockStateClosing && Now() - closingStartedTime_ > kClosingSeconds)
        ForcedClose();
}

void KvtSockCli::CheckHostLookup()
{
    qm::AsyncHostLookup::Status status = hostLookup_.Poll();
    if (status == qm::AsyncHostLookup::Status::Idle || status == qm::AsyncHostLookup::Status::Pending)
        return;
    // Read before Cancel, which ends the lookup so that its answer is used only once.
    uint32_t address = hostLookup_.Address();
    hostLookup_.Cancel();
    if (!connectionWanted_)
        return;
    if (status == qm::AsyncHostLookup::Status::Failed) {
        Report(1, "Host lookup failed (%.128s)!", hostName_.c_str());
        if (events_.OnError)
            events_.OnError(sock_, SockResultCode(kWsaHostNotFound));
        // The state is not touched, so with autoReconnect_ on, CheckReconnect can start the lookup
        // again later.
        return;
    }
    // A failed connect reaches the owner through OnError.
    (void)ConnectAddr(address, remotePort_, requestedLocalAddress_, requestedLocalPort_, connectFlags_);
}

// Works in two stages. The first call that finds the link closed disarms and starts the timer;
// when that is due, a new attempt begins, and a ConnectAddr that gets under way arms it again.
// Still armed after the first test means the link has not closed, so there is nothing to do.
void KvtSockCli::CheckReconnect()
{
    if (!connectionWanted_ || hostLookup_.Poll() == qm::AsyncHostLookup::Status::Pending)
        return;
    if (reconnectArmed_ && state_ == kSockStateClosed) {
        reconnectArmed_ = false;
        reconnectTimer_.Restart(false);
    }
    if (reconnectArmed_ || !reconnectTimer_.CheckDue())
        return;
    // A host name is looked up anew for each attempt, so a changed address is picked up;
    // CheckHostLookup then makes the connect.
    if (!hostName_.empty() && TextToIp(hostName_.c_str()) == kNoAddress) {
        hostLookup_.Start(hostName_.c_str());
        return;
    }
    // A failed reconnect reaches the owner through OnError; the timer tries again.
    (void)ConnectAddr(remoteAddress_, remotePort_, requestedLocalAddress_, requestedLocalPort_,
                      connectFlags_);
}

// Works only while a TLS session exists. Every kind of close drops the session, so fields needed
// later must be fetched before.
int KvtSockCli::GetPeerCertField(int nid, char* buffer, int size) const
{
    if (!tlsOn_ || ssl_.get() == nullptr)
        return -1;
    return SslPeerCertField(ssl_.get(), nid, buffer, size);
}

// The name is fetched from the certificate once and then served from peerCommonName_. A longer
// name is cut to fit: a buffer of 8 gets 7 characters and the terminator.
int KvtSockCli::GetPeerCommonName(char* buffer, int size) const
{
    if (!tlsOn_ || ssl_.get() == nullptr || buffer == nullptr || size <= 0)
        return -1;
    if (peerCommonName_.empty()) {
        char name[kPeerNameMax];
        if (GetPeerCertField(NID_commonName, name, sizeof name) != 0)
            return -1;
        peerCommonName_ = name;
    }
    const size_t length = std::min(peerCommonName_.size(), static_cast<size_t>(size) - 1);
    memcpy(buffer, peerCommonName_.data(), length);
    buffer[length] = '\0';
    return 0;
}

// Sessions are replaced only through here, so a cached common name cannot outlive the session it
// came from.
void KvtSockCli::SetTlsSession(SSL* ssl)
{
    ssl_.reset(ssl);
    peerCommonName_.clear();
}

int KvtSockCli::GetPeerCountryName(char* buffer, int size) const
{
    return GetPeerCertField(NID_countryName, buffer, size);
}

int KvtSockCli::GetPeerStateOrProvinceName(char* buffer, int size) const
{
    return GetPeerCertField(NID_stateOrProvinceName, buffer, size);
}

int KvtSockCli::GetPeerLocalityName(char* buffer, int size) const
{
    return GetPeerCertField(NID_localityName, buffer, size);
}

int KvtSockCli::GetPeerOrganizationName(char* buffer, int size) const
{
    return GetPeerCertField(NID_organizationName, buffer, size);
}

int KvtSockCli::GetPeerOrganizationalUnitName(char* buffer, int size) const
{
    return GetPeerCertField(NID_organizationalUnitName, buffer, size);
}

int KvtSockCli::GetPeerEmailAddress(char* buffer, int size) const
{
    return GetPeerCertField(NID_pkcs9_emailAddress, buffer, size);
}

// Depends on the session alone and gives -1 without one, for instance on a plain link or after a
// close.
int KvtSockCli::GetCipherName(char* buffer, int size) const
{
    return ssl_.get() != nullptr ? SslCipherName(ssl_.get(), buffer, size) : -1;
}

// Without a session the answer is 0 bits, not the -1 of its neighbours.
int KvtSockCli::GetCipherBits() const
{
    return ssl_.get() != nullptr ? SslCipherBits(ssl_.get()) : 0;
}

int KvtSockCli::GetSslVersion(char* buffer, int size) const
{
    return ssl_.get() != nullptr ? SslVersionName(ssl_.get(), buffer, size) : -1;
}
