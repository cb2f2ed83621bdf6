// The login state machine against the loopback broker: every path of a login
// from the dialog, read through the dialog's status hooks, and none may end
// in a hang.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/seam/Installation.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Httport.h"
#include "core/Kvtsocksvr.h"
#include "core/Kvtsslsock.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Tcclink.h"
#include "platform/tunnel/Httunnel.h"
#include "session/Certcheck.h"
#include "session/Loginhooks.h"
#include "session/Loginreply.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"
#include "session/Proxytunnel.h"
#include "session/Pswcipher.h"
#include "session/Sessionreset.h"
#include "sim/Simserver.h"
#include "tests/support/Fakeproxy.h"
#include "tests/support/Loopbackpeer.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Testpki.h"

namespace {

// Room for a loaded two-core machine running the sanitizer build.
constexpr int kLoginWaitSeconds = 30;

using qm::sim::SimLoginPath;
using qm::sim::SimTradeServer;

// The users differ by the path their login takes. LATE and EDGE lie one second apart on either
// side of the window: a skew of -86401 is refused, -86400 passes. Rights are 32-bit words, lowest
// first: 0x00000004 is right 2, 0x00000020 is right 5, and 0x04000000 in the third word is right 2
// * 32 + 26 = 90. MOVED's target is overwritten by the tests that use it, because a server's port
// is known only once it runs.
constexpr const char* kLoginSimData = R"(
[server]
system_id = SYSLOGIN
[user USER01]
password = secret01
rights = 0x00000004, 0, 0x04000000
accounts = ACC1
[user ONEWORD]
password = one
rights = 0x00000020
[user REFUSED]
password = refused
login = refuse -11460001 Account suspended
[user MOVED]
password = moved
login = redirect 127.0.0.1:1
[user FORGER]
password = forger
login = bad_proof
[user LATE]
password = late
login = time_skew -86401
[user EDGE]
password = edge
login = time_skew -86400
[user SILENT]
password = silent
login = silent
[account ACC1]
name = Login Account
)";

// Stands in for the login dialog and keeps what the login module reports, in order, so that a test
// can check the final text as well as how often something was reported. ShowLogin and
// OnLoginRequest do nothing; a test starts a login by setting LoginRequest or calling Connect2
// itself.
class RecordingDialog : public TLoginStatusSink {
  public:
    void SetStatus(const char* text, int32_t code) override { statuses.emplace_back(text, code); }
    void SetProgress(TLoginStep step) override { steps.push_back(step); }
    void CloseLoggedIn() override { ++closedLoggedIn; }
    bool ShowLogin(const char*, bool, bool) override { return false; }
    void OnLoginRequest() override {}
    bool IsDemoLogin() const override { return false; }

    // Looks at the last step alone, so a login that failed and has moved on to a new step counts
    // as running again. Before the first step it is false, which lets a wait begin before the
    // login has started.
    bool Ended() const
    {
        return !steps.empty() && (steps.back() == TLoginStep::Failed || steps.back() == TLoginStep::LoggedIn);
    }
    std::string LastText() const { return statuses.empty() ? "" : statuses.back().first; }
    // Gives 0 when nothing was reported, so a check for a negative code also proves that a report
    // came.
    int32_t LastCode() const { return statuses.empty() ? 0 : statuses.back().second; }

    std::vector<std::pair<std::string, int32_t>> statuses;
    std::vector<TLoginStep> steps;
    int closedLoggedIn = 0;
};

// Records the status bar's texts and the pop-ups (text, caption).
class LoginIoHost final : public qm::TCommonioHost {
  public:
    explicit LoginIoHost(std::vector<std::string>& statusBar) : statusBar_(statusBar) {}
    void StatusText(const std::string& text) override { statusBar_.push_back(text); }
    void QueuePopup(const std::string& text, const std::string& caption) override
    {
        popups.emplace_back(text, caption);
    }
    std::vector<std::pair<std::string, std::string>> popups;

  private:
    // Refers to the fixture's vector, which has to outlive this host.
    std::vector<std::string>& statusBar_;
};

// Runs the real login module against simulated servers on the loopback address. Each test gets its
// own folder, certificate authority, server and recording dialog. Poll moves both sides from the
// test's thread, so a test has to keep polling for a login to progress, and state it reads between
// two polls stands still on the client's side.
class LoginTest : public qm::testsupport::ProgramStateTest {
  protected:
    qm::SeamToken commonioToken_;
    qm::Installation loginReq_;
    void SetUp() override
    {
        // The process id and the test's name keep test programs running side by side out of one
        // another's folder. Whatever an earlier process with the same id left there is removed
        // first.
        folder_ = std::filesystem::temp_directory_path() /
                  ("qm-login-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // The 1 replaces a value the environment already has, so the settings root named next is
        // set up with the test's folder as configuration home and not the user's.
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        SetRegRoot("quelmont");
        // Issued before StartServer, which passes these file names to the server. The client is
        // given the same authority's CA file, so the handshake with server_ can succeed.
        cert_ = pki_.IssueLoopbackServer();
        SetBrokerCaFile(pki_.CaFile().c_str());

        commonioToken_ = qm::CommonioHost.Install(io_);
        qm::testing::ResetSession();
        LoginStatusSink = &dialog_;
        InstallLoginReq(loginReq_);
        CliCallInit();
        server_ = StartServer(true);
    }

    void TearDown() override
    {
        // The client goes down first, while server_, dialog_ and io_ still exist: the fixture's
        // members are destroyed after TearDown has returned.
        CliCallFree();
        qm::testing::ResetSession();
        commonioToken_.Release();
        SetBrokerCaFile("");
        std::filesystem::remove_all(folder_);
    }

    // Parses the script anew for each server, so a user changed on one server keeps its scripted
    // path on another. The checks are EXPECT because gtest's ASSERT macros need a function that
    // returns void.
    std::unique_ptr<SimTradeServer> StartServer(bool tls)
    {
        qm::sim::SimData data;
        EXPECT_EQ(qm::sim::ParseSimData(kLoginSimData, data), "");
        auto server = std::make_unique<SimTradeServer>(data);
        qm::sim::SimServerOptions options;
        options.tls = tls;
        options.certFile = cert_.certFile;
        options.keyFile = cert_.keyFile;
        EXPECT_EQ(server->Start(options), "");
        // The list borrows the pointer for Poll while the caller owns the server. A server
        // destroyed in mid-test has to leave the list before the next Poll.
        servers_.push_back(server.get());
        return server;
    }

    void Poll()
    {
        // One round gives each side a turn: first the client and its tunnel, then the proxies,
        // then the servers. An exchange of several messages therefore takes several rounds.
        CliPoll();
        HttportPoll();
        for (qm::testsupport::FakeProxy* proxy : proxies_)
            proxy->Poll();
        for (SimTradeServer* server : servers_)
            server->Poll();
    }

    // Gives up after kLoginWaitSeconds and returns false, which the callers' ASSERT_TRUE turns
    // into a failed test in place of a hang.
    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done, [this] { Poll(); }, kLoginWaitSeconds);
    }

    // The dialog's Login press with one typed host.
    void PressLogin(const std::string& host, const char* user, const char* password)
    {
        // A writable copy, because SetLoginHosts clears the buffer it is given and the callers
        // pass string literals.
        char typed[32];
        std::snprintf(typed, sizeof(typed), "%s", password);
        SetLoginHosts(host.c_str(), "", "", user, typed, false, false, "", -1, false);
        EXPECT_STREQ(typed, ""); // the typed password does not stay in the clear
        // This only leaves the request; the connection is started by a later Poll. Tests can
        // therefore still look at or change state between the press and the connect.
        LoginRequest = kLoginRequestPending;
    }

    // The tunnelling library is loaded when the login module starts.
    void UseProxyTunnel(qm::testsupport::FakeProxy& proxy)
    {
        // The module is stopped first and started again after the library has been provided, since
        // a start is when the library is picked up. The user name and password below have to match
        // those the test gave its FakeProxy.
        CliCallFree();
        HttportProvide(qm::tunnel::Exports());
        CliCallInit();
        proxies_.push_back(&proxy);
        LoginSettings.useProxyTunnel = true;
        LoginSettings.proxyHost = "127.0.0.1";
        LoginSettings.proxyPort = proxy.Port();
        LoginSettings.proxyUserName = "puser";
        LoginSettings.proxyPassword = "ppass";
    }

    // Called at the end of a test whose proxy is a local variable: the module is stopped before
    // its library is withdrawn, and the list lets go of the proxy before it is destroyed. TearDown
    // calls CliCallFree once more afterwards, so that call has to stand being repeated.
    void StopUsingProxyTunnel()
    {
        CliCallFree();
        HttportProvide(nullptr);
        proxies_.clear();
    }

    std::string Host(const SimTradeServer& server) const
    {
        return "127.0.0.1:" + std::to_string(server.Port());
    }

    // A login that ends, one way or the other, and a link that settles.
    void LoginAndWait(const char* user, const char* password)
    {
        PressLogin(Host(*server_), user, password);
        // A failed ASSERT here leaves this helper but not the test that called it, so the tests
        // check UserLoginStatus or the dialog's text themselves afterwards.
        ASSERT_TRUE(PollUntil([this] { return dialog_.Ended(); })) << "the login hangs";
    }

    // Counts at the server's end, so a result of 0 proves that no login message arrived, whatever
    // the dialog showed. The comparison adds 1 for a login and 0 for other messages.
    static int LoginsReceived(SimTradeServer& server)
    {
        int count = 0;
        for (const auto& received : server.Logic().Received())
            count += received.id == kMsgUserLogin;
        return count;
    }

    std::filesystem::path folder_;
    qm::testsupport::TestPki pki_;
    qm::testsupport::TestCert cert_;
    std::vector<SimTradeServer*> servers_;
    std::vector<qm::testsupport::FakeProxy*> proxies_;
    std::unique_ptr<SimTradeServer> server_;
    RecordingDialog dialog_;
    std::vector<std::string> statusBar_;
    // Declared after statusBar_, so it is destroyed before the vector it refers to.
    LoginIoHost io_{statusBar_};
};

TEST_F(LoginTest, SuccessfulSessionFromLoginToLogout)
{
    SetRight(Right::AccountAdminPage, true); // a right of an earlier session
    LoginAndWait("USER01", "secret01");
    ASSERT_EQ(UserLoginStatus, UserStatus::LoggedIn);
    EXPECT_EQ(dialog_.statuses.front().first, "Logging In ...");
    EXPECT_EQ(dialog_.LastText(), "Login OK!");
    EXPECT_EQ(dialog_.closedLoggedIn, 1);
    EXPECT_EQ(LoginRequest, kLoginRequestDone);
    EXPECT_STREQ(LoginSystemId, "SYSLOGIN");
    EXPECT_TRUE(HasRight(Right::Administrator));
    EXPECT_TRUE(HasRight(Right::SentOrderMatching));
    EXPECT_TRUE(HasRight(Right::Derivatives));       // none of 5, 8, 21, 88 was given
    EXPECT_FALSE(HasRight(Right::AccountAdminPage)); // cleared before the reply's words were copied
    EXPECT_FALSE(LoginSession.sessionPassword.empty());

    // Addresses are asked for the three price slots, the chart server, the
    // further address and, with right bit 2, the margin-check and
    // trade-blotter links.
    ASSERT_TRUE(PollUntil([this] { return LoginSession.chartLinkReceived; }));
    std::vector<int16_t> asked;
    for (const auto& received : server_->Logic().Received()) {
        // The link code is a 16-bit number at offset 4 of the body, low byte first: bytes 0x34 and
        // 0x12 would give 0x1234. The shift binds tighter than the or, so the expression needs no
        // inner brackets.
        if (received.id == kMsgServerAddress)
            asked.push_back(static_cast<int16_t>(received.body[4] | received.body[5] << 8));
    }
    // Comparing whole vectors checks the order too, and that no address was asked for twice.
    EXPECT_EQ(asked,
              (std::vector<int16_t>{kLinkCodePrice, kLinkCodeLongPrice, kLinkCodeInformation, kLinkCodeChart,
                                    kLinkCodeFurther, kLinkCodeMarginCheck, kLinkCodeTradeBlotter}));

    // Typed in lower case on purpose: SendAccAccessReq writes the upper-case form back into the
    // buffer, so it needs a writable array and not a literal.
    char account[17] = "acc1";
    ASSERT_EQ(SendAccAccessReq(account, 0, 0), 0);
    EXPECT_STREQ(account, "ACC1");
    EXPECT_EQ(AccLoginStatus, AccStatus::Requested);
    // Waits for the status to leave Requested, not to become Accessed. A refusal then fails at
    // once on the next line with the status it got, and not after the full waiting time.
    ASSERT_TRUE(PollUntil([] { return AccLoginStatus != AccStatus::Requested; }));
    EXPECT_EQ(AccLoginStatus, AccStatus::Accessed);
    EXPECT_TRUE(AccountLoaded);
    // The account's pushes that follow the reply land in its lists.
    ASSERT_TRUE(PollUntil([] { return ClientAcc.Info() != nullptr && ClientAcc.Info()->Name[0] != '\0'; }));
    // The length is bounded by the field's size because a name that fills the field would have no
    // terminating zero.
    EXPECT_EQ(
        std::string(ClientAcc.Info()->Name, strnlen(ClientAcc.Info()->Name, sizeof ClientAcc.Info()->Name)),
        "Login Account");
    ASSERT_EQ(SendAccReleaseReq(), 0);
    ASSERT_TRUE(PollUntil([] { return AccLoginStatus != AccStatus::Releasing; }));
    EXPECT_EQ(AccLoginStatus, AccStatus::Released);

    // USER01 has ACC1 alone in its accounts, so this request is refused. It comes after the
    // release, which leaves the account status free to show the new result.
    char other[17] = "NOTMINE";
    ASSERT_EQ(SendAccAccessReq(other, 0, 0), 0);
    ASSERT_TRUE(PollUntil([] { return AccLoginStatus != AccStatus::Requested; }));
    EXPECT_EQ(AccLoginStatus, AccStatus::Error);

    ASSERT_EQ(CliLogout(), 0);
    EXPECT_EQ(UserLoginStatus, UserStatus::LoggingOut);
    ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::Idle; }));
    EXPECT_EQ(AccLoginStatus, AccStatus::Released);
    // The exact list shows that account and logout texts go to the status bar, while those of the
    // user's login go to the dialog and are absent here. The fifth and sixth entries come from the
    // refused NOTMINE request.
    const std::vector<std::string> expectedBar = {
        "Account Logging In ...",  "Account Login OK!",
        "Account Logging Out ...", "Account Logout OK!",
        "Account Logging In ...",  "Account Login Error -1005:Account not found!",
        "Logging Out ...",         "Logout OK!"};
    EXPECT_EQ(statusBar_, expectedBar);

    // The logged-out session leaves nothing in the way of the next login.
    dialog_ = RecordingDialog();
    LoginAndWait("USER01", "secret01");
    EXPECT_EQ(UserLoginStatus, UserStatus::LoggedIn);
}

TEST_F(LoginTest, RightsWordsOfAnEarlierUserDoNotSurvive)
{
    // ONEWORD's login reply carries a single word, so a right in word 1 would stay set if just the
    // words received were overwritten.
    SetRight(Right::ManualTrade, true); // word 1
    LoginAndWait("ONEWORD", "one");
    ASSERT_EQ(UserLoginStatus, UserStatus::LoggedIn);
    EXPECT_TRUE(HasRight(Right::OptionTrading));
    EXPECT_FALSE(HasRight(Right::ManualTrade));
    EXPECT_FALSE(HasRight(Right::Derivatives)); // right 5 was given
}

// The server answers in the language the login asked for: its texts are
// read in that language from the accepted login on.
TEST_F(LoginTest, TheServerLanguageIsTheOneTheLoginAskedFor)
{
    // The two languages start out different, so the final check cannot pass unless the login
    // changed the server's language.
    SetServerLanguage(LANG_ENGLISH);
    SetLanguage(LANG_TRADITIONAL);
    LoginAndWait("USER01", "secret01");
    ASSERT_EQ(UserLoginStatus, UserStatus::LoggedIn);
    EXPECT_EQ(ServerLanguage(), LANG_TRADITIONAL);
}

TEST_F(LoginTest, RefusalsReportTheServerText)
{
    struct Case {
        const char* user;
        const char* password;
        const char* text;
        int32_t code;
    };
    // A wrong password and an unknown user give the same answer, so the text does not tell which
    // user ids exist. REFUSED shows the code passed through unchanged and a "!" put after the
    // server's text. FORGER and LATE end with -1 where the script sets no refusal code: the client
    // itself turns the server down.
    const Case cases[] = {
        {"USER01", "wrong", "Login Error -1002:Invalid user id or password!", -1002},
        {"NOBODY", "x", "Login Error -1002:Invalid user id or password!", -1002},
        {"REFUSED", "refused", "Login Error -11460001:Account suspended!", -11460001},
        {"FORGER", "forger", "Login Error -1:Invalid server!!", -1},
        {"LATE", "late", "Login Error -1:Invalid server time!!", -1},
    };
    for (const Case& c : cases) {
        // Assigning a fresh object clears the records in place, so LoginStatusSink still points at
        // the dialog. Without it Ended would see the previous case's Failed step and the wait
        // would be over before the login began.
        dialog_ = RecordingDialog();
        LoginAndWait(c.user, c.password);
        EXPECT_EQ(dialog_.LastText(), c.text) << c.user;
        EXPECT_EQ(dialog_.LastCode(), c.code) << c.user;
        // Read as soon as the dialog has ended: a few polls later the connection is closed and the
        // status has moved on to Idle.
        EXPECT_EQ(UserLoginStatus, UserStatus::Refused) << c.user;
        EXPECT_TRUE(LoginSession.sessionPassword.empty()) << c.user;
        // The refused connection closes and the dialog can log in again.
        ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::Idle; })) << c.user;
        // Read again after the close, because closing the connection must not replace the server's
        // reason with a text of its own.
        EXPECT_EQ(dialog_.LastText(), c.text) << "no second report for " << c.user;
    }
}

TEST_F(LoginTest, ServerTimeAtTheEdgeOfTheWindowPasses)
{
    // A clock that stands still, so that the window's edge stays exact.
    qm::FakeClock clock(1767225600);
    // The server runs in this process beside the client. If a second passed between its stamp and
    // the client's check, the difference would grow from 86400 to 86401 and the login would be
    // refused.
    qm::ScopedClock scoped(clock);
    LoginAndWait("EDGE", "edge");
    EXPECT_EQ(UserLoginStatus, UserStatus::LoggedIn);
}

TEST_F(LoginTest, RedirectMovesTheLoginToTheNamedServer)
{
    std::unique_ptr<SimTradeServer> second = StartServer(true);
    // Both servers read the same script, so the second would redirect MOVED as well unless its
    // path were changed to Accept.
    second->Logic().MutableUser("MOVED")->login = SimLoginPath::Accept;
    server_->Logic().MutableUser("MOVED")->redirect = {"127.0.0.1", second->Port()};

    LoginAndWait("MOVED", "moved");
    ASSERT_TRUE(PollUntil([this] { return UserLoginStatus == UserStatus::LoggedIn || dialog_.Ended(); }));
    EXPECT_EQ(UserLoginStatus, UserStatus::LoggedIn);
    EXPECT_EQ(dialog_.LastText(), "Login OK!");
    EXPECT_EQ(LoginsReceived(*server_), 1);
    EXPECT_EQ(LoginsReceived(*second), 1);
    // The redirect target has taken the place of the typed host: one entry remains, and it has the
    // second server's port.
    ASSERT_EQ(LoginHostLists->trade.size(), 1u);
    EXPECT_EQ(LoginHostLists->trade[0].port, second->Port());
    EXPECT_EQ(LoginSession.redirectCount, 0); // reset by the successful login
}

TEST_F(LoginTest, RedirectLoopStopsAfterFiveReconnects)
{
    // The server names itself as the target, so each login it answers leads back to it and the
    // limit alone can end the loop.
    server_->Logic().MutableUser("MOVED")->redirect = {"127.0.0.1", server_->Port()};
    LoginAndWait("MOVED", "moved");
    ASSERT_TRUE(
        PollUntil([] { return UserLoginStatus == UserStatus::Idle && !LoginSession.redirectReconnect; }));
    // The first login and five reconnects make six logins. The sixth answer is a redirect too, but
    // is reported as a failure.
    EXPECT_EQ(LoginsReceived(*server_), 6);
    EXPECT_EQ(LoginSession.redirectCount, kRedirectLimit);
    EXPECT_EQ(dialog_.LastText(), "Login Error -11460007:Please use another server!");
    EXPECT_EQ(dialog_.steps.back(), TLoginStep::Failed);
}

TEST_F(LoginTest, FailedStartsAreReportedAndLeaveTheDialogUsable)
{
    // No entry at the chosen index.
    char password[] = "secret01";
    // Three entries have the indices 0 to 2, so index 3 picks nothing. The host list stays empty
    // and the login fails before a connection is tried.
    SetLoginHosts("", "", "", "USER01", password, false, false, R"(["a","b","c"])", 3, false);
    EXPECT_TRUE(LoginHostLists->trade.empty());
    LoginRequest = kLoginRequestPending;
    ASSERT_TRUE(PollUntil([this] { return dialog_.Ended(); }));
    EXPECT_EQ(dialog_.LastText(), "Unable to connect: Error -1!");
    EXPECT_LT(dialog_.LastCode(), 0);
    EXPECT_EQ(UserLoginStatus, UserStatus::Idle);

    // Nothing listening at the host.
    uint16_t deadPort = 0;
    {
        // Starting a server and destroying it again yields a port that was just free and at which
        // nothing listens any more. It leaves the polling list before the end of the block
        // destroys it.
        std::unique_ptr<SimTradeServer> gone = StartServer(true);
        deadPort = gone->Port();
        servers_.pop_back();
    }
    dialog_ = RecordingDialog();
    PressLogin("127.0.0.1:" + std::to_string(deadPort), "USER01", "secret01");
    ASSERT_TRUE(PollUntil([this] { return dialog_.Ended(); }));
    EXPECT_EQ(dialog_.LastText(), "Unable to connect: Error -61!");
    EXPECT_EQ(dialog_.LastCode(), -61);
    EXPECT_EQ(UserLoginStatus, UserStatus::Idle);

    // A working host afterwards logs in.
    dialog_ = RecordingDialog();
    LoginAndWait("USER01", "secret01");
    EXPECT_EQ(UserLoginStatus, UserStatus::LoggedIn);
}

TEST_F(LoginTest, PlainLinkKeepsThePasswordUnlessAllowed)
{
    std::unique_ptr<SimTradeServer> plain = StartServer(false);
    // Turns TLS off for the trade link to match the plain server. The second half of the test
    // changes nothing but allowUnencryptedLinks, so that setting alone decides between refusal and
    // login.
    LoginSettings.traderLink.sslEnabled = false;
    PressLogin(Host(*plain), "USER01", "secret01");
    ASSERT_TRUE(PollUntil([this] { return dialog_.Ended(); }));
    EXPECT_EQ(dialog_.LastText(), "The connection is not encrypted: the password was not sent!");
    EXPECT_LT(dialog_.LastCode(), 0);
    EXPECT_EQ(LoginsReceived(*plain), 0);
    // Lets the refused connection close first, so that the second press starts from Idle.
    ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::Idle; }));

    LoginSettings.allowUnencryptedLinks = true;
    dialog_ = RecordingDialog();
    PressLogin(Host(*plain), "USER01", "secret01");
    ASSERT_TRUE(PollUntil([this] { return dialog_.Ended(); }));
    EXPECT_EQ(UserLoginStatus, UserStatus::LoggedIn);
}

TEST_F(LoginTest, ServerThatNeverAnswersTimesOut)
{
    qm::FakeClock clock(1767225600);
    qm::ScopedClock scoped(clock);
    PressLogin(Host(*server_), "SILENT", "silent");
    // The clock is moved only after the login has been sent, so the wait that runs out is the one
    // for the answer and not the one for the connection.
    ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::LoginSent; }));
    clock.AdvanceSeconds(TTccLink::kLoginTimeoutSeconds + 1);
    ASSERT_TRUE(PollUntil([this] { return dialog_.Ended(); })) << "the login hangs";
    EXPECT_EQ(dialog_.LastText(), "No answer from the server to the login!");
    EXPECT_LT(dialog_.LastCode(), 0);
    EXPECT_EQ(UserLoginStatus, UserStatus::Idle);
}

// Any login answer marks the link as logged in; the next connection must
// start its wait afresh, or a server that stalls in the TLS handshake keeps
// the dialog waiting for ever.
TEST_F(LoginTest, HandshakeThatStallsAfterAnEarlierAnswerTimesOut)
{
    qm::FakeClock clock(1767225600);
    qm::ScopedClock scoped(clock);
    LoginAndWait("USER01", "wrong");
    ASSERT_EQ(UserLoginStatus, UserStatus::Refused);
    ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::Idle; }));

    qm::testsupport::LoopbackPeer mute; // takes the connection, never speaks TLS
    dialog_ = RecordingDialog();
    PressLogin("127.0.0.1:" + std::to_string(mute.Port()), "USER01", "secret01");
    ASSERT_TRUE(PollUntil([] { return TccLink->State() == kSockStateTlsConnecting; }));
    // Two jumps with a poll between them: the first passes the login's time limit, the poll lets
    // the client notice and begin to close, and the second passes the limit for closing. In a
    // single jump the closing period would not have started yet.
    clock.AdvanceSeconds(TTccLink::kLoginTimeoutSeconds + 1);
    Poll();
    clock.AdvanceSeconds(KvtSockCli::kClosingSeconds + 1);
    ASSERT_TRUE(PollUntil([this] { return dialog_.Ended(); })) << "the login hangs";
    EXPECT_LT(dialog_.LastCode(), 0);
    EXPECT_EQ(UserLoginStatus, UserStatus::Idle);
}

// The pin is the one kept with the chosen profile's system.
class PinningTest : public LoginTest {
  protected:
    void TearDown() override
    {
        // Takes the profile away before the shared clean-up, so that a later login does not look
        // for this test's pin.
        LoginSettings.profileSystemId.clear();
        LoginTest::TearDown();
    }
    // Stores the pin in the form the login reads it: a JSON array, encrypted, under the profile's
    // system id. The entry before the token makes the reader pass over one that has no token. The
    // settings are closed before the login, and closing has to report success.
    void Pin(const std::string& token)
    {
        const std::string json = R"([{"other":1},{"token":")" + token + R"("}])";
        char kept[2048];
        ASSERT_GT(EncryptPassword(json.c_str(), kept, sizeof(kept)), 0);
        TRegIniPtr root = OpenRootIni();
        ASSERT_TRUE(root);
        root->WriteString("Profile\\PINSYS", "2037", kept);
        ASSERT_TRUE(CloseIni(std::move(root)));
        LoginSettings.profileSystemId = "PINSYS";
    }
    std::string Fingerprint() const
    {
        char text[96];
        EXPECT_TRUE(CertFingerprintText(cert_.cert.get(), text, sizeof(text)));
        return text;
    }
};

TEST_F(PinningTest, MatchingPinLogsIn)
{
    Pin(Fingerprint());
    LoginAndWait("USER01", "secret01");
    EXPECT_EQ(UserLoginStatus, UserStatus::LoggedIn);
}

TEST_F(PinningTest, WrongFingerprintRefusesBeforeThePasswordIsSent)
{
    std::string wrong = Fingerprint();
    // Exactly one character changes: A becomes B, and anything else becomes A. The length stays
    // the same, so the refusal comes from the comparison and not from a malformed pin.
    wrong[0] = wrong[0] == 'A' ? 'B' : 'A';
    Pin(wrong);
    LoginAndWait("USER01", "secret01");
    EXPECT_EQ(dialog_.LastText(), "Warning - cert pinning failed: Server cert fingerprint not matched!");
    EXPECT_EQ(dialog_.LastCode(), -1);
    EXPECT_EQ(UserLoginStatus, UserStatus::Refused);
    EXPECT_EQ(LoginsReceived(*server_), 0);
    ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::Idle; }));
}

TEST_F(PinningTest, CertificateOutsideTheBrokerRootIsRefused)
{
    // The pin matches the server's certificate, so the root check is left as the one that can
    // fail.
    Pin(Fingerprint());
    qm::testsupport::TestPki otherPki;
    PressLogin(Host(*server_), "USER01", "secret01");
    // The handshake trusts what the link was set up with; the pin's root
    // check then asks for another broker CA.
    ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::Connecting; }));
    SetBrokerCaFile(otherPki.CaFile().c_str());
    ASSERT_TRUE(PollUntil([this] { return dialog_.Ended(); }));
    EXPECT_EQ(dialog_.LastText(), "Warning - cert pinning failed: Server root cert not trusted!");
    EXPECT_EQ(UserLoginStatus, UserStatus::Refused);
    EXPECT_EQ(LoginsReceived(*server_), 0);
}

TEST_F(LoginTest, ExistingLinkConnectsToItsServerAddress)
{
    // A margin-check link (right bit 2) whose server the trade server names.
    KvtSockSvr marginServer(2);
    // Port 0 lets the system choose a free port, which ListenPort then gives for the simulated
    // address replies.
    ASSERT_EQ(marginServer.ListenOn("127.0.0.1", 0, 5, kAcceptNonBlocking), 0);
    server_->Logic().SetAddresses(kLinkCodeMarginCheck, {{"127.0.0.1", marginServer.ListenPort()}});
    server_->Logic().SetAddresses(kLinkCodeTradeBlotter, {{"127.0.0.1", marginServer.ListenPort()}});
    KvtSockCli marginLink;
    // The slot points at a local variable. It is set back to null before ASSERT_TRUE(connected),
    // which could leave the test early and destroy the link while the slot still refers to it.
    LinkSlots[kLinkMarginCheck] = &marginLink;
    LoginSettings.marginCheckLink.sslEnabled = false;

    LoginAndWait("USER01", "secret01");
    ASSERT_EQ(UserLoginStatus, UserStatus::LoggedIn);
    // marginServer is not in servers_, so the condition polls it as well; Poll alone would not
    // accept the connection.
    const bool connected = PollUntil([&] {
        marginServer.Poll();
        return marginLink.IsConnected();
    });
    LinkSlots[kLinkMarginCheck] = nullptr;
    ASSERT_TRUE(connected);
    EXPECT_EQ(LinkLoginStatus[kLinkMarginCheck], LinkStatus::Connecting);
    EXPECT_EQ(LoginHostLists->marginCheck.size(), 1u);
    // The blotter link needs right bit 181 as well, which the user lacks.
    EXPECT_NE(LinkLoginStatus[kLinkTradeBlotter], LinkStatus::Connecting);
    LinkLoginStatus[kLinkMarginCheck] = LinkStatus::Idle;
}

TEST_F(LoginTest, LoginThroughTheProxyTunnel)
{
    qm::testsupport::FakeProxy proxy("puser", "ppass");
    UseProxyTunnel(proxy);

    LoginAndWait("USER01", "secret01");
    EXPECT_EQ(UserLoginStatus, UserStatus::LoggedIn);
    ASSERT_EQ(proxy.Requests().size(), 1u);
    // rfind with start position 0 can match at the beginning alone, so this checks that the
    // request line starts with CONNECT and the server's address.
    EXPECT_EQ(proxy.Requests()[0].rfind("CONNECT 127.0.0.1:" + std::to_string(server_->Port()), 0), 0u);
    EXPECT_TRUE(TunnelStarted());

    ASSERT_EQ(CliLogout(), 0);
    ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::Idle; }));
    EXPECT_FALSE(TunnelStarted()); // the trade link's close stops the tunnel
    StopUsingProxyTunnel();
}

TEST_F(LoginTest, RefusedTunnelConnectReleasesItsMapping)
{
    qm::testsupport::FakeProxy proxy("puser", "ppass");
    UseProxyTunnel(proxy);
    // The proxy itself can be reached; the address it is asked to connect to has no listener. The
    // failure thus happens after the tunnel mapping was made.
    PressLogin("127.0.0.1:" + std::to_string(qm::testsupport::UnusedLoopbackPort()), "USER01", "secret01");
    ASSERT_TRUE(PollUntil([this] { return dialog_.Ended(); })) << "the login hangs";
    EXPECT_EQ(dialog_.steps.back(), TLoginStep::Failed);
    EXPECT_LT(dialog_.LastCode(), 0);
    // Released with the report: a Login pressed at once maps anew and must
    // not leave this mapping behind.
    EXPECT_EQ(TunnelMappingHandles[kTunnelTradeLink], 0);
    EXPECT_FALSE(TunnelStarted());
    StopUsingProxyTunnel();
}

// Login pressed while the previous connection is still closing (after a
// logout or a refusal) goes ahead on a new connection once the old one has
// closed: one login sent, no failure reported on the way.
TEST_F(LoginTest, LoginPressedWhileThePreviousConnectionClosesGoesAhead)
{
    struct Case {
        const char* name;
        const char* firstPassword;
        UserStatus firstEnd;
    };
    const Case cases[] = {
        {"after a logout", "secret01", UserStatus::LoggedOut},
        {"after a refusal", "wrong", UserStatus::Refused},
    };
    for (const Case& c : cases) {
        dialog_ = RecordingDialog();
        LoginAndWait("USER01", c.firstPassword);
        // Stops at LoggedOut, before Idle: the logout has been answered but the old connection is
        // not closed yet, which is the moment under test. The refusal case is there already when
        // LoginAndWait returns.
        if (c.firstEnd == UserStatus::LoggedOut) {
            ASSERT_EQ(CliLogout(), 0);
            ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::LoggedOut; })) << c.name;
        }
        ASSERT_EQ(UserLoginStatus, c.firstEnd) << c.name;
        // The server's record runs on across both cases, so the check below compares with this
        // count and not with 1.
        const int loginsBefore = LoginsReceived(*server_);

        // The dialog's press once its hosts are ready: the connect is asked
        // for in the same step.
        dialog_ = RecordingDialog();
        char password[] = "secret01";
        SetLoginHosts(Host(*server_).c_str(), "", "", "USER01", password, false, false, "", -1, false);
        Connect2();
        ASSERT_TRUE(PollUntil([this] { return dialog_.Ended(); })) << "the login hangs " << c.name;
        EXPECT_EQ(UserLoginStatus, UserStatus::LoggedIn) << c.name;
        EXPECT_EQ(dialog_.LastText(), "Login OK!") << c.name;
        EXPECT_EQ(LoginsReceived(*server_), loginsBefore + 1) << c.name;

        ASSERT_EQ(CliLogout(), 0);
        ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::Idle; })) << c.name;
    }
}

TEST_F(LoginTest, StillLoggedInQueuesTheNotice)
{
    const auto& popups = io_.popups;
    io_.popups.clear();
    LoginAndWait("USER01", "secret01");
    ASSERT_EQ(UserLoginStatus, UserStatus::LoggedIn);
    // Called directly while the session is up. The one pop-up is the notice.
    CliLogin();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].first, "Still logged in, please logout first!");
    EXPECT_EQ(popups[0].second, "Login");
}

// The log's lines name who they were written for: the tag carries the
// accessed account at the trade server's certificate name, and a refused
// login names the user id that was tried.
TEST_F(LoginTest, LogLinesNameTheUserAndTheAccount)
{
    const std::filesystem::path logs = folder_ / "data";
    std::filesystem::create_directories(logs);
    SetDataFolder(logs.string());
    const auto logText = [&] {
        std::string text;
        // Joins the text of the files in the folder, so the test does not depend on how the log
        // names them.
        for (const auto& entry : std::filesystem::directory_iterator(logs)) {
            std::ifstream file(entry.path());
            text.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        return text;
    };

    LoginAndWait("USER01", "wrong");
    ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::Idle; }));
    EXPECT_NE(logText().find("User Login: User USER01 Return -1002"), std::string::npos) << logText();

    dialog_ = RecordingDialog();
    LoginAndWait("USER01", "secret01");
    ASSERT_EQ(UserLoginStatus, UserStatus::LoggedIn);
    char account[17] = "ACC1";
    ASSERT_EQ(SendAccAccessReq(account, 0, 0), 0);
    ASSERT_TRUE(PollUntil([] { return AccLoginStatus != AccStatus::Requested; }));
    WriteLog("with the account");
    EXPECT_NE(logText().find("[ACC1@tradesrv.test] with the account"), std::string::npos) << logText();

    ASSERT_EQ(SendAccReleaseReq(), 0);
    ASSERT_TRUE(PollUntil([] { return AccLoginStatus != AccStatus::Releasing; }));
    WriteLog("account released");
    EXPECT_NE(logText().find("[NotLoggedIn] account released"), std::string::npos) << logText();
    SetDataFolder("");
}

} // namespace
