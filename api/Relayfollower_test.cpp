/*
 * Runs a follower against a live master over loopback, in one thread, and checks which orders
 * reach the follower's terminal, which questions it asks and what survives a restart. A trade goes
 * from the master's RelayTrade over the link into the follower's journal, then to the scripted
 * prompts or straight to the fake terminal, and OrderReply closes it. Nothing moves unless both
 * ends are polled, so tests wait through Until or Settle. Terminal, prompts, memo and data folder
 * outlive a follower, so their counts run on across MakeFollower, while settings and ask list
 * start afresh.
 */
#include "api/Relayfollower.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "api/Relaymaster.h"
#include "api/Relaytestkit.h"
#include "core/Commonio.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"

namespace {

using namespace qm::relaytest;

// A master on loopback that authorizes every follower, and followers made
// afresh as a restarted program would make them, sharing one data folder.
class RelayFollowerTest : public qm::testsupport::ProgramStateTest {
  protected:
    // The order matters: the data folder is set before a follower can open files in it, and the
    // master listens before MakeFollower asks for its port. EXPECT stands here because ASSERT
    // returns from its function, which a constructor does not allow.
    RelayFollowerTest()
    {
        std::filesystem::create_directories(folder_);
        SetDataFolder(folder_.string());
        masterTerminal.account = "ACC1";
        masterPrompts.otherwise = true;
        // Port 0 lets the system pick a free port, so test processes running side by side do not
        // collide; ListenPort tells which one it was.
        master.Settings().port = 0;
        EXPECT_EQ(master.Start(), 0);
        terminal.account = "FOL1";
        MakeFollower();
    }
    ~RelayFollowerTest() override
    {
        // memo is declared after follower and would be destroyed before it, yet the follower's
        // memo callback writes there, so the follower goes first. It must also be gone before the
        // folder with its journal and log is removed.
        follower.reset();
        std::filesystem::remove_all(folder_);
    }

    // A new follower object: what the program has after a restart.
    void MakeFollower()
    {
        // Destroys the old follower before the new one is built; the assignment alone would
        // construct the new one while the old still lived, which no restart does.
        follower.reset();
        follower = std::make_unique<TRelayFollower>(terminal, prompts);
        TRelayFollowerSettings& s = follower->Settings();
        s.host = "127.0.0.1:" + std::to_string(master.ListenPort());
        s.accNo = "ACC1";
        // The default is Pause, so Auto is set here; a test that wants Ask has to set it again
        // after each MakeFollower.
        s.sendMode = kRelaySendAuto;
        follower->SetMemo([this](const std::string& line) { memo.push_back(line); });
    }
    bool Until(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(done, [this] { Step(); });
    }
    void Step()
    {
        // Master and follower share this thread, so a wait that polled one of them alone would
        // never see the other's answer.
        master.Poll();
        if (follower)
            follower->Poll();
    }
    void LogIn()
    {
        ASSERT_EQ(follower->Start(), 0);
        // A refusal stops the follower, so this wait ends on either outcome instead of running
        // out; callers that need the login check LoggedIn themselves. A failed ASSERT leaves only
        // this helper, not the calling test.
        ASSERT_TRUE(Until([&] { return follower->LoggedIn() || !follower->Started(); }));
    }
    int MemoCount(const std::string& text) const
    {
        // Counts lines, not occurrences: a line holding the text twice adds one.
        int count = 0;
        for (const std::string& line : memo)
            count += line.find(text) != std::string::npos;
        return count;
    }
    // The master's trade, once the follower logged its "Master" line.
    void Relay(const TAccOrder& trade, const char* account = "ACC1")
    {
        // The memo may already hold "[Master]" lines from earlier trades, so the wait is for one
        // more than before. It cannot be used where the follower logs no such line, as in Pause.
        const int before = MemoCount("[Master]");
        master.RelayTrade(account, trade);
        ASSERT_TRUE(Until([&] { return MemoCount("[Master]") > before; }));
    }
    // A few polls for what should not happen.
    void Settle()
    {
        // There is no event to wait for when nothing should happen, so this gives both ends 20
        // rounds in which a wrong order or question could show up.
        for (int i = 0; i < 20; ++i)
            Step();
    }
    // Has to match the name the follower forms from its user and the followed account, since tests
    // write to this file directly.
    std::string JournalPath() const { return folder_.string() + "/relay_DEMO2_ACC1.journal"; }
    // The terminal's answer to a relayed order. It has an order number of its own, 777, and is
    // tied to the master's trade by Ref alone, which holds the master's number as text: Reply(41)
    // carries "41".
    TAccOrder Reply(int32_t masterOrderNo) const
    {
        TAccOrder order = Order(777, "HSIZ6", 'B', 0, 1);
        std::snprintf(order.Ref, sizeof order.Ref, "%d", masterOrderNo);
        return order;
    }

    // The process id keeps test processes apart. Tests within one process share the name, which is
    // why the destructor removes the folder.
    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("relay_follower_" + std::to_string(::getpid()));
    FakeRelayTerminal masterTerminal;
    ScriptedPrompts masterPrompts;
    // Members are initialized in order of declaration, so the terminal and prompts handed to the
    // master stand before it; the same goes for the follower's pair below.
    TRelayMaster master{masterTerminal, masterPrompts};
    FakeRelayTerminal terminal;
    ScriptedPrompts prompts;
    std::unique_ptr<TRelayFollower> follower;
    std::vector<std::string> memo;
};

TEST_F(RelayFollowerTest, LogsInForTheMasterAccountAndNamesItsOwnUserAndServer)
{
    LogIn();
    EXPECT_TRUE(follower->LoggedIn());
    EXPECT_EQ(follower->StatusText(), "Logged In");
    ASSERT_EQ(master.Users().size(), 1u);
    EXPECT_EQ(master.Users()[0].userId, "DEMO2");
    EXPECT_EQ(master.Users()[0].serverName, "trade.local");
    EXPECT_EQ(MemoCount("[Client] Login OK!"), 1);
}

// The first case fails on the account although the master's user would say yes; the second has the
// right account but gets a no. Both run on the same follower, so a refusal must also leave it able
// to start again.
TEST_F(RelayFollowerTest, ARefusedLoginStopsTheFollowerWithItsReason)
{
    struct Case {
        const char* accNo;
        bool masterSaysYes;
        const char* text;
    };
    for (const Case c : {Case{"ACC9", true, "Login Failed: Account not matched!!"},
                         Case{"ACC1", false, "Login Failed: Client is unauthorized!!"}}) {
        memo.clear();
        prompts.messages.clear();
        follower->Settings().accNo = c.accNo;
        masterPrompts.otherwise = c.masterSaysYes;
        LogIn();
        EXPECT_FALSE(follower->Started()) << c.text;
        ASSERT_EQ(memo.size(), 2u) << c.text;
        EXPECT_NE(memo[0].find("[Client] Logout"), std::string::npos);
        EXPECT_NE(memo[1].find(c.text), std::string::npos);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0], c.text);
        EXPECT_EQ(follower->StatusText(), "Stopped");
    }
}

TEST_F(RelayFollowerTest, ALostMasterStopsTheFollowerForGood)
{
    LogIn();
    master.Stop();
    ASSERT_TRUE(Until([&] { return !follower->Started(); }));
    EXPECT_EQ(prompts.messages, std::vector<std::string>{"Client being disconnected!"});
    EXPECT_EQ(MemoCount("[Client] Disconnected"), 1);
    ASSERT_EQ(master.Start(), 0);
    Settle();
    EXPECT_TRUE(master.Users().empty()) << "the follower reconnected by itself";
}

TEST_F(RelayFollowerTest, ARelayedTradeBecomesAnOrderByTheSettings)
{
    // The last four fields are compared only when placed is true; in the other rows they are
    // fillers.
    struct Case {
        const char* name;
        std::function<void(TRelayFollowerSettings&, FakeRelayTerminal&)> set;
        TAccOrder trade;
        bool placed;
        char side;
        int32_t qty;
        int32_t price;
        uint32_t flags;
    };
    const auto ratioTwoTolTwo = [](TRelayFollowerSettings& s, FakeRelayTerminal&) {
        s.ratio = 2;
        s.marketTol = 2;
    };
    // In the first row 3 times the ratio 2 gives 6, and two ticks lift the buy from 99 to 110.
    // That is 11 in two steps, so the steps differ: the second tick is looked up at the price the
    // first one reached. In the ratio row 1 times 0.5 truncates to 0 and no order is made.
    const Case cases[] = {
        {"each tick taken at the price reached", ratioTwoTolTwo, Order(1, "HSIZ6", 'B', 99, 3), true, 'B', 6,
         110, 0},
        {"counter side steps down",
         [&](TRelayFollowerSettings& s, FakeRelayTerminal& t) {
             ratioTwoTolTwo(s, t);
             // The tolerance follows the resulting side, not the master's: the buy at 101 becomes
             // a sell and so moves down to 95.
             s.counterSide = true;
         },
         Order(2, "HSIZ6", 'B', 101, 3), true, 'S', 6, 95, 0},
        {"T+1 on a futures market", [](TRelayFollowerSettings& s, FakeRelayTerminal&) { s.tPlus = true; },
         Order(3, "HSIZ6", 'S', 20000, 1), true, 'S', 1, 20000, kOrderFlagTPlus1},
        {"no T+1 on a stock market", [](TRelayFollowerSettings& s, FakeRelayTerminal&) { s.tPlus = true; },
         Order(4, "00700", 'B', 300, 100), true, 'B', 100, 300, 0},
        {"a ratio truncating to nothing",
         [](TRelayFollowerSettings& s, FakeRelayTerminal&) { s.ratio = 0.5; }, Order(5, "HSIZ6", 'B', 1, 1),
         false, 0, 0, 0, 0},
        {"an instrument not followed",
         [](TRelayFollowerSettings& s, FakeRelayTerminal&) { s.instruments = {"HHI"}; },
         Order(6, "HSIZ6", 'B', 1, 1), false, 0, 0, 0, 0},
        {"an instrument followed",
         [](TRelayFollowerSettings& s, FakeRelayTerminal&) {
             // The list holds instrument codes, not contracts: HSIZ6 passes through "HSI", while
             // the row above, with "HHI" alone, drops it.
             s.instruments = {"HHI", "HSI"};
         },
         Order(7, "HSIZ6", 'B', 1, 1), true, 'B', 1, 1, 0},
        {"the own account on the own server",
         [](TRelayFollowerSettings&, FakeRelayTerminal& t) { t.account = "ACC1"; },
         Order(8, "HSIZ6", 'B', 1, 1), false, 0, 0, 0, 0},
        {"the own account on another server",
         [](TRelayFollowerSettings&, FakeRelayTerminal& t) {
             // Account and server must both match for a trade to be dropped, as an order there
             // would trade on the very account being followed. With the server changed, the same
             // account name is a different account and the order is placed.
             t.account = "ACC1";
             t.serverName = "elsewhere";
         },
         Order(9, "HSIZ6", 'B', 1, 1), true, 'B', 1, 1, 0},
    };
    for (const Case& c : cases) {
        // Assigning into the same object undoes an account or server set by the previous row,
        // while references to the terminal stay valid.
        terminal = FakeRelayTerminal{};
        terminal.account = "FOL1";
        MakeFollower();
        // Comes after MakeFollower, which would otherwise replace the settings the row has just
        // chosen.
        c.set(follower->Settings(), terminal);
        memo.clear();
        LogIn();
        Relay(c.trade);
        // Trades that lead to no order are logged too, so this line is expected in rows with
        // placed false as well.
        EXPECT_EQ(MemoCount("[Master] Trade #" + std::to_string(c.trade.OrderNo) + ":"), 1) << c.name;
        // No row replies to its order, and the journal in the shared folder outlives each
        // follower. The exact count therefore also shows that an order left open by an earlier row
        // is not sent again by itself.
        ASSERT_EQ(terminal.added.size(), c.placed ? 1u : 0u) << c.name;
        follower->Stop();
        // Lets the master notice the logout, so that the next row's login starts from an empty
        // user list.
        ASSERT_TRUE(Until([&] { return master.Users().empty(); }));
        if (!c.placed)
            continue;
        const FakeRelayTerminal::Added& a = terminal.added[0];
        EXPECT_EQ(a.type, kRelayAdd) << c.name;
        EXPECT_EQ(a.account, terminal.account) << c.name;
        EXPECT_EQ(a.order.BuySell, c.side) << c.name;
        EXPECT_EQ(a.order.Qty, c.qty) << c.name;
        EXPECT_EQ(a.order.Price, c.price) << c.name;
        EXPECT_EQ(a.order.Flags, c.flags) << c.name;
        EXPECT_EQ(a.order.Byte80, 1) << c.name;
        // The placed order is a new one without a number yet, so OrderNo is 0 and the master's
        // number travels in Ref, where a reply is matched to it.
        EXPECT_EQ(a.order.OrderNo, 0) << c.name;
        EXPECT_EQ(std::string(a.order.Ref), std::to_string(c.trade.OrderNo)) << c.name;
        EXPECT_EQ(MemoCount("[Client] Add #0:"), 1) << c.name;
    }
}

TEST_F(RelayFollowerTest, PauseIgnoresTradesWithoutALogLine)
{
    follower->Settings().sendMode = kRelaySendOff;
    LogIn();
    // Sent directly because Relay would wait for a "[Master]" line that Pause does not write.
    master.RelayTrade("ACC1", Order(1, "HSIZ6", 'B', 1, 1));
    Settle();
    EXPECT_EQ(MemoCount("[Master]"), 0);
    EXPECT_TRUE(terminal.added.empty());
}

TEST_F(RelayFollowerTest, AskModeAsksEachTradeInTurnAndANoDropsOnlyThatOrder)
{
    follower->Settings().sendMode = kRelaySendAsk;
    LogIn();
    // Answers are used up in the order of the questions: yes to trade 1, no to trade 2, yes to
    // trade 3, so Refs 1 and 3 are placed.
    prompts.answers = {true, false, true};
    prompts.showing = true; // the three arrive while another question is on show
    for (int32_t n = 1; n <= 3; ++n)
        Relay(Order(n, "HSIZ6", n == 2 ? 'S' : 'B', 100, n));
    EXPECT_TRUE(prompts.questions.empty());
    prompts.showing = false;
    ASSERT_TRUE(Until([&] { return follower->AskList().empty(); }));
    ASSERT_EQ(prompts.questions.size(), 3u);
    EXPECT_EQ(prompts.questions[0].caption, "Send Order");
    // rfind with position 0 tests for a prefix; the rest of the text is left open.
    EXPECT_EQ(prompts.questions[0].text.rfind("Do you wish to send the order?\n\nFOL1 B 1", 0), 0u);
    EXPECT_EQ(prompts.questions[1].side, 'S');
    ASSERT_EQ(terminal.added.size(), 2u);
    EXPECT_EQ(std::string(terminal.added[0].order.Ref), "1");
    EXPECT_EQ(std::string(terminal.added[1].order.Ref), "3");
}

// While the "Send Order" question is open only the keep-alive polls the
// follower: its link goes on, so the master keeps it and the next trade waits
// behind the question instead of being lost.
TEST_F(RelayFollowerTest, WhileItsQuestionIsOpenTheLinkGoesOnAndTheNextTradeWaitsItsTurn)
{
    follower->Settings().sendMode = kRelaySendAsk;
    LogIn();
    prompts.answers = {true, true};
    bool relayed = false;
    prompts.duringQuestion = [&] {
        // The callback runs for the second trade's question as well; the flag makes it relay just
        // once, or each question would bring another.
        if (std::exchange(relayed, true))
            return;
        // Relay cannot serve here: it polls through Step, whose follower Poll does nothing while
        // the question is open, so the awaited line would never come.
        const int before = MemoCount("[Master]");
        master.RelayTrade("ACC1", Order(2, "HSIZ6", 'B', 100, 2));
        const auto keepAlive = [&] {
            master.Poll();
            follower->Poll(); // held by the open question: does nothing
            follower->KeepAlive();
        };
        EXPECT_TRUE(qm::testsupport::PollUntil([&] { return MemoCount("[Master]") > before; }, keepAlive));
        EXPECT_TRUE(follower->LoggedIn());
        EXPECT_EQ(prompts.questions.size(), 1u) << "no question inside the question";
    };
    Relay(Order(1, "HSIZ6", 'B', 100, 1));
    ASSERT_TRUE(Until([&] { return terminal.added.size() == 2; }));
    ASSERT_EQ(prompts.questions.size(), 2u);
    EXPECT_EQ(std::string(terminal.added[0].order.Ref), "1");
    EXPECT_EQ(std::string(terminal.added[1].order.Ref), "2");
}

TEST_F(RelayFollowerTest, AFullQuestionListDropsFurtherTrades)
{
    follower->Settings().sendMode = kRelaySendAsk;
    LogIn();
    prompts.showing = true;
    // One trade more than fits: with 50 places, the 51st is dropped and the last one kept has Ref
    // "50", so a full list turns away the newcomer and not the oldest.
    for (int32_t n = 1; n <= static_cast<int32_t>(kRelayAskListCapacity) + 1; ++n)
        Relay(Order(n, "HSIZ6", 'B', 100, 1));
    EXPECT_EQ(follower->AskList().size(), kRelayAskListCapacity);
    EXPECT_EQ(follower->AskList().back().order.Ref, std::string("50"));
}

// Without a colon the port is 8000. After a colon it must be a whole number from 1 to 65535, so 0,
// 65536 and "9x" fail, as does an empty name. Name and port are compared only on success.
TEST_F(RelayFollowerTest, HostTextNamesTheMasterPort)
{
    const struct {
        const char* host;
        bool ok;
        const char* name;
        uint16_t port;
    } cases[] = {{"master", true, "master", 8000}, {"10.0.0.1:9100", true, "10.0.0.1", 9100},
                 {"m:0", false, "m", 8000},        {"m:65536", false, "m", 8000},
                 {"m:9x", false, "m", 8000},       {":9100", false, "", 9100}};
    for (const auto& c : cases) {
        std::string name;
        uint16_t port = 0;
        EXPECT_EQ(TRelayFollower::SplitHost(c.host, name, port), c.ok) << c.host;
        if (c.ok) {
            EXPECT_EQ(name, c.name) << c.host;
            EXPECT_EQ(port, c.port) << c.host;
        }
    }
}

// A weekday's file comes round again a week later, so lines of another date must be replaced,
// while lines of the same day are added to. The 1999 line goes with the first write and the second
// write keeps the first: two lines, not three or one.
TEST_F(RelayFollowerTest, TheWeekdayLogKeepsTheLinesOfOneDate)
{
    const int weekday = [] {
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        return t.tm_wday;
    }();
    const std::string path = TRelayFollower::LogFilePath(weekday);
    // The temporary stream closes at the end of the statement, so the old line is in the file
    // before the follower opens it.
    std::ofstream(path) << "1999/01/01 00:00:00 [Client] old line\n";
    follower->LogClientText("Auto");
    follower->LogClientText("Ask");
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("[Client] Auto"), std::string::npos);
    EXPECT_NE(lines[1].find("[Client] Ask"), std::string::npos);
    EXPECT_EQ(memo.size(), 2u);
}

// The journal across restarts: every trade acted on once, an order that
// may have gone out never sent again without the user's Yes.
class RelayJournalRestartTest : public RelayFollowerTest {};

TEST_F(RelayJournalRestartTest, AReplyFinishesTheTradeForGood)
{
    LogIn();
    Relay(Order(41, "HSIZ6", 'B', 100, 1));
    ASSERT_EQ(terminal.added.size(), 1u);
    follower->OrderReply(kRelayAdd, Reply(41), 0);
    MakeFollower();
    LogIn();
    Settle();
    // The terminal is the same one across the restart, so 1 means the second follower added
    // nothing.
    EXPECT_EQ(terminal.added.size(), 1u);
    EXPECT_TRUE(prompts.questions.empty());
    EXPECT_TRUE(follower->Journal().Entries().empty());
}

TEST_F(RelayJournalRestartTest, AnOrderWithoutReplyIsAskedAgainNeverResentByItself)
{
    LogIn();
    Relay(Order(42, "HSIZ6", 'B', 100, 1));
    ASSERT_EQ(terminal.added.size(), 1u);
    // Closed before the reply: whether the order went out is unknown.
    MakeFollower();
    // MakeFollower has set Auto, yet the order is still asked about: once it may have gone out,
    // the send mode no longer decides.
    prompts.answers = {false};
    LogIn();
    ASSERT_TRUE(Until([&] { return prompts.questions.size() == 1 && follower->AskList().empty(); }));
    EXPECT_NE(prompts.questions[0].text.find("may already have been sent"), std::string::npos);
    EXPECT_EQ(terminal.added.size(), 1u) << "sent again in Auto mode without a question";
    EXPECT_TRUE(follower->Journal().Entries().empty());
    // The No closed it: the next start asks nothing.
    MakeFollower();
    LogIn();
    Settle();
    EXPECT_EQ(prompts.questions.size(), 1u);
}

TEST_F(RelayJournalRestartTest, AYesToTheUnknownOrderSendsItOnceAndItsReplyClosesIt)
{
    LogIn();
    Relay(Order(43, "HSIZ6", 'B', 100, 1));
    MakeFollower();
    prompts.answers = {true};
    LogIn();
    // Two in all: the send before the restart and the one after the Yes. The reply then closes the
    // entry, so the third follower neither sends nor asks.
    ASSERT_TRUE(Until([&] { return terminal.added.size() == 2; }));
    follower->OrderReply(kRelayAdd, Reply(43), 0);
    MakeFollower();
    LogIn();
    Settle();
    EXPECT_EQ(terminal.added.size(), 2u);
    EXPECT_EQ(prompts.questions.size(), 1u);
}

TEST_F(RelayJournalRestartTest, ATradeTakenOnButNeverQueuedIsSentByTheModeInForce)
{
    // The journal line was written; the program ended before AddReq.
    {
        // The inner block closes this journal before the follower opens the same file. Only
        // Received is written, so the entry is known not to have been sent and Auto may send it
        // without a question.
        TRelayJournal journal;
        std::string aside;
        ASSERT_EQ(journal.Open(JournalPath(), aside), TRelayJournal::TOpenResult::Ok);
        TRelayEntry entry;
        // The master's number is needed both here and in Ref, as the later reply is matched
        // through Ref.
        entry.masterOrderNo = 44;
        entry.order = Order(0, "HSIZ6", 'B', 100, 2);
        std::strcpy(entry.order.Ref, "44");
        ASSERT_TRUE(journal.Received(entry));
    }
    LogIn();
    ASSERT_TRUE(Until([&] { return terminal.added.size() == 1; }));
    EXPECT_EQ(terminal.added[0].order.Qty, 2);
    EXPECT_TRUE(prompts.questions.empty());
    follower->OrderReply(kRelayAdd, Reply(44), 0);
    MakeFollower();
    LogIn();
    Settle();
    EXPECT_EQ(terminal.added.size(), 1u);
}

TEST_F(RelayJournalRestartTest, AQuestionOpenAtTheEndIsAskedAgainAfterTheRestart)
{
    follower->Settings().sendMode = kRelaySendAsk;
    LogIn();
    // One trade asked, sent and replied before the end.
    prompts.answers = {true};
    Relay(Order(45, "HSIZ6", 'B', 100, 1));
    ASSERT_TRUE(Until([&] { return terminal.added.size() == 1; }));
    follower->OrderReply(kRelayAdd, Reply(45), 0);
    // The next one's question had not been answered when the program ended.
    prompts.showing = true;
    Relay(Order(46, "HSIZ6", 'B', 100, 1));
    ASSERT_EQ(follower->AskList().size(), 1u);
    // Auto is in force after the restart: the open question is still asked.
    MakeFollower();
    prompts.showing = false;
    // Drops the question about trade 45, so the count below covers only what is asked after the
    // restart.
    prompts.questions.clear();
    prompts.answers = {true};
    LogIn();
    ASSERT_TRUE(Until([&] { return terminal.added.size() == 2; }));
    ASSERT_EQ(prompts.questions.size(), 1u);
    // Trade 46 never got as far as a send, so its question lacks the warning that trade 42's
    // carried.
    EXPECT_EQ(prompts.questions[0].text.find("may already"), std::string::npos);
    EXPECT_EQ(std::string(terminal.added[1].order.Ref), "46");
}

TEST_F(RelayJournalRestartTest, AQuestionTheProgramClosedIsNeitherAnsweredNorLost)
{
    follower->Settings().sendMode = kRelaySendAsk;
    LogIn();
    // The box closes without an answer, which must not count as a No: the order stays in the ask
    // list and its journal entry stays open.
    prompts.closeNext = 1;
    Relay(Order(51, "HSIZ6", 'B', 100, 1));
    ASSERT_TRUE(Until([&] { return prompts.questions.size() == 1; }));
    EXPECT_EQ(follower->AskList().size(), 1u);
    // The program ends under the box; after the restart it is asked again.
    MakeFollower();
    follower->Settings().sendMode = kRelaySendAsk;
    prompts.answers = {true};
    LogIn();
    ASSERT_TRUE(Until([&] { return terminal.added.size() == 1; }));
    EXPECT_EQ(prompts.questions.size(), 2u);
    EXPECT_EQ(std::string(terminal.added[0].order.Ref), "51");
}

TEST_F(RelayJournalRestartTest, ARefusalOfTheQueueIsKnownNotSentAndNeverAsked)
{
    terminal.addResult = -1;
    LogIn();
    Relay(Order(47, "HSIZ6", 'B', 100, 1));
    // The fake records the attempt even though it returns -1. The refusal settles that nothing
    // went out, so the entry is closed, and the restart stays quiet although the queue would now
    // accept.
    ASSERT_EQ(terminal.added.size(), 1u);
    terminal.addResult = 0;
    MakeFollower();
    LogIn();
    Settle();
    EXPECT_EQ(terminal.added.size(), 1u);
    EXPECT_TRUE(prompts.questions.empty());
}

TEST_F(RelayJournalRestartTest, ATradeRelayedWhileTheFollowerIsStoppedIsNotActedOn)
{
    LogIn();
    follower->Stop();
    // The master must have dropped the follower before the trade is relayed, or the trade could
    // still go out on the old link.
    ASSERT_TRUE(Until([&] { return master.Users().empty(); }));
    master.RelayTrade("ACC1", Order(48, "HSIZ6", 'B', 100, 1));
    MakeFollower();
    LogIn();
    Settle();
    EXPECT_TRUE(terminal.added.empty());
    EXPECT_EQ(MemoCount("[Master]"), 0);
}

TEST_F(RelayJournalRestartTest, ADamagedJournalIsPutAsideAndNothingIsSentFromIt)
{
    LogIn();
    Relay(Order(49, "HSIZ6", 'B', 100, 1));
    // Trade 49 has no reply, so an intact journal would lead to a question about it after the
    // restart. One unreadable line puts the whole file aside, and neither a question nor an order
    // comes from it.
    std::ofstream(JournalPath(), std::ios::app) << "T 2 garbage\n";
    MakeFollower();
    LogIn();
    Settle();
    EXPECT_EQ(terminal.added.size(), 1u);
    EXPECT_TRUE(prompts.questions.empty());
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].find("put aside"), std::string::npos);
    int aside = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder_))
        aside += file.path().string().find(".damaged-") != std::string::npos;
    EXPECT_EQ(aside, 1);
    // New trades go on in a fresh journal.
    Relay(Order(50, "HSIZ6", 'B', 100, 1));
    // Trades 49 and 50: losing the old journal does not stop the follower from taking on new
    // trades.
    EXPECT_EQ(terminal.added.size(), 2u);
}

} // namespace
