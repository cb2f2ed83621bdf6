// The Trader API from the program itself: the composition root installs
// every folder, the user DEMO1 logs in to the demo broker (quelmont-sim),
// Tools > Trader API opens the control window, Start API listens on the
// loopback address, plain TCP clients follow a product's prices and ticks,
// and another logs in, adds an order that fills and reads its order reply
// and the done trade.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "api/Traderapi.h"
#include "api/ui/Traderapimain.h"
#include "links/Clicall.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Tcclink.h"
#include "platform/gui/Dialogs.h"
#include "session/Loginreply.h"
#include "session/Loginreq.h"
#include "shell/Mainloop.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Windowfactory.h"
#include "tests/app/Programfixture.h"
#include "tests/support/Loopbackpeer.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Simprocess.h"
#include "tests/support/Testpki.h"

namespace {

// A plain TCP client of an API port; reads without blocking.
class PlainClient {
  public:
    // The socket turns non-blocking after the connect. Set earlier, connect could return at once
    // with the connection still in progress and be reported as a failure. The kernel completes the
    // connection to a listening port even before the API accepts it.
    bool Connect(uint16_t port)
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool connected = connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        fcntl(fd_, F_SETFL, O_NONBLOCK);
        return connected;
    }
    ~PlainClient()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    bool Send(const std::string& line)
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a
        // SIGPIPE that would end the test program. A partly sent line also counts as failed.
        return send(fd_, line.data(), line.size(), MSG_NOSIGNAL) == ssize_t(line.size());
    }
    // Takes in what has arrived and stops when nothing more is waiting or the peer has closed. The
    // text is kept from call to call, so Has and Count look at the whole history of the
    // connection, and the returned reference shows later data too.
    const std::string& Read()
    {
        char chunk[4096];
        ssize_t n = 0;
        while ((n = recv(fd_, chunk, sizeof chunk, 0)) > 0)
            received_.append(chunk, static_cast<size_t>(n));
        return received_;
    }
    bool Has(const std::string& text) { return Read().find(text) != std::string::npos; }
    size_t Count(const std::string& text)
    {
        size_t n = 0;
        // Read runs once, for the first search; the rest goes over the text already held. The
        // result is a running total, so a test that looks for new lines compares it with an
        // earlier count.
        for (size_t at = Read().find(text); at != std::string::npos; at = received_.find(text, at + 1))
            ++n;
        return n;
    }

  private:
    int fd_ = -1;
    std::string received_;
};

class ProgramTraderApi : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The process id keeps test programs that run side by side out of each other's folders.
        folder_ = std::filesystem::temp_directory_path() / ("qm-traderapi-app-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        // Set before LogIn installs the program, so its settings and data go to the temporary
        // folder and not to the user's own.
        setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        cert_ = pki_.IssueLoopbackServer();
        // Trade port 0 lets the system choose a free port. The simulator prints the chosen one in
        // its first line, which is parsed below and later used as the login host.
        sim_ = std::make_unique<qm::testsupport::SimProcess>(
            QM_SIM_PROGRAM, std::vector<std::string>{"--data", QM_SIM_DEMO_DATA, "--cert", cert_.certFile,
                                                     "--key", cert_.keyFile, "--trade-port", "0"});
        const std::string line = sim_->ReadLine();
        ASSERT_EQ(std::sscanf(line.c_str(), "quelmont-sim listening trade=127.0.0.1:%u", &port_), 1) << line;
    }
    void TearDown() override
    {
        sim_.reset();
        std::filesystem::remove_all(folder_);
    }

    // Static, so the login dialog's handler can wait with a plain lambda. The extra step runs
    // ahead of the main loop in each round, and Qt's events follow because the windows are live
    // here.
    static bool PollUntil(const std::function<bool()>& done, const std::function<void()>& more = {})
    {
        return qm::testsupport::PollUntil(
            done,
            [&more] {
                if (more)
                    more();
                MainLoopPoll();
                MainLoopReqPoll();
                QCoreApplication::processEvents();
            },
            60);
    }

    // DEMO1 logs in from the login dialog and its account opens.
    void LogIn()
    {
        // Message boxes are answered with OK and modal forms other than the login box are
        // cancelled, so nothing can stop the login to wait for a user.
        qm::gui::ScopedDialogAnswers answers({
            .messageBox = [](const qm::gui::MessageBoxRequest&) { return int(qm::gui::mrOk); },
            .modalForm =
                [this](qm::gui::Form& form) {
                    if (form.metaObject()->className() != std::string("TfrmLoginBox"))
                        return int(qm::gui::mrCancel);
                    const std::string host = "127.0.0.1:" + std::to_string(port_);
                    char password[16] = "demo1";
                    SetLoginHosts(host.c_str(), "", "", "DEMO1", password, false, false, "", -1, false);
                    LoginRequest = kLoginRequestConnect;
                    // This wait runs inside the dialog's handler and drives the login to its end,
                    // as the dialog would while a user looks at it. The answer then follows from
                    // the login status.
                    EXPECT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::LoggedIn; }));
                    return int(UserLoginStatus == UserStatus::LoggedIn ? qm::gui::mrOk : qm::gui::mrCancel);
                },
        });
        InstallProgramOnce();
        ASSERT_EQ(MainLoopInit(), 0);
        // The simulator's certificate comes from the test's own CA, so that CA must be set before
        // the wait below starts the login.
        SetBrokerCaFile(pki_.CaFile().c_str());
        // CliLogin runs in each round until the account is open. The dialog answers above have to
        // stay in scope for this whole wait.
        ASSERT_TRUE(PollUntil([] { return AccLoginStatus == AccStatus::Accessed; }, CliLogin));
    }

    // The same user again, without the login dialog.
    void LogInAgain()
    {
        const std::string host = "127.0.0.1:" + std::to_string(port_);
        char password[16] = "demo1";
        // The host and user must be in place before LoginRequest is set, since the main loop acts
        // on the request in its next rounds.
        SetLoginHosts(host.c_str(), "", "", "DEMO1", password, false, false, "", -1, false);
        LoginRequest = kLoginRequestConnect;
        ASSERT_TRUE(PollUntil([] { return UserLoginStatus == UserStatus::LoggedIn; }));
    }

    std::filesystem::path folder_;
    qm::testsupport::TestPki pki_;
    qm::testsupport::TestCert cert_;
    std::unique_ptr<qm::testsupport::SimProcess> sim_;
    unsigned port_ = 0;
};

TEST_F(ProgramTraderApi, AClientLogsInAddsAnOrderAndReadsItsReplyAndFill)
{
    LogIn();
    // An ASSERT inside LogIn returns from LogIn alone, so the test has to stop itself.
    if (HasFatalFailure())
        return;
    auto* window = qm::wm::OpenWindow<TfrmTraderAPIMain>();
    ASSERT_NE(window, nullptr) << "Tools > Trader API opens no window";
    EXPECT_TRUE(window->chkLocalOnly->isChecked()) << "Local Only is on unless the user turns it off";

    // "80a" is no port number. The start must be refused with a message and leave the module
    // stopped, so the same window can try again with good ports.
    window->txtAPIOrderPort->setText("80a");
    window->btnStartAPI->click();
    EXPECT_TRUE(window->mmoText->toPlainText().contains("Invalid API Order Port!"));
    EXPECT_FALSE(TraderApiModule()->Started());

    const uint16_t apiPort = qm::testsupport::UnusedLoopbackPort();
    window->txtAPIOrderPort->setText(QString::number(apiPort));
    const uint16_t pricePort = qm::testsupport::UnusedLoopbackPort();
    const uint16_t tickerPort = qm::testsupport::UnusedLoopbackPort();
    window->txtAPIPricePort->setText(QString::number(pricePort));
    window->txtApiTickerPort->setText(QString::number(tickerPort));
    window->btnStartAPI->click();
    ASSERT_TRUE(TraderApiModule()->Started()) << window->mmoText->toPlainText().toStdString();
    EXPECT_FALSE(window->btnStartAPI->isEnabled());
    EXPECT_FALSE(window->Close()) << "the window stays while the API runs";
    EXPECT_TRUE(window->mmoText->toPlainText().contains("Please stop API before close this window!"));

    // The price and ticker ports serve a client that never logged in on the order port.
    PlainClient prices;
    ASSERT_TRUE(prices.Connect(pricePort));
    ASSERT_TRUE(prices.Send("4107,0,HSIZ6,0\r\n"));
    // Two lines are awaited: the reply to the request and the first price of the product.
    ASSERT_TRUE(PollUntil([&] { return prices.Has("4107,3,0\r\n") && prices.Has("4102,0,HSIZ6,"); }))
        << prices.Read();
    const TProduct* hsi = FindProduct("HSIZ6");
    ASSERT_NE(hsi, nullptr);
    // The sequence number is noted after the first price. Once it moves, the store has taken a
    // newer update, so a count still at 1 shows that the client was held back and not that the
    // market stood still.
    const int32_t seen = hsi->UpdateSeq;
    ASSERT_TRUE(PollUntil([&] { return FindProduct("HSIZ6")->UpdateSeq != seen; })) << "a later update";
    EXPECT_EQ(prices.Count("4102,0,HSIZ6,"), 1u) << "held until the client acknowledges";
    ASSERT_TRUE(prices.Send("4102,0,HSIZ6,1\r\n"));
    EXPECT_TRUE(PollUntil([&] { return prices.Has("4202,0,HSIZ6,"); })) << "the short form it chose";
    // An unknown product gets -1 in its reply but is still referenced once. That reference must be
    // gone after Stop API at the end of the test.
    ASSERT_TRUE(prices.Send("4106,0,NOSUCH9,0\r\n"));
    EXPECT_TRUE(PollUntil([&] { return prices.Has("4106,3,-1\r\n"); })) << prices.Read();
    EXPECT_EQ(PriceRefCount("NOSUCH9"), 1) << "the store learns the product the client asked for";

    PlainClient ticks;
    ASSERT_TRUE(ticks.Connect(tickerPort));
    ASSERT_TRUE(ticks.Send("5107,0,HSIZ6,0\r\n"));
    ASSERT_TRUE(PollUntil([&] { return ticks.Has("5107,3,0,HSIZ6,0\r\n") && ticks.Has("5102,3,HSIZ6,"); }))
        << ticks.Read();
    // Asking again for the same product with 1 in place of 0 changes the form of the ticks from
    // 5102 to 5103, so the counts further down look for 5103.
    ASSERT_TRUE(ticks.Send("5107,0,HSIZ6,1\r\n"));
    EXPECT_TRUE(PollUntil([&] { return ticks.Has("5107,3,0,HSIZ6,1\r\n") && ticks.Has("5103,3,HSIZ6,"); }))
        << ticks.Read();

    PlainClient client;
    ASSERT_TRUE(client.Connect(apiPort));
    ASSERT_TRUE(client.Send("3101,0,DEMO1,demo1,\r\n"));
    ASSERT_TRUE(PollUntil([&] { return client.Has("3101,3,0,OK!,DEMO1,"); })) << client.Read();
    ASSERT_TRUE(client.Send("3103,0,1,DEMO1,0,HSIZ6,B,20050,1,,0,0,0,APIREF,0\r\n"));
    ASSERT_TRUE(PollUntil([&] { return client.Has("3103,3,0,") && client.Has("3109,0,"); })) << client.Read();
    const std::string& lines = client.Read();
    EXPECT_NE(lines.find("HSIZ6,B,20050,1,"), std::string::npos) << lines;
    EXPECT_NE(lines.find("APIREF"), std::string::npos) << lines;

    // The ticks stop with the logout and come again after the next login,
    // with no new subscription.
    ASSERT_EQ(UserLogout(), 0);
    // The logout finishes during the polling and may settle in either of two states.
    ASSERT_TRUE(PollUntil(
        [] { return UserLoginStatus == UserStatus::Idle || UserLoginStatus == UserStatus::LoggedOut; }));
    EXPECT_EQ(TccLink->PeerAddress(), 0u) << "the trade link still names the server after the logout";
    EXPECT_EQ(TccLink->PeerPort(), 0u);
    // The base count is taken after the logout has finished, so ticks from before it are already
    // included. A tick is then handed straight to the program, which shows that the logout itself
    // holds it back, not a lack of data.
    const size_t loggedOut = ticks.Count("5103,3,HSIZ6,");
    TTickerData late{};
    // Copies the five characters without a terminator; the struct was zeroed above.
    std::memcpy(late.ProdCode, "HSIZ6", 5);
    late.Value94 = 1;
    OnNewTicker(late);
    EXPECT_EQ(ticks.Count("5103,3,HSIZ6,"), loggedOut) << "no tick while logged out";
    LogInAgain();
    EXPECT_TRUE(PollUntil([&] { return ticks.Count("5103,3,HSIZ6,") > loggedOut; })) << ticks.Read();

    // The API has to stop first, since the window refused to close while it ran.
    window->btnStopAPI->click();
    EXPECT_FALSE(TraderApiModule()->Started());
    EXPECT_EQ(PriceRefCount("NOSUCH9"), 0) << "the price client's references go with it";
    EXPECT_TRUE(window->Close());
}

} // namespace
