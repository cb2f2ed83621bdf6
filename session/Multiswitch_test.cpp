/*
 * Drives the account switch through its whole run with a fake program around it. The fixture fills
 * the switch hooks with lambdas that append one line of text per call to calls_, so a test can
 * check both what was called and in what order. The tests then play the outside events themselves:
 * logout done, poll tick, login, access result, host reply. The switch object is global, so it is
 * reset around each test. The client account list is tested on its own at the end.
 */
#include "session/Multiswitch.h"
#include "session/Switchguard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Commonio.h"
#include "links/Loginstate.h"
#include "session/Loginreq.h"
#include "tests/support/Programstate.h"

namespace {

// Notes the pop-ups ("popup <text>"), all of them about the account change.
class MultiSwitchIoHost final : public qm::TCommonioHost {
  public:
    explicit MultiSwitchIoHost(std::vector<std::string>& calls) : calls_(calls) {}
    void QueuePopup(const std::string& text, const std::string& caption) override
    {
        EXPECT_EQ(caption, "Change account");
        calls_.push_back("popup " + text);
    }

  private:
    std::vector<std::string>& calls_;
};

// The fixture is also the session-end guard, so a test can refuse the end of the session by
// clearing switchAllowed_.
class MultiSwitchTest : public qm::testsupport::ProgramStateTest, public TSessionEndGuard {
  protected:
    qm::SeamToken commonioToken_;
    qm::SeamToken endGuardToken_;
    bool SessionMayEnd() override { return switchAllowed_; }
    void SetUp() override
    {
        // The switch is a global object, so a state left by an earlier test would make the first
        // AskSwitch answer busy.
        MultiTserverSwitching.Reset();
        // Put back here because some tests turn it on and TearDown leaves it alone.
        MultiTserverSwitching.hostRequestMode = false;
        // The current system is SYSA, which makes HERE1 a local account and THERE1, listed under
        // SYSB, one that needs a switch.
        std::snprintf(LoginSystemId, sizeof(LoginSystemId), "SYSA");
        std::snprintf(LoginSession.userId, sizeof(LoginSession.userId), "USER1");
        commonioToken_ = qm::CommonioHost.Install(io_);
        TMultiSwitchHooks& hooks = MultiSwitchHooks;
        // Starts from empty hooks, so closePopup, which is not filled in below, stays unset.
        hooks = TMultiSwitchHooks();
        hooks.hasAccountList = [] { return true; };
        hooks.findAccount = [this](const char* account, TSwitchTarget& target) {
            for (const TSwitchTarget& entry : accountList_)
                if (entry.account == account) {
                    target = entry;
                    return true;
                }
            return false;
        };
        hooks.sendAccountQuery = [this](const char* account) {
            Note(std::string("query ") + account);
            // Zero reports the query as sent, so the switch goes on to wait for OnHostReply.
            return 0;
        };
        hooks.askYesNo = [this](const char* text, const char*) {
            Note(std::string("ask ") + text);
            return answerYes_;
        };
        hooks.accessAccount = [this](const char* account, int32_t access) {
            Note("access " + std::string(account) + " " + std::to_string(access));
            return accessResult_;
        };
        endGuardToken_ = SessionEndGuard.Install(*this);
        hooks.userLogoutQuiet = [this] { Note("logout"); };
        hooks.connectTo = [this](const char* host, const char* user) {
            Note("connect " + std::string(host) + " " + user);
        };
        accountList_ = {{"HERE1", "SYSA", "a.test", 9000, "Here"},
                        {"THERE1", "SYSB", "b.test", 9001, "There"}};
    }
    void TearDown() override
    {
        // The hooks capture this fixture, so they are emptied before it goes; a later call through
        // them would reach a dead object.
        MultiSwitchHooks = TMultiSwitchHooks();
        endGuardToken_.Release();
        MultiTserverSwitching.Reset();
        // Released by hand because io_ is declared after the token and so is destroyed before it;
        // the host would otherwise stay installed for a moment after its end.
        commonioToken_.Release();
        LoginSystemId[0] = '\0';
        LoginSession = TLoginSession();
    }
    void Note(const std::string& call) { calls_.push_back(call); }
    // From the question to the logged-out state.
    void SwitchToThere()
    {
        // A failed ASSERT returns from this helper only, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(MultiTserverSwitching.AskSwitch("THERE1", 7), 0);
        ASSERT_EQ(MultiTserverSwitching.State(), kSwitchLoggingOut);
        MultiTserverSwitching.OnLogoutDone();
        // The logout alone does not make the switch ready; the state is checked only after the
        // poll tick that follows it.
        MultiTserverSwitching.OnPollTick();
        ASSERT_EQ(MultiTserverSwitching.State(), kSwitchReady);
        // Drops the question, the notice and the logout, so that the connect is the only call left
        // for the tests to compare.
        calls_.clear();
        MultiTserverSwitching.Connect();
    }

    std::vector<TSwitchTarget> accountList_;
    // Declared before io_, which keeps a reference to it.
    std::vector<std::string> calls_;
    MultiSwitchIoHost io_{calls_};
    bool answerYes_ = true;
    bool switchAllowed_ = true;
    int32_t accessResult_ = 0;
};

TEST_F(MultiSwitchTest, AccountOfThisSystemOpensAtOnceWithoutAQuestion)
{
    EXPECT_EQ(MultiTserverSwitching.AskSwitch("HERE1", 3), 0);
    EXPECT_EQ(calls_, (std::vector<std::string>{"access HERE1 3"}));
    // A result of 0 from the access hook means only that the request is out; the state stays at
    // opening until OnAccessResult.
    EXPECT_EQ(MultiTserverSwitching.State(), kSwitchOpening);
    MultiTserverSwitching.OnAccessResult(0);
    EXPECT_EQ(MultiTserverSwitching.State(), kSwitchIdle);
}

TEST_F(MultiSwitchTest, ConfirmedSwitchLogsOutLogsInThereAndOpensTheAccount)
{
    ASSERT_NO_FATAL_FAILURE(SwitchToThere());
    EXPECT_EQ(calls_, (std::vector<std::string>{"connect b.test:9001 USER1"}));
    MultiTserverSwitching.UpdateSwitching();
    EXPECT_TRUE(MultiTserverSwitching.IsSwitching());
    TSwitchInfo info;
    EXPECT_TRUE(MultiTserverSwitching.GetSwitchInfo(info));
    EXPECT_STREQ(info.systemId, "SYSB");
    EXPECT_STREQ(info.accountName, "There");
    calls_.clear();
    MultiTserverSwitching.OnLoggedIn();
    // The access value 7 given to AskSwitch in the helper must survive the logout and the new
    // login.
    EXPECT_EQ(calls_, (std::vector<std::string>{"access THERE1 7"}));
    MultiTserverSwitching.OnAccessResult(0);
    EXPECT_EQ(MultiTserverSwitching.State(), kSwitchIdle);
    // A busy switch would answer -1, so 0 here proves that the finished switch accepts the next
    // request.
    EXPECT_EQ(MultiTserverSwitching.AskSwitch("HERE1", 0), 0) << "idle again";
}

TEST_F(MultiSwitchTest, QuestionAndNoticeNameTheSystemAndAccount)
{
    MultiTserverSwitching.AskSwitch("THERE1", 0);
    // Fatal on purpose, since the lines below index the first three calls.
    ASSERT_GE(calls_.size(), 3u);
    EXPECT_EQ(calls_[0], "ask Account exists in another system, do you want to switch to another system? "
                         "(SYSB:THERE1)");
    EXPECT_EQ(calls_[1], "popup Switching to SYSB:THERE1[There]");
    EXPECT_EQ(calls_[2], "logout");
    EXPECT_EQ(MultiTserverSwitching.AskSwitch("HERE1", 0), -1) << "busy while a switch runs";
}

TEST_F(MultiSwitchTest, FailuresEndLoggedOutAndALaterSwitchConnectsDirectly)
{
    // Both failures go through the same steps, so each case holds just the method to call and the
    // notice expected from it.
    struct Case {
        const char* name;
        void (TMultiTserverSwitching::*failure)();
        const char* popup;
    };
    const Case cases[] = {
        {"connection", &TMultiTserverSwitching::OnConnectFailed, "popup Connection failed!"},
        {"login", &TMultiTserverSwitching::OnLoginFailed, "popup User Login failed!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before ends in the connecting state, in which AskSwitch would be refused.
        MultiTserverSwitching.Reset();
        ASSERT_NO_FATAL_FAILURE(SwitchToThere());
        (MultiTserverSwitching.*c.failure)();
        EXPECT_EQ(calls_.back(), c.popup);
        MultiTserverSwitching.OnLogoutDone(); // a refused login still closes the link
        EXPECT_EQ(MultiTserverSwitching.State(), kSwitchFailed);
        calls_.clear();
        // The user is already logged out here, so a Yes goes straight to the connect, without a
        // logout or a poll tick between.
        EXPECT_EQ(MultiTserverSwitching.AskSwitch("THERE1", 0), 0);
        EXPECT_EQ(calls_.back(), "connect b.test:9001 USER1") << "no second logout";
        EXPECT_EQ(MultiTserverSwitching.State(), kSwitchConnecting);
    }
}

TEST_F(MultiSwitchTest, AnswerNoOrMissingAccessReplyLeavesNothingRunning)
{
    answerYes_ = false;
    EXPECT_EQ(MultiTserverSwitching.AskSwitch("THERE1", 1), 0);
    // A No does not drop the request: the account is still tried in the current system, with the
    // access value unchanged.
    EXPECT_EQ(calls_.back(), "access THERE1 1");
    MultiTserverSwitching.OnAccessResult(5);
    EXPECT_EQ(calls_.back(), "popup Account not exists in current system!");
    EXPECT_EQ(MultiTserverSwitching.State(), kSwitchIdle);

    accessResult_ = -1; // the request could not be sent: no reply will come
    // The failed send is returned to the caller and the state goes back to idle at once, as
    // waiting for a reply would block later switches.
    EXPECT_EQ(MultiTserverSwitching.AskSwitch("HERE1", 0), -1);
    EXPECT_EQ(MultiTserverSwitching.State(), kSwitchIdle);
}

TEST_F(MultiSwitchTest, UnknownAccountIsAskedOfTheMarginServer)
{
    MultiTserverSwitching.hostRequestMode = true;
    // ELSE1 is not in the account list, so with hostRequestMode on the switch asks the server
    // instead of opening the account.
    EXPECT_EQ(MultiTserverSwitching.AskSwitch("ELSE1", 0), 0);
    EXPECT_EQ(calls_, (std::vector<std::string>{"query ELSE1"}));
    EXPECT_EQ(MultiTserverSwitching.State(), kSwitchHostAsked);

    // The reply names OTHER while ELSE1 was asked for; it ends the wait without a question or a
    // logout.
    MultiTserverSwitching.OnHostReply({"OTHER", "SYSC", "c.test", 0, "C"}, 0);
    EXPECT_EQ(MultiTserverSwitching.State(), kSwitchIdle) << "a reply for another account";

    MultiTserverSwitching.AskSwitch("ELSE1", 0);
    calls_.clear();
    MultiTserverSwitching.OnHostReply({"ELSE1", "SYSC", "c.test", 0, "C"}, 0);
    EXPECT_EQ(calls_.back(), "logout");
    MultiTserverSwitching.OnLogoutDone();
    MultiTserverSwitching.OnPollTick();
    MultiTserverSwitching.Connect();
    EXPECT_EQ(calls_.back(), "connect c.test USER1") << "port 0: the host alone";
}

TEST_F(MultiSwitchTest, BlockedSwitchAfterAHostQueryReturnsToIdle)
{
    MultiTserverSwitching.hostRequestMode = true;
    switchAllowed_ = false;
    MultiTserverSwitching.AskSwitch("ELSE1", 0);
    // The reply matches and the user would say Yes, but the guard refuses; the state must not stay
    // at host asked, or each later AskSwitch would be busy.
    MultiTserverSwitching.OnHostReply({"ELSE1", "SYSC", "c.test", 1, "C"}, 0);
    EXPECT_EQ(MultiTserverSwitching.State(), kSwitchIdle);
}

TEST_F(MultiSwitchTest, LongestHostWithItsPortIsKeptWhole)
{
    const std::string host(255, 'h');
    // The host is 262 characters long and is cut to 255; with ":65535" the kept target is 261
    // characters, so the cut must not eat into the port.
    accountList_.push_back({"LONG1", "SYSD", host + "ignored", 65535, ""});
    MultiTserverSwitching.AskSwitch("LONG1", 0);
    EXPECT_EQ(MultiTserverSwitching.TargetHost(), host + ":65535");
}

TEST(MultiClientAccTest, TakesAtMostCountAccountsAndStopsAtTheTextEnd)
{
    struct Case {
        int32_t count;
        const char* text;
        std::vector<std::string> accounts;
    };
    // A count above the accounts present gives just those present, and a lower one cuts the list.
    // The 19 characters of the third case are cut to 16, and the account after it is still read
    // whole.
    const Case cases[] = {
        {3, "ACC1;ACC2", {"ACC1", "ACC2"}},
        {1, "ACC1;ACC2", {"ACC1"}},
        {2, "ABCDEFGHIJKLMNOPQRS;B", {"ABCDEFGHIJKLMNOP", "B"}},
        {2, "", {}},
    };
    for (const Case& c : cases) {
        TMultiClientAcc list;
        list.SetAccounts(c.count, c.text);
        // The old entry shows that FillStrings replaces the contents of the vector and does not
        // append to them.
        std::vector<std::string> out{"stale"};
        list.FillStrings(out);
        EXPECT_EQ(out, c.accounts) << c.text;
    }
}

} // namespace
