/*
 * Runs a master against scripted followers over loopback sockets, and checks logins, relaying,
 * logout and stopping. Nothing moves by itself: Step polls the master and then the followers, and
 * Until repeats it until a condition holds. A test therefore lines up its answers and messages
 * first and polls afterwards. The terminal and the prompts are stubs, through which a test sets
 * the account and the user's answers and reads back the questions asked. The last test checks the
 * number parser alone and needs no sockets.
 */
#include "api/Relaymaster.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "api/Relaytestkit.h"
#include "core/Msgdata.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"

namespace {

using namespace qm::relaytest;

struct Message {
    uint16_t id;
    uint8_t type;
    // Holds its own bytes, so a message can still be read after the receiving callback has
    // returned.
    std::vector<uint8_t> body;
    TMsgData Body() const { return TMsgData(body.data(), static_cast<uint32_t>(body.size())); }
};

// A follower that sends what a test scripts and keeps what the master sent.
class ScriptedFollower {
  public:
    explicit ScriptedFollower(uint16_t port)
    {
        // Without reconnecting, a close by the master stays final, and no second connection of
        // this follower turns up in the user list.
        socket_.SetAutoReconnect(false);
        // Both handlers are in place before ConnectIp, so no event is missed. They capture `this`,
        // so a follower must stay at its address.
        socket_.Events().OnMsgReceived = [this](int, uint16_t id, uint8_t type, const uint8_t* payload,
                                                uint16_t length) {
            received.push_back({id, type, std::vector<uint8_t>(payload, payload + length)});
        };
        socket_.Events().OnClosed = [this](int) { closed = true; };
        (void)socket_.ConnectIp(TextToIp("127.0.0.1"), port, 0);
    }
    bool Connected() const { return socket_.IsConnected(); }
    void Send(uint16_t id, uint8_t type, const TMsgData& body)
    {
        SendBytes(id, type, body.Buffer(), static_cast<int32_t>(body.WritePos()));
    }
    // Takes raw bytes, so a test can also send a body that no writer built. A failed ASSERT in
    // here ends only this function, not the test that called it.
    void SendBytes(uint16_t id, uint8_t type, const void* bytes, int32_t length)
    {
        ASSERT_EQ(socket_.SendMsg(id, type, bytes, length), 0);
    }
    // Only sends the request; a reply shows up in `received` after further polling.
    void LogIn(const std::string& user, const std::string& account)
    {
        TMsgData body;
        ASSERT_EQ(WriteRelayLogin(body, {user, account, "follower.server"}), 0);
        Send(kRelayMsgLogin, kRelayRequest, body);
    }
    // The first match, or null. The pointer is lost when `received` grows or is cleared, so it has
    // to be used before the next poll.
    const Message* Find(uint16_t id, uint8_t type) const
    {
        for (const Message& m : received)
            if (m.id == id && m.type == type)
                return &m;
        return nullptr;
    }
    void Poll() { socket_.Poll(); }

    std::vector<Message> received;
    bool closed = false;

  private:
    KvtSockCli socket_;
};

// Starts a master for each test and owns the followers that connect to it.
class RelayMasterTest : public qm::testsupport::ProgramStateTest {
  protected:
    RelayMasterTest()
    {
        // Tests cannot collide over a fixed port this way; Connect asks the master for the port
        // actually in use.
        master.Settings().port = 0; // the system chooses
        EXPECT_EQ(master.Start(), 0);
    }

    ScriptedFollower& Connect()
    {
        // Held by pointer, so the references handed out stay valid when the vector grows.
        followers.push_back(std::make_unique<ScriptedFollower>(master.ListenPort()));
        ScriptedFollower& f = *followers.back();
        // Read before any polling, so this follower cannot be counted yet. The wait then needs
        // both ends: the follower sees itself connected and the master has listed it.
        const size_t before = master.Users().size();
        EXPECT_TRUE(Until([&] { return f.Connected() && master.Users().size() > before; }));
        return f;
    }
    bool Until(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(done, [this] { Step(); });
    }
    // One round for both sides. The authorization question is asked inside master.Poll, so a
    // test's answers have to be set before this runs.
    void Step()
    {
        master.Poll();
        for (auto& f : followers)
            f->Poll();
    }
    // A follower logged in with the user's Yes.
    ScriptedFollower& Authorized(const std::string& user)
    {
        ScriptedFollower& f = Connect();
        // Queued before Until starts polling, because the question comes up during that polling.
        prompts.answers.push_back(true);
        f.LogIn(user, terminal.account);
        EXPECT_TRUE(Until([&] { return f.Find(kRelayMsgLogin, kRelayReply) != nullptr; }));
        return f;
    }
    // Every push the follower got up to the marker trade sent after them.
    std::vector<TRelayedOrder> PushesUpToMarker(ScriptedFollower& f)
    {
        // The marker is sent last, and TCP keeps the order within a connection, so once it has
        // arrived, anything relayed earlier has too. That lets a test show that nothing was
        // relayed without guessing a waiting time. The follower must be authorized for the
        // terminal's account, or the marker never reaches it.
        master.RelayTrade(terminal.account.c_str(), Order(999999, "00700", 'B', 1, 1));
        std::vector<TRelayedOrder> pushes;
        EXPECT_TRUE(Until([&] {
            for (const Message& m : f.received)
                if (m.id == kRelayMsgTrade && ReadRelayedOrder(m.Body(), false).order.OrderNo == 999999)
                    return true;
            return false;
        }));
        for (const Message& m : f.received) {
            if (m.id != kRelayMsgOrder && m.id != kRelayMsgTrade)
                continue;
            TRelayedOrder push = ReadRelayedOrder(m.Body(), m.id == kRelayMsgOrder);
            if (push.order.OrderNo == 999999)
                break;
            pushes.push_back(push);
        }
        // Cleared with the marker, so the next call sees later pushes only. Earlier replies go as
        // well.
        f.received.clear();
        return pushes;
    }

    // The master keeps references to the terminal and the prompts, so both are declared before it
    // and outlive it. The followers come last and are destroyed first.
    FakeRelayTerminal terminal;
    ScriptedPrompts prompts;
    TRelayMaster master{terminal, prompts};
    std::vector<std::unique_ptr<ScriptedFollower>> followers;
};

TEST_F(RelayMasterTest, AnotherAccountIsRefusedAtOnceWithoutAQuestionAndTheConnectionStays)
{
    ScriptedFollower& f = Connect();
    f.LogIn("DEMO2", "OTHER");
    ASSERT_TRUE(Until([&] { return f.Find(kRelayMsgLogin, kRelayReply) != nullptr; }));
    const TRelayLoginReply reply = ReadRelayResult(f.Find(kRelayMsgLogin, kRelayReply)->Body());
    EXPECT_EQ(reply.result, kRelayAccountMismatch);
    EXPECT_EQ(reply.userId, "DEMO2");
    EXPECT_TRUE(prompts.questions.empty());
    // Gives an unwanted close the time to arrive before the test states that there was none.
    for (int i = 0; i < 20; ++i)
        Step();
    EXPECT_FALSE(f.closed);
    ASSERT_EQ(master.Users().size(), 1u);
    EXPECT_FALSE(master.Users()[0].loginRequested);
}

TEST_F(RelayMasterTest, TheUsersAnswerDecidesTheLogin)
{
    struct Case {
        bool yes;
        int32_t result;
        bool closed;
    };
    // Yes must give an accepting reply and an open connection, No a refusing reply and a close.
    // Both rounds use the same master, so each has to clean up after itself.
    for (const Case c : {Case{true, kRelayAccepted, false}, Case{false, kRelayRefused, true}}) {
        prompts.questions.clear();
        ScriptedFollower& f = Connect();
        prompts.answers.push_back(c.yes);
        f.LogIn("DEMO2", terminal.account);
        ASSERT_TRUE(Until([&] { return f.Find(kRelayMsgLogin, kRelayReply) != nullptr; }));
        EXPECT_EQ(ReadRelayResult(f.Find(kRelayMsgLogin, kRelayReply)->Body()).result, c.result);
        ASSERT_EQ(prompts.questions.size(), 1u);
        EXPECT_EQ(prompts.questions[0].text, "Do you authorize the client DEMO2");
        EXPECT_EQ(prompts.questions[0].caption, "Client Login");
        // The refused follower has its reply before the connection closes.
        if (c.closed) {
            EXPECT_TRUE(Until([&] { return f.closed && master.Users().empty(); }));
        } else {
            for (int i = 0; i < 20; ++i)
                Step();
            EXPECT_FALSE(f.closed);
            EXPECT_TRUE(master.Users().back().authorized);
        }
        // Destroys the follower, so `f` must not be used from here on. Waiting for the empty list
        // lets the next round begin without users.
        followers.clear();
        ASSERT_TRUE(Until([&] { return master.Users().empty(); }));
    }
}

TEST_F(RelayMasterTest, WaitingFollowersAreAskedOneAtATimeInListOrder)
{
    ScriptedFollower& first = Connect();
    ScriptedFollower& second = Connect();
    size_t nested = 0;
    // The main loop polls while the question is open: no second question then.
    prompts.duringQuestion = [&] {
        // Only the difference counts, so it does not matter whether the open question is already
        // in the list.
        const size_t before = prompts.questions.size();
        master.Poll();
        nested += prompts.questions.size() - before;
    };
    // The No is meant for the first connection and the Yes for the second. A swapped order would
    // show in who gets closed and who gets accepted.
    prompts.answers = {false, true};
    first.LogIn("FIRST", terminal.account);
    second.LogIn("SECOND", terminal.account);
    ASSERT_TRUE(Until([&] { return first.closed && second.Find(kRelayMsgLogin, kRelayReply) != nullptr; }));
    EXPECT_EQ(nested, 0u);
    ASSERT_EQ(prompts.questions.size(), 2u);
    EXPECT_NE(prompts.questions[0].text.find("FIRST"), std::string::npos);
    EXPECT_NE(prompts.questions[1].text.find("SECOND"), std::string::npos);
    EXPECT_EQ(ReadRelayResult(second.Find(kRelayMsgLogin, kRelayReply)->Body()).result, kRelayAccepted);
}

TEST_F(RelayMasterTest, OnlySuccessfulOwnEventsOfTheFollowedAccountAreRelayed)
{
    ScriptedFollower& f = Authorized("DEMO2");
    // Has the right account but no authorization, so only the `authorized` test in Relay keeps the
    // pushes away from it.
    ScriptedFollower& waiting = Connect();
    waiting.LogIn("WAITING", terminal.account); // never answered: not authorized
    ASSERT_TRUE(Until([&] { return master.Users().back().loginRequested; }));
    prompts.answers.clear();
    struct Case {
        const char* name;
        std::function<void()> event;
        int relayedType; // -1 nothing; 0 a trade; else the request type
    };
    // Status 1 lies outside the pending range of 3 to 7 and status 5 inside it. The two orders are
    // otherwise equal, so the status alone decides between their cases.
    TAccOrder working = Order(11, "HSIZ6", 'B', 19998, 3);
    working.Status = 1;
    TAccOrder pending = working;
    pending.Status = 5;
    const char* acc = "ACC1";
    const Case cases[] = {
        {"an add", [&] { master.RelayOrder(1, acc, working, 0); }, 1},
        {"a change", [&] { master.RelayOrder(2, acc, working, 0); }, 2},
        {"an inactivate", [&] { master.RelayOrder(9, acc, working, 0); }, 9},
        {"a refused request", [&] { master.RelayOrder(1, acc, working, -3); }, -1},
        {"a pending order", [&] { master.RelayOrder(1, acc, pending, 0); }, -1},
        {"another request type", [&] { master.RelayOrder(4, acc, working, 0); }, -1},
        {"a product not in the store", [&] { master.RelayOrder(1, acc, Order(12, "NOPE", 'B', 1, 1), 0); },
         -1},
        {"another account's order", [&] { master.RelayOrder(1, "ACC2", working, 0); }, -1},
        {"a trade", [&] { master.RelayTrade(acc, working); }, 0},
        {"another account's trade", [&] { master.RelayTrade("ACC2", working); }, -1},
    };
    // Each event is followed by its own marker, so a push cannot be credited to the wrong case. Of
    // the request types used, 1, 2 and 9 are relayed and 4 is not.
    for (const Case& c : cases) {
        c.event();
        const std::vector<TRelayedOrder> pushes = PushesUpToMarker(f);
        if (c.relayedType < 0) {
            EXPECT_TRUE(pushes.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(pushes.size(), 1u) << c.name;
        EXPECT_EQ(pushes[0].requestType, c.relayedType) << c.name;
        // The order carries the product code "HSIZ6"; the instrument is added by Relay from the
        // terminal's product lookup.
        EXPECT_EQ(pushes[0].instrument, "HSI") << c.name;
        EXPECT_EQ(pushes[0].serverName, "trade.local") << c.name;
        EXPECT_EQ(pushes[0].order.OrderNo, 11) << c.name;
    }
    for (int i = 0; i < 10; ++i)
        Step();
    // Checked once for the whole table: neither the cases nor the markers may have reached this
    // follower.
    for (const Message& m : waiting.received)
        EXPECT_TRUE(m.id != kRelayMsgOrder && m.id != kRelayMsgTrade);
    // The last marker call emptied `f.received`, so a trade found below can only have been relayed
    // after the stop.
    master.Stop();
    master.RelayTrade(acc, working);
    for (int i = 0; i < 10; ++i)
        Step();
    for (const Message& m : f.received)
        EXPECT_NE(m.id, kRelayMsgTrade) << "a trade relayed while stopped";
}

TEST_F(RelayMasterTest, RepliesAndRequestsOutOfTurnAreIgnored)
{
    ScriptedFollower& f = Authorized("DEMO2");
    ASSERT_EQ(prompts.questions.size(), 1u);
    // Replies sent to the master, a second login on the same connection and
    // a body of garbage change nothing.
    TMsgData reply;
    ASSERT_EQ(WriteRelayLoginReply(reply, "X", 0), 0);
    // Both messages have ids the master handles, but their reply type makes OnMessage drop them
    // before it looks at the id.
    f.Send(kRelayMsgLogin, kRelayReply, reply);
    f.Send(kRelayMsgAccount, kRelayReply, reply);
    // Ignored without a reply, because this connection is already authorized.
    f.LogIn("INTRUDER", terminal.account);
    const uint8_t junk[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    f.SendBytes(kRelayMsgAccount, kRelayRequest, junk, sizeof junk);
    TMsgData other;
    ASSERT_EQ(WriteRelayAccount(other, "ACC2"), 0);
    f.Send(kRelayMsgAccount, kRelayRequest, other);
    // Three account messages were sent, but one is typed as a reply, so two answers are due. The
    // "ACC2" request went out last on this connection, so by the time both answers are here the
    // master has handled the earlier messages too.
    ASSERT_TRUE(Until([&] {
        int replies = 0;
        for (const Message& m : f.received)
            replies += m.id == kRelayMsgAccount && m.type == kRelayReply;
        return replies == 2;
    }));
    for (const Message& m : f.received) {
        if (m.id == kRelayMsgAccount) {
            EXPECT_EQ(ReadRelayResult(m.Body()).result, kRelayAccountMismatch);
        }
    }
    // Still the single question from Authorized: the second login raised none.
    EXPECT_EQ(prompts.questions.size(), 1u);
    ASSERT_EQ(master.Users().size(), 1u);
    EXPECT_EQ(master.Users()[0].userId, "DEMO2");
    EXPECT_EQ(master.Users()[0].account, "ACC1");
    EXPECT_TRUE(master.Users()[0].authorized);
}

TEST_F(RelayMasterTest, LogoutKeepsTheConnectionAndStopDisconnectsEveryone)
{
    ScriptedFollower& first = Authorized("FIRST");
    ScriptedFollower& second = Authorized("SECOND");
    // An empty body is enough, since LogoutRequest reads nothing from it.
    first.Send(kRelayMsgLogout, kRelayRequest, TMsgData());
    ASSERT_TRUE(Until([&] { return first.Find(kRelayMsgLogout, kRelayReply) != nullptr; }));
    const TRelayLoginReply out = ReadRelayResult(first.Find(kRelayMsgLogout, kRelayReply)->Body());
    EXPECT_EQ(out.userId, "FIRST");
    // Users are listed in the order they connected, so index 0 is FIRST and index 1 is SECOND.
    EXPECT_FALSE(master.Users()[0].authorized);
    EXPECT_EQ(master.Users()[0].account, "ACC1");
    EXPECT_TRUE(master.Users()[1].authorized);
    // Read just before Stop, so that only Stop's own title update is counted.
    const int titles = prompts.titles;
    master.Stop();
    EXPECT_FALSE(master.Started());
    EXPECT_TRUE(master.Users().empty());
    EXPECT_EQ(prompts.titles, titles + 1);
    ASSERT_TRUE(Until([&] { return first.closed && second.closed; }));
    // Stop has put a new link in place. Starting again and connecting shows that its events are
    // hooked up too, on a port that Connect asks for anew.
    EXPECT_EQ(master.Start(), 0);
    Connect();
}

TEST(RelayNumbers, PortsAndCountsOutsideTheirRangeAreRefused)
{
    const struct {
        const char* text;
        // "-1" and "0" parse but lie below the range, and "65536" is one above it. "1234567890" is
        // refused for its ten digits before any conversion, and "80a" for its letter.
        int32_t value;
    } cases[] = {{"8000", 8000}, {"+1", 1},  {"65535", 65535}, {"0", -1},   {"65536", -1},
                 {"70000", -1},  {"-1", -1}, {"", -1},         {"80a", -1}, {"1234567890", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseRelayNumber(c.text, 1, 65535), c.value) << c.text;
}

} // namespace
