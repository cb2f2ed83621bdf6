// Enter Order(Inland) and Easy Order as the program installs them: DEMO1 logs in to
// quelmont-sim through the program's main loop, Orders > Enter Order(Inland)
// opens the ticket, and Close Today on the index future the sim filled for
// DEMO1 goes out with its open/close code and close-position reference, is
// filled, and the position falls. Easy Order sends a buy with lock profit
// and closes the whole position with All Sell.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/Folders.h"
#include "base/registry/Regtestdir.h"
#include "core/Kvtsslsock.h"
#include "core/Rights.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "orders/ui/Easyorderbox.h"
#include "orders/ui/Orderentry4.h"
#include "orders/ui/Orderentry5.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Registry.h"
#include "session/Loginreq.h"
#include "session/Sessionreset.h"
#include "shell/Mainloop.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"
#include "tests/app/Demobroker.h"
#include "tests/app/Programfixture.h"
#include "tests/integration/Simbroker.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Simprocess.h"
#include "tests/support/Testpki.h"

namespace {

constexpr int kInlandWaitSeconds = 60;

bool InlandPoll(const std::function<bool()>& done)
{
    return qm::testsupport::PollUntil(
        done,
        [] {
            MainLoopPoll();
            MainLoopReqPoll();
            QCoreApplication::processEvents();
        },
        kInlandWaitSeconds);
}

// The program installed, DEMO1 logged in to the demo broker.
class InlandOrderProgram : public qm::apptest::DemoBrokerProgram {};

// DEMO1's net position in the product, 0 without a record.
int64_t NetHeld(const char* code)
{
    char key[kCodeSize];
    qm::CopyCode(key, code);
    const TAccPos* position = ClientAcc.AccPosList ? ClientAcc.AccPosList->FindRecord(key) : nullptr;
    if (position == nullptr)
        return 0;
    char side = 0;
    int64_t qty = 0;
    int64_t amount = 0;
    GetNetPosition(*position, &side, &qty, &amount);
    return side == 'S' ? -qty : qty;
}

// The account's order whose reference is `ref`, or null.
const TAccOrder* OrderWithRef(const char* ref)
{
    for (int32_t i = 0; ClientAcc.AccOrderList && i < ClientAcc.AccOrderList->Count(); ++i) {
        const TAccOrder* order = ClientAcc.AccOrderList->At(i);
        if (std::strncmp(order->Ref, ref, sizeof order->Ref) == 0)
            return order;
    }
    return nullptr;
}

TEST_F(InlandOrderProgram, CloseTodayOnTheHeldFutureGoesOutWithItsCodeAndThePositionFalls)
{
    QAction* item = frmMain->MenuItem("mnuInlandEnterOrder");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isVisible() && item->isEnabled()) << "DEMO1 holds the inland ticket's right";
    item->trigger();
    auto* ticket = qm::wm::LatestWindow<TfrmOrderEntry4>();
    ASSERT_NE(ticket, nullptr);
    EXPECT_EQ(ticket->cboAccNo->currentText(), QStringLiteral("DEMO1"));

    ticket->txtProdCode->setText(QStringLiteral("HSIZ6"));
    emit ticket->txtProdCode->editingFinished();
    ASSERT_TRUE(InlandPoll([ticket] {
        return ticket->Caption() == QStringLiteral("Enter Order(Inland) - Index Future Dec(HSIZ6)");
    })) << ticket->Caption().toStdString();
    ASSERT_TRUE(InlandPoll([] { return NetHeld("HSIZ6") == 2; })) << "DEMO1's crossing buy of 2 filled";

    std::vector<std::string> told;
    qm::gui::ScopedDialogAnswers answers({.messageBox =
                                              [&told](const qm::gui::MessageBoxRequest& box) {
                                                  told.push_back(box.text.toStdString());
                                                  return int(qm::gui::mrYes);
                                              },
                                          .modalForm = [](qm::gui::Form&) { return int(qm::gui::mrYes); }});
    // Close Today fills in one lot at the long side's price, the bid. Above
    // the market first, the order stays working and shows what arrived.
    ticket->rabCloseD->click();
    ASSERT_TRUE(InlandPoll([ticket] {
        ticket->UpdateControls();
        return !ticket->txtPrice->text().isEmpty();
    })) << "the product's prices";
    EXPECT_EQ(ticket->txtQty->text(), QStringLiteral("1"));
    const QString bid = ticket->txtPrice->text();
    ticket->txtPrice->setText(QStringLiteral("20600"));
    ticket->btnSell->click();
    ASSERT_TRUE(InlandPoll([] { return OrderWithRef("@CLOSEPOS D") != nullptr; }))
        << "the closing order in DEMO1's order list; told: " << (told.empty() ? "" : told.front());
    const TAccOrder* working = OrderWithRef("@CLOSEPOS D");
    EXPECT_EQ((std::vector<int32_t>{working->OpenClose, working->BuySell, working->Qty, working->Price}),
              (std::vector<int32_t>{'3', 'S', 1, 20600}));
    EXPECT_TRUE(ticket->txtRef->text().isEmpty()) << "a sent order empties the reference";
    EXPECT_EQ(NetHeld("HSIZ6"), 2);

    // At the bid the close is filled and the position falls.
    ticket->txtPrice->setText(bid);
    ticket->txtQty->setText(QStringLiteral("1"));
    ticket->btnSell->click();
    ASSERT_TRUE(InlandPoll([] { return NetHeld("HSIZ6") == 1; })) << "the sim filled the close";
    EXPECT_TRUE(told.empty()) << told.front();
}

TEST_F(InlandOrderProgram, TheTestTicketOpensFromItsHiddenItemAndHearsNoHandOver)
{
    QAction* inland = frmMain->MenuItem("mnuInlandEnterOrder");
    QAction* test = frmMain->MenuItem("mnuEnterOrderTest");
    ASSERT_NE(test, nullptr);
    EXPECT_FALSE(test->isVisible()) << "nothing shows the test item";
    inland->trigger();
    auto* ticket4 = qm::wm::LatestWindow<TfrmOrderEntry4>();
    test->trigger();
    auto* first = qm::wm::LatestWindow<TfrmOrderEntry5>();
    test->trigger();
    auto* second = qm::wm::LatestWindow<TfrmOrderEntry5>();
    ASSERT_TRUE(ticket4 && first && second);
    ASSERT_NE(first, second) << "a new test ticket each time";
    for (TfrmOrderEntry5* ticket : {first, second}) {
        EXPECT_EQ(ticket->font().pointSize(), 8);
        EXPECT_EQ(ticket->Caption().left(19), QStringLiteral("Enter Order(Inland)"));
        EXPECT_EQ(ticket->popForm->actions().back(), ticket->mnuFont);
    }

    // A price picked elsewhere reaches the inland ticket only.
    ASSERT_TRUE(InlandPoll([] {
        char key[kCodeSize];
        qm::CopyCode(key, "HSIZ6");
        return FindProduct(key) != nullptr;
    })) << "the price list";
    FillOrderEntries("HSIZ6", 0, 0, 'B', false);
    EXPECT_EQ(ticket4->txtProdCode->text(), QStringLiteral("HSIZ6"));
    EXPECT_TRUE(first->txtProdCode->text().isEmpty());
    EXPECT_TRUE(second->txtProdCode->text().isEmpty());

    // The shared font outlives the first ticket; the second edits and shows it.
    first->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qm::gui::ScopedDialogAnswers answers({.font = [](qm::gui::VclFont& font) {
        EXPECT_EQ(font.size, 8) << "the dialog starts from the shared font";
        font.size = 12;
        return true;
    }});
    second->ChooseFont();
    EXPECT_EQ(second->TicketFont().size, 12);
    EXPECT_EQ(second->font().pointSize(), 12);
}

TEST_F(InlandOrderProgram, EasyOrderLocksProfitOnABuyAndClosesTheWholePosition)
{
    QAction* item = frmMain->MenuItem("mnuEasyOrderEntry");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isVisible() && item->isEnabled());
    item->trigger();
    auto* box = qm::wm::LatestWindow<TfrmEasyOrderBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Caption(), QStringLiteral("Easy Order"));
    ASSERT_TRUE(InlandPoll([] {
        char key[kCodeSize];
        qm::CopyCode(key, "HSIZ6");
        return FindProduct(key) != nullptr && NetHeld("HSIZ6") == 2;
    })) << "the price list and DEMO1's filled buy of 2";

    // The hand-over fills the product and, once the prices are in, the buy side's price.
    ASSERT_TRUE(InlandPoll([box] {
        FillOrderEntries("HSIZ6", 0, 0, 'B', false);
        return !box->txtPrice->text().isEmpty();
    }));
    EXPECT_EQ(box->txtProdCode->text(), QStringLiteral("HSIZ6"));
    EXPECT_EQ(box->lblProdName->text(), QStringLiteral("Index Future Dec"));

    std::vector<std::string> told;
    qm::gui::ScopedDialogAnswers answers({.messageBox =
                                              [&told](const qm::gui::MessageBoxRequest& request) {
                                                  told.push_back(request.text.toStdString());
                                                  return int(qm::gui::mrYes);
                                              },
                                          .modalForm = [](qm::gui::Form&) { return int(qm::gui::mrYes); }});
    // Below the market the buy stays working with its lock-profit values.
    box->txtPrice->setText(QStringLiteral("19000"));
    box->txtQty->setText(QStringLiteral("1"));
    box->chkProfit->click();
    ASSERT_TRUE(box->txtProfit->isEnabled()) << "DEMO1 may lock profit";
    box->txtProfit->setText(QStringLiteral("30"));
    box->btnBuy->click();
    ASSERT_TRUE(InlandPoll([] {
        for (int32_t i = 0; ClientAcc.AccOrderList && i < ClientAcc.AccOrderList->Count(); ++i)
            if (ClientAcc.AccOrderList->At(i)->CondType == 8)
                return true;
        return false;
    })) << "the lock-profit buy in DEMO1's order list; told: "
        << (told.empty() ? "" : told.front());
    for (int32_t i = 0; i < ClientAcc.AccOrderList->Count(); ++i) {
        const TAccOrder& order = *ClientAcc.AccOrderList->At(i);
        if (order.CondType == 8) {
            EXPECT_EQ(
                (std::vector<int32_t>{order.BuySell, order.Price, order.Qty, order.UpLevel, order.UpPrice}),
                (std::vector<int32_t>{'B', 19000, 1, 4, 30}));
        }
    }
    EXPECT_FALSE(box->chkProfit->isChecked()) << "a send clears lock profit";

    // Close position: All Sell of the whole long, after the working sell is deleted.
    box->chkClosePos->click();
    EXPECT_TRUE(box->btnClosePos->isVisible());
    EXPECT_FALSE(box->btnBuy->isVisible());
    EXPECT_EQ(box->btnClosePos->text(), QStringLiteral("All Sell"));
    EXPECT_EQ(box->txtQty->text(), QStringLiteral("2"));
    box->txtPrice->clear();
    box->RefreshClosePosition();
    box->btnClosePos->click();
    ASSERT_TRUE(InlandPoll([] { return NetHeld("HSIZ6") == 0; }))
        << "the sim filled the close; told: " << (told.empty() ? "" : told.back());
}

} // namespace
