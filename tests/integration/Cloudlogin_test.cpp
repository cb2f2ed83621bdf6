// The login with a cloud profile against the sim's trade server and web
// service: the login road through the cloud (5 -> 7 -> 9 -> 11), the chain of
// profiles and downloads that follows the account load, and every failing,
// slow or malformed answer ending in a login that goes on, never a hang.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/ini/Inifile.h"
#include "base/seam/Installation.h"
#include "core/Brokerlist.h"
#include "core/Commonio.h"
#include "core/Httport.h"
#include "core/Kvtsslsock.h"
#include "core/Regini.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "session/Cloudprofile.h"
#include "session/Cloudstate.h"
#include "session/Loginhooks.h"
#include "session/Loginreply.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"
#include "session/Pswcipher.h"
#include "session/Sessionreset.h"
#include "session/Speedtest.h"
#include "sim/Simserver.h"
#include "sim/Simweb.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Testpki.h"

namespace {

// The limit for each wait in this fixture, also given to the five probes as their timeout. A login
// that stops moving therefore fails its test after 40 seconds instead of blocking the run.
constexpr int kCloudloginWaitSeconds = 40;

using qm::sim::SimWebFault;
using qm::sim::SimWebServer;

// USER01 is an AE (right 2) with the done-trade report (right 209) and right 5,
// so that the broker list is wanted.
constexpr const char* kCloudloginSimData = R"(
[server]
system_id = SYSCLOUD
[user USER01]
password = secret01
rights = 0x00000024, 0, 0, 0, 0, 0, 0x00020000
accounts = ACC1
[account ACC1]
name = Cloud Account
)";

// Stands in for the login dialog: the login code reports to it through LoginStatusSink, and the
// tests watch the step it stored last. It answers that this is no demo login.
class CloudDialog : public TLoginStatusSink {
  public:
    void SetStatus(const char* text, int32_t) override { texts.emplace_back(text); }
    void SetProgress(TLoginStep step) override { last = step; }
    void CloseLoggedIn() override {}
    bool ShowLogin(const char*, bool, bool) override { return false; }
    void OnLoginRequest() override {}
    bool IsDemoLogin() const override { return false; }
    // Failed counts as an end too, so a refused login stops the wait at once and the status check
    // after it reports the refusal, not a timeout.
    bool Ended() const { return last == TLoginStep::Failed || last == TLoginStep::LoggedIn; }

    std::vector<std::string> texts;
    // Starts at a step that Ended() does not accept, so assigning a fresh CloudDialog makes the
    // object ready to wait for another login.
    TLoginStep last = TLoginStep::Connecting;
};

// Client, trade server and web service all run on the test's own thread and move only when Poll()
// is called. Nothing happens between two polls, so a test can change a switch or a flag there
// without a race.
class CloudLoginTest : public qm::testsupport::ProgramStateTest {
  protected:
    qm::Installation loginReq_;
    void SetUp() override
    {
        // The process number and the test name keep runs that go on at the same time out of each
        // other's folder. A folder left by an earlier process with the same number is deleted
        // first.
        folder_ = std::filesystem::temp_directory_path() /
                  ("qm-cloud-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "data");
        // Moves the config home into the test's folder, so that files placed by this variable are
        // found by AllFiles() and deleted with the rest in TearDown.
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        SetRegRoot("quelmont");
        SetDataFolder((folder_ / "data").string());
        // One certificate serves both servers. The client is told of the authority that issued it,
        // so the TLS handshakes with either server can be verified.
        const auto cert = pki_.IssueLoopbackServer();
        SetBrokerCaFile(pki_.CaFile().c_str());
        qm::testing::ResetSession();
        qm::testing::ResetCloudState();
        // Keeps the latest batch of records. A non-empty doneTrades_ is how the chain test learns
        // that the report was fetched and parsed.
        CloudHooks.doneTrades = [this](const std::vector<TDoneTradeRecord>& records) {
            doneTrades_ = records;
        };
        LoginStatusSink = &dialog_;
        InstallLoginReq(loginReq_);
        CliCallInit();

        qm::sim::SimData data;
        ASSERT_EQ(qm::sim::ParseSimData(kCloudloginSimData, data), "");
        trade_ = std::make_unique<qm::sim::SimTradeServer>(data);
        qm::sim::SimServerOptions options;
        options.certFile = cert.certFile;
        options.keyFile = cert.keyFile;
        // Must come before the web options are filled: TradeHost() reads the port from the running
        // trade server, and the web service hands that host out in its profiles.
        ASSERT_EQ(trade_->Start(options), "");
        qm::sim::SimWebOptions webOptions;
        webOptions.certFile = cert.certFile;
        webOptions.keyFile = cert.keyFile;
        webOptions.systemId = "SYSCLOUD";
        webOptions.tradeHost = TradeHost();
        webOptions.priceHost = "127.0.0.1";
        // No price server is started in this fixture; the profile merely names a host and port for
        // one.
        webOptions.pricePort = 1;
        ASSERT_EQ(web_.Start(webOptions), "");
        // One done trade of an account the trade server does not book.
        web_.SetSwitch("/ssoApi/reporting/doneTrade",
                       qm::sim::TextAnswer(
                           R"({"result_code":0,"result_msg":"","data":{"recordData":[{"recNo":1,)"
                           R"("doneTradeTime":1700000000000,"accNo":"A1","accOrderNo":3,"tradeNo":5,)"
                           R"("tradeRef":"R1","buySell":"B","ProdCode":"P1","tradeQty":2,"orderNo":9,)"
                           R"("extOrderNo":"E9","ref":"X","doneTradeDate":1700000000000,"initiator":"U1",)"
                           R"("status":1,"gatewayCode":"G1","decInPrc":0,"timeStamp":1.5,"remarked":0,)"
                           R"("tradePrice":100}],"total":1}})"));
        // The five links lead to the same web service and differ only in their path, /c1 to /c5. A
        // test can thus make one link fail and leave the others working.
        for (int i = 0; i < 5; ++i)
            CloudState.cloudLinks[i] = web_.Base() + "/c" + std::to_string(i + 1);
        // Five TLS handshakes with a server polled on this thread can outlast
        // the probes' 3-5 s limits on a loaded machine, and then every case
        // takes the all-probes-failed road; no case here is about those limits.
        PollCloudClient();
        for (int i = 0; i < 5; ++i)
            CloudClient()->Probe(i).timeout = kCloudloginWaitSeconds;
    }

    void TearDown() override
    {
        // The client goes first, while both servers still exist: they are members and are
        // destroyed only after TearDown. The folder goes last, once the data folder setting no
        // longer points into it.
        CliCallFree();
        qm::testing::ResetSession();
        qm::testing::ResetCloudState();
        // The chain test sets this global to 1, so it is put back here for the next test in the
        // same process.
        BrokerListNeeded = 0;
        SetBrokerCaFile("");
        SetDataFolder("");
        std::filesystem::remove_all(folder_);
    }

    // Usable only after the trade server has started, since its port is asked for on each call.
    std::string TradeHost() const { return "127.0.0.1:" + std::to_string(trade_->Port()); }

    // One main-loop step; the login request codes it passes are recorded.
    void Poll()
    {
        // The client's two polls come before the servers' two, so a request written in this step
        // can be served in the same step and its answer read in the next.
        CliPoll();
        HttportPoll();
        trade_->Poll();
        web_.Poll();
        // Only changes are kept: codes read as 5, 5, 7, 7, 9 are stored as 5, 7, 9. A code that is
        // set and replaced within one step is not seen.
        if (states_.empty() || states_.back() != LoginRequest)
            states_.push_back(LoginRequest);
    }

    // Returns false when the limit passes with the condition still unmet, so callers assert on the
    // result.
    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done, [this] { Poll(); }, kCloudloginWaitSeconds);
    }

    // Runs one whole login and can be called again after a logout. The ASSERT lines leave only
    // this helper on failure; the calling test itself goes on with its next line.
    void LoginThroughTheCloud()
    {
        char password[] = "secret01";
        SetLoginHosts(TradeHost().c_str(), "", "", "USER01", password, false, false, "", -1, false);
        // Setting this code is what starts the login, which the polls then carry on. The record
        // restarts with the same code, so the pending state is in it even if the first poll
        // already moves on.
        LoginRequest = kLoginRequestPending;
        states_ = {LoginRequest};
        ASSERT_TRUE(PollUntil([this] { return dialog_.Ended(); })) << "the login hangs";
        ASSERT_EQ(UserLoginStatus, UserStatus::LoggedIn);
        // Once logged in, DecryptPSW gives the session token. The tests compare it with the
        // sso_token of later requests and search the written files for it.
        token_ = DecryptPSW();
        ASSERT_FALSE(token_.empty());
    }

    // Needs a finished login. A return of 0 only means the request was accepted; the data arrives
    // during the polls, and its arrival sets off the profile chain.
    void LoadAccount()
    {
        char account[17] = "ACC1";
        ASSERT_EQ(SendAccAccessReq(account, 0, 0), 0);
        ASSERT_TRUE(PollUntil([] { return AccountLoaded; }));
    }

    // The first request whose query holds `part`.
    qm::sim::SimWebRequest Request(const std::string& part) const
    {
        for (const auto& request : web_.Received()) {
            if (request.query.find(part) != std::string::npos)
                return request;
        }
        // Without a match the result has an empty query, so a caller's search in it finds nothing
        // and its check fails with a plain message.
        return {};
    }

    // Matches a part of the path, so one call adds up the requests over all five /cN links. The
    // count covers the whole test and does not restart between the cases of a loop.
    int Requests(const std::string& pathPart) const
    {
        int count = 0;
        for (const auto& request : web_.Received())
            count += request.path.find(pathPart) != std::string::npos;
        return count;
    }

    // Called between the cases of a loop, so that a message found by LogText() comes from the
    // current case. Caches and other files stay.
    void ClearLogs() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(folder_ / "data")) {
            if (entry.path().extension() == ".log")
                std::filesystem::remove(entry.path());
        }
    }

    // What the web service was asked, then the log: the story of a stalled chain.
    std::string Trace() const
    {
        std::string text = "\n";
        for (const auto& request : web_.Received())
            text += request.method + " " + request.path + "?" + request.query + "\n";
        return text + LogText();
    }

    // Reads whatever lies directly in the data folder, caches included, not just files ending in
    // .log.
    std::string LogText() const
    {
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(folder_ / "data")) {
            std::ifstream file(entry.path(), std::ios::binary);
            all.append(std::istreambuf_iterator<char>(file), {});
        }
        return all;
    }

    // Every file the run wrote (logs, caches, settings, login profile).
    std::string AllFiles() const
    {
        // Starts at the test's root folder and goes down into every subfolder, so it also covers
        // settings kept outside the data folder.
        std::string all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream file(entry.path(), std::ios::binary);
            all.append(std::istreambuf_iterator<char>(file), {});
        }
        return all;
    }

    // True if the expected codes occur in this order, with others allowed between them. For states
    // 5, 7, 9, 11 the list {5, 9} matches: the position goes to 1 at 5, stays at 7 and reaches 2
    // at 9. {9, 5} stops at 1 and does not match.
    static bool Has(const std::vector<uint8_t>& states, std::vector<uint8_t> expected)
    {
        size_t at = 0;
        for (uint8_t state : states)
            at += at < expected.size() && state == expected[at];
        return at == expected.size();
    }

    std::filesystem::path folder_;
    qm::testsupport::TestPki pki_;
    std::unique_ptr<qm::sim::SimTradeServer> trade_;
    SimWebServer web_;
    CloudDialog dialog_;
    std::vector<uint8_t> states_;
    std::vector<TDoneTradeRecord> doneTrades_;
    std::string token_;
};

TEST_F(CloudLoginTest, LoginGoesThroughTheCloudAndTheChainFollowsTheAccountLoad)
{
    LoginThroughTheCloud();
    EXPECT_TRUE(Has(states_, {kLoginRequestPending, kLoginRequestCloudStarted, kLoginRequestCloudSent,
                              kLoginRequestConnect, kLoginRequestNone, kLoginRequestDone}));
    ASSERT_EQ(Requests("/apiCenter/profile/url"), 1);
    const qm::sim::SimWebRequest init = Request("action=init");
    // The ampersand right after the address shows that the port was left out, although the login
    // was given host and port.
    EXPECT_NE(init.query.find("login_host=127.0.0.1&"), std::string::npos) << init.query;
    EXPECT_NE(init.query.find("&action=init"), std::string::npos);
    EXPECT_EQ(CloudState.externalIp, "203.0.113.7");

    // Nothing more is asked until the account data has loaded.
    EXPECT_EQ(Requests("download_systemprofile"), 0);
    // Both flags have to be set before LoadAccount(), because the chain starts from the account
    // load: the first asks for new probes, the second for the broker list.
    CloudState.probeRerun = true;
    BrokerListNeeded = 1;
    LoadAccount();
    // Waits for both results, because nothing here fixes which one comes first. The request counts
    // below are read only after that.
    ASSERT_TRUE(PollUntil([this] {
        return !doneTrades_.empty() && std::filesystem::exists(folder_ / "data" / "broker_json0.txt");
    })) << "the chain stops"
        << Trace();
    EXPECT_EQ(Requests("download_systemprofile"), 1);
    // One request came from the login's init and one from the chain.
    EXPECT_EQ(Requests("/apiCenter/profile/url"), 2);
    EXPECT_EQ(Requests("catalog/downloadMenu"), 1);
    EXPECT_EQ(Requests("brokerList/1/0"), 1);
    EXPECT_EQ(Requests("disclaimer.php"), 1);

    // The system profile's hosts reach the login profile and the server groups.
    TIniFile profile(LoginProfileFile());
    EXPECT_EQ(profile.ReadString("SYSCLOUD", "Host", ""), TradeHost());
    EXPECT_EQ(profile.ReadString("SYSCLOUD", "HostList", ""), "[\"" + TradeHost() + "\"]");
    EXPECT_EQ(profile.ReadString("SYSCLOUD", "UserIdList", ""), "USER01");
    ASSERT_EQ(CloudState.profileHosts.size(), 3u);
    EXPECT_STREQ(CloudState.profileHosts[0].hosts, "[\"127.0.0.1\"]");
    // Searching backwards from position 0 is a test for the start of the text. The digit after
    // "/c" is left open, since any of the five links may win the speed test.
    EXPECT_EQ(std::string(MachineOptions.SpeedTestLink).rfind(web_.Base() + "/c", 0), 0u);
    // The new profile's links; the pin value is never kept in clear.
    EXPECT_EQ(CloudState.link3001, web_.Base() + "/");
    TRegIniPtr registry = OpenRootIni();
    ASSERT_TRUE(registry);
    EXPECT_EQ(registry->ReadString("Profile\\SYSCLOUD", "3001", ""), web_.Base() + "/");
    EXPECT_EQ(registry->ReadString("OldProfile\\SYSCLOUD", "plink", ""), "[\"127.0.0.1\"]");

    // The done-trade report went as a JSON POST; its body did not stay behind.
    bool posted = false;
    // With several matching requests the last one decides; with none, posted stays false and the
    // check below fails.
    for (const auto& request : web_.Received()) {
        if (request.path.find("doneTrade") == std::string::npos)
            continue;
        posted = request.method == "POST" && request.contentType == "application/json" &&
                 request.body.find("\"sso_token\":\"" + token_ + "\"") != std::string::npos;
    }
    EXPECT_TRUE(posted);
    EXPECT_EQ(doneTrades_[0].tradeNo, 5);
    // The service sends milliseconds and the record holds seconds: 1700000000000 / 1000 =
    // 1700000000.
    EXPECT_EQ(doneTrades_[0].tradeTime, 1700000000);
    for (const auto& request : web_.Received()) {
        if (request.path.find("doneTrade") == std::string::npos) {
            EXPECT_EQ(request.method, "GET") << request.path;
        }
    }

    // Caches: the catalogue and broker list sealed, the disclaimer as received.
    std::ifstream cached(folder_ / "data" / "SYSCLOUD_product_json.txt");
    // The extra parentheses keep the compiler from reading this line as the declaration of a
    // function.
    std::string cacheText((std::istreambuf_iterator<char>(cached)), {});
    // Checked first, because an empty or absent cache would also pass the search for readable text
    // below.
    EXPECT_FALSE(cacheText.empty());
    EXPECT_EQ(cacheText.find("catalogData"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "data" / "broker_json0.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder_ / "data" / "SYSCLOUD_disclaimer0.html"));
    EXPECT_EQ(CloudState.catalogueState, CatalogueState::Downloaded);

    // The token went out in the requests and nowhere else.
    EXPECT_NE(Request("app_theme=").query.find("sso_token=" + token_), std::string::npos);
    EXPECT_EQ(AllFiles().find(token_), std::string::npos);
}

// A probe loses by an error status as well as by a normal answer with the wrong text. With no
// winner there is no link to ask for a profile, so the login goes straight to connecting.
TEST_F(CloudLoginTest, ProbesWithoutAWinnerLetTheLoginConnect)
{
    struct Case {
        const char* name;
        qm::sim::SimWebSwitch answer;
    };
    const Case cases[] = {
        {"server errors", qm::sim::StatusAnswer(500)},
        {"another text", qm::sim::TextAnswer("HELLO-WRLD")},
    };
    for (const Case& c : cases) {
        // All five links need the bad answer: a single good one would win and take the login
        // through the cloud.
        for (int i = 1; i <= 5; ++i)
            web_.SetSwitch("/c" + std::to_string(i) + "/vqmpserver/testspeed.php", c.answer);
        // Without a fresh dialog the LoggedIn step of the previous case would end the next wait
        // before its login had begun.
        dialog_ = CloudDialog();
        ClearLogs();
        LoginThroughTheCloud();
        EXPECT_TRUE(Has(states_, {kLoginRequestPending, kLoginRequestCloudStarted, kLoginRequestConnect,
                                  kLoginRequestDone}))
            << c.name;
        // With a single code in the list, Has() simply tells whether that code was ever recorded.
        EXPECT_FALSE(Has(states_, {kLoginRequestCloudSent})) << c.name;
        EXPECT_EQ(Requests("/apiCenter/profile/url"), 0) << c.name;
        EXPECT_NE(LogText().find("Profile Speed Test Link(1-5) Conn Exception!"), std::string::npos)
            << c.name;
        // The next case needs a user who is logged out, and the logout takes effect only during
        // the polls.
        ASSERT_EQ(CliLogout(), 0);
        ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::Idle; })) << c.name;
    }
}

TEST_F(CloudLoginTest, AFailingInitProfileStillLogsIn)
{
    struct Case {
        const char* name;
        qm::sim::SimWebSwitch answer;
        const char* logged;
    };
    // The slow answer comes after 11 seconds, well within the 40-second wait. A login that waited
    // for it would still finish, so it is the logged error that shows the client gave up first.
    const Case cases[] = {
        {"not found", qm::sim::StatusAnswer(404), "New Profile Any Error (errCode=-22, responseCode=404) !"},
        {"empty", qm::sim::FaultAnswer(SimWebFault::Empty), "URL Download Data Size=0"},
        {"not JSON", qm::sim::FaultAnswer(SimWebFault::BadJson), "NewProfile Query Error: -1 : not JSON"},
        {"too slow", qm::sim::SlowAnswer(11000), "New Profile Any Error (errCode=-28, responseCode=0) !"},
    };
    for (const Case& c : cases) {
        // Here the probes still work and any link may win, so the failing answer is set on each of
        // them.
        for (int i = 1; i <= 5; ++i)
            web_.SetSwitch("/c" + std::to_string(i) + "/apiCenter/profile/url", c.answer);
        dialog_ = CloudDialog();
        ClearLogs();
        LoginThroughTheCloud();
        EXPECT_TRUE(Has(states_, {kLoginRequestCloudStarted, kLoginRequestCloudSent, kLoginRequestConnect,
                                  kLoginRequestDone}))
            << c.name;
        EXPECT_NE(LogText().find(c.logged), std::string::npos) << c.name;
        ASSERT_EQ(CliLogout(), 0);
        ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::Idle; })) << c.name;
    }
}

TEST_F(CloudLoginTest, FailedProfilesFallBackAndAreNotAskedOnEveryPoll)
{
    LoginThroughTheCloud();
    // After the login only the first cloud server answers its probe.
    web_.SetSwitch("/c1/vqmpserver/download_systemprofile.php", qm::sim::StatusAnswer(500));
    // With the other four out of the race, the new probes can only choose /c1, the link that
    // carries the two failing answers.
    for (int i = 2; i <= 5; ++i)
        web_.SetSwitch("/c" + std::to_string(i) + "/vqmpserver/testspeed.php", qm::sim::StatusAnswer(500));
    web_.SetSwitch("/c1/apiCenter/profile/url", qm::sim::FaultAnswer(SimWebFault::BadJson));
    CloudState.probeRerun = true;
    LoadAccount();
    // The first request belongs to the login. The count rises when the server receives the second,
    // before the client has read the answer, so the fallback needs a wait of its own below.
    ASSERT_TRUE(PollUntil([this] { return Requests("/apiCenter/profile/url") == 2; }));
    EXPECT_NE(LogText().find("System Profile Error (errCode=-22, responseCode=500) !"), std::string::npos);
    EXPECT_TRUE(CloudState.profileFailed);
    // The refused new profile falls back to the default profile and waits.
    ASSERT_TRUE(PollUntil([] { return CloudState.externalIp == "error ip"; }));
    // A client that asked again on each poll would push the count well past 2 during these extra
    // steps.
    for (int i = 0; i < 200; ++i)
        Poll();
    EXPECT_EQ(Requests("/apiCenter/profile/url"), 2);
    EXPECT_EQ(dialog_.last, TLoginStep::LoggedIn);
    // The default profile keeps the port the login went to.
    TIniFile profile(LoginProfileFile());
    EXPECT_EQ(profile.ReadString("SYSCLOUD", "Host", ""), TradeHost());
    // The text is compared exactly, including the space before the closing bracket.
    EXPECT_EQ(profile.ReadString("SYSCLOUD", "EspHostList", ""), "[\"" + TradeHost() + "\" ]");
}

} // namespace
