// The Connection Status window against the loopback broker: the trade link
// over TLS and the three price-side links logged in, a price server that
// goes away and comes back, and the information box of a link.
#include "shell/ui/Conninfo.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QCoreApplication>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTableWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/seam/Installation.h"
#include "core/Commondata.h"
#include "core/Kvtsockcli.h"
#include "core/Kvtsslsock.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "core/Textids.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "links/Longpricedata.h"
#include "links/Pricedata.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Dialogs.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"
#include "session/Pricelogin.h"
#include "session/Sessionreset.h"
#include "shell/ui/Windowfactory.h"
#include "sim/Pricesim.h"
#include "sim/Simserver.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Testpki.h"

namespace {

// Limits one PollUntil call rather than a whole test. Login alone makes four such waits, one for
// the user and one for each price-side link.
constexpr int kConninfoWaitSeconds = 30;

// The user name and password here must match the ones Login types in. HSIZ6 gives the servers a
// product to serve.
constexpr const char* kConninfoSimData = R"(
[server]
system_id = SYSCON
[user USER01]
password = secret01
rights = 0, 0, 0, 0, 0, 0
accounts = ACC1
[account ACC1]
name = Links
[product HSIZ6]
name = Index Future Dec
instrument = HSI
market = FUTX
type = 1
last_price = 20000
)";

// Stands in for the login window, so the login code has a sink to report to and nothing appears on
// screen. ShowLogin answers false; the tests start a login by setting LoginRequest themselves.
class SilentLoginDialog : public TLoginStatusSink {
  public:
    void SetStatus(const char*, int32_t) override {}
    void SetProgress(TLoginStep) override {}
    void CloseLoggedIn() override {}
    bool ShowLogin(const char*, bool, bool) override { return false; }
    void OnLoginRequest() override {}
    bool IsDemoLogin() const override { return false; }
};

// Runs the client and its four servers in one process. Neither side is left to advance by itself:
// a test that waits for something must go through PollUntil, which keeps calling Poll for both
// ends.
class ConStatusLive : public qm::testsupport::ProgramStateTest {
  protected:
    // Handed to InstallLoginReq in SetUp. As the first member declared it is destroyed after the
    // others of this class, including the servers and the dialog.
    qm::Installation loginReq_;
    void SetUp() override
    {
        // The process id keeps test programs running side by side in separate folders. The folder
        // is removed before it is created because an earlier run with the same id may have left
        // one behind.
        folder_ = std::filesystem::temp_directory_path() / ("qm-constatus-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // The last argument replaces a value already in the environment. It is set before the
        // settings root and user are chosen.
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        SetRegRoot("quelmont");
        SetRegUser("USER01@con");
        const auto cert = pki_.IssueLoopbackServer();
        // The client is given the authority of the same test PKI that issued the server
        // certificate, so the certificate can be verified against it.
        SetBrokerCaFile(pki_.CaFile().c_str());
        qm::testing::ResetSession();
        // ParseSimData and the Start calls return an error text; an empty one means success, and
        // gtest prints the text when the check fails.
        ASSERT_EQ(qm::sim::ParseSimData(kConninfoSimData, data_), "");
        trade_ = std::make_unique<qm::sim::SimTradeServer>(data_);
        // The same certificate options go to the trade server and to the price servers, which is
        // why the tests expect the SSL text on the price link as well.
        qm::sim::SimServerOptions options;
        options.certFile = cert.certFile;
        options.keyFile = cert.keyFile;
        ASSERT_EQ(trade_->Start(options), "");
        // Paired by index with the link codes below, so both arrays must keep the same order. Slot
        // 0 is the price link, and the tests rely on that when they stop and restart prices_[0].
        const qm::sim::SimPriceRole roles[] = {qm::sim::SimPriceRole::Price, qm::sim::SimPriceRole::LongPrice,
                                               qm::sim::SimPriceRole::Information};
        const int codes[] = {kLinkCodePrice, kLinkCodeLongPrice, kLinkCodeInformation};
        for (int slot = 0; slot < 3; ++slot) {
            qm::sim::SimPriceOptions price;
            price.role = roles[slot];
            prices_.push_back(std::make_unique<qm::sim::SimPriceServer>(data_, price));
            ASSERT_EQ(prices_.back()->Start(options), "");
            // The port is asked for after Start, once the server is listening. The trade server's
            // logic is then told the address for this link code.
            trade_->Logic().SetAddresses(codes[slot], {{"127.0.0.1", prices_.back()->Port()}});
        }
        // A plain pointer to a member of the fixture, so TearDown sets it back to null before the
        // dialog is destroyed.
        LoginStatusSink = &dialog_;
        InstallLoginReq(loginReq_);
        InstallPriceLogin();
        InitPriceData();
        InitLongPriceData();
        CliCallInit();
        TfrmConStatus::Register();

        area_ = std::make_unique<QMdiArea>();
        area_->resize(1000, 700);
        area_->show();
        qm::gui::SetMdiArea(area_.get());
        qm::gui::SetMainForm(area_.get());
    }

    void TearDown() override
    {
        // The area owns the windows opened in it, so they go first, while the link and price state
        // they display still exists. The global pointers to the area are cleared straight after.
        area_.reset();
        qm::gui::SetMdiArea(nullptr);
        qm::gui::SetMainForm(nullptr);
        // An object given to deleteLater waits for an event loop to delete it, and none is running
        // here. Sending the event by hand removes such windows before the price data below is
        // freed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The three frees run in the reverse of SetUp's order: CliCallInit came last there, so
        // CliCallFree comes first here.
        CliCallFree();
        FreeLongPriceData();
        FreePriceData();
        LoginLinkHooks = {};
        LoginStatusSink = nullptr;
        qm::testing::ResetSession();
        SetBrokerCaFile("");
        // The language is program-wide and one test switches it, so it is put back for whatever
        // runs next.
        SetLanguage(LANG_ENGLISH);
        SetRegUser("");
        std::filesystem::remove_all(folder_);
    }

    // One round over both ends: the client's links, then the trade server, then the price servers,
    // then Qt's own events. Leaving out one end would let the other wait until the time limit.
    void Poll()
    {
        CliPoll();
        PollPriceData();
        PollLongPriceData();
        trade_->Poll();
        for (auto& price : prices_)
            price->Poll();
        QCoreApplication::processEvents();
    }

    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done, [this] { Poll(); }, kConninfoWaitSeconds);
    }

    // Starts a login as a pending request and polls until it is through. The trade login is
    // awaited first, then the price-side links one by one; the kind is printed if its link fails.
    // It returns void because ASSERT macros leave the function they stand in.
    void Login()
    {
        // An array instead of a literal, so the characters are a writable copy.
        char password[] = "secret01";
        const std::string host = "127.0.0.1:" + std::to_string(trade_->Port());
        SetLoginHosts(host.c_str(), "", "", "USER01", password, false, false, "", -1, false);
        LoginRequest = kLoginRequestPending;
        ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::LoggedIn; }));
        for (int kind : {kLinkPrice, kLinkLongPrice, kLinkInformation})
            ASSERT_TRUE(PollUntil([kind] { return LinkLoginStatus[kind] == LinkStatus::LoggedIn; })) << kind;
    }

    // Calls the window's timer handler directly, so the row is current at the moment of reading
    // and the check does not depend on when the timer would next fire.
    static std::string Status(TfrmConStatus& window, int row)
    {
        window.tmrPollTimer();
        return window.tblConStatus->item(row, 1)->text().toStdString();
    }

    static std::string Text(TextId id) { return GetLangText(id); }

    std::filesystem::path folder_;
    qm::testsupport::TestPki pki_;
    qm::sim::SimData data_;
    std::unique_ptr<qm::sim::SimTradeServer> trade_;
    std::vector<std::unique_ptr<qm::sim::SimPriceServer>> prices_;
    SilentLoginDialog dialog_;
    std::unique_ptr<QMdiArea> area_;
};

TEST_F(ConStatusLive, ShowsAPriceLinkGoingDownAndComingBack)
{
    Login();
    auto* window = qm::wm::OpenWindow<TfrmConStatus>();
    ASSERT_NE(window, nullptr);
    // Row 0 is the trade link, row 1 the price link and row 3 the information link, as the checks
    // in these tests read them.
    ASSERT_EQ(window->tblConStatus->rowCount(), 4);
    EXPECT_EQ(window->tblConStatus->item(1, 0)->text().toStdString(), Text(txt::PriceLink));
    // The status cell is built by joining texts: the connected text, the logged-in text after it,
    // and the SSL text in front when the link runs over TLS.
    const std::string loggedIn = Text(txt::Connected) + Text(txt::ConnectionLoggedIn);
    const std::string sslLoggedIn = Text(txt::Ssl) + loggedIn;
    EXPECT_EQ(Status(*window, 0), sslLoggedIn) << "the trade link runs over TLS";
    EXPECT_EQ(Status(*window, 1), sslLoggedIn) << "and so does the price link";
    EXPECT_EQ(window->tblConStatus->item(1, 3)->text().toStdString(),
              "127.0.0.1:" + std::to_string(prices_[0]->Port()));
    EXPECT_EQ(window->tblConStatus->item(1, 2)->text(), QStringLiteral("0"));

    prices_[0]->Stop();
    // The loss shows up only after some rounds of polling, so the row is read again on each try
    // instead of once.
    ASSERT_TRUE(PollUntil([&] { return Status(*window, 1) == Text(txt::Disconnected); }))
        << Status(*window, 1);
    EXPECT_EQ(Status(*window, 0), sslLoggedIn) << "the other links stay up";

    // The server listens again before the connect button is clicked, so the attempt has something
    // to reach.
    ASSERT_EQ(prices_[0]->Restart(), "");
    window->captionButtons->Click(TfrmConStatus::kBtnConnect);
    ASSERT_TRUE(PollUntil([&] { return Status(*window, 1) == sslLoggedIn; })) << Status(*window, 1);

    // The same window is found again by its opener.
    EXPECT_EQ(qm::wm::OpenWindow<TfrmConStatus>(), window);
}

TEST_F(ConStatusLive, TheInformationBoxShowsTheCipherAndTheServerCertificate)
{
    Login();
    auto* window = qm::wm::OpenWindow<TfrmConStatus>();
    ASSERT_NE(window, nullptr);
    QString shown;
    qm::gui::DialogAnswers answers;
    // Takes the place of the modal loop: it copies the box's text while the form still exists and
    // answers OK, so the double click returns. The cast relies on the box being the only modal
    // form opened here.
    answers.modalForm = [&](qm::gui::Form& form) {
        shown = static_cast<TfrmConInfo&>(form).mmoText->toPlainText();
        return qm::gui::mrOk;
    };
    qm::gui::ScopedDialogAnswers scope(answers);
    // Emitting the signal stands in for a mouse double click on row 0. The text is read on the
    // next line, so the box must have been shown and answered by the time the emit returns.
    emit window->tblConStatus->cellDoubleClicked(0, 1);
    const std::string text = shown.toStdString();
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the text begins with the link's name and state.
    EXPECT_EQ(text.rfind(Text(txt::TransactionLink) + ": " + Text(txt::ConnectionConnected) + "\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("SSL: Enabled"), std::string::npos) << text;
    EXPECT_NE(text.find("<CIPHER>\nName: "), std::string::npos) << text;
    // Cut after the dot, so it accepts any 1.x protocol the two ends agree on.
    EXPECT_NE(text.find("Version: TLSv1."), std::string::npos) << text;
    EXPECT_NE(text.find("<CERTIFICATE>\nCommon Name: "), std::string::npos) << text;

    // Emptied so the trade link's text cannot satisfy the check on the price link.
    shown.clear();
    emit window->tblConStatus->cellDoubleClicked(1, 1);
    EXPECT_NE(shown.toStdString().find("SSL: Enabled"), std::string::npos) << "the price link runs over TLS";
}

TEST_F(ConStatusLive, SpeaksTheThreeLanguages)
{
    auto* window = qm::wm::OpenWindow<TfrmConStatus>();
    ASSERT_NE(window, nullptr) << "the window opens without a login";
    // FindLangText looks the expected words up by an explicit language, so they do not depend on
    // the language being switched under test.
    for (int language : {LANG_TRADITIONAL, LANG_SIMPLIFIED, LANG_ENGLISH}) {
        SetLanguage(language);
        window->UpdateLanguage();
        EXPECT_EQ(window->Caption().toStdString(), FindLangText(language, txt::ConnectionStatusTitle));
        EXPECT_EQ(window->tblConStatus->horizontalHeaderItem(1)->text().toStdString(),
                  FindLangText(language, txt::ConnectionStatus));
        EXPECT_EQ(window->tblConStatus->item(3, 0)->text().toStdString(),
                  FindLangText(language, txt::InformationLink));
        EXPECT_EQ(Status(*window, 0), FindLangText(language, txt::Disconnected)) << "no trade link yet";
    }
}

} // namespace
