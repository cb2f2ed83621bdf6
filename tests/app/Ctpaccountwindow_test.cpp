// The futures account window as the program installs it: Tools > CTP > CTP
// Account Info opens it before any session, the session's login opens it
// again with the business date, and against the demo's futures front an
// order shows on the Order page, part-fills into the position and the trade
// page, is moved by Change and cancelled by Delete All; the position and
// the figures follow the front's prices, and Close Pos closes the position
// through the ticket. A conditional order placed elsewhere stays off the
// working orders until touched.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <string>

#include "ctp/Ctpgrids.h"
#include "ctp/Ctpscriptfuncs.h"
#include "ctp/Ctpsession.h"
#include "ctp/Ctpstore.h"
#include "ctp/ui/Ctpclosepos.h"
#include "ctp/ui/Ctpmain.h"
#include "links/Loginstate.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"
#include "sim/Simctpfront.h"
#include "tests/app/Ctpdemosession.h"
#include "tests/app/Programfixture.h"
#include "tests/support/Pollwait.h"

namespace {

std::string CellOf(qm::gui::Grid* grid, int col, int row)
{
    return grid->Cell(col, row).toStdString();
}

// The order system id of the session's order with the broker sequence.
std::string SysIdOf(TCtpDataLink& data, const std::string& seq)
{
    const int32_t key = std::stoi(seq);
    const TCtpAccOrder* order = data.AccOrderList->FindRecord(&key);
    return order ? order->Order.OrderSysID : "";
}

TEST(CtpAccountWindow, ShowsTheSessionsOrdersPositionsAndFiguresAndActsOnThem)
{
    InstallProgramOnce();
    qm::apptest::CtpDemoSession session("qm-ctpaccount", {.priceRate = 0});
    ASSERT_EQ(session.Error(), "");
    TCtpDataLink* data = session.data;
    qm::sim::SimCtpFront& front = *session.front;
    UserLoginStatus = UserStatus::LoggedIn;

    // Before any session the menu opens it empty and not logged in.
    QAction* item = frmMain->MenuItem("mnuCTPAccInfo");
    ASSERT_NE(item, nullptr);
    item->trigger();
    auto* window = qm::gui::FindMdiChild<TfrmCTPMain>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Caption().toStdString(), "CTP Account Info [NOT LOGGED IN]");
    window->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(qm::gui::FindMdiChild<TfrmCTPMain>(), nullptr);

    // The login's completion opens it again.
    ASSERT_EQ(session.Login(), "");
    const auto poll = [&session] { session.Poll(); };
    ASSERT_TRUE(
        qm::testsupport::PollUntil([] { return qm::gui::FindMdiChild<TfrmCTPMain>() != nullptr; }, poll));
    window = qm::gui::FindMdiChild<TfrmCTPMain>();
    EXPECT_NE(window->Caption().toStdString().find("[DEMOF1@9999] (Business Date:2026/01/05)"),
              std::string::npos)
        << window->Caption().toStdString();
    // The carried long position of the demo user, once the queries ran.
    ASSERT_TRUE(qm::testsupport::PollUntil(
        [&] {
            return CellOf(window->tblPos, 0, 1) == "IF2601" && CellOf(window->tblNetPos, 0, 1) == "IF2601";
        },
        poll));
    ASSERT_TRUE(front.SetDepth("IF2601", 3510, 5, 3510.4, 5, 3510.2));

    // A resting buy shows, part-fills, moves and is cancelled.
    ASSERT_EQ(AddCtpOrder("IF2601", 3500, 2, '0', "", 0), 0);
    ASSERT_TRUE(qm::testsupport::PollUntil([&] { return CellOf(window->tblOrder, 7, 1) == "3500"; }, poll));
    const std::string seq = CellOf(window->tblOrder, 0, 1);
    // Once the exchange took it.
    ASSERT_TRUE(qm::testsupport::PollUntil([&] { return front.Fill(SysIdOf(*data, seq), 1, 3500); }, poll));
    ASSERT_TRUE(qm::testsupport::PollUntil(
        [&] { return CellOf(window->tblOrder, 5, 1) == "1" && CellOf(window->tblOrder, 6, 1) == "1"; },
        poll));
    ASSERT_TRUE(qm::testsupport::PollUntil([&] { return CellOf(window->tblTrade, 7, 1) == seq; }, poll));
    ASSERT_TRUE(qm::testsupport::PollUntil([&] { return CellOf(window->tblPos, 3, 1) == "1"; }, poll))
        << "today's lot beside the carried ones";

    // Change needs the instrument's live price, which comes once the order
    // subscribed it.
    char key[kCtpCodeSize] = "IF2601";
    ASSERT_TRUE(qm::testsupport::PollUntil(
        [&] {
            return front.SetDepth("IF2601", 3510, 5, 3510.4, 5, 3510.2) && data->PriceList->FindRecord(key);
        },
        poll));
    window->tblOrder->SetRow(1);
    window->btnChangeOrderClick();
    auto* box = qm::wm::LatestWindow<TfrmCtpClosePositionBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->btnSend->text().toStdString(), "Change BUY(ORDERS:" + seq + ")");
    box->txtPrice->setText("3499.8");
    box->btnSendClick();
    EXPECT_FALSE(box->isVisible());
    ASSERT_TRUE(qm::testsupport::PollUntil(
        [&] { return CellOf(window->tblOrder, 7, 1) == "3499.8" && CellOf(window->tblOrder, 6, 1) == "1"; },
        poll))
        << "the rest placed again at the new price once the cancel came back";
    // Once the exchange took the order placed again, as a cancel needs.
    ASSERT_TRUE(qm::testsupport::PollUntil(
        [&] {
            const std::string placed = CellOf(window->tblOrder, 0, 1);
            return !placed.empty() && !SysIdOf(*data, placed).empty();
        },
        poll));
    window->btnDeleteAllClick();
    ASSERT_TRUE(qm::testsupport::PollUntil([&] { return CellOf(window->tblOrder, 0, 1).empty(); }, poll));
    ASSERT_TRUE(qm::testsupport::PollUntil([&] { return CellOf(window->tblComTrade, 0, 1).empty(); }, poll))
        << "the store drops cancelled orders, and the log follows";

    // The position and the figures follow the price.
    ASSERT_TRUE(qm::testsupport::PollUntil([&] { return CellOf(window->tblMkt, 1, 9) == "9999"; }, poll));
    // Every figure shows whole: the figures' grid holds out for its columns'
    // width, which the splitter beside the lists keeps for it.
    int figuresWidth = 0;
    for (int col = 0; col < window->tblMkt->ColCount(); ++col)
        figuresWidth += window->tblMkt->ColWidth(col);
    EXPECT_GT(window->tblMkt->minimumWidth(), figuresWidth) << CellOf(window->tblMkt, 1, 1);
    const std::string profitBefore = CellOf(window->tblPos, 5, 1);
    const std::string figureBefore = CellOf(window->tblMkt, 1, 4);
    ASSERT_TRUE(front.SetDepth("IF2601", 3530, 5, 3530.4, 5, 3530.2));
    ASSERT_TRUE(qm::testsupport::PollUntil(
        [&] {
            return CellOf(window->tblPos, 5, 1) != profitBefore &&
                   CellOf(window->tblMkt, 1, 4) != figureBefore;
        },
        poll));

    // Close Pos sells the three lots through the ticket.
    window->pgcCtpMain->setCurrentIndex(1);
    window->tblPos->SetRow(1);
    window->btnClosePosClick();
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->txtQty->text().toStdString(), "3");
    EXPECT_EQ(box->btnSend->text().toStdString(), "SELL");
    box->txtPrice->setText("3530");
    box->btnSendClick();
    ASSERT_TRUE(qm::testsupport::PollUntil(
        [&] { return CellOf(window->tblPos, 2, 1) == "0" && CellOf(window->tblPos, 3, 1) == "0"; }, poll));
    EXPECT_EQ(CellOf(window->tblNetPos, 4, 1), "0");

    window->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CtpShutdown();
    UserLoginStatus = UserStatus::Idle;
}

// A conditional order of the futures user placed from elsewhere waits at
// the broker untouched: the order log shows it, the working orders and
// Delete All leave it alone; once the last price touches its stop, its
// order shows among the working ones.
TEST(CtpAccountWindow, AConditionalOrderStaysOffTheWorkingOrdersUntilTouched)
{
    InstallProgramOnce();
    qm::apptest::CtpDemoSession session("qm-ctpconditional", {.priceRate = 0});
    ASSERT_EQ(session.Error(), "");
    TCtpDataLink* data = session.data;
    qm::sim::SimCtpFront& front = *session.front;
    UserLoginStatus = UserStatus::LoggedIn;
    ASSERT_EQ(session.Login(), "");
    const auto poll = [&session] { session.Poll(); };
    ASSERT_TRUE(
        qm::testsupport::PollUntil([] { return qm::gui::FindMdiChild<TfrmCTPMain>() != nullptr; }, poll));
    auto* window = qm::gui::FindMdiChild<TfrmCTPMain>();
    ASSERT_TRUE(front.SetDepth("IF2601", 3510, 5, 3510.4, 5, 3510.2));

    ASSERT_EQ(front.EnterConditional("DEMOF1", "IF2601", '0', 3500, 1, '6', 3520), "");
    ASSERT_TRUE(qm::testsupport::PollUntil([&] { return !CellOf(window->tblComTrade, 0, 1).empty(); }, poll));
    const std::string untouched = CellOf(window->tblComTrade, 0, 1);
    const int32_t key = std::stoi(untouched);
    ASSERT_NE(data->AccOrderList->FindRecord(&key), nullptr);
    EXPECT_EQ(data->AccOrderList->FindRecord(&key)->Order.OrderStatus, 'b');
    EXPECT_EQ(CellOf(window->tblComTrade, 8, 1), "尚未触发");
    EXPECT_EQ(CellOf(window->tblOrder, 0, 1), "");
    window->btnDeleteAllClick();
    const auto actions = [&front] {
        const auto requests = front.Requests();
        return std::count_if(requests.begin(), requests.end(),
                             [](const std::string& line) { return line.starts_with("ReqOrderAction"); });
    };
    EXPECT_EQ(actions(), 0);

    ASSERT_TRUE(front.SetDepth("IF2601", 3519.8, 5, 3520.4, 5, 3520));
    ASSERT_TRUE(qm::testsupport::PollUntil([&] { return CellOf(window->tblOrder, 7, 1) == "3500"; }, poll));
    EXPECT_NE(CellOf(window->tblOrder, 0, 1), untouched) << "its order has a number of its own";
    ASSERT_TRUE(
        qm::testsupport::PollUntil([&] { return CellOf(window->tblComTrade, 8, 1) == "已触发"; }, poll));
    EXPECT_EQ(CellOf(window->tblComTrade, 0, 1), untouched);
    EXPECT_EQ(CellOf(window->tblComTrade, 0, 2), CellOf(window->tblOrder, 0, 1));

    window->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CtpShutdown();
    UserLoginStatus = UserStatus::Idle;
}

} // namespace
