// Click To Trade on a futures instrument as the program installs it: the
// window opened from Orders > Click To Trade before the futures session
// runs turns to futures mode when the instrument list has arrived, shows
// the instrument's depth on integer ticks, and a click on a row places an
// order with the demo's futures front that then shows on its row.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <filesystem>
#include <string>

#include "accounts/ui/Mousetrade.h"
#include "charts/Newvqchart.h"
#include "charts/ui/Chartframe.h"
#include "charts/ui/Chartwindows.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "ctp/Ctpbridge.h"
#include "ctp/Ctprequests.h"
#include "ctp/Ctpsession.h"
#include "ctp/Ctpstore.h"
#include "ctp/Ctpsubscribe.h"
#include "ctp/ui/Ctpmain.h"
#include "links/Loginstate.h"
#include "platform/gui/Registry.h"
#include "shell/Datachg.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"
#include "sim/Simctpfront.h"
#include "sim/Simdata.h"
#include "tests/app/Ctpdemosession.h"
#include "tests/app/Programfixture.h"
#include "tests/support/Pollwait.h"

namespace {

TEST(CtpClickTrade, TheWindowTurnsToFuturesModeWhenTheInstrumentsArriveAndTradesThere)
{
    InstallProgramOnce();
    qm::apptest::CtpDemoSession session("qm-ctpclicktrade");
    ASSERT_EQ(session.Error(), "");

    UserLoginStatus = UserStatus::LoggedIn;
    SetRight(Right::ClickToTrade, true);
    const int clickMethod = WindowOptions.ClickMethod;
    WindowOptions.ClickMethod = 1;
    QAction* item = frmMain->MenuItem("mnuMouseTrade");
    ASSERT_NE(item, nullptr);
    item->trigger();
    auto* window = static_cast<TfrmMouseTrade*>(qm::gui::FindMdiChild(TfrmMouseTrade::staticMetaObject));
    ASSERT_NE(window, nullptr);
    window->SetProduct("IF2601");
    window->txtQty->setText("1");
    EXPECT_FALSE(window->Ladder().CtpMode()) << "no futures session yet";

    ASSERT_EQ(session.Login(), "");
    const auto poll = [&session] { session.Poll(); };
    ASSERT_TRUE(qm::testsupport::PollUntil([&] { return window->Ladder().CtpMode(); }, poll));
    EXPECT_NE(window->Caption().toStdString().find("Click To Trade"), std::string::npos);

    // The depth arrives through the subscription the window took.
    TMouseTradeTbl& ladder = window->Ladder();
    ASSERT_TRUE(
        qm::testsupport::PollUntil([&] { return ladder.TopPrice() != 0 && !ladder.Cell(lcPrice, 2).empty(); },
                                   [&] {
                                       poll();
                                       if (ladder.TopPrice() == 0)
                                           ladder.Centre();
                                   }));
    EXPECT_EQ(ladder.CtpTick(), 2) << "tick 0.2 on one decimal";
    int bidRows = 0;
    int askRows = 0;
    for (int row = kLadderFixedRows; row < ladder.RowCount(); ++row) {
        bidRows += !ladder.Cell(lcBid, row).empty();
        askRows += !ladder.Cell(lcAsk, row).empty();
        if (row > kLadderFixedRows) {
            EXPECT_NEAR(std::stod(ladder.Cell(lcPrice, row - 1)) - std::stod(ladder.Cell(lcPrice, row)), 0.2,
                        1e-9)
                << row;
        }
    }
    EXPECT_LE(bidRows, 5);
    EXPECT_LE(askRows, 5);
    EXPECT_GT(bidRows + askRows, 0);

    // A buy one row under the best bid rests on that row.
    int bidRow = -1;
    for (int row = kLadderFixedRows; row < ladder.RowCount() && bidRow < 0; ++row)
        if (ladder.Cell(lcMark, row) == "B")
            bidRow = row;
    ASSERT_GE(bidRow, 0);
    const int restRow = bidRow + 3;
    ASSERT_LT(restRow, ladder.RowCount());
    ladder.ClickCell(lcAddBuy, restRow, false);
    ASSERT_TRUE(qm::testsupport::PollUntil([&] { return ladder.Cell(lcBuy, restRow) == "1"; },
                                           [&] {
                                               poll();
                                               window->PollDataChg();
                                           }));

    window->Close();
    // The login's completion opened the account window.
    if (auto* account = qm::gui::FindMdiChild<TfrmCTPMain>())
        account->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CtpShutdown();
    WindowOptions.ClickMethod = clickMethod;
    SetRight(Right::ClickToTrade, false);
    UserLoginStatus = UserStatus::Idle;
}

// A futures instrument typed into Click To Trade stays there: the chart
// windows, which load the broker's products, are not handed it.
TEST(CtpClickTrade, AFuturesInstrumentEnteredIsNotHandedToTheChartWindows)
{
    InstallProgramOnce();
    qm::apptest::CtpDemoSession session("qm-ctpclicktrade-link");
    ASSERT_EQ(session.Error(), "");
    const UserStatus loginStatus = UserLoginStatus;
    UserLoginStatus = UserStatus::LoggedIn;
    const TUserRights rights = UserRights;
    SetRight(Right::ClickToTrade, true);
    SetRight(Right::ProChart, true);
    ASSERT_EQ(session.Login(), "");
    const auto poll = [&session] { session.Poll(); };
    // The instrument list has arrived: the code is the gateway's.
    ASSERT_TRUE(qm::testsupport::PollUntil([] { return CtpPriceSourceOf("IF2601") == 2; }, poll));

    qm::gui::Form* chartWindow = qm::wm::OpenWindow("TfrmNewVQChart2");
    ASSERT_NE(chartWindow, nullptr);
    TChartFrame* chart = ChartFrameOf(chartWindow);
    ASSERT_NE(chart, nullptr);
    frmMain->MenuItem("mnuMouseTrade")->trigger();
    auto* window = static_cast<TfrmMouseTrade*>(qm::gui::FindMdiChild(TfrmMouseTrade::staticMetaObject));
    ASSERT_NE(window, nullptr);
    window->txtProdCode->setText(QStringLiteral("IF2601"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window->txtProdCode, &enter);
    ASSERT_TRUE(window->Ladder().CtpMode());

    EXPECT_EQ(chart->Chart()->LoadState, ChartLoadState::Idle);
    EXPECT_TRUE(chart->ProductBox()->text().isEmpty()) << chart->ProductBox()->text().toStdString();

    window->Close();
    chartWindow->Close();
    if (auto* account = qm::gui::FindMdiChild<TfrmCTPMain>())
        account->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CtpShutdown();
    UserRights = rights;
    UserLoginStatus = loginStatus;
}

} // namespace
