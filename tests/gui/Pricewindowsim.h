// A price window test against the loopback broker: its trade server and its
// three price servers on 127.0.0.1, a user logged in through them, the
// product list loaded and the futures class HSI enabled. Poll() drives the
// links and the servers; PollWindows() then runs the data-change poll of
// the windows under test and clears the change flags as the fan-out does.
#pragma once

#include "base/seam/Installation.h"
#include "core/Commondata.h"
#include "core/Regini.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "links/Longpricedata.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Qpclink.h"
#include "platform/gui/Form.h"
#include "session/Certcheck.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"
#include "session/Pricelogin.h"
#include "session/Sessionreset.h"
#include "sim/Pricesim.h"
#include "sim/Simserver.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Testpki.h"

#include <QCoreApplication>
#include <QMdiArea>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm::test {

// USER01 and secret01 have to match what Login() sends. Both products sit in the one market FUTX,
// so a catalogue browsed from the top starts with a single row, and a price query test compares
// against the product code and name given here. Prices are whole numbers beside a decimals count:
// 11250 with decimals = 4 reads as 1.1250.
inline constexpr const char* kPriceWindowSimData = R"(
[server]
system_id = SYSPRICE
[user USER01]
password = secret01
rights = 0, 0, 0, 0, 0, 0
accounts = ACC1
[account ACC1]
name = Price Account
[product HSIZ6]
name = Index Future Dec
instrument = HSI
market = FUTX
type = 1
last_price = 20000
[product 6EM6]
name = Euro Jun
instrument = EUR
market = FUTX
decimals = 4
type = 1
last_price = 11250
)";

// A derived fixture calls this SetUp() before it builds a window, since the window needs the MDI
// area, the price lists and the logged-in links, and deletes its windows before this TearDown(),
// which takes all of those away again.
class PriceWindowSimTest : public qm::testsupport::ProgramStateTest {
  protected:
    // Swallows what the login reports. The fixture judges the login by UserLoginStatus and
    // LinkLoginStatus instead, so nothing has to be kept here.
    class Dialog : public TLoginStatusSink {
      public:
        void SetStatus(const char*, int32_t) override {}
        void SetProgress(TLoginStep) override {}
        void CloseLoggedIn() override {}
        bool ShowLogin(const char*, bool, bool) override { return false; }
        void OnLoginRequest() override {}
        bool IsDemoLogin() const override { return false; }
    };

    qm::Installation loginReq_;
    void SetUp() override
    {
        // The process id keeps test programs running side by side out of each other's folder.
        // Tests in one process share the path, hence the removal before it is created and again in
        // TearDown().
        folder_ = std::filesystem::temp_directory_path() / ("qm-pricewin-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        SetRegRoot("quelmont");
        // The client is given the test authority's file and the servers a certificate from that
        // same authority, so the loopback connections pass the certificate check. One certificate
        // serves the trade server and all three price servers.
        cert_ = pki_.IssueLoopbackServer();
        SetBrokerCaFile(pki_.CaFile().c_str());
        qm::testing::ResetSession();
        // ParseSimData() and Start() return an error text, and an empty one means success;
        // comparing with "" puts the text into the failure message.
        ASSERT_EQ(qm::sim::ParseSimData(kPriceWindowSimData, data_), "");
        trade_ = std::make_unique<qm::sim::SimTradeServer>(data_);
        qm::sim::SimServerOptions options;
        options.certFile = cert_.certFile;
        options.keyFile = cert_.keyFile;
        ASSERT_EQ(trade_->Start(options), "");
        // Runs parallel to codes[]: slot 1 starts a LongPrice server and announces it under
        // kLinkCodeLongPrice. Price has to stay in slot 0, because ReceivedCount() and
        // PriceServer() read prices_[0].
        const qm::sim::SimPriceRole roles[] = {qm::sim::SimPriceRole::Price, qm::sim::SimPriceRole::LongPrice,
                                               qm::sim::SimPriceRole::Information};
        const int codes[] = {kLinkCodePrice, kLinkCodeLongPrice, kLinkCodeInformation};
        for (int slot = 0; slot < 3; ++slot) {
            qm::sim::SimPriceOptions price;
            price.role = roles[slot];
            price.updatesPerSecond = 100;
            prices_.push_back(std::make_unique<qm::sim::SimPriceServer>(data_, price));
            ASSERT_EQ(prices_.back()->Start(options), "");
            // The port is asked for only after Start(), and the trade server must know all three
            // addresses before Login() runs.
            trade_->Logic().SetAddresses(codes[slot], {{"127.0.0.1", prices_.back()->Port()}});
        }
        LoginStatusSink = &dialog_;
        InstallLoginReq(loginReq_);
        InstallPriceLogin();
        InitPriceData();
        InitLongPriceData();
        CliCallInit();
        area_.resize(1200, 800);
        area_.show();
        qm::gui::SetMdiArea(&area_);
        // Comes last because it already polls the links and servers, which need the sink, the
        // hooks and the price lists set up above.
        Login();
    }
    void TearDown() override
    {
        qm::gui::SetMdiArea(nullptr);
        CliCallFree();
        FreeLongPriceData();
        FreePriceData();
        LoginLinkHooks = {};
        // The sink points at a member of this fixture, so the global pointer must not outlast the
        // test.
        LoginStatusSink = nullptr;
        qm::testing::ResetSession();
        SetBrokerCaFile("");
        std::filesystem::remove_all(folder_);
    }

    void Poll()
    {
        // Everything runs on the test's own thread, so nothing moves unless this is called. The
        // client goes before the servers: what they send in one round is there for the next
        // CliPoll(), and a request with its reply takes several rounds.
        CliPoll();
        PollPriceData();
        PollLongPriceData();
        trade_->Poll();
        for (auto& price : prices_)
            price->Poll();
        QCoreApplication::processEvents();
    }
    // Polls the links, then the windows, until `done` holds (30 s at most).
    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done,
            [this] {
                // The links go first, so that the windows see the changes of this round before
                // PollWindows() clears the flags.
                Poll();
                PollWindows();
            },
            30);
    }
    // The windows' data-change poll; the flags are cleared after it.
    std::function<void()> pollWindows;
    void PollWindows()
    {
        // Calling an empty std::function would throw, so a test without windows to poll may leave
        // it unset; the flags are cleared either way.
        if (pollWindows)
            pollWindows();
        if (PriceList)
            PriceList->ClearAllFlags();
        if (OrderbookList)
            OrderbookList->ClearAllFlags();
    }
    // How many messages of `id` the price server received.
    size_t ReceivedCount(uint16_t id) const
    {
        // The comparison adds 1 or 0. The count runs over the whole log, so a test showing that
        // nothing was sent takes it before and after and compares the two.
        size_t count = 0;
        for (const auto& received : prices_[0]->Logic().Received())
            count += received.id == id;
        return count;
    }

    qm::sim::SimPriceServer& PriceServer() { return *prices_[0]; }

  private:
    // A failed ASSERT leaves only this function, so a derived SetUp() that must not go on without
    // a login has to ask HasFatalFailure().
    void Login()
    {
        const std::string host = "127.0.0.1:" + std::to_string(trade_->Port());
        char password[] = "secret01";
        SetLoginHosts(host.c_str(), "", "", "USER01", password, false, false, "", -1, false);
        LoginRequest = kLoginRequestPending;
        ASSERT_TRUE(qm::testsupport::PollUntil([] { return UserLoginStatus == UserStatus::LoggedIn; },
                                               [this] { Poll(); }, 30));
        // The user's login comes before the price links are up, so this is a second wait with its
        // own 30 seconds. It uses Poll() alone, and therefore clears no change flags. The
        // information link is not waited for.
        ASSERT_TRUE(qm::testsupport::PollUntil(
            [] {
                return LinkLoginStatus[kLinkPrice] == LinkStatus::LoggedIn &&
                       LinkLoginStatus[kLinkLongPrice] == LinkStatus::LoggedIn && ProductDataComplete == 1;
            },
            [this] { Poll(); }, 30));
        TTradeClassData futures{};
        qm::CopyCode(futures.InstrumentCode, "HSI");
        if (!TradeClassList->FindRecord(futures.InstrumentCode)) { // the trade server may have named it
            ASSERT_EQ(TradeClassList->AddRecord(futures), 0);
        }
    }

    std::filesystem::path folder_;
    qm::testsupport::TestPki pki_;
    qm::testsupport::TestCert cert_;
    // Declared before the servers built from it, so it is destroyed after them.
    qm::sim::SimData data_;
    std::unique_ptr<qm::sim::SimTradeServer> trade_;
    std::vector<std::unique_ptr<qm::sim::SimPriceServer>> prices_;
    Dialog dialog_;
    QMdiArea area_;
};

} // namespace qm::test
