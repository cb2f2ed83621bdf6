// The Price Info window against the loopback broker: after the trade login
// the price slots load the broker's products, the window's page subscribes
// them, and its cells follow the prices the broker streams, with the main
// loop's data-change poll in between.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QCoreApplication>
#include <QMdiArea>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/seam/Installation.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Kvtsslsock.h"
#include "core/Regini.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "links/Longpricedata.h"
#include "links/Pricedata.h"
#include "platform/gui/Form.h"
#include "prices/ui/Install.h"
#include "prices/ui/Pricetbl.h"
#include "prices/ui/Treepricebox.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"
#include "session/Pricelogin.h"
#include "session/Sessionreset.h"
#include "shell/Datachg.h"
#include "shell/Datachgtestkit.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Framepacer.h"
#include "sim/Pricesim.h"
#include "sim/Simserver.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Testpki.h"

namespace {

constexpr int kPriceliveWaitSeconds = 30;

constexpr const char* kPriceliveSimData = R"(
[server]
system_id = SYSLIVE
[user USER01]
password = secret01
rights = 0, 0, 0, 0, 0, 0
accounts = ACC1
[account ACC1]
name = Live Prices
[product HSIZ6]
name = Index Future Dec
instrument = HSI
market = FUTX
type = 1
last_price = 20000
[product 00005]
name = Demo Bank
instrument = SEHK
market = SEHK
decimals = 3
type = 4
lot = 400
tick = 50
tick_table = 01
last_price = 62500
)";

class Dialog : public TLoginStatusSink {
  public:
    void SetStatus(const char*, int32_t) override {}
    void SetProgress(TLoginStep) override {}
    void CloseLoggedIn() override {}
    bool ShowLogin(const char*, bool, bool) override { return false; }
    void OnLoginRequest() override {}
    bool IsDemoLogin() const override { return false; }
};

class PriceInfoLive : public qm::testsupport::ProgramStateTest {
  protected:
    qm::Installation installed_;
    qm::testing::DataChgWalk walk_;
    qm::Installation loginReq_;
    void SetUp() override
    {
        folder_ = std::filesystem::temp_directory_path() / ("qm-pricelive-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        SetRegRoot("quelmont");
        SetRegUser("USER01@live");
        const auto cert = pki_.IssueLoopbackServer();
        SetBrokerCaFile(pki_.CaFile().c_str());
        qm::testing::ResetSession();
        ASSERT_EQ(qm::sim::ParseSimData(kPriceliveSimData, data_), "");
        trade_ = std::make_unique<qm::sim::SimTradeServer>(data_);
        qm::sim::SimServerOptions options;
        options.certFile = cert.certFile;
        options.keyFile = cert.keyFile;
        ASSERT_EQ(trade_->Start(options), "");
        const qm::sim::SimPriceRole roles[] = {qm::sim::SimPriceRole::Price, qm::sim::SimPriceRole::LongPrice,
                                               qm::sim::SimPriceRole::Information};
        const int codes[] = {kLinkCodePrice, kLinkCodeLongPrice, kLinkCodeInformation};
        for (int slot = 0; slot < 3; ++slot) {
            qm::sim::SimPriceOptions price;
            price.role = roles[slot];
            price.updatesPerSecond = 200;
            prices_.push_back(std::make_unique<qm::sim::SimPriceServer>(data_, price));
            ASSERT_EQ(prices_.back()->Start(options), "");
            trade_->Logic().SetAddresses(codes[slot], {{"127.0.0.1", prices_.back()->Port()}});
        }
        LoginStatusSink = &dialog_;
        InstallLoginReq(loginReq_);
        InstallPriceLogin();
        InitPriceData();
        InitLongPriceData();
        CliCallInit();
        InstallPricesUi(installed_);
        qm::testing::ClearDataChgSteps();
        walk_.Install(PollWindowsDataChg);
        AddDataChgSharedStep(installed_, "ClearPriceList", {}, [] { PriceList->ClearAllFlags(); });

        area_ = std::make_unique<QMdiArea>();
        area_->resize(1000, 700);
        area_->show();
        qm::gui::SetMdiArea(area_.get());
        qm::gui::SetMainForm(area_.get());
    }

    void TearDown() override
    {
        area_.reset();
        qm::gui::SetMdiArea(nullptr);
        qm::gui::SetMainForm(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qm::testing::RestoreDataChgSteps();
        CliCallFree();
        FreeLongPriceData();
        FreePriceData();
        LoginLinkHooks = {};
        LoginStatusSink = nullptr;
        qm::testing::ResetSession();
        SetBrokerCaFile("");
        SetRegUser("");
        std::filesystem::remove_all(folder_);
    }

    // One turn of the main loop: links, stores, the broker, the windows.
    void Poll()
    {
        CliPoll();
        PollPriceData();
        PollLongPriceData();
        trade_->Poll();
        for (auto& price : prices_)
            price->Poll();
        PollDataChg();
        qm::wm::testing::RunFrameNow();
        QCoreApplication::processEvents();
    }

    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done, [this] { Poll(); }, kPriceliveWaitSeconds);
    }

    void Login()
    {
        char password[] = "secret01";
        const std::string host = "127.0.0.1:" + std::to_string(trade_->Port());
        SetLoginHosts(host.c_str(), "", "", "USER01", password, false, false, "", -1, false);
        LoginRequest = kLoginRequestPending;
        ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::LoggedIn; }));
        ASSERT_TRUE(PollUntil([] { return LinkLoginStatus[kLinkPrice] == LinkStatus::LoggedIn; }));
        ASSERT_TRUE(PollUntil([] { return ProductDataComplete == 1; }));
    }

    TfrmTreePriceBox* Open()
    {
        auto* window = new TfrmTreePriceBox(area_.get());
        window->SetListMode(0);
        window->ApplyDisplaySettings();
        window->ShowFirstPage();
        window->Show();
        return window;
    }

    // The text of the column headed `heading` in the row of `code`.
    static std::string Cell(TPriceTbl& table, const std::string& heading, const std::string& code)
    {
        int32_t col = 0;
        while (col < 40 && table.CellText(col, 0).value_or("") != heading)
            ++col;
        const auto& products = table.Products();
        for (size_t row = 0; row < products.size(); ++row) {
            if (products[row] == code)
                return table.CellText(col, int32_t(row + 1)).value_or("<none>");
        }
        return "<no row>";
    }

    std::filesystem::path folder_;
    qm::testsupport::TestPki pki_;
    qm::sim::SimData data_;
    std::unique_ptr<qm::sim::SimTradeServer> trade_;
    std::vector<std::unique_ptr<qm::sim::SimPriceServer>> prices_;
    Dialog dialog_;
    std::unique_ptr<QMdiArea> area_;
};

TEST_F(PriceInfoLive, APageShowsTheBrokersPricesAsTheyMove)
{
    Login();
    TfrmTreePriceBox* window = Open();
    window->ReplacePageProducts({"HSIZ6", "00005", "NOSUCH"}, "1");
    TPriceTbl& table = window->Table();
    EXPECT_EQ(Cell(table, "Name", "00005"), "Demo Bank") << "the static data came with the product list";

    ASSERT_TRUE(PollUntil([&] { return !Cell(table, "Bid", "HSIZ6").empty(); })) << "no price arrived";
    const std::string first = Cell(table, "Bid", "HSIZ6") + "/" + Cell(table, "Ask", "HSIZ6");
    ASSERT_TRUE(PollUntil([&] {
        return Cell(table, "Bid", "HSIZ6") + "/" + Cell(table, "Ask", "HSIZ6") != first;
    })) << "the price never moved from "
        << first;
    ASSERT_TRUE(PollUntil([&] { return !Cell(table, "Bid", "00005").empty(); }));
    EXPECT_NE(Cell(table, "Bid", "00005").find('.'), std::string::npos) << "a stock shows its decimals";

    // A code the broker does not know keeps its row, showing only the code.
    EXPECT_EQ(Cell(table, "Id", "NOSUCH"), "NOSUCH");
    EXPECT_EQ(Cell(table, "Bid", "NOSUCH"), "");

    // The page is kept for the next window, which subscribes it again.
    ASSERT_TRUE(window->Close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TfrmTreePriceBox* next = Open();
    EXPECT_EQ(next->Table().Products(), (std::vector<std::string>{"HSIZ6", "00005", "NOSUCH"}));
    const std::string reopened = Cell(next->Table(), "Bid", "HSIZ6");
    ASSERT_TRUE(PollUntil([&] {
        const std::string now = Cell(next->Table(), "Bid", "HSIZ6");
        return !now.empty() && now != reopened;
    })) << "the next window does not follow the prices";
}

} // namespace
