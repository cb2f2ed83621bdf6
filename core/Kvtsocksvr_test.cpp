/*
 * Runs `KvtSockSvr` against real `KvtSockCli` connections over loopback, both ends in one process.
 * The tests listen on port 0 and connect to the port the server then reports, so they need no
 * fixed port. Nothing is expected straight after a call: a pump polls the server and then the
 * clients until a condition holds, and the checks follow. The fixture's closures record what the
 * server reports in vectors, which the tests compare with the expected order and socket numbers.
 */
#include "core/Kvtsocksvr.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Clock.h"
#include "tests/support/Pollwait.h"

namespace {

constexpr uint32_t kSvrLoopback = 0x7F000001;

class SockSvrTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        server.Events().OnListen = [&](int) { events.push_back("listen"); };
        server.Events().OnListenClosed = [&](int) { events.push_back("listen closed"); };
        server.Events().OnAccepted = [&](int listenSock, int sock) {
            EXPECT_EQ(listenSock, server.ListenSocket());
            accepted.push_back(sock);
        };
        server.ClientEvents().OnMsgReceived = [&](int sock, uint16_t id, uint8_t, const uint8_t*, uint16_t) {
            received.push_back({sock, id});
        };
    }

    // Polls the server and the clients until `done` holds.
    bool PumpUntil(const std::function<bool()>& done)
    {
        // A condition that never comes true ends in a false result, so callers wrap this in an
        // assertion before using what they waited for.
        return qm::testsupport::PollUntil(done, [&] { PollAll(server, clients); });
    }
    static void PollAll(KvtSockSvr& server, std::vector<std::unique_ptr<KvtSockCli>>& clients)
    {
        server.Poll();
        for (auto& client : clients)
            client->Poll();
    }

    KvtSockCli* AddClient()
    {
        // Each client sits behind its own pointer, so the raw pointers handed out earlier stay
        // valid when the vector grows.
        clients.push_back(std::make_unique<KvtSockCli>());
        // A result of 0 does not mean connected yet; tests still pump until `IsConnected`. An
        // ASSERT cannot stand here because it returns void.
        EXPECT_EQ(clients.back()->ConnectIp(kSvrLoopback, server.ListenPort(), 0), 0);
        return clients.back().get();
    }

    // Declared ahead of the server and clients, so both clock objects are built first and
    // destroyed last.
    qm::FakeClock clock;
    qm::ScopedClock scopedClock{clock};
    // Two places only, so the second accepted connection already fills the server.
    KvtSockSvr server{2};
    std::vector<std::unique_ptr<KvtSockCli>> clients;
    std::vector<std::string> events;
    std::vector<int> accepted;
    std::vector<std::pair<int, uint16_t>> received;
};

TEST_F(SockSvrTest, FullServerStopsListeningAndListensAgainOnItsPort)
{
    ASSERT_EQ(server.Listen(kSvrLoopback, 0, 5, kAcceptNoDelay | kAcceptNonBlocking), 0);
    const uint16_t port = server.ListenPort();
    ASSERT_NE(port, 0);
    KvtSockCli* first = AddClient();
    KvtSockCli* second = AddClient();
    ASSERT_TRUE(PumpUntil(
        [&] { return first->IsConnected() && second->IsConnected() && server.ClientCount() == 2; }));
    // The exact list shows one opening and one closing: the listener closed by itself when the
    // list reached two, with no call from the test.
    EXPECT_EQ(events, (std::vector<std::string>{"listen", "listen closed"}));
    EXPECT_EQ(server.State(), kSvrStateClosed);

    KvtSockCli* third = AddClient();
    ASSERT_TRUE(PumpUntil([&] { return third->IsClosed(); })); // refused by the system

    // One departure takes the count from 2 to 1, and polling alone must then reopen the listener.
    first->Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return server.ClientCount() == 1 && server.State() == kSvrStateListening; }));
    // The first `Listen` asked for port 0; listening again must reuse the port that was chosen
    // then, not draw a new one.
    EXPECT_EQ(server.ListenPort(), port);
    EXPECT_EQ(events.back(), "listen");

    // The same client object that was refused before connects again, now into the free place.
    ASSERT_EQ(third->ConnectIp(kSvrLoopback, port, 0), 0);
    ASSERT_TRUE(PumpUntil([&] { return third->IsConnected() && server.ClientCount() == 2; }));
}

TEST_F(SockSvrTest, OwnerClosedListenerStaysClosed)
{
    ASSERT_EQ(server.Listen(kSvrLoopback, 0, 5, kAcceptNonBlocking), 0);
    ASSERT_EQ(server.CloseListener(), 0);
    // The list has room in each of these polls, so room alone must not reopen a listener that its
    // owner closed.
    for (int i = 0; i < 3; ++i)
        server.Poll();
    EXPECT_EQ(server.State(), kSvrStateClosed);
    EXPECT_EQ(events, (std::vector<std::string>{"listen", "listen closed"}));
}

TEST_F(SockSvrTest, SettingsAndClosuresReachEachConnectionAndMessagesAreRouted)
{
    // Settings go in before `Listen`, so that both connections start with them.
    server.SetFrameEncoding(kFrameText);
    server.SetHeartbeat(false, 30);
    server.SetLoginTimeout(true, 20);
    server.SetHeartbeatTimeout(true, 90);
    server.SetSockRecvBuf(65536);
    server.SetRecvBufferSize(32768);
    ASSERT_EQ(server.Listen(kSvrLoopback, 0, 5, kAcceptNonBlocking), 0);
    KvtSockCli* a = AddClient();
    KvtSockCli* b = AddClient();
    // The test's own clients must use the server's text encoding, or the two ends would not
    // understand each other's frames.
    a->SetFrameEncoding(kFrameText);
    b->SetFrameEncoding(kFrameText);
    std::vector<std::string> atB;
    // The payload is taken by its length and not as a terminated string; id 4105 with the two
    // bytes "ok" becomes "4105:ok".
    b->Events().OnMsgReceived = [&](int, uint16_t id, uint8_t type, const uint8_t* payload, uint16_t length) {
        atB.push_back(std::to_string(id) + ":" + std::string(reinterpret_cast<const char*>(payload), length));
    };
    // Both ends are awaited, since a client can be connected before the server has accepted it.
    ASSERT_TRUE(PumpUntil([&] {
        return a->IsConnected() && b->IsConnected() && server.ClientCount() == 2 &&
               server.ClientAt(0)->IsConnected() && server.ClientAt(1)->IsConnected();
    }));
    ASSERT_EQ(accepted.size(), 2u);
    EXPECT_EQ(server.FindClient(accepted[1]), server.ClientAt(1));
    // `a` connected first, so it must be at index 0; its local port is the peer port seen from the
    // server's side.
    EXPECT_EQ(server.ClientAt(0)->PeerPort(), a->LocalPort());
    // Fields not set below are expected at their defaults, so a setter that changed a neighbouring
    // field would break the equality.
    TSockSettings handedOn;
    handedOn.frameEncoding = kFrameText;
    handedOn.heartbeatSendOn = false;
    handedOn.loginTimeoutOn = true;
    handedOn.loginTimeout = 20;
    handedOn.heartbeatTimeout = 90;
    handedOn.sockRecvBuf = 65536;
    handedOn.recvBufferSize = 32768;
    EXPECT_EQ(server.ClientAt(1)->Settings(), handedOn);

    // The client that connected second gets the reply addressed to its socket.
    ASSERT_EQ(b->SendMsg(4104, 0, "login", 5), 0);
    ASSERT_TRUE(PumpUntil([&] { return received.size() == 1; }));
    // The sender is named by the server's socket for the connection, which is not the number `b`
    // has for its own end.
    EXPECT_EQ(received[0], std::make_pair(accepted[1], uint16_t{4104}));
    ASSERT_EQ(server.SendMsgTo(accepted[1], 4105, 0, "ok", 2), 0);
    ASSERT_TRUE(PumpUntil([&] { return atB.size() == 1; }));
    EXPECT_EQ(atB[0], "4105:ok");

    // No socket has a negative number, so each call must report an unknown client instead of
    // reaching a connection.
    EXPECT_EQ(server.SendMsgTo(-7, 1, 0, nullptr, 0), -1);
    EXPECT_EQ(server.SendRawTo(-7, "x", 1), -1);
    EXPECT_EQ(server.DisconnectClient(-7), -1);
    EXPECT_FALSE(server.IsClientSendBusy(-7));
}

TEST_F(SockSvrTest, SeventyConnectionsArePolledInGroups)
{
    // A separate server, because the fixture's one closes its listener at two connections.
    KvtSockSvr big(70);
    int connected = 0;
    big.ClientEvents().OnConnected = [&](int) { ++connected; };
    // All 70 connects are started before the first poll accepts any, so the backlog has to hold
    // them all; 128 does.
    ASSERT_EQ(big.Listen(kSvrLoopback, 0, 128, kAcceptNonBlocking), 0);
    std::vector<std::unique_ptr<KvtSockCli>> many;
    int heard = 0;
    for (int i = 0; i < 70; ++i) {
        many.push_back(std::make_unique<KvtSockCli>());
        many.back()->Events().OnMsgReceived = [&](int, uint16_t, uint8_t, const uint8_t*, uint16_t) {
            ++heard;
        };
        ASSERT_EQ(many.back()->ConnectIp(kSvrLoopback, big.ListenPort(), 0), 0);
    }
    ASSERT_TRUE(qm::testsupport::PollUntil([&] { return connected == 70; }, [&] { PollAll(big, many); }, 10));
    EXPECT_EQ(big.State(), kSvrStateClosed); // full
    // One message without payload goes to each connection. `heard` is shared by all the clients,
    // so it reaches 70 only if sending and receiving work across the whole list.
    for (int i = 0; i < big.ClientCount(); ++i)
        EXPECT_EQ(big.SendMsgTo(big.ClientAt(i)->Socket(), 9, 1, nullptr, 0), 0);
    EXPECT_TRUE(qm::testsupport::PollUntil([&] { return heard == 70; }, [&] { PollAll(big, many); }, 10));
}

TEST_F(SockSvrTest, ClosedConnectionsLeaveTheListInThePollAfterTheirClose)
{
    ASSERT_EQ(server.Listen(kSvrLoopback, 0, 5, kAcceptNonBlocking), 0);
    KvtSockCli* a = AddClient();
    ASSERT_TRUE(PumpUntil([&] { return a->IsConnected() && server.ClientCount() == 1; }));
    // The number is kept now because the connection object is gone once the list drops it.
    int sock = server.ClientAt(0)->Socket();
    a->Close();
    ASSERT_TRUE(PumpUntil([&] { return server.ClientCount() == 0; }));
    // The lookup by socket must forget the connection together with the list, or it would return a
    // dangling pointer.
    EXPECT_EQ(server.FindClient(sock), nullptr);
}

} // namespace
