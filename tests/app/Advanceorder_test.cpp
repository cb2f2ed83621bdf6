// The Advance Order ticket as the program installs it: DEMO1 logs in to
// quelmont-sim through the program's main loop, Orders > Advance Order opens
// the ticket (and is refused without its right), the product typed shows its
// name, an account switch reaches the open ticket, and the ticket shows its
// texts whole; on the stock position the sim filled for DEMO1, the closing
// pages read the position through the program's own position figures and
// send their closing orders.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "accounts/ui/Newsinglewin.h"
#include "app/Folders.h"
#include "base/registry/Regtestdir.h"
#include "core/Kvtsslsock.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "links/Updateacc.h"
#include "orders/Ticketposition.h"
#include "orders/ui/Hotkeydialogs.h"
#include "orders/ui/Marketorderentry.h"
#include "orders/ui/Neworderentry.h"
#include "orders/ui/Qtyfunctionkey.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "prices/ui/Pricetbl.h"
#include "prices/ui/Treepricebox.h"
#include "services/Profile.h"
#include "services/Weblinks.h"
#include "session/Loginreq.h"
#include "session/Sessionreset.h"
#include "shell/Mainloop.h"
#include "shell/ui/Desktop.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Sharedwindows.h"
#include "shell/ui/Windowfactory.h"
#include "tests/app/Demobroker.h"
#include "tests/app/Programfixture.h"
#include "tests/gui/Textfit.h"
#include "tests/integration/Simbroker.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/support/Simprocess.h"
#include "tests/support/Testpki.h"

namespace {

constexpr int kAdvanceOrderWaitSeconds = 60;

bool AdvanceOrderPoll(const std::function<bool()>& done)
{
    return qm::testsupport::PollUntil(
        done,
        [] {
            MainLoopPoll();
            MainLoopReqPoll();
            QCoreApplication::processEvents();
        },
        kAdvanceOrderWaitSeconds);
}

// The program installed, DEMO1 logged in to the demo broker.
class AdvanceOrderProgram : public qm::apptest::DemoBrokerProgram {
  protected:
    // The main window at `size`, its own area standing in for the test's.
    // The main window is hidden, so its resize reaches its layout only at its
    // next show, and a layout an earlier test left settled keeps the old area:
    // the layout is asked again, as a show would.
    void SizeMainWindow(QSize size)
    {
        frmMain->resize(size);
        frmMain->layout()->invalidate();
        frmMain->layout()->activate();
        area_.resize(programArea_->size());
        QCoreApplication::processEvents();
    }
};

// The single window fits the main window's area, whatever its own size:
// opening it leaves the main window's size as it was.
TEST_F(AdvanceOrderProgram, TheSingleWindowLeavesTheMainWindowItsSize)
{
    frmMain->resize(900, 600);
    QCoreApplication::processEvents();
    const QSize before = frmMain->size();
    frmMain->MenuItem("mnuNewSingleWin")->trigger();
    auto* single = qm::wm::LatestWindow<TfrmNewSingleWin>();
    ASSERT_NE(single, nullptr);
    QCoreApplication::processEvents();
    QMdiArea* area = qm::gui::MdiArea();
    ASSERT_NE(area, nullptr);
    EXPECT_LE(area->minimumSizeHint().width(), area->width());
    EXPECT_LE(area->minimumSizeHint().height(), area->height());
    EXPECT_EQ(frmMain->size(), before);
    single->Close();
}

// A login that hides the main menu opens the single window in the login
// box's main window and then maximises it in the larger main window it
// sets: the room it gains goes to the ticket until the ticket shows whole,
// beside a price panel that keeps no more than its least.
TEST_F(AdvanceOrderProgram, TheSingleWindowGivesItsTicketTheRoomItGainsWhenMaximised)
{
    const QSize before = frmMain->size();
    SizeMainWindow(QSize(910, 512));
    frmMain->MenuItem("mnuNewSingleWin")->trigger();
    auto* single = qm::wm::LatestWindow<TfrmNewSingleWin>();
    ASSERT_NE(single, nullptr);
    QCoreApplication::processEvents();
    SizeMainWindow(QSize(1019, 715));
    single->SetWindowState(qm::gui::wsMaximized);
    QCoreApplication::processEvents();
    const auto* scroll = single->findChild<QScrollArea*>(QStringLiteral("scrTicket"));
    const auto* price = single->findChild<QWidget*>(QStringLiteral("pnlPrice"));
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(price, nullptr);
    EXPECT_TRUE(scroll->width() >= scroll->sizeHint().width() ||
                price->width() <= price->minimumSizeHint().width())
        << "ticket " << scroll->width() << " of " << scroll->sizeHint().width() << " beside a price panel "
        << price->width() << " for its least " << price->minimumSizeHint().width();
    // The next window opens in the normal state, in the main window as it was.
    single->SetWindowState(qm::gui::wsNormal);
    single->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SizeMainWindow(before);
}

// The single window opens, as the menu opens it, tall enough for its whole
// ticket above the account tables where the main window's area has the room
// (the usual screen); in the smallest screen's area the ticket scrolls, and
// none of its rows is cut. The broker's logo stands above them, as the
// profile names it.
TEST_F(AdvanceOrderProgram, TheSingleWindowOpensToItsWholeTicketWhereTheAreaHasRoomAndScrollsItElsewhere)
{
    struct KeptLogoPage {
        std::string page = ProfileLinks.logoPage;
        ~KeptLogoPage() { ProfileLinks.logoPage = page; }
    } kept;
    const std::string page = WebLink(10);
    ProfileLinks.logoPage = page.substr(0, page.find("/web/")) + "/web/logo.php";
    struct Case {
        const char* screen;
        QSize mainWindow;
        bool whole;
    };
    const Case cases[] = {{"1600x1000", QSize(1600, 1000), true}, {"1366x768", QSize(1366, 768), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        SizeMainWindow(c.mainWindow);
        frmMain->MenuItem("mnuNewSingleWin")->trigger();
        auto* single = qm::wm::LatestWindow<TfrmNewSingleWin>();
        ASSERT_NE(single, nullptr);
        QCoreApplication::processEvents();
        EXPECT_TRUE(single->pnlLogo->isVisibleTo(single)) << LogoPageLink();
        auto* scroll = single->findChild<QScrollArea*>(QStringLiteral("scrTicket"));
        ASSERT_NE(scroll, nullptr);
        const QWidget* ticket = scroll->widget();
        const std::string sizes = "ticket " + std::to_string(ticket->height()) + " (least " +
                                  std::to_string(ticket->minimumSizeHint().height()) + ") in " +
                                  std::to_string(scroll->viewport()->height()) + ", window " +
                                  std::to_string(single->Height()) + " in the area's " +
                                  std::to_string(area_.viewport()->height());
        EXPECT_GE(ticket->height(), ticket->minimumSizeHint().height()) << "a row is cut: " << sizes;
        EXPECT_EQ(ticket->height() <= scroll->viewport()->height(), c.whole) << sizes;
        EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, !c.whole) << sizes;
        single->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(AdvanceOrderProgram, TheMenuOpensTheTicketWhichFollowsTheProductAndTheAccount)
{
    QAction* item = frmMain->MenuItem("mnuNewOrderEntry1");
    ASSERT_NE(item, nullptr);
    SetRight(Right::AdvanceOrder, false);
    frmMain->ApplyUserRights();
    EXPECT_FALSE(item->isVisible() && item->isEnabled()) << "without right 204";
    SetRight(Right::AdvanceOrder, true);
    frmMain->ApplyUserRights();
    ASSERT_TRUE(item->isVisible() && item->isEnabled());

    item->trigger();
    auto* ticket = qm::wm::LatestWindow<TfrmNewOrderEntry>();
    ASSERT_NE(ticket, nullptr);
    ASSERT_EQ(ticket->tabProduct->count(), 5);
    EXPECT_EQ(ticket->tabProduct->tabText(4), QStringLiteral("5"));
    EXPECT_EQ(ticket->cboAccNo->currentText(), QStringLiteral("DEMO1"));

    ticket->txtProdCode->setText(QStringLiteral("HSIZ6"));
    emit ticket->txtProdCode->editingFinished();
    ASSERT_TRUE(AdvanceOrderPoll([ticket] {
        return ticket->Caption() == QStringLiteral("Advance Order - Index Future Dec(HSIZ6)");
    })) << ticket->Caption().toStdString();

    // The ticket's account box switches the account; the load reaches the ticket.
    ticket->cboAccNo->setCurrentText(QStringLiteral("DEMO2"));
    emit ticket->cboAccNo->lineEdit()->editingFinished();
    ASSERT_TRUE(AdvanceOrderPoll([ticket] {
        return AccLoginStatus == AccStatus::Accessed &&
               ticket->lblAccName->text() == QStringLiteral("Demo Account Two");
    })) << ticket->lblAccName->text().toStdString()
        << " / " << qm::CodeText(ClientAcc.AccNo) << " / " << ticket->cboAccNo->currentText().toStdString();
    EXPECT_EQ(ticket->cboAccNo->currentText(), QStringLiteral("DEMO2"));

    // Every text shows whole, and the window's frame holds the whole ticket.
    QCoreApplication::processEvents();
    for (const std::string& cut : qm::testing::CutTexts(ticket))
        ADD_FAILURE() << cut;
    const QWidget* frame = ticket->parentWidget();
    ASSERT_NE(frame, nullptr);
    const QRect inside = ticket->geometry();
    EXPECT_TRUE(frame->contentsRect().contains(inside))
        << "ticket " << inside.width() << "x" << inside.height() << " in a frame of " << frame->width() << "x"
        << frame->height();
}

TEST_F(AdvanceOrderProgram, TheClosingPagesReadTheStockPositionTheSimFilled)
{
    frmMain->MenuItem("mnuNewOrderEntry1")->trigger();
    auto* ticket = qm::wm::LatestWindow<TfrmNewOrderEntry>();
    ASSERT_NE(ticket, nullptr);
    ticket->txtProdCode->setText(QStringLiteral("00005"));
    emit ticket->txtProdCode->editingFinished();
    ASSERT_TRUE(AdvanceOrderPoll([] { return TicketPosition("0005.HK").netQty == 800; }))
        << "DEMO1's crossing buy of 800 shares, through the strategy folder's figures";
    // With a position, the page selectors follow DEMO1's rights.
    ASSERT_TRUE(AdvanceOrderPoll([ticket] { return ticket->Control("btnStopOrder")->isEnabled(); }));
    const std::pair<Right, const char*> selectors[] = {{Right::QuickOrderEntry, "btnMarketOrder"},
                                                       {Right::EnhancedStop, "btnStopOrder"},
                                                       {Right::Oco, "btnOCO"},
                                                       {Right::OpenClosePage, "btnOpenClosePos"}};
    for (const auto& [right, selector] : selectors) {
        EXPECT_TRUE(ticket->Control(selector)->isEnabled()) << selector;
        SetRight(right, false);
        ticket->UpdateControls();
        EXPECT_FALSE(ticket->Control(selector)->isEnabled()) << selector;
        SetRight(right, true);
        ticket->UpdateControls();
    }

    ticket->SwitchPage(kPageStop);
    ticket->Named<QLineEdit>("txtStopLevel")->setText(QStringLiteral("62.000"));
    ticket->Named<QLineEdit>("txtStopTol")->setText(QStringLiteral("0.050"));
    const QString stop = ticket->Named<QLabel>("lblStopValue")->text();
    EXPECT_TRUE(stop.startsWith(QStringLiteral("Stop Loss: 62.000($-"))) << stop.toStdString();
    EXPECT_TRUE(stop.contains(QStringLiteral("\nMost Loss: 61.950($-"))) << stop.toStdString();
    EXPECT_EQ(ticket->Named<QLineEdit>("txtQty2")->text(), QStringLiteral("800")) << "the position's size";
    EXPECT_EQ(ticket->Named<QPushButton>("btnStopConfirm")->text(), QStringLiteral("Confirm(Sell)"));

    ticket->SwitchPage(kPageOco);
    ticket->Named<QLineEdit>("txtProfit")->setText(QStringLiteral("63.500"));
    ticket->Named<QLineEdit>("txtLoss")->setText(QStringLiteral("62.000"));
    ticket->Named<QLineEdit>("txtLossTol")->setText(QStringLiteral("0.050"));
    const QString oco = ticket->Named<QLabel>("lblOcoValue")->text();
    EXPECT_TRUE(oco.startsWith(QStringLiteral("Stop Profit: 63.500($"))) << oco.toStdString();
    EXPECT_EQ(ticket->Named<QLineEdit>("txtQty3")->text(), QStringLiteral("800"));
    ticket->Named<QLineEdit>("txtQty3")->setText(QStringLiteral("400"));
    // Each order sent is confirmed once, as the user's options ask.
    int confirmations = 0;
    qm::gui::ScopedDialogAnswers answers({.modalForm = [&confirmations](qm::gui::Form&) {
        ++confirmations;
        return int(qm::gui::mrYes);
    }});
    const int32_t before = ClientAcc.AccOrderList->Count();
    ticket->Named<QPushButton>("btnOcoConfirm")->click();
    ASSERT_TRUE(AdvanceOrderPoll([before] { return ClientAcc.AccOrderList->Count() > before; }));
    const TAccOrder* sent = nullptr;
    for (int32_t i = 0; i < ClientAcc.AccOrderList->Count(); ++i)
        if (ClientAcc.AccOrderList->At(i)->CondType == 4)
            sent = ClientAcc.AccOrderList->At(i);
    ASSERT_NE(sent, nullptr) << "the OCO in DEMO1's order list";
    EXPECT_EQ((std::vector<int32_t>{sent->BuySell, sent->Price, sent->Qty, sent->DownLevel, sent->DownPrice}),
              (std::vector<int32_t>{'S', 63500, 400, 62000, 61950}));

    // The close-position page has no selector of its own on the ticket.
    ticket->SwitchPage(kPageClosePos);
    ticket->Named<QLineEdit>("txtPrice1")->setText(QStringLiteral("63.000"));
    EXPECT_EQ(ticket->Named<QLabel>("lblClosePosValue")->text(), QStringLiteral("Sell To Close: 63.000"));
    ticket->Named<QLineEdit>("txtQty4")->setText(QStringLiteral("801"));
    const int32_t listed = ClientAcc.AccOrderList->Count();
    ticket->Named<QPushButton>("btnCloseConfirm")->click();
    ticket->Named<QLineEdit>("txtQty4")->setText(QStringLiteral("400"));
    ticket->Named<QPushButton>("btnCloseConfirm")->click();
    ASSERT_TRUE(AdvanceOrderPoll([listed] { return ClientAcc.AccOrderList->Count() == listed + 1; }))
        << "801 is refused, 400 goes out";
    EXPECT_EQ(confirmations, 2);
}

// The ticket on DEMO1's stock with the order hot keys on.
TfrmNewOrderEntry* OpenTicketOnTheHeldStock()
{
    frmMain->MenuItem("mnuNewOrderEntry1")->trigger();
    auto* ticket = qm::wm::LatestWindow<TfrmNewOrderEntry>();
    if (ticket == nullptr)
        return nullptr;
    ticket->txtProdCode->setText(QStringLiteral("00005"));
    emit ticket->txtProdCode->editingFinished();
    return ticket;
}

TEST_F(AdvanceOrderProgram, F6ClosesTheHeldStockAtTheMarketAndReverseAsksForTwiceIt)
{
    SetRight(Right::Derivatives, true); // the reverse button's right
    TfrmNewOrderEntry* ticket = OpenTicketOnTheHeldStock();
    ASSERT_NE(ticket, nullptr);
    auto* quickClose = ticket->Named<QPushButton>("btnQuickClosePos");
    ASSERT_TRUE(AdvanceOrderPoll([quickClose] { return quickClose->isEnabled(); }))
        << quickClose->text().toStdString();
    EXPECT_TRUE(ticket->Named<QLabel>("lblNetPosT")->text().startsWith(QStringLiteral("Open : 800@")))
        << ticket->Named<QLabel>("lblNetPosT")->text().toStdString();
    ticket->chkHotKey->click();
    EXPECT_TRUE(quickClose->text().startsWith(QStringLiteral("(F6) "))) << quickClose->text().toStdString();

    std::vector<std::string> boxes;
    qm::gui::ScopedDialogAnswers answers({.messageBox =
                                              [&boxes](const qm::gui::MessageBoxRequest& box) {
                                                  boxes.push_back(box.text.toStdString());
                                                  return int(qm::gui::mrOk);
                                              },
                                          .modalForm = [](qm::gui::Form&) { return int(qm::gui::mrYes); }});
    auto* market = static_cast<TfrmMarketOrderEntry*>(qm::wm::SharedWindow("MarketOrderEntry"));
    ASSERT_NE(market, nullptr);
    QTest::keyClick(ticket->txtPrice, Qt::Key_F3);
    ASSERT_TRUE(market->isVisible()) << "the reverse opens the market order window";
    EXPECT_EQ(market->txtProdCode->text(), QStringLiteral("0005.HK"));
    EXPECT_EQ(market->txtQty->text(), QStringLiteral("1,600")) << "twice the long 800";
    market->hide();

    QTest::keyClick(ticket->txtPrice, Qt::Key_F6);
    ASSERT_TRUE(market->isVisible()) << "the quick close opens the closing market order";
    EXPECT_EQ(market->txtQty->text(), QStringLiteral("800"));
    // At the market once the bid is known: without it nothing may go out.
    ASSERT_TRUE(AdvanceOrderPoll([market] {
        const QString price = market->txtMarketPrice->text();
        return !price.isEmpty() && price != QStringLiteral("0");
    })) << "no bid for the market price";
    market->btnSend->click();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_TRUE(AdvanceOrderPoll([] { return TicketPosition("0005.HK").netQty == 0; }))
        << "the closing sell fills at the market";
    ASSERT_TRUE(AdvanceOrderPoll([quickClose] { return !quickClose->isEnabled(); }));
    EXPECT_EQ(quickClose->text(), QStringLiteral("No position to close"));
}

// The held stock's position changes on the account: both kinds of ticket
// show it on their quick-close buttons from the change itself, before any
// data-change poll.
TEST_F(AdvanceOrderProgram, APositionChangeReachesEveryTicketsQuickCloseAtOnce)
{
    TfrmNewOrderEntry* ticket = OpenTicketOnTheHeldStock();
    ASSERT_NE(ticket, nullptr);
    frmMain->MenuItem("mnuNewSingleWin")->trigger();
    auto* single = qm::wm::LatestWindow<TfrmNewSingleWin>();
    ASSERT_NE(single, nullptr);
    single->txtProdCode->setText(QStringLiteral("00005"));
    emit single->txtProdCode->editingFinished();
    std::vector<QPushButton*> buttons = {ticket->Named<QPushButton>("btnQuickClosePos"),
                                         single->Named<QPushButton>("btnQuickClosePos")};
    ASSERT_TRUE(AdvanceOrderPoll([&] { return buttons[0]->isEnabled() && buttons[1]->isEnabled(); }));

    char key[16] = "0005.HK";
    const TAccPos* held = ClientAcc.AccPosList->FindRecord(key);
    ASSERT_NE(held, nullptr);
    TAccPos closed = *held;
    closed.InOutQty = 0;
    closed.DayLong = closed.DayShort = closed.PrevQty = 0;
    ASSERT_EQ(UpdateAccPos(kActionUpdate, ClientAcc.AccNo, closed), 0);
    BroadcastPositionChange();
    for (QPushButton* button : buttons) {
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(button->text(), QStringLiteral("No position to close"));
    }
}

// Single-window mode: the ticket opens without its title bar at the main
// window's lower right, keeps that place over a desktop's, and follows the
// main window when it is resized.
TEST_F(AdvanceOrderProgram, InSingleWindowModeTheTicketStandsAtTheMainWindowsLowerRight)
{
    struct KeptSingleWindow {
        std::function<bool()> hook = MainWindowHooks().isSingleWindow;
        int32_t width = MainClientWidth;
        int32_t height = MainClientHeight;
        ~KeptSingleWindow()
        {
            MainWindowHooks().isSingleWindow = hook;
            MainClientWidth = width;
            MainClientHeight = height;
        }
    } kept;
    MainWindowHooks().isSingleWindow = [] { return true; };
    MainClientWidth = 1200;
    MainClientHeight = 800;
    frmMain->MenuItem("mnuNewOrderEntry1")->trigger();
    auto* ticket = qm::wm::LatestWindow<TfrmNewOrderEntry>();
    ASSERT_NE(ticket, nullptr);
    EXPECT_FALSE(ticket->CaptionBarVisible());
    EXPECT_EQ(ticket->Left() + ticket->Width(), 1160) << "40 pixels inside the right edge";
    EXPECT_EQ(ticket->Top(), 360) << "above the lower area";

    TRegIniPtr ini = OpenUserIni();
    ini->WriteInteger("SingleDeskTest", "Left", 5);
    ini->WriteInteger("SingleDeskTest", "Top", 5);
    ticket->LoadDesktop(*ini, "SingleDeskTest");
    ini->EraseSection("SingleDeskTest");
    EXPECT_EQ(ticket->Top(), 360) << "the desktop's place is not read";

    MainClientWidth = 1000;
    MainClientHeight = 700;
    PlaceSingleWindowViews();
    EXPECT_EQ(ticket->Left() + ticket->Width(), 960);
    EXPECT_EQ(ticket->Top(), 260);
}

// The single window's ShortKey opens the hot-key setting box on its own
// table: the key set there is stored for the user and in force at once.
TEST_F(AdvanceOrderProgram, TheSingleWindowsShortKeySetsItsTableKeys)
{
    frmMain->MenuItem("mnuNewSingleWin")->trigger();
    auto* single = qm::wm::LatestWindow<TfrmNewSingleWin>();
    ASSERT_NE(single, nullptr);
    EXPECT_FALSE(single->HotKeys().GroupMode());
    qm::gui::ScopedDialogAnswers answers({.modalForm = [](qm::gui::Form& form) {
        if (auto* box = qobject_cast<THotkeySettingBox*>(&form)) {
            box->CheckBox1->click();
            box->findChild<QPushButton*>(QStringLiteral("btnSet5"))->click();
            EXPECT_EQ(box->Edit(5)->text(), QStringLiteral("Ctrl+F10"));
            box->btnSetting->click();
            return int(qm::gui::mrNone);
        }
        QTest::keyClick(static_cast<THotKeyEntryBox&>(form).lblHint, Qt::Key_F10, Qt::ControlModifier);
        return int(qm::gui::mrOk);
    }});
    single->btnKeySettings->click();
    EXPECT_TRUE(single->HotKeys().GroupMode());
    EXPECT_EQ(single->HotKeys().IndexOf("Ctrl+F10"), THotKeyCtrl::kSlotBuy);
    EXPECT_EQ(OpenUserIni()->ReadString("FrmKeySetting\\1", "4", ""), "Ctrl+F10");
    OpenUserIni()->EraseSection("FrmKeySetting\\1");

    // The key presses Buy once, even when its release comes while the press
    // is still at work (as while the order's question is open).
    single->txtProdCode->setText(QStringLiteral("00005"));
    emit single->txtProdCode->editingFinished();
    ASSERT_TRUE(AdvanceOrderPoll([single] { return single->btnBuy->isEnabled(); }));
    qm::gui::ScopedDialogAnswers refused({.messageBox = [](const qm::gui::MessageBoxRequest&) {
        return int(qm::gui::mrOk); // the empty price and quantity
    }});
    int pressed = 0;
    QObject::connect(single->btnBuy, &QPushButton::clicked, single, [&pressed, single] {
        ++pressed;
        QTest::keyRelease(single->txtQty, Qt::Key_F10, Qt::ControlModifier);
    });
    QTest::keyPress(single->txtQty, Qt::Key_F10, Qt::ControlModifier);
    EXPECT_EQ(pressed, 1);
}

TEST_F(AdvanceOrderProgram, TheDesktopBringsTheTicketBackWithItsTabsAndKeys)
{
    TfrmNewOrderEntry* ticket = OpenTicketOnTheHeldStock();
    ASSERT_NE(ticket, nullptr);
    ticket->tabProduct->setCurrentIndex(1);
    ticket->txtProdCode->setText(QStringLiteral("HSIZ6"));
    emit ticket->txtProdCode->editingFinished();
    ticket->tabProduct->setCurrentIndex(0);
    ticket->chkHotKey->click();
    {
        // Key B adds 20 from now on.
        qm::gui::ScopedDialogAnswers answers({.modalForm = [](qm::gui::Form& form) {
            auto& box = static_cast<TfrmQtyFunctionKey&>(form);
            box.txtQtyMode->setText(QStringLiteral("20"));
            box.btnConfirm->click();
            return int(qm::gui::mrOk);
        }});
        ticket->EditQtyKey(2);
    }
    EXPECT_EQ(ticket->Named<QPushButton>("btnFuncB")->text(), QStringLiteral("+20"));
    SaveAllDesktop(false, false);
    ticket->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(qm::gui::FindMdiChild<TfrmNewOrderEntry>(), nullptr);

    LoadAllDesktop(false);
    auto* restored = qm::gui::FindMdiChild<TfrmNewOrderEntry>();
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->tabProduct->tabText(0), QStringLiteral("0005.HK"));
    EXPECT_EQ(restored->tabProduct->tabText(1), QStringLiteral("HSIZ6"));
    EXPECT_EQ(restored->tabProduct->tabText(2), QStringLiteral("3"));
    EXPECT_TRUE(restored->chkHotKey->isChecked());
    EXPECT_EQ(restored->Named<QPushButton>("btnFuncB")->text(), QStringLiteral("+20"));
    restored->txtQty->setText(QStringLiteral("10"));
    restored->Named<QPushButton>("btnFuncB")->click();
    EXPECT_EQ(restored->txtQty->text(), QStringLiteral("30"));
}

TEST_F(AdvanceOrderProgram, APriceHandedOverFillsTheOpenTicketUnlessItsProductIsLocked)
{
    frmMain->MenuItem("mnuNewOrderEntry1")->trigger();
    auto* ticket = qm::wm::LatestWindow<TfrmNewOrderEntry>();
    ASSERT_NE(ticket, nullptr);
    ASSERT_TRUE(AdvanceOrderPoll([] {
        char key[kCodeSize];
        qm::CopyCode(key, "HSIZ6");
        return FindProduct(key) != nullptr;
    })) << "the price list";
    FillOrderEntries("HSIZ6", 21000, 0, 'B', false);
    EXPECT_EQ(ticket->CurProdCode(), "HSIZ6");
    EXPECT_EQ(ticket->tabProduct->tabText(0), QStringLiteral("HSIZ6"));
    EXPECT_EQ(ticket->txtPrice->text(), QStringLiteral("21000"));
    EXPECT_EQ(ticket->txtQty->text(), QStringLiteral("1")) << "one lot, the snap quantity";
    ticket->chkLockId->click();
    FillOrderEntries("0005.HK", 0, 0, 'B', false);
    EXPECT_EQ(ticket->CurProdCode(), "HSIZ6") << "a locked product ignores other products";
}

// The Price Info window's ask double-clicked: the open ticket takes the
// product and the ask as its price.
TEST_F(AdvanceOrderProgram, AnAskDoubleClickedInPriceInfoFillsTheOpenTicket)
{
    frmMain->MenuItem("mnuNewOrderEntry1")->trigger();
    auto* ticket = qm::wm::LatestWindow<TfrmNewOrderEntry>();
    ASSERT_NE(ticket, nullptr);
    auto* prices = qobject_cast<TfrmTreePriceBox*>(qm::wm::OpenWindow("TfrmTreePriceBox"));
    ASSERT_NE(prices, nullptr);
    prices->Table().InsertProduct("HSIZ6");
    qm::gui::Grid* grid = prices->tblPrice;
    int askColumn = -1;
    for (int col = 0; col < grid->ColCount() && askColumn < 0; ++col)
        if (grid->Cell(col, 0) == QStringLiteral("Ask"))
            askColumn = col;
    ASSERT_GE(askColumn, 0);
    const int row = prices->Table().FindProductRow("HSIZ6");
    ASSERT_GE(row, 1);
    ASSERT_TRUE(AdvanceOrderPoll([&] { return !grid->Cell(askColumn, row).trimmed().isEmpty(); }))
        << "the ask shown";
    const QString ask = grid->Cell(askColumn, row).trimmed();
    grid->SetRow(row);
    grid->SetCol(askColumn);
    grid->OnDblClickCell(askColumn, row);
    EXPECT_EQ(ticket->CurProdCode(), "HSIZ6");
    EXPECT_EQ(ticket->txtPrice->text(), ask);
    prices->Close();
}

TEST_F(AdvanceOrderProgram, KMovesBuyAskToF2InEveryOpenTicketAtOnceAndRefusesAKeyInUse)
{
    const TOrderKeyOptions kept = OrderKeys;
    frmMain->MenuItem("mnuNewOrderEntry1")->trigger();
    auto* other = qm::wm::LatestWindow<TfrmNewOrderEntry>();
    TfrmNewOrderEntry* ticket = OpenTicketOnTheHeldStock();
    ASSERT_NE(other, nullptr);
    ASSERT_NE(ticket, nullptr);
    ASSERT_NE(other, ticket);
    std::vector<Qt::Key> pressed = {Qt::Key_F6, Qt::Key_F2};
    qm::gui::ScopedDialogAnswers answers({.modalForm = [&](qm::gui::Form& form) {
        if (auto* keys = qobject_cast<TOrderHotKeySet*>(&form)) {
            EXPECT_EQ(keys->Edit(5)->text(), QStringLiteral("F5"));
            auto* set = keys->findChild<QPushButton*>(QStringLiteral("btnSet5"));
            set->click();
            EXPECT_EQ(keys->Edit(5)->text(), QStringLiteral("F5")) << "F6 is the quick-close key";
            set->click();
            EXPECT_EQ(keys->Edit(5)->text(), QStringLiteral("F2"));
            keys->btnSetting->click();
            return int(qm::gui::mrOk);
        }
        auto& entry = static_cast<THotKeyEntryBox&>(form);
        const Qt::Key key = pressed.front();
        pressed.erase(pressed.begin());
        QTest::keyClick(entry.lblHint, key);
        return int(qm::gui::mrOk);
    }});
    ticket->chkHotKey->click();
    ticket->Named<QPushButton>("btnSetHotKey")->click();
    EXPECT_TRUE(pressed.empty());
    EXPECT_EQ(OrderKeys.OrderHKFollowBuy, 113);

    QTest::keyClick(ticket->txtPrice, Qt::Key_F5);
    EXPECT_EQ(ticket->SideLock(), 0) << "F5 is no order key any more";
    QTest::keyClick(ticket->txtPrice, Qt::Key_F2);
    EXPECT_EQ(ticket->SideLock(), 'B') << "F2 follows the ask and locks Buy";
    EXPECT_EQ(other->Actions().Find("actFollowBuy")->ShortCut(), 113) << "the other ticket is re-keyed too";
    OrderKeys = kept;
}

} // namespace

// The main window owns the hot-key dialogs once it exists and may free them
// before the installation lets them go, as it does at the program's end.
TEST(HotKeyDialogs, OutliveTheirDialogsFreedByTheMainWindow)
{
    InstallProgramOnce();
    auto dialogs = std::make_unique<THotKeyDialogs>();
    ASSERT_NE(dialogs->EntryBox().parentWidget(), nullptr);
    delete &dialogs->OrderKeySet();
    delete &dialogs->EntryBox();
    EXPECT_EQ(dialogs->ExecuteOrderHotKeys(), 0);
}
