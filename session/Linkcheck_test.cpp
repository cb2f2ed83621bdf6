/*
 * Drives the link checks without a server. The relogin tests write link states, host lists and
 * marks into the global session state, run the poll step through its installed hook, and read back
 * marks, pop-ups, notices and the number of relogin questions. Order matters there: a link event
 * must first pass through `CheckLoginTS` or `CheckLoginPS`, which sets the mark, before the
 * relogin step can move the link. The tests of the delimited texts and the system list call those
 * functions directly. As the state is global, the fixture resets it before and after each test.
 */
#include "session/Linkcheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/seam/Installation.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "links/Qpclink.h"
#include "links/Tcclink.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "session/Pricelogin.h"
#include "session/Sessionreset.h"
#include "tests/support/Programstate.h"

namespace {

// Hosts that refuse every connect: nothing listens on port 1 of 127.0.0.1.
TServerHostList RefusingHosts(int count)
{
    TServerHostList list(static_cast<size_t>(count));
    for (TServerHost& entry : list) {
        std::snprintf(entry.host, sizeof entry.host, "127.0.0.1");
        entry.port = 1;
    }
    return list;
}

// The session with a trade link and a price link, popups, status lines and
// link-state notices recorded, and the relogin question answered by the test.
// Records the pop-ups' and the status bar's texts.
class LinkCheckIoHost final : public qm::TCommonioHost {
  public:
    LinkCheckIoHost(std::vector<std::string>& popups, std::vector<std::string>& statusLines)
        : popups_(popups), statusLines_(statusLines)
    {
    }
    void QueuePopup(const std::string& text, const std::string&) override { popups_.push_back(text); }
    void StatusText(const std::string& text) override { statusLines_.push_back(text); }

  private:
    // Both refer to vectors of the fixture, which declares them ahead of its host object, so they
    // are built before it and destroyed after it.
    std::vector<std::string>& popups_;
    std::vector<std::string>& statusLines_;
};

class LinkCheckTest : public qm::testsupport::ProgramStateTest {
  protected:
    // Declared before `io_`, so it would be destroyed after it; `TearDown` therefore releases it
    // by hand while the host still exists.
    qm::SeamToken commonioToken_;
    // Owns the relogin check object that `InstallLinkCheck` makes, and with it the end times of
    // the rounds and the last user state seen. A new fixture per test means none of that carries
    // over.
    qm::Installation loginReq_;
    void SetUp() override
    {
        // The process id keeps test runs that go on at the same time out of each other's folder.
        folder_ = std::filesystem::temp_directory_path() / ("qm-linkcheck-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        SetRegRoot("quelmont");
        qm::testing::ResetSession();
        commonioToken_ = qm::CommonioHost.Install(io_);
        InstallLoginReq(loginReq_);
        ASSERT_EQ(CliCallInit(), 0);
        InstallPriceLogin();
        InstallLinkCheck(loginReq_);
        LoginLinkHooks.notifyLinkState = [this](int kind, bool up) { notices_.emplace_back(kind, up); };
        // An unset hook counts as "no such window", so the login dialog is not visible unless a
        // test sets its hook.
        LinkCheckHooks = {};
        // Answers in place of the modal count-down, so `OfferRelogin` returns at once and the test
        // can count how often it asked.
        LinkCheckHooks.askRelogin = [this] {
            ++asked_;
            return answer_;
        };
    }
    void TearDown() override
    {
        CliCallFree();
        // The `askRelogin` lambda captures this fixture, so it must not stay in the global hooks
        // once the fixture is gone.
        LinkCheckHooks = {};
        CasSystems = {};
        qm::testing::ResetSession();
        commonioToken_.Release();
        std::filesystem::remove_all(folder_);
    }

    // The relogin's poll step as the login's poll runs it.
    static void CheckRelogin() { LoginLinkHooks.checkRelogin(); }
    // Puts the round's start on the current host, as if that host had just failed. With 2 hosts
    // from index 0 the next step goes to 1 and the round goes on; with 1 host it wraps back to 0,
    // which ends the round.
    void SetTradeHosts(int count, int32_t index)
    {
        *TradeHosts.list = RefusingHosts(count);
        TradeHosts.hostIndex = TradeHosts.roundStart = index;
    }
    // A trade session that was logged in and whose link just closed.
    void LoseTradeLink()
    {
        UserLoginStatus = UserStatus::LoggedIn;
        // The close is reported by hand. `CheckLoginTS` takes the event and leaves the trade hosts
        // marked broken, which `MoveTradeLink` needs before it does anything.
        TccLink->LinkEvent = kLinkEventClosed;
        CheckLoginTS();
    }
    // Walks the price link through refused hosts: each connect that
    // CheckRelogin starts fails; the hosts tried in order.
    std::vector<int32_t> WalkRefusedPriceHosts()
    {
        std::vector<int32_t> tried;
        TLinkHosts& hosts = OtherHosts[kLinkPrice];
        // The bound of 10 stops the walk if a round never ends, so such an error shows as a wrong
        // list of hosts and not as a hang.
        for (int step = 0; step < 10 && hosts.reloginMark == kReloginBroken; ++step) {
            CheckRelogin();
            // Any other mark means this check ended the round. The index has then wrapped back to
            // the start, which is no new try and must not be recorded.
            if (hosts.reloginMark != kReloginIssued)
                break;
            tried.push_back(hosts.hostIndex);
            // The attempt just started is dropped and reported as refused: `MoveOtherLink` acts
            // only on a closed link, and `CheckLoginPS` has to set the mark back to broken for the
            // loop to go on.
            Price().Close();
            LinkLoginStatus[kLinkPrice] = LinkStatus::Connecting;
            Price().LinkEvent = kLinkEventSocketError;
            CheckLoginPS(kLinkPrice);
        }
        return tried;
    }

    static TQpcLink& Price() { return *QpcLinks[kLinkPrice]; }

    std::filesystem::path folder_;
    std::vector<std::string> popups_;
    std::vector<std::string> statusLines_;
    LinkCheckIoHost io_{popups_, statusLines_};
    std::vector<std::pair<int, bool>> notices_;
    int asked_ = 0;
    bool answer_ = true;
};

// Each row loses the trade link at host 0 and runs one check. That single check can both end the
// round and ask the question, because `OfferRelogin` runs after `MoveTradeLink` in the same step.
TEST_F(LinkCheckTest, LostTradeLinkMovesToTheNextHostOrEndsTheRound)
{
    struct Case {
        const char* name;
        int hosts;
        bool autoRelogin;
        int32_t mark;      // after the check
        bool asks;         // the relogin question (refused here)
        const char* popup; // English text, or empty
    };
    const Case cases[] = {
        {"second host left", 2, true, kReloginIssued, false,
         "Transaction Link Broken, Re-login by Next Host"},
        {"one host, relogin on", 1, true, kReloginRoundEnded, true, ""},
        {"one host, relogin off", 1, false, kReloginNone, false, "Transaction Link Broken, Please Re-login!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        popups_.clear();
        LoginSession.reloginMode = 0;
        MachineOptions.AutoRelogin = c.autoRelogin;
        answer_ = false;
        SetTradeHosts(c.hosts, 0);
        LoseTradeLink();
        EXPECT_TRUE(LoginSession.reloginWanted);
        EXPECT_EQ(TradeHosts.reloginMark, kReloginBroken);
        CheckRelogin();
        EXPECT_EQ(TradeHosts.reloginMark, c.mark);
        if (c.popup[0]) {
            ASSERT_EQ(popups_.size(), 1u);
            EXPECT_EQ(popups_[0], c.popup);
            EXPECT_EQ(statusLines_.back(), c.popup);
        } else {
            EXPECT_TRUE(popups_.empty());
        }
        // The relogin question is asked only once the round has ended.
        EXPECT_EQ(asked_ > 0, c.asks);
        // Zero in every row: the first and last never set the mode, and in the middle one the
        // refusal takes it from 3 back to 0 within the same check.
        EXPECT_EQ(LoginSession.reloginMode, 0);
        // The first row leaves a connect under way; the next row needs a closed link, or
        // `MoveTradeLink` would return early.
        TccLink->Close();
        UserLoginStatus = UserStatus::Idle;
        asked_ = 0;
    }
}

TEST_F(LinkCheckTest, ReloginQuestionStartsTheConnectOnlyWhenAccepted)
{
    SetTradeHosts(1, 0);
    MachineOptions.AutoRelogin = true;
    struct Case {
        const char* name;
        bool dialogVisible;
        bool answer;
        int asked;
        int32_t modeAfter;
    };
    const Case cases[] = {
        {"accepted", false, true, 1, 4},
        {"refused", false, false, 1, 0},
        {"login dialog open", true, true, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkCheckHooks.isLoginDialogVisible = [&c] { return c.dialogVisible; };
        answer_ = c.answer;
        asked_ = 0;
        // Set anew for each row, since an accepted question changes the user state and the mode.
        // The question needs an idle user, a wanted relogin and mode 3 (due); accepting gives 4
        // (running), refusing 0, and an open dialog leaves 3 so that the question can come later.
        UserLoginStatus = UserStatus::Idle;
        LoginSession.reloginMode = 3;
        LoginSession.reloginWanted = true;
        CheckRelogin();
        EXPECT_EQ(asked_, c.asked);
        EXPECT_EQ(LoginSession.reloginMode, c.modeAfter);
        if (c.answer && c.asked) {
            EXPECT_EQ(UserLoginStatus, UserStatus::Connecting);
        }
        TccLink->Close();
    }
}

TEST_F(LinkCheckTest, RefusingPriceHostsAreTriedOnceEachThenTheRoundEnds)
{
    for (bool autoRelogin : {false, true}) {
        SCOPED_TRACE(autoRelogin ? "relogin on" : "relogin off");
        MachineOptions.AutoRelogin = autoRelogin;
        LoginSession.reloginMode = 0;
        popups_.clear();
        notices_.clear();
        *OtherHosts[kLinkPrice].list = RefusingHosts(3);
        OtherHosts[kLinkPrice].hostIndex = OtherHosts[kLinkPrice].roundStart = 0;
        OtherHosts[kLinkPrice].reloginMark = kReloginBroken; // the connect to host 0 failed
        // From host 0 of 3 the steps go to 1, then 2, then wrap to 0. That is the round's start,
        // so host 0 is not tried a second time.
        EXPECT_EQ(WalkRefusedPriceHosts(), (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(OtherHosts[kLinkPrice].hostIndex, 0);
        if (autoRelogin) {
            EXPECT_EQ(OtherHosts[kLinkPrice].reloginMark, kReloginRoundEnded);
            // The mode stays at due: no trade session was lost here, and `OfferRelogin` asks only
            // when a relogin is wanted.
            EXPECT_EQ(LoginSession.reloginMode, 3);
            EXPECT_TRUE(popups_.empty());
        } else {
            EXPECT_EQ(OtherHosts[kLinkPrice].reloginMark, kReloginNone);
            EXPECT_EQ(popups_, std::vector<std::string>{"Price Link Broken, Please Re-login!"});
            EXPECT_EQ(notices_, (std::vector<std::pair<int, bool>>{{kLinkPrice, false}}));
        }
    }
}

TEST_F(LinkCheckTest, EndedPriceRoundIsTriedAgainEachReloginIntervalWhileLoggedIn)
{
    // The retry is timed by the program clock, so the test moves a fake one forward instead of
    // waiting.
    qm::FakeClock clock;
    qm::ScopedClock scoped(clock);
    WindowOptions.ReloginIntv = 5;
    MachineOptions.AutoRelogin = true;
    UserLoginStatus = UserStatus::LoggedIn;
    *OtherHosts[kLinkPrice].list = RefusingHosts(1);
    OtherHosts[kLinkPrice].hostIndex = OtherHosts[kLinkPrice].roundStart = 0;
    LinkLoginStatus[kLinkPrice] = LinkStatus::LoggedIn;
    // This check lets the relogin object see the login while the price link is up. Without it, the
    // later idle status would look like a link left over from the last session, and
    // `BringUpLinksOfTheLastSession` would request its address before the interval is over.
    CheckRelogin(); // a session with its price link up
    LinkLoginStatus[kLinkPrice] = LinkStatus::Idle;
    OtherHosts[kLinkPrice].reloginMark = kReloginBroken; // its server went away
    // The only host wraps onto itself, so the round ends here and its time is kept for the retry.
    CheckRelogin();
    ASSERT_EQ(OtherHosts[kLinkPrice].reloginMark, kReloginRoundEnded);
    clock.AdvanceSeconds(4);
    CheckRelogin();
    EXPECT_EQ(OtherHosts[kLinkPrice].reloginMark, kReloginRoundEnded) << "not before the interval";
    // At 4 seconds 4000 ms is still below the 5000 ms interval; at 5 seconds it no longer is, and
    // the link goes back to the same host without a step.
    clock.AdvanceSeconds(1);
    CheckRelogin();
    EXPECT_EQ(OtherHosts[kLinkPrice].reloginMark, kReloginIssued);
    Price().Close();
    UserLoginStatus = UserStatus::Idle;
}

TEST_F(LinkCheckTest, PriceLinkStillLoggingOutWhenTheRelogInCompletesComesBack)
{
    *OtherHosts[kLinkPrice].list = RefusingHosts(1);
    UserLoginStatus = UserStatus::Idle;
    CheckRelogin();
    LinkLoginStatus[kLinkPrice] = LinkStatus::LoggingOut; // the logout of the lost session is still open
    UserLoginStatus = UserStatus::LoggedIn;
    // The change from idle to logged in is seen here, and the link is remembered as late because
    // it is still logging out. Nothing is requested until it is closed and idle.
    CheckRelogin();
    Price().LinkEvent = kLinkEventClosed;
    CheckLoginPS(kLinkPrice);
    ASSERT_EQ(OtherHosts[kLinkPrice].reloginMark, kReloginNone) << "a close while logging out marks nothing";
    CheckRelogin();
    // Either sign will do, as the attempt may show in the status or in the socket first.
    EXPECT_TRUE(LinkLoginStatus[kLinkPrice] == LinkStatus::Connecting || !Price().IsClosed())
        << "connecting again";
    Price().Close();
    UserLoginStatus = UserStatus::Idle;
}

// A link closed without its login as it connected between two sessions,
// still closing when the next login completes, comes back once it has closed:
// a price link and the administrator's margin-check link alike.
TEST_F(LinkCheckTest, LinkClosedBetweenSessionsComesBackAfterTheNextLogin)
{
    SetRight(Right::Administrator, true);
    for (const int kind : {int{kLinkPrice}, int{kLinkMarginCheck}}) {
        SCOPED_TRACE(kind);
        *OtherHosts[kind].list = RefusingHosts(1);
        OtherHosts[kind].hostIndex = 0;
        UserLoginStatus = UserStatus::Idle;
        // Each row needs a check with the user idle. Otherwise the second row's login would not
        // count as new, since the relogin object would still remember the first row's.
        CheckRelogin();
        LinkLoginStatus[kind] = LinkStatus::LoggedOut;
        UserLoginStatus = UserStatus::LoggedIn;
        CheckRelogin();
        LinkLoginStatus[kind] = LinkStatus::Idle; // its close
        CheckRelogin();
        EXPECT_TRUE(LinkLoginStatus[kind] == LinkStatus::Connecting || !LinkSlots[kind]->IsClosed())
            << "connecting again";
        LinkSlots[kind]->Close();
        LinkLoginStatus[kind] = LinkStatus::Idle;
    }
    UserLoginStatus = UserStatus::Idle;
}

TEST_F(LinkCheckTest, LanguageChangeWithEveryHostRefusingEndsItsRound)
{
    MachineOptions.AutoRelogin = false;
    *OtherHosts[kLinkPrice].list = RefusingHosts(2);
    // An ordinary round from host 1 would try only host 0 and stop on its return to 1. That host 1
    // is tried as well shows that the round began anew at the first host.
    OtherHosts[kLinkPrice].hostIndex = 1;
    LinkLoginStatus[kLinkPrice] = LinkStatus::LoggedIn;
    ChangeLanguageOnLinks();
    EXPECT_EQ(OtherHosts[kLinkPrice].hostIndex, -1);
    Price().LinkEvent = kLinkEventClosed;
    CheckLoginPS(kLinkPrice);
    ASSERT_EQ(OtherHosts[kLinkPrice].reloginMark, kReloginBroken);
    // Host 0 first (with the new language), then 1, then the round is over.
    EXPECT_EQ(WalkRefusedPriceHosts(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(OtherHosts[kLinkPrice].reloginMark, kReloginNone);
    EXPECT_EQ(popups_.size(), 1u);
}

TEST_F(LinkCheckTest, PriceRotationNeedsASecondHost)
{
    for (int count : {1, 2}) {
        SCOPED_TRACE(count);
        *OtherHosts[kLinkPrice].list = RefusingHosts(count);
        // The price link stands on its last host and the other two on 7, a value neither list size
        // can produce. With one host nothing may change; with two, the others take over index 1.
        // The step to the next host comes only after the closes, so the index itself does not move
        // here.
        OtherHosts[kLinkPrice].hostIndex = count - 1;
        OtherHosts[kLinkLongPrice].hostIndex = OtherHosts[kLinkInformation].hostIndex = 7;
        LinkLoginStatus[kLinkPrice] = LinkStatus::Idle;
        RotatePriceServers();
        const bool moved = count > 1;
        EXPECT_EQ(LinkLoginStatus[kLinkPrice], moved ? LinkStatus::LoggedIn : LinkStatus::Idle);
        EXPECT_EQ(OtherHosts[kLinkLongPrice].hostIndex, moved ? count - 1 : 7);
        EXPECT_EQ(OtherHosts[kLinkInformation].hostIndex, moved ? count - 1 : 7);
    }
}

TEST_F(LinkCheckTest, NoticeEndsTheSessionAndShowsInTheOpenDialog)
{
    struct Dialog : TLoginStatusSink {
        void SetStatus(const char* text, int32_t code) override { statuses.emplace_back(text, code); }
        void SetProgress(TLoginStep) override {}
        void CloseLoggedIn() override {}
        bool ShowLogin(const char*, bool, bool) override { return false; }
        void OnLoginRequest() override {}
        bool IsDemoLogin() const override { return false; }
        std::vector<std::pair<std::string, int32_t>> statuses;
    } dialog;
    LoginStatusSink = &dialog;
    bool dialogVisible = false;
    int showLoginRequests = 0;
    LinkCheckHooks.isLoginDialogVisible = [&] { return dialogVisible; };
    LinkCheckHooks.requestShowLogin = [&] { ++showLoginRequests; };

    // A number of 0 is no notice, whatever the text says.
    OnLoginNotice(0, "ignored");
    EXPECT_FALSE(LoginSession.noticePending);
    OnLoginNotice(5, "Logged in elsewhere");
    EXPECT_TRUE(LoginSession.noticePending);
    EXPECT_EQ(showLoginRequests, 1);
    // With the dialog closed the notice has to stay pending; clearing it here would lose the text
    // before the user could see it.
    CheckRelogin();
    EXPECT_TRUE(dialog.statuses.empty()) << "shown only when the dialog is open";
    dialogVisible = true;
    CheckRelogin();
    ASSERT_EQ(dialog.statuses.size(), 1u);
    EXPECT_EQ(dialog.statuses[0], (std::pair<std::string, int32_t>{"Logged in elsewhere", -1}));
    EXPECT_FALSE(LoginSession.noticePending);
    // The sink points at a local of this test, so it is taken back before the body ends.
    LoginStatusSink = nullptr;
}

// Blanks become '#' before the split and are turned back afterwards, so they do not separate items
// as a tab does. The count is checked before the index: "A;B" holds 2 items, so asking for 3 gives
// "####" even for index 0. "A;B;" does hold 3, as the final ';' adds an empty one.
TEST_F(LinkCheckTest, DelimitedItemsKeepBlanksAndQuotes)
{
    struct Case {
        const char* text;
        int32_t expected;
        int32_t index;
        const char* item;
    };
    const Case cases[] = {
        {"A;B;C", 3, 1, "B"},       {"First Name;Second", 2, 0, "First Name"},
        {"A;B", 3, 0, "####"},      {"A;B;", 3, 2, ""},
        {"\"x;y\";z", 2, 0, "x;y"}, {"a#b;c", 2, 0, "a b"}, // a '#' of the text comes back as a blank
        {"A\tB", 2, 1, "B"},                                // control characters separate too
        {"", 1, 0, "####"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDelimitedItem(c.text, c.expected, c.index), c.item) << c.text;
}

TEST_F(LinkCheckTest, SystemListTakesEveryItemOrReportsTheMismatch)
{
    // The two empty name texts are skipped rather than split, so they give empty names and no
    // mismatch.
    OnSystemList(2, "SYS1;SYS2", "U1;U2", "One;Two", "", "");
    ASSERT_EQ(CasSystems.systems.size(), 2u);
    EXPECT_TRUE(CasSystems.received);
    EXPECT_STREQ(CasSystems.systems[1].systemId, "SYS2");
    EXPECT_STREQ(CasSystems.systems[1].userId, "U2");
    EXPECT_STREQ(CasSystems.systems[1].name[0], "Two");
    EXPECT_STREQ(CasSystems.systems[1].name[1], "");
    EXPECT_TRUE(popups_.empty());

    // One user id for two systems fails at the first item. The old list was cleared before that,
    // so nothing of the earlier push remains, and the loop stops there, so the user gets one
    // pop-up and not one per system.
    OnSystemList(2, "SYS1;SYS2", "U1", "One;Two", "", "");
    EXPECT_TRUE(CasSystems.systems.empty());
    EXPECT_EQ(popups_, std::vector<std::string>{"All In One User Data Mismatch!"});
}

} // namespace
