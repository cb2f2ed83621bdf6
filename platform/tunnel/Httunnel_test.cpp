/*
 * Drives the tunnel library end to end over real loopback sockets, with a fake proxy and a
 * loopback peer as its far side. The fixture provides and loads the library, Configure sets the
 * options and starts it, Map opens a listener, and a LocalClient connects there as a link would.
 * PumpUntil then polls library, proxy, target and client in turn on one thread until a condition
 * holds. Time comes from a fake clock, so the setup limit is reached without waiting.
 */
#include "platform/tunnel/Httunnel.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "core/Clock.h"
#include "tests/support/Fakeproxy.h"
#include "tests/support/Loopbackpeer.h"
#include "tests/support/Pollwait.h"

using qm::testsupport::FakeProxy;
using qm::testsupport::LoopbackPeer;

namespace {

// A plain client of a mapping: what a link does, without the link.
class LocalClient {
  public:
    explicit LocalClient(uint16_t port)
    {
        // The connect blocks, so Connected() is final once the constructor returns. The kernel
        // completes the handshake for a listening socket, so this works before the library has
        // been polled.
        sock_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sa.sin_port = htons(port);
        connected_ = connect(sock_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
        // Non-blocking only from here on: earlier, connect could return EINPROGRESS and count as a
        // failure; later, a blocking recv would stall the pump that everything else depends on.
        fcntl(sock_, F_SETFL, fcntl(sock_, F_GETFL, 0) | O_NONBLOCK);
    }
    ~LocalClient() { close(sock_); }
    bool Connected() const { return connected_; }
    void Send(const std::string& bytes)
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
        // that would end the test process.
        ASSERT_EQ(send(sock_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    // Reads what arrived; notes the end of the connection.
    void Poll()
    {
        char buffer[4096];
        // A recv of 0 is the peer's orderly end and leaves the loop for the last line. Once ended_
        // is set the socket is not read again, so reset_ keeps what the first error said.
        for (ssize_t n; !ended_ && (n = recv(sock_, buffer, sizeof buffer, 0)) != 0;) {
            if (n < 0) {
                // EAGAIN only means nothing has arrived yet, so ended_ stays false and the next
                // Poll reads on.
                ended_ = errno != EAGAIN && errno != EWOULDBLOCK;
                reset_ = errno == ECONNRESET;
                return;
            }
            received_.append(buffer, static_cast<size_t>(n));
        }
        ended_ = true;
    }
    const std::string& Received() const { return received_; }
    bool Ended() const { return ended_; }
    bool WasReset() const { return reset_; }

  private:
    int sock_ = -1;
    bool connected_ = false;
    bool ended_ = false;
    bool reset_ = false;
    std::string received_;
};

// Every test gets a freshly loaded library that is not started yet; the test calls Configure
// itself, so it can also look at the time before the start.
class TunnelTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        HttportProvide(qm::tunnel::Exports());
        ASSERT_EQ(HttportLoad(), 0);
    }
    void TearDown() override
    {
        // Undone in the reverse order of the setup. The binding's calls take no handle, so what is
        // left behind here would reach the next test.
        HttportStop();
        HttportUnload();
        HttportProvide(nullptr);
    }

    // The options in the order the proxy tunnel sets them.
    int32_t Configure(uint16_t proxyPort, const char* password = "secret", const char* tunnelHost = "",
                      int32_t tunnelPort = 80)
    {
        // Each step runs only while the earlier ones returned 0, so the caller gets the code of
        // the first one that failed, and the start comes after all options are in.
        int32_t result = HttportSetOptionInt(0);
        if (result == 0)
            result = HttportSetOptionTextInt("127.0.0.1", proxyPort);
        if (result == 0)
            result = HttportSetOptionTexts("user", password, "QuelmontTest/1.0");
        if (result == 0)
            result = HttportSetProxy(tunnelHost, tunnelPort);
        if (result == 0)
            result = HttportStart();
        return result;
    }
    uint16_t Map(uint16_t targetPort)
    {
        int32_t id = 0;
        // EXPECT, because ASSERT cannot be used in a function that returns a value. The 8083 asked
        // for need not be the port used, so the real one is read back; mappingId holds the latest
        // mapping only.
        EXPECT_EQ(HttportCreateMapping(&id, 8083, "127.0.0.1", targetPort, 0, 1), 0);
        mappingId = id;
        int32_t port = HttportGetListeningPort(id);
        EXPECT_GT(port, 0);
        return static_cast<uint16_t>(port);
    }
    bool PumpUntil(const std::function<bool()>& done, LocalClient* client)
    {
        // The client must not be null. A peer outside the fixture is not polled here; a test that
        // has one polls it inside its condition.
        return qm::testsupport::PollUntil(done, [&] {
            HttportPoll();
            proxy.Poll();
            target.Poll();
            client->Poll();
        });
    }

    // Declared before scopedClock, so it exists when that is built and is destroyed after it.
    qm::FakeClock clock;
    qm::ScopedClock scopedClock{clock};
    // The same user name and password that Configure sends by default; a case that wants a 407
    // passes another password.
    FakeProxy proxy{"user", "secret"};
    LoopbackPeer target;
    int32_t mappingId = 0;
};

TEST_F(TunnelTest, BytesFlowBothWaysThroughTheProxy)
{
    ASSERT_EQ(Configure(proxy.Port()), 0);
    LocalClient client(Map(target.Port()));
    ASSERT_TRUE(client.Connected());
    // The library has not been polled since the connect, so no CONNECT has gone out; these bytes
    // have to be kept until the tunnel stands.
    client.Send("sent before the tunnel stood");
    ASSERT_TRUE(PumpUntil([&] { return target.Received() == "sent before the tunnel stood"; }, &client));
    target.Write("and the answer");
    ASSERT_TRUE(PumpUntil([&] { return client.Received() == "and the answer"; }, &client));

    ASSERT_EQ(proxy.Requests().size(), 1u);
    const std::string& request = proxy.Requests()[0];
    // rfind with position 0 can match only at the start, so a result of 0 means the request begins
    // with this text.
    EXPECT_EQ(request.rfind("CONNECT 127.0.0.1:" + std::to_string(target.Port()) + " HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(request.find("User-Agent: QuelmontTest/1.0\r\n"), std::string::npos);
    EXPECT_NE(request.find("Proxy-Authorization: Basic dXNlcjpzZWNyZXQ=\r\n"), std::string::npos);

    // The far end closes: the link sees an orderly end.
    target.CloseWithFin();
    ASSERT_TRUE(PumpUntil([&] { return client.Ended(); }, &client));
    EXPECT_FALSE(client.WasReset());
}

// A program that sleeps between its polls sleeps on the sockets the tunnel
// names: they stay quiet while nothing moves, and bytes from the far end
// make one of them ready before the tunnel has been polled again.
TEST_F(TunnelTest, BytesFromTheFarEndWakeASocketTheTunnelWaitsOn)
{
    ASSERT_EQ(Configure(proxy.Port()), 0);
    LocalClient client(Map(target.Port()));
    client.Send("hello");
    ASSERT_TRUE(PumpUntil([&] { return target.Received() == "hello"; }, &client));

    THttportWait waits[16];
    // At most 16 entries fit the array, and the count returned bounds the loop below.
    const int32_t count = HttportGetWaits(waits, 16);
    ASSERT_GE(count, 3) << "the mapping's listener, the link's side and the proxy's side";
    std::vector<pollfd> fds;
    for (int32_t i = 0; i < count; ++i)
        fds.push_back(
            {waits[i].socket, short((waits[i].read ? POLLIN : 0) | (waits[i].write ? POLLOUT : 0)), 0});
    // A wait for writing with nothing to send would show here, since an idle connected socket is
    // writable at once and the program would never sleep.
    EXPECT_EQ(::poll(fds.data(), fds.size(), 0), 0);

    target.Write("news");
    // The library is left out of this pump on purpose: the wake-up must come from the sockets
    // alone.
    EXPECT_TRUE(qm::testsupport::PollUntil([&] { return ::poll(fds.data(), fds.size(), 0) > 0; },
                                           [&] {
                                               proxy.Poll();
                                               target.Poll();
                                           }));
}

TEST_F(TunnelTest, TunnelServerIsReachedThroughTheProxy)
{
    FakeProxy tunnelServer;
    ASSERT_EQ(Configure(proxy.Port(), "secret", "127.0.0.1", tunnelServer.Port()), 0);
    LocalClient client(Map(target.Port()));
    client.Send("ping");
    // PumpUntil does not know the tunnel server, so the condition polls it; without that the
    // second CONNECT would stay unanswered.
    ASSERT_TRUE(PumpUntil(
        [&] {
            tunnelServer.Poll();
            return target.Received() == "ping";
        },
        &client));
    ASSERT_EQ(proxy.Requests().size(), 1u);
    EXPECT_EQ(proxy.Requests()[0].rfind("CONNECT 127.0.0.1:" + std::to_string(tunnelServer.Port()) + " ", 0),
              0u);
    ASSERT_EQ(tunnelServer.Requests().size(), 1u);
    EXPECT_EQ(tunnelServer.Requests()[0].rfind("CONNECT 127.0.0.1:" + std::to_string(target.Port()) + " ", 0),
              0u);
    // The user name and password belong to the proxy and must not travel on to the tunnel server.
    EXPECT_EQ(tunnelServer.Requests()[0].find("Proxy-Authorization"), std::string::npos);
}

// One way for a tunnel to fail. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores; why is a piece of the expected LastError text.
struct FailureCase {
    const char* name;
    const char* password;
    FakeProxy::Mode mode;
    bool targetListens;
    const char* why;
};

class TunnelFailureTest : public TunnelTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(TunnelFailureTest, TheLinkSeesAResetAndTheReasonIsKept)
{
    const FailureCase& c = GetParam();
    proxy.SetMode(c.mode);
    ASSERT_EQ(Configure(proxy.Port(), c.password), 0);
    uint16_t targetPort = c.targetListens ? target.Port() : qm::testsupport::UnusedLoopbackPort();
    LocalClient client(Map(targetPort));
    // The client sends nothing, so the tunnel has to be attempted on the connection alone, not on
    // its first bytes.
    ASSERT_TRUE(PumpUntil([&] { return client.Ended(); }, &client));
    EXPECT_TRUE(client.WasReset());
    EXPECT_NE(qm::tunnel::LastError().find(c.why), std::string::npos) << qm::tunnel::LastError();
}

INSTANTIATE_TEST_SUITE_P(
    Failures, TunnelFailureTest,
    ::testing::Values(FailureCase{"WrongPassword", "wrong", FakeProxy::Mode::Relay, true, "answered 407"},
                      FailureCase{"ProxyCloses", "secret", FakeProxy::Mode::CloseOnRequest, true, "closed"},
                      FailureCase{"TargetRefuses", "secret", FakeProxy::Mode::Relay, false, "answered 502"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TunnelTest, ProxyThatIsDownResetsTheLink)
{
    // Nothing listens on this port, so the connect to the proxy fails before any request can be
    // sent.
    ASSERT_EQ(Configure(qm::testsupport::UnusedLoopbackPort()), 0);
    LocalClient client(Map(target.Port()));
    ASSERT_TRUE(PumpUntil([&] { return client.Ended(); }, &client));
    EXPECT_TRUE(client.WasReset());
    EXPECT_NE(qm::tunnel::LastError().find("Connection Refused"), std::string::npos)
        << qm::tunnel::LastError();
}

TEST_F(TunnelTest, ProxyThatNeverAnswersIsGivenUpAfterTheSetupTime)
{
    proxy.SetMode(FakeProxy::Mode::NeverAnswer);
    ASSERT_EQ(Configure(proxy.Port()), 0);
    LocalClient client(Map(target.Port()));
    // Seeing the request first makes sure the setup is under way before the clock moves.
    ASSERT_TRUE(PumpUntil([&] { return proxy.Requests().size() == 1; }, &client));
    // The limit itself still counts as in time: after 30 seconds the connection lives, after 31 it
    // is reset.
    clock.AdvanceSeconds(qm::tunnel::kSetupSeconds);
    HttportPoll();
    client.Poll();
    EXPECT_FALSE(client.Ended());
    clock.AdvanceSeconds(1);
    ASSERT_TRUE(PumpUntil([&] { return client.Ended(); }, &client));
    EXPECT_TRUE(client.WasReset());
}

TEST_F(TunnelTest, MappingsNeedAStartedLibraryAndEndWithTheirDestroy)
{
    int32_t id = 0;
    // The library is loaded but not started, so the mapping must be refused.
    EXPECT_NE(HttportCreateMapping(&id, 8083, "127.0.0.1", target.Port(), 0, 1), 0);
    ASSERT_EQ(Configure(proxy.Port()), 0);
    uint16_t port = Map(target.Port());
    ASSERT_EQ(HttportDestroyMapping(mappingId), 0);
    EXPECT_EQ(HttportGetListeningPort(mappingId), -1);
    EXPECT_NE(HttportDestroyMapping(mappingId), 0);
    LocalClient refused(port);
    EXPECT_FALSE(refused.Connected());

    // A stop ends every mapping; a new start builds them again.
    Map(target.Port());
    int32_t first = mappingId;
    ASSERT_EQ(HttportStop(), 0);
    EXPECT_EQ(HttportGetListeningPort(first), -1);
    // No options are set again: those from before the stop must still hold for the new mapping to
    // reach the target.
    ASSERT_EQ(HttportStart(), 0);
    LocalClient client(Map(target.Port()));
    client.Send("again");
    ASSERT_TRUE(PumpUntil([&] { return target.Received() == "again"; }, &client));
}

TEST_F(TunnelTest, LinksAskingForOnePortGetAPortEach)
{
    ASSERT_EQ(Configure(proxy.Port()), 0);
    // Both mappings ask for 8083, yet each must listen on a port of its own.
    uint16_t first = Map(target.Port());
    uint16_t second = Map(target.Port());
    EXPECT_NE(first, second);
    LocalClient a(first);
    LocalClient b(second);
    a.Send("a");
    ASSERT_TRUE(PumpUntil([&] { return target.Received() == "a"; }, &a));
    EXPECT_TRUE(b.Connected());
}

TEST_F(TunnelTest, TextsThatWouldBreakTheRequestAreRefused)
{
    // A line break would end the header and begin another, a space would split the request line,
    // and 70000 is above the highest port, 65535.
    EXPECT_NE(HttportSetOptionTexts("user", "secret", "agent\r\nX-Injected: 1"), 0);
    EXPECT_NE(HttportSetOptionTextInt("proxy host", 80), 0);
    EXPECT_NE(HttportSetOptionTextInt("127.0.0.1", 70000), 0);
    EXPECT_NE(HttportSetProxy("tunnel\nhost", 80), 0);
    // Refused values must not spoil the library: a valid configuration is still accepted, and the
    // mapping's own host and port are checked in turn.
    ASSERT_EQ(Configure(proxy.Port()), 0);
    int32_t id = 0;
    EXPECT_NE(HttportCreateMapping(&id, 8083, "host name", 8083, 0, 1), 0);
    EXPECT_NE(HttportCreateMapping(&id, 8083, "127.0.0.1", 0, 0, 1), 0);
}

} // namespace
