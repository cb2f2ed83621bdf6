/*
 * Puts the trade logic behind a polled socket server on the loopback address. Socket events raised
 * inside Poll reach the logic through handlers set in the constructor; what the logic answers
 * comes back as frames in a reply list or an outbox and leaves through Send, which writes them or
 * queues them behind held ones. Poll also matches the market, runs the one-second timers and
 * releases held frames, so nothing moves unless the caller keeps alternating WaitForWork and Poll.
 * Start comes first: it sets up TLS and stores the port that Restart uses after a Stop. The free
 * functions work on a bare socket server, so other servers can share them.
 */
#include "sim/Simserver.h"

#include <algorithm>

#include "core/Clock.h"
#include "core/Kvtrawsock.h"
#include "core/Kvtsocksvr.h"
#include "sim/Simservice.h"

#include <poll.h>

namespace qm::sim {

namespace {
constexpr int kMaxClients = 64;
}

// Only appends, so a caller can collect several servers and a wake descriptor in one vector before
// a single poll.
void AddServerPollFds(const KvtSockSvr& server, std::vector<pollfd>& fds)
{
    // After CloseListener there is no listener to wait on, but connections that are still open are
    // gathered below all the same.
    if (server.State() == kSvrStateListening)
        fds.push_back({server.ListenSocket(), POLLIN, 0});
    for (int i = 0; i < server.ClientCount(); ++i) {
        const KvtSockCli* client = server.ClientAt(i);
        if (!client || client->Socket() == kInvalidSocket)
            continue;
        // Writable matters only while bytes wait or the socket has not yet
        // been seen writable: an idle socket is always writable.
        const short events = static_cast<short>(POLLIN | (client->IsSendBusy() ? POLLOUT : 0));
        fds.push_back({client->Socket(), events, 0});
    }
}

void LogSocketError(uint16_t port, int sock, int32_t code)
{
    // The socket client refuses bytes that make no frame with this code.
    const std::string what = code == SockResultCode(kWsaMsgSize)
                                 ? "bytes that make no frame (or an oversized one)"
                                 : SockErrorText(code);
    SimLog(port,
           "connection " + std::to_string(sock) + " closed: " + what + " (" + std::to_string(code) + ")");
}

SimTradeServer::SimTradeServer(SimData data, SimMarket* market)
    : logic_(std::move(data), market), server_(std::make_unique<KvtSockSvr>(kMaxClients))
{
    // The handlers capture this, which stays valid because the class cannot be copied. logic_ is
    // declared before server_ and so is destroyed after it, which keeps the handlers' target alive
    // while the server goes down.
    KvtSockCliEvents& events = server_->ClientEvents();
    events.OnMsgReceived = [this](int sock, uint16_t id, uint8_t msgClass, const uint8_t* body,
                                  uint16_t length) { OnMessage(sock, id, msgClass, body, length); };
    events.OnClosed = [this](int sock) { logic_.OnClosed(sock); };
    // A broken connection is logged first, then reported to the logic with the same call as an
    // ordinary close.
    events.OnError = [this](int sock, int32_t code) {
        LogSocketError(Port(), sock, code);
        logic_.OnClosed(sock);
    };
}

// Defined here because unique_ptr needs the complete KvtSockSvr to delete it, and the header only
// declares that class.
SimTradeServer::~SimTradeServer() = default;

std::string EnableSimTls(KvtSockSvr& server, const SimServerOptions& options)
{
    if (!options.tls)
        return {};
    // Missing files are an error, not a silent fall back to plain sockets; the caller has to turn
    // tls off explicitly.
    if (options.certFile.empty() || options.keyFile.empty())
        return "TLS needs a certificate and a key (or run plain on purpose)";
    if (server.EnableSsl(true) != 0)
        return "cannot make a TLS context";
    if (server.UseCertificateFile(options.certFile.c_str()) != 0)
        return "cannot load the certificate " + options.certFile;
    if (server.UsePrivateKeyFile(options.keyFile.c_str()) != 0)
        return "cannot load the key " + options.keyFile;
    return {};
}

// TLS comes before listening, so a bad certificate or key leaves no listener open.
std::string StartSimListener(KvtSockSvr& server, const SimServerOptions& options)
{
    if (std::string error = EnableSimTls(server, options); !error.empty())
        return error;
    const int32_t result =
        server.ListenOn("127.0.0.1", options.port, 5, kAcceptNoDelay | kAcceptKeepAlive | kAcceptNonBlocking);
    if (result != 0)
        return "cannot listen on 127.0.0.1:" + std::to_string(options.port) + " (" + std::to_string(result) +
               ")";
    return {};
}

std::string SimTradeServer::Start(const SimServerOptions& options)
{
    // TlsOn reports what the options asked for, and this is set before the TLS setup is tried.
    tls_ = options.tls;
    if (std::string error = EnableSimTls(*server_, options); !error.empty())
        return error;
    port_ = options.port;
    return Restart();
}

// Listens again on port_ with the TLS setup Start made on the same server object, so Start must
// have run before.
std::string SimTradeServer::Restart()
{
    const int32_t result =
        server_->ListenOn("127.0.0.1", port_, 5, kAcceptNoDelay | kAcceptKeepAlive | kAcceptNonBlocking);
    if (result != 0)
        return "cannot listen on 127.0.0.1:" + std::to_string(port_) + " (" + std::to_string(result) + ")";
    // With port 0 the system picks the number. Reading it back keeps it: if it picked 50123, a
    // Stop and Restart listen on 50123 again, where clients expect the server.
    port_ = server_->ListenPort();
    return {};
}

void SimTradeServer::Stop()
{
    DropConnections();
    (void)server_->CloseListener(); // -1 only when it was not listening
}

// Sockets are served first, so an order that arrives in this round is already with the logic when
// the market is matched. Fills and timer frames share one outbox and are delivered before held
// frames are released.
void SimTradeServer::Poll()
{
    server_->Poll();
    SimTradeLogic::Outbox out;
    logic_.MatchMarket(out);
    const int64_t now = qm::NowSeconds();
    // Ticks at most once per clock second however often Poll runs. The test is for a different
    // second, not a later one, so a clock set back does not stop the timers; several missed
    // seconds give a single tick.
    if (now != lastTick_) {
        lastTick_ = now;
        logic_.Tick(now, out);
    }
    Deliver(out);
    // Writes straight to the server: going through Send could put a released frame back in the
    // queue.
    held_.Release(qm::NowMilliseconds(), [this](int sock, uint16_t id, uint8_t msgClass,
                                                const std::vector<uint8_t>& body) {
        (void)server_->SendMsgTo(sock, id, msgClass, body.data(), static_cast<int32_t>(body.size()));
    });
}

bool SimTradeServer::SetLastPrice(const std::string& product, int32_t price, const SimTouch& touch)
{
    // Frames caused by the price move go out before this returns, or join the held ones, without
    // waiting for the next Poll.
    SimTradeLogic::Outbox out;
    const bool known = logic_.SetLastPrice(product, price, out, touch);
    Deliver(out);
    return known;
}

bool SimTradeServer::FillPart(const std::string& account, int32_t orderNo, int32_t qty)
{
    SimTradeLogic::Outbox out;
    const bool filled = logic_.FillPart(account, orderNo, qty, out);
    Deliver(out);
    return filled;
}

void SimTradeServer::AddProduct(const SimProduct& product)
{
    std::vector<SimFrame> classes;
    logic_.AddProduct(product, classes);
    for (const SimFrame& frame : classes)
        SendToAll(frame.id, frame.msgClass, frame.body);
}

void SimTradeServer::PushBusinessDate(int32_t date)
{
    const SimFrame frame = BusinessDatePush(date);
    SendToAll(frame.id, frame.msgClass, frame.body);
}

void SimTradeServer::Deliver(const SimTradeLogic::Outbox& out)
{
    for (const auto& [sock, frame] : out)
        Send(sock, frame);
}

void SimTradeServer::Send(int sock, const SimFrame& frame)
{
    // While frames are held a new one has to queue too, or it would overtake earlier frames.
    if (held_.Holding()) {
        held_.Hold(sock, frame.id, frame.msgClass, frame.body, qm::NowMilliseconds());
        return;
    }
    // A failed send: the client is closing.
    (void)server_->SendMsgTo(sock, frame.id, frame.msgClass, frame.body.data(),
                             static_cast<int32_t>(frame.body.size()));
}

// The poll result and revents are not looked at, because Poll checks the sockets itself. Nothing
// is read from wakeFd either: until the caller drains it, each wait returns at once.
void SimTradeServer::WaitForWork(int wakeFd)
{
    std::vector<pollfd> fds;
    if (wakeFd != -1)
        fds.push_back({wakeFd, POLLIN, 0});
    AddPollFds(fds);
    // A failure (a signal) only ends this wait early; the caller polls anyway.
    poll(fds.data(), fds.size(), NextDueMs());
}

void SimTradeServer::AddPollFds(std::vector<pollfd>& fds) const
{
    AddServerPollFds(*server_, fds);
}

// Milliseconds to the next whole second, or less if a held frame is due sooner. At now = 5250 the
// timers give 750; a held frame due in 200 makes it 200. At exactly 5000 the result is 1000, so
// the timers alone never give 0 and a busy loop.
int SimTradeServer::NextDueMs() const
{
    const int64_t now = qm::NowMilliseconds();
    const int held = held_.NextDueMs(now);
    if (server_->ClientCount() == 0)
        return held;
    // Open connections have whole-second timers; a moving market is matched
    // as soon as the price servers walk it.
    int due = static_cast<int>(1000 - now % 1000);
    if (held >= 0)
        due = std::min(due, held);
    return due;
}

uint16_t SimTradeServer::Port() const
{
    return server_->ListenPort();
}

int SimTradeServer::ClientCount() const
{
    return server_->ClientCount();
}

void SimTradeServer::DropConnections()
{
    for (int i = 0; i < server_->ClientCount(); ++i)
        server_->DisconnectClientAt(i);
}

// Goes directly to the clients and not through Send, so an answer delay does not hold these
// messages back.
void SimTradeServer::SendToAll(uint16_t id, uint8_t msgClass, const std::vector<uint8_t>& body)
{
    for (int i = 0; i < server_->ClientCount(); ++i) {
        // A client whose send fails is closing; the server drops it then.
        if (KvtSockCli* client = server_->ClientAt(i))
            (void)client->SendMsg(id, msgClass, body.data(), static_cast<int32_t>(body.size()));
    }
}

void SimTradeServer::SendRawToAll(const std::vector<uint8_t>& bytes)
{
    SendRawToClients(*server_, bytes);
}

void SendRawToClients(KvtSockSvr& server, const std::vector<uint8_t>& bytes)
{
    for (int i = 0; i < server.ClientCount(); ++i) {
        KvtSockCli* client = server.ClientAt(i);
        if (!client)
            continue;
        // Raw bytes go out only unframed; the connection is broken on purpose.
        const uint8_t framed = client->Framed();
        client->SetFramed(0);
        (void)client->SendRaw(bytes.data(), static_cast<int32_t>(bytes.size())); // failed: it is closing
        // Restores the mode the client had, so later messages are framed as before.
        client->SetFramed(framed);
    }
}

void SimTradeServer::OnMessage(int sock, uint16_t id, uint8_t msgClass, const uint8_t* body, uint16_t length)
{
    std::vector<SimFrame> replies;
    SimTradeLogic::Outbox others;
    logic_.OnMessage(sock, id, msgClass, body, length, replies, &others);
    // Reads the newest entry of the logic's record, so it relies on the call above having added
    // one for this message, accepted or not.
    if (const std::string& refusal = logic_.Received().back().refusal; !refusal.empty())
        SimLog(Port(), "message " + std::to_string(id) + "/" + std::to_string(msgClass) + " on connection " +
                           std::to_string(sock) + " refused: " + refusal);
    // The replies to one request leave in one write.
    KvtSockCli* client = server_->FindClient(sock);
    // HoldSends and ReleaseSends must stay paired around the replies. Frames for others are
    // delivered after the release, so the requester's answers go first.
    if (client)
        client->HoldSends();
    for (const SimFrame& reply : replies)
        Send(sock, reply);
    if (client)
        client->ReleaseSends();
    Deliver(others);
}

} // namespace qm::sim
