// Framed 200-byte messages per second from a socket client to a socket
// server over loopback, plain and TLS, beside a bare non-blocking socket pair
// that writes each 200-byte message with one send: the cost of framing,
// queuing and polling on top of the system's own per-message cost.
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "core/Kvtsockcli.h"
#include "core/Kvtsocksvr.h"
#include "core/Kvtsslsock.h"
#include "tests/support/Testpki.h"

namespace {

// The loopback address in host byte order. The bare pair converts it with htonl before it goes
// into the socket address.
constexpr uint32_t kLoopback = 0x7F000001;
constexpr int kMessageSize = 200;
// The receiving end is read once per this many messages, which is 32 * 200 = 6,400 bytes at a
// time.
constexpr int kDrainEvery = 32;

// A connected non-blocking loopback TCP pair.
struct BarePair {
    int writer = -1;
    int reader = -1;

    // Builds both ends on one thread. A blocking connect completes against the listen queue, so
    // accept4 can follow it.
    BarePair()
    {
        int listener = socket(AF_INET, SOCK_STREAM, 0);
        // The port is left at zero for the system to choose. getsockname then writes the chosen
        // port back into sa, which connect uses.
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(kLoopback);
        socklen_t len = sizeof sa;
        if (bind(listener, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(listener, 1) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
            abort();
        writer = socket(AF_INET, SOCK_STREAM, 0);
        if (connect(writer, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
            abort();
        reader = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
        // The accepted connection does not depend on the listener, which can be closed at once.
        close(listener);
        int one = 1;
        // Without this the system may hold back small writes to join them, which would distort the
        // cost per message.
        setsockopt(writer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Done after connect, which on a non-blocking socket could return before the connection is
        // made.
        KvtRawSock::SetNonBlocking(writer, true);
    }
    ~BarePair()
    {
        close(writer);
        close(reader);
    }
    // Reads what has arrived; the number of bytes.
    size_t Drain()
    {
        // Shared by all pairs and overwritten by each read, since just the byte count matters.
        static char buffer[1 << 16];
        size_t total = 0;
        // Ends when recv returns -1 because nothing is waiting, or 0 because the writer has
        // closed.
        for (ssize_t n; (n = recv(reader, buffer, sizeof buffer, 0)) > 0;)
            total += static_cast<size_t>(n);
        return total;
    }
};

void BM_BareSocketPair(benchmark::State& state)
{
    BarePair pair;
    char message[kMessageSize] = {};
    size_t received = 0;
    int64_t sent = 0;
    for (auto _ : state) {
        // A full socket buffer makes send fail instead of block. The reader is on this same
        // thread, so it has to be drained here to make room.
        while (send(pair.writer, message, sizeof message, MSG_NOSIGNAL) != kMessageSize)
            received += pair.Drain();
        if (++sent % kDrainEvery == 0)
            received += pair.Drain();
    }
    // Reads what is still in transit after timing has ended: 100 messages must bring 20,000 bytes.
    while (received < static_cast<size_t>(sent) * kMessageSize)
        received += pair.Drain();
    state.SetItemsProcessed(sent);
}
BENCHMARK(BM_BareSocketPair);

// A socket client connected to a socket server, both polled by the benchmark.
struct FramedLink {
    KvtSockSvr server{1};
    KvtSockCli client;
    int64_t received = 0;

    // The certificate is read only when tls is true. TLS is set up on both ends before they listen
    // and connect, and the constructor returns once the connection stands.
    explicit FramedLink(bool tls, const qm::testsupport::TestCert* leaf)
    {
        server.SetHeartbeat(false, 30);
        // The handler keeps this object's address, so a link must not be copied or moved.
        server.ClientEvents().OnMsgReceived = [this](int, uint16_t, uint8_t, const uint8_t*, uint16_t) {
            ++received;
        };
        if (tls) {
            server.EnableSsl(true);
            server.UseCertificateFile(leaf->certFile.c_str());
            server.UsePrivateKeyFile(leaf->keyFile.c_str());
            client.EnableSsl(true);
        }
        client.SetHeartbeat(false, 30);
        if (server.Listen(kLoopback, 0, 5, kAcceptNoDelay | kAcceptNonBlocking) != 0 ||
            client.ConnectIp(kLoopback, server.ListenPort(), kSockFlagNoDelay) != 0)
            abort();
        // Both ends are polled here because neither has a thread of its own. The count is tested
        // before ClientAt(0), so that client is not asked for until it exists.
        while (!client.IsConnected() || server.ClientCount() == 0 || !server.ClientAt(0)->IsConnected()) {
            if (client.IsInError() || client.IsClosed())
                abort();
            Poll();
        }
    }
    void Poll()
    {
        client.Poll();
        server.Poll();
    }
};

void RunFramed(benchmark::State& state, bool tls)
{
    qm::testsupport::TestPki pki;
    qm::testsupport::TestCert leaf = pki.IssueLoopbackServer();
    // Must come before the link is built, as the TLS handshake takes place in its constructor.
    SetBrokerCaFile(pki.CaFile().c_str());
    FramedLink link(tls, &leaf);
    char payload[kMessageSize] = {};
    int64_t sent = 0;
    for (auto _ : state) {
        // Lets the earlier message leave before the next is queued. The connection test ends the
        // wait if the link drops.
        while (link.client.IsSendBusy() && link.client.IsConnected())
            link.Poll();
        if (link.client.SendMsg(3101, 0, payload, kMessageSize) != 0)
            abort();
        if (++sent % kDrainEvery == 0)
            link.server.Poll();
    }
    // Polls in the messages still under way, outside the timed loop. A dropped connection ends the
    // wait, and the comparison below then reports any shortfall.
    while (link.received < sent && link.client.IsConnected())
        link.Poll();
    if (link.received != sent)
        state.SkipWithError("messages lost");
    state.SetItemsProcessed(sent);
    SetBrokerCaFile("");
}

void BM_FramedPlain(benchmark::State& state)
{
    RunFramed(state, false);
}
BENCHMARK(BM_FramedPlain);

void BM_FramedTls(benchmark::State& state)
{
    RunFramed(state, true);
}
BENCHMARK(BM_FramedTls);

} // namespace
