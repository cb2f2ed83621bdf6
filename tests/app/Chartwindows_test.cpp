// The chart windows as the program installs them: DEMO1 logs in to
// quelmont-sim through the program's main loop, the chart windows open from
// their menus (and window 3 from the opener the single-window desktop
// uses), the product box loads the sim's bars from its chart data service,
// and the sim's live trades move the last bar.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "Sampleplugins.h"
#include "accounts/ui/Mousetrade.h"
#include "app/Folders.h"
#include "base/dde/Ddeclient.h"
#include "base/dde/Ddeserver.h"
#include "base/registry/Reginifile.h"
#include "base/registry/Regtestdir.h"
#include "charts/Chartapi.h"
#include "charts/Chartcategoryrows.h"
#include "charts/Chartcnls.h"
#include "charts/Chartddesvr.h"
#include "charts/Chartfiles.h"
#include "charts/Chartprint.h"
#include "charts/Chartquotetables.h"
#include "charts/Classiccaptions.h"
#include "charts/Newvqchart.h"
#include "charts/Stresschart.h"
#include "charts/ui/Chartautosave.h"
#include "charts/ui/Chartcataloguebrowser.h"
#include "charts/ui/Chartcategorypanel.h"
#include "charts/ui/Chartcategorytbl.h"
#include "charts/ui/Chartcnls.h"
#include "charts/ui/Chartcombination.h"
#include "charts/ui/Chartcommandset.h"
#include "charts/ui/Chartcustomlists.h"
#include "charts/ui/Chartothersetting.h"
#include "charts/ui/Chartpositionstrip.h"
#include "charts/ui/Chartquotepanel.h"
#include "charts/ui/Charttitlebar.h"
#include "charts/ui/Charttrading.h"
#include "charts/ui/Charttradingforms.h"
#include "charts/ui/Chartuserdefine.h"
#include "charts/ui/Chartwidget.h"
#include "charts/ui/Chartwindows.h"
#include "charts/ui/Classicchartdde.h"
#include "charts/ui/Classicchartform.h"
#include "charts/ui/Classiccnlsform.h"
#include "charts/ui/Classicindprowin.h"
#include "charts/ui/Classicinfopanel.h"
#include "charts/ui/Classicshapedialog.h"
#include "charts/ui/Classicshared.h"
#include "charts/ui/Classicstrategychart.h"
#include "charts/ui/Dailychartform.h"
#include "charts/ui/Filedatabox.h"
#include "charts/ui/Stresstestform.h"
#include "core/Brokerlist.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Ddeservice.h"
#include "core/Kvtsslsock.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "links/Pricereq.h"
#include "links/Pricetestkit.h"
#include "links/Pricetext.h"
#include "links/Valuetext.h"
#include "orders/Chartorder.h"
#include "orders/Charttrading.h"
#include "orders/Orderchange.h"
#include "orders/ui/Orderentry3.h"
#include "orders/ui/Ordertbl.h"
#include "platform/chart/Serieschart.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "prices/Detailgrids.h"
#include "prices/ui/Pricetbl.h"
#include "prices/ui/Treepricebox.h"
#include "session/Cloudstate.h"
#include "session/Loginhooks.h"
#include "session/Loginreq.h"
#include "session/Loginsettings.h"
#include "session/Sessionreset.h"
#include "shell/Mainloop.h"
#include "shell/ui/Desktop.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Menucommands.h"
#include "shell/ui/Singleview.h"
#include "shell/ui/Smalldlgs.h"
#include "shell/ui/Windowfactory.h"
#include "sim/Simchart.h"
#include "strategy/Functionscripter.h"
#include "tests/app/Programfixture.h"
#include "tests/integration/Simbroker.h"
#include "tests/support/Loopbackpeer.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Recordingio.h"
#include "tests/support/Simprocess.h"
#include "tests/support/Testpki.h"

namespace {

// Upper limit of one wait, not a pause: a wait ends as soon as its condition holds. It is generous
// because the sim is a separate process and a chart load goes through its web service.
constexpr int kChartWaitSeconds = 60;

// Handling one event can post others, such as a layout that leads to a repaint, so a single pass
// may stop half way. The main loop's poll is not run here, so no new server data is taken in
// through it, which keeps figures still between two checks.
void ChartSettle()
{
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
}

// Turns of the program's main loop, as its poll timer runs them.
bool PollEvents(const std::function<bool()>& done, int seconds = kChartWaitSeconds)
{
    // Runs the receiving step of the main loop and the Qt events but not its request step. Tests
    // that send orders need TradingPoll further down, which adds MainLoopReqPoll; with this one a
    // queued order would stay queued.
    return qm::testsupport::PollUntil(
        done,
        [] {
            MainLoopPoll();
            QCoreApplication::processEvents();
        },
        seconds);
}

// The program installed, DEMO1 logged in to the sim (with its chart data
// service and a market that trades) through the program's main loop.
class ChartWindows : public qm::testsupport::ProgramStateTest {
  protected:
    // First member, therefore destroyed last. SetUp installs the program's parts over the first
    // installation through it, and they have to stay in place while the sim, the dialog and the
    // window area are taken down.
    qm::Installation reinstalled_;
    void SetUp() override
    {
        // The certificate is issued and its authority named before the sim starts and before any
        // connection is made. The intraday chart's test shows the dependence: with the authority's
        // file cleared a chart load ends without bars.
        const qm::testsupport::TestCert cert = pki_.IssueLoopbackServer();
        SetBrokerCaFile(pki_.CaFile().c_str());
        // Opening the stream creates the file, so it exists when the sim is given its path.
        // SimCommand later appends lines to it while the sim is running.
        commands_ = settings_.Path() + "/sim-commands.txt";
        std::ofstream(commands_).flush();
        // The price server refuses the March future: the panels show its refusal.
        sim_ = std::make_unique<qm::testsupport::SimProcess>(
            QM_SIM_PROGRAM,
            std::vector<std::string>{"--data", QM_SIM_DEMO_DATA, "--cert", cert.certFile, "--key",
                                     cert.keyFile, "--trade-port", "0", "--web-port", "0", "--price-rate",
                                     "20", "--price-refuse", "HSIH7", "--commands", commands_});
        // The sim is started with port 0 for trading and web, so the system picks free ports and
        // parallel runs do not collide. The numbers in use are known only from the first line the
        // sim prints.
        unsigned port = 0;
        const std::string line = sim_->ReadLine();
        ASSERT_EQ(std::sscanf(line.c_str(), "quelmont-sim listening trade=127.0.0.1:%u", &port), 1) << line;
        const std::string host = "127.0.0.1:" + std::to_string(port);
        const size_t web = line.find(" web=");
        ASSERT_NE(web, std::string::npos) << line;
        // Cuts the web address out of the sim's line: " web=" is five characters, so the text
        // starts at web + 5 and ends at the next blank. From " web=H:7 x" it takes "H:7"; without
        // a following blank the length runs over and substr stops at the end of the line.
        const std::string cloudLink = "https://" + line.substr(web + 5, line.find(' ', web + 5) - web - 5);
        InstallProgramOnce();
        // The program's area is remembered before the test's own replaces it. The tests' area is
        // shown, because visibility, focus and mouse positions of the chart windows depend on
        // their parents being visible.
        programArea_ = qm::gui::MdiArea();
        area_.resize(1200, 800);
        area_.show();
        qm::gui::SetMdiArea(&area_);
        // The order matters: resetting clears the hooks and must come before InstallFolders, which
        // sets them again. The login sink is set after the reset as well and stays until TearDown.
        qm::testing::ResetSession();
        LoginStatusSink = &dialog_;
        // The session's reset cleared the hooks: the program sets them again,
        // its consumers over the first installation's until the test ends.
        InstallFolders(reinstalled_);
        // A data folder of the test's own: no broker list yet, so the
        // program downloads the sim's.
        SetDataFolder(settings_.Path());
        MainLoopInit();
        // The sim's web service as the profile's only cloud link: the
        // probes after the login reach it and the broker list follows.
        for (std::string& link : CloudState.cloudLinks)
            link.clear();
        // With the other links emptied, the sim's web service is the one place the program can
        // reach for charts, the catalogue and the broker list, so nothing leaves the machine.
        CloudState.cloudLinks[0] = cloudLink;
        char password[] = "demo1";
        SetLoginHosts(host.c_str(), "", "", "DEMO1", password, false, false, "", -1, false);
        // Asks for the login without performing it. The connection and the log-in run inside the
        // turns of the wait that follows, as they do under the program's timer.
        LoginRequest = kLoginRequestPending;
        // Waits for the user and the account alone. Prices, the catalogue menu and the demo orders
        // may still be on their way, so the tests that need them wait for them on their own.
        ASSERT_TRUE(PollEvents([] {
            return UserLoginStatus == UserStatus::LoggedIn && AccLoginStatus == AccStatus::Accessed;
        })) << "the program's login to quelmont-sim";
    }
    void TearDown() override
    {
        // Counted from the top down, because closing a window can take it out of the list and
        // would shift the ones after it. The window types closed here are those the tests may
        // leave open.
        for (int i = qm::gui::MdiChildCount() - 1; i >= 0; --i)
            if (qm::gui::Form* window = qm::gui::MdiChildAt(i);
                ChartFrameOf(window) || qobject_cast<TChartForm*>(window) ||
                qobject_cast<TfrmDailyChart*>(window) || qobject_cast<TfrmTreePriceBox*>(window) ||
                qobject_cast<TfrmStressTest*>(window))
                window->Close();
        // The closed windows are deleted by posted events. They are sent now, while the area, the
        // main loop and the session the windows use still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qm::gui::SetMdiArea(programArea_);
        MainLoopFree();
        // The sink points at a member of the fixture, so it is cleared before that member ends.
        LoginStatusSink = nullptr;
        qm::testing::ResetSession();
        SetBrokerCaFile("");
        // What the profile chain and the broker list's download changed.
        CloudState = cloudBefore_;
        DownloadStamps = stampsBefore_;
        BrokerListNeeded = brokerListNeededBefore_;
    }

    // The chart window a menu item opened.
    TChartFrame* OpenFromMenu(const char* item, const char* windowClass)
    {
        // Triggers the item, lets the window finish opening and takes the newest window of the
        // class. An older window of that class would be returned if the item opened none, so tests
        // that open two compare the pointers.
        frmMain->MenuItem(item)->trigger();
        ChartSettle();
        return ChartFrameOf(qm::wm::LatestWindow(windowClass));
    }
    // A chart window opened from its menu item with HSIZ6 loaded; null when
    // it did not open or load.
    TChartFrame* OpenLoaded(const char* item, const char* windowClass)
    {
        TChartFrame* frame = OpenFromMenu(item, windowClass);
        if (!frame)
            return nullptr;
        // Enter starts the load and returns at once; the bars arrive during the wait. A timeout
        // yields null, which lets the caller stop with one assertion instead of reading an empty
        // chart.
        Enter(*frame, "HSIZ6");
        return PollEvents([frame] { return Loaded(*frame); }) ? frame : nullptr;
    }
    static void Enter(TChartFrame& frame, const char* text)
    {
        // Replaces the whole text and sends Return straight to the box. Sending the event directly
        // needs no keyboard focus, so it works while another window is active.
        frame.ProductBox()->setText(QString::fromUtf8(text));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(frame.ProductBox(), &press);
    }
    static bool Loaded(TChartFrame& frame)
    {
        const TNewVQChart& chart = *frame.Chart();
        // Idle alone is not enough: a window that has not loaded yet and one whose load failed are
        // idle too. The product code and a bar count above zero tell a finished load from both.
        return chart.LoadState == ChartLoadState::Idle && !chart.ProdCode.empty() &&
               chart.Graph->BarCount() > 0;
    }

    void SimCommand(const char* line) const
    {
        // Opened for appending and closed again on return, so the line is written out whole for
        // the sim, and earlier commands stay in place.
        std::ofstream file(commands_, std::ios::app);
        file << line << '\n';
    }
    // The position strip's value under the column titled `title`.
    static QString StripCell(TChartFrame& frame, const char* title)
    {
        // Looks the column up by its title in row 0 and reads row 1 below it. A missing title
        // gives a text naming it, so a comparison fails with the reason instead of with an empty
        // cell.
        const qm::gui::Grid& grid = *frame.PositionStrip()->tblPosition;
        for (int col = 0; col < grid.ColCount(); ++col)
            if (grid.Cell(col, 0) == QLatin1String(title))
                return grid.Cell(col, 1);
        return QStringLiteral("<no column %1>").arg(QLatin1String(title));
    }

    // These three copies are taken when the fixture is constructed, ahead of SetUp, so they hold
    // the state before the profile's links are replaced and the broker list is downloaded.
    const TCloudState cloudBefore_ = CloudState;
    const TDownloadStamps stampsBefore_ = DownloadStamps;
    const int32_t brokerListNeededBefore_ = BrokerListNeeded;
    // Declared ahead of sim_, as is pki_, so the sim process is ended before the folder with its
    // command file and the certificate files are removed.
    qm::testing::TempSettingsDir settings_;
    qm::testsupport::TestPki pki_;
    std::unique_ptr<qm::testsupport::SimProcess> sim_;
    qm::testsupport::QuietLoginDialog dialog_;
    QMdiArea area_;
    QMdiArea* programArea_ = nullptr;
    std::string commands_;
};

// Covers the three window classes with one sequence: open, look at the first page, enter a
// product, check title and record rows, then enter the same product again. The windows stay open,
// which is what makes their numbers run on from one to three.
TEST_F(ChartWindows, EachWindowOpensFromItsMenuOrOpenerAndLoadsTheProductEntered)
{
    struct Case {
        const char* opener; // a main-menu item, or the class the single-window desktop opens
        const char* windowClass;
        bool categoryFirst;
    };
    const Case cases[] = {
        {"mnuPriceChartPro", "TfrmNewVQChart", true},
        {"mnuPriceChartPro2", "TfrmNewVQChart2", false},
        {nullptr, "TfrmNewVQChart3", true},
    };
    // Counts across the classes: the expected number is raised for each opened window whatever its
    // class, so the chart windows share one numbering.
    int32_t number = 0;
    for (const Case& c : cases) {
        TChartFrame* frame = nullptr;
        if (c.opener) {
            frame = OpenFromMenu(c.opener, c.windowClass);
        } else {
            // No menu item opens this class here, so it goes through the window factory as the
            // single-window desktop does.
            frame = ChartFrameOf(qm::wm::OpenWindow(c.windowClass));
        }
        ASSERT_TRUE(frame) << c.windowClass;
        EXPECT_STREQ(frame->Window().metaObject()->className(), c.windowClass);
        EXPECT_EQ(frame->CategoryShown(), c.categoryFirst) << c.windowClass;
        // Each opened window numbers one past the last.
        EXPECT_EQ(frame->WindowNumber(), ++number) << c.windowClass;

        Enter(*frame, "HSIZ6");
        // The state leaves Idle inside Enter itself, which shows that the request was accepted
        // before a turn of the main loop has run.
        EXPECT_NE(frame->Chart()->LoadState, ChartLoadState::Idle) << c.windowClass;
        EXPECT_FALSE(frame->CategoryShown());
        ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame); })) << c.windowClass;
        qm::gui::Form* form = &frame->Window();
        EXPECT_EQ(form->Caption().toStdString(), "<1 Min Chart-HSIZ6 Index Future Dec> - VQChart Analysis")
            << c.windowClass;
        // The RECORD grid lists the bars below its header.
        EXPECT_EQ(frame->RecordGrid()->RowCount(), frame->Chart()->Graph->BarCount() + 1) << c.windowClass;

        // The same product again is refused and changes nothing else.
        frame->SetPanelText(0, QStringLiteral("kept"));
        // Panel 0 holds a marker text. Had the second entry been taken as a new request, the panel
        // would have been written again; the unchanged marker shows that the chart refused it
        // early.
        Enter(*frame, "HSIZ6");
        EXPECT_EQ(frame->PanelText(0), QStringLiteral("kept")) << c.windowClass;
    }
}

// What the Price Info list's "VQ Chart Analysis (Pro)" does with its product.
TEST_F(ChartWindows, WindowOneOpenedForAProductShowsItsChart)
{
    // The factory opens an empty window; the event then carries the product to it. The box text
    // and the closed category panel are in place when Deliver returns, and only the bars have to
    // be waited for.
    qm::gui::Form* window = qm::wm::OpenWindow("TfrmNewVQChart");
    ASSERT_TRUE(window);
    qm::wm::OpenForProductEvent open{qm::wm::ProductCode("HSIZ6")};
    qm::wm::Deliver(*window, open);
    TChartFrame& frame = *ChartFrameOf(window);
    EXPECT_FALSE(frame.CategoryShown());
    EXPECT_EQ(frame.ProductBox()->text(), QStringLiteral("HSIZ6"));
    EXPECT_TRUE(PollEvents([&frame] { return Loaded(frame); }));
}

// Window one opens at 900x600, inside the smallest screen: its two tool rows
// show every control whole and inside the window, the command buttons going
// on in a further row rather than being squeezed.
TEST_F(ChartWindows, WindowOnesToolRowsShowEveryControlWholeAtItsOpeningSize)
{
    // Checks two things for a control: its rectangle lies inside the tool bar, and it is at least
    // as wide as its own size hint, since a layout short of room can keep a control inside by
    // squeezing it.
    TChartFrame* frame = OpenLoaded("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    ChartSettle();
    QWidget* tools = frame->ToolBar();
    // Counts the controls looked at. Without the minimum at the end the test would also pass if
    // the search found no visible button at all.
    int checked = 0;
    for (QWidget* control : tools->findChildren<QWidget*>()) {
        if (!control->isVisible() ||
            (!qobject_cast<QToolButton*>(control) && !qobject_cast<QComboBox*>(control)))
            continue;
        ++checked;
        const std::string name = control->objectName().toStdString();
        // Children may sit in nested containers, so their place is mapped into the tool bar's
        // coordinates before the comparison.
        const QRect place(control->mapTo(tools, QPoint(0, 0)), control->size());
        EXPECT_TRUE(tools->rect().contains(place))
            << name << " at " << place.x() << "+" << place.width() << " in " << tools->width();
        EXPECT_GE(control->width(), control->sizeHint().width()) << name;
    }
    EXPECT_GT(checked, 20);
}

TEST_F(ChartWindows, TheSimsTradesMoveTheLastBarAndTheRecordGridFollows)
{
    TChartFrame* frame = OpenFromMenu("mnuPriceChartPro2", "TfrmNewVQChart2");
    ASSERT_TRUE(frame);
    Enter(*frame, "HSIZ6");
    ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame); }));
    const TNewVQChart& chart = *frame->Chart();
    // Takes date and volume of the last bar together. A trade within the bar raises its volume,
    // and a trade after the bar's end starts another with a new date, so one of the two changes in
    // both cases.
    const auto lastBar = [&chart] {
        const fmBars& bars = chart.Graph->Bars;
        const int32_t last = chart.Graph->BarCount() - 1;
        return std::make_pair(bars.date.data[last], bars.volume.data[last]);
    };
    const auto before = lastBar();
    const int rows = frame->RecordGrid()->RowCount();
    const QString lastRow = frame->RecordGrid()->Cell(4, rows - 1);
    // First the chart's data has to move, then the grid. Waiting for them one after the other
    // tells a missing trade from a grid that does not follow.
    ASSERT_TRUE(PollEvents([&] { return lastBar() != before; })) << "no trade of the sim reached the chart";
    ASSERT_TRUE(PollEvents([&] {
        const int now = frame->RecordGrid()->RowCount();
        return now > rows || frame->RecordGrid()->Cell(4, now - 1) != lastRow;
    }));

    // A full grid drops its oldest 1500 rows before the next live row.
    frame->RecordGrid()->SetRowCount(2000);
    // Worked through: 2000 rows less the oldest 1500 leaves 500, and the one row appended makes
    // 501.
    frame->AddRecordRows(1, chart.Graph->BarCount() - 1);
    EXPECT_EQ(frame->RecordGrid()->RowCount(), 501);

    // The grid fits its texts with the paddings of the general settings.
    const TWindowOptions optionsBefore = WindowOptions;
    // Formats once with the paddings as they are to get the base sizes, then again with 10 more
    // for columns and 4 more for rows. The sizes grow by just those amounts because the texts are
    // the same both times.
    frame->RecordGridFormat(chart.Interval);
    const int width = frame->RecordGrid()->ColWidth(0), height = frame->RecordGrid()->RowHeight(1);
    WindowOptions.AutoColumnPadding += 10;
    WindowOptions.AutoRowPadding += 4;
    frame->RecordGridFormat(chart.Interval);
    EXPECT_EQ(frame->RecordGrid()->ColWidth(0), width + 10);
    EXPECT_EQ(frame->RecordGrid()->RowHeight(1), height + 4);
    WindowOptions = optionsBefore;
}

TEST_F(ChartWindows, ABlankBoxDoesNothingAndAnUnknownProductEndsWithAMessage)
{
    std::vector<std::string> said;
    // Records the pop-ups instead of showing them. The token that installs it is declared after
    // it, so the recorder is taken out of use before it is destroyed.
    qm::test::RecordingIo io(said, qm::test::RecordingIo::kPopups);
    qm::SeamToken recording = qm::CommonioHost.Install(io);
    TChartFrame* frame = OpenFromMenu("mnuPriceChartPro2", "TfrmNewVQChart2");
    ASSERT_TRUE(frame);
    // A text of blanks leaves the chart idle and is not trimmed in the box, unlike an unknown
    // code, which does start a load.
    Enter(*frame, "   ");
    EXPECT_EQ(frame->Chart()->LoadState, ChartLoadState::Idle);
    EXPECT_EQ(frame->ProductBox()->text(), QStringLiteral("   "));

    Enter(*frame, "NOSUCH");
    EXPECT_NE(frame->Chart()->LoadState, ChartLoadState::Idle);
    // The failed load ends in Idle with an empty product code. The message is waited for
    // separately, as it need not have arrived in the same turn as the change of state.
    ASSERT_TRUE(PollEvents([frame] { return frame->Chart()->LoadState == ChartLoadState::Idle; }));
    EXPECT_TRUE(frame->Chart()->ProdCode.empty());
    ASSERT_TRUE(PollEvents([&said] { return !said.empty(); }));
    // The window still takes a product after the failure.
    Enter(*frame, "HSIZ6");
    ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame); }));
}

// A product no chart can show, typed into Click To Trade and handed to two
// chart windows: both fail, and the user is told once.
TEST_F(ChartWindows, AHandedProductThatFailsInTwoWindowsIsToldOnce)
{
    std::vector<std::string> said;
    qm::test::RecordingIo io(said, qm::test::RecordingIo::kPopups);
    qm::SeamToken recording = qm::CommonioHost.Install(io);
    TChartFrame* first = OpenFromMenu("mnuPriceChartPro2", "TfrmNewVQChart2");
    ASSERT_TRUE(first);
    TChartFrame* second = OpenFromMenu("mnuPriceChartPro2", "TfrmNewVQChart2");
    // Both windows have to be distinct, or one window failing once would satisfy the count of
    // messages at the end.
    ASSERT_TRUE(second && second != first);
    frmMain->MenuItem("mnuMouseTrade")->trigger();
    auto* clickTrade = static_cast<TfrmMouseTrade*>(qm::gui::FindMdiChild(TfrmMouseTrade::staticMetaObject));
    ASSERT_NE(clickTrade, nullptr);
    clickTrade->txtProdCode->setText(QStringLiteral("NOSUCH"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return in Click To Trade hands the code to the chart windows while the event is handled; the
    // product boxes are read directly afterwards without a turn of the main loop.
    QApplication::sendEvent(clickTrade->txtProdCode, &enter);
    for (TChartFrame* frame : {first, second})
        EXPECT_EQ(frame->ProductBox()->text(), QStringLiteral("NOSUCH"));
    ASSERT_TRUE(PollEvents([&] {
        return first->Chart()->LoadState == ChartLoadState::Idle &&
               second->Chart()->LoadState == ChartLoadState::Idle;
    }));
    // Counts the chart's own message and not the size of the list, so an unrelated pop-up does not
    // disturb the result; the size is printed for a failed run.
    EXPECT_EQ(std::count(said.begin(), said.end(), GetLangText(txt::LoadChartErrorCheckInput)), 1)
        << said.size();
    clickTrade->Close();
}

TEST_F(ChartWindows, AProductQuotedOnRequestShowsItsNoticeNoteQuotesAndQuoteButton)
{
    TChartFrame* frame = OpenFromMenu("mnuPriceChartPro2", "TfrmNewVQChart2");
    ASSERT_TRUE(frame);
    Enter(*frame, "12345");
    ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame); }));
    // Text and button are waited for together, since the notice in panel 1 depends on the quote
    // data and can come after the bars are loaded.
    ASSERT_TRUE(PollEvents([frame] {
        return frame->PanelText(1) == QStringLiteral("Delayed quote: click to quote") &&
               frame->ClickPriceButton()->isEnabled();
    })) << frame->PanelText(1).toStdString();
    EXPECT_EQ(frame->PanelText(4), QStringLiteral(" Demo warrant,  Remaining:20"));
    EXPECT_TRUE(frame->PanelText(5).startsWith(QStringLiteral("Last Updated:")));
    EXPECT_TRUE(frame->ClickPriceButton()->isVisibleTo(frame));
    EXPECT_EQ(frame->QuoteButton()->width(), 1);

    // A product the price store does not know empties the note and the time
    // and hides the button.
    Enter(*frame, "NOSUCH");
    // Waits on the button rather than on the load state: the button going away is the visible sign
    // that the window has dropped the former product's quote data.
    ASSERT_TRUE(PollEvents([frame] { return !frame->ClickPriceButton()->isVisibleTo(frame); }));
    EXPECT_TRUE(frame->PanelText(4).isEmpty());
    EXPECT_TRUE(frame->PanelText(5).isEmpty());
}

TEST_F(ChartWindows, TheBackgroundToggleAlternatesWhiteFilledAndBlackHollow)
{
    TChartFrame* frame = OpenFromMenu("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    std::vector<int32_t> sidePanels;
    // The frame reports the side panels' new colour through this hook, so the list records how
    // often and with what value the toggle reaches them.
    frame->Parts.sidePanelColours = [&sidePanels](int32_t background) { sidePanels.push_back(background); };
    // Without a chart the toggle does nothing.
    frame->btnDefaultColorButtonClick();
    EXPECT_TRUE(sidePanels.empty());

    Enter(*frame, "HSIZ6");
    ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame); }));
    const TNewVQChartGraph& graph = *frame->Chart()->Graph;
    ASSERT_EQ(graph.GetBackgroundColor(), 0);
    frame->btnDefaultColorButtonClick();
    // Toggling switches background and candle style together: white goes with filled bars (1) and
    // black with hollow ones (-1), and the hollow-bar mark follows.
    EXPECT_EQ(graph.GetBackgroundColor(), 0xFFFFFF);
    EXPECT_EQ(graph.GetHollowBar(), 1);
    EXPECT_FALSE(frame->HollowBarVisible());
    frame->btnDefaultColorButtonClick();
    EXPECT_EQ(graph.GetBackgroundColor(), 0);
    EXPECT_EQ(graph.GetHollowBar(), -1);
    EXPECT_TRUE(frame->HollowBarVisible());
    EXPECT_EQ(sidePanels, (std::vector<int32_t>{0xFFFFFF, 0}));

    // A desktop entry saved white brings the side panels and the catalogue
    // back white with the chart.
    frame->btnDefaultColorButtonClick();
    // The chart is saved white and then toggled back to black before the load, so white panels
    // afterwards can come only from the saved entry and not from the state the window was in.
    TRegIniFile desktop{"Software\\quelmont\\WhiteDesktop"};
    frame->SaveDesktop(desktop, "Form1");
    frame->btnDefaultColorButtonClick();
    ASSERT_FALSE(frame->Category()->Table().whiteStyle);
    sidePanels.clear();
    frame->LoadDesktop(desktop, "Form1");
    EXPECT_EQ(graph.GetBackgroundColor(), 0xFFFFFF);
    EXPECT_EQ(sidePanels, std::vector<int32_t>{0xFFFFFF});
    EXPECT_TRUE(frame->Category()->Table().whiteStyle);
    // Its volume chart ticks the volume item.
    ASSERT_NE(frame->Chart()->HasVolumeChart(), 0);
    // The tick is removed by hand while the volume chart is still there; loading has to work it
    // out again from the chart.
    frame->Commands().Item("pmnShowVolume")->setChecked(false);
    frame->LoadDesktop(desktop, "Form1");
    EXPECT_TRUE(frame->Commands().Item("pmnShowVolume")->isChecked());
    desktop.EraseSection("Form1");
}

// The account's orders and trades in panels 2 and 3 only where the account
// panel shows (the test switch stands in for the single-window desktop).
TEST_F(ChartWindows, TheAccountFiguresFillOnlyWithTheAccountPanel)
{
    for (const bool accountPanel : {false, true}) {
        MachineOptions.EnableTestSinicism = accountPanel;
        TChartFrame* frame = OpenFromMenu("mnuPriceChartPro", "TfrmNewVQChart");
        ASSERT_TRUE(frame);
        // Marks the whole account as changed, so that the single Poll below fills the panels now
        // instead of waiting for the sim's next account message.
        ClientAcc.MarkAllChanged();
        frame->Poll();
        EXPECT_EQ(frame->PanelText(2).startsWith(QStringLiteral("Order : ")), accountPanel);
        EXPECT_EQ(frame->PanelText(3).startsWith(QStringLiteral("Trade")), accountPanel);
        frame->Window().close();
    }
    // The option is shared by the program, so it is put back to off for the tests that follow.
    MachineOptions.EnableTestSinicism = false;
}

TEST_F(ChartWindows, TheQuotePanelShowsTheStocksDepthBrokerQueueAndTrades)
{
    TChartFrame* frame = OpenFromMenu("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    // The typed 00005 is turned into the chart's code 0005.HK, which the assertion after the load
    // confirms and the later lookups use.
    Enter(*frame, "00005");
    ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame); }));
    ASSERT_EQ(frame->Chart()->ProdCode, "0005.HK");
    TChartQuotePanel& panel = *frame->QuotePanel();
    EXPECT_TRUE(frame->InfoPanelShown());
    EXPECT_EQ(panel.PriceStyle(), 3);
    // The combined table's best bid, the stock's broker queue, its trades.
    ASSERT_TRUE(PollEvents([&panel] { return !panel.tblHPriceBox->Cell(1, 1).isEmpty(); }));
    // The queue table appears after the quote, so its being shown is a condition of its own. Name,
    // marker and trades are then waited for one by one, which tells from a failure which part
    // stayed empty.
    ASSERT_TRUE(PollEvents([frame] { return frame->OrderQueueShown(); }));
    // The queue's brokers by the names of the sim's broker list (cut to 8
    // characters on the bid side); 2468 and 1357 have no name there.
    const QStringList names = {"Sim Secu", "Loopback", "Harbour "};
    ASSERT_TRUE(PollEvents([&panel, &names] { return names.contains(panel.tblOrderQ->Cell(0, 2)); }))
        << panel.tblOrderQ->Cell(0, 2).toStdString();
    // The sim's first marker stands before the brokers one level below the
    // best bid: it shows the second bid price, not the best one.
    ASSERT_TRUE(PollEvents([&panel] {
        // The expected price is read from the product's record on each turn. The sim keeps moving
        // the book, so a value taken once before the wait could be out of date by the time the
        // marker is drawn.
        const TProduct p = ShownProduct("0005.HK").record;
        return panel.tblOrderQ->Cell(0, 4).toStdString() == ChartPrice(p, p.BidPrice[1]);
    })) << panel.tblOrderQ->Cell(0, 4).toStdString();
    EXPECT_TRUE(IsOrderQMarker(panel.tblOrderQ->Cell(0, 4).toStdString()))
        << panel.tblOrderQ->Cell(0, 4).toStdString();
    ASSERT_TRUE(PollEvents([&panel] { return panel.tblTickerBox->RowCount() > 0; }));
    EXPECT_NE(panel.tblTickerBox->Cell(1, 0).indexOf(QStringLiteral(".")), -1);

    // "Show Price" hides the quote panel and shows it again.
    frame->btnAnModePriceButtonClick();
    EXPECT_FALSE(frame->InfoPanelShown());
    frame->btnAnModePriceButtonClick();
    EXPECT_TRUE(frame->InfoPanelShown());

    // The panel turning from the future to the stock, which has no nominal
    // price, does not leave the future's figure on the stock.
    Enter(*frame, "HSIZ6");
    // The nominal price label is part of the condition, because the later comparison needs a
    // figure of the future that is not empty.
    ASSERT_TRUE(PollEvents([frame, &panel] {
        return Loaded(*frame) && frame->Chart()->ProdCode == "HSIZ6" && !panel.lblNominal->text().isEmpty();
    }));
    ASSERT_EQ(ShownProduct("0005.HK").record.NominalPrice, 0);
    const QString futureNominal = panel.lblNominal->text();
    const std::function<std::string()> productOf = panel.ProductOf;
    // The panel asks this function which product to show. Replacing it for a single ShowPriceInfo
    // call turns the panel to the stock without loading another chart, and the original function
    // is put back at once.
    panel.ProductOf = [] { return std::string("0005.HK"); };
    panel.ShowPriceInfo({});
    panel.ProductOf = productOf;
    EXPECT_TRUE(panel.pnlProdNameCode->text().contains(QStringLiteral("0005.HK")));
    // The stock's record holds 0 as nominal price, so keeping the former text would leave the
    // future's figure standing under the stock's name.
    EXPECT_NE(panel.lblNominal->text().toStdString(), futureNominal.toStdString());
}

TEST_F(ChartWindows, AClickedBidFillsAnOpenOrderEntryForm)
{
    // Chooses the click behaviour this test needs before the windows open; the last line sets the
    // value 2 again for the tests after it.
    WindowOptions.ClickMethod = 1;
    auto* entry = static_cast<TfrmOrderEntry3*>(qm::wm::OpenWindow("TfrmOrderEntry3"));
    ASSERT_TRUE(entry);
    TChartFrame* frame = OpenFromMenu("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    Enter(*frame, "HSIZ6");
    ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame); }));
    TChartQuotePanel& panel = *frame->QuotePanel();
    // The separate bid and ask tables belong to this price style. The window starts with another
    // one for some products, so the style is set before the bid cell is awaited.
    panel.ShowPriceStyle(0);
    ASSERT_TRUE(PollEvents([&panel] { return !panel.tblBidInfoBox->Cell(1, 0).trimmed().isEmpty(); }));
    // Read immediately before the click with no turn of the main loop in between, so the price in
    // the entry form can be compared exactly although the market moves.
    const QString bid = panel.tblBidInfoBox->Cell(1, 0).trimmed();
    panel.tblBidInfoBox->OnClickCell(1, 0);
    EXPECT_EQ(entry->txtProdCode->text(), QStringLiteral("HSIZ6"));
    EXPECT_EQ(entry->txtPrice->text(), bid);
    entry->Close();
    WindowOptions.ClickMethod = 2;
}

// A double click on the nominal price hands the charted product and its
// price to an open order entry; with an unknown product in the box of an
// empty window nothing is handed over.
TEST_F(ChartWindows, TheNominalPricesDoubleClickFillsAnOpenOrderEntry)
{
    auto* entry = static_cast<TfrmOrderEntry3*>(qm::wm::OpenWindow("TfrmOrderEntry3"));
    ASSERT_TRUE(entry);
    TChartFrame* empty = OpenFromMenu("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(empty);
    // The code is placed in the box without Return. The window thus has a text but no loaded
    // product, and a double click must not pass that text on.
    empty->ProductBox()->setText(QStringLiteral("NOSUCH9"));
    TChartQuotePanel& emptyPanel = *empty->QuotePanel();
    QTest::mouseDClick(emptyPanel.lblNominal, Qt::LeftButton);
    EXPECT_TRUE(entry->txtProdCode->text().isEmpty());

    TChartFrame* frame = OpenLoaded("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    TChartQuotePanel& panel = *frame->QuotePanel();
    ASSERT_TRUE(PollEvents([&panel] { return !panel.lblNominal->text().trimmed().isEmpty(); }));
    const QString nominal = panel.lblNominal->text().trimmed();
    // The double click goes to the message label this time, and the same nominal price is handed
    // over as from the price label itself.
    QTest::mouseDClick(panel.lblTsnMsg, Qt::LeftButton);
    EXPECT_EQ(entry->txtProdCode->text(), QStringLiteral("HSIZ6"));
    EXPECT_EQ(entry->txtPrice->text(), nominal);
    entry->Close();
}

// With the cross-hair on, a left click on the price chart hands the charted
// product and the price under the cross-hair to an open order entry.
TEST_F(ChartWindows, AClickUnderTheCrossHairFillsAnOpenOrderEntry)
{
    auto* entry = static_cast<TfrmOrderEntry3*>(qm::wm::OpenWindow("TfrmOrderEntry3"));
    ASSERT_TRUE(entry);
    TChartFrame* frame = OpenLoaded("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    TNewVQChart& chart = *frame->Chart();
    ChartSettle();
    frame->Commands().Button("btnCrossover")->click();
    ASSERT_TRUE(chart.CrossHairShown());
    // The arrow puts the cross-hair on the price chart, at a bar's close.
    QTest::keyClick(frame->ProductBox(), Qt::Key_Left);
    double price = 0;
    ASSERT_EQ(chart.Graph->GetCrossHairPrice(&price), 0);
    // Clicks on the cross-hair's own pixel. A click elsewhere would move the cross-hair first and
    // the price read before it would no longer be the one handed over.
    QTest::mouseClick(frame->ChartWidget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(chart.Graph->CrossX(), chart.Graph->CrossY()));
    EXPECT_EQ(entry->txtProdCode->text(), QStringLiteral("HSIZ6"));
    // The price is written with the chart's number of decimals, as the order form shows it; the
    // max keeps a negative count from reaching the formatting.
    EXPECT_EQ(entry->txtPrice->text(), QString::number(price, 'f', std::max(0, chart.Decimals)));
    entry->Close();
}

// A double click on a category row's bid hands the product and its bid to
// an open order entry.
TEST_F(ChartWindows, ACategoryRowsBidFillsAnOpenOrderEntry)
{
    // The catalogue menu is downloaded after the login, so it is awaited before the chart window
    // opens and reads it.
    ASSERT_TRUE(PollEvents([] { return CataGroupDataList && CataGroupDataList->Count() == 2; }))
        << "the catalogue menu of the sim";
    auto* entry = static_cast<TfrmOrderEntry3*>(qm::wm::OpenWindow("TfrmOrderEntry3"));
    ASSERT_TRUE(entry);
    TChartFrame* frame = OpenFromMenu("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->CategoryShown());
    TChartCategoryPanel& panel = *frame->Category();
    ASSERT_TRUE(PollEvents([&panel] { return panel.Table().Codes().size() == 2; })) << "the leaf's products";
    // Fixes which grid row is meant: row 0 holds the titles, so the code at index 1 stands in row
    // 2, the row used for the double click.
    ASSERT_EQ(panel.Table().Codes()[1], "HSIZ6");
    qm::gui::Grid& grid = *panel.PriceGrid();
    // The bid column is found by its title and not by a fixed position, because the grid may
    // arrange its columns differently from the list of titles.
    const std::string bidTitle = CategoryColumnTitles(false)[7];
    int bid = -1;
    for (int col = 0; col < grid.ColCount(); ++col)
        if (grid.Model()->index(0, col).data().toString().toStdString() == bidTitle)
            bid = col;
    ASSERT_GE(bid, 0) << bidTitle;
    const TProduct* product = FindProduct("HSIZ6");
    // Looks the product up again on each turn and stores it outside the lambda. The record may
    // appear only after the table has asked for its quote, so the first lookup can be null.
    ASSERT_TRUE(PollEvents([&product] {
        return (product = FindProduct("HSIZ6")) && product->BidPrice[0] > 0;
    })) << "HSIZ6's bid";
    grid.SetRow(2);
    grid.SetCol(bid);
    // Taken from the record just before the handler is called, with no events handled in between,
    // so the expected bid and the one handed over are the same.
    const int32_t price = product->BidPrice[0];
    grid.OnDblClickCell(bid, 2);
    EXPECT_EQ(entry->txtProdCode->text(), QStringLiteral("HSIZ6"));
    EXPECT_EQ(entry->txtPrice->text(), QString::number(price));
    entry->Close();
}

// The product box keeps a selected code from being edited by keys that
// cannot start a new one; the cursor box starts a code in the product box.
TEST_F(ChartWindows, TheProductAndCursorBoxesLetOnlyACodesFirstKeyThrough)
{
    TChartFrame* frame = OpenLoaded("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    QLineEdit& box = *frame->ProductBox();
    frame->activateWindow();
    box.setFocus();
    // Focus arrives through the window system's events, so it is awaited; keys sent before that
    // would not show how a focused box behaves.
    ASSERT_TRUE(PollEvents([&box] { return box.hasFocus(); }));
    // Loading may leave the code selected. Removing the selection first makes sure that it is the
    // mouse click that selects the text.
    box.deselect();
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(box.selectedText(), QStringLiteral("HSIZ6"));
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left, Qt::Key_Period})
        QTest::keyClick(&box, key);
    EXPECT_EQ(box.text(), QStringLiteral("HSIZ6")) << "a selected code stays";
    // A digit may start a new code, also from the keypad, and replaces the selection. From then on
    // the box edits normally: 5, then 0.HK gives 50.HK, and Backspace leaves 50.H.
    QTest::keyClick(&box, Qt::Key_5, Qt::KeypadModifier);
    QTest::keyClicks(&box, "0.HK");
    QTest::keyClick(&box, Qt::Key_Backspace); // no longer selected: edits
    EXPECT_EQ(box.text(), QStringLiteral("50.H"));

    QLineEdit& cursor = *frame->CursorBox();
    cursor.setFocus();
    QTest::keyClick(&cursor, Qt::Key_Left);
    EXPECT_EQ(box.text(), QStringLiteral("50.H"));
    // A letter typed into the cursor box replaces the product box's text and moves the focus
    // there, so the remaining SIZ6 typed into the product box completes HSIZ6.
    QTest::keyClick(&cursor, Qt::Key_H, Qt::ShiftModifier);
    EXPECT_EQ(box.text(), QStringLiteral("H"));
    EXPECT_TRUE(cursor.text().isEmpty());
    ASSERT_TRUE(PollEvents([&box] { return box.hasFocus(); }));
    QTest::keyClicks(&box, "SIZ6");
    EXPECT_EQ(box.text(), QStringLiteral("HSIZ6"));
}

// A click on the chart of windows 1 and 3 hands the keys typed next to the
// emptied cursor box while the tool bar shows; window 2 leaves its boxes
// alone. The arrow beside the product's name folds the style tabs.
TEST_F(ChartWindows, AClickOnTheChartEmptiesAndFocusesTheCursorBoxWhileTheToolBarShows)
{
    // The same window class appears with the tool bar on and off, which separates the two
    // conditions: the kind of window and the visible tool bar both have to allow the cursor box to
    // take the keys.
    struct Case {
        const char* item; // a main-menu item, or none for the opener of window 3
        const char* windowClass;
        bool toolBar;
        bool cursorTakesKeys;
    };
    const Case cases[] = {
        {"mnuPriceChartPro", "TfrmNewVQChart", true, true},
        {"mnuPriceChartPro", "TfrmNewVQChart", false, false},
        {"mnuPriceChartPro2", "TfrmNewVQChart2", true, false},
        {nullptr, "TfrmNewVQChart3", true, true},
    };
    for (const Case& c : cases) {
        TChartFrame* frame =
            c.item ? OpenFromMenu(c.item, c.windowClass) : ChartFrameOf(qm::wm::OpenWindow(c.windowClass));
        ASSERT_TRUE(frame) << c.windowClass;
        Enter(*frame, "HSIZ6");
        ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame); })) << c.windowClass;
        frame->SetToolBarVisible(c.toolBar);
        QLineEdit& cursor = *frame->CursorBox();
        // The x is a marker: it vanishes if the click empties the box and stays if the click
        // leaves the box alone.
        cursor.setText(QStringLiteral("x"));
        frame->activateWindow();
        // The focus is put on the product box first, so finding it in the cursor box later proves
        // that the click moved it.
        frame->ProductBox()->setFocus();
        ASSERT_TRUE(PollEvents([frame] { return frame->ProductBox()->hasFocus(); })) << c.windowClass;
        TChartWidget& chart = *frame->ChartWidget();
        QTest::mouseClick(&chart, Qt::LeftButton, {}, chart.rect().center());
        if (c.cursorTakesKeys) {
            EXPECT_TRUE(cursor.text().isEmpty()) << c.windowClass;
            EXPECT_TRUE(PollEvents([&cursor] { return cursor.hasFocus(); })) << c.windowClass;
        } else {
            // For the negative cases there is nothing to wait for; the events are settled so that
            // a late change of focus would still be seen.
            ChartSettle();
            EXPECT_EQ(cursor.text(), QStringLiteral("x")) << c.windowClass << " tool bar " << c.toolBar;
            EXPECT_FALSE(cursor.hasFocus()) << c.windowClass << " tool bar " << c.toolBar;
        }
        // Closed and deleted before the next case, so that the next window does not compete for
        // focus with one that is on its way out.
        frame->Window().Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TChartFrame* frame = ChartFrameOf(qm::wm::OpenWindow("TfrmNewVQChart3"));
    ASSERT_TRUE(frame);
    TChartQuotePanel& quotes = *frame->QuotePanel();
    // The tabs start open, so the first click folds them to a height of 1, the second opens them
    // to 21 and the third folds them again.
    for (const int height : {1, 21, 1}) {
        quotes.btnDown->click();
        EXPECT_EQ(quotes.tblTagInfoBox->maximumHeight(), height);
    }
}

// DEMO1's bought future fills at login; its working sell fills when the
// market reaches it.
TEST_F(ChartWindows, ShowPosPriceShowsThePositionWhoseFillsAndPricesMoveTheStrip)
{
    TChartFrame* frame = OpenFromMenu("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    Enter(*frame, "HSIZ6");
    ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame); }));
    EXPECT_FALSE(frame->PositionStrip()->isVisibleTo(frame));
    frame->findChild<QToolButton*>(QStringLiteral("btnPos"))->click();
    ASSERT_TRUE(frame->PositionPanelShown());
    EXPECT_TRUE(frame->PositionStrip()->isVisibleTo(frame));
    EXPECT_TRUE(frame->InfoPanelShown());
    // The strip fills once the login's order has been executed, so the quantity in front of the @
    // is awaited instead of expected right after the button.
    ASSERT_TRUE(PollEvents([frame] {
        return StripCell(*frame, "Day Long").startsWith(QStringLiteral("2@"));
    })) << StripCell(*frame, "Day Long").toStdString();
    EXPECT_EQ(StripCell(*frame, "POS "), QStringLiteral("HSIZ6"));

    const QString pl = StripCell(*frame, "P/L");
    ASSERT_TRUE(pl.endsWith(QStringLiteral(" HKD"))) << pl.toStdString();
    // The profit depends on the last price, so a change of the cell without any fill shows that
    // prices alone update the strip.
    ASSERT_TRUE(PollEvents([&] { return StripCell(*frame, "P/L") != pl; })) << "the price moves the P/L";

    // Moves the market up to the working sell, which then fills for 1. Two bought less one sold
    // leaves the net of 1 checked afterwards.
    SimCommand("last HSIZ6 20400");
    ASSERT_TRUE(PollEvents([frame] {
        return StripCell(*frame, "Day Short").startsWith(QStringLiteral("-1@"));
    })) << StripCell(*frame, "Day Short").toStdString();
    EXPECT_TRUE(StripCell(*frame, "Net").startsWith(QStringLiteral("1@")));

    // The account's reload refills the row.
    frame->PositionStrip()->tblPosition->SetCell(0, 1, QString());
    qm::wm::AccountLoadedEvent loaded{true};
    qm::wm::Deliver(frame->Window(), loaded);
    EXPECT_EQ(StripCell(*frame, "POS "), QStringLiteral("HSIZ6"));

    // A second click hides the strip with the quote panel.
    frame->btnAnModeButtonClick();
    EXPECT_FALSE(frame->PositionStrip()->isVisibleTo(frame));
    EXPECT_FALSE(frame->InfoPanelShown());
}

TEST_F(ChartWindows, ARefusedProductShowsTheServersRefusal)
{
    std::vector<std::string> said;
    qm::test::RecordingIo io(said, qm::test::RecordingIo::kPopups);
    qm::SeamToken recording = qm::CommonioHost.Install(io);
    TChartFrame* frame = OpenFromMenu("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    Enter(*frame, "HSIH7");
    TChartQuotePanel& panel = *frame->QuotePanel();
    // The refusal comes from the price server and not from the chart service, so the panel's
    // message is what is awaited here. The price cell must then be empty, as no quote was granted.
    ASSERT_TRUE(PollEvents([&panel] {
        return panel.lblTsnMsg->text().contains(QStringLiteral("No permission"));
    })) << panel.lblTsnMsg->text().toStdString();
    EXPECT_TRUE(panel.tblHPriceBox->Cell(1, 1).isEmpty()) << "a refused product shows no prices";
}

// Each update writes only the cells whose text changed: the grids' models
// report no other cell.
TEST_F(ChartWindows, AnUpdateRepaintsOnlyTheChangedCells)
{
    TChartFrame* frame = OpenFromMenu("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    Enter(*frame, "HSIZ6");
    ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame); }));
    TChartQuotePanel& panel = *frame->QuotePanel();
    panel.ShowPriceStyle(1);
    ASSERT_TRUE(PollEvents([&panel] { return !panel.tblBidInfoBox->Cell(1, 0).trimmed().isEmpty(); }));
    // For one grid it keeps the texts at the start and the cells its model reported as changed, as
    // column and row pairs. The two are compared at the end.
    struct Watched {
        qm::gui::Grid* grid;
        std::vector<QString> before;
        std::set<std::pair<int, int>> reported;
    };
    std::vector<Watched> watched;
    // The list is filled completely before the connections are made, because the lambdas hold
    // references to its elements and a growing vector would move them.
    for (qm::gui::Grid* grid :
         {panel.tblAskInfoBox, panel.tblBidInfoBox, panel.tblPriceBox, panel.tblAppoint})
        watched.push_back({grid, {}, {}});
    // Reads the grid row by row, so a cell's text stands at row times column count plus column;
    // with 4 columns, column 1 of row 2 is number 9. The comparison further down uses the same
    // formula.
    const auto texts = [](const qm::gui::Grid& grid) {
        std::vector<QString> all;
        for (int row = 0; row < grid.RowCount(); ++row)
            for (int col = 0; col < grid.ColCount(); ++col)
                all.push_back(grid.Cell(col, row));
        return all;
    };
    std::vector<QMetaObject::Connection> links;
    for (Watched& w : watched) {
        w.before = texts(*w.grid);
        // One signal can cover a block of cells, so its whole range is spread out into single
        // cells. A repaint of the full grid would thus be recorded as all of its cells.
        links.push_back(QObject::connect(w.grid->model(), &QAbstractItemModel::dataChanged,
                                         [&w](const QModelIndex& from, const QModelIndex& to) {
                                             for (int row = from.row(); row <= to.row(); ++row)
                                                 for (int col = from.column(); col <= to.column(); ++col)
                                                     w.reported.insert({col, row});
                                         }));
    }
    // Turns of the poll until one of them refilled a changed cell.
    const auto changed = [&watched, &texts] {
        for (const Watched& w : watched)
            if (texts(*w.grid) != w.before)
                return true;
        return false;
    };
    ASSERT_TRUE(PollEvents(changed)) << "the sim's updates reach the panel";
    // Recording stops at the moment the texts are read for the comparison, so a later update
    // cannot add cells that the second reading does not know.
    for (const QMetaObject::Connection& link : links)
        QObject::disconnect(link);
    for (const Watched& w : watched) {
        const std::vector<QString> after = texts(*w.grid);
        std::set<std::pair<int, int>> differing;
        for (int row = 0; row < w.grid->RowCount(); ++row)
            for (int col = 0; col < w.grid->ColCount(); ++col) {
                const size_t at = static_cast<size_t>(row * w.grid->ColCount() + col);
                // A cell beyond the first reading exists because rows were added meanwhile; it
                // counts as changed, as there is no former text to compare it with.
                if (at >= w.before.size() || w.before[at] != after[at])
                    differing.insert({col, row});
            }
        // Checks one direction only: a reported cell must have a different text. The line after
        // the loop also asks that fewer cells were reported than the grid has, which a full refill
        // would break.
        for (const auto& cell : w.reported)
            EXPECT_TRUE(differing.count(cell) != 0)
                << w.grid->objectName().toStdString() << " cell " << cell.first << "," << cell.second;
        EXPECT_LT(w.reported.size(), after.size()) << w.grid->objectName().toStdString();
    }
}

TEST_F(ChartWindows, TheInputProductChangesALockedWindowOneWhoseTitleCanShowItsUniqueNumber)
{
    TChartFrame* frame = OpenFromMenu("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    frame->SetLockId(true);
    // Starts as a hand-over from another window would. The chart stays idle because the lock was
    // set, although the window has no product yet.
    frame->ShowProduct("HSIZ6", true);
    EXPECT_EQ(frame->Chart()->LoadState, ChartLoadState::Idle) << "a locked chart keeps its product";

    // Fills the dialog as the user would: product typed, lock taken off, OK pressed. Returning the
    // form's own result passes on what OK decided, and a different form is cancelled.
    qm::gui::ScopedDialogAnswers answers({.modalForm = [](qm::gui::Form& form) {
        auto* dialog = qobject_cast<TfrmInputProduct*>(&form);
        if (!dialog)
            return int(qm::gui::mrCancel);
        dialog->txtProdCode->setText(QStringLiteral("HSIZ6"));
        dialog->chkLockId->setChecked(false);
        dialog->btnOK->click();
        return form.ModalResult();
    }});
    frame->findChild<QToolButton*>(QStringLiteral("btnInputProduct"))->click();
    EXPECT_FALSE(frame->LockId());
    ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame); }));
    EXPECT_EQ(frame->Chart()->ProdCode, "HSIZ6");

    TNewVQChart& chart = *frame->Chart();
    chart.ShowUniqueNo = true;
    // Writes the title alone for a period of 300 seconds; no bars are loaded, which is why it
    // reads 5 Min while the chart holds one-minute bars.
    frame->UpdateChartTitle(300);
    qm::gui::Form* form = &frame->Window();
    EXPECT_EQ(form->Caption().toStdString(), "<5 Min Chart-HSIZ6 Index Future Dec> -(" +
                                                 std::to_string(chart.UniqueCode) + ") - VQChart Analysis");
}

// The plain chart window keeps its product information hidden.
TEST_F(ChartWindows, WindowTwoShowsNoQuotePanel)
{
    TChartFrame* frame = OpenFromMenu("mnuPriceChartPro2", "TfrmNewVQChart2");
    ASSERT_TRUE(frame);
    // The handler is called although the window offers no such panel, and it has to leave the
    // panel hidden.
    frame->btnAnModePriceButtonClick();
    EXPECT_FALSE(frame->InfoPanelShown());
    // Its drawing tools stand in the column at the chart's left.
    const QWidget* column = frame->findChild<QWidget*>(QStringLiteral("ToolBar2"));
    ASSERT_TRUE(column);
    for (const char* tool : {"btnSelect", "btnLine", "btnEraserAll"})
        EXPECT_TRUE(column->isAncestorOf(frame->Commands().Button(tool))) << tool;
}

// Windows 2 and 3 show the chart-order item and the "BS" button only with
// the test menu's option and their own chart-order option.
TEST_F(ChartWindows, WindowsTwoAndThreeShowTheChartOrderCommandsOnlyWithTheirOptions)
{
    // The options are shared by the program, so the whole set is copied and written back after the
    // last case.
    const TMachineOptions kept = MachineOptions;
    struct Case {
        const char* windowClass;
        bool chartOrder2, chartOrder3, testMenu, shown;
    };
    // Pairs the cases so that each condition fails once on its own: the other window's option, the
    // missing test menu or the window's own option switched off must each keep the commands
    // hidden.
    const Case cases[] = {
        {"TfrmNewVQChart2", true, true, false, false}, {"TfrmNewVQChart2", false, true, true, false},
        {"TfrmNewVQChart2", true, false, true, true},  {"TfrmNewVQChart3", true, false, true, false},
        {"TfrmNewVQChart3", false, true, true, true},  {"TfrmNewVQChart3", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.windowClass << " 2:" << c.chartOrder2 << " 3:" << c.chartOrder3
                                          << " test:" << c.testMenu);
        MachineOptions.EnableChartOrder2 = c.chartOrder2;
        MachineOptions.EnableChartOrder3 = c.chartOrder3;
        MachineOptions.EnableTestMenu = c.testMenu;
        qm::gui::Form* window = qm::wm::OpenWindow(c.windowClass);
        TChartFrame* frame = ChartFrameOf(window);
        ASSERT_TRUE(frame);
        EXPECT_EQ(!frame->Commands().Button("btnBS")->isHidden(), c.shown);
        EXPECT_EQ(frame->Commands().Item("mnuShowBuySell")->isVisible(), c.shown);
        window->Close();
        // The window is deleted before the options change again, so the next case reads them in a
        // freshly built window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    MachineOptions = kept;
}

TEST_F(ChartWindows, AFailingPollStepMakesTheProgramClose)
{
    TChartFrame* frame = OpenFromMenu("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    bool later = false;
    // The step throws on purpose. Poll has to catch the exception itself, since it would otherwise
    // leave the timer's call, and it records a fatal error that makes the program close.
    frame->Parts.pollPriceInfo = [] { throw std::runtime_error("price panel"); };
    frame->Parts.tickerTableRefresh = [&later] { later = true; };
    frame->Poll();
    EXPECT_TRUE(IsFatalErrorSet());
    EXPECT_FALSE(later) << "the steps after the failing one ran";
    // Clears the recorded error, which would otherwise stay set for the following tests. Without
    // the throwing step the next Poll runs through to the ticker step again.
    qm::testing::ResetCommonio();
    frame->Parts.pollPriceInfo = nullptr;
    frame->Poll();
    EXPECT_TRUE(later);
}

int ClassicChartCount()
{
    // Leaves out forms that are closing: they can still be among the window area's children until
    // their deletion event has been handled.
    int count = 0;
    for (int i = 0; i < qm::gui::MdiChildCount(); ++i)
        if (auto* form = qobject_cast<TChartForm*>(qm::gui::MdiChildAt(i)); form && !form->Closing())
            ++count;
    return count;
}

QAction* MenuItem(QMenu* menu, const char* name)
{
    // Searches the menu's direct entries by object name, not those of its sub-menus, and gives
    // null for an unknown name. Callers trigger the result without a check, so the name has to
    // exist.
    for (QAction* item : menu->actions())
        if (item->objectName() == QLatin1String(name))
            return item;
    return nullptr;
}

// A classic chart from its menu with the sim's HSIZ6 bars loaded; null when
// it does not load.
TChartForm* OpenClassicChart()
{
    qm::wm::RunMenuCommand("mnuProgramChart");
    ChartSettle();
    auto* form = qobject_cast<TChartForm*>(qm::wm::LatestWindow("TChartForm"));
    if (!form)
        return nullptr;
    TClassicChart& chart = form->Chart();
    // The product box is an editable combo, so the text is set on the combo but the key goes to
    // the line edit inside it.
    form->ProductBox()->setEditText(QStringLiteral("HSIZ6"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form->ProductBox()->lineEdit(), &enter);
    // The load state alone can read as finished while a further request is under way, so the
    // loading flag and the bar count are checked with it.
    const bool loaded = PollEvents([&chart] {
        return chart.LoadState() == kClassicLoadRead && !chart.Loading() && chart.BarCount() > 0;
    });
    return loaded ? form : nullptr;
}

// Runs an item that opens the indicator dialog; `fill` sets its boxes
// before OK (the dialog as shown when it returns).
TIndProWin* AnswerIndicatorDialog(QAction* item, const std::function<void(TIndProWin&)>& fill = {})
{
    // Runs synchronously: triggering the item opens the dialog, the scripted answer fills it and
    // presses OK, and the pointer comes back after it has closed. The script ends with this
    // function, so later dialogs are not answered by it. A null result means that some other form
    // came up or none.
    TIndProWin* shown = nullptr;
    qm::gui::ScopedDialogAnswers answers({.modalForm = [&](qm::gui::Form& form) {
        shown = qobject_cast<TIndProWin*>(&form);
        if (!shown)
            return int(qm::gui::mrCancel);
        if (fill)
            fill(*shown);
        shown->OKButton->click();
        return shown->ModalResult();
    }});
    item->trigger();
    return shown;
}

bool TabShown(const TIndProWin& dialog, QWidget* page)
{
    return dialog.PageControl1->isTabVisible(dialog.PageControl1->indexOf(page));
}

// Selects a chart of the classic chart with a press on its line.
void SelectClassicChart(TChartForm& form, int32_t subwin, int32_t index)
{
    // The tool is triggered only when it is off, so a tool that is already chosen is left as it
    // is.
    if (!form.Tools().SelectToolOn)
        form.ToolButton(kToolSelect)->trigger();
    form.Pages()->setCurrentIndex(0);
    // Paints first, so that the positions computed below belong to the layout that is now shown.
    form.Picture()->repaint();
    const fmGraph& g = form.Chart().Data().graph;
    const fmChart& line = g.subwins[subwin].charts.items[index];
    // The third bar from the right is taken because an average over many bars has values at the
    // right end of its series while its beginning may have none.
    const int32_t bar = form.Chart().BarCount() - 3;
    int32_t x = 0, y = 0;
    // An average over the prices is drawn on the price chart's scale.
    const int32_t scale =
        line.scaleChart >= 0 && line.scaleChart < g.subwins[subwin].charts.count ? line.scaleChart : index;
    ASSERT_EQ(fmGraphGetXYpos(&g, subwin, scale, bar, line.series.data[bar], &x, &y), fmOK);
    // Sends a press and a release at the same point. The press reports the left button as held and
    // the release reports none, which is how Qt describes a real click.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(x, y), form.Picture()->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(form.Picture(), &event);
    }
}

// Follows one DDE chart through its life: opened from the menu, loaded, given averages, moved by
// live trades, reloaded at another period, and finally saved to a desktop entry from which a
// second chart is restored.
TEST_F(ChartWindows, TheDdeProgramChartLoadsTheSimsBarsFollowsItsTradesAndReloadsAPeriod)
{
    // The chart windows answer for the item, so it runs whenever its menu opens.
    ASSERT_TRUE(qm::wm::HasMenuCommand("mnuProgramChart"));
    qm::wm::RunMenuCommand("mnuProgramChart");
    ChartSettle();
    auto* form = qobject_cast<TChartForm*>(qm::wm::LatestWindow("TChartForm"));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->ChartDdeLink());
    qm::wm::RunMenuCommand("mnuProgramChart");
    ChartSettle();
    // Running the command again must not add a window: the count stays at one because the open DDE
    // chart is brought to the front.
    EXPECT_EQ(ClassicChartCount(), 1) << "the DDE chart open already gets the focus";

    TClassicChart& chart = form->Chart();
    // Builds the condition for a given period. Including the period matters after a change, since
    // the chart still holds the former bars until the new ones replace them.
    auto loaded = [&chart](int32_t period) {
        return [&chart, period] {
            return chart.LoadState() == kClassicLoadRead && !chart.Loading() && chart.BarCount() > 0 &&
                   chart.Settings().charttime == period;
        };
    };
    // Typed in lower case; the title later shows HSIZ6, so the box's text is brought to upper case
    // on the way to the request.
    form->ProductBox()->setEditText(QStringLiteral("hsiz6"));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form->ProductBox()->lineEdit(), &press);
    ASSERT_TRUE(PollEvents(loaded(60))) << "the sim's one-minute bars";
    EXPECT_EQ(chart.BarCount(), qm::sim::kSimChartBars);
    EXPECT_TRUE(form->Caption().startsWith(QStringLiteral("VQ Chart Analysis-<1 Min Chart-HSIZ6")))
        << form->Caption().toStdString();
    // One sub-window for the prices and one for the volume, which the DDE chart shows without
    // being asked.
    ASSERT_EQ(chart.Data().graph.subwinCount, 2);
    EXPECT_EQ(chart.Data().legends[1].front().text, "Volume");

    ASSERT_TRUE(AnswerIndicatorDialog(MenuItem(form->IndicatorMenu(), "SimpleMA1")));
    EXPECT_EQ(chart.Data().legends[0].size(), 5u) << "SMA(5) .. SMA(60)";
    form->Picture()->repaint();
    EXPECT_FALSE(form->Picture()->Picture().isNull());

    // The record page shows every bar under its header.
    const qm::gui::Grid& record = *form->RecordBox();
    EXPECT_EQ(record.RowCount(), chart.BarCount() + 1);
    EXPECT_EQ(record.Cell(0, 0), QStringLiteral("Open"));
    EXPECT_EQ(record.Cell(5, 0), QStringLiteral("Time"));
    form->findChild<QAction*>(QStringLiteral("mnuCopyAll"))->trigger();
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(QStringLiteral("Open\t"))) << "Copy All";
    form->findChild<QAction*>(QStringLiteral("tickerlabelbutton"))->trigger();
    EXPECT_FALSE(form->TickerLabelBox()->isHidden());

    // Remembers the bar count and the volume of the bar that is last now. A trade either raises
    // this bar's volume or opens a further bar, and the wait accepts both.
    const int32_t bars = chart.BarCount();
    const double volume = chart.Data().bars.volume.data[bars - 1];
    ASSERT_TRUE(PollEvents([&] {
        return chart.BarCount() > bars || chart.Data().bars.volume.data[bars - 1] != volume;
    })) << "the sim's trades reach the last bar";
    EXPECT_TRUE(chart.NewTrade);
    // Taken anew, because the wait may have ended with an additional bar. The close must lie
    // between low and high, which fails if a trade is merged without widening the range.
    const int32_t last = chart.BarCount() - 1;
    const fmBars& merged = chart.Data().bars;
    EXPECT_GT(merged.low.data[last], 0) << "a trade merges at its own price";
    EXPECT_GE(merged.close.data[last], merged.low.data[last]);
    EXPECT_LE(merged.close.data[last], merged.high.data[last]);
    EXPECT_EQ(record.RowCount(), chart.BarCount() + 1) << "a new bar adds a row";
    EXPECT_EQ(record.Cell(3, record.RowCount() - 1), QString::number(merged.close.data[last], 'f', 0));
    // The label joins the last close and the quantity of the last trade as price(quantity),
    // without decimals for this product.
    EXPECT_EQ(form->TickerLabelBox()->text(), QStringLiteral("%1(%2)")
                                                  .arg(QString::number(merged.close.data[last], 'f', 0))
                                                  .arg(chart.LastTradeQty));

    // The period entries carry their length in seconds as data, so the five-minute entry is found
    // by 300 and not by its caption.
    for (QAction* item : form->PeriodMenu()->actions())
        if (item->data().toInt() == 300)
            item->trigger();
    ASSERT_TRUE(PollEvents(loaded(300)))
        << "the period change reloads: load state " << chart.LoadState() << ", loading " << chart.Loading()
        << ", bars " << chart.BarCount() << ", period " << chart.Settings().charttime;
    EXPECT_TRUE(form->Caption().startsWith(QStringLiteral("VQ Chart Analysis-<5 Min Chart-HSIZ6")));
    EXPECT_EQ(chart.Data().legends[0].size(), 5u) << "the averages come back with the new bars";

    // The desktop keeps the chart's settings: a chart restored from it shows
    // the same product, period and indicators.
    TRegIniFile desktop{"Software\\quelmont\\Desktop"};
    // The event carries the store and the section, and the window writes its settings there. The
    // chart's own settings land in a Charting sub-section, which the check after it looks for.
    qm::wm::SaveDesktopEvent save{&desktop, "Forms\\Form1"};
    qm::wm::Deliver(*form, save);
    ASSERT_TRUE(desktop.ValueExists("Forms\\Form1\\Charting", "charttime"));
    auto* restored = qobject_cast<TChartForm*>(qm::wm::OpenWindow("TChartForm"));
    ASSERT_NE(restored, nullptr);
    qm::wm::LoadDesktopEvent load{&desktop, "Forms\\Form1"};
    qm::wm::Deliver(*restored, load);
    TClassicChart& copy = restored->Chart();
    ASSERT_TRUE(PollEvents([&copy] {
        return copy.LoadState() == kClassicLoadRead && !copy.Loading() && copy.Settings().charttime == 300;
    }));
    EXPECT_TRUE(restored->ChartDdeLink());
    // The restored window was not given a product by hand, so product, period, averages and volume
    // must all come out of the saved entry.
    EXPECT_EQ(copy.Settings().prod_code, "HSIZ6");
    EXPECT_EQ(copy.Data().legends[0].size(), 5u);
    EXPECT_EQ(copy.Data().legends[1].front().text, "Volume");
}

// The classic chart's drawing tools in the program: a Fibonacci retracement
// drawn, moved by a level and deleted; a horizontal line edited in the shape
// dialog, which refuses a value that is not a whole number; the Hammer
// candles found and marked; the picture saved as a bitmap and printed to a
// PDF file.
TEST_F(ChartWindows, TheClassicChartDrawsEditsFindsCandlesSavesAndPrints)
{
    TChartForm* form = OpenClassicChart();
    ASSERT_NE(form, nullptr);
    TClassicChart& chart = form->Chart();
    form->Picture()->repaint();
    const fmGraph& g = chart.Data().graph;
    const fmSubwin& prices = g.subwins[0];
    const int32_t n = chart.BarCount();
    // A tenth of the price range in from the bottom and, below, from the top. Points there stay
    // clear of the chart's edges whatever range the sim's bars have.
    const double low = prices.charts.items[0].minValue +
                       (prices.charts.items[0].maxValue - prices.charts.items[0].minValue) * 0.1;
    const double high = prices.charts.items[0].maxValue -
                        (prices.charts.items[0].maxValue - prices.charts.items[0].minValue) * 0.1;
    // Turns a bar number and a price into the pixel at which the graph draws them, so that the
    // mouse can hit lines by their value.
    const auto at = [&g](int32_t bar, double value) {
        int32_t x = 0, y = 0;
        fmGraphGetXYpos(&g, 0, 0, bar, value, &x, &y);
        return QPoint(x, y);
    };
    // A release reports no held button, while a press, a move and a double click report the left
    // one. The tools tell a drag from plain movement by that.
    const auto mouse = [form](QEvent::Type type, QPoint point) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(point), form->Picture()->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          held, Qt::NoModifier);
        QApplication::sendEvent(form->Picture(), &event);
    };
    const auto drag = [&mouse](QPoint from, QPoint to) {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to);
    };

    form->ToolButton(kToolFibonacci)->trigger();
    drag(at(n - 30, low), at(n - 10, high));
    ASSERT_EQ(prices.lines.count, 10) << "the ticker line and nine levels";
    EXPECT_EQ(chart.Data().lineTags[0][5], kTagFibonacci);
    form->ToolButton(kToolSelect)->trigger();
    form->Picture()->repaint();
    const double half = prices.lines.items[5].value;
    const double zero = prices.lines.items[1].value;
    // Bar n + 2 lies to the right of the last bar n - 1, so the press meets the level's line and
    // not a candle.
    const QPoint grab = at(n + 2, half);
    mouse(QEvent::MouseButtonPress, grab);
    // Screen coordinates grow downwards: 25 pixels further down means a lower price for the level,
    // and the first level must fall along with it.
    mouse(QEvent::MouseMove, grab + QPoint(0, 25));
    mouse(QEvent::MouseButtonRelease, grab + QPoint(0, 25));
    EXPECT_LT(prices.lines.items[5].value, half) << "the grabbed level moved down";
    EXPECT_LT(prices.lines.items[1].value, zero) << "and the group with it";
    // The group is still selected from the drag, so one use of the eraser removes the nine levels
    // and leaves the ticker line.
    form->ToolButton(kButtonEraser1)->trigger();
    EXPECT_EQ(prices.lines.count, 1) << "the whole group goes";
    EXPECT_EQ(prices.shapes.count, 0);

    form->ToolButton(kToolHorLine)->trigger();
    // A horizontal line needs a price and no length, so press and release fall on the same point.
    drag(at(n - 20, low), at(n - 20, low));
    ASSERT_EQ(prices.lines.count, 2);
    form->Picture()->repaint();
    // Drawing has handed back to the select tool by itself, which is what lets the next press pick
    // the line instead of drawing another.
    ASSERT_TRUE(form->Tools().SelectToolOn);
    mouse(QEvent::MouseButtonPress, at(n + 2, prices.lines.items[1].value));
    mouse(QEvent::MouseButtonRelease, at(n + 2, prices.lines.items[1].value));
    ASSERT_TRUE(form->Tools().LineSelected);
    const int32_t moved = static_cast<int32_t>(high);
    QStringList messages;
    int showings = 0;
    // One script serves the dialog and the message it raises. It tries 12.5 first, sees the form
    // stay open with a result of 0, then enters a whole number and closes it with OK.
    qm::gui::ScopedDialogAnswers editing({.messageBox =
                                              [&messages](const qm::gui::MessageBoxRequest& r) {
                                                  messages << r.text;
                                                  return qm::gui::mrOk;
                                              },
                                          .modalForm =
                                              [&](qm::gui::Form& shown) {
                                                  auto* dialog = qobject_cast<TSLWin*>(&shown);
                                                  if (!dialog)
                                                      return int(qm::gui::mrCancel);
                                                  ++showings;
                                                  EXPECT_TRUE(dialog->PageControl1->isTabVisible(
                                                      dialog->PageControl1->indexOf(dialog->Linepage)));
                                                  dialog->linevalue->setText(QStringLiteral("12.5"));
                                                  dialog->OK->click();
                                                  EXPECT_EQ(dialog->ModalResult(), 0) << "the dialog stays";
                                                  dialog->linevalue->setText(QString::number(moved));
                                                  dialog->linetypecombox1->setCurrentIndex(1);
                                                  // Line type 1 takes no width, so the width box must
                                                  // be greyed as soon as that type is chosen.
                                                  EXPECT_FALSE(dialog->linewidthcombox->isEnabled());
                                                  dialog->OK->click();
                                                  return dialog->ModalResult();
                                              }});
    // The double click runs the dialog to its end before it returns, so the line's value and pen
    // can be checked directly afterwards.
    mouse(QEvent::MouseButtonDblClick, at(n + 2, prices.lines.items[1].value));
    EXPECT_EQ(showings, 1);
    EXPECT_EQ(messages, QStringList{QStringLiteral("'12.5' is not a valid integer value")});
    EXPECT_EQ(prices.lines.items[1].value, moved);
    EXPECT_EQ(prices.lines.items[1].penStyle, 1);
    EXPECT_TRUE(form->Tools().SkipMouseDown) << "the press after the dialog is not the chart's";

    form->findChild<QAction*>(QStringLiteral("btCnlsFinder"))->trigger();
    TCnlsForm* search = ClassicChartDialogs->OpenCandleSearch();
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(search->Visible());
    search->CnlsPatternBox->setCurrentIndex(15);
    // Guards the fixed index above: if the list were arranged differently, the test would stop
    // here instead of comparing another pattern's hits.
    ASSERT_EQ(search->CnlsPatternBox->currentText(), QStringLiteral("Hammer"));
    search->btSearch->click();
    // The same search is run on the bars without the dialog, which gives the list that the report
    // rows, the marks and their number are compared with.
    const std::vector<int32_t> hammers = FindCandlePattern(chart.Data().bars, "fmHammer");
    ASSERT_FALSE(hammers.empty()) << "the sim's bars hold hammers";
    for (size_t i = 0; i < hammers.size(); ++i)
        EXPECT_EQ(search->ReportTbl->Cell(0, int(i) + 1), QString::number(hammers[i]));
    search->btMarkAll->click();
    // Marks are shapes told apart by their tag. Counting the tagged ones leaves out other shapes
    // on the price chart.
    int32_t marks = 0;
    for (int32_t i = 0; i < prices.shapes.count; ++i)
        marks += chart.Data().shapeTags[0][i] == kTagFoundBar ? 1 : 0;
    EXPECT_EQ(marks, int32_t(hammers.size()));
    EXPECT_TRUE(search->MarksShown());
    // Chooses the first report row. Its mark changes to the selected tag, and a count of one shows
    // that a single mark did so.
    search->ReportTblClickCell(1);
    int32_t chosen = 0;
    for (int32_t i = 0; i < prices.shapes.count; ++i)
        chosen += chart.Data().shapeTags[0][i] == kTagSelectedBar ? 1 : 0;
    EXPECT_EQ(chosen, 1) << "the clicked bar's mark";

    const QString folder = QString::fromStdString(settings_.Path());
    qm::gui::ScopedDialogAnswers files({.file =
                                            [&folder](qm::gui::FileRequest& r) {
                                                EXPECT_TRUE(
                                                    r.fileName.startsWith(QStringLiteral("chart_HSIZ6_")));
                                                r.fileName = folder + QStringLiteral("/picture.png");
                                                return true;
                                            },
                                        .print = [](qm::gui::PrintRequest&) { return true; }});
    form->findChild<QAction*>(QStringLiteral("SaveChartButton"))->trigger();
    // The name was given as picture.png, but the file is looked for as picture.BMP: the save
    // replaces the typed extension by that of the format it writes.
    QImage saved(folder + QStringLiteral("/picture.BMP"), "BMP");
    EXPECT_EQ(saved.size(), form->Picture()->Picture().size());

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder + QStringLiteral("/chart.pdf"));
    {
        // This inner script takes over from the outer one for printing and hands in a PDF printer
        // as the device. The braces end it before the file is read.
        qm::gui::ScopedDialogAnswers printing({.print = [&printer](qm::gui::PrintRequest& r) {
            r.device = &printer;
            return true;
        }});
        form->findChild<QAction*>(QStringLiteral("PrinterButton"))->trigger();
    }
    QFile pdf(folder + QStringLiteral("/chart.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(4) == "%PDF");

    form->Close();
    ChartSettle();
    // The search form belongs to the shared dialogs and not to the chart, so its being closed with
    // the chart has to be checked on its own.
    EXPECT_FALSE(search->Visible()) << "the chart's search closes with it";
}

// The indicator dialog of the classic chart: an indicator item adds RSI
// with the period typed into a new sub-window, "Property" on the selected
// RSI edits it in place, the chart's "Property" restyles the price chart and
// "Customize" loads the period chosen.
TEST_F(ChartWindows, TheClassicChartsIndicatorDialogAddsEditsStylesAndPicksAPeriod)
{
    TChartForm* form = OpenClassicChart();
    ASSERT_NE(form, nullptr);
    TClassicChart& chart = form->Chart();
    const fmGraph& g = chart.Data().graph;
    // The next free sub-window index, equal to the present count. The dialog must propose it, and
    // the RSI must end up there.
    const int32_t target = g.subwinCount;

    TIndProWin* dialog = AnswerIndicatorDialog(MenuItem(form->IndicatorMenu(), "RSI1"), [&](TIndProWin& d) {
        EXPECT_EQ(d.Caption(), QStringLiteral("RSI"));
        EXPECT_EQ(d.PageControl1->currentWidget(), d.SetPosition);
        EXPECT_TRUE(TabShown(d, d.RSIproperty) && TabShown(d, d.ColorPage) && !TabShown(d, d.smaproperty));
        EXPECT_EQ(d.indicatorposcombox->currentIndex(), target);
        // The dialog starts at 9. Typing 12 now and 14 on the later edit gives three different
        // numbers, so a legend shows which of them was used.
        EXPECT_EQ(d.rsiedit->value(), 9);
        d.rsiedit->setValue(12);
    });
    ASSERT_NE(dialog, nullptr);
    // The dialog object is shared and still readable after closing. The pages it showed for RSI
    // are hidden again, so the next use starts without them.
    EXPECT_FALSE(TabShown(*dialog, dialog->RSIproperty)) << "closing hides the use's pages";
    ASSERT_EQ(g.subwinCount, target + 1);
    EXPECT_EQ(chart.Data().legends[target].front().text, "RSI(12)");

    // Property works on the selected chart, so the RSI line is picked with the mouse first.
    SelectClassicChart(*form, target, 0);
    ASSERT_TRUE(form->Tools().ChartSelected);
    AnswerIndicatorDialog(MenuItem(form->ObjectMenu(), "Property1"), [](TIndProWin& d) {
        EXPECT_FALSE(TabShown(d, d.SetPosition)) << "an edit keeps the indicator's sub-window";
        EXPECT_EQ(d.PageControl1->currentWidget(), d.RSIproperty);
        EXPECT_EQ(d.rsiedit->value(), 12);
        d.rsiedit->setValue(14);
    });
    EXPECT_EQ(g.subwinCount, target + 1);
    // Still one chart in the sub-window: the edit replaces the RSI in place, where adding another
    // would make it two.
    EXPECT_EQ(g.subwins[target].charts.count, 1);
    EXPECT_EQ(chart.Data().legends[target].front().text, "RSI(14)");
    EXPECT_FALSE(form->Tools().ChartSelected);

    AnswerIndicatorDialog(MenuItem(form->ChartMenu(), "MchtPro"), [](TIndProWin& d) {
        EXPECT_EQ(d.Caption(), QStringLiteral("Main Chart"));
        EXPECT_TRUE(TabShown(d, d.mainchart) && TabShown(d, d.MchtProPage) && TabShown(d, d.MchtProPage2));
        EXPECT_FALSE(TabShown(d, d.ColorPage));
        EXPECT_EQ(d.periodedit->value(), 1);
        EXPECT_TRUE(d.rbtMinute->isChecked());
        d.chartstylecombox->setCurrentIndex(2);
        // Choosing an index from code does not raise activated, which Qt keeps for the user's
        // choice, so the signal is sent by hand to let the dialog enable the pen box.
        Q_EMIT d.chartstylecombox->activated(2);
        EXPECT_TRUE(d.linecombox->isEnabled()) << "a line chooses its pen";
        d.linecombox->setCurrentIndex(1);
        d.xgridcheck->setChecked(false);
    });
    // The third style entry stands for the drawing style 5. The setting and the chart on the graph
    // are checked both, since the first is used for later loads and the second for what is shown
    // now.
    EXPECT_EQ(chart.Settings().chartstyle, 5);
    EXPECT_EQ(g.subwins[0].charts.items[0].style, 5);
    EXPECT_EQ(g.subwins[0].charts.items[0].penStyle, 1);
    EXPECT_EQ(chart.Settings().xgridweight, 0);

    AnswerIndicatorDialog(MenuItem(form->PeriodMenu(), "Customize1"), [](TIndProWin& d) {
        EXPECT_EQ(d.Caption(), QStringLiteral("Customized Chart Period"));
        EXPECT_TRUE(TabShown(d, d.MchtProPage) && !TabShown(d, d.ColorPage));
        // Five with the minute button chosen becomes 5 times 60, the 300 seconds that the reload
        // is awaited with.
        d.periodedit->setValue(5);
        d.rbtMinute->setChecked(true);
    });
    EXPECT_TRUE(PollEvents([&chart] {
        return chart.LoadState() == kClassicLoadRead && !chart.Loading() && chart.Settings().charttime == 300;
    }));
    form->Close();
    ChartSettle();
}

// The chart topic on the program's DDE service: opened by the login, the
// DDE chart's averages numbered and offered as "indicator_<n>" with their
// rows, pushed to an advised reader at the sim's trades, given back when the
// window closes, and gone at the logout.
TEST_F(ChartWindows, TheDdeProgramChartOffersItsIndicatorsOnTheChartTopic)
{
    qm::dde::Server* service = DdeService();
    ASSERT_NE(service, nullptr);
    ASSERT_TRUE(service->HasTopic(kChartDdeTopic)) << "the login opens the chart topic";
    EXPECT_EQ(service->ItemCount(kChartDdeTopic), kChartDdeItems);
    qm::dde::Client reader;
    // The reader is a separate client on the service's socket, so what it receives has passed
    // through the DDE service and was not read from the chart.
    ASSERT_EQ(reader.Connect(qm::dde::DefaultSocketPath(kDdeServiceName)), "");

    qm::wm::RunMenuCommand("mnuProgramChart");
    ChartSettle();
    auto* form = qobject_cast<TChartForm*>(qm::wm::LatestWindow("TChartForm"));
    ASSERT_NE(form, nullptr);
    TClassicChart& chart = form->Chart();
    form->ProductBox()->setEditText(QStringLiteral("HSIZ6"));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form->ProductBox()->lineEdit(), &press);
    ASSERT_TRUE(
        PollEvents([&chart] { return chart.LoadState() == kClassicLoadRead && chart.BarCount() > 0; }));
    ASSERT_TRUE(AnswerIndicatorDialog(MenuItem(form->IndicatorMenu(), "SimpleMA1")));

    const TChartDdeTbl& table = form->Dde().Table();
    const TChartIndicatorManager& list = form->Dde().List();
    // The volume and the five averages make six numbers, and with the heading the grid has the
    // seven rows checked later.
    ASSERT_EQ(list.Count(), 6) << "the volume and one number per average";
    int32_t first = 0;
    // Takes the first record of the moving-average kind; the zero start doubles as the mark for
    // not found yet.
    for (const TChartDdeIndicatorNo& record : list.Records())
        if (record.IndicatorType == kKindSma && first == 0)
            first = record.IndicatorNo;
    const std::string item = ChartDdeIndicatorItemName(first);
    ASSERT_TRUE(service->HasItem(kChartDdeTopic, item));
    std::string row;
    // FindRow counts the heading as a row, while GetRowText starts at the first indicator, hence
    // the minus one.
    ASSERT_EQ(table.GetRowText(table.FindRow(first) - 1, row), 0);
    EXPECT_EQ(service->ItemValue(kChartDdeTopic, item), row);
    // Searches the second tab, starting one past the first, and cuts there. What remains is the
    // indicator's number and its name, without the figures that change with the trades.
    EXPECT_EQ(row.substr(0, row.find('\t', row.find('\t') + 1)), std::to_string(first) + "\tSMA(5)");
    EXPECT_EQ(form->Dde().Grid()->Cell(1, 0), QStringLiteral("Indicator"));
    EXPECT_EQ(form->Dde().Grid()->RowCount(), 7);

    ASSERT_EQ(reader.Send(qm::dde::Verb::Advise, kChartDdeTopic, item), 0);
    int pushes = 0;
    ASSERT_TRUE(PollEvents([&] {
        // Empties the reader's queue without waiting and counts data for this item alone. Two are
        // asked for, so a single answer to the advise request would not be enough.
        while (std::optional<qm::dde::Reply> reply = reader.Next(0))
            if (reply->kind == qm::dde::ReplyKind::Data && reply->item == item)
                ++pushes;
        return pushes >= 2;
    })) << "the sim's trades push the row";

    // Deleting the averages gives their numbers and items back.
    const int32_t(&kinds)[kClassicChartSlots] = chart.Settings().chartnum[0];
    SelectClassicChart(*form, 0, int32_t(std::find(std::begin(kinds), std::end(kinds), kKindSma) - kinds));
    ASSERT_TRUE(form->Tools().ChartSelected);
    form->ToolButton(kButtonEraser1)->trigger();
    // One press on the eraser removed the whole set of averages, so five numbers go back at once
    // and the count drops from 6 to 1.
    EXPECT_EQ(list.Count(), 1) << "the volume's number stays";
    EXPECT_EQ(form->Dde().Grid()->RowCount(), 2);
    EXPECT_FALSE(service->HasItem(kChartDdeTopic, item));

    form->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(service->HasItem(kChartDdeTopic, item));
    EXPECT_TRUE(service->HasItem(kChartDdeTopic, "ChartDdeItem1"));
    // Runs the same hook the logout uses, with false for closing, so the topic can be checked
    // without logging out.
    CallHook(LoginModuleHooks.chartDdeServer, false);
    EXPECT_FALSE(service->HasTopic(kChartDdeTopic)) << "the logout takes the topic away";
}

// The DDE Program Chart opened from its menu item with the product's bars
// loaded; null when it did not open or load.
TChartForm* OpenProgramChart(const char* code)
{
    // Much like OpenClassicChart, but for a given code and without the check of the loading flag.
    // The command focuses an open DDE chart if there is one, so the code would then go to that
    // window.
    qm::wm::RunMenuCommand("mnuProgramChart");
    ChartSettle();
    auto* form = qobject_cast<TChartForm*>(qm::wm::LatestWindow("TChartForm"));
    if (!form)
        return nullptr;
    form->ProductBox()->setEditText(QString::fromUtf8(code));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(form->ProductBox()->lineEdit(), &press);
    TClassicChart& chart = form->Chart();
    return PollEvents([&chart] { return chart.LoadState() == kClassicLoadRead && chart.BarCount() > 0; })
               ? form
               : nullptr;
}

// The classic chart's info panel shows the sim's book with DEMO1's working
// sell at 20400 above it and the sim's trades, the position panel DEMO1's
// HSIZ6 position; a click on the best ask fills an order entry.
TEST_F(ChartWindows, TheClassicChartsInfoPanelShowsTheBookTheOwnOrdersAndTheTrades)
{
    TChartForm* form = OpenProgramChart("HSIZ6");
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->InfoPanel()->isVisibleTo(form));
    // One button controls two panels: the info panel with the book and the position panel appear
    // together and, at the end of the test, disappear together.
    form->btnAnModeButtonClick();
    ASSERT_TRUE(form->InfoPanel()->isVisibleTo(form));
    ASSERT_TRUE(form->PositionPanel()->isVisibleTo(form));

    const qm::gui::Grid& box = *form->InfoPanel()->tblInfoBox;
    EXPECT_EQ(box.Cell(0, 5), QStringLiteral(" ASK1"));
    EXPECT_EQ(box.Cell(0, 7), QStringLiteral(" BID1"));
    EXPECT_EQ(box.Cell(0, 13), QStringLiteral("Last"));
    // Ask and last price arrive with different messages, so both are awaited before the book's
    // cells are compared.
    ASSERT_TRUE(PollEvents([&box] { return !box.Cell(1, 5).isEmpty() && !box.Cell(1, 13).isEmpty(); }));
    EXPECT_LT(box.Cell(1, 7).toInt(), box.Cell(1, 5).toInt()) << "best bid under best ask";
    // The working sell stands above the five asks, or at one of them.
    const auto sellShown = [&box] {
        // The order's price may lie beyond the five asks shown, where it has a row of its own, or
        // coincide with one of them as the market comes near. Column 3 holds the number of own
        // lots in both cases.
        if (box.Cell(1, kInfoRowAbove) == QStringLiteral("20400"))
            return box.Cell(3, kInfoRowAbove) == QStringLiteral("1");
        for (int row = 1; row <= 5; ++row)
            if (box.Cell(1, row) == QStringLiteral("20400"))
                return box.Cell(3, row).toInt() >= 1;
        return false;
    };
    EXPECT_TRUE(PollEvents(sellShown)) << box.Cell(1, kInfoRowAbove).toStdString();
    // Waits for the second trade row, which needs at least two trades, so the rows are seen to be
    // filled one below the other.
    ASSERT_TRUE(PollEvents([&box] { return !box.Cell(0, kInfoFirstTradeRow + 1).isEmpty(); }))
        << "the sim's trades fill the trade rows";
    EXPECT_TRUE(box.Cell(0, kInfoFirstTradeRow).contains(QLatin1Char(':')));
    const qm::gui::Grid& position = *form->PositionPanel()->tblPosition;
    EXPECT_TRUE(PollEvents([&position] { return position.Cell(0, 1) == QStringLiteral("HSIZ6"); }));
    EXPECT_EQ(position.Cell(0, 0), QStringLiteral("POS "));

    const int32_t clickMethod = WindowOptions.ClickMethod;
    WindowOptions.ClickMethod = 1;
    auto* entry = static_cast<TfrmOrderEntry3*>(qm::wm::OpenWindow("TfrmOrderEntry3"));
    ASSERT_TRUE(entry);
    // Read before the click so that it can be compared with the form's price; no turn of the main
    // loop separates the two.
    const QString bestAsk = box.Cell(1, 5);
    box.OnClickCell(1, 5);
    EXPECT_EQ(entry->txtProdCode->text(), QStringLiteral("HSIZ6"));
    EXPECT_EQ(entry->txtPrice->text(), bestAsk);
    entry->Close();
    WindowOptions.ClickMethod = clickMethod;

    form->btnAnModeButtonClick();
    EXPECT_FALSE(form->InfoPanel()->isVisibleTo(form));
    EXPECT_FALSE(form->PositionPanel()->isVisibleTo(form));
}

// A classic chart's desktop entry: its keys in their order, the five signal
// udf read back, and no entry for a strategy's chart.
TEST_F(ChartWindows, TheClassicChartsDesktopEntryKeepsItsKeysAndSignalSlots)
{
    auto* form = qobject_cast<TChartForm*>(qm::wm::OpenWindow("TChartForm"));
    ASSERT_NE(form, nullptr);
    form->SetDdeMode(true);
    form->Chart().LockId = true;
    form->Chart().HighLowSpace = 2.5;
    // The slot used is number 2 of the five, so that a mix-up with the first slot would show up
    // when the entry is read back.
    UserDefinedFunction& udf = *form->StrategyChart().Signals();
    udf.SetSource("Plot1(C);\nPlot2(O);", 2);
    udf.FunctionName[2] = "Closes";
    udf.AddedFunction[2] = true;

    TRegIniFile desktop{"Software\\quelmont\\DesktopKeys"};
    // Cleared before the save: keys left from an earlier run would otherwise appear in the list
    // and spoil the check of their sequence.
    desktop.EraseSection("Forms\\Form1");
    qm::wm::SaveDesktopEvent save{&desktop, "Forms\\Form1"};
    qm::wm::Deliver(*form, save);
    const std::vector<std::string> keys = desktop.ReadSection("Forms\\Form1");
    // Takes at most nine keys. The min keeps the end within the list when fewer were written, and
    // the comparison then fails instead of reading past it.
    const std::vector<std::string> first(keys.begin(), keys.begin() + std::min<size_t>(keys.size(), 9));
    EXPECT_EQ(first, (std::vector<std::string>{"WindowState", "Left", "Top", "Width", "Height",
                                               "ChartDdeLink", "DecInPrice", "LockId", "HighLowSpace"}));
    EXPECT_EQ(desktop.ReadString("Forms\\Form1", "HighLowSpace", ""), "2.500000");
    // In the store the line break is CR LF, while the function's source uses LF. The read-back
    // below shows that loading turns it into LF again.
    EXPECT_EQ(desktop.ReadString("Forms\\Form1\\UserDefinedFunction\\2", "FunctionSource", ""),
              "Plot1(C);\r\nPlot2(O);");

    auto* restored = qobject_cast<TChartForm*>(qm::wm::OpenWindow("TChartForm"));
    ASSERT_NE(restored, nullptr);
    qm::wm::LoadDesktopEvent load{&desktop, "Forms\\Form1"};
    qm::wm::Deliver(*restored, load);
    EXPECT_TRUE(restored->ChartDdeLink());
    EXPECT_TRUE(restored->Chart().LockId);
    EXPECT_EQ(restored->Chart().HighLowSpace, 2.5);
    UserDefinedFunction& back = *restored->StrategyChart().Signals();
    EXPECT_EQ(back.GetSource(2), "Plot1(C);\nPlot2(O);");
    EXPECT_EQ(back.FunctionName[2], "Closes");
    EXPECT_TRUE(back.AddedFunction[2]);
    // A slot that was not filled has to stay unmarked, so the loader may not treat the five slots
    // alike.
    EXPECT_FALSE(back.AddedFunction[1]);
    desktop.EraseSection("Forms\\Form1");

    qm::wm::DesktopSaveQueryEvent query;
    // The window answers the desktop's question by setting skip. The same event object is used
    // twice: first for the plain chart, then after a strategy has been bound.
    qm::wm::Deliver(*form, query);
    EXPECT_FALSE(query.skip);
    form->BindStrategy(3, "Trend");
    qm::wm::Deliver(*form, query);
    EXPECT_TRUE(query.skip) << "a strategy's chart stays out of the desktop";
    // Releases the strategy, leaving the form an ordinary chart when the fixture closes it.
    form->BindStrategy(-1, "");
}

// The language switch re-captions the classic chart's menu items, tool
// hints, pages and status panel from its table.
TEST_F(ChartWindows, TheLanguageSwitchReCaptionsTheClassicChartFromItsTable)
{
    const int32_t languageBefore = CurrentLanguage();
    auto* form = qobject_cast<TChartForm*>(qm::wm::OpenWindow("TChartForm"));
    ASSERT_NE(form, nullptr);
    // Switches to another language and back to 0, so the captions are checked both after leaving
    // the starting texts and after returning to them.
    for (int language : {1, 0}) {
        SetLanguage(language);
        ChartSettle();
        int checked = 0;
        for (std::span<const TCaptionRow> rows : {ClassicCaptionRowsBefore(), ClassicCaptionRowsAfter()})
            for (const TCaptionRow& row : rows) {
                const QString name =
                    QString::fromUtf8(row.control.data(), static_cast<int>(row.control.size()));
                const QAction* item = form->findChild<QAction*>(name);
                // Rows that belong to other kinds of control are passed over here. The count kept
                // below makes sure that enough rows did lead to an action.
                if (!item)
                    continue;
                ++checked;
                EXPECT_EQ(
                    (row.property == TCaptionProperty::Hint ? item->toolTip() : item->text()).toStdString(),
                    GetLangText(row.text))
                    << row.control << " in language " << language;
            }
        EXPECT_GT(checked, 60);
        const QTabWidget& pages = *form->Pages();
        EXPECT_EQ(pages.tabText(0).toStdString(), GetLangText(txt::Chart));
        EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("StatusPanel1"))->text().toStdString(),
                  GetLangText(txt::AllDataForReferenceOnly));
    }
    SetLanguage(languageBefore);
}

// The volume button takes the volume line off the PROGRAM page and brings
// it back; the bars go to a CR LF text file; the black style darkens the
// graph and the info panel.
TEST_F(ChartWindows, TheClassicChartsViewCommandsSwitchVolumeSaveTheBarsAndRecolour)
{
    TChartForm* form = OpenProgramChart("HSIZ6");
    ASSERT_NE(form, nullptr);
    TClassicChart& chart = form->Chart();
    ASSERT_EQ(chart.Data().graph.subwinCount, 2);
    ASSERT_EQ(form->Dde().List().Count(), 1) << "the volume line";

    // Off and on again. The DDE list has to follow the chart, losing the volume's number with the
    // line and giving out a number when it returns.
    form->btnChangVolumeButtonClick();
    EXPECT_EQ(chart.Data().graph.subwinCount, 1);
    EXPECT_EQ(form->Dde().List().Count(), 0);
    form->btnChangVolumeButtonClick();
    EXPECT_EQ(chart.Data().graph.subwinCount, 2);
    EXPECT_EQ(form->Dde().List().Count(), 1);
    EXPECT_EQ(chart.Data().settings.chartnum[1][0], kKindVolume);

    const std::string path = settings_.Path() + "/bars.txt";
    ASSERT_TRUE(form->SaveBarData(QString::fromStdString(path)));
    // Opened in binary mode so that the CR of the line ends is not translated away on reading.
    std::ifstream file(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // One line for a bar and no heading, so the number of line feeds equals the number of bars.
    EXPECT_EQ(static_cast<int32_t>(std::count(text.begin(), text.end(), '\n')), chart.BarCount());
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    std::vector<QString> messages;
    {
        qm::gui::ScopedDialogAnswers answers({.messageBox = [&messages](const qm::gui::MessageBoxRequest& r) {
            messages.push_back(r.text);
            return qm::gui::mrOk;
        }});
        // The folder in this path does not exist, so the file cannot be opened. The call returns
        // false and shows one message, which the scripted answer records.
        EXPECT_FALSE(
            form->SaveBarData(QString::fromStdString(settings_.Path() + "/no/such/folder/bars.txt")));
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Cannot write"))) << messages[0].toStdString();

    form->ApplyColourStyle('B');
    EXPECT_EQ(chart.Data().graph.backColor, 0);
    // The info panel's text turns white together with the dark graph, since dark text would vanish
    // on that background.
    EXPECT_EQ(form->InfoPanel()->tblInfoBox->StyleOf(0, 13).fontColor, kInfoWhite);
    form->ApplyColourStyle('W');
    EXPECT_EQ(chart.Data().graph.backColor, 0xFFFFFF);
}

} // namespace

// The daily chart: Trades > Intraday Chart opens it, a product loads the
// sim's one-minute bars with their averages and volume, a trade of the sim's
// market extends the last bar, and after a server certificate the program
// does not trust the chart stays empty, nothing stays pending and the next
// period loads once the certificate is trusted again.
TEST_F(ChartWindows, TheIntradayChartLoadsTheSimsBarsAndFollowsItsTrades)
{
    // The chart windows answer for the item, so it runs whenever its menu opens.
    ASSERT_TRUE(qm::wm::HasMenuCommand("mnuIntradayChart"));
    qm::wm::RunMenuCommand("mnuIntradayChart");
    ChartSettle();
    auto* window = qobject_cast<TfrmDailyChart*>(qm::wm::LatestWindow("TfrmDailyChart"));
    ASSERT_NE(window, nullptr);
    TDailyChart& chart = window->Chart();
    EXPECT_EQ(chart.DataSet(), kDailyIntraday);
    EXPECT_EQ(chart.PeriodKind(), kDailyPeriodMinute);
    // Set before the product is chosen, so the first load already computes the average that is
    // expected to be visible later.
    chart.Settings().ShowMa1 = true;
    chart.SelectProduct("HSIZ6", false);
    ASSERT_TRUE(PollEvents([&] { return !chart.QueryPending() && chart.Bars().size() > 1; }))
        << chart.LastAddress();
    EXPECT_NE(chart.LastAddress().find("/pserver/ticker_query.php?prod_code=HSIZ6&query=0&"),
              std::string::npos);
    // The address kept for display shows asterisks in place of the key, which is what may appear
    // in a failure text.
    EXPECT_NE(chart.LastAddress().find("&key=***"), std::string::npos);
    EXPECT_NE(chart.LastAddress().find("&second=60&from_time="), std::string::npos);
    // Up to the bar of this minute (or of the last one, when the minute turned
    // since the answer); the close near the sim's last price, which its walk
    // and live trades may have moved since it started at 20000.
    const time_t now = time(nullptr);
    // The last bar's start is a full minute. With now at 125 seconds, for example, the current
    // minute starts at 120, and 60 is accepted too in case the minute turned after the answer.
    const time_t lastBar = chart.Bars().back().time;
    EXPECT_TRUE(lastBar == now - now % 60 || lastBar == now - now % 60 - 60) << lastBar << " at " << now;
    EXPECT_NEAR(chart.Bars().back().close, 20000, 1000) << "the last price of the sim's walk";
    const qm::chart::SeriesChart& widget = *window->ChartWidget();
    EXPECT_EQ(widget.SeriesAt(TfrmDailyChart::kSerCandle).points.size(), chart.Bars().size());
    EXPECT_TRUE(widget.SeriesAt(TfrmDailyChart::kSerMa1).visible);
    EXPECT_TRUE(widget.SeriesAt(TfrmDailyChart::kSerVolume).visible);
    EXPECT_EQ(widget.AxisAt(TfrmDailyChart::kAxisPrice).endPercent, 80);

    // The sim holds the product's quote at the line's price. A load of the
    // chart that is out when the trade comes (a desktop load of the window
    // may start one) brings bars without it, and a trade that comes
    // meanwhile is not folded in: the line goes again until the chart shows it.
    auto sentAt = std::chrono::steady_clock::now() - std::chrono::seconds(10);
    ASSERT_TRUE(PollEvents([&] {
        if (!chart.QueryPending() && std::chrono::steady_clock::now() - sentAt > std::chrono::seconds(2)) {
            SimCommand("price HSIZ6 20123 20120 20125 3");
            sentAt = std::chrono::steady_clock::now();
        }
        return chart.Bars().back().close == 20123;
    }));
    EXPECT_GE(chart.Bars().back().high, 20123);
    EXPECT_NE(chart.LastPriceLabel().find('('), std::string::npos) << "the last trade's price and quantity";

    const std::string brokerCa = GetBrokerCaFile();
    // Without the authority's file the sim's certificate cannot be verified and the load fails.
    // The query flag has to fall all the same, because a query left pending would block the next
    // period.
    SetBrokerCaFile("");
    chart.SetPeriodKind(kDailyPeriodFiveMinutes);
    ASSERT_TRUE(PollEvents([&] { return !chart.QueryPending(); }));
    EXPECT_TRUE(chart.Bars().empty());
    SetBrokerCaFile(brokerCa.c_str());
    chart.SetPeriodKind(kDailyPeriodFifteenMinutes);
    ASSERT_TRUE(PollEvents([&] { return !chart.QueryPending() && !chart.Bars().empty(); }));
    // Fifteen minutes are 900 seconds, so the start of a bar must divide by 900 without remainder.
    EXPECT_EQ(chart.Bars().back().time % 900, 0);
}

// The Price Info window's Price Chart > Ticker Chart opens a ticker chart
// locked to the selected product.
TEST_F(ChartWindows, ThePriceInfoWindowOpensATickerChartOfItsProduct)
{
    auto* prices = qobject_cast<TfrmTreePriceBox*>(qm::wm::OpenWindow("TfrmTreePriceBox"));
    ASSERT_NE(prices, nullptr);
    prices->Table().InsertProduct("HSIZ6");
    // Row and selection are set again on each turn, because the list may still be arranging its
    // rows when the product is first inserted.
    ASSERT_TRUE(PollEvents([&] {
        prices->tblPrice->SetRow(prices->Table().FindProductRow("HSIZ6"));
        return prices->GetSelectedProduct() == "HSIZ6";
    })) << prices->Table().FindProductRow("HSIZ6")
        << " " << prices->Table().CurrentProduct();
    QAction* item = prices->findChild<QAction*>(QStringLiteral("mnuTickerChart"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ChartSettle();
    auto* window = qobject_cast<TfrmDailyChart*>(qm::wm::LatestWindow("TfrmDailyChart"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Chart().DataSet(), kDailyTicker);
    EXPECT_EQ(window->Chart().Product(), "HSIZ6");
    EXPECT_TRUE(window->Chart().LockId());
    EXPECT_TRUE(window->Chart().ShowTicker());
    // The star after the code is the visible sign of the lock, which the item sets so that other
    // windows do not change this chart's product.
    EXPECT_EQ(window->Caption().toStdString(), "Ticker Chart - HSIZ6 *");
    SimCommand("price HSIZ6 20050 20045 20055 2");
    // The sim's own market trades too: the commanded trade is one of the points.
    EXPECT_TRUE(PollEvents([&] {
        // Searches the collected points instead of looking at the newest one, since further trades
        // can follow the commanded one within the same turn.
        const auto& points = window->Chart().TickerPoints();
        return std::any_of(points.begin(), points.end(),
                           [](const TDailyTickerPoint& point) { return point.price == 20050; });
    }));
}

namespace {

// The three chart windows opened from their menus (window 3 as the
// single-window desktop opens it), each loading HSIZ6 at one minute.
struct TOpenedChart {
    const char* windowClass;
    TChartFrame* frame;
};

bool IsTicked(TChartFrame& frame, std::string_view name)
{
    // False stands for an item without a tick and also for a name the window does not have, since
    // some items exist in certain window kinds only.
    const QAction* item = frame.Commands().Item(name);
    return item && item->isChecked();
}

std::vector<std::string> TickedPeriodItems(TChartFrame& frame)
{
    // Sorted before it is returned, so the expected lists in the steps can be written
    // alphabetically whatever the menus' arrangement is.
    std::vector<std::string> ticked;
    for (std::string_view name : PeriodItems(frame.Commands().Kind()))
        if (IsTicked(frame, name))
            ticked.emplace_back(name);
    std::sort(ticked.begin(), ticked.end());
    return ticked;
}

std::string BoldPeriodButton(TChartFrame& frame)
{
    // Joins the names with commas. Two bold buttons therefore give a text that matches no single
    // name, and none gives the empty text expected for periods without a button.
    std::string bold;
    for (std::string_view name : PeriodButtons())
        if (frame.Commands().Button(name)->font().bold())
            bold += std::string(bold.empty() ? "" : ",") + std::string(name);
    return bold;
}

} // namespace

// Each period control, key and drop-down item asks the chart for its period;
// the marks of every menu follow only the chart that has loaded.
TEST_F(ChartWindows, PeriodControlsAndKeysLoadTheirPeriodAndMarkEveryMenuAfterTheLoad)
{
    // One step names what to operate and what must hold once the chart has loaded. The interval is
    // in seconds, and for time-sharing it is 60 while the last chosen period keeps its own value.
    struct Step {
        const char* control; // an item or button, or a key
        Qt::Key key;
        int32_t interval;
        bool timeSharing;
        int32_t lastBarPeriod;
        std::vector<std::string> ticked; // sorted
        const char* bold;
    };
    // The steps build on one another: F8 wraps because the step before ended at 3600, and F5
    // returns to minutes because the one before switched time-sharing on. They cannot be
    // rearranged singly.
    const Step steps[] = {
        {"sbtnN5Min", Qt::Key_unknown, 300, false, 300, {"MenuItem2", "N5Min1"}, "sbtnN5Min"},
        {"MenuItem6", Qt::Key_unknown, 3600, false, 3600, {"MenuItem6", "N60Min1"}, "sbtnN60Min"},
        // F8 past 60 minutes wraps to 5 seconds, F7 back.
        {nullptr, Qt::Key_F8, 5, false, 5, {"N5Sec1", "N5Sec2"}, "sbtnN5Sec"},
        {nullptr, Qt::Key_F7, 3600, false, 3600, {"MenuItem6", "N60Min1"}, "sbtnN60Min"},
        // Time-sharing keeps the last chosen period; F5 flips it back to minutes.
        {"NTimeSMin1", Qt::Key_unknown, 60, true, 3600, {"NTimeSMin1", "mnuTimeSharing"}, "btnTimeSharing"},
        {nullptr, Qt::Key_F5, 60, false, 3600, {"MenuItem1", "N1Min1"}, "sbtnN1Min"},
        // A forwarder performs its twin's click.
        {"N30Sec2", Qt::Key_unknown, 30, false, 30, {"N30Sec1", "N30Sec2"}, ""},
        {"N10Min1", Qt::Key_unknown, 600, false, 600, {"MenuItem3", "N10Min1"}, ""},
    };
    for (const char* windowClass : {"TfrmNewVQChart", "TfrmNewVQChart2", "TfrmNewVQChart3"}) {
        TChartFrame* frame = ChartFrameOf(qm::wm::OpenWindow(windowClass));
        ASSERT_TRUE(frame) << windowClass;
        Enter(*frame, "HSIZ6");
        ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame); })) << windowClass;
        EXPECT_EQ(TickedPeriodItems(*frame), (std::vector<std::string>{"MenuItem1", "N1Min1"}))
            << windowClass;
        EXPECT_EQ(BoldPeriodButton(*frame), "sbtnN1Min") << windowClass;
        TNewVQChart& chart = *frame->Chart();
        for (const Step& s : steps) {
            const std::string what = std::string(windowClass) + " " + (s.control ? s.control : "key");
            // The ticks before the command are kept, because right after it the menus must still
            // show the period of the chart that is on display.
            const std::vector<std::string> before = TickedPeriodItems(*frame);
            const auto issue = [&] {
                frame->ProductBox()->setFocus();
                if (!s.control) // the key goes to the focused box; the window's action takes it
                    QTest::keyClick(frame->ProductBox(), s.key);
                else if (QAction* item = frame->Commands().Item(s.control))
                    item->trigger();
                else
                    frame->Commands().Button(s.control)->click();
            };
            // More is asked than a loaded chart: the download has ended and both interval and mode
            // are the requested ones. The old chart would satisfy Loaded by itself.
            const auto arrived = [&] {
                return Loaded(*frame) && !chart.IsDownloading() && chart.Interval == s.interval &&
                       chart.TimeSharing == s.timeSharing;
            };
            issue();
            // Nothing is marked before the new chart has arrived.
            EXPECT_EQ(TickedPeriodItems(*frame), before) << what;
            // A loaded machine can hold a chart request up past its time, and
            // the failed load empties the chart: the user enters the product
            // again and asks once more.
            if (!PollEvents(arrived)) {
                ASSERT_TRUE(PollEvents([&] { return chart.LoadState == ChartLoadState::Idle; })) << what;
                // An empty product code is the sign that the failed load cleared the chart. If the
                // code is still there, the request can be repeated without entering the product
                // again.
                if (chart.ProdCode.empty()) {
                    Enter(*frame, "HSIZ6");
                    ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame); })) << what;
                }
                if (!arrived())
                    issue();
                ASSERT_TRUE(PollEvents(arrived))
                    << what << " load " << int(chart.LoadState) << " download " << int(chart.DownloadState)
                    << " interval " << chart.Interval;
            }
            ChartSettle();
            EXPECT_EQ(frame->LastBarPeriod(), s.lastBarPeriod) << what;
            EXPECT_EQ(TickedPeriodItems(*frame), s.ticked) << what;
            EXPECT_EQ(BoldPeriodButton(*frame), s.bold) << what;
        }
        // The same period again is ignored by the chart: no load, and the
        // last chosen period is still written.
        frame->SetLastBarPeriod(60);
        frame->Commands().Item("MenuItem3")->trigger();
        EXPECT_EQ(chart.LoadState, ChartLoadState::Idle) << windowClass;
        EXPECT_EQ(frame->LastBarPeriod(), 600) << windowClass;

        // While a download runs nothing changes, not even the last period.
        frame->Commands().Button("sbtnN5Min")->click();
        ASSERT_TRUE(PollEvents([&] { return chart.IsDownloading() || chart.Interval == 300; }));
        // The download may have finished within the wait, and then there is nothing to interfere
        // with. Only while it runs is the second button pressed, and the requested interval must
        // remain 300.
        if (chart.IsDownloading()) {
            frame->Commands().Button("sbtnN15Min")->click();
            EXPECT_EQ(chart.ReqInterval, 300) << windowClass;
        }
        EXPECT_EQ(frame->LastBarPeriod(), 300) << windowClass;
        ASSERT_TRUE(PollEvents([&] { return Loaded(*frame) && chart.Interval == 300; })) << windowClass;
        frame->Window().close();
        ChartSettle();
    }
}

// Style and scale items, their drop-down twins, the indicator items and
// window 2's indicator speed buttons call the chart and mark their group
// alike in both menus.
TEST_F(ChartWindows, StyleScaleAndIndicatorControlsCallTheChartAndKeepTheirMarks)
{
    int dialogs = 0;
    // Counts the dialogs and cancels them, so the test sees which commands open one while the
    // chart keeps its indicators.
    qm::gui::ScopedDialogAnswers cancel({.modalForm = [&dialogs](qm::gui::Form&) {
        ++dialogs;
        return int(qm::gui::mrCancel);
    }});
    for (const char* windowClass : {"TfrmNewVQChart", "TfrmNewVQChart2", "TfrmNewVQChart3"}) {
        TChartFrame* frame = ChartFrameOf(qm::wm::OpenWindow(windowClass));
        ASSERT_TRUE(frame) << windowClass;
        Enter(*frame, "HSIZ6");
        ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame); })) << windowClass;
        TChartCommandSet& commands = frame->Commands();
        TNewVQChart& chart = *frame->Chart();
        // Expected values are the chart's own codes after the command. Style cases read the first
        // chart of the price sub-window, the others the position of the value axis.
        struct Case {
            const char* control;
            bool isStyle; // else the value axis
            int32_t expected;
            std::vector<std::string> ticked; // of the style and scale groups, sorted
        };
        const auto style = [&chart] { return chart.Graph->Graph.subwins[0].charts.items[0].style; };
        const auto scale = [&chart] { return chart.Graph->GetScalePosition(); };
        const Case cases[] = {
            {"pmnBars", true, 2, {"OHLC1", "pmnBars"}},
            {"Line1", true, 5, {"Line1", "pmnLine"}},
            {"Candle1", true, 3, {"Candle1", "pmnCandle"}},
            {"ScaleLeft1", false, 1, {"ScaleLeft1", "pmnScaleLeft"}},
            {"pmnScaleBoth", false, 3, {"ScaleBoth1", "pmnScaleBoth"}},
            {"ScaleRight1", false, 2, {"ScaleRight1", "pmnScaleRight"}},
        };
        for (const Case& c : cases) {
            commands.Item(c.control)->trigger();
            EXPECT_EQ(c.isStyle ? style() : scale(), c.expected) << windowClass << " " << c.control;
            // Collected from the group the command belongs to. Two ticks are expected because the
            // same choice stands in the main menu and in a drop-down, while the rest of the group
            // must be without.
            std::vector<std::string> ticked;
            for (std::string_view name : c.isStyle ? StyleItems() : ScaleItems())
                if (IsTicked(*frame, name))
                    ticked.emplace_back(name);
            std::sort(ticked.begin(), ticked.end());
            EXPECT_EQ(ticked, c.ticked) << windowClass << " " << c.control;
        }
        // The indicator items open the chart's dialog; Volume ticks "Show
        // Volume" even when the dialog is cancelled.
        EXPECT_FALSE(IsTicked(*frame, "pmnShowVolume"));
        dialogs = 0;
        commands.Item("Volume1")->trigger();
        commands.Item("RSI1")->trigger();
        EXPECT_EQ(dialogs, 2) << windowClass;
        EXPECT_TRUE(IsTicked(*frame, "pmnShowVolume")) << windowClass;
        // Window 2 is the one with speed buttons that add an indicator directly: one more
        // sub-window and no dialog. The VWAP item does not exist there, whereas the other two
        // windows open a dialog for it.
        if (commands.Kind() == TChartWindowKind::Plain) {
            // Window 2's speed buttons add with the built-in parameters, no dialog.
            const int32_t subwins = chart.GetSubwinCount();
            dialogs = 0;
            commands.Button("sbtnKDJ")->click();
            EXPECT_EQ(chart.GetSubwinCount(), subwins + 1);
            EXPECT_EQ(dialogs, 0);
            EXPECT_FALSE(commands.Item("pmnVWAP"));
        } else {
            dialogs = 0;
            commands.Item("pmnVWAP")->trigger();
            EXPECT_EQ(dialogs, 1) << windowClass;
        }
        // The last price's label and line: both menus tick what the chart shows.
        commands.Item("tickerlabelbutton")->trigger();
        EXPECT_TRUE(chart.Graph->ShowTickLabel) << windowClass;
        EXPECT_TRUE(IsTicked(*frame, "pmnLabel") && IsTicked(*frame, "tickerlabelbutton")) << windowClass;
        // The line's state depends on the window, so it is remembered and the command has to
        // reverse it, whichever it was.
        const bool lineShown = chart.Graph->ShowTickLine;
        commands.Item("tickerlinedisplay")->trigger();
        EXPECT_NE(chart.Graph->ShowTickLine, lineShown) << windowClass;
        EXPECT_EQ(IsTicked(*frame, "pmnDisplay"), chart.Graph->ShowTickLine) << windowClass;
        EXPECT_EQ(IsTicked(*frame, "tickerlinedisplay"), chart.Graph->ShowTickLine) << windowClass;
        // The depth menu ticks the level the quote panel shows.
        commands.Item("mnuChartPrice10")->trigger();
        // Level 10 is a fixed depth and 0 the automatic one. The previous tick has to go when the
        // next one is set.
        EXPECT_EQ(frame->QuotePanel()->ViewDepthLevel(), 10) << windowClass;
        EXPECT_TRUE(IsTicked(*frame, "mnuChartPrice10") && !IsTicked(*frame, "mnuChartPrice5"))
            << windowClass;
        commands.Item("mnuChartPriceAuto")->trigger();
        EXPECT_EQ(frame->QuotePanel()->ViewDepthLevel(), 0) << windowClass;
        EXPECT_TRUE(IsTicked(*frame, "mnuChartPriceAuto") && !IsTicked(*frame, "mnuChartPrice10"))
            << windowClass;
        // Zoom in from the button re-ranges the scroll bar.
        const int32_t spacing = chart.Graph->Graph.barSpacing;
        commands.Item("pmnZoomIn")->trigger();
        // One step of zoom widens the spacing of the bars by one. Fewer bars fit then, so the
        // scroll bar must have taken over the chart's newly computed position.
        EXPECT_EQ(chart.Graph->Graph.barSpacing, spacing + 1) << windowClass;
        EXPECT_EQ(frame->ChartWidget()->ScrollBar()->value(), chart.ScrollBarRange().position) << windowClass;
        frame->Window().close();
        ChartSettle();
    }
}

// "Lock Id" keeps the product against hand-overs from other windows; the
// box goes read-only and silver and the title shows " * ".
TEST_F(ChartWindows, TheLockKeepsTheProductAgainstHandOvers)
{
    TChartFrame* frame = ChartFrameOf(qm::wm::OpenWindow("TfrmNewVQChart3"));
    ASSERT_TRUE(frame);
    Enter(*frame, "HSIZ6");
    ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame); }));
    // One command has to reach five places: the frame's lock, the menu tick, the check box, the
    // product box and the title. They are checked one by one, so a failure names the place left
    // behind.
    frame->Commands().Item("mnuLockProduct")->trigger();
    EXPECT_TRUE(frame->LockId());
    EXPECT_TRUE(IsTicked(*frame, "mnuLockProduct"));
    EXPECT_TRUE(frame->findChild<QCheckBox*>(QStringLiteral("chkLockproduct"))->isChecked());
    EXPECT_TRUE(frame->ProductBox()->isReadOnly());
    EXPECT_EQ(frame->ProductBox()->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
    qm::gui::Form* form = &frame->Window();
    EXPECT_NE(form->Caption().indexOf(QStringLiteral(" * ")), -1) << form->Caption().toStdString();
    qm::wm::ShowProductEvent handOver{qm::wm::ProductCode("HSIZ7")};
    qm::wm::Deliver(*form, handOver);
    // An accepted hand-over would have left the idle state during Deliver. Idle together with the
    // unchanged code shows that the other product was turned away.
    EXPECT_EQ(frame->Chart()->LoadState, ChartLoadState::Idle);
    EXPECT_EQ(frame->Chart()->ProdCode, "HSIZ6");

    // The check box unlocks it again.
    frame->findChild<QCheckBox*>(QStringLiteral("chkLockproduct"))->click();
    EXPECT_FALSE(frame->LockId());
    EXPECT_FALSE(IsTicked(*frame, "mnuLockProduct"));
    EXPECT_FALSE(frame->ProductBox()->isReadOnly());
}

// Window 1's view commands: the title buttons, the done-trade and chart-order
// marks, the day line and the data box, each ticked alike wherever it shows;
// the classic style, which a second click leaves alone and a colour style
// leaves; the arrows carry a shown cross-hair.
TEST_F(ChartWindows, WindowOnesViewCommandsSwitchTheirMarksAndTheClassicStyleComesAndGoes)
{
    TChartFrame* frame = OpenFromMenu("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    Enter(*frame, "HSIZ6");
    ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame); }));
    TChartCommandSet& commands = frame->Commands();
    TNewVQChart& chart = *frame->Chart();
    // Asks for visibility relative to the frame, so the answer does not depend on whether the
    // window itself is on the screen at the moment.
    const auto shown = [&](const char* name) { return commands.Button(name)->isVisibleTo(frame); };

    // The title buttons start hidden; help stays.
    for (bool on : {true, false}) {
        commands.Item("mnuShowTool")->trigger();
        EXPECT_EQ(IsTicked(*frame, "mnuShowTool"), on);
        for (const char* name :
             {"btnAnMode", "btnAnModePrice", "btnChangeVolume", "btnDefaultColor", "btnInputProduct"})
            EXPECT_EQ(shown(name), on) << name;
        EXPECT_TRUE(shown("btnHelp"));
    }

    // Two-way switches: each control's item (and button) ticked with the state.
    struct Switch {
        const char* control;
        std::vector<const char*> ticked;
        std::function<bool()> state;
    };
    const Switch switches[] = {
        {"pmnTradeLog", {"pmnTradeLog"}, [&] { return commands.TradeMarksWanted(); }},
        {"btnBS", {"mnuShowBuySell"}, [&] { return frame->BuySellShown(); }},
        {"mnuShowBuySell", {"mnuShowBuySell"}, [&] { return frame->BuySellShown(); }},
        {"mnuDisplayDayLine", {"mnuDisplayDayLine", "mnuShowdaydivider"}, [&] { return chart.ShowDayLine; }},
        {"mnuShowdaydivider", {"mnuDisplayDayLine", "mnuShowdaydivider"}, [&] { return chart.ShowDayLine; }},
        {"mnuShowChartHint", {"mnuShowChartHint"}, [&] { return frame->ChartWidget()->HintShown(); }},
        {"btnChangeVolume", {"pmnShowVolume"}, [&] { return chart.HasVolumeChart() == 1; }},
        {"pmnShowVolume", {"pmnShowVolume"}, [&] { return chart.HasVolumeChart() == 1; }},
    };
    // Two presses bring each switch back to where it was, so the switches after it and the rest of
    // the test start from an unchanged window.
    for (const Switch& s : switches)
        for (int click = 0; click < 2; ++click) {
            const bool before = s.state();
            if (QAction* item = commands.Item(s.control))
                item->trigger();
            else
                commands.Button(s.control)->click();
            EXPECT_NE(s.state(), before) << s.control;
            for (const char* item : s.ticked)
                EXPECT_EQ(IsTicked(*frame, item), s.state()) << s.control << " " << item;
        }
    EXPECT_FALSE(commands.Button("btnBS")->isChecked());
    // Switching the trade marks off takes the marks off the chart.
    commands.Item("pmnTradeLog")->trigger();
    // A mark is placed while the switch is on, so that the count of zero after switching off is
    // the result of a removal and not of an empty chart.
    chart.AddTradeMark(chart.Graph->BarCount() - 1, 1, 2);
    commands.Item("pmnTradeLog")->trigger();
    EXPECT_EQ(chart.GetTradeMarkCount(), 0);
    // The refresh button reloads the chart.
    commands.Button("btnRefresh")->click();
    // The button sets a load going at once. The wait after it lets the load finish, since the next
    // steps change the product.
    EXPECT_NE(chart.LoadState, ChartLoadState::Idle);
    ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame); }));
    // Another product switches the chart-order marks off.
    commands.Item("mnuShowBuySell")->trigger();
    Enter(*frame, "0005.HK");
    EXPECT_FALSE(frame->BuySellShown());
    EXPECT_FALSE(IsTicked(*frame, "mnuShowBuySell"));
    ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame) && frame->Chart()->ProdCode == "0005.HK"; }));

    const auto ticked = [&] {
        std::vector<std::string> names;
        for (std::string_view name : ColourStyleItems())
            if (IsTicked(*frame, name))
                names.emplace_back(name);
        return names;
    };
    // Classic style is a bundle of changes: white background, no tool bar, no status bar and a
    // reload with two sub-windows. Black style undoes it, and the number of sub-windows returns to
    // three.
    commands.Item("pmnClassicStyle")->trigger();
    EXPECT_TRUE(chart.ClassicStyle);
    EXPECT_EQ(ticked(), std::vector<std::string>{"pmnClassicStyle"});
    EXPECT_FALSE(frame->ToolBar()->isVisibleTo(frame));
    EXPECT_FALSE(frame->findChild<QStatusBar*>(QStringLiteral("StatusBar1"))->isVisibleTo(frame));
    EXPECT_EQ(chart.Graph->GetBackgroundColor(), 0xFFFFFF);
    ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame); }));
    // The classic chart keeps only the price and volume sub-windows.
    EXPECT_EQ(chart.GetSubwinCount(), 2);
    // Again: nothing reloads.
    commands.Item("pmnClassicStyle")->trigger();
    // Idle right after the second click shows that the command compared the style with the current
    // one and did not start another load.
    EXPECT_EQ(chart.LoadState, ChartLoadState::Idle);
    commands.Item("pmnBlackStyle")->trigger();
    EXPECT_FALSE(chart.ClassicStyle);
    EXPECT_EQ(ticked(), std::vector<std::string>{"pmnBlackStyle"});
    EXPECT_TRUE(frame->ToolBar()->isVisibleTo(frame));
    EXPECT_EQ(chart.Graph->GetBackgroundColor(), 0);
    ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame); }));
    EXPECT_EQ(chart.GetSubwinCount(), 3);

    // The arrows typed into the product box carry the cross-hair.
    ChartSettle();
    // The cross-hair starts on the last bar, so one step to the left lowers its bar number by one,
    // a step back restores it, and another to the right has no effect.
    commands.Button("btnCrossover")->click();
    ASSERT_TRUE(chart.CrossHairShown());
    const int32_t bar = chart.Graph->GetCrossHairBar();
    QTest::keyClick(frame->ProductBox(), Qt::Key_Left);
    EXPECT_EQ(chart.Graph->GetCrossHairBar(), bar - 1);
    QTest::keyClick(frame->ProductBox(), Qt::Key_Right);
    EXPECT_EQ(chart.Graph->GetCrossHairBar(), bar);
    // Not past the last bar.
    QTest::keyClick(frame->ProductBox(), Qt::Key_Right);
    EXPECT_EQ(chart.Graph->GetCrossHairBar(), bar);
    const int32_t y = chart.Graph->CrossY();
    QTest::keyClick(frame->ProductBox(), Qt::Key_Up);
    // Pixel rows count from the top, so moving up gives a smaller value.
    EXPECT_LT(chart.Graph->CrossY(), y);
}

namespace {

// Text tables in which every id of the chart captions reads "T<id>" in
// English and "T<id>.1" and "T<id>.2" in the two Chinese languages, so that
// the captions are checked as data.
class TMarkedTexts {
  public:
    // Gathers the text ids of the three caption tables without duplicates and in ascending order,
    // then builds one table of marked texts for each language and puts it in place of the
    // program's own.
    TMarkedTexts()
    {
        std::set<int32_t> ids;
        for (TChartWindowKind kind :
             {TChartWindowKind::Pro, TChartWindowKind::Plain, TChartWindowKind::Trading})
            for (const TCaptionRow& row : ChartCaptionTable(kind))
                ids.insert(static_cast<int32_t>(row.text));
        for (int language = 0; language < 3; ++language) {
            // The texts of a language are complete before pointers into them are taken below. A
            // vector that still grew would move its strings and leave those pointers behind.
            for (int32_t id : ids)
                texts_[language].push_back(Marked(id, language));
            for (size_t i = 0; i < texts_[language].size(); ++i)
                entries_[language].push_back(
                    {static_cast<int16_t>(*std::next(ids.begin(), static_cast<long>(i))),
                     texts_[language][i].c_str()});
            // The tables refer to the members of this object, which therefore has to stay alive
            // and in one place while they are installed. Its user keeps it in a unique_ptr for
            // that reason.
            tables_[language] = {entries_[language].data(), static_cast<int32_t>(entries_[language].size())};
        }
        qm::SetLangTables(tables_);
    }
    // Null brings back the program's own texts. It must happen before the members go, as the
    // installed tables point into them.
    ~TMarkedTexts() { qm::SetLangTables(nullptr); }
    static std::string Marked(int32_t id, int language)
    {
        // Id 57 becomes T57 in language 0, T57.1 in language 1 and T57.2 in language 2, so a wrong
        // id and a wrong language are both recognisable in the shown text.
        return "T" + std::to_string(id) + (language == 0 ? "" : "." + std::to_string(language));
    }

  private:
    std::array<std::vector<std::string>, 3> texts_;
    std::array<std::vector<TLangTextEntry>, 3> entries_;
    TLangTable tables_[3]{};
};

// What a caption row set on the control, or "<missing>".
std::string ShownText(TChartFrame& frame, const TCaptionRow& row)
{
    // The row's name is a view with a length and need not end in a zero, so the string is built
    // from both. The search then goes from the panel text over actions and menus to widgets, since
    // the same lookup serves every sort of row.
    const QString name = QString::fromUtf8(row.control.data(), static_cast<int>(row.control.size()));
    const bool hint = row.property == TCaptionProperty::Hint;
    if (row.property == TCaptionProperty::Panel1)
        return frame.PanelText(1).toStdString();
    if (const QAction* item = frame.findChild<QAction*>(name))
        return (hint ? item->toolTip() : item->text()).toStdString();
    if (const QMenu* menu = frame.findChild<QMenu*>(name))
        return menu->title().toStdString();
    const QWidget* control = frame.findChild<QWidget*>(name);
    if (!control)
        return "<missing>";
    if (hint)
        return control->toolTip().toStdString();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text().toStdString();
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text().toStdString();
    // What is left can be a page of a tab control. Its parent is the stack that holds the pages
    // and the parent of that the QTabWidget, whose tab carries the caption.
    const auto* pages = qobject_cast<const QTabWidget*>(control->parentWidget()->parentWidget());
    return pages ? pages->tabText(pages->indexOf(const_cast<QWidget*>(control))).toStdString() : "<no text>";
}

// The window's named menu items, sub-menus and buttons: each carries a text.
std::set<std::string> CaptionedControls(TChartFrame& frame)
{
    // The result is a set because an action can hang in more than one menu. Actions count when a
    // menu holds them, menus when their parent is a menu, and buttons when they have a name.
    std::set<std::string> names;
    for (const QAction* item : frame.findChildren<QAction*>())
        for (const QObject* holder : item->associatedObjects())
            if (qobject_cast<const QMenu*>(holder) && !item->objectName().isEmpty())
                names.insert(item->objectName().toStdString());
    for (const QMenu* menu : frame.findChildren<QMenu*>())
        if (qobject_cast<const QMenu*>(menu->parentWidget()))
            names.insert(menu->objectName().toStdString());
    // (The page tabs' own scroll arrows are Qt's.)
    for (const QAbstractButton* button : frame.findChildren<QAbstractButton*>())
        if (!button->objectName().isEmpty() && !qobject_cast<const QTabBar*>(button->parentWidget()))
            names.insert(button->objectName().toStdString());
    return names;
}

} // namespace

// Preferences' language switch re-captions every open chart window from its
// class's caption table, in each of the three languages; every named
// control of the window has a row or keeps its design caption.
// The classic chart's menu items, tool hints and pages follow the language.
TEST_F(ChartWindows, TheClassicChartsItemsHintsAndPagesFollowTheLanguage)
{
    const int32_t languageBefore = CurrentLanguage();
    auto* form = qobject_cast<TChartForm*>(qm::wm::OpenWindow("TChartForm"));
    ASSERT_NE(form, nullptr);
    // Pairs an action with the text it should carry and tells whether that text is its hint, as
    // the tool buttons show no caption of their own.
    struct Row {
        const char* action;
        TextId text;
        bool hint;
    };
    const Row rows[] = {{"Customize1", txt::Customize, false},
                        {"Delete1", txt::ChartObjectDelete, false},
                        {"N30Sec1", txt::HalfMinChart, false},
                        {"ToolSelect", txt::SelectMode, true},
                        {"SaveChartButton", txt::SaveChart, true}};
    SetLanguage(1);
    ChartSettle();
    for (const Row& row : rows) {
        const QAction* action = form->findChild<QAction*>(QString::fromLatin1(row.action));
        ASSERT_NE(action, nullptr) << row.action;
        EXPECT_EQ(row.hint ? action->toolTip() : action->text(), QString::fromUtf8(GetLangText(row.text)))
            << row.action;
    }
    EXPECT_EQ(form->Pages()->tabText(1), QString::fromUtf8(GetLangText(txt::Record)));
    // Compares with the English word as well: the check before it would also pass if GetLangText
    // still returned the English text.
    EXPECT_NE(form->Pages()->tabText(1), QStringLiteral("Record")) << "the Chinese text";
    // The language is a program-wide setting, so it is switched back and the windows are given
    // time to take their captions again before the chart closes.
    SetLanguage(languageBefore);
    ChartSettle();
    form->Close();
    ChartSettle();
}

// The tool buttons the design shows as pictures with a hint show a picture
// and no word or letters in any language, in each chart window.
TEST_F(ChartWindows, TheToolButtonsDrawnAsPicturesShowNoWordsInAnyLanguage)
{
    const int32_t languageBefore = CurrentLanguage();
    const char* const pictured[] = {"btnPrice",
                                    "btnPos",
                                    "btnBW",
                                    "btnPrint",
                                    "btnSave",
                                    "btnSaveData",
                                    "btnPerions",
                                    "btnChartStyle",
                                    "btnIndicators",
                                    "btnZoomIn",
                                    "btnZoomOut",
                                    "btnSelect",
                                    "btnCrossover",
                                    "btnLine",
                                    "btnRect",
                                    "btnEllipse",
                                    "btnGannFan",
                                    "btnFibonacci",
                                    "btnHorLine",
                                    "btnInfiniteLine",
                                    "btnFibTime",
                                    "btnMeasure",
                                    "btnCombinationShape",
                                    "btnEraser2",
                                    "btnEraserAll"};
    std::vector<TChartFrame*> frames;
    for (const char* windowClass : {"TfrmNewVQChart", "TfrmNewVQChart2", "TfrmNewVQChart3"})
        frames.push_back(ChartFrameOf(qm::wm::OpenWindow(windowClass)));
    // English comes last, so the buttons are checked after two switches, when a caption written by
    // an earlier language would still be standing.
    for (const int language : {LANG_TRADITIONAL, LANG_SIMPLIFIED, LANG_ENGLISH}) {
        SetLanguage(language);
        ChartSettle();
        for (TChartFrame* frame : frames) {
            ASSERT_TRUE(frame);
            // The list is copied for each window, so the candle finder's button can be added for
            // window 1 without being expected in the other two.
            std::vector<std::string> names(std::begin(pictured), std::end(pictured));
            if (frame->Commands().Kind() == TChartWindowKind::Pro)
                names.push_back("btnCnlsFinder"); // window 1 alone finds candlestick patterns
            for (const std::string& name : names) {
                SCOPED_TRACE(name + " in window " + std::to_string(int(frame->Commands().Kind())) +
                             ", language " + std::to_string(language));
                const auto* button = frame->findChild<QToolButton*>(QString::fromStdString(name));
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->text().toStdString(), "");
                EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
                const QImage picture = button->icon().pixmap(button->iconSize()).toImage();
                // Counts the pixels that are not fully transparent. More of them than the picture
                // is wide rules out an empty icon and one with a stray dot or a single thin row.
                int inked = 0;
                for (int y = 0; y < picture.height(); ++y)
                    for (int x = 0; x < picture.width(); ++x)
                        inked += qAlpha(picture.pixel(x, y)) > 0 ? 1 : 0;
                EXPECT_GT(inked, picture.width()) << "a blank picture";
            }
        }
    }
    SetLanguage(languageBefore);
    ChartSettle();
}

// The classic chart's tool bars show pictures and no words in any
// language; each button's hint names it.
TEST_F(ChartWindows, TheClassicChartsToolButtonsShowPicturesAndNoWordsInAnyLanguage)
{
    const int32_t languageBefore = CurrentLanguage();
    auto* form = qobject_cast<TChartForm*>(qm::wm::OpenWindow("TChartForm"));
    ASSERT_NE(form, nullptr);
    for (const int language : {LANG_TRADITIONAL, LANG_SIMPLIFIED, LANG_ENGLISH}) {
        SetLanguage(language);
        ChartSettle();
        int pictured = 0;
        for (const QToolBar* bar : form->findChildren<QToolBar*>())
            for (const QToolButton* button : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
                if (button->objectName().startsWith(QLatin1String("qt_"))) // the bar's overflow arrow
                    continue;
                const QString name =
                    button->defaultAction() ? button->defaultAction()->objectName() : button->objectName();
                SCOPED_TRACE(name.toStdString() + ", language " + std::to_string(language));
                EXPECT_EQ(button->text().toStdString(), "");
                EXPECT_FALSE(button->icon().isNull());
                EXPECT_FALSE(button->toolTip().isEmpty()) << "no hint";
                ++pictured;
            }
        // A lower bound for the buttons seen, since the checks inside the loops would pass
        // unnoticed if no tool bar were found.
        EXPECT_GE(pictured, 23) << "the drawing tools, files, period, style, indicators and zoom";
    }
    SetLanguage(languageBefore);
    ChartSettle();
    form->Close();
    ChartSettle();
}

TEST_F(ChartWindows, TheLanguageSwitchReCaptionsEveryOpenChartWindowFromItsTable)
{
    const int32_t languageBefore = CurrentLanguage();
    // Installed before the windows open. It lives on the heap so that it can be taken away in the
    // middle of the test, while the windows are still open.
    auto texts = std::make_unique<TMarkedTexts>();
    std::vector<TChartFrame*> frames;
    for (const char* windowClass : {"TfrmNewVQChart", "TfrmNewVQChart2", "TfrmNewVQChart3"})
        frames.push_back(ChartFrameOf(qm::wm::OpenWindow(windowClass)));
    // Starts with the two Chinese languages and ends with 0, so the last round also shows that
    // English captions come back and do not merely remain.
    for (int language : {1, 2, 0}) {
        SetLanguage(language);
        ChartSettle();
        for (TChartFrame* frame : frames) {
            ASSERT_TRUE(frame);
            const TChartWindowKind kind = frame->Commands().Kind();
            std::set<std::string> rows;
            for (const TCaptionRow& row : ChartCaptionTable(kind)) {
                // The table is checked in both directions: a row's text must show on its control,
                // and a captioned control must have a row or be in the list of kept captions.
                rows.insert(std::string(row.control));
                EXPECT_EQ(ShownText(*frame, row),
                          TMarkedTexts::Marked(static_cast<int32_t>(row.text), language))
                    << "window " << int(kind) << " " << row.control << " in language " << language;
            }
            for (std::string_view kept : KeptCaptionControls())
                rows.insert(std::string(kept));
            // The letter buttons: bold 10 points in English, else 8.
            const QFont letters = frame->findChild<QAbstractButton*>(QStringLiteral("btnBW"))->font();
            EXPECT_EQ(letters.bold(), language == 0);
            EXPECT_EQ(letters.pointSize(), language == 0 ? 10 : 8);
            for (const std::string& name : CaptionedControls(*frame))
                EXPECT_TRUE(rows.count(name))
                    << "window " << int(kind) << ": " << name << " has no caption row";
        }
    }
    // Every window takes the real texts again.
    texts.reset();
    SetLanguage(languageBefore);
}

namespace {

// The program's feed on a listener of the test's own: the feed the start-up
// list made is replaced by one on the listener's port whose program start is
// recorded, so that no test takes the chart program's fixed port.
class TListenerFeed : public TChartFeedService {
  public:
    // The feed's outside contacts are passed in as functions. Quotes come through the program's
    // own subscriptions, while the path is a fixed text and starting the program merely notes it,
    // so no process is run.
    explicit TListenerFeed(uint16_t port)
    {
        feed_ = std::make_unique<TChartFeed>(
            TChartFeedPorts{.subscribe = SubscribeFeedQuotes,
                            .release = ReleaseFeedQuotes,
                            .programPath = [] { return std::string("/opt/chart/vezuz-er.exe"); },
                            .startProgram =
                                [this](const std::string& path, std::string&) {
                                    // The lambda writes to this object's list, so the service must
                                    // not be moved after it is built. Returning 0 reports a
                                    // successful start, and the feed goes on to connect.
                                    started.push_back(path);
                                    return 0;
                                },
                            .port = port});
    }
    TChartFeed* Feed() override { return feed_.get(); }
    void Poll() override { feed_->Poll(); }

    // The paths asked for, in order; the test compares the list to see that the program was
    // started once.
    std::vector<std::string> started;

  private:
    std::unique_ptr<TChartFeed> feed_;
};

} // namespace

TEST_F(ChartWindows, ThePriceInfoWindowsChartProgramItemFeedsTheProductsLinesToTheProgram)
{
    // Stands in for the chart program and is declared ahead of the installation, so the feed is
    // taken down while the peer it is connected to still exists.
    qm::testsupport::LoopbackPeer program;
    qm::Installation over;
    TListenerFeed& feed = over.Install<TListenerFeed>(ChartFeedService, program.Port());
    auto* prices = qobject_cast<TfrmTreePriceBox*>(qm::wm::OpenWindow("TfrmTreePriceBox"));
    ASSERT_NE(prices, nullptr);
    prices->Table().InsertProduct("HSIZ6");
    // The product's row appears when the table has taken it up, so the selection is repeated until
    // the window reports HSIZ6 as selected.
    ASSERT_TRUE(PollEvents([&] {
        prices->tblPrice->SetRow(prices->Table().FindProductRow("HSIZ6"));
        return prices->GetSelectedProduct() == "HSIZ6";
    }));
    QAction* item = prices->findChild<QAction*>(QStringLiteral("mnuHKStockChart"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_EQ(feed.started, (std::vector<std::string>{"/opt/chart/vezuz-er.exe"}));
    // Both ends up: a quote that changes while the terminal's end still
    // connects is not sent, and nothing changes the quote again.
    ASSERT_TRUE(PollEvents([&] {
        // The peer lives in this thread and reads only when it is polled, so the wait has to turn
        // it along with the program's main loop.
        program.Poll();
        return program.Connected() && feed.Feed()->Link().IsConnected();
    }));
    SimCommand("price HSIZ6 20050 20045 20055 2");
    EXPECT_TRUE(PollEvents([&] {
        program.Poll();
        // The command's price 20050 and quantity 2 must arrive as two neighbouring lines, while
        // the bid 20045 may stand anywhere in the stream. Searching the whole text allows for
        // other quotes around them.
        const std::string& lines = program.Received();
        return lines.find("I HSIZ6 133 20050\nI HSIZ6 190 2\n") != std::string::npos &&
               lines.find("I HSIZ6 129 20045\n") != std::string::npos;
    })) << program.Received();
    // Ends the connection before the peer and the installed service go out of scope.
    feed.Feed()->DisconnectChartProgram();
}

TEST_F(ChartWindows, TheOptionChartValuesTheAccountsHsiPositionsAndChartsTheirTotal)
{
    std::vector<std::string> warnings;
    qm::gui::DialogAnswers answers;
    // Collects the window's warnings instead of letting a message box wait. The list has to be
    // empty after Confirm, and its first entry is printed if it is not.
    answers.messageBox = [&](const qm::gui::MessageBoxRequest& request) {
        warnings.push_back(request.text.toStdString());
        return qm::gui::mrOk;
    };
    qm::gui::ScopedDialogAnswers scope(answers);
    frmMain->MenuItem("mnuOptionChart")->trigger();
    ChartSettle();
    auto* window = qobject_cast<TfrmStressTest*>(qm::wm::LatestWindow("TfrmStressTest"));
    ASSERT_NE(window, nullptr);
    // The login's orders fill into the future and the option positions.
    ASSERT_TRUE(PollEvents([&] {
        // Presses refresh on each turn, because the instruments are read from the positions at
        // that moment and the positions appear as the login's orders fill.
        window->btnRefreshClick();
        return window->cbxInstrument->findText(QStringLiteral("HSI")) >= 0;
    }));
    // The start price is the future's, once its prices are in, as a price window shows them.
    SubscribePrice("HSIZ6", kPriceKindFull);
    ASSERT_TRUE(PollEvents([&] {
        int32_t price = 0;
        // Both parts are needed: 0 as result means that the call worked, and the price itself must
        // have left zero.
        return GetDefaultOrderPrice("HSIZ6", 0, &price, 0) == 0 && price != 0;
    }));
    window->cbxInstrument->setCurrentIndex(window->cbxInstrument->findText(QStringLiteral("HSI")));
    window->SelectInstrument();
    EXPECT_GT(window->txtStartPrc->text().toDouble(), 0);
    window->btnConfirm->click();
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    const TStressResult& result = window->Result();
    ASSERT_TRUE(result.matched);
    // Two hundred prices are valued. The grid has one row for a price and one for the titles,
    // hence 201.
    ASSERT_EQ(result.prices.size(), 200u);
    std::vector<std::string> headers;
    for (const TStressColumn& column : result.positions)
        headers.push_back(column.header.substr(0, column.header.find('(')));
    EXPECT_NE(std::find(headers.begin(), headers.end(), "HSIZ6"), headers.end());
    EXPECT_NE(std::find(headers.begin(), headers.end(), "HSI20000L7"), headers.end());
    EXPECT_TRUE(window->Chart().Charted());
    const qm::gui::Grid& grid = *window->tblStressTest;
    EXPECT_EQ(grid.RowCount(), 201);
    EXPECT_EQ(grid.Cell(grid.ColCount() - 1, 0), QStringLiteral("Total"));
    // The last column is the sum over the positions. Its first value is compared with the computed
    // result, so the grid is shown to hold the figures of the calculation.
    EXPECT_EQ(grid.Cell(grid.ColCount() - 1, 1).toLongLong(), result.total[0]);
    ReleasePrice("HSIZ6", kPriceKindFull);
}

namespace {

// The current account's working orders of HSIZ6 on one side.
std::vector<TAccOrder> WorkingHsiz6(char side)
{
    // Returns copies, so the list stays valid while later turns change the account's orders.
    // Without an order list the loop does not start and the result is empty.
    std::vector<TAccOrder> found;
    for (int32_t i = 0; ClientAcc.AccOrderList && i < ClientAcc.AccOrderList->Count(); ++i) {
        const TAccOrder& order = *ClientAcc.AccOrderList->At(i);
        // The code is a fixed-length array, so the comparison is limited to its size. Inactive
        // orders count as working here, as the sim still holds them.
        if (std::strncmp(order.ProdCode, "HSIZ6", sizeof order.ProdCode) == 0 && order.BuySell == side &&
            (order.Status == kOrderStatusWorking || order.Status == kOrderStatusInactive))
            found.push_back(order);
    }
    return found;
}

// The main loop's turns with its request step, as the program's timer runs
// them: the order queue sends.
bool TradingPoll(const std::function<bool()>& done)
{
    // The same as PollEvents with the request step added. Reading comes before sending, so an
    // answer taken in this turn can release the next request in the same turn.
    return qm::testsupport::PollUntil(
        done,
        [] {
            MainLoopPoll();
            MainLoopReqPoll();
            QCoreApplication::processEvents();
        },
        kChartWaitSeconds);
}

// A new window's category panel: the sim's catalogue groups from the menu
// downloaded at login, the first group's leaf catalogue opened with its
// products quoting live, a click showing a product beside the grid and a
// double click charting it.
TEST_F(ChartWindows, TheCategoryPanelWalksTheSimsCatalogueToALiveChart)
{
    ASSERT_TRUE(PollEvents([] { return CataGroupDataList && CataGroupDataList->Count() == 2; }))
        << "the catalogue menu of the sim";
    TChartFrame* frame = OpenFromMenu("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->CategoryShown());
    TChartCategoryPanel& panel = *frame->Category();
    // The two groups are there when the window opens because the menu was awaited first. The
    // leaf's products need a request of their own and are waited for after that.
    ASSERT_EQ(panel.GroupBox()->count(), 2);
    EXPECT_EQ(panel.GroupBox()->itemText(0), QStringLiteral("Index Futures & Options"));
    EXPECT_FALSE(panel.GroupBox()->isHidden());
    ASSERT_TRUE(PollEvents([&panel] { return !panel.Table().Codes().empty(); })) << "the leaf's products";
    EXPECT_EQ(panel.CatalogueList()->item(0)->text(), QStringLiteral("Index Futures"));
    EXPECT_EQ(panel.PriceTabs()->tabText(0), QStringLiteral("Index Futures"));
    EXPECT_EQ(panel.Table().Codes(), (std::vector<std::string>{"HSIH7", "HSIZ6"}));
    // The first product shows beside the grid at once.
    EXPECT_EQ(frame->CategoryProduct(), "HSIH7");

    qm::gui::Grid& grid = *panel.PriceGrid();
    // Gives the column by its title or -1. The assertions after it stop the test before a negative
    // column could reach the grid.
    const auto column = [&grid](const char* title) {
        for (int col = 0; col < grid.ColCount(); ++col)
            if (grid.Model()->index(0, col).data().toString() == QLatin1String(title))
                return col;
        return -1;
    };
    const int name = column("Name");
    const int last = column("Last/EP");
    ASSERT_GE(name, 0);
    ASSERT_GE(last, 0);
    const auto lastText = [&grid, last] { return grid.Model()->index(2, last).data().toString(); };
    // First a price has to be there, then it has to differ from that one, which shows that the
    // list goes on quoting after it was filled.
    ASSERT_TRUE(PollEvents([&] { return !lastText().isEmpty(); })) << "HSIZ6's last price";
    const QString first = lastText();
    EXPECT_TRUE(PollEvents([&] { return lastText() != first; })) << "the sim's next trade of HSIZ6";

    // A single click changes the product shown beside the grid and leaves the panel open; the
    // double click closes the panel and loads the chart.
    grid.OnClickCell(name, 2);
    EXPECT_EQ(frame->CategoryProduct(), "HSIZ6");
    EXPECT_TRUE(frame->CategoryShown());
    grid.OnDblClickCell(name, 2);
    EXPECT_FALSE(frame->CategoryShown());
    EXPECT_TRUE(PollEvents([frame] { return Loaded(*frame) && frame->Chart()->ProdCode == "HSIZ6"; }));

    // The category button brings the panel back.
    panel.btnCataClick();
    EXPECT_TRUE(frame->CategoryShown());
    // The catalogue page's menu has no list editing; its window items open
    // on the selected product.
    QMenu& menu = *panel.PriceMenu();
    // The same menu serves both pages. On the catalogue page the product list comes from the
    // server, so the items that edit a list have to be hidden.
    EXPECT_FALSE(menu.findChild<QAction*>(QStringLiteral("mnuInsertProduct"))->isVisible());
    EXPECT_TRUE(menu.findChild<QAction*>(QStringLiteral("mnuNewPriceDepth"))->isVisible());
    for (const char* never : {"mnuAddPriceAlert", "mnuSepOpTools", "mnuPredefinedCols", "mnuCopyVol"})
        EXPECT_FALSE(menu.findChild<QAction*>(QString::fromLatin1(never))->isVisible()) << never;
    QAction* enterOrder = menu.findChild<QAction*>(QStringLiteral("mnuNewOrderEntry"));
    ASSERT_TRUE(enterOrder && enterOrder->isVisible());
    EXPECT_EQ(enterOrder->text(), QStringLiteral("Enter Order"));
    grid.SetRow(2);
    // The order window is opened for the product in the selected row and is locked to it, so a
    // click in some other window does not exchange its product.
    enterOrder->trigger();
    auto* entry = qobject_cast<TfrmOrderEntry3*>(qm::wm::LatestWindow("TfrmOrderEntry3"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->txtProdCode->text(), QStringLiteral("HSIZ6"));
    EXPECT_TRUE(entry->chkLockId->isChecked());
    entry->Close();
    const TUserRights rightsBefore = UserRights;
    // The demo user lacks nothing else, so the right is granted for the moment and the menus are
    // computed again; the full set is written back straight after the item has run.
    UserRights.Set(static_cast<int>(Right::ClickToTrade), true);
    panel.UpdateCategoryMenus();
    QAction* clickTrade = menu.findChild<QAction*>(QStringLiteral("mnuNewMouseTrade"));
    ASSERT_TRUE(clickTrade && clickTrade->isVisible());
    clickTrade->trigger();
    UserRights = rightsBefore;
    auto* mouseTrade = qobject_cast<TfrmMouseTrade*>(qm::wm::LatestWindow("TfrmMouseTrade"));
    ASSERT_TRUE(mouseTrade);
    EXPECT_EQ(mouseTrade->txtProdCode->text(), QStringLiteral("HSIZ6"));
    mouseTrade->Close();
}

// The panel in place of the chart hides the tool bar and the page tabs and
// shows the quotes beside it. Back on the chart an empty product box keeps
// the tool bar whatever its setting; a failed catalogue brings the tool bar
// back for its category button, which asks for the catalogue again; the
// loading note follows the download; without the chart right nothing shows.
TEST_F(ChartWindows, TheCategoryPanelTakesTheToolBarAndPageTabsAwayAndTheChartGivesThemBack)
{
    TChartFrame* frame = OpenFromMenu("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->CategoryShown());
    TChartCategoryPanel& panel = *frame->Category();
    QTabBar& tabs = *frame->findChild<QTabWidget*>(QStringLiteral("PageControl"))->tabBar();
    QWidget& toolBar = *frame->ToolBar();
    QWidget& loading = *panel.findChild<QLabel*>(QStringLiteral("pnlCataLoading"));
    EXPECT_TRUE(toolBar.isHidden());
    EXPECT_TRUE(tabs.isHidden());
    EXPECT_TRUE(frame->InfoPanelShown());
    EXPECT_EQ(panel.CategoryButton()->text(), QStringLiteral("Catagroy"));
    EXPECT_EQ(panel.findChild<QTabWidget*>(QStringLiteral("pgcCatagroy"))->tabText(1),
              QStringLiteral("Custom"));

    // Changes the tool bar's own setting to hidden while the category panel covers the chart. What
    // shows on the way back depends on this setting and on the product box.
    frame->SetToolBarVisible(false);
    panel.btnCataClick(); // nothing in the product box
    EXPECT_FALSE(frame->CategoryShown());
    EXPECT_FALSE(toolBar.isHidden()) << "the empty product box keeps the tool bar";
    EXPECT_FALSE(tabs.isHidden());
    EXPECT_TRUE(IsTicked(*frame, "pmnTabVisible"));
    EXPECT_TRUE(frame->Chart()->ProdCode.empty()) << "nothing to load";

    Enter(*frame, "HSIZ6");
    ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame); }));
    // With a product in the box the tool bar follows its setting, so hiding it now makes its later
    // return attributable to the failed catalogue.
    frame->SetToolBarVisible(false);
    panel.actCategoryExecute();
    ASSERT_TRUE(frame->CategoryShown());
    // The download states are set by hand and taken up by Poll: Requested shows the loading note,
    // and FailedOrCached removes it. No server is involved in this part.
    CloudState.catalogueUnavailable = true;
    CloudState.catalogueState = CatalogueState::Requested;
    frame->Poll();
    EXPECT_FALSE(toolBar.isHidden()) << "the category button can ask again";
    EXPECT_FALSE(loading.isHidden());
    CloudState.catalogueState = CatalogueState::FailedOrCached;
    frame->Poll();
    EXPECT_TRUE(loading.isHidden());
    panel.btnCataClick();
    // One press both returns to the chart and clears the failure: the reload flag is set and the
    // state goes back to None, from which the catalogue can be requested again.
    EXPECT_FALSE(CloudState.catalogueUnavailable);
    EXPECT_TRUE(CloudState.catalogueReload);
    EXPECT_EQ(CloudState.catalogueState, CatalogueState::None);
    EXPECT_FALSE(frame->CategoryShown());
    EXPECT_EQ(frame->ProductBox()->text(), QStringLiteral("HSIZ6"));
    frame->SetToolBarVisible(false);
    // The first call opens the panel and the second returns to the chart, where the tool bar must
    // be hidden, as its setting says.
    panel.actCategoryExecute();
    panel.actCategoryExecute();
    EXPECT_TRUE(toolBar.isHidden()) << "a product in the box: the tool bar follows its setting";

    const TUserRights rightsBefore = UserRights;
    // Without the right for the Pro chart even a direct call may not open the panel, and the tool
    // bar stays away although its setting was just turned on.
    UserRights.Set(static_cast<int>(Right::ProChart), false);
    frame->SetToolBarVisible(true);
    frame->ShowCategoryPanel(true);
    EXPECT_FALSE(frame->CategoryShown());
    EXPECT_TRUE(toolBar.isHidden());
    UserRights = rightsBefore;
}

// In the single window the page tabs stay hidden, and the quotes beside the
// catalogue need a window 1120 pixels wide.
TEST_F(ChartWindows, TheSingleWindowsCategoryPanelShowsItsQuotesOnlyWhenWideEnough)
{
    // Restores the hook in its destructor, so it also happens when an assertion ends the test
    // early.
    struct KeptSingleWindow {
        std::function<bool()> hook = MainWindowHooks().isSingleWindow;
        ~KeptSingleWindow() { MainWindowHooks().isSingleWindow = hook; }
    } kept;
    TChartFrame* frame = OpenFromMenu("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    MainWindowHooks().isSingleWindow = [] { return true; };
    auto& form = frame->Window();
    // One pixel below the limit, the limit itself and a clearly narrower window: 1119 and 900 hide
    // the quotes, 1120 shows them.
    for (const int width : {1119, 1120, 900}) {
        form.SetWidth(width);
        frame->ShowCategoryPanel(true);
        EXPECT_EQ(frame->InfoPanelShown(), width >= 1120) << width;
    }
    // The width is still 900 from the last round, so the quotes returning with the chart shows
    // that the limit concerns the catalogue alone.
    frame->ShowCategoryPanel(false);
    EXPECT_TRUE(frame->InfoPanelShown()) << "the chart in the single window";
    EXPECT_TRUE(frame->findChild<QTabWidget*>(QStringLiteral("PageControl"))->tabBar()->isHidden());
}

// The Custom page's list: products added up to the limit, removed only
// when the user agrees.
TEST_F(ChartWindows, TheCategoryPanelsCustomListAddsAndRemovesProducts)
{
    TChartFrame* frame = OpenFromMenu("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    TChartCategoryPanel& panel = *frame->Category();
    panel.findChild<QTabWidget*>(QStringLiteral("pgcCatagroy"))->setCurrentIndex(1);
    ASSERT_TRUE(panel.CustomPage());
    EXPECT_TRUE(panel.PriceMenu()->findChild<QAction*>(QStringLiteral("mnuInsertProduct"))->isVisible());
    TVQChartCategoryTbl& table = panel.Table();
    // Two codes in one call are taken one after the other. Zero reports success, and the second
    // attempt with a code already listed gives -1 and leaves the list alone.
    EXPECT_EQ(table.AddCustomProduct("HSIZ6", "0005.HK"), 0);
    EXPECT_EQ(table.AddCustomProduct("HSIZ6"), -1); // listed already
    ASSERT_EQ(table.Codes(), (std::vector<std::string>{"HSIZ6", "0005.HK"}));

    // The script reads this variable through a reference, so the answer can be changed between two
    // deletions without installing another script.
    int answer = qm::gui::mrNo;
    int asked = 0;
    qm::gui::DialogAnswers answers;
    answers.messageBox = [&](const qm::gui::MessageBoxRequest& request) {
        ++asked;
        EXPECT_EQ(request.text.toStdString(), "Confirm to remove price from list?");
        return answer;
    };
    qm::gui::ScopedDialogAnswers scripted(answers);
    panel.PriceGrid()->SelectRows(1, 1);
    // Row and selection are both set: the deletion works on selected rows, and row 1 is the first
    // product below the titles.
    panel.PriceGrid()->SetRow(1);
    EXPECT_EQ(table.DeleteSelected(), -1);
    EXPECT_EQ(table.Codes().size(), 2u);
    answer = qm::gui::mrYes;
    EXPECT_EQ(table.DeleteSelected(), 0);
    EXPECT_EQ(table.Codes(), std::vector<std::string>{"0005.HK"});
    EXPECT_EQ(asked, 2);

    // The link strip folds the group column away and opens it again.
    auto* group = panel.findChild<QWidget*>(QStringLiteral("pnlCataGroup"));
    auto* hide = panel.findChild<QToolButton*>(QStringLiteral("imgCataHide"));
    auto* open = panel.findChild<QToolButton*>(QStringLiteral("imgCataOpen"));
    ASSERT_TRUE(group && hide && open);
    hide->click();
    // Folded, the column keeps a width of 1; opened, it goes to 225. The two small buttons take
    // turns, so one of them is there to reverse the last step.
    EXPECT_EQ(group->maximumWidth(), 1);
    EXPECT_TRUE(open->isVisibleTo(&panel));
    EXPECT_FALSE(hide->isVisibleTo(&panel));
    open->click();
    EXPECT_EQ(group->maximumWidth(), 225);
    EXPECT_TRUE(hide->isVisibleTo(&panel));

    // The window items act on the list's selected product, and on none
    // that the market-data store does not hold.
    QAction* enterOrder = panel.PriceMenu()->findChild<QAction*>(QStringLiteral("mnuNewOrderEntry"));
    ASSERT_TRUE(enterOrder && enterOrder->isVisible());
    panel.PriceGrid()->SetRow(1);
    ASSERT_EQ(table.GetSelectedProduct(), "0005.HK");
    ASSERT_TRUE(PollEvents([] { return FindProduct("0005.HK") != nullptr; })); // the table asks for its quote
    enterOrder->trigger();
    auto* entry = qobject_cast<TfrmOrderEntry3*>(qm::wm::LatestWindow("TfrmOrderEntry3"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->txtProdCode->text(), QStringLiteral("0005.HK"));
    entry->Close();
    // Deletes the closed order window now. The last check of this test asks for the newest window
    // of the class and must find none.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(table.AddCustomProduct("NOSUCH9"), 0);
    ASSERT_EQ(table.GetSelectedProduct(), "NOSUCH9");
    // NOSUCH9 is in the list and selected but has no record in the price store, so the item has to
    // do nothing.
    enterOrder->trigger();
    EXPECT_EQ(qm::wm::LatestWindow("TfrmOrderEntry3"), nullptr);
}

// The product list sized before a product's figures came (a list shows its
// rows at once and the quotes follow): each figure widens its column as it
// arrives, so no price, high, low or change shows cut.
TEST_F(ChartWindows, TheProductListWidensAColumnToAFigureThatArrivesAfterTheSizing)
{
    TChartFrame* frame = OpenFromMenu("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    TChartCategoryPanel& panel = *frame->Category();
    panel.findChild<QTabWidget*>(QStringLiteral("pgcCatagroy"))->setCurrentIndex(1);
    TVQChartCategoryTbl& table = panel.Table();
    qm::gui::Grid& grid = *panel.PriceGrid();
    // A product the sim does not quote: its figures are the test's alone.
    TProduct product = qm::test::MakeProduct("QLTZ6", 0, 1, "Test Future Dec");
    product.ProductType = kProdFuture;
    product.StaticTime = 1;
    // Replaces the record if it exists and adds it otherwise, then marks it as updated. Without
    // the mark the table's next poll would have no reason to read it again.
    const auto store = [&product] {
        if (TProduct* existing = PriceList->FindRecordForUpdate(product.ProductCode))
            *existing = product;
        else
            ASSERT_GE(PriceList->AddRecord(product), 0);
        PriceList->MarkUpdatedByKey(qm::test::Key(product.ProductCode));
    };
    store();
    ASSERT_EQ(table.AddCustomProduct("QLTZ6"), 0);
    // This poll sizes the columns while the product has a name but no prices, which is the
    // situation the second poll has to correct.
    table.Poll();

    product.BidPrice[0] = 20032;
    product.AskPrice[0] = 20035;
    product.BidQty[0] = 1250;
    product.AskQty[0] = 3175;
    product.TradePrice[0] = 20033;
    product.TradeQty[0] = 285;
    product.OpenPrice = 19950;
    product.HighPrice = 20127;
    product.LowPrice = 19887;
    product.PrevClose = 19950;
    product.Volume = 2352660;
    // The figures come in one update, and a single poll must both write them and widen the
    // columns.
    store();
    table.Poll();
    const int row = 1;
    ASSERT_EQ(table.CellText(0, row).value_or(""), "Test Future Dec");
    // Compares the text's width with the column's for the product's row. Columns without a text
    // count as empty and fit in any case.
    for (int col = 0; col < grid.ColCount(); ++col) {
        const QString text = QString::fromStdString(table.CellText(col, row).value_or(""));
        EXPECT_LE(grid.TextWidth(text), grid.ColWidth(col))
            << "'" << text.toStdString() << "' under '" << table.CellText(col, 0).value_or("") << "'";
    }
}

} // namespace

// Trading from window 1: with "Chart Trading" on, a right click below the
// last close offers a Buy Limit at the cross-hair price; the order the sim
// takes shows in the chart order panel and as the chart's order line, "Order
// Chart" opens the order chart on its product, and the bulk delete of the
// captured buy order's side leaves the product's sell order alone.
TEST_F(ChartWindows, ARightClickBuyLimitIsTakenListedDrawnAndBulkDeletedBySide)
{
    // Goes through trading on the chart in stages that use one another's results: the limit order
    // gives the price and number that the order line, the bulk delete, the stop and the OCO are
    // checked against. Both settings changed at the start are written back at the end.
    std::vector<std::string> said;
    qm::test::RecordingIo io(said, qm::test::RecordingIo::kPopups | qm::test::RecordingIo::kBoxes |
                                       qm::test::RecordingIo::kQuestions);
    qm::SeamToken recording = qm::CommonioHost.Install(io);
    const TChartTradingOptions keptSettings = ChartTrading;
    const bool keptConfirm = WindowOptions.OrderConfirm;
    WindowOptions.OrderConfirm = false;
    ChartTrading.Qty = 3;
    ChartTrading.ChartTradingInactive = false;
    ChartTrading.T1 = false;
    TChartFrame* frame = OpenFromMenu("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    Enter(*frame, "HSIZ6");
    ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame); }));
    ASSERT_TRUE(PollEvents([] { return !WorkingHsiz6('S').empty(); })) << "the demo's seeded sell order";
    TChartTrading& trading = *frame->Trading();
    EXPECT_FALSE(trading.ChartTradingOn());
    EXPECT_FALSE(trading.Panel()->isVisibleTo(frame));
    trading.Item("mnuTrading")->trigger();
    ChartSettle();
    EXPECT_TRUE(trading.ChartTradingOn());
    EXPECT_TRUE(trading.Panel()->isVisibleTo(frame));
    EXPECT_EQ(trading.Panel()->maximumHeight(), TChartTrading::kPanelHeight);

    // The cross-hair on a point of the price chart below the last close.
    TChartWidget& widget = *frame->ChartWidget();
    TNewVQChart& chart = *frame->Chart();
    // The order items take their price from the cross-hair, so it is switched on and painted once
    // before the mouse is moved.
    chart.Graph->SetCrossHair(true);
    widget.repaint();
    double lastClose = 0;
    ASSERT_EQ(chart.Graph->GetLastClose(&lastClose), 0);
    QPoint at;
    double cross = 0;
    // Climbs from the middle of the chart in steps of 5 pixels. Prices rise on the way up, so the
    // first point that lies on the price chart and under the last close is taken; the loop ends
    // there because the point is no longer null.
    for (int y = widget.height() / 2; y > 0 && at.isNull(); y -= 5) {
        const QPoint p(widget.width() / 2, y);
        QMouseEvent move(QEvent::MouseMove, p, widget.mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&widget, &move);
        if (chart.Graph->GetCrossHairPrice(&cross) == 0 && cross > 0 && cross < lastClose)
            at = p;
    }
    ASSERT_FALSE(at.isNull()) << "no point of the price chart below the last close " << lastClose;
    // This event is sent again later for the stop and the OCO, so those orders are placed at the
    // very same cross-hair point.
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMenu& menu = *frame->Commands().ChartMenu();
    // The menu opens through the event loop. It is closed again at once; its items keep the
    // visibility and texts they were given for this point and can be triggered directly.
    ASSERT_TRUE(PollEvents([&menu] { return menu.isVisible(); }));
    menu.close();
    EXPECT_TRUE(trading.Item("mnuBuyLimit")->isVisible());
    // Below the last close a limit order to sell would be executed at once, so the menu offers the
    // buy limit alone and hides its counterpart.
    EXPECT_FALSE(trading.Item("mnuSellLimit")->isVisible());
    EXPECT_TRUE(trading.Item("mnuTradingSetting")->isVisible());
    EXPECT_TRUE(trading.Item("mnuBuyLimit")->text().startsWith(QStringLiteral(" Buy  HSIZ6 3@")))
        << trading.Item("mnuBuyLimit")->text().toStdString();

    // The demo account may already have working buys, so the wait looks for one more than before.
    const size_t buysBefore = WorkingHsiz6('B').size();
    trading.Item("mnuBuyLimit")->trigger();
    ChartSettle();
    ASSERT_TRUE(TradingPoll([&] { return WorkingHsiz6('B').size() > buysBefore; }))
        << "the sim took no Buy Limit: " << ::testing::PrintToString(said);
    // The order is picked out by its reference, which the chart gives to its orders. A number of
    // zero afterwards means that none was found.
    TAccOrder placed{};
    for (const TAccOrder& order : WorkingHsiz6('B'))
        if (std::strncmp(order.Ref, "ChartOrder", sizeof order.Ref) == 0)
            placed = order;
    ASSERT_NE(placed.OrderNo, 0);
    EXPECT_EQ(placed.Qty, 3);
    EXPECT_EQ(placed.CondType, 0);
    char printed[32];
    // The cross-hair's price is a fraction, while the order holds an integer price. It is printed
    // with the chart's decimals and read back the way a typed price would be.
    std::snprintf(printed, sizeof printed, "%.*f", chart.Decimals, cross);
    EXPECT_EQ(placed.Price, PriceTextToInt(printed, chart.Decimals));

    // The panel lists it; picked there, it is the chart's order line.
    TOrderTbl& table = trading.Orders();
    // Row 0 is the heading, so a listed order has a row above zero.
    ASSERT_TRUE(TradingPoll([&] { return table.RowOfOrder(placed.OrderNo) > 0; }));
    auto* grid = frame->findChild<qm::gui::Grid*>(QStringLiteral("tblChartOrder"));
    ASSERT_TRUE(grid);
    grid->SetRow(table.RowOfOrder(placed.OrderNo));
    grid->SelectRows(grid->Row(), grid->Row());
    ASSERT_EQ(table.FollowedOrderNo(), placed.OrderNo);
    // Looks through the price sub-window for an order line that carries the number. The graph is
    // read anew on each call, because the lines are rebuilt while the loop turns.
    const auto lineOf = [&chart](int32_t orderNo) {
        const auto& details = chart.Graph->Graph.subwins[0].orderDetails;
        for (int32_t i = 0; i < details.count; ++i)
            if (details.items[i].orderKey == orderNo)
                return true;
        return false;
    };
    ASSERT_TRUE(TradingPoll([&] { return lineOf(placed.OrderNo); })) << "no order line on the chart";

    // "Order Chart" opens the order chart on the order's product.
    trading.OrderMenu()->popup(QPoint(0, 0));
    trading.OrderMenu()->close();
    EXPECT_EQ(trading.CapturedOrderNo(), placed.OrderNo);
    trading.Item("MenuItem13")->trigger();
    ChartSettle();
    EXPECT_TRUE(qm::wm::LatestWindow("TfrmOrderChart"));

    // Bulk delete of the captured side: every HSIZ6 buy goes, the sell stays.
    EXPECT_TRUE(trading.Item("mnuBulkDeleteSide")->text().contains(QStringLiteral("[HSIZ6] Buy")))
        << trading.Item("mnuBulkDeleteSide")->text().toStdString();
    // The sells are counted before the deletion, so their number afterwards shows that the other
    // side was spared.
    const std::vector<TAccOrder> sells = WorkingHsiz6('S');
    trading.Item("mnuBulkDeleteSide")->trigger();
    ChartSettle();
    ASSERT_TRUE(TradingPoll([] { return WorkingHsiz6('B').empty(); }));
    EXPECT_EQ(WorkingHsiz6('S').size(), sells.size());

    // A Sell Stop at the same point: the sim holds it with its stop, its
    // limit Toler ticks below and its stop type.
    ChartTrading.Toler = 3;
    QApplication::sendEvent(&widget, &press);
    ASSERT_TRUE(PollEvents([&menu] { return menu.isVisible(); }));
    menu.close();
    ASSERT_TRUE(trading.Item("mnuSellStop")->isVisible());
    trading.Item("mnuSellStop")->trigger();
    ChartSettle();
    TAccOrder stop{};
    ASSERT_TRUE(TradingPoll([&] {
        // Searches the working sells for one with a stop condition, as the seeded limit order is
        // on the same side and must not be taken for it.
        for (const TAccOrder& order : WorkingHsiz6('S'))
            if (order.CondType == kCondStop)
                stop = order;
        return stop.OrderNo != 0;
    })) << "the sim took no Sell Stop";
    EXPECT_EQ(stop.StopPrice, placed.Price);
    EXPECT_EQ(stop.Price, placed.Price - 3 * GetProductTick(*FindProduct("HSIZ6")));
    EXPECT_EQ(stop.StopType, 'L');
    EXPECT_STREQ(stop.Ref, "ChartOrder");

    // A Buy OCO opens the order form at the cross-hair price; its level and
    // tolerance go to the sim as the OCO's first two condition values.
    QApplication::sendEvent(&widget, &press);
    ASSERT_TRUE(PollEvents([&menu] { return menu.isVisible(); }));
    menu.close();
    trading.Item("mnuBuyOCO")->trigger();
    ChartSettle();
    // The form is a top-level window of its own, so it is looked for among those and has to be
    // visible; a hidden one from an earlier use would not count.
    TfrmOrderChartTradingEntry* form = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<TfrmOrderChartTradingEntry*>(top); found && found->isVisible())
            form = found;
    ASSERT_TRUE(form) << "no chart trading order form";
    EXPECT_EQ(form->Condition(), kFormOco);
    EXPECT_EQ(form->txtPrice->text().toInt(), placed.Price);
    EXPECT_EQ(form->txtQty->text(), QStringLiteral("3"));
    // The level lies 300 above the entry price. With the tolerance 2 the sim must receive the
    // level and level + 2 as the upper pair and zeros for the lower.
    const int32_t level = placed.Price + 300;
    form->txtOCOLevel->setText(QString::number(level));
    form->txtOCOTol->setText(QStringLiteral("2"));
    form->btnChange->click();
    TAccOrder oco{};
    ASSERT_TRUE(TradingPoll([&] {
        for (const TAccOrder& order : WorkingHsiz6('B'))
            if (order.CondType == kCondOco)
                oco = order;
        return oco.OrderNo != 0;
    })) << "the sim took no OCO: "
        << ::testing::PrintToString(said);
    EXPECT_EQ((std::array{oco.UpLevel, oco.UpPrice, oco.DownLevel, oco.DownPrice}),
              (std::array{level, level + 2, 0, 0}));
    EXPECT_FALSE(form->isVisible()) << "a queued order closes the form";

    // The window's desktop keeps the switch and "Show Trader", and the
    // settings beside it; a user without the chart trading right gets the
    // panel off whatever the desktop says.
    auto& window = frame->Window();
    // Saves with both switches on, turns them off by hand and loads again, so that their return
    // can come only from the desktop entry.
    TRegIniFile desktop{"Software\\quelmont\\ChartTradingDesktop"};
    trading.Item("pmnTradeLog")->setChecked(true);
    qm::wm::SaveDesktopEvent save{&desktop, "Forms\\Form1"};
    qm::wm::Deliver(window, save);
    EXPECT_TRUE(desktop.ReadBool("Forms\\Form1", "ChartTrading", false));
    EXPECT_TRUE(desktop.ReadBool("Forms\\Form1", "ShowTradeLog", false));
    // Quantity and the other trading settings are kept with the user and not with the window,
    // which is why they are looked for in the user's settings.
    EXPECT_EQ(OpenUserIni()->ReadString("ChartTrading", "Qty", ""), "3");
    trading.Item("pmnTradeLog")->setChecked(false);
    trading.SetChartTrading(false);
    qm::wm::LoadDesktopEvent load{&desktop, "Forms\\Form1"};
    qm::wm::Deliver(window, load);
    EXPECT_TRUE(trading.ChartTradingOn());
    EXPECT_TRUE(trading.Item("mnuTrading")->isChecked());
    EXPECT_TRUE(trading.Item("pmnTradeLog")->isChecked());
    // The right is taken away for the length of one load. The entry still says on, so a panel that
    // stays closed shows that the right outweighs the saved switch.
    SetRight(Right::ChartTrading, false);
    qm::wm::Deliver(window, load);
    SetRight(Right::ChartTrading, true);
    EXPECT_FALSE(trading.ChartTradingOn()) << "loaded without the chart trading right";
    EXPECT_FALSE(trading.Panel()->isVisibleTo(frame));
    trading.SetChartTrading(true);
    ChartSettle();
    desktop.EraseSection("Forms\\Form1");

    // Switched off, the panel closes and the line goes.
    trading.Item("mnuTrading")->trigger();
    ChartSettle();
    EXPECT_FALSE(trading.Panel()->isVisibleTo(frame));
    EXPECT_FALSE(lineOf(placed.OrderNo));
    // The variable is restored first and then saved, since the settings written to the user's file
    // during the test would otherwise remain there.
    ChartTrading = keptSettings;
    SaveChartTradingSettings();
    WindowOptions.OrderConfirm = keptConfirm;
}

// Window 3's order poll draws the followed order's line once. Back on the
// chart by F4 or by the single window's "Chart" (which reloads the chart),
// the poll draws the product's latest order again, even when the chart lost
// its line.
TEST_F(ChartWindows, BackOnTheChartThePollMarksTheProductsLatestOrderAgain)
{
    auto* window = qobject_cast<TfrmNewVQChart3*>(qm::wm::OpenWindow("TfrmNewVQChart3"));
    ASSERT_TRUE(window);
    TChartFrame& frame = window->Frame();
    Enter(frame, "HSIZ6");
    ASSERT_TRUE(PollEvents([&frame] { return Loaded(frame); }));
    ASSERT_TRUE(PollEvents([] { return !WorkingHsiz6('S').empty(); })) << "the demo's seeded sell order";
    TChartTrading& trading = *frame.Trading();
    trading.SetChartTrading(true);
    TNewVQChart& chart = *frame.Chart();
    const auto lineShown = [&chart] { return chart.Graph->Graph.subwins[0].orderDetails.count > 0; };
    // The frame is polled by hand within each turn, because it is this poll that compares the
    // followed order with the last one drawn.
    ASSERT_TRUE(PollEvents([&] {
        frame.Poll();
        return lineShown();
    })) << "the followed order's line";
    const int32_t followed = frame.LastOrderLine();
    // The remembered order number must not be zero: zero is the value that makes the poll draw
    // again, and the checks below tell the two apart.
    ASSERT_NE(followed, 0);

    struct Return {
        const char* how;
        std::function<void()> run;
    };
    TChartCategoryPanel& panel = *frame.Category();
    const Return returns[] = {
        {"F4 twice",
         [&panel] {
             panel.actCategoryExecute();
             panel.actCategoryExecute();
         }},
        {"the single window's Chart", [window] { window->ShowSinglePage(0); }},
    };
    for (const Return& r : returns) {
        // The line is removed behind the frame's back. As the remembered number still matches the
        // followed order, the poll sees no change and leaves the chart without a line.
        chart.RemoveAllOrderDetails();
        frame.Poll();
        ASSERT_FALSE(lineShown()) << "an unchanged followed order is not drawn again";
        r.run();
        EXPECT_FALSE(frame.CategoryShown()) << r.how;
        // Returning to the chart sets the memory to zero. The next poll then takes the order for a
        // new one, draws it and remembers its number once more.
        EXPECT_EQ(frame.LastOrderLine(), 0) << r.how;
        // (The single window's "Chart" reloads the chart first.)
        EXPECT_TRUE(PollEvents([&] {
            frame.Poll();
            return Loaded(frame) && lineShown();
        })) << r.how;
        EXPECT_EQ(frame.LastOrderLine(), followed) << r.how;
    }
    trading.SetChartTrading(false);
}

// The category button back to the chart loads the product box's code and,
// while the tool bar shows, hands the keys typed next to the emptied cursor
// box.
TEST_F(ChartWindows, TheCategoryButtonBackToTheChartHandsTheKeysToTheCursorBox)
{
    for (const bool toolBar : {true, false}) {
        TChartFrame* frame = OpenFromMenu("mnuPriceChartPro", "TfrmNewVQChart");
        ASSERT_TRUE(frame);
        ASSERT_TRUE(frame->CategoryShown());
        // The setting is made while the catalogue hides the tool bar, and it takes effect on the
        // way back to the chart.
        frame->SetToolBarVisible(toolBar);
        frame->ProductBox()->setText(QStringLiteral("HSIZ6"));
        QLineEdit& cursor = *frame->CursorBox();
        cursor.setText(QStringLiteral("x"));
        frame->activateWindow();
        frame->Category()->btnCataClick();
        EXPECT_FALSE(frame->CategoryShown()) << toolBar;
        // The requested code is checked instead of a loaded chart, so the test does not have to
        // wait for the bars.
        EXPECT_EQ(frame->Chart()->LastReqProdCode, "HSIZ6") << toolBar;
        if (toolBar) {
            EXPECT_TRUE(cursor.text().isEmpty());
            EXPECT_TRUE(PollEvents([&cursor] { return cursor.hasFocus(); }));
        } else {
            EXPECT_EQ(cursor.text(), QStringLiteral("x"));
        }
        frame->Window().Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// --- Chart window tools: files, printing, the engine's dialogs, bar switches ---

namespace {

// The bars a chart shows, with prices at its decimals, as a bar file holds them.
std::vector<std::string> ShownBars(const TNewVQChart& chart)
{
    // Writes a bar as open, high, low, close and volume separated by blanks. Prices are rounded to
    // the chart's decimals, as in the file, so a chart read back from it can be compared text by
    // text.
    const fmBars& bars = chart.Graph->Bars;
    std::vector<std::string> lines;
    const auto price = [&chart](double value) { return QString::number(value, 'f', chart.Decimals); };
    for (int32_t i = 0; i < bars.size; ++i)
        lines.push_back(QStringList{price(bars.open.data[i]), price(bars.high.data[i]),
                                    price(bars.low.data[i]), price(bars.close.data[i]),
                                    QString::number(bars.volume.data[i], 'f', 0)}
                            .join(QLatin1Char(' '))
                            .toStdString());
    return lines;
}

std::vector<std::string> FileLines(const std::string& path)
{
    // Reads line by line without the line feeds; a file that could not be opened gives an empty
    // list, which the callers' size check reports.
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

// A folder of the test's own, removed at its end.
struct TToolFolder {
    // The name joins the process id and the running test's name, so two tests or two processes do
    // not share a folder. The rights are limited to the owner.
    TToolFolder()
        : path(std::filesystem::temp_directory_path() /
               ("qm-charttools-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        std::filesystem::create_directories(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    ~TToolFolder() { std::filesystem::remove_all(path); }
    std::string In(const std::string& name) const { return (path / name).string(); }
    std::filesystem::path path;
};

} // namespace

TEST_F(ChartWindows, TheChartsPictureAndBarsAreSavedWhereChosenAndReadBackThroughTheFileDataDialog)
{
    TChartFrame* frame = OpenLoaded("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    TChartCommandSet& commands = frame->Commands();
    TNewVQChart& chart = *frame->Chart();
    const TToolFolder folder;
    // Taken once at the start, since the proposed file names contain the day and are compared
    // several times.
    const std::string today = TodayDateText(qm::NowSeconds());

    // What the save dialog proposed, and the name the user types in its place.
    qm::gui::FileRequest asked;
    QString typed;
    int filter = 1;
    qm::gui::ScopedDialogAnswers answers({.file = [&](qm::gui::FileRequest& request) {
        asked = request;
        // An empty typed name means that the user accepts the proposal, which is then placed in
        // the test's folder; otherwise the typed path replaces it.
        request.fileName =
            typed.isEmpty() ? QString::fromStdString(folder.In(request.fileName.toStdString())) : typed;
        request.filterIndex = filter;
        return true;
    }});

    // The picture: a Windows bitmap whatever extension was typed.
    for (const char* name : {"", "pic.png", "pic", "a.b.jpg"}) {
        typed = *name ? QString::fromStdString(folder.In(name)) : QString();
        commands.Item("pmnSave")->trigger();
        EXPECT_EQ(asked.filter, QStringLiteral("BMP Files (*.BMP)|*.BMP"));
        EXPECT_EQ(asked.fileName.toStdString(), "chart_HSIZ6_" + today);
        std::string expected = *name ? std::string(name) : "chart_HSIZ6_" + today;
        // Cuts the last extension only: pic.png gives pic.BMP, pic gives pic.BMP and a.b.jpg gives
        // a.b.BMP. The proposed name is left uncut.
        if (const size_t dot = expected.rfind('.'); *name && dot != std::string::npos)
            expected.resize(dot);
        expected = folder.In(expected + ".BMP");
        std::ifstream bmp(expected, std::ios::binary);
        // The first two bytes BM identify a Windows bitmap, so a PNG that merely bore the
        // extension BMP would be noticed.
        char magic[2] = {};
        bmp.read(magic, 2);
        EXPECT_EQ(std::string(magic, 2), "BM") << expected;
        QImage picture;
        EXPECT_TRUE(picture.load(QString::fromStdString(expected), "BMP")) << expected;
        EXPECT_EQ(picture.size(), frame->ChartWidget()->Picture().size()) << expected;
    }

    // The bars: the filter chosen decides the extension and the separator.
    const std::vector<std::string> shown = ShownBars(chart);
    ASSERT_FALSE(shown.empty());
    struct DataCase {
        const char* typed;
        int filter;
        const char* written;
        const char* separator;
    };
    // The typed extension contradicts the chosen filter on purpose: prices.txt with filter 2 must
    // be written as prices.csv with commas, and prices.csv with filter 1 as prices.txt with
    // semicolons.
    const DataCase data[] = {
        {"prices.txt", 2, "prices.csv", ", "},
        {"prices.csv", 1, "prices.txt", "; "},
        {"", 1, nullptr, "; "},
    };
    for (const DataCase& c : data) {
        typed = *c.typed ? QString::fromStdString(folder.In(c.typed)) : QString();
        filter = c.filter;
        commands.Item("pmnSaveData")->trigger();
        EXPECT_EQ(asked.filter, QStringLiteral("Text files (*.txt)|*.TXT|CSV files (*.csv)|*.CSV"));
        EXPECT_EQ(asked.fileName.toStdString(), "HSIZ6_" + today);
        const std::string written = folder.In(c.written ? c.written : "HSIZ6_" + today + ".txt");
        const std::vector<std::string> lines = FileLines(written);
        ASSERT_EQ(lines.size(), shown.size()) << written;
        EXPECT_NE(lines.front().find(c.separator), std::string::npos) << lines.front();
        // The fifth character of a line is the first slash of the date, so the date starts with a
        // four-digit year.
        EXPECT_EQ(lines.front().substr(4, 1), "/") << lines.front();
    }

    // Read back through the file-data dialog, the chart shows the same bars.
    typed = QString::fromStdString(folder.In("prices.txt"));
    // One close is shifted by 1000 in memory. After reading the file the bars must equal the
    // earlier list again, which would fail if the dialog had left the chart untouched.
    chart.Graph->Bars.close.data[0] += 1000; // a change the file takes back
    std::vector<QString> messages;
    qm::gui::ScopedDialogAnswers readBack({.messageBox =
                                               [&messages](const qm::gui::MessageBoxRequest& request) {
                                                   messages.push_back(request.text);
                                                   return qm::gui::mrOk;
                                               },
                                           .file =
                                               [&](qm::gui::FileRequest& request) {
                                                   request.fileName = typed;
                                                   return true;
                                               },
                                           .modalForm =
                                               [](qm::gui::Form& form) {
                                                   // The cast to a reference throws if a different form
                                                   // comes up, so the wrong dialog cannot pass
                                                   // unnoticed.
                                                   auto& box = dynamic_cast<TFileDataBox&>(form);
                                                   box.btnChoose->click();
                                                   box.btnOK->click();
                                                   return box.ModalResult();
                                               }});
    commands.Item("pmnAddFileData")->trigger();
    EXPECT_EQ(ShownBars(chart), shown);
    EXPECT_EQ(messages, (std::vector<QString>{QStringLiteral("Data has Changed!")}));
}

// Product codes go into the proposed file names. Codes with slashes and dots must not turn into a
// path, so whatever is saved has to land directly in the folder the user chose.
TEST_F(ChartWindows, AHostileProductCodeNamesAFileInTheChosenFolderOnly)
{
    TChartFrame* frame = OpenLoaded("mnuPriceChartPro2", "TfrmNewVQChart2");
    ASSERT_TRUE(frame);
    const TToolFolder folder;
    const std::filesystem::path chosen = folder.path / "chosen";
    std::filesystem::create_directories(chosen);
    // The dialog's folder joined with the proposed name, as accepting it does.
    qm::gui::ScopedDialogAnswers answers({.file = [&chosen](qm::gui::FileRequest& request) {
        // Joined as plain text and not cleaned, so a path part left in the proposed name would
        // lead out of the chosen folder or into a folder that does not exist.
        request.fileName = QString::fromStdString(chosen.string() + "/" + request.fileName.toStdString());
        return true;
    }});
    for (const char* code : {"../x", "a/b", "../../etc/qm"}) {
        frame->Chart()->ProdCode = code;
        for (const char* item : {"pmnSave", "pmnSaveData"})
            frame->Commands().Item(item)->trigger();
    }
    std::vector<std::string> around;
    // Lists the parent folder: a file written one level too high would stand next to the chosen
    // folder.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path))
        around.push_back(entry.path().filename().string());
    EXPECT_EQ(around, std::vector<std::string>{"chosen"});
    size_t written = 0;
    for (const auto& entry : std::filesystem::directory_iterator(chosen)) {
        EXPECT_TRUE(entry.is_regular_file()) << entry.path();
        ++written;
    }
    // Three codes with a picture and a data file each make six. A smaller number would mean that
    // two codes were reduced to the same name or that a save failed.
    EXPECT_EQ(written, 6u);
}

TEST_F(ChartWindows, PrintingPlacesThePictureInItsRectangleOrAbortsWithAMessage)
{
    TChartFrame* frame = OpenLoaded("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    const TToolFolder folder;

    // A page at 300 dots per inch, white before the print.
    QImage page(2600, 3000, QImage::Format_RGB32);
    // 300 dots per inch divided by 0.0254 metres is about 11811 dots per metre, the unit QImage
    // expects. The print rectangle below is computed for the same 300 dots.
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    page.fill(Qt::white);
    const std::string pdf = folder.In("chart.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    // The script returns whatever this pointer holds at the moment of printing, so the three cases
    // (image, PDF printer and none) share one set of answers.
    QPaintDevice* device = &page;
    std::vector<QString> messages;
    qm::gui::ScopedDialogAnswers answers({.messageBox =
                                              [&messages](const qm::gui::MessageBoxRequest& request) {
                                                  messages.push_back(request.text);
                                                  return qm::gui::mrOk;
                                              },
                                          .print =
                                              [&device](qm::gui::PrintRequest& request) {
                                                  request.device = device;
                                                  return true;
                                              }});
    frame->Commands().Item("pmnPrint")->trigger();
    const int pictureHeight = frame->ChartWidget()->Picture().height();
    const TChartPrintRect area = ChartPrintRect(300, 300, pictureHeight);
    EXPECT_EQ(area.left, 74);
    EXPECT_EQ(area.top, 959);
    // The rectangle must end on the page, as the pixel checks read two pixels beyond its lower
    // edge.
    ASSERT_LT(area.bottom, page.height());
    // The chart's black background inside, the white page around it.
    EXPECT_EQ(page.pixel((area.left + area.right) / 2, area.top + 2), qRgb(0, 0, 0));
    EXPECT_EQ(page.pixel(area.left - 2, area.top + 2), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(area.left + 2, area.top - 2), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(area.right + 2, area.bottom - 2), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(area.left + 2, area.bottom + 2), qRgb(255, 255, 255));
    EXPECT_TRUE(messages.empty());

    // A PDF printer writes the page to its file.
    device = &printer;
    frame->Commands().Item("pmnPrint")->trigger();
    std::ifstream file(pdf, std::ios::binary);
    char magic[4] = {};
    file.read(magic, 4);
    EXPECT_EQ(std::string(magic, 4), "%PDF");

    // A job that cannot begin is aborted with the message.
    device = nullptr;
    frame->Commands().Item("pmnPrint")->trigger();
    EXPECT_EQ(messages, (std::vector<QString>{QStringLiteral("Print Abort!")}));
}

TEST_F(ChartWindows, WindowOnesMenuRunsTheSamplePluginAndRefusesOneOthersCanChange)
{
    TChartFrame* frame = OpenLoaded("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    TNewVQChart& chart = *frame->Chart();
    const TToolFolder folder;
    const std::string open = folder.In("open");
    std::filesystem::create_directories(open);
    std::filesystem::copy_file(kSamplePlugin, open + "/libind.so");
    // The folder is opened to everybody on purpose. The library itself is the same one that is
    // accepted later from its own place, so the folder's rights are the difference between the two
    // attempts.
    std::filesystem::permissions(open, std::filesystem::perms::all);

    std::string library;
    std::vector<QString> messages;
    qm::gui::ScopedDialogAnswers answers({.messageBox =
                                              [&messages](const qm::gui::MessageBoxRequest& request) {
                                                  messages.push_back(request.text);
                                                  return qm::gui::mrOk;
                                              },
                                          .file =
                                              [&library](qm::gui::FileRequest& request) {
                                                  request.fileName = QString::fromStdString(library);
                                                  return true;
                                              },
                                          .modalForm =
                                              [](qm::gui::Form& form) {
                                                  // Answers the dialog in one go: the file is chosen
                                                  // through the scripted file request, and OK then
                                                  // tries to load it.
                                                  auto& dialog = dynamic_cast<TNewVQChartUserDefine&>(form);
                                                  dialog.btnChooseDll->click();
                                                  dialog.btnOK->click();
                                                  return dialog.ModalResult();
                                              }});
    // A library in a folder everyone may write is not loaded: the chart goes on.
    library = open + "/libind.so";
    frame->Commands().Item("pmnAddUserDefine")->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The plug-in library was not loaded: ")))
        << messages[0].toStdString();
    EXPECT_FALSE(chart.HasUserDll());
    // The value -1 says that no chart was added, so the refusal happened before anything was
    // drawn.
    EXPECT_EQ(chart.GetLastAddedChart(), -1);

    library = kSamplePlugin;
    frame->Commands().Item("pmnAddUserDefine")->trigger();
    // Still the one message from the refused attempt, so the second load went through without
    // complaint.
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_TRUE(chart.HasUserDll());
    EXPECT_NE(chart.GetLastAddedChart(), -1);
    EXPECT_EQ(chart.DllOutputCount, 3);
}

// The chart window draws its own title bar: the window's caption and its
// caption buttons, with the window's own buttons; the frame shows no caption
// but while the window is minimised. A drag on the bar moves the window and
// its maximise button maximises and restores it.
TEST_F(ChartWindows, TheWindowsOwnTitleBarCarriesItsCaptionAndCaptionButtons)
{
    TChartFrame* frame = OpenLoaded("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    auto& form = frame->Window();
    TChartTitleBar& bar = *frame->TitleBar();
    EXPECT_TRUE(frame->TitleBarVisible());
    EXPECT_FALSE(form.CaptionBarVisible()) << "the frame's caption would stand twice";
    // The bar shows the window's own caption text. It is compared again after locking, which
    // changes the title, and so proves that later changes are passed on.
    EXPECT_EQ(bar.Caption(), form.Caption());
    EXPECT_EQ(bar.Caption().toStdString(), "<1 Min Chart-HSIZ6 Index Future Dec> - VQChart Analysis");
    frame->Commands().Item("mnuLockProduct")->trigger();
    EXPECT_EQ(bar.Caption(), form.Caption()) << "the caption follows the window's";
    frame->Commands().Item("mnuLockProduct")->trigger();
    for (const char* name : {"btnHelp", "btnInputProduct", "btnDefaultChart", "btnChangeVolume",
                             "btnDefaultColor", "btnAnModePrice", "btnAnMode"})
        EXPECT_TRUE(bar.isAncestorOf(frame->Commands().Button(name))) << name;

    // Dragged by its title bar the window follows the pointer.
    const QPoint from = form.Frame()->pos();
    const QPoint grip = bar.rect().center();
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, grip);
    // The move is built by hand with the left button held and with local and global positions. The
    // window must shift by the same 40 and 25 pixels as the pointer.
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(40, 25)),
                     QPointF(bar.mapToGlobal(grip + QPoint(40, 25))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&bar, &move);
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, grip + QPoint(40, 25));
    EXPECT_EQ(form.Frame()->pos(), from + QPoint(40, 25));

    bar.MaximiseButton()->click();
    EXPECT_EQ(form.WindowState(), qm::gui::wsMaximized);
    bar.MaximiseButton()->click();
    EXPECT_EQ(form.WindowState(), qm::gui::wsNormal);

    // Minimised, the frame's caption is what is left to click.
    form.SetWindowState(qm::gui::wsMinimized);
    // The change of caption follows the window state through the event loop, so it is awaited in
    // both directions.
    ASSERT_TRUE(PollEvents([&form] { return form.CaptionBarVisible(); }));
    form.SetWindowState(qm::gui::wsNormal);
    ASSERT_TRUE(PollEvents([&form] { return !form.CaptionBarVisible(); }));
    EXPECT_TRUE(frame->TitleBarVisible());
}

TEST_F(ChartWindows, TheBarSwitchesShowAndHideTheirBarsWithTheirTicks)
{
    for (const char* opener : {"mnuPriceChartPro", "mnuPriceChartPro2"}) {
        // The first name has 16 characters, so index 16 is its closing zero and selects window 1;
        // in the second name it is the digit 2 and selects window 2.
        TChartFrame* frame = OpenFromMenu(opener, opener[16] ? "TfrmNewVQChart2" : "TfrmNewVQChart");
        ASSERT_TRUE(frame) << opener;
        Enter(*frame, "HSIZ6");
        ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame); })) << opener;
        auto& form = frame->Window();
        auto* pages = frame->findChild<QTabWidget*>(QStringLiteral("PageControl"));
        auto* status = frame->findChild<QStatusBar*>(QStringLiteral("StatusBar1"));
        const TNewVQChartGraph& graph = *frame->Chart()->Graph;
        // Names a command and how to tell whether its bar or style is on. The last two reach the
        // same state in different ways, by the menu item and by the colour toggle.
        struct Switch {
            const char* item;
            std::function<bool()> state;
        };
        const Switch switches[] = {
            {"pmnStatusBar", [&] { return status->isVisibleTo(frame); }},
            {"pmnTitleBar", [&] { return frame->TitleBarVisible(); }},
            {"pmnTabVisible", [&] { return pages->tabBar()->isVisibleTo(pages); }},
            {"pmnHollowBar", [&] { return frame->HollowBarVisible() && graph.GetHollowBar() == -1; }},
            {"btnDefaultColor", [&] { return frame->HollowBarVisible() && graph.GetHollowBar() == -1; }},
        };
        for (const Switch& s : switches)
            for (int click = 0; click < 2; ++click) {
                const bool before = s.state();
                const int client = form.ClientWidth();
                // The colour button has no tick of its own. Its name is the one that starts with
                // b, and the hollow-bar item stands for it.
                const char* tick = s.item[0] == 'b' ? "pmnHollowBar" : s.item;
                EXPECT_EQ(IsTicked(*frame, tick), before) << opener << " " << s.item;
                if (QAction* item = frame->Commands().Item(s.item))
                    item->trigger();
                else
                    frame->btnDefaultColorButtonClick();
                ChartSettle();
                EXPECT_NE(s.state(), before) << opener << " " << s.item;
                EXPECT_EQ(IsTicked(*frame, tick), s.state()) << opener << " " << s.item;
                // The caption bar back widens the window by 13 pixels.
                if (std::string_view(s.item) == "pmnTitleBar") {
                    // The width is compared with the client width before the click: 13 more when
                    // the title bar returns, unchanged when it goes.
                    EXPECT_EQ(form.Width(), client + (s.state() ? 13 : 0)) << opener;
                }
            }
    }
}

TEST_F(ChartWindows, RefreshReloadsOnceTheCrossHairBarPassedItsMarkAndAfterAProductChange)
{
    TChartFrame* frame = OpenLoaded("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    TNewVQChart& chart = *frame->Chart();
    // Whether a refresh reloaded, and the last bar it found.
    const auto refresh = [&] {
        const int32_t last = chart.Graph->BarCount() - 1;
        frame->Commands().Item("mnuRefresh")->trigger();
        const bool reloading = chart.LoadState != ChartLoadState::Idle;
        EXPECT_TRUE(PollEvents([frame] { return Loaded(*frame); }));
        return std::pair{reloading, last};
    };
    const auto [first, firstBar] = refresh();
    EXPECT_TRUE(first);
    const auto [second, secondBar] = refresh();
    // A bar may begin between the two refreshes, so the expectation is worked out from the bar
    // numbers and not fixed to false.
    EXPECT_EQ(second, secondBar > firstBar) << "a reload only once a new bar came";

    // After another product and back, the chart reloads though its last
    // bar is not past the other product's.
    for (const char* code : {"0005.HK", "HSIZ6"}) {
        Enter(*frame, code);
        ASSERT_TRUE(PollEvents([frame, &chart, code] { return Loaded(*frame) && chart.ProdCode == code; }));
        // The mark of the last refresh has to be dropped with the product; comparing bar numbers
        // of two products would otherwise suppress the reload.
        EXPECT_TRUE(refresh().first) << code;
    }
}

TEST_F(ChartWindows, WindowsTwoAndThreeSwitchTheWhiteAndBlackStylesWithTheirMarks)
{
    TChartFrame* plain = OpenFromMenu("mnuPriceChartPro2", "TfrmNewVQChart2");
    TChartFrame* trading = ChartFrameOf(qm::wm::OpenWindow("TfrmNewVQChart3"));
    for (TChartFrame* frame : {plain, trading}) {
        ASSERT_TRUE(frame);
        Enter(*frame, "HSIZ6");
        ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame); }));
        const TNewVQChartGraph& graph = *frame->Chart()->Graph;
        const int kind = int(frame->Commands().Kind());
        // White goes with filled bars and black with hollow ones. Both windows run the same two
        // steps, ending in black.
        struct Step {
            const char* item;
            int32_t background;
            bool hollow;
        };
        for (const Step& step : {Step{"pmnWhiteStyle", 0xFFFFFF, false}, Step{"pmnBlackStyle", 0, true}}) {
            frame->Commands().Item(step.item)->trigger();
            EXPECT_EQ(graph.GetBackgroundColor(), step.background) << kind << " " << step.item;
            EXPECT_EQ(graph.GetHollowBar(), step.hollow ? -1 : 1) << kind << " " << step.item;
            EXPECT_EQ(IsTicked(*frame, "pmnHollowBar"), step.hollow) << kind << " " << step.item;
            // Goes over the whole group of colour styles, so the tick of the former style has to
            // be gone and not merely the new one set.
            for (std::string_view style : ColourStyleItems())
                EXPECT_EQ(IsTicked(*frame, style), style == step.item) << kind << " " << style;
        }
    }
}

TEST_F(ChartWindows, TheAutoSaveButtonAsksWithItsRightAndChangesNothing)
{
    TChartFrame* frame = OpenLoaded("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    const TUserRights rightsBefore = UserRights;
    std::vector<QString> asked;
    qm::gui::ScopedDialogAnswers answers({.modalForm = [&asked](qm::gui::Form& form) {
        auto& dialog = dynamic_cast<TfrmNewVQChartSetting&>(form);
        asked.push_back(dialog.Caption());
        // The dialog confirms with the box ticked. The chart's flag and the button must stay off
        // nevertheless, which is the behaviour this test records.
        dialog.chkAutoSave->setChecked(true);
        dialog.btnConfirm->click();
        return dialog.ModalResult();
    }});
    // Without the right the button opens no dialog, so the list stays empty in the first round and
    // holds one entry after the second.
    for (bool right : {false, true}) {
        UserRights.Set(146, right);
        frame->Commands().Button("btnAutoSaveData")->click();
        EXPECT_EQ(asked.size(), right ? 1u : 0u);
        EXPECT_FALSE(frame->Chart()->AutoSaveData);
        EXPECT_FALSE(frame->Commands().Button("btnAutoSaveData")->isChecked());
    }
    EXPECT_EQ(asked, (std::vector<QString>{QStringLiteral("Auto Save Chart Data")}));
    UserRights = rightsBefore;
}

TEST_F(ChartWindows, EachDrawingToolSetsItsModeWithExactlyItsButtonDownAndItsItemTicked)
{
    TChartFrame* frame = OpenLoaded("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    TChartCommandSet& commands = frame->Commands();
    const TNewVQChartGraph& graph = *frame->Chart()->Graph;
    // Describes a tool by the command that chooses it and by the marks expected afterwards. Null
    // stands for a tool without a button or without a tick.
    struct Tool {
        const char* control; // the menu twin, or the button
        int32_t mode;
        const char* down;   // the one button down, or none
        const char* ticked; // the one tool item ticked, or none
    };
    const Tool tools[] = {
        {"pmnToolLine2", kDrawSegment, "btnLine", "pmnToolLine2"},
        {"pmnHorLine1", kDrawHorLine, "btnHorLine", "pmnHorLine1"},
        {"pmnRect1", kDrawRectangle, "btnRect", "pmnRect1"},
        {"pmnEllicpse1", kDrawEllipse, "btnEllipse", "pmnEllicpse1"},
        {"pmnFibonacci1", kDrawFibonacci, "btnFibonacci", "pmnFibonacci1"},
        {"pmnGannFan1", kDrawGannFan, "btnGannFan", "pmnGannFan1"},
        {"pmnInfiniteLine1", kDrawBeeline, "btnInfiniteLine", "pmnInfiniteLine1"},
        {"pmnTimeDivider1", kDrawFibTime, "btnFibTime", "pmnTimeDivider1"},
        {"pmnMeasure1", kDrawMeasure, "btnMeasure", nullptr},
        {"pmnChoose1", kDrawSelect, "btnSelect", nullptr},
        {"btnAddRemark", kDrawRemark, nullptr, nullptr},
    };
    for (const Tool& t : tools) {
        if (QAction* item = commands.Item(t.control))
            item->trigger();
        else
            commands.Button(t.control)->click();
        EXPECT_EQ(graph.DrawMode, t.mode) << t.control;
        // Choosing a tool ends the cross-hair, since both would claim the mouse on the chart.
        EXPECT_FALSE(graph.CrossHair()) << t.control;
        for (std::string_view button : DrawToolButtons()) {
            // A tool button may be absent from a window, so a null result is passed over. The
            // others must be up, except the one named for the tool.
            if (QAbstractButton* b = commands.Button(button)) {
                EXPECT_EQ(b->isChecked(), t.down && button == t.down) << t.control << ": " << button;
            }
        }
        for (std::string_view item : DrawToolItems())
            EXPECT_EQ(IsTicked(*frame, item), t.ticked && item == t.ticked) << t.control << ": " << item;
    }
}

// The other-settings dialog: the custom period and the last-price line's
// property in windows 1 and 3; window 2 opens neither.
TEST_F(ChartWindows, TheOtherSettingsDialogOpensForTheCustomPeriodAndLinePropertyButNotInWindowTwo)
{
    int shown = 0;
    qm::gui::ScopedDialogAnswers answers({.modalForm = [&shown](qm::gui::Form& form) {
        EXPECT_TRUE(dynamic_cast<TfrmVQChartOtherSetting*>(&form));
        ++shown;
        return int(qm::gui::mrCancel);
    }});
    // Three dialogs for window 1 come from the custom period, the direct call of the property
    // handler and the property item; window 2 answers the same three with none.
    const struct {
        const char* item;
        const char* windowClass;
        int dialogs;
    } cases[] = {
        {"mnuPriceChartPro", "TfrmNewVQChart", 3},
        {"mnuPriceChartPro2", "TfrmNewVQChart2", 0},
    };
    for (const auto& c : cases) {
        TChartFrame* frame = OpenLoaded(c.item, c.windowClass);
        ASSERT_TRUE(frame) << c.windowClass;
        shown = 0;
        frame->Commands().Item("Customize1")->trigger();
        // Shown first, so the line exists and the missing dialog in window 2 is due to the window
        // and not to a hidden line.
        frame->Chart()->ShowTickLine(true);
        (void)frame->pmnPropertyClick();
        frame->Commands().Item("Property2")->trigger();
        EXPECT_EQ(shown, c.dialogs) << c.windowClass;
    }
}

// The engine's dialogs exist once the program is installed, and one of each
// serves whichever window asked last.
TEST_F(ChartWindows, TheEngineDialogsAreMadeAtInstallAndServeTheWindowThatAskedLast)
{
    const auto made = [] { return frmMain->findChildren<qm::gui::Form*>(); };
    // Taken before a chart window is opened, so a dialog found in this list was made when the
    // program was installed.
    const QList<qm::gui::Form*> before = made();

    std::vector<qm::gui::Form*> asked;
    qm::gui::ScopedDialogAnswers answers({.modalForm = [&asked](qm::gui::Form& form) {
        asked.push_back(&form);
        return int(qm::gui::mrCancel);
    }});
    TChartFrame* first = OpenLoaded("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(first);
    TChartFrame* second = OpenLoaded("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(second);
    ASSERT_NE(first, second);
    for (TChartFrame* frame : {first, second}) {
        // Four items open a waiting dialog, which the script records and cancels. The pattern
        // finder is shown without waiting, so it does not go through the script and is triggered
        // apart.
        for (const char* item : {"pmnAddUserDefine", "pmnAddFileData", "Customize1", "pmnCombination1"})
            frame->Commands().Item(item)->trigger();
        frame->Commands().Item("pmnCnlsFinder")->trigger();
    }
    ASSERT_EQ(asked.size(), 8u);
    // The first window's four dialogs stand at 0 to 3 and the second window's at 4 to 7, in the
    // same sequence, so i and i + 4 are the same kind.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(before.contains(asked[i])) << "dialog " << i << " was made before it was asked for";
        EXPECT_EQ(asked[i], asked[i + 4]) << "dialog " << i << " is one for both windows";
    }
    EXPECT_TRUE(dynamic_cast<TNewVQChartUserDefine*>(asked[0]));
    EXPECT_TRUE(dynamic_cast<TFileDataBox*>(asked[1]));
    EXPECT_TRUE(dynamic_cast<TfrmVQChartOtherSetting*>(asked[2]));
    EXPECT_TRUE(dynamic_cast<TfrmCombinationShape*>(asked[3]));
    // The pattern finder, shown without waiting, serves the second window.
    const QList<TfrmChartCnls*> finders = frmMain->findChildren<TfrmChartCnls*>();
    const auto serving = std::find_if(finders.begin(), finders.end(),
                                      [](const TfrmChartCnls* cnls) { return cnls->isVisible(); });
    ASSERT_NE(serving, finders.end());
    // Although the first window asked for the finder too, the visible one now works on the second
    // window's chart.
    EXPECT_EQ((*serving)->Window(), second->ChartWidget());
    EXPECT_TRUE(before.contains(*serving));
    // The number of forms is unchanged, so neither window made dialogs of its own.
    EXPECT_EQ(made().size(), before.size());
    (*serving)->close();
}

// "Recover Def Canvas" asks, then shows the window's bars and the default
// charts without drawings at the default period of the user's rights.
TEST_F(ChartWindows, TheDefaultCanvasAsksThenShowsTheBarsAndTheDefaultChartsAtTheRightsPeriod)
{
    TChartFrame* frame = OpenLoaded("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    TNewVQChart& chart = *frame->Chart();
    TChartCommandSet& commands = frame->Commands();
    auto& form = frame->Window();
    auto* status = frame->findChild<QStatusBar*>(QStringLiteral("StatusBar1"));
    std::vector<std::string> asked;
    // Records the questions together with their captions and returns the value of answer, which
    // the test changes between No and Yes.
    qm::test::RecordingIo io(asked, qm::test::RecordingIo::kQuestions, qm::test::RecordingIo::Caption::Kept);
    qm::SeamToken recording = qm::CommonioHost.Install(io);
    const TUserRights rightsBefore = UserRights;
    const struct {
        bool derivatives;
        int32_t interval;
    } cases[] = {{false, 3600}, {true, 60}};
    for (const auto& c : cases) {
        UserRights.Set(static_cast<int>(Right::Derivatives), c.derivatives);
        // Puts the canvas out of its default state in four ways before asking: status bar and
        // title bar off, a sub-window removed and a line drawn. The reset has to undo them all.
        commands.Item("pmnStatusBar")->trigger();
        commands.Item("pmnTitleBar")->trigger();
        chart.RemoveSubwin(2);
        double close = 0;
        ASSERT_EQ(chart.Graph->GetLastClose(&close), 0);
        ASSERT_GE(chart.Graph->AddLine(0, close, 0xFF, 1, 0, 1, kDrawHorLine), 0);
        // With No the two sub-windows remain and the status bar stays hidden, so the question
        // comes before anything is changed.
        io.answer = kIdNo;
        commands.Item("pmnDefChartCanvas")->trigger();
        EXPECT_EQ(chart.GetSubwinCount(), 2) << "No changes nothing";
        EXPECT_FALSE(status->isVisibleTo(frame));

        io.answer = kIdYes;
        const int client = form.ClientWidth();
        commands.Button("btnDefaultChart")->click();
        // The default period follows the user's rights: 3600 seconds without the derivatives right
        // and 60 with it.
        ASSERT_TRUE(PollEvents([&] { return Loaded(*frame) && chart.Interval == c.interval; }))
            << c.interval << ": " << chart.Interval << " " << int(chart.LoadState) << " "
            << chart.Graph->BarCount();
        EXPECT_EQ(frame->LastBarPeriod(), c.interval);
        EXPECT_EQ(chart.GetSubwinCount(), 3);
        EXPECT_TRUE(chart.Graph->Lines(0).empty());
        EXPECT_TRUE(status->isVisibleTo(frame));
        EXPECT_TRUE(frame->TitleBarVisible());
        // Compared with the client width measured while the title bar was off: the reset brings
        // the bar back and the window becomes 10 pixels wider.
        EXPECT_EQ(form.Width(), client + 10);
        for (const char* item :
             {"pmnStatusBar", "pmnTitleBar", "pmnToolBar", "pmnTabVisible", "pmnHollowBar"})
            EXPECT_TRUE(IsTicked(*frame, item)) << item;
    }
    // Two rounds with one No and one Yes in each.
    EXPECT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0], std::string("Quelmont: ") + GetLangText(txt::ChartCanvasChangeQuestion));
    UserRights = rightsBefore;
}

// "Save User-Def Canvas" keeps the bars and charts of this window; the next
// fresh window starts from them.
TEST_F(ChartWindows, TheSavedUserCanvasIsWhereTheNextWindowStarts)
{
    TChartFrame* first = OpenLoaded("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(first);
    // Changes the window in two ways that can be recognised later, one in the chart and one in the
    // bars, before saving it as the user's canvas.
    first->Chart()->RemoveSubwin(2);
    first->Commands().Item("pmnStatusBar")->trigger();
    first->Commands().Item("mnuSaveUserDefCanvas")->trigger();

    TChartFrame* second = OpenLoaded("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(second);
    ASSERT_NE(first, second);
    // The second window was opened from the menu and given a product, nothing more; two
    // sub-windows and a hidden status bar are therefore the saved canvas. The title bar, which was
    // not changed, stays ticked.
    EXPECT_EQ(second->Chart()->GetSubwinCount(), 2);
    EXPECT_FALSE(second->findChild<QStatusBar*>(QStringLiteral("StatusBar1"))->isVisibleTo(second));
    EXPECT_FALSE(IsTicked(*second, "pmnStatusBar"));
    EXPECT_TRUE(IsTicked(*second, "pmnTitleBar"));

    TRegIniPtr ini = OpenUserIni();
    ASSERT_TRUE(ini);
    // Removes the saved canvas from the user's settings, as chart windows opened by later tests
    // would start from it as well.
    ini->EraseSection("DesktopDEFNEWCHARTFORM\\Form_USER");
    ini->EraseSection("DesktopDEFNEWCHARTFORM\\Form_USER\\Chart");
    EXPECT_TRUE(CloseIni(std::move(ini)));
}

// Window 3's indicator text size items set the chart's size and keep one
// mark.
TEST_F(ChartWindows, TheIndicatorTextSizeItemsSetTheSizeWithOneMark)
{
    TChartFrame* frame = ChartFrameOf(qm::wm::OpenWindow("TfrmNewVQChart3"));
    ASSERT_TRUE(frame);
    Enter(*frame, "HSIZ6");
    ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame); }));
    // Pairs an item with the size code the chart must hold. Going through the three in turn also
    // checks that the former mark is cleared.
    const std::pair<const char*, int32_t> sizes[] = {
        {"pmnIndBig", 3}, {"pmnIndMedian", 2}, {"pmnIndSmall", 1}};
    for (const auto& [item, size] : sizes) {
        frame->Commands().Item(item)->trigger();
        EXPECT_EQ(frame->Chart()->Graph->ChartIndTextSizeType, size) << item;
        for (const auto& [other, otherSize] : sizes)
            EXPECT_EQ(IsTicked(*frame, other), other == item) << item << " " << other;
    }
}

// The tick chart keeps the window it replaces in the user's settings; a
// period chosen on the tick chart brings that chart layout back.
TEST_F(ChartWindows, TheTickChartKeepsTheLayoutItReplacesForThePeriodChosenNext)
{
    // Used before and after the test: a layout left in the user's settings would be taken for the
    // one saved here, and this one must not reach other tests.
    const auto eraseKept = [] {
        TRegIniPtr ini = OpenUserIni();
        ASSERT_TRUE(ini);
        for (const char* section :
             {"DesktopNonTickerChart\\Form_USER", "DesktopNonTickerChart\\Form_USER\\Chart",
              "DesktopNonTickerChart\\Form_USER\\Prodcode"})
            ini->EraseSection(section);
        EXPECT_TRUE(CloseIni(std::move(ini)));
    };
    eraseKept();
    TChartFrame* frame = OpenLoaded("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    TNewVQChart& chart = *frame->Chart();
    // The higher index goes first, because removing sub-window 1 would renumber the one behind it.
    chart.RemoveSubwin(2);
    chart.RemoveSubwin(1);
    const int32_t layout = chart.GetSubwinCount();
    frame->Commands().Item("mnuTickerChart")->trigger();
    ASSERT_TRUE(PollEvents([frame, &chart] { return Loaded(*frame) && chart.Interval == 1; }));
    // The tick chart has its own set of sub-windows, so the count differs from the reduced layout.
    // Otherwise the return to that layout could not be seen.
    EXPECT_NE(chart.GetSubwinCount(), layout);
    {
        TRegIniPtr ini = OpenUserIni();
        ASSERT_TRUE(ini);
        // The layout is kept below Form_USER. The second check makes sure that nothing was written
        // one level higher.
        EXPECT_TRUE(ini->SectionExists("DesktopNonTickerChart\\Form_USER\\Chart"));
        EXPECT_FALSE(ini->SectionExists("DesktopNonTickerChart\\Chart"));
        EXPECT_TRUE(CloseIni(std::move(ini)));
    }
    frame->Commands().Item("MenuItem6")->trigger();
    ASSERT_TRUE(PollEvents([frame, &chart] { return Loaded(*frame) && chart.Interval == 3600; }));
    // The single sub-window left by the two removals is back, and at the new period of 3600
    // seconds.
    EXPECT_EQ(chart.GetSubwinCount(), layout);
    eraseKept();
}

// Window 3 of the single window: no caption bar but its title over the
// chart, the desktop below the toolbar at every resize, and no quote panel
// beside the catalogue in a narrow desktop.
TEST_F(ChartWindows, WindowThreeFillsTheSingleDesktopAndLeavesANarrowOneToTheCatalogue)
{
    // Holds the login mode and the two sizes of the main window and puts them back when the test
    // ends, also after a failed assertion.
    struct Kept {
        bool single = LoginSettings.singleMode;
        int32_t width = MainClientWidth, height = MainClientHeight;
        ~Kept()
        {
            LoginSettings.singleMode = single;
            MainClientWidth = width;
            MainClientHeight = height;
        }
    } kept;
    LoginSettings.singleMode = true;
    MainClientWidth = 1400;
    MainClientHeight = 800;
    auto* window = qobject_cast<TfrmNewVQChart3*>(qm::wm::OpenWindow("TfrmNewVQChart3"));
    ASSERT_TRUE(window);
    ChartSettle();
    TChartFrame& frame = window->Frame();
    EXPECT_FALSE(window->CaptionBarVisible());
    EXPECT_FALSE(frame.TitleBarVisible());
    EXPECT_FALSE(IsTicked(frame, "pmnTitleBar"));
    EXPECT_FALSE(frame.findChild<QLabel*>(QStringLiteral("pnlTitle"))->isHidden());
    // The window is 10 pixels narrower than the desktop's 1400, and its top at 65 leaves room for
    // the tool bar; 800 less 74 gives the height of 726.
    EXPECT_EQ(QRect(window->Left(), window->Top(), window->Width(), window->Height()),
              QRect(1, 65, 1390, 726));

    // The last case lies just above the limit: 1131 less 10 is 1121, and the catalogue leaves the
    // quotes their place from 1120 on. With the chart in front even a desktop of 1100 keeps them.
    const struct {
        int32_t width;
        bool category;
        bool quotePanel;
    } cases[] = {{1400, true, true}, {1100, true, false}, {1100, false, true}, {1131, true, true}};
    const auto* infoBox = frame.QuotePanel()->pnlInfoBox;
    for (const auto& c : cases) {
        frame.ShowCategoryPanel(c.category);
        MainClientWidth = c.width;
        // Stands for a resize of the main window. The new size has to reach the open chart window
        // and its quote panel.
        SetSingleWinSize(MainClientWidth, MainClientHeight);
        EXPECT_EQ(window->Width(), c.width - 10);
        EXPECT_EQ(infoBox->isVisibleTo(frame.QuotePanel()), c.quotePanel) << c.width << " " << c.category;
    }
}

// The hidden "T" title button shows the time-index strip with its splitter
// at half the window's width in place of the quote panel, then takes it away.
TEST_F(ChartWindows, TheHiddenTimeIndexButtonShowsTheStripInPlaceOfTheQuotePanel)
{
    TChartFrame* frame = OpenLoaded("mnuPriceChartPro", "TfrmNewVQChart");
    ASSERT_TRUE(frame);
    const auto& form = frame->Window();
    auto* strip = frame->findChild<QWidget*>(QStringLiteral("pnlTimeIndex"));
    auto* splitter = frame->findChild<QWidget*>(QStringLiteral("Splitter1"));
    QAbstractButton* button = frame->Commands().Button("btnTimeIndexChart");
    ASSERT_TRUE(strip && splitter && button);
    // The button is hidden by design, but clicking it from code still runs its handler.
    EXPECT_TRUE(button->isHidden());
    ASSERT_TRUE(frame->InfoPanelShown());
    for (bool shown : {true, false}) {
        button->click();
        EXPECT_EQ(!strip->isHidden(), shown);
        EXPECT_EQ(!splitter->isHidden(), shown);
        if (shown) {
            // The strip receives half of the window's width by integer division, and the quote
            // panel gives way to make room for it.
            EXPECT_EQ(strip->minimumWidth(), form.Width() / 2);
            EXPECT_FALSE(frame->InfoPanelShown());
        }
    }
}

// Window 3's account and order panel, shown by the test switch in place of
// the single-window desktop: the account's figures, and a quick-tab hit buy
// at the best ask that the sim fills.
TEST_F(ChartWindows, TheTradingPanelShowsTheAccountAndItsQuickHitBuyIsFilled)
{
    std::vector<std::string> said;
    qm::test::RecordingIo io(said, qm::test::RecordingIo::kPopups | qm::test::RecordingIo::kBoxes |
                                       qm::test::RecordingIo::kQuestions);
    qm::SeamToken recording = qm::CommonioHost.Install(io);
    const bool keptConfirm = WindowOptions.OrderConfirm;
    WindowOptions.OrderConfirm = false;
    // The test switch takes the place of the single-window desktop. The panel is shown by the
    // frame's next poll and not by setting the option.
    MachineOptions.EnableTestSinicism = true;
    auto* window = qobject_cast<TfrmNewVQChart3*>(qm::wm::OpenWindow("TfrmNewVQChart3"));
    ASSERT_TRUE(window);
    TChartFrame& frame = window->Frame();
    frame.Poll();
    EXPECT_TRUE(window->AccountPanel()->isVisibleTo(window)) << "the switch shows the panel";
    EXPECT_EQ(window->cboSiniAccNo->currentText().toStdString(), qm::CodeText(ClientAcc.AccNo));
    EXPECT_FALSE(window->lblSinicismMktTxt[8]->text().isEmpty()) << "the base currency";
    EXPECT_FALSE(window->lblSinicismMktTxt[1]->text().isEmpty()) << "the buying power";

    window->txtSinicismProdCode1->setText(QStringLiteral("HSIZ6"));
    QTest::keyClick(window->txtSinicismProdCode1, Qt::Key_Return);
    EXPECT_EQ(window->ProdCode(), "HSIZ6");
    // One contract and no ticks away from the best ask, so the order should be filled as soon as
    // the sim receives it.
    window->txtSiniQtySD->setText(QStringLiteral("1"));
    window->txtSiniHitTicks->setText(QStringLiteral("0"));
    // The button's caption changes once the quote of the product is known. The frame is polled
    // inside the wait because that is where the caption is written.
    ASSERT_TRUE(TradingPoll([&] {
        frame.Poll();
        return window->btnSiniHitBuy->text().startsWith(QStringLiteral("Hit BUY "));
    })) << window->btnSiniHitBuy->text().toStdString();
    const auto boughtHsiz6 = [] {
        size_t count = 0;
        // Counts the trade log's buys of HSIZ6. The count before the click is compared with the
        // one after, since the login's own buy is already in the log.
        for (int32_t i = 0; TradeLogList && i < TradeLogList->Count(); ++i) {
            const TAccOrder& order = TradeLogList->At(i)->Order;
            count +=
                std::strncmp(order.ProdCode, "HSIZ6", sizeof order.ProdCode) == 0 && order.BuySell == 'B';
        }
        return count;
    };
    const size_t before = boughtHsiz6();
    window->btnSiniHitBuy->click();
    EXPECT_TRUE(TradingPoll([&] { return boughtHsiz6() > before; }))
        << "the sim filled no hit buy: " << ::testing::PrintToString(said);

    // Both settings are shared by the program and are set back before the window is closed.
    MachineOptions.EnableTestSinicism = false;
    WindowOptions.OrderConfirm = keptConfirm;
    window->close();
}

// The Custom page's ten lists: products inserted through the program's
// fan-out (which turns the page), renamed, reordered by a drop and cleared
// only on Yes; the lists go to "Default" when the window closes, and the next
// chart window of another class starts from them.
TEST_F(ChartWindows, CustomListsAreEditedOnTheirTabsAndTheNextWindowStartsFromTheLastClosed)
{
    TChartFrame* plain = OpenFromMenu("mnuPriceChartPro2", "TfrmNewVQChart2");
    ASSERT_TRUE(plain);
    TChartCategoryPanel& panel = *plain->Category();
    ASSERT_FALSE(panel.CustomPage());
    // Sent through the program's fan-out and not to the panel itself, which also turns the page
    // from the catalogue to the custom lists.
    InsertProductIntoPriceLists("HSIZ6", "0005.HK");
    ASSERT_TRUE(panel.CustomPage());
    InsertProductIntoPriceLists("HSIH7", nullptr);
    plain->ShowCategoryPanel(true);
    ASSERT_EQ(panel.PriceTabs()->count(), 10);
    EXPECT_EQ(panel.PriceTabs()->tabText(9), QStringLiteral("10"));
    // Reads the first list's products from the stored lists. Comparing them with the table's codes
    // shows that the store and the display agree.
    const auto listed = [&panel] { return panel.CustomLists().Lists()[0].Products; };
    EXPECT_EQ(listed(), (std::vector<std::string>{"HSIZ6", "0005.HK", "HSIH7"}));
    EXPECT_EQ(panel.Table().Codes(), listed());

    // Answers for two clears in their sequence: the first, in this window, gets No and the second,
    // in the next window, gets Yes. The script takes them off the front.
    std::vector<int> boxAnswers{qm::gui::mrNo, qm::gui::mrYes};
    qm::gui::DialogAnswers answers;
    answers.input = [](qm::gui::InputRequest& request) {
        EXPECT_EQ(request.caption.toStdString(), "Rename Price List");
        EXPECT_EQ(request.value.toStdString(), "1");
        request.value = QStringLiteral("Futures");
        return true;
    };
    answers.messageBox = [&boxAnswers](const qm::gui::MessageBoxRequest& request) {
        EXPECT_EQ(request.text.toStdString(), "Are you really want to clear price list?");
        const int answer = boxAnswers.front();
        boxAnswers.erase(boxAnswers.begin());
        return answer;
    };
    qm::gui::ScopedDialogAnswers scripted(answers);
    // Two presses on the tabs at once rename the list; the second arrives
    // as a double click, as the window system delivers it.
    // The first press also turns to the list.
    QTabBar& tabs = *panel.PriceTabs();
    // Another tab is chosen first, so the first press has a list to turn to before the second
    // press renames it.
    tabs.setCurrentIndex(1);
    const QPoint onTab = tabs.tabRect(0).center();
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, onTab);
    ChartSettle();
    QMouseEvent second(QEvent::MouseButtonDblClick, onTab, tabs.mapToGlobal(onTab), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&tabs, &second);
    ChartSettle();
    EXPECT_EQ(tabs.tabText(0), QStringLiteral("Futures"));
    EXPECT_EQ(panel.CustomLists().Lists()[0].Name, "Futures");

    // The first row dropped below the last one moves to the end.
    panel.PriceGrid()->SetRow(1);
    // Row -1 stands for the space below the last row. The dragged HSIZ6 leaves the front, and the
    // other two move up.
    EXPECT_TRUE(panel.CustomLists().DropOnRow(-1));
    EXPECT_EQ(listed(), (std::vector<std::string>{"0005.HK", "HSIH7", "HSIZ6"}));
    EXPECT_EQ(panel.Table().Codes(), listed());
    EXPECT_FALSE(panel.CustomLists().DropOnRow(0)); // the fixed row refuses it

    // Another tab shows its own (empty) list; back on the first, a clear
    // answered No keeps the products.
    tabs.setCurrentIndex(1);
    // The lists are separate: the second one has no products, and returning to the first shows its
    // three in the new arrangement.
    EXPECT_TRUE(panel.Table().Codes().empty());
    tabs.setCurrentIndex(0);
    EXPECT_EQ(panel.Table().Codes(), listed());
    QAction* clear = panel.PriceMenu()->findChild<QAction*>(QStringLiteral("mnuClearPriceList"));
    ASSERT_TRUE(clear && clear->isVisible());
    clear->trigger();
    EXPECT_EQ(listed().size(), 3u);
    // Closing the window is what saves the lists. The deletion is sent along, so the next window
    // starts after the saving is done.
    static_cast<qm::gui::Form*>(plain->parentWidget())->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    TChartFrame* trading = ChartFrameOf(qm::wm::OpenWindow("TfrmNewVQChart3"));
    ASSERT_TRUE(trading);
    TChartCategoryPanel& next = *trading->Category();
    next.findChild<QTabWidget*>(QStringLiteral("pgcCatagroy"))->setCurrentIndex(1);
    EXPECT_EQ(next.PriceTabs()->tabText(0), QStringLiteral("Futures"));
    EXPECT_EQ(next.Table().Codes(), (std::vector<std::string>{"0005.HK", "HSIH7", "HSIZ6"}));
    // Takes the second scripted answer, Yes, and both the table and the stored list must be empty
    // afterwards.
    next.PriceMenu()->findChild<QAction*>(QStringLiteral("mnuClearPriceList"))->trigger();
    EXPECT_TRUE(next.Table().Codes().empty());
    EXPECT_TRUE(next.CustomLists().Lists()[0].Products.empty());
}

// Chart windows 2 and 3 with their lists, periods, styles and panels saved
// with the desktop come back as they were when the desktop is loaded.
TEST_F(ChartWindows, ChartWindowsTwoAndThreeComeBackFromTheDesktopAsSaved)
{
    struct Setup {
        const char* windowClass;
        const char* period; // a period button
        int32_t interval;
        const char* style;
        int32_t styleValue;
        const char* scale;
        int32_t scaleValue;
        bool quotePanel;
        bool statusBar;
        bool titleBar;
    };
    // The two rows differ in each setting except the quote panel, so a value restored into the
    // wrong window would be noticed.
    const Setup setups[] = {
        {"TfrmNewVQChart2", "sbtnN5Min", 300, "Line1", 5, "ScaleLeft1", 1, false, false, false},
        {"TfrmNewVQChart3", "sbtnN60Min", 3600, "pmnBars", 2, "pmnScaleBoth", 3, false, true, true},
    };
    const auto styleOf = [](TChartFrame& frame) {
        return frame.Chart()->Graph->Graph.subwins[0].charts.items[0].style;
    };
    for (const Setup& s : setups) {
        TChartFrame* frame = ChartFrameOf(qm::wm::OpenWindow(s.windowClass));
        ASSERT_TRUE(frame) << s.windowClass;
        Enter(*frame, "HSIZ6");
        ASSERT_TRUE(PollEvents([frame] { return Loaded(*frame); })) << s.windowClass;
        frame->Commands().Button(s.period)->click();
        // The new period must be loaded before style and scale are changed, because they act on
        // the chart that is on display.
        ASSERT_TRUE(PollEvents([&] { return Loaded(*frame) && frame->Chart()->Interval == s.interval; }))
            << s.windowClass;
        frame->Commands().Item(s.style)->trigger();
        frame->Commands().Item(s.scale)->trigger();
        // Window 3 opens with its quote panel; the desktop keeps it hidden.
        if (frame->InfoPanelShown() != s.quotePanel)
            frame->btnAnModePriceButtonClick();
        ASSERT_EQ(frame->InfoPanelShown(), s.quotePanel) << s.windowClass;
        // Both bars are on in a new window, so the command is given only where the case wants them
        // off.
        if (!s.statusBar)
            frame->Commands().Item("pmnStatusBar")->trigger();
        if (!s.titleBar)
            frame->Commands().Item("pmnTitleBar")->trigger();
        TChartCategoryPanel& panel = *frame->Category();
        panel.findChild<QTabWidget*>(QStringLiteral("pgcCatagroy"))->setCurrentIndex(1);
        panel.PriceTabs()->setCurrentIndex(2);
        (void)panel.Table().AddCustomProduct(s.interval == 300 ? "HSIH7" : "0005.HK");
        qm::gui::ScopedDialogAnswers named({.input = [&s](qm::gui::InputRequest& request) {
            request.value = QString::fromLatin1(s.windowClass);
            return true;
        }});
        panel.PriceMenu()->findChild<QAction*>(QStringLiteral("mnuRenamePriceList"))->trigger();
    }
    // Saves the open windows and loads the desktop again. The loading replaces them, so after the
    // deferred deletion exactly the two restored windows are left.
    SaveAllDesktop(false, false);
    LoadAllDesktop(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(qm::gui::MdiChildCount(), 2);

    for (const Setup& s : setups) {
        TChartFrame* frame = ChartFrameOf(qm::wm::LatestWindow(s.windowClass));
        ASSERT_TRUE(frame) << s.windowClass;
        EXPECT_EQ(frame->ProductBox()->text(), QStringLiteral("HSIZ6")) << s.windowClass;
        EXPECT_FALSE(frame->CategoryShown()) << s.windowClass;
        // The restored chart loads by itself, without product or period being entered, and has to
        // arrive at the saved interval.
        ASSERT_TRUE(PollEvents([&] { return Loaded(*frame) && frame->Chart()->Interval == s.interval; }))
            << s.windowClass << " interval " << frame->Chart()->Interval;
        EXPECT_EQ(styleOf(*frame), s.styleValue) << s.windowClass;
        EXPECT_EQ(frame->Chart()->Graph->GetScalePosition(), s.scaleValue) << s.windowClass;
        EXPECT_TRUE(IsTicked(*frame, s.scale)) << s.windowClass;
        EXPECT_EQ(frame->InfoPanelShown(), s.quotePanel) << s.windowClass;
        EXPECT_EQ(IsTicked(*frame, "pmnStatusBar"), s.statusBar) << s.windowClass;
        EXPECT_EQ(IsTicked(*frame, "pmnTitleBar"), s.titleBar) << s.windowClass;
        EXPECT_EQ(frame->TitleBarVisible(), s.titleBar) << s.windowClass;
        // Index 2 is the third tab, chosen before the save; the remembered tab must name it too,
        // so the window returns to the list last worked on.
        const TChartPriceList& list = frame->Category()->CustomLists().Lists()[2];
        EXPECT_EQ(list.Name, s.windowClass);
        EXPECT_EQ(list.Products, std::vector<std::string>{s.interval == 300 ? "HSIH7" : "0005.HK"});
        EXPECT_EQ(frame->Category()->CustomLists().RememberedTab(), 2) << s.windowClass;
    }

    // The single-window desktop opens its chart window 3 itself: the normal
    // load in single-window mode leaves the chart entries alone.
    SaveAllDesktop(false, true);
    // Reports the single-window mode for the length of the inner block. The token is declared
    // inside it, so the mode ends before the count is taken.
    struct SingleWindowDesktop final : TDesktopModes {
        bool SingleWindowMode() override { return true; }
    } singleWindow;
    {
        const qm::SeamToken singleMode = DesktopModes.Install(singleWindow);
        LoadAllDesktop(false);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The load closes the windows that were open and, in this mode, passes over the chart entries,
    // so nothing is left in the area.
    EXPECT_EQ(qm::gui::MdiChildCount(), 0);
}

// A desktop entry comes back in the order the window's parts rely on: the
// period before the product, the chart's own settings before the bars, the
// chart loading before the panel gives way to it, then the lock, the depth
// and the hints. Each step that shows on a control is noted with what the
// chart held at that moment.
TEST_F(ChartWindows, ADesktopEntryIsAppliedInItsStepsOrder)
{
    TChartFrame* frame = ChartFrameOf(qm::wm::OpenWindow("TfrmNewVQChart3"));
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->CategoryShown());
    ASSERT_FALSE(frame->LockId());
    TRegIniFile desktop{"Software\\quelmont\\LoadOrderDesktop"};
    const std::string section = "Form1";
    // The entry is written key by key and not by saving a window, so the test decides its values.
    // They differ from those of a new window, as a control that does not change would give no
    // signal.
    desktop.WriteInteger(section, "ChartPeriod", 300);
    desktop.WriteBool(section, "LockId", true);
    desktop.WriteInteger(section, "ScalePosition", 1);
    desktop.WriteBool(section, "StatusBarVisible", false);
    desktop.WriteBool(section, "AutoFollow", true);
    desktop.WriteBool(section, "Category", false);
    desktop.WriteString(section + "\\Prodcode", "prodcode0", "HSIZ6");
    desktop.WriteInteger(section, "ViewDepthLevel", 10);
    desktop.WriteBool(section, "ShowChartHint", true);

    TNewVQChart& chart = *frame->Chart();
    std::vector<std::string> steps;
    // A step that reports itself several times in a row is noted once, so the list shows the
    // sequence and not the number of signals.
    const auto note = [&steps](const std::string& step) {
        if (steps.empty() || steps.back() != step)
            steps.push_back(step);
    };
    QObject recording; // the connections end with it
    // The text notes the chart's interval at the moment the product arrives; 300 there proves that
    // the period was applied earlier.
    QObject::connect(frame->ProductBox(), &QLineEdit::textChanged, &recording, [&] {
        note("product box " + frame->ProductBox()->text().toStdString() + " at " +
             std::to_string(chart.Interval) + " s");
    });
    const auto noteItem = [&](const char* item, std::function<std::string()> step) {
        // The step function is copied into the connection, since the parameter is gone when the
        // signal comes; the note function outlives the connections and is held by reference.
        QObject::connect(frame->Commands().Item(item), &QAction::toggled, &recording,
                         [&note, step] { note(step()); });
    };
    noteItem("pmnStatusBar",
             [&] { return "status bar, scale " + std::to_string(chart.Graph->GetScalePosition()); });
    noteItem("mnuChartPrice10", [] { return std::string("depth 10"); });
    noteItem("mnuShowChartHint", [] { return std::string("chart hint"); });
    const auto noteBox = [&](const char* box, const char* step) {
        QObject::connect(frame->findChild<QCheckBox*>(QString::fromLatin1(box)), &QCheckBox::toggled,
                         &recording, [&note, step] { note(step); });
    };
    noteBox("chkAutoFollow", "auto follow");
    noteBox("chkLockproduct", "lock");
    // An event filter, because no signal tells that a panel is being hidden. HideToParent is sent
    // when the panel itself is hidden, not when its window is. The event is passed on unchanged.
    struct HideWatch : QObject {
        std::function<void()> hidden;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::HideToParent)
                hidden();
            return QObject::eventFilter(watched, event);
        }
    } categoryWatch;
    categoryWatch.hidden = [&] { note("chart shown, loading " + chart.LastReqProdCode); };
    frame->findChild<QWidget*>(QStringLiteral("pnlCategory"))->installEventFilter(&categoryWatch);

    frame->LoadDesktop(desktop, section);
    // The filter is removed before the watcher leaves its scope, so closing the window later adds
    // no further step.
    frame->findChild<QWidget*>(QStringLiteral("pnlCategory"))->removeEventFilter(&categoryWatch);
    // The list has one entry for a step. The requested product in the fourth entry shows that the
    // load had been started before the panel made way for the chart.
    EXPECT_EQ(steps,
              (std::vector<std::string>{"product box HSIZ6 at 300 s", "status bar, scale 1", "auto follow",
                                        "chart shown, loading HSIZ6", "lock", "depth 10", "chart hint"}));
    EXPECT_TRUE(frame->LockId());
    desktop.EraseSection(section);
}

namespace {

// The Yes/No pop-up's answers, noted with the question asked.
class TPopupAnswers final : public qm::TCommonioHost {
  public:
    // Starts with No, so a question the test did not expect changes nothing. The test sets Yes
    // before the second attempt.
    int answer = kIdNo;
    std::vector<std::string> asked;
    int AskYesNoPopup(const std::string& text, const std::string& caption) override
    {
        asked.push_back(caption + ": " + text);
        return answer;
    }
};

} // namespace

// The Custom page's browser walks the sim's catalogue from a group to a
// leaf's products, adds one to the current list, and its replace line puts
// the leaf's products and title into the list once the user agrees.
TEST_F(ChartWindows, TheCatalogueBrowserWalksToALeafAndReplacesTheCustomListAfterAsking)
{
    ASSERT_TRUE(PollEvents([] { return CataGroupDataList && CataGroupDataList->Count() == 2; }));
    TChartFrame* frame = OpenFromMenu("mnuPriceChartPro2", "TfrmNewVQChart2");
    ASSERT_TRUE(frame);
    frame->ShowCategoryPanel(true);
    TChartCategoryPanel& panel = *frame->Category();
    // The catalogue page has its leaf's products: no query of its own runs.
    ASSERT_TRUE(PollEvents([&panel] {
        return panel.CatalogueList()->count() > 0 && !panel.Table().Codes().empty() &&
               !panel.Table().Catalogue().QueryRunning();
    }));
    panel.findChild<QTabWidget*>(QStringLiteral("pgcCatagroy"))->setCurrentIndex(1);
    QListWidget& list = *panel.BrowserList();
    // Reads the entries afresh on each call, because opening an entry replaces the list's content.
    const auto texts = [&list] {
        std::vector<std::string> shown;
        for (int i = 0; i < list.count(); ++i)
            shown.push_back(list.item(i)->text().toStdString());
        return shown;
    };
    // Finds an entry by its text, makes it the current one and calls the handler of a double
    // click. An unknown text returns false, which stops the test at that step.
    const auto open = [&](const std::string& text) {
        const std::vector<std::string> shown = texts();
        const auto found = std::find(shown.begin(), shown.end(), text);
        if (found == shown.end())
            return false;
        list.setCurrentRow(int(found - shown.begin()));
        panel.Browser().lbCustomDblClick();
        return true;
    };
    // Two groups: nothing opens by itself.
    ASSERT_EQ(texts().size(), 2u);
    EXPECT_EQ(texts()[0], "Index Futures & Options");
    ASSERT_TRUE(open("Index Futures & Options"));
    ASSERT_TRUE(PollEvents([&] { return !texts().empty() && texts().front() == "Index Futures"; }))
        << "the group's catalogues";
    EXPECT_EQ(texts().back(), "<<<<Back");
    ASSERT_TRUE(open("Index Futures"));
    // Four entries make a leaf with two products: the replace line on top, the products, and the
    // line back at the end.
    ASSERT_TRUE(PollEvents([&] { return texts().size() == 4; }))
        << "the leaf's products: " << ::testing::PrintToString(texts());
    EXPECT_EQ(texts().front(), "Replace to market price>>>>");
    EXPECT_EQ(texts()[1].substr(0, 6), "HSIH7@");
    EXPECT_EQ(texts().back(), "<<<<Back");

    panel.PriceTabs()->setCurrentIndex(4);
    // Entry 2 is the second product, as entry 0 is the replace line. Opening a product adds it and
    // leaves the browser where it is.
    ASSERT_TRUE(open(texts()[2])); // HSIZ6's line adds it to the list
    EXPECT_EQ(panel.CustomLists().Lists()[4].Products, std::vector<std::string>{"HSIZ6"});

    TPopupAnswers popups;
    qm::SeamToken popupToken = qm::CommonioHost.Install(popups);
    ASSERT_TRUE(open("Replace to market price>>>>"));
    EXPECT_EQ(popups.asked, std::vector<std::string>{"Quelmont: Replace all products, continue?"});
    // The question has been asked once and answered No, so the list still holds the one product
    // added by hand.
    EXPECT_EQ(panel.CustomLists().Lists()[4].Products, std::vector<std::string>{"HSIZ6"});
    popups.answer = kIdYes;
    ASSERT_TRUE(open("Replace to market price>>>>"));
    // After Yes the former content is gone: the leaf's two products stand in the leaf's sequence,
    // and the list takes the leaf's title as its name.
    EXPECT_EQ(panel.CustomLists().Lists()[4].Products, (std::vector<std::string>{"HSIH7", "HSIZ6"}));
    EXPECT_EQ(panel.Table().Codes(), (std::vector<std::string>{"HSIH7", "HSIZ6"}));
    EXPECT_EQ(panel.CustomLists().Lists()[4].Name, "Index Futures");
    EXPECT_EQ(panel.PriceTabs()->tabText(4), QStringLiteral("Index Futures"));
    EXPECT_EQ(frame->CategoryProduct(), "HSIH7");

    // Back climbs to the leaf's catalogue level, then to the groups.
    ASSERT_TRUE(open("<<<<Back"));
    // The upper levels are kept by the browser: their entries are there as soon as the handler
    // returns, without waiting for another download.
    EXPECT_EQ(texts().front(), "Index Futures");
    ASSERT_TRUE(open("<<<<Back"));
    EXPECT_EQ(texts().size(), 2u);
    EXPECT_EQ(texts()[0], "Index Futures & Options");
}
