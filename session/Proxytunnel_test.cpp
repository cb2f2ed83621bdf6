/*
 * Tests the tunnel at two levels. The first fixture swaps the library for a table of recording
 * functions and compares the order and arguments of the calls. The second uses the real tunnel
 * between a loopback client and server with a fake proxy in between, all polled from the test's
 * own loop. Both share a teardown that returns the global settings, handles and library table to
 * their initial state.
 */
#include "session/Proxytunnel.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Clock.h"
#include "core/Httport.h"
#include "core/Kvtsocksvr.h"
#include "platform/tunnel/Httunnel.h"
#include "session/Loginsettings.h"
#include "tests/support/Fakeproxy.h"
#include "tests/support/Pollwait.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

void SetTunnelSettings(uint16_t proxyPort, const char* password)
{
    // Starts from default settings, so nothing set by an earlier test remains.
    LoginSettings = TLoginSettings{};
    LoginSettings.useProxyTunnel = true;
    LoginSettings.proxyHost = "127.0.0.1";
    LoginSettings.proxyPort = proxyPort;
    LoginSettings.proxyUserName = "user";
    LoginSettings.proxyPassword = password;
    LoginSettings.proxyUserAgent = "QuelmontTest/1.0";
    LoginSettings.proxyBypassMode = 2;
    LoginSettings.tunnelHost = "";
    LoginSettings.tunnelPort = 80;
}

// A library that records the calls in order and fails the one it is told to.
std::vector<std::string> calls;
// The option id that RecordOption refuses; at 0 none of the ids used here matches.
int32_t failingOption = 0;

int32_t RecordStart()
{
    calls.push_back("start");
    return 0;
}

int32_t RecordStop()
{
    calls.push_back("stop");
    return 0;
}

int32_t RecordOption(int32_t id, const char* const* texts, int32_t count)
{
    std::string call = std::to_string(id) + ":";
    for (int32_t i = 0; i < count; ++i)
        call += std::string(i ? "|" : "") + texts[i];
    calls.push_back(call);
    return id == failingOption ? 9 : 0;
}

int32_t RecordMapping(THttportMapping* mapping)
{
    calls.push_back("map " + std::to_string(mapping->localPort) + " " + mapping->remoteHost + " " +
                    std::to_string(mapping->remotePort) + " " + std::to_string(mapping->option) + " " +
                    std::to_string(mapping->flag));
    // The fixed id lets a test recognise the handle that came back through CreateLinkMapping.
    mapping->mappingId = 5;
    return 0;
}

// Filled by position, so the entries must keep the order of THttportExports.
const THttportExports kRecording = {RecordStart, RecordOption, RecordMapping, nullptr,
                                    nullptr,     RecordStop,   nullptr,       nullptr};

class ProxyTunnelTest : public ::testing::Test {
  protected:
    void TearDown() override
    {
        // Must come first: stopping a started tunnel still calls into the provided table, and
        // RecordStop adds to the list that is cleared further down.
        FreeProxyTunnel();
        HttportProvide(nullptr);
        LoginSettings = TLoginSettings{};
        for (int32_t& handle : TunnelMappingHandles)
            handle = 0;
        calls.clear();
        failingOption = 0;
    }
};

// With no table provided the first option call already gives -1, so the start is not marked as
// done and the handle keeps its 0.
TEST_F(ProxyTunnelTest, WithoutTheLibraryEveryStepFails)
{
    SetTunnelSettings(3128, "secret");
    EXPECT_FALSE(ProxyTunnelInUse());
    EXPECT_EQ(StartTunnel(), -1);
    EXPECT_FALSE(TunnelStarted());
    int32_t handle = 0;
    EXPECT_EQ(CreateLinkMapping(&handle, "trade.example", 8080), -1);
    EXPECT_EQ(handle, 0);
}

TEST_F(ProxyTunnelTest, OptionsAreSetInOrderBeforeTheStart)
{
    HttportProvide(&kRecording);
    ASSERT_EQ(HttportLoad(), 0);
    SetTunnelSettings(3128, "secret");
    LoginSettings.tunnelHost = "tunnel.example";
    LoginSettings.tunnelPort = 443;
    ASSERT_EQ(StartTunnel(), 0);
    EXPECT_TRUE(TunnelStarted());
    int32_t handle = 0;
    ASSERT_EQ(CreateLinkMapping(&handle, "price.example", 8083), 0);
    EXPECT_EQ(handle, 5);
    // Four options, then the start, then the mapping. The mapping line shows the link's port 8083
    // on both the local and the remote side, followed by the bypass mode 2 from the settings and
    // the constant flag 1.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "131075:0", "131074:127.0.0.1|3128", "131073:user|secret|QuelmontTest/1.0",
                         "131072:tunnel.example:443", "start", "map 8083 price.example 8083 2 1"}));
}

TEST_F(ProxyTunnelTest, FirstFailingOptionStopsTheStart)
{
    HttportProvide(&kRecording);
    ASSERT_EQ(HttportLoad(), 0);
    SetTunnelSettings(3128, "secret");
    failingOption = kHttportOptionCredentials;
    EXPECT_EQ(StartTunnel(), 9);
    EXPECT_FALSE(TunnelStarted());
    // Two accepted options and the refused credentials make three; neither the tunnel host nor the
    // start follows.
    EXPECT_EQ(calls.size(), 3u);
}

// The trade link's path with the program's own tunnel: a framed exchange
// with a loopback server through the fake proxy, torn down and built again.
class ProxyTunnelLinkTest : public ProxyTunnelTest {
  protected:
    void SetUp() override
    {
        HttportProvide(qm::tunnel::Exports());
        ASSERT_EQ(HttportLoad(), 0);
        // The server echoes each message with its id raised by one, so a reply shows that both
        // directions work: 3101 comes back as 3102.
        server.ClientEvents().OnMsgReceived = [&](int sock, uint16_t id, uint8_t type, const uint8_t* payload,
                                                  uint16_t length) {
            EXPECT_EQ(server.SendMsgTo(sock, static_cast<uint16_t>(id + 1), type, payload, length), 0);
        };
        // Port 0 lets the system choose a free port, which ListenPort reports afterwards.
        ASSERT_EQ(server.Listen(kLoopback, 0, 5, kAcceptNonBlocking), 0);
        client.Events().OnMsgReceived = [&](int, uint16_t id, uint8_t, const uint8_t* payload,
                                            uint16_t length) {
            replies.push_back(std::to_string(id) + ":" +
                              std::string(reinterpret_cast<const char*>(payload), length));
        };
        client.Events().OnError = [&](int, int32_t code) { errors.push_back(code); };
    }

    // Library, proxy, server and client are all polled in every round, because a message has to
    // pass through each of them before the condition can become true.
    bool PumpUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(done, [&] {
            HttportPoll();
            proxy.Poll();
            server.Poll();
            client.Poll();
        });
    }

    // Start, map the trade link and connect it; true once connected.
    bool ConnectThroughTunnel()
    {
        // Taken by reference from the shared table, so that TunnelLinkClosed later finds the
        // mapping made here.
        int32_t& handle = TunnelMappingHandles[kTunnelTradeLink];
        if (StartTunnel() != 0 || CreateLinkMapping(&handle, "127.0.0.1", server.ListenPort()) != 0)
            return false;
        // Read only after the mapping exists; 0 means no usable port, and then no connection is
        // tried.
        uint16_t port = LinkMappingPort(handle);
        return port != 0 && client.ConnectIp(kLoopback, port, 0) == 0 &&
               PumpUntil([&] { return client.IsConnected(); });
    }

    // Declared before the scoped clock that refers to it, so it is built earlier and destroyed
    // later.
    qm::FakeClock clock;
    qm::ScopedClock scopedClock{clock};
    qm::testsupport::FakeProxy proxy{"user", "secret"};
    KvtSockSvr server{4};
    KvtSockCli client;
    std::vector<std::string> replies;
    std::vector<int32_t> errors;
};

TEST_F(ProxyTunnelLinkTest, FramedMessagesPassTheTunnelAndItIsBuiltAgainAfterAClose)
{
    SetTunnelSettings(proxy.Port(), "secret");
    ASSERT_TRUE(ProxyTunnelInUse());
    ASSERT_TRUE(ConnectThroughTunnel());
    ASSERT_EQ(client.SendMsg(3101, 0, "login", 5), 0);
    ASSERT_TRUE(PumpUntil([&] { return replies.size() == 1; }));
    EXPECT_EQ(replies[0], "3102:login");

    // The trade link closes: its mapping goes and the tunnel stops.
    client.Disconnect();
    // The close is awaited before it is reported, as the tunnel is torn down under the link at
    // that point.
    ASSERT_TRUE(PumpUntil([&] { return client.IsClosed(); }));
    TunnelLinkClosed(kTunnelTradeLink);
    EXPECT_FALSE(TunnelStarted());
    EXPECT_EQ(TunnelMappingHandles[kTunnelTradeLink], 0);

    // Runs the whole start again, which works only if the close left no state behind that blocks a
    // new mapping.
    ASSERT_TRUE(ConnectThroughTunnel());
    ASSERT_EQ(client.SendMsg(3101, 0, "again", 5), 0);
    ASSERT_TRUE(PumpUntil([&] { return replies.size() == 2; }));
    EXPECT_EQ(replies[1], "3102:again");
    // One proxy request for each of the two connections.
    EXPECT_EQ(proxy.Requests().size(), 2u);
}

TEST_F(ProxyTunnelLinkTest, RefusedCredentialsReachTheLinkAsAnError)
{
    SetTunnelSettings(proxy.Port(), "wrong");
    int32_t& handle = TunnelMappingHandles[kTunnelTradeLink];
    // The start succeeds even with a wrong password, since the proxy sees the credentials only
    // when a link connects.
    ASSERT_EQ(StartTunnel(), 0);
    ASSERT_EQ(CreateLinkMapping(&handle, "127.0.0.1", server.ListenPort()), 0);
    ASSERT_EQ(client.ConnectIp(kLoopback, LinkMappingPort(handle), 0), 0);
    // The refusal may be noticed while the link is still closing, so either state ends the wait.
    ASSERT_TRUE(PumpUntil([&] { return client.IsClosed() || client.State() == kSockStateClosing; }));
    EXPECT_EQ(errors, std::vector<int32_t>{-54});
    // 407 is the HTTP status for required proxy authentication, so the cause stays readable behind
    // the link's own error code.
    EXPECT_NE(qm::tunnel::LastError().find("407"), std::string::npos);
}

} // namespace
