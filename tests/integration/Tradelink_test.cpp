// The trade link against the loopback broker: the session messages over TLS
// and, when allowed, plain TCP; heartbeats; reconnects after a drop; and bad
// frames in both directions.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/Clock.h"
#include "core/Commonio.h"
#include "core/Kvtsocksvr.h"
#include "core/Kvtsslsock.h"
#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "links/Clicall.h"
#include "links/Tcclink.h"
#include "session/Cryptoutils.h"
#include "session/Loginkey.h"
#include "sim/Simserver.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Recordingio.h"
#include "tests/support/Testpki.h"

namespace {

// Room for a loaded two-core machine running the sanitizer build.
constexpr int kTradelinkWaitSeconds = 30;

using qm::sim::SimData;
using qm::sim::SimTradeServer;

// The user has no open_account line, so a login alone opens nothing and the account must be asked
// for. The three rights words are the ones the login result is checked against, and of the two
// addresses under 83 the test expects the second, port 18084.
constexpr const char* kTradelinkSimData = R"(
[server]
system_id = SYSINT
[addresses]
83 = 127.0.0.1:18083, 127.0.0.1:18084
[user USER01]
password = secret01
rights = 0x18600000, 0, 0x04000000
accounts = ACC1
[account ACC1]
name = Integration Account
)";

// Collects what the link reports through its session hooks, in order of arrival, so a test can
// wait on a list's size and then check the entries.
struct SessionRecorder {
    std::vector<TUserLoginResult> logins;
    std::vector<TAccAccessResult> accesses;
    std::vector<std::pair<int32_t, std::string>> logouts;
    std::vector<std::pair<int32_t, std::string>> releases;
    struct Address {
        int16_t code;
        std::string host;
        uint16_t port;
        int32_t returnCode;
    };
    std::vector<Address> addresses;
    std::string sessionPassword;
    std::string loginKey;
    // Counts calls rather than setting a flag, so a second wipe for one login would be noticed.
    int wipes = 0;

    // The hooks hold a pointer to this recorder, so it must stay where it is while the link is
    // polled. Texts are copied into strings at once and must not be null.
    void Attach(TTccLink& link)
    {
        TTccSessionHooks& hooks = link.Session();
        hooks.wipeSessionPassword = [this] { ++wipes; };
        hooks.storeSessionSecrets = [this](const char* password, const char* key) {
            sessionPassword = password;
            loginKey = key;
        };
        hooks.onUserLoginResult = [this](TUserLoginResult& result) { logins.push_back(result); };
        hooks.onAccAccessResult = [this](const TAccAccessResult& result) { accesses.push_back(result); };
        hooks.onUserLogoutResult = [this](int32_t code, const char* text) {
            logouts.emplace_back(code, text);
        };
        hooks.onAccReleaseResult = [this](int32_t code, const char* text) {
            releases.emplace_back(code, text);
        };
        hooks.onLinkAddresses = [this](int16_t code, const char* host, uint16_t port, int32_t rc,
                                       const char*) {
            addresses.push_back({code, host, port, rc});
        };
    }
};

class TradeLinkTest : public qm::testsupport::ProgramStateTest {
  protected:
    // Builds the server and the link but starts neither, since each test chooses TLS or plain. The
    // broker CA file is set before any connection so that the server's certificate can be
    // verified.
    void SetUp() override
    {
        cert_ = pki_.IssueLoopbackServer();
        SetBrokerCaFile(pki_.CaFile().c_str());
        SimData data;
        ASSERT_EQ(qm::sim::ParseSimData(kTradelinkSimData, data), "");
        server_ = std::make_unique<SimTradeServer>(data);
        link_ = std::make_unique<TTccLink>();
        link_->SetReplyHostList(&replyHosts_);
        recorder_.Attach(*link_);
    }
    // The CA path is a global setting and names a file of this test's own pki_, so it must not
    // carry over into the next test.
    void TearDown() override { SetBrokerCaFile(""); }

    // The certificate files are handed over in both modes; options.tls alone decides how the
    // server talks.
    void StartServer(bool tls)
    {
        qm::sim::SimServerOptions options;
        options.tls = tls;
        options.certFile = cert_.certFile;
        options.keyFile = cert_.keyFile;
        ASSERT_EQ(server_->Start(options), "");
    }

    // Link and broker share one thread, so neither moves on unless a test polls. The link goes
    // first: what the broker answers in a round is read by the link in the next one at the
    // earliest.
    void Poll()
    {
        link_->Poll();
        server_->Poll();
    }

    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done, [this] { Poll(); }, kTradelinkWaitSeconds);
    }

    // Waits for any event, not just for success, so a failed connection returns false at once
    // instead of using up the whole wait.
    bool Connect(bool tls)
    {
        link_->EnableSsl(tls);
        link_->LinkEvent = kLinkEventNone;
        if (link_->ConnectIp(TextToIp("127.0.0.1"), server_->Port(), 0) != 0)
            return false;
        return PollUntil([this] { return link_->LinkEvent != kLinkEventNone; }) &&
               link_->LinkEvent == kLinkEventConnected;
    }

    int32_t SendLogin(const char* user, const char* password) { return SendLogin(*link_, user, password); }

    // Takes the link as an argument because two tests log in on links other than link_: a second
    // client and the program's global one.
    static int32_t SendLogin(TTccLink& link, const char* user, const char* password)
    {
        // Used for the key and for request.time alike, since the key is built from this very
        // second.
        const int32_t now = static_cast<int32_t>(qm::NowSeconds());
        char key[101] = {};
        EXPECT_EQ(LoginKey(user, now, key, sizeof(key)), 0);
        TUserLoginRequest request{};
        std::snprintf(request.userId, sizeof(request.userId), "%s", user);
        request.appId = 3;
        request.version = 1.0;
        request.release = 8.8;
        request.build = 6.0;
        request.language = 0;
        // strncpy fills the rest of the field with zeros: \"secret01\" gives 8 characters and 8
        // zeros. The lambda keeps only the pointer, so the password text must live until the login
        // is sent.
        request.readPassword = [password](char(&field)[16]) { std::strncpy(field, password, sizeof(field)); };
        request.terminalInfo = "VER:8.80.6";
        request.macAddress = "AA-BB-CC-DD-EE-FF";
        request.publicIp = "203.0.113.7";
        request.localIp = "192.168.1.5";
        request.time = now;
        request.loginKey = key;
        request.deviceId = "DEVICE-1";
        return link.SendUserLogin(request);
    }

    // Returns true only for an accepted login. The event is cleared first so that an acceptance
    // left from an earlier login cannot pass for this one.
    bool LogIn()
    {
        link_->LinkEvent = kLinkEventNone;
        return SendLogin("USER01", "secret01") == 0 &&
               PollUntil([this] { return link_->LinkEvent == kLinkEventLoginAccepted; });
    }

    // Searches from the newest entry back and gives nullptr if no message has that id. The pointer
    // leads into the broker's own log, so use it before polling again or clearing the log.
    const qm::sim::SimReceived* LastReceived(uint16_t id) const
    {
        const auto& received = server_->Logic().Received();
        for (auto it = received.rbegin(); it != received.rend(); ++it) {
            if (it->id == id)
                return &*it;
        }
        return nullptr;
    }

    qm::testsupport::TestPki pki_;
    qm::testsupport::TestCert cert_;
    std::unique_ptr<SimTradeServer> server_;
    std::unique_ptr<TTccLink> link_;
    TServerHostList replyHosts_;
    SessionRecorder recorder_;
};

TEST_F(TradeLinkTest, WholeSessionOverTls)
{
    StartServer(true);
    ASSERT_TRUE(Connect(true));
    ASSERT_TRUE(LogIn());

    // The login request as the server saw it: exact widths, the password
    // in its 16-byte field, both addresses in the terminal description.
    const qm::sim::SimReceived* login = LastReceived(kMsgUserLogin);
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->refusal, "");
    TMsgData body(static_cast<const void*>(login->body.data()), static_cast<uint32_t>(login->body.size()));
    char password[16] = {};
    // Reads tag 31 only if it is exactly 16 bytes wide, so a password sent at its own length of 8
    // would fail here.
    EXPECT_EQ(body.GetBinaryExact(31, password, sizeof(password)), 0);
    EXPECT_EQ(std::string(password, 8), "secret01");
    char description[200] = {};
    // The buffer starts as zeros and the read leaves its last byte alone, so the text is
    // terminated whatever its length.
    EXPECT_EQ(body.GetBytes(tag::TerminalDescription, description, sizeof(description) - 1), 0);
    EXPECT_STREQ(description, "VER:8.80.6,MAC:AA-BB-CC-DD-EE-FF,IP:[203.0.113.7]192.168.1.5");

    ASSERT_EQ(recorder_.logins.size(), 1u);
    const TUserLoginResult& result = recorder_.logins[0];
    EXPECT_EQ(result.returnCode, 0);
    EXPECT_STREQ(result.userId, "USER01");
    EXPECT_STREQ(result.systemId, "SYSINT");
    EXPECT_EQ(result.rightsCount, 3);
    EXPECT_EQ(result.rights[0], 0x18600000u);
    EXPECT_EQ(result.rights[2], 0x04000000u);
    EXPECT_TRUE(result.proofPresent);
    // Works the proof out again from the system, user and login time in the same answer, so the
    // proof must belong to exactly these values.
    EXPECT_TRUE(CheckReplyProof(result.systemId, result.userId, result.serverLoginTime, result.proof));
    EXPECT_EQ(recorder_.wipes, 1);
    EXPECT_FALSE(recorder_.sessionPassword.empty());
    EXPECT_EQ(recorder_.loginKey, "KEY-USER01");
    EXPECT_TRUE(recorder_.accesses.empty()); // no account comes with this login

    // Server addresses: a configured kind and one the server leaves default.
    ASSERT_EQ(link_->SendServerAddressReq(kLinkCodePrice), 0);
    // Sent without waiting for the first reply; the checks below therefore also hold the replies
    // to the order of the requests.
    ASSERT_EQ(link_->SendServerAddressReq(kLinkCodeChart), 0);
    ASSERT_TRUE(PollUntil([this] { return recorder_.addresses.size() == 2; }));
    EXPECT_EQ(recorder_.addresses[0].code, kLinkCodePrice);
    EXPECT_EQ(recorder_.addresses[0].host, "127.0.0.1");
    EXPECT_EQ(recorder_.addresses[0].port, 18084);
    EXPECT_EQ(recorder_.addresses[1].code, kLinkCodeChart);
    EXPECT_EQ(recorder_.addresses[1].host, "");
    EXPECT_EQ(recorder_.addresses[1].port, 0);
    // The list holds the newest reply only. Had the replies been added up, the entries for the
    // price address would still be in it.
    ASSERT_EQ(replyHosts_.size(), 1u); // the last reply: one empty entry

    ASSERT_EQ(link_->SendAccAccess("ACC1", 0, 0), 0);
    // An account the user does not have: the refusal must come back through the same hook as a
    // success, with a code other than 0.
    ASSERT_EQ(link_->SendAccAccess("NOPE", 0, 0), 0);
    ASSERT_TRUE(PollUntil([this] { return recorder_.accesses.size() == 2; }));
    EXPECT_STREQ(recorder_.accesses[0].account, "ACC1");
    EXPECT_EQ(recorder_.accesses[0].returnCode, 0);
    EXPECT_EQ(recorder_.accesses[0].orderCount, 200);
    EXPECT_NE(recorder_.accesses[1].returnCode, 0);

    ASSERT_EQ(link_->SendAccRelease(), 0);
    ASSERT_TRUE(PollUntil([this] { return recorder_.releases.size() == 1; }));
    EXPECT_EQ(recorder_.releases[0].first, 0);

    ASSERT_EQ(link_->SendUserLogout(), 0);
    // The link signals the logout by its event and by the hook, and both are checked.
    ASSERT_TRUE(PollUntil([this] { return link_->LinkEvent == kLinkEventLoggedOut; }));
    ASSERT_EQ(recorder_.logouts.size(), 1u);
    EXPECT_EQ(recorder_.logouts[0].first, 0);
}

TEST_F(TradeLinkTest, PlainLinkCarriesThePasswordOnlyWhenAllowed)
{
    StartServer(false);
    ASSERT_TRUE(Connect(false));
    // The link itself turns the login down, before anything is sent.
    EXPECT_EQ(SendLogin("USER01", "secret01"), kTccPasswordNeedsTls);
    // Nothing signals that a message was not sent, so the test gives one time to arrive and then
    // looks at the broker's log.
    for (int i = 0; i < 50; ++i)
        Poll();
    EXPECT_EQ(LastReceived(kMsgUserLogin), nullptr);

    // Takes effect on the open connection; the same link then logs in without connecting again.
    link_->AllowUnencryptedPassword(true);
    EXPECT_TRUE(LogIn());
}

TEST_F(TradeLinkTest, WrongPasswordIsRefusedAndStoresNothing)
{
    StartServer(true);
    ASSERT_TRUE(Connect(true));
    ASSERT_EQ(SendLogin("USER01", "wrong"), 0);
    ASSERT_TRUE(PollUntil([this] { return link_->LinkEvent == kLinkEventLoginRefused; }));
    ASSERT_EQ(recorder_.logins.size(), 1u);
    EXPECT_EQ(recorder_.logins[0].returnCode, qm::sim::kSimBadUser);
    EXPECT_TRUE(recorder_.sessionPassword.empty());
    // The wipe belongs to the login answer, whatever it says: one here after a refusal, one in the
    // TLS test after a success. Only the storing of secrets depends on the result.
    EXPECT_EQ(recorder_.wipes, 1);
}

TEST_F(TradeLinkTest, HeartbeatsKeepAnIdleSessionUp)
{
    // Installed before the server starts and the link connects, so that all their timers are
    // measured on this clock and move only when the test moves it.
    qm::FakeClock clock(1767225600);
    qm::ScopedClock scoped(clock);
    StartServer(true);
    int heartbeatsSent = 0;
    link_->Events().OnMsgSent = [&](int, uint16_t, uint8_t type, const uint8_t*, int32_t) {
        // Adds 1 for a heartbeat and 0 for any other message.
        heartbeatsSent += type == kHeartbeatMsgType;
    };
    ASSERT_TRUE(Connect(true));
    ASSERT_TRUE(LogIn());
    // Heartbeats sent while connecting and logging in are taken off the count below.
    const int afterLogin = heartbeatsSent;

    // Three silent half-minutes: each side sends its heartbeat, and neither
    // drops the other at the 60 s silence limit.
    for (int round = 0; round < 3; ++round) {
        // 31 seconds is just over the half-minute after which a heartbeat is due. Three rounds
        // make 93 seconds, well past the 60-second limit, so a side that heard nothing would have
        // dropped the other.
        clock.AdvanceSeconds(31);
        for (int i = 0; i < 100; ++i) {
            Poll();
            // The clock is a fake but the sockets are real: the pauses give each round at least 20
            // ms for the heartbeats to cross.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    EXPECT_GE(heartbeatsSent - afterLogin, 3);
    EXPECT_TRUE(link_->IsConnected());
    EXPECT_EQ(server_->ClientCount(), 1);
    // The event is still the one from the login, so no close or reconnect happened on the way.
    EXPECT_EQ(link_->LinkEvent, kLinkEventLoginAccepted);
}

TEST_F(TradeLinkTest, ReconnectsAfterTheServerDropsTheConnection)
{
    qm::FakeClock clock(1767225600);
    qm::ScopedClock scoped(clock);
    StartServer(true);
    link_->SetAutoReconnect(true);
    ASSERT_TRUE(Connect(true));
    ASSERT_TRUE(LogIn());

    server_->DropConnections();
    ASSERT_TRUE(PollUntil([this] { return link_->LinkEvent == kLinkEventClosed; }));
    // The closed event may come before the link has finished closing. The clock is moved only once
    // it has, so that the reconnect timer is already waiting.
    ASSERT_TRUE(PollUntil([this] { return link_->IsClosed(); }));
    clock.AdvanceSeconds(6); // the reconnect timer
    ASSERT_TRUE(PollUntil([this] { return link_->LinkEvent == kLinkEventConnected; }));
    // The reconnect restores the connection but not the session, so the user has to log in again.
    EXPECT_TRUE(LogIn());
}

// Sessions are kept per connection: one that goes before it read its login
// answer leaves nothing behind for the next connection (which may be given
// the same socket number), while a second one logs in beside it.
TEST_F(TradeLinkTest, SimulatorForgetsAConnectionDroppedMidLogin)
{
    StartServer(true);
    ASSERT_TRUE(Connect(true));
    // Has no recorder attached, so whatever the recorder holds at the end came from link_.
    TTccLink second;
    second.EnableSsl(true);
    ASSERT_EQ(second.ConnectIp(TextToIp("127.0.0.1"), server_->Port(), 0), 0);
    // Needed from here on: plain PollUntil leaves the second link unpolled.
    const auto pollBoth = [&] {
        Poll();
        second.Poll();
    };
    ASSERT_TRUE(qm::testsupport::PollUntil([&] { return second.LinkEvent == kLinkEventConnected; }, pollBoth,
                                           kTradelinkWaitSeconds));

    ASSERT_EQ(SendLogin("USER01", "secret01"), 0);
    // Ends as soon as the broker has the login. The link polls before the broker in each round, so
    // its answer is still unread when Close is called.
    ASSERT_TRUE(PollUntil([this] { return LastReceived(kMsgUserLogin) != nullptr; }));
    link_->Close(); // gone before the answer was read
    // One client left means the broker has noticed the close and only the second link remains.
    ASSERT_TRUE(qm::testsupport::PollUntil([&] { return server_->ClientCount() == 1; }, pollBoth,
                                           kTradelinkWaitSeconds));

    ASSERT_EQ(SendLogin(second, "USER01", "secret01"), 0);
    ASSERT_TRUE(qm::testsupport::PollUntil([&] { return second.LinkEvent == kLinkEventLoginAccepted; },
                                           pollBoth, kTradelinkWaitSeconds));

    link_->LinkEvent = kLinkEventNone;
    ASSERT_TRUE(Connect(true));
    // Sent without a login on purpose. If the new connection had inherited the dropped one's
    // session, the account would open; kSimNotLoggedIn shows that it starts from nothing.
    ASSERT_EQ(link_->SendAccAccess("ACC1", 0, 0), 0);
    ASSERT_TRUE(qm::testsupport::PollUntil([&] { return !recorder_.accesses.empty(); }, pollBoth,
                                           kTradelinkWaitSeconds));
    EXPECT_EQ(recorder_.accesses[0].returnCode, qm::sim::kSimNotLoggedIn);
}

TEST_F(TradeLinkTest, SimulatorRefusesBadFramesAndKeepsServing)
{
    StartServer(false);
    KvtSockCli raw;
    // Framing off, so the bytes go out just as given. The second client below keeps its framing
    // and sends whole messages with bad contents.
    raw.SetFramed(0);
    ASSERT_EQ(raw.ConnectIp(TextToIp("127.0.0.1"), server_->Port(), 0), 0);
    ASSERT_TRUE(PollUntil([&] {
        raw.Poll();
        return raw.IsConnected();
    }));
    // Bodies that decode to nothing useful, then bytes that are no frame.
    KvtSockCli framed;
    ASSERT_EQ(framed.ConnectIp(TextToIp("127.0.0.1"), server_->Port(), 0), 0);
    ASSERT_TRUE(PollUntil([&] {
        framed.Poll();
        return framed.IsConnected();
    }));
    // A field is a two-byte tag, a two-byte length, low byte first, and then the data. Here 30, 0
    // is the tag and 16, 0 the length, but only two bytes follow.
    const uint8_t truncated[] = {30, 0, 16, 0, 'U', 'S'}; // tag 30 claims 16 bytes
    // The length is honest this time; it is the width that is wrong for this field.
    const uint8_t wrongWidth[] = {30, 0, 2, 0, 'U', 'S'}; // user id of 2 bytes
    // Three bytes, too short even for one field's four-byte tag and length.
    const uint8_t noCode[] = {1, 2, 3};
    EXPECT_EQ(framed.SendMsg(kMsgUserLogin, 0, truncated, sizeof(truncated)), 0);
    EXPECT_EQ(framed.SendMsg(kMsgUserLogin, 0, wrongWidth, sizeof(wrongWidth)), 0);
    EXPECT_EQ(framed.SendMsg(kMsgServerAddress, 0, noCode, sizeof(noCode)), 0);
    // The id is a known one but the message class is 9, and there is no body.
    EXPECT_EQ(framed.SendMsg(kMsgUserLogin, 9, nullptr, 0), 0);
    EXPECT_EQ(framed.SendMsg(4242, 0, noCode, sizeof(noCode)), 0);
    const uint8_t garbage[] = "\x01\x00\x09\x00not a frame at all \xff\xff\xff";
    // sizeof counts the literal's closing zero too, so that byte is sent as well.
    EXPECT_EQ(raw.SendRaw(garbage, sizeof(garbage)), 0);
    ASSERT_TRUE(PollUntil([&] {
        raw.Poll();
        framed.Poll();
        // Five is the number of framed messages sent above. The comparison is open upwards because
        // it does not depend on whether the raw bytes are logged too.
        return server_->Logic().Received().size() >= 5;
    }));
    // Each logged message must carry a reason for its refusal; an empty one would mean that the
    // broker took it as good.
    for (const auto& received : server_->Logic().Received())
        EXPECT_NE(received.refusal, "") << received.id;

    link_->AllowUnencryptedPassword(true);
    // The proof that the broker still serves: an ordinary client connects and logs in after all of
    // this.
    ASSERT_TRUE(Connect(false));
    EXPECT_TRUE(LogIn());
}

// A peer of our own that answers the login with whatever a test gives it.
class BadServer {
  public:
    // Listens on port 0, so the system picks a free port and Port() tells which. The handler
    // ignores what was received and sends the whole replies list, in order, for each message.
    BadServer() : server_(4)
    {
        server_.ClientEvents().OnMsgReceived = [this](int sock, uint16_t, uint8_t, const uint8_t*, uint16_t) {
            for (const auto& [id, msgClass, body] : replies)
                EXPECT_EQ(
                    server_.SendMsgTo(sock, id, msgClass, body.data(), static_cast<int32_t>(body.size())), 0);
        };
        EXPECT_EQ(server_.ListenOn("127.0.0.1", 0, 5, kAcceptNonBlocking), 0);
    }
    void Poll() { server_.Poll(); }
    uint16_t Port() const { return server_.ListenPort(); }

    // Id, message class and body of each answer. Fill it before the client sends its login,
    // because the handler reads it when a message arrives.
    std::vector<std::tuple<uint16_t, uint8_t, std::vector<uint8_t>>> replies;

  private:
    KvtSockSvr server_;
};

TEST_F(TradeLinkTest, LinkTakesBadRepliesWithoutHarm)
{
    BadServer bad;
    const std::vector<uint8_t> tooLongText = [] {
        // 0xE8, 0x03 is 0x03E8 with the low byte first, which is 1000. The body is cut to 604
        // bytes: 4 for tag and length and 600 of text.
        std::vector<uint8_t> body = {42, 0, 0xE8, 0x03}; // tag 42, 1000 bytes ...
        body.resize(4 + 600, 'x');                       // ... of which 600 arrive
        return body;
    }();
    // Tag 63 with two bytes, 0xFFFF or 65535, as the number of entries, then tag 32 with a
    // four-byte zero as the code. No entry follows.
    const std::vector<uint8_t> hugeCount = {63, 0, 2, 0, 0xFF, 0xFF, 32, 0, 4, 0, 0, 0, 0, 0};
    // In a login answer tag 63 is one byte wide and counts the rights words: 100 announced and
    // none sent.
    const std::vector<uint8_t> manyRights = {63, 0, 1, 0, 100, 32, 0, 4, 0, 0, 0, 0, 0};
    // All six go out in answer to the one login. The two bad logins come first, so that the later
    // replies also show the link still reading after them.
    bad.replies = {
        {kMsgUserLogin, kMsgClassReply, tooLongText},
        {kMsgUserLogin, kMsgClassReply, manyRights},
        {kMsgServerAddress, kMsgClassReply, hugeCount},
        {kMsgAccAccess, kMsgClassReply, {1, 2, 3}},
        {kMsgUserLogin, 7, {}},
        {9999, kMsgClassReply, {0, 0, 0, 0}},
    };
    link_->AllowUnencryptedPassword(true);
    link_->EnableSsl(false);
    ASSERT_EQ(link_->ConnectIp(TextToIp("127.0.0.1"), bad.Port(), 0), 0);
    auto pollBoth = [&] {
        link_->Poll();
        bad.Poll();
    };
    ASSERT_TRUE(
        qm::testsupport::PollUntil([this] { return link_->IsConnected(); }, pollBoth, kTradelinkWaitSeconds));
    ASSERT_EQ(SendLogin("USER01", "secret01"), 0);
    ASSERT_TRUE(qm::testsupport::PollUntil([this] { return !recorder_.addresses.empty(); }, pollBoth,
                                           kTradelinkWaitSeconds));

    // Two, although three replies carry the login id: the one with message class 7 is not taken as
    // a login answer.
    ASSERT_EQ(recorder_.logins.size(), 2u);
    EXPECT_EQ(recorder_.logins[0].returnCode, 0);  // a missing code reads as 0 ...
    EXPECT_EQ(recorder_.logins[1].rightsCount, 8); // ... and 100 rights words are cut to 8
    ASSERT_EQ(recorder_.addresses.size(), 1u);
    EXPECT_EQ(replyHosts_.size(), 1u); // 65535 announced, none carried: one default entry
    ASSERT_EQ(recorder_.accesses.size(), 1u);
    // The three-byte body holds no readable field, and the hook is still called, with an empty
    // account.
    EXPECT_STREQ(recorder_.accesses[0].account, "");
    // None of the replies may cost the connection: bad contents are not treated as a broken link.
    EXPECT_TRUE(link_->IsConnected());
}

TEST_F(TradeLinkTest, ExceptionInTheTradeLinkIsFatal)
{
    // Done here and again at the end, because this test raises the program's global fatal error,
    // which must neither be left from before nor stay for the next test.
    qm::testing::ResetCommonio();
    std::vector<std::string> boxes;
    qm::test::RecordingIo io{boxes, qm::test::RecordingIo::kBoxes, qm::test::RecordingIo::Caption::Kept};
    qm::SeamToken commonioToken = qm::CommonioHost.Install(io);
    BadServer bad;
    bad.replies = {{kMsgUserLogin, kMsgClassReply, {}}};
    // Sets up the global TccLink that CliPoll drives. This test uses it instead of link_ because
    // the handling of the exception belongs to CliPoll.
    CliCallInit();
    // Runs inside CliPoll, when the empty login answer is read, so the exception passes up through
    // the link's own polling code.
    TccLink->Session().onUserLoginResult = [](TUserLoginResult&) {
        throw VQException("reply handler failed");
    };
    TccLink->AllowUnencryptedPassword(true);
    ASSERT_EQ(TccLink->ConnectIp(TextToIp("127.0.0.1"), bad.Port(), 0), 0);
    auto poll = [&] {
        CliPoll();
        bad.Poll();
    };
    ASSERT_TRUE(qm::testsupport::PollUntil([] { return TccLink->LinkEvent == kLinkEventConnected; }, poll,
                                           kTradelinkWaitSeconds));
    EXPECT_EQ(SendLogin(*TccLink, "USER01", "secret01"), 0);
    EXPECT_TRUE(qm::testsupport::PollUntil([] { return IsFatalErrorSet(); }, poll, kTradelinkWaitSeconds));
    // Exactly one box, with the text of the poll and not the exception's own \"reply handler
    // failed\".
    EXPECT_EQ(boxes, std::vector<std::string>{"CliPollExc: CliPoll Exception: Tcc Link Poll Exception!"});
    // The global link goes while the recording io is still installed. The token is released next,
    // before io and boxes, which are locals here, come to their end.
    CliCallFree();
    commonioToken.Release();
    qm::testing::ResetCommonio();
}

} // namespace
