// Two trading systems of the loopback broker, in-process: trade servers A
// and B with their own users and accounts, and the broker's web service,
// whose system profile lists both. User SWITCH1 of system A holds SWITCH2 on
// system B (and the other way round), both with the switch right, so each
// trade server's system list names the two systems. The fixture plays the
// main window's part in a switch: its poll moves a logged-out switch on and
// runs the login tick.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/seam/Installation.h"
#include "core/Commonio.h"
#include "core/Httport.h"
#include "core/Kvtsslsock.h"
#include "core/Regini.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "links/Tcclink.h"
#include "session/Cloudstate.h"
#include "session/Linkcheck.h"
#include "session/Loginhooks.h"
#include "session/Loginreply.h"
#include "session/Loginreq.h"
#include "session/Sessionreset.h"
#include "session/Speedtest.h"
#include "session/Switchsystem.h"
#include "sim/Simserver.h"
#include "sim/Simweb.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Recordingio.h"
#include "tests/support/Testpki.h"

namespace qm::testsupport {

// Rights word 5 bit 2: right 162, the switch between trading systems.
constexpr const char* kSystemAData = R"(
[server]
system_id = SYSA
[user SWITCH1]
password = secret1
rights = 0, 0, 0, 0, 0, 0x00000004
accounts = ACCA1
system = SYSA, SWITCH1, (Securities), (證券), (证券)
system = SYSB, SWITCH2, (Futures), (期貨), (期货)
[account ACCA1]
name = Securities Account
)";

constexpr const char* kSystemBData = R"(
[server]
system_id = SYSB
[user SWITCH2]
password = secret1
rights = 0, 0, 0, 0, 0, 0x00000004
accounts = ACCB1
system = SYSA, SWITCH1, (Securities), (證券), (证券)
system = SYSB, SWITCH2, (Futures), (期貨), (期货)
[account ACCB1]
name = Futures Account
)";

// The login dialog as the switch sees it: not open, but asked to show.
class SwitchLoginDialog : public TLoginStatusSink {
  public:
    void SetStatus(const char* text, int32_t code) override { statuses.emplace_back(text, code); }
    void SetProgress(TLoginStep step) override { last = step; }
    void CloseLoggedIn() override {}
    bool ShowLogin(const char*, bool, bool) override
    {
        ++shown;
        return false;
    }
    void OnLoginRequest() override {}
    bool IsDemoLogin() const override { return false; }

    std::vector<std::pair<std::string, int32_t>> statuses;
    TLoginStep last = TLoginStep::Connecting;
    int shown = 0;
};

// The trade link's logout, as the session folder installs it.
struct TwoSystemsLogout final : TSwitchSystemLogout {
    void Logout() override { (void)CliLogout(); }
};

class TwoSystemsTest : public qm::testsupport::ProgramStateTest {
  protected:
    qm::SeamToken commonioToken_;
    TwoSystemsLogout logout_;
    qm::SeamToken logoutToken_;
    static constexpr int kWaitSeconds = 40;

    qm::Installation loginReq_;
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() /
                  ("qm-switch-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_ / "data");
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        SetRegRoot("quelmont");
        SetDataFolder((folder_ / "data").string());
        cert_ = pki_.IssueLoopbackServer();
        SetBrokerCaFile(pki_.CaFile().c_str());
        qm::testing::ResetSession();
        qm::testing::ResetCloudState();
        commonioToken_ = qm::CommonioHost.Install(io_);
        LoginStatusSink = &dialog_;
        InstallLoginReq(loginReq_);
        logoutToken_ = SwitchSystemLogout.Install(logout_);
        CliCallInit();
        systemA_ = StartSystem(kSystemAData, cert_);
        systemB_ = StartSystem(kSystemBData, cert_);
    }

    void TearDown() override
    {
        CliCallFree();
        qm::testing::ResetSession();
        qm::testing::ResetCloudState();
        CasSystems = TCasSystemList();
        SwitchRequest = TSwitchRequest();
        logoutToken_.Release();
        commonioToken_.Release();
        SetBrokerCaFile("");
        SetDataFolder("");
        std::filesystem::remove_all(folder_);
    }

    std::unique_ptr<qm::sim::SimTradeServer> StartSystem(const char* text, const TestCert& cert)
    {
        qm::sim::SimData data;
        EXPECT_EQ(qm::sim::ParseSimData(text, data), "");
        auto server = std::make_unique<qm::sim::SimTradeServer>(data);
        qm::sim::SimServerOptions options;
        options.certFile = cert.certFile;
        options.keyFile = cert.keyFile;
        EXPECT_EQ(server->Start(options), "");
        return server;
    }

    // System B's trade server again, on another port, with this certificate.
    void RestartSystemB(const TestCert& cert) { systemB_ = StartSystem(kSystemBData, cert); }

    static std::string HostOf(const qm::sim::SimTradeServer& server)
    {
        return "127.0.0.1:" + std::to_string(server.Port());
    }

    // The broker's web service, its system profile naming system B at
    // `systemBHost`, and the cloud links that lead to it.
    void StartWeb(const std::string& systemBHost)
    {
        qm::sim::SimWebOptions options;
        options.certFile = cert_.certFile;
        options.keyFile = cert_.keyFile;
        options.systemId = "SYSA";
        options.tradeHost = HostOf(*systemA_);
        options.otherSystems.push_back({"SYSB", systemBHost});
        options.priceHost = "127.0.0.1";
        options.pricePort = 1;
        ASSERT_EQ(web_.Start(options), "");
        for (int i = 0; i < 5; ++i)
            CloudState.cloudLinks[i] = web_.Base() + "/c" + std::to_string(i + 1);
        PollCloudClient();
        for (int i = 0; i < 5; ++i)
            CloudClient()->Probe(i).timeout = kWaitSeconds;
    }

    // One main-loop step: the links, the servers, then the main window's
    // part in a switch and its login tick.
    void Poll()
    {
        CliPoll();
        HttportPoll();
        systemA_->Poll();
        systemB_->Poll();
        web_.Poll();
        bool loginTick = false;
        if (UserLoginStatus == UserStatus::Idle &&
            (SwitchSystemState == SwitchState::LinkClosed || SwitchSystemState == SwitchState::Refused)) {
            SwitchSystemState =
                SwitchSystemState == SwitchState::LinkClosed ? SwitchState::ReadyToLogin : SwitchState::None;
            loginTick = true;
        }
        if (loginTick) {
            if (SwitchSystemState == SwitchState::ReadyToLogin)
                SwitchSystemLogin();
            else
                CliLogin();
        }
    }

    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done, [this] { Poll(); }, kWaitSeconds);
    }

    // SWITCH1 logs in on system A, opens its account, and the cloud's system
    // profile and the trade server's system list arrive.
    void LogInOnSystemA()
    {
        char password[] = "secret1";
        SetLoginHosts(HostOf(*systemA_).c_str(), "", "", "SWITCH1", password, false, false, "", -1, false);
        LoginRequest = kLoginRequestConnect;
        ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::LoggedIn; })) << "the login hangs";
        CloudState.probeRerun = true;
        OpenAccount("ACCA1");
        ASSERT_TRUE(PollUntil([] {
            return CloudState.sysConInfo.size() == 2 && CasSystems.systems.size() == 2;
        })) << "no system profile or system list";
    }

    void OpenAccount(const char* account)
    {
        char text[17];
        std::snprintf(text, sizeof(text), "%s", account);
        ASSERT_EQ(SendAccAccessReq(text, 0, 0), 0);
        ASSERT_TRUE(PollUntil([] { return AccLoginStatus != AccStatus::Requested; }));
        ASSERT_EQ(AccLoginStatus, AccStatus::Accessed) << account;
    }

    // The Switch System row of a user id.
    static TSwitchSystemRow RowOf(const char* userId)
    {
        for (const TSwitchSystemRow& row : SwitchSystemRows())
            if (row.userId == userId)
                return row;
        ADD_FAILURE() << "no row for " << userId;
        return {};
    }

    static int LoginsReceived(qm::sim::SimTradeServer& server)
    {
        int count = 0;
        for (const auto& received : server.Logic().Received())
            count += received.id == kMsgUserLogin;
        return count;
    }

    std::filesystem::path folder_;
    TestPki pki_;
    TestCert cert_;
    std::unique_ptr<qm::sim::SimTradeServer> systemA_;
    std::unique_ptr<qm::sim::SimTradeServer> systemB_;
    qm::sim::SimWebServer web_;
    SwitchLoginDialog dialog_;
    std::vector<std::string> popups_;
    qm::test::RecordingIo io_{popups_, qm::test::RecordingIo::kPopups, qm::test::RecordingIo::Caption::Kept};
};

} // namespace qm::testsupport
