// The dealer windows' tests against the loopback broker: a trade server and
// its trade-blotter server on TLS with a test CA, the terminal's login
// installed as the program installs it, and a dealer logged in through the
// login request the login box would make. Each test names its data file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "accounts/Tradeblotter.h"
#include "accounts/ui/Install.h"
#include "base/seam/Installation.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "links/Tbclink.h"
#include "session/Certcheck.h"
#include "session/Dealerlogin.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"
#include "session/Pricelogin.h"
#include "session/Sessionreset.h"
#include "sim/Simblotter.h"
#include "sim/Simserver.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Testpki.h"

namespace qm::test {

// Stands in for the login box: status, progress and close calls are swallowed and ShowLogin
// answers false, so a login runs without a window and its outcome is read from UserLoginStatus.
class DealerLoginSink : public TLoginStatusSink {
  public:
    void SetStatus(const char*, int32_t) override {}
    void SetProgress(TLoginStep) override {}
    void CloseLoggedIn() override {}
    bool ShowLogin(const char*, bool, bool) override { return false; }
    void OnLoginRequest() override {}
    bool IsDemoLogin() const override { return false; }
};

// There is no SetUp here: a test calls StartDealerSim with its data, then Login, and TearDown
// undoes both.
class DealerSimTest : public qm::testsupport::ProgramStateTest {
  protected:
    // Nothing in this class fills these two tokens; a derived test may, and TearDown releases them
    // before the session is reset.
    qm::SeamToken tradeBlotterToken_;
    qm::SeamToken dealerLoginToken_;
    qm::Installation installed_;
    static constexpr int kWaitSeconds = 30;

    // Starts both servers on `simData`; `seed` fills the books before the
    // blotter server takes them.
    void StartDealerSim(const char* simData, const std::function<void()>& seed = {})
    {
        // The process id keeps parallel runs apart; a folder left behind under the same id is
        // removed first, so no old settings are read.
        folder_ = std::filesystem::temp_directory_path() / ("qm-dealersim-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        SetRegRoot("quelmont");
        cert_ = pki_.IssueLoopbackServer();
        SetBrokerCaFile(pki_.CaFile().c_str());
        qm::testing::ResetSession();
        qm::testing::ResetOptions();
        SetLanguage(LANG_ENGLISH);
        // A failed ASSERT returns from this function only, so a caller that goes on must check
        // HasFatalFailure, or it may use servers that were never created.
        ASSERT_EQ(qm::sim::ParseSimData(simData, data_), "");
        trade_ = std::make_unique<qm::sim::SimTradeServer>(data_);
        qm::sim::SimServerOptions options;
        options.certFile = cert_.certFile;
        options.keyFile = cert_.keyFile;
        ASSERT_EQ(trade_->Start(options), "");
        // Runs once the trade server has started, so the seed can reach its books through
        // trade_->Logic().
        if (seed)
            seed();
        // Both servers work on the same Logic object, which trade_ owns. Declaring blotter_ after
        // trade_ makes it go first on destruction.
        blotter_ = std::make_unique<qm::sim::SimBlotterServer>(trade_->Logic());
        ASSERT_EQ(blotter_->Start(options), "");
        // The blotter server's port is read after its start, so its address can be given to the
        // broker only here.
        trade_->Logic().SetAddresses(kLinkCodeTradeBlotter, {{"127.0.0.1", blotter_->Port()}});

        InstallAccountsUi(installed_);
        TbcHooks().addOrUpdate = [](const TBlotterRecord& r, bool notify) {
            TradeBlotterAddOrUpdate(r.blotterId, r.version, r.updateTime, r.accNo, r.aeNo, r.order, notify);
        };
        TbcHooks().resetStore = TradeBlotterReset;
        LoginStatusSink = &sink_;
        InstallLoginReq(installed_);
        InstallPriceLogin();
        InstallDealerLogin();
        ASSERT_EQ(TradeBlotterCreate(), 0);
        CliCallInit();
    }
    void TearDown() override
    {
        // Dropped first, since the callback may hold on to objects of the test that has just
        // ended.
        afterPoll_ = nullptr;
        CliCallFree();
        TradeBlotterFree();
        // The hooks set in StartDealerSim write to the blotter store freed just above, so they
        // must not stay behind.
        TbcHooks() = {};
        tradeBlotterToken_.Release();
        dealerLoginToken_.Release();
        LoginLinkHooks = {};
        LoginStatusSink = nullptr;
        qm::testing::ResetSession();
        qm::testing::ResetOptions();
        SetBrokerCaFile("");
        SetLanguage(LANG_ENGLISH);
        std::filesystem::remove_all(folder_);
    }
    // One turn of the main loop: the links, the blotter's poll (which
    // announces new rows), the broker, then the windows' own poll.
    void Poll()
    {
        CliPoll();
        TradeBlotterPoll();
        trade_->Poll();
        blotter_->Poll();
        if (afterPoll_)
            afterPoll_();
        // Comes last: changes gathered in this turn stay marked until afterPoll_ has run, and the
        // next turn starts with none.
        TradeBlotterClearChanges();
    }
    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done, [this] { Poll(); }, kWaitSeconds);
    }
    void Login(const char* user, const char* password)
    {
        // SetLoginHosts gets a writable local copy of the password, cut to 31 characters and a
        // terminator.
        char typed[32];
        std::snprintf(typed, sizeof typed, "%s", password);
        const std::string host = "127.0.0.1:" + std::to_string(trade_->Port());
        SetLoginHosts(host.c_str(), "", "", user, typed, false, false, "", -1, false);
        // This only raises the request; the login itself advances in the Poll turns below, for up
        // to kWaitSeconds.
        LoginRequest = kLoginRequestPending;
        ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::LoggedIn; }));
    }

    std::filesystem::path folder_;
    qm::testsupport::TestPki pki_;
    qm::testsupport::TestCert cert_;
    qm::sim::SimData data_;
    std::unique_ptr<qm::sim::SimTradeServer> trade_;
    std::unique_ptr<qm::sim::SimBlotterServer> blotter_;
    DealerLoginSink sink_;
    std::function<void()> afterPoll_;
};

} // namespace qm::test
