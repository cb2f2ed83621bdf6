// Desktop save and restore: the open windows written to the user's key and
// reopened in place by the first business date of the next login.
#include "shell/ui/Desktop.h"

#include "core/Clock.h"
#include "core/Kvtrawsock.h"
#include "core/Kvtsslsock.h"
#include "core/Regini.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Pricedata.h"
#include "links/Tcclink.h"
#include "platform/gui/Registry.h"
#include "services/Businessdate.h"
#include "services/Sessionlists.h"
#include "services/Weblinks.h"
#include "session/Linkcheck.h"
#include "session/Loginkey.h"
#include "session/Multiswitch.h"
#include "shell/Datachg.h"
#include "shell/Datachgtestkit.h"
#include "shell/Tradeservices.h"
#include "shell/ui/Accountreset.h"
#include "shell/ui/Clockwin.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Windowfactory.h"
#include "sim/Simserver.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Testpki.h"
#include "tests/watchwin/Watchwin.h"

#include <QCoreApplication>
#include <QMdiArea>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace qm::gui;
using Geometry = std::tuple<int, int, int, int>;

// The first business date of a login reopens the saved desktop.
class DesktopReload : public TBusinessDateHost {
  public:
    // Passing false closes the windows already open before the saved ones are opened.
    void LoadDesktop() override { LoadAllDesktop(false); }
};

// Gives each test its own settings folder and an MDI area of 1200 by 900. Calling StopProgram and
// StartProgram inside a test plays a restart: the windows and the area are new, while the settings
// folder and the user key stay.
class DesktopTest : public qm::testsupport::ProgramStateTest {
  protected:
    qm::SeamToken businessDateToken_;
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array.
        char pattern[] = "/tmp/qm-desktop-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        SetRegRoot("quelmont");
        SetRegUser("U1@trade.test");
        // The clock as the shell registers it, once.
        qm::wm::testing::ClearWindowClasses();
        // These lists outlive a single test, so they are emptied before the clock registers again.
        qm::wm::EntryPoints<qm::wm::LanguageEvent>::Clear();
        qm::wm::EntryPoints<qm::wm::SaveDesktopEvent>::Clear();
        qm::wm::EntryPoints<qm::wm::LoadDesktopEvent>::Clear();
        TfrmClock::Register();
        StartProgram();
        // With the date forgotten, the first UpdateBusinessDate of the test counts as the first of
        // a login and reloads the desktop.
        ResetBusinessDate();
        businessDateToken_ = BusinessDateHost.Install(reload_);
    }
    void TearDown() override
    {
        StopProgram();
        // The token is declared before reload_ and would be destroyed after it, so the host is
        // released by hand while reload_ still exists.
        businessDateToken_.Release();
        ResetBusinessDate();
        SetRegUser("");
        ASSERT_EQ(system(("rm -rf " + dir_).c_str()), 0);
    }
    void StartProgram()
    {
        area_ = std::make_unique<QMdiArea>();
        area_->resize(1200, 900);
        area_->show();
        SetMdiArea(area_.get());
        SetMainForm(area_.get());
    }
    void StopProgram()
    {
        // Deleting the area also deletes the windows it owns; the global pointers to it are
        // cleared right after.
        area_.reset();
        SetMdiArea(nullptr);
        SetMainForm(nullptr);
        // No event loop runs in these tests, so objects waiting for a deferred delete go only when
        // the delivery is asked for by type.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static TfrmClock* Clock(int left, int top, int width, int height)
    {
        auto* clock = qm::wm::OpenWindow<TfrmClock>();
        clock->SetBounds(left, top, width, height);
        return clock;
    }
    // The open clocks' places, sorted.
    static std::vector<Geometry> Clocks()
    {
        std::vector<Geometry> places;
        // A window that is closing can still be listed until its deferred delete, so it is left
        // out, as are empty entries and other window types.
        for (const auto& window : MdiChildren())
            if (window && !window->Closing() && qobject_cast<TfrmClock*>(window.data()))
                places.emplace_back(window->Left(), window->Top(), window->Width(), window->Height());
        std::sort(places.begin(), places.end());
        return places;
    }
    static std::string Read(const char* name)
    {
        // The default tells a value that was never written from one that is empty.
        TRegIniPtr user = OpenUserIni();
        return user->ReadString(kDesktopSection, name, "<none>");
    }

    std::string dir_;
    DesktopReload reload_;
    std::unique_ptr<QMdiArea> area_;
};

TEST_F(DesktopTest, SavedWindowsComeBackInPlaceAtTheNextLogin)
{
    Clock(10, 20, 300, 120);
    // It takes a number in the saved list but gets no Type entry, which makes a gap the restore
    // has to step over.
    new TfrmWatchList(area_.get()); // a window with no form type key
    Clock(400, 30, 250, 100);
    Clock(50, 300, 320, 140);
    const std::vector<Geometry> saved = Clocks();
    ASSERT_EQ(saved.size(), 3u);
    SaveAllDesktop(false, false);
    // Count takes in the watch list, so it is 4 although three windows have a type.
    EXPECT_EQ(Read("Count"), "4");
    std::vector<std::string> types;
    for (const char* name : {"Type1", "Type2", "Type3", "Type4"})
        types.push_back(Read(name));
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<std::string>{"<none>", "CLOCK", "CLOCK", "CLOCK"}));

    StopProgram();
    StartProgram();
    // The first date since the reset in SetUp reaches reload_, which reopens the desktop; the
    // watch list does not come back, so three windows remain.
    UpdateBusinessDate(20260105);
    EXPECT_EQ(Clocks(), saved);
    EXPECT_EQ(MdiChildCount(), 3);

    // A later date of the same login leaves the windows alone.
    UpdateBusinessDate(20260106);
    EXPECT_EQ(MdiChildCount(), 3);
}

TEST_F(DesktopTest, AWindowSavedOffTheAreaComesBackInsideIt)
{
    // Far outside the area of 1200 by 900. With its width of 300 kept, the restored clock may have
    // a left edge of at most 900.
    Clock(3000, 2500, 300, 120);
    SaveAllDesktop(false, false);
    StopProgram();
    StartProgram();
    UpdateBusinessDate(20260105);
    const std::vector<Geometry> restored = Clocks();
    ASSERT_EQ(restored.size(), 1u);
    const auto [left, top, width, height] = restored[0];
    EXPECT_GE(left, 0);
    EXPECT_GE(top, 0);
    EXPECT_LE(left, 1200 - width);
    EXPECT_LE(top, 900 - height);
    EXPECT_EQ(width, 300) << "the size stays";
}

TEST_F(DesktopTest, RestoreReplacesTheOpenWindowsUnlessKeptOpen)
{
    Clock(10, 20, 300, 120);
    SaveAllDesktop(false, false);
    Clock(500, 500, 200, 100);
    // With true the open windows stay: the original clock, the one at 500, 500 and the restored
    // copy make three. The second load, with false, leaves the saved clock alone.
    LoadAllDesktop(true);
    EXPECT_EQ(Clocks().size(), 3u);
    LoadAllDesktop(false);
    EXPECT_EQ(Clocks(), (std::vector<Geometry>{{10, 20, 300, 120}}));
}

TEST_F(DesktopTest, SavingWithNoWindowOpenKeepsThePreviousDesktop)
{
    Clock(10, 20, 300, 120);
    SaveAllDesktop(false, false);
    StopProgram();
    StartProgram();
    // Nothing is open after the restart, so this save must leave the stored entries as they were;
    // otherwise a logout with an empty area would wipe the user's desktop.
    SaveAllDesktop(false, false);
    EXPECT_EQ(Read("Type1"), "CLOCK");
}

TEST_F(DesktopTest, DamagedAndUnknownEntriesAreSkipped)
{
    {
        TRegIniPtr user = OpenUserIni();
        // Vastly more than the entries present, so the load must cope with a count that cannot be
        // believed and still find Type1.
        user->WriteInteger(kDesktopSection, "Count", 2000000000);
        user->WriteString(kDesktopSection, "Type1", "CLOCK");
        user->WriteString(kDesktopSection, "Type3", "NOSUCHWINDOW");
        user->WriteString(kDesktopSection, "Type4", "PRICE");          // a class not built
        user->WriteString(kDesktopSection, "Type05", "CLOCK");         // not a number Count can name
        user->WriteString(kDesktopSection, "Type2000000001", "CLOCK"); // beyond Count
        // Only Left is stored for the first window, which lets the check below tell that Form1
        // belongs to Type1.
        user->WriteInteger(std::string(kDesktopSection) + "\\Form1", "Left", 70);
        // Closed before the load, so that the entries are written when the desktop is read.
        ASSERT_TRUE(CloseIni(std::move(user)));
    }
    LoadAllDesktop(false);
    ASSERT_EQ(Clocks().size(), 1u);
    EXPECT_EQ(std::get<0>(Clocks()[0]), 70);
}

// An account window: it shows the current account and notes what it was told.
class TfrmAccountProbe : public Form {
    Q_OBJECT

  public:
    explicit TfrmAccountProbe(QWidget* owner = nullptr) : Form({.style = FormStyle::MdiChild}, owner) {}
    std::vector<std::string> told;

  protected:
    // Closing deletes the probe instead of hiding it.
    void FormClose(CloseAction& action) override { action = CloseAction::Free; }
};

TEST_F(DesktopTest, AnAccountClearedEmptiesTheWindowsAndALogoutRestoresAgainAtTheNextLogin)
{
    using namespace qm::wm;
    // The static runs the registration once per process, so repeating the test does not add the
    // same answers again and double the notes in told.
    static const bool answered = [] {
        Answer<PollDataChgEvent, TfrmAccountProbe>([](TfrmAccountProbe& window, PollDataChgEvent&) {
            // Notes the account number as it stands at the moment of the poll, or "-" when it is
            // empty.
            window.told.push_back(std::string("poll ") + (ClientAcc.AccNo[0] ? ClientAcc.AccNo : "-"));
        });
        Answer<ClearDataEvent, TfrmAccountProbe>(
            [](TfrmAccountProbe& window, ClearDataEvent&) { window.told.push_back("clear"); });
        return true;
    }();
    (void)answered;
    qm::testing::ClearDataChgSteps();
    qm::testing::DataChgWalk walk;
    // The walk holds just the window poll, so told records that step and nothing from the
    // program's other data-change steps, which are put back at the end of the test.
    walk.Install(PollWindowsDataChg);
    auto* probe = new TfrmAccountProbe(area_.get());
    std::memcpy(ClientAcc.AccNo, "ACC1", 4);
    ClearCurrentAccount();
    // The dash shows the account number was already empty when the windows were polled, and that
    // the clear event followed the poll.
    EXPECT_EQ(probe->told, (std::vector<std::string>{"poll -", "clear"}));

    // A logout forgets the business date and the session's web links, so the
    // next login's first date brings the desktop back again.
    Clock(10, 20, 300, 120);
    UpdateBusinessDate(20260105);
    SaveAllDesktop(false, false);
    // Stores a link so that its loss after the logout can be seen.
    OnWebCategory("https://pane", kWebChartPage);
    ResetSessionOnLogout();
    EXPECT_EQ(BusinessDate, 0);
    EXPECT_EQ(WebLink(kWebChartPage), "");
    StopProgram();
    StartProgram();
    // BusinessDate is back at 0, so this date counts as the first of a new login and restores the
    // clock.
    UpdateBusinessDate(20260106);
    EXPECT_EQ(Clocks(), (std::vector<Geometry>{{10, 20, 300, 120}}));
    qm::testing::RestoreDataChgSteps();
}

// The next user of the terminal finds none of the last user's lists, while
// price requests still held by open windows and the trading systems (system
// switching reads them across its own quiet logout) stay.
TEST_F(DesktopTest, ALogoutLeavesTheNextUserNoneOfTheLastUsersLists)
{
    ASSERT_EQ(InitPriceData(), 0);
    ASSERT_EQ(InitClientLogData(), 0);
    // Kept to be put back at the end, because the handler connected below refers to a local of
    // this test.
    const TSessionListHooks before = SessionListHooks();
    std::vector<std::string> emptied;
    // One object serves the four seams and notes each list it is told to empty, so the vector
    // shows both which calls came and in what order.
    struct EmptiedLists final : TAccountSessionLists,
                                TMarginSessionLists,
                                TStoredOrderSession,
                                TSpreadPairSession {
        explicit EmptiedLists(std::vector<std::string>& emptied) : emptied(emptied) {}
        void ClearOrderTradeLog() override { emptied.push_back("order trade log"); }
        void ResetTradeBlotter() override { emptied.push_back("blotter"); }
        void ClearMarginLists() override { emptied.push_back("margin"); }
        void EndStoredOrders() override { emptied.push_back("stored orders"); }
        std::vector<std::string>& emptied;
    } lists(emptied);
    // Declared after lists, so the tokens are released before the object they point to is
    // destroyed.
    const qm::SeamToken tokens[] = {AccountSessionLists.Install(lists), MarginSessionLists.Install(lists),
                                    StoredOrderSession.Install(lists), SpreadPairSession.Install(lists)};
    SessionListHooks().clearAEOrders.Connect([&emptied] { emptied.push_back("AE orders"); });
    // Puts something into each list under test and is run before both resets. An ASSERT failing in
    // here leaves only the lambda, not the test.
    const auto fill = [] {
        TProduct product{};
        // The product is zeroed first, so the five copied characters end in a terminator.
        std::memcpy(product.ProductCode, "HSIZ6", 5);
        ASSERT_EQ(PriceList->AddRecord(product), 0);
        ProductDataComplete = 1;
        TTradeClassData tradeClass{};
        std::memcpy(tradeClass.InstrumentCode, "HSI", 3);
        ASSERT_EQ(TradeClassList->AddRecord(tradeClass), 0);
        TTradeLogData aeTrade{};
        aeTrade.Sequence = 1;
        ASSERT_EQ(AeTradeList->AddRecord(aeTrade), 0);
        ASSERT_EQ(ConfTradeList->AddRecord(TTradeRepLogData{}), 0);
        MultiClientAcc.SetAccounts(2, "A1;A2");
        CasSystems.systems.push_back(TCasSystem{});
    };

    fill();
    // Apart from the code, the two requests differ only in the third field: 1 for HSIZ6, 0 for
    // MHIZ6. The logout keeps the first and drops the second.
    ASSERT_EQ(PriceReqList->AddRecord(TPriceReq{"HSIZ6", 0, 1, 1, 1}), 0); // held by a window
    ASSERT_EQ(PriceReqList->AddRecord(TPriceReq{"MHIZ6", 0, 0, 1, 1}), 0);
    ResetSessionOnLogout();
    EXPECT_EQ(PriceList->Count(), 0);
    EXPECT_EQ(ProductDataComplete, 0);
    EXPECT_EQ(TradeClassList->Count(), 0);
    ASSERT_EQ(PriceReqList->Count(), 1);
    EXPECT_STREQ(PriceReqList->At(0)->ProductCode, "HSIZ6");
    EXPECT_EQ(AeTradeList->Count(), 0);
    EXPECT_EQ(ConfTradeList->Count(), 0);
    EXPECT_EQ(MultiClientAcc.Count(), 0u);
    // The one system added by fill survives the logout.
    EXPECT_EQ(CasSystems.systems.size(), 1u);
    EXPECT_EQ(emptied, (std::vector<std::string>{"AE orders", "margin", "order trade log", "blotter",
                                                 "stored orders"}));

    // The quiet logout and the login button empty the trade lists.
    emptied.clear();
    fill();
    // This reset leaves the margin lists alone and empties the rest in another order than the
    // logout, so the expected vector differs.
    ResetSessionForLogin();
    EXPECT_EQ(TradeClassList->Count(), 0);
    EXPECT_EQ(AeTradeList->Count(), 0);
    EXPECT_EQ(ConfTradeList->Count(), 0);
    // Neither reset clears the systems, so the entries from both fill calls add up to 2.
    EXPECT_EQ(CasSystems.systems.size(), 2u);
    EXPECT_EQ(emptied,
              (std::vector<std::string>{"order trade log", "AE orders", "blotter", "stored orders"}));

    // The hooks go back before emptied is destroyed, and the global lists are emptied for the
    // tests that follow.
    SessionListHooks() = before;
    CasSystems = {};
    MultiClientAcc.Clear();
    FreeClientLogData();
    FreePriceData();
}

// The loopback broker's login sends its web links and business date; the
// trade link hands them to the shell as the program wires it.
TEST_F(DesktopTest, ALoginAgainstTheLoopbackBrokerRestoresTheSavedDesktop)
{
    Clock(10, 20, 300, 120);
    Clock(400, 30, 250, 100);
    const std::vector<Geometry> saved = Clocks();
    SaveAllDesktop(false, false);
    StopProgram();
    StartProgram();
    // The restart alone reopens nothing; the windows must come from the login's date.
    ASSERT_EQ(MdiChildCount(), 0);

    qm::testsupport::TestPki pki;
    const qm::testsupport::TestCert cert = pki.IssueLoopbackServer();
    SetBrokerCaFile(pki.CaFile().c_str());
    qm::sim::SimData data;
    ASSERT_EQ(
        qm::sim::ParseSimData("[server]\nbusiness_date = 20260105\n[weblinks]\n1 = https://chart.test/\n"
                              "[user USER01]\npassword = secret01\nrights = 0x18600000\n",
                              data),
        "");
    qm::sim::SimTradeServer server(data);
    qm::sim::SimServerOptions options;
    options.tls = true;
    options.certFile = cert.certFile;
    options.keyFile = cert.keyFile;
    ASSERT_EQ(server.Start(options), "");
    TTccLink link;
    // Attached before connecting, so the web links and the date sent at login find their
    // receivers.
    AttachTradeServices(link.Data());
    // Client and server share this thread, so each wait has to turn both or neither side would see
    // the other's answer.
    const auto poll = [&] {
        link.Poll();
        server.Poll();
    };
    constexpr int kWaitSeconds = 30; // a loaded machine running the sanitizer build
    // Must match options.tls on the server and be set before the connection is made.
    link.EnableSsl(true);
    ASSERT_EQ(link.ConnectIp(TextToIp("127.0.0.1"), server.Port(), 0), 0);
    ASSERT_TRUE(qm::testsupport::PollUntil([&] { return link.LinkEvent == kLinkEventConnected; }, poll,
                                           kWaitSeconds));

    // The login key is built from the user id and this time, and the request carries the same
    // time, so both must come from one reading of the clock.
    const int32_t now = static_cast<int32_t>(qm::NowSeconds());
    char key[101] = {};
    ASSERT_EQ(LoginKey("USER01", now, key, sizeof(key)), 0);
    TUserLoginRequest request{};
    std::snprintf(request.userId, sizeof(request.userId), "USER01");
    request.appId = 3;
    request.version = 1.0;
    request.release = 8.8;
    request.build = 6.0;
    // The password is written into the link's 16-byte field on request; strncpy fills the rest
    // after the eight characters with zeros.
    request.readPassword = [](char(&field)[16]) { std::strncpy(field, "secret01", sizeof(field)); };
    request.terminalInfo = "VER:8.80.6";
    request.macAddress = "AA-BB-CC-DD-EE-FF";
    request.publicIp = "203.0.113.7";
    request.localIp = "192.168.1.5";
    request.time = now;
    request.loginKey = key;
    request.deviceId = "DEVICE-1";
    ASSERT_EQ(link.SendUserLogin(request), 0);
    // The checks below wait no further, so the windows and the web link must be in place by the
    // time the date is set.
    ASSERT_TRUE(qm::testsupport::PollUntil([] { return BusinessDate != 0; }, poll, kWaitSeconds));
    EXPECT_EQ(BusinessDate, 20260105);
    EXPECT_EQ(Clocks(), saved);
    EXPECT_EQ(WebLink(kWebChartPage), "https://chart.test/");
    EXPECT_TRUE(WebCategoriesReceived);

    // A new date of the same login keeps the windows.
    server.PushBusinessDate(20260106);
    ASSERT_TRUE(qm::testsupport::PollUntil([] { return BusinessDate == 20260106; }, poll, kWaitSeconds));
    EXPECT_EQ(MdiChildCount(), 2);
    // Both settings are global; the CA file belongs to the local pki and must not be used after
    // this test.
    SetBrokerCaFile("");
    qm::testing::ResetWebLinks();
}

} // namespace

#include "Desktop_test.moc"
