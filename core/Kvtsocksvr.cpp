/*
 * Runs a listening TCP socket and the connections accepted from it, all driven by repeated calls
 * to Poll. Each Poll takes at most one new connection, services the existing ones, drops those
 * that have closed and may then reopen a listener that was closed for lack of room. clients_ owns
 * the connections, while bySocket_ finds them by handle without owning them. TLS must be enabled
 * before the certificate and key are loaded, and both must be loaded before Listen accepts a TLS
 * setup. Client settings and callbacks are handed over at accept time, so they belong before the
 * first Poll.
 */
#include "core/Kvtsocksvr.h"

#include <algorithm>

#include "core/Kvtsslsock.h"

// A negative limit becomes 0, since the cast to size_t below would turn it into a huge
// reservation. With 0, Accept refuses every connection.
KvtSockSvr::KvtSockSvr(int maxClients) : maxClients_(std::max(maxClients, 0))
{
    clients_.reserve(static_cast<size_t>(maxClients_));
}

KvtSockSvr::~KvtSockSvr()
{
    // Callbacks are emptied first, here and on each client, so that closing does not call into an
    // owner that may itself be going away.
    events_ = KvtSockSvrEvents{};
    for (std::unique_ptr<KvtSockCli>& client : clients_) {
        client->Events() = KvtSockCliEvents{};
        client->Close();
    }
    clients_.clear();
    if (listenSock_ != kInvalidSocket)
        KvtRawSock::Close(listenSock_);
}

void KvtSockSvr::SetLoginTimeout(bool on, uint32_t seconds)
{
    clientSettings_.loginTimeoutOn = on;
    clientSettings_.loginTimeout = static_cast<int32_t>(seconds);
}

void KvtSockSvr::SetHeartbeat(bool on, uint32_t seconds)
{
    clientSettings_.heartbeatSendOn = on;
    clientSettings_.heartbeatInterval = seconds;
}

void KvtSockSvr::SetHeartbeatTimeout(bool on, uint32_t seconds)
{
    clientSettings_.heartbeatTimeoutOn = on;
    clientSettings_.heartbeatTimeout = static_cast<int32_t>(seconds);
}

// Repeated enabling keeps the existing context. Disabling drops it along with both ready flags, so
// certificate and key must be loaded again after the next enable. If no context can be created,
// tlsOn_ keeps its old value.
int KvtSockSvr::EnableSsl(bool on)
{
    if (on && ctx_ == nullptr) {
        ctx_.reset(SslNewServerCtx());
        if (ctx_ == nullptr)
            return -1;
    } else if (!on && ctx_ != nullptr) {
        ctx_.reset();
        certReady_ = keyReady_ = false;
    }
    tlsOn_ = on;
    return 0;
}

int KvtSockSvr::UseCertificateFile(const char* path)
{
    // A failed load also clears the flag left by an earlier success, and Listen then refuses TLS
    // until a later load succeeds.
    certReady_ = ctx_ != nullptr && SslCtxUseCertificateFile(ctx_.get(), path) == 0;
    return certReady_ ? 0 : -1;
}

int KvtSockSvr::UsePrivateKeyFile(const char* path)
{
    keyReady_ = ctx_ != nullptr && SslCtxUsePrivateKeyFile(ctx_.get(), path) == 0;
    return keyReady_ ? 0 : -1;
}

void KvtSockSvr::SetState(uint8_t state)
{
    if (state_ == state)
        return;
    // Stored before the callback runs, so a handler that reads the state sees the new one.
    state_ = state;
    if (events_.OnStateChange)
        events_.OnStateChange(listenSock_, state);
}

// Moves the listener to the error state before reporting the code. PollListener works only in the
// listening state, so accepting stops until a Listen succeeds.
int32_t KvtSockSvr::SocketFailure(int32_t wsaError)
{
    SetState(kSvrStateError);
    int32_t code = SockResultCode(wsaError);
    if (events_.OnError)
        events_.OnError(listenSock_, code);
    return code;
}

int32_t KvtSockSvr::Listen(uint32_t address, uint16_t port, int backlog, int32_t acceptFlags)
{
    if (tlsOn_ && !(certReady_ && keyReady_))
        return -1;
    // Reached only after the TLS check, so a refused call leaves the current listener running.
    if (listenSock_ != kInvalidSocket)
        CloseListener();
    closedBecauseFull_ = false;
    listenSock_ = KvtRawSock::TcpSocket();
    if (listenSock_ == kInvalidSocket)
        return SocketFailure(KvtRawSock::LastError());
    // Reuse-address lets the listener come back on its port while connections
    // accepted from it still hold that port.
    bool ok = KvtRawSock::SetNonBlocking(listenSock_, true) == 0 &&
              KvtRawSock::SetKeepAlive(listenSock_, true) == 0 &&
              KvtRawSock::SetLinger(listenSock_, true, 0) == 0 &&
              KvtRawSock::SetReuseAddr(listenSock_, true) == 0 &&
              KvtRawSock::Bind(listenSock_, address, port) == 0 &&
              KvtRawSock::Listen(listenSock_, backlog) == 0;
    uint16_t boundPort = 0;
    // Port 0 lets the system choose, so the real port is read back. If it picks 50123, port_
    // becomes 50123 and Relisten returns to that port, not to another random one.
    ok = ok && KvtRawSock::GetSockName(listenSock_, nullptr, &boundPort) == 0;
    if (!ok) {
        // Read before the callbacks and the Close below, which could overwrite the last error.
        int32_t wsaError = KvtRawSock::LastError();
        int32_t code = SocketFailure(wsaError);
        // A socket that never listened is of no use to later polls.
        KvtRawSock::Close(listenSock_);
        listenSock_ = kInvalidSocket;
        return code;
    }
    // Kept only after success, so Relisten repeats the last setup that worked.
    address_ = address;
    port_ = boundPort;
    backlog_ = backlog;
    acceptFlags_ = acceptFlags;
    SetState(kSvrStateListening);
    if (events_.OnListen)
        events_.OnListen(listenSock_);
    return 0;
}

int32_t KvtSockSvr::ListenOn(const char* address, uint16_t port, int backlog, int32_t acceptFlags)
{
    uint32_t ip = TextToIp(address);
    if (ip == kNoAddress)
        return -1;
    return Listen(ip, port, backlog, acceptFlags);
}

int32_t KvtSockSvr::Relisten()
{
    return Listen(address_, port_, backlog_, acceptFlags_);
}

int32_t KvtSockSvr::CloseListener()
{
    // Cleared so that Poll does not undo a deliberate close. PollListener sets the flag again
    // after its own call.
    closedBecauseFull_ = false;
    if (listenSock_ == kInvalidSocket)
        return -1;
    int32_t code = 0;
    if (KvtRawSock::Close(listenSock_) != 0)
        code = SocketFailure(KvtRawSock::LastError());
    SetState(kSvrStateClosed);
    if (events_.OnListenClosed)
        events_.OnListenClosed(listenSock_);
    // Reset only after the callbacks, which still receive the old handle.
    listenSock_ = kInvalidSocket;
    return code;
}

void KvtSockSvr::Poll()
{
    PollListener();
    PollClients();
    RemoveClosedClients();
    // Removal comes first, so a place freed in this poll counts at once. With a limit of 2, the
    // second accept closes the listener, and it reopens when the count drops to 1. Listen clears
    // the flag, so each full close leads to one reopening attempt.
    if (closedBecauseFull_ && state_ == kSvrStateClosed && !keepClosed_ && ClientCount() < maxClients_)
        Relisten();
}

void KvtSockSvr::PollListener()
{
    if (state_ != kSvrStateListening)
        return;
    bool readable = false;
    bool writable = false;
    bool error = false;
    if (KvtRawSock::SelectOne(listenSock_, &readable, &writable, &error) <= 0)
        return;
    if (readable && Accept() == 0 && ClientCount() >= maxClients_) {
        CloseListener();
        closedBecauseFull_ = true;
    }
    if (error)
        SocketFailure(KvtRawSock::GetSocketError(listenSock_));
}

int32_t KvtSockSvr::Accept()
{
    if (ClientCount() >= maxClients_)
        return -1;
    uint32_t peerAddress = 0;
    uint16_t peerPort = 0;
    int sock = KvtRawSock::Accept(listenSock_, &peerAddress, &peerPort);
    if (sock == kInvalidSocket) {
        int32_t wsaError = KvtRawSock::LastError();
        // Another poll may have taken the connection, or the peer gave up.
        return wsaError == kWsaWouldBlock ? kSockWouldBlock : SocketFailure(wsaError);
    }
    if (!ApplyAcceptFlags(sock)) {
        // No client owns this socket yet, so it must be closed here, after its error has been
        // read.
        int32_t code = SocketFailure(KvtRawSock::LastError());
        KvtRawSock::Close(sock);
        return code;
    }
    auto client = std::make_unique<KvtSockCli>();
    // Settings and callbacks go in before StartAccepted, so anything raised while starting finds
    // them in place.
    PassSettingsOn(client.get());
    // Stays valid after the move and when the vector grows, because only the unique_ptr moves, not
    // the client.
    KvtSockCli* raw = client.get();
    clients_.push_back(std::move(client));
    // A handle closed outside the poll may come back before its old record
    // has left the list; the new connection takes the key.
    bySocket_[sock] = raw;
    raw->StartAccepted(sock, peerAddress, peerPort);
    if (events_.OnAccepted)
        events_.OnAccepted(listenSock_, sock);
    return 0;
}

// An option whose flag is absent counts as passed. The first failure ends the chain, so the last
// error read by Accept belongs to that option.
bool KvtSockSvr::ApplyAcceptFlags(int sock) const
{
    // The poll must never wait on an accepted socket, so it is non-blocking
    // whether or not the owner asked for it.
    return (!(acceptFlags_ & kAcceptReuseAddr) || KvtRawSock::SetReuseAddr(sock, true) == 0) &&
           (!(acceptFlags_ & kAcceptNoDelay) || KvtRawSock::SetNoDelay(sock, true) == 0) &&
           (!(acceptFlags_ & kAcceptLingerOff) || KvtRawSock::SetLinger(sock, true, 0) == 0) &&
           (!(acceptFlags_ & kAcceptKeepAlive) || KvtRawSock::SetKeepAlive(sock, true) == 0) &&
           KvtRawSock::SetNonBlocking(sock, true) == 0;
}

void KvtSockSvr::PassSettingsOn(KvtSockCli* client) const
{
    if (tlsOn_) {
        client->SetSsl(true, ctx_.get());
        if (sslOptionsSet_ != 0)
            client->SetSslOptions(sslOptionsSet_);
        if (sslOptionsClear_ != 0)
            client->ClearSslOptions(sslOptionsClear_);
    }
    client->ApplySettings(clientSettings_);
    // Copied one by one, so a callback added to the client events must be added here too or
    // accepted connections will not raise it.
    KvtSockCliEvents& events = client->Events();
    events.OnConnected = clientEvents_.OnConnected;
    events.OnClosed = clientEvents_.OnClosed;
    events.OnRawQueued = clientEvents_.OnRawQueued;
    events.OnRawReceived = clientEvents_.OnRawReceived;
    events.OnError = clientEvents_.OnError;
    events.OnWouldBlock = clientEvents_.OnWouldBlock;
    events.OnStateChange = clientEvents_.OnStateChange;
    events.OnRemoteDisconnect = clientEvents_.OnRemoteDisconnect;
    events.OnMsgSent = clientEvents_.OnMsgSent;
    events.OnMsgReceived = clientEvents_.OnMsgReceived;
    events.OnDebug = clientEvents_.OnDebug;
}

// Works in groups because a select set holds a limited number of sockets. With groups of 64, 150
// clients would be served as 0-63, 64-127 and 128-149. Clients that close meanwhile stay in the
// list until RemoveClosedClients, which keeps the indexes valid.
void KvtSockSvr::PollClients()
{
    for (size_t start = 0; start < clients_.size(); start += kSelectGroup) {
        const size_t end = std::min(clients_.size(), start + kSelectGroup);
        TSockFdSets sets;
        for (size_t i = start; i < end; ++i) {
            KvtSockCli* client = clients_[i].get();
            if (client->IsInError())
                client->GracefulClose();
            if (!client->IsClosed() && !client->IsInError())
                sets.Add(client->Socket());
        }
        int ready = KvtRawSock::Select(&sets);
        if (ready < 0)
            return;
        for (size_t i = start; i < end; ++i) {
            KvtSockCli* client = clients_[i].get();
            // A callback of an earlier client in this loop may have closed this one since the set
            // was built.
            if (client->IsClosed())
                continue;
            if (ready > 0) {
                bool readable = false;
                bool writable = false;
                bool error = false;
                sets.Test(client->Socket(), &readable, &writable, &error);
                client->PollEvents(&readable, &writable, &error);
            }
            // Timers run even when no socket is ready, as timeouts matter most on silent
            // connections. PollEvents may have closed the client, hence the second check.
            if (!client->IsClosed())
                client->PollTimers();
        }
    }
}

void KvtSockSvr::RemoveClosedClients()
{
    // Walks backwards so that erasing an entry does not shift those still to be visited.
    for (size_t i = clients_.size(); i-- > 0;) {
        KvtSockCli* client = clients_[i].get();
        if (!client->IsClosed())
            continue;
        for (auto it = bySocket_.begin(); it != bySocket_.end(); ++it) {
            // Matched by pointer, not handle. If handle 7 was reused, bySocket_[7] already points
            // to the newer client, and removing the old record must leave that entry alone.
            if (it->second == client) {
                bySocket_.erase(it);
                break;
            }
        }
        // Destroys the client, so pointers from ClientAt or FindClient must not be kept across a
        // Poll. Later clients also move down one index.
        clients_.erase(clients_.begin() + static_cast<ptrdiff_t>(i));
    }
}

KvtSockCli* KvtSockSvr::ClientAt(int index) const
{
    if (index < 0 || index >= ClientCount())
        return nullptr;
    return clients_[static_cast<size_t>(index)].get();
}

KvtSockCli* KvtSockSvr::FindClient(int sock) const
{
    auto it = bySocket_.find(sock);
    // A closed client can keep its map entry until the next removal, so the handle is compared
    // with the one the client holds now.
    return it != bySocket_.end() && it->second->Socket() == sock ? it->second : nullptr;
}

int32_t KvtSockSvr::DisconnectClientAt(int index)
{
    KvtSockCli* client = ClientAt(index);
    return client ? client->Disconnect() : -1;
}

int32_t KvtSockSvr::DisconnectClient(int sock)
{
    KvtSockCli* client = FindClient(sock);
    return client ? client->Disconnect() : -1;
}

int32_t KvtSockSvr::SendMsgTo(int sock, uint16_t id, uint8_t type, const void* payload, int32_t length)
{
    KvtSockCli* client = FindClient(sock);
    return client ? client->SendMsg(id, type, payload, length) : -1;
}

int32_t KvtSockSvr::SendRawTo(int sock, const void* bytes, int32_t length)
{
    KvtSockCli* client = FindClient(sock);
    return client ? client->SendRaw(bytes, length) : -1;
}

bool KvtSockSvr::IsClientSendBusy(int sock) const
{
    // An unknown handle also gives false, so false alone does not show that the connection exists.
    KvtSockCli* client = FindClient(sock);
    return client ? client->IsSendBusy() : false;
}
