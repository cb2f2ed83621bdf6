// The stored orders as the program installs them, against the loopback
// broker: Orders > Stored Order opens the window, Add Order defines a ticket
// that follows the bid, Ctrl and its key send it to the broker with its
// reference, Ctrl+Shift and the key delete it there, and the ticket is the
// user's again after logging out and in.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/Folders.h"
#include "core/Commondata.h"
#include "core/Options.h"
#include "core/Regini.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/Registry.h"
#include "session/Loginreply.h"
#include "shell/Mainloop.h"
#include "shell/ui/Mainwin.h"
#include "strategy/Storeorderdefine.h"
#include "strategy/ui/Frmstoreorder.h"
#include "strategy/ui/Ordersetbox.h"
#include "tests/app/Programfixture.h"
#include "tests/integration/Simbroker.h"
#include "tests/support/Pollwait.h"

namespace {

// The broker reads its server, user, account and product from this text. ACC1 is the user's only
// account and also the one opened, so a login can end with it accessed. The last price of 20150
// lies well above the 20098 the test bids later, which keeps that buy order from trading at once.
constexpr char kStoredOrdersData[] = R"([server]
system_id = STORESYS
[user STORE1]
password = store1
rights = 0, 0, 0x00200000, 0, 0, 0
accounts = ACC1
open_account = ACC1
[account ACC1]
currency = HKD
cash = 1000000
[product HSIZ6]
decimals = 0
last_price = 20150
)";

// The program installed and started, STORE1 logged in with ACC1 accessed,
// and HSIZ6 in the market-data store with a bid of 20150.
class StoredOrdersWindow : public ::testing::Test {
  protected:
    // Builds the fixture in a fixed order: the broker starts before the hooks are installed again,
    // the main loop exists before LogIn polls it, and the product goes in last. TearDown undoes
    // the window area and the main loop.
    void SetUp() override
    {
        InstallProgramOnce();
        // The program's own area is remembered here, because the windows of the test open in area_
        // and TearDown has to hand the old one back.
        programArea_ = qm::gui::MdiArea();
        area_.show();
        qm::gui::SetMdiArea(&area_);
        ASSERT_EQ(broker_.Start("storedorders", kStoredOrdersData), "");
        // The broker's start reset the session's hooks: the program sets them
        // again, over the first installation's until the test ends.
        InstallFolders(reinstalled_);
        MainLoopInit();
        // With the confirmation on, a send by key shows a dialog first, which the first test
        // counts as its single question.
        WindowOptions.OrderConfirm = true;
        LogIn();
        // Zeroed first, so fields not set below start from zero. With a tick of 1, one tick is one
        // point in the price, and a follow offset of -2 takes two points off the bid.
        TProduct future{};
        qm::CopyCode(future.ProductCode, "HSIZ6");
        future.TickSize = 1;
        future.LotSize = 1;
        future.ProductType = kProdFuture;
        future.StaticLoaded = 1;
        future.BidPrice[0] = 20150;
        future.AskPrice[0] = 20151;
        future.BidQty[0] = future.AskQty[0] = 5;
        // One price level on each side, so index 0 is the only entry filled in the price and
        // quantity arrays.
        future.BidLevels = future.AskLevels = 1;
        future.TradePrice[0] = 20150;
        ASSERT_EQ(PriceList->AddRecord(future), 0);
    }
    void TearDown() override
    {
        // Closing alone need not destroy a window; the deferred delete is delivered by hand, so
        // the next search does not find the same window again.
        while (qm::gui::Form* window = qm::gui::FindMdiChild<TStoreOrderForm>()) {
            window->Close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // area_ is destroyed after this method, so the global pointer must leave it now.
        qm::gui::SetMdiArea(programArea_);
        MainLoopFree();
    }
    // Also called by the test after a logout. It returns once the user, the account and the
    // client's order list are all there, since later checks read that list; on a timeout the
    // failure prints both states.
    void LogIn()
    {
        broker_.RequestLogin("STORE1", "store1");
        ASSERT_TRUE(PollUntil([] {
            return UserLoginStatus == UserStatus::LoggedIn && AccLoginStatus == AccStatus::Accessed &&
                   ClientAcc.AccOrderList;
        })) << int(UserLoginStatus)
            << " " << int(AccLoginStatus);
    }
    // Gives null when the menu item is missing or disabled, or when no window appeared, so callers
    // assert the result before using it.
    TStoreOrderForm* OpenFromMenu()
    {
        QAction* item = frmMain->MenuItem("mnuStoredOrder");
        if (!item || !item->isEnabled())
            return nullptr;
        item->trigger();
        return qm::gui::FindMdiChild<TStoreOrderForm>();
    }
    // Drives both ends of the connection from one thread: the program's loop, its requests, then
    // the broker. Without these calls neither side would move while the test waits for `done`.
    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done,
            [this] {
                MainLoopPoll();
                MainLoopReqPoll();
                broker_.Trade().Poll();
            },
            30);
    }
    // The broker's working orders of ACC1 with this reference (not traded,
    // deleted or part-traded and deleted).
    std::vector<const qm::sim::SimOrder*> BrokerOrders(const std::string& ref)
    {
        // The pointers lead into the broker's own book, so they hold only until it changes; the
        // tests fetch them anew after polling. An account without a book gives an empty list, just
        // as one without working orders does.
        std::vector<const qm::sim::SimOrder*> found;
        if (const qm::sim::SimBook* book = broker_.Trade().Logic().Accounts().Book("ACC1"))
            for (const auto& [number, order] : book->orders)
                if (order.ref == ref && order.status != 9 && order.status != 10 && order.status != 28)
                    found.push_back(&order);
        return found;
    }

    // Members are destroyed in reverse order: the broker goes first, then the area, and these
    // hooks last.
    qm::Installation reinstalled_;
    QMdiArea area_;
    QMdiArea* programArea_ = nullptr;
    qm::testsupport::SimBroker broker_;
};

TEST_F(StoredOrdersWindow, AnOrderDefinedInTheWindowGoesOutByItsKeyAndComesBackAfterALogin)
{
    TStoreOrderForm* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    // An empty store already shows two rows, and the other test sees two with one order stored, so
    // the row count does not tell how many orders there are.
    EXPECT_EQ(window->StoreOrdTbl->RowCount(), 2);
    const QPalette gridColors = window->StoreOrdTbl->palette();
    EXPECT_NE(gridColors.color(QPalette::Highlight), gridColors.color(QPalette::HighlightedText))
        << "the selected stored order can be read";
    // This reference is used again after the window has been closed and deleted, so the store has
    // to outlive its window.
    TStoreOrderStore& store = window->Store();

    std::vector<std::string> questions;
    // Message boxes are recorded by their text, and a modal form other than the ticket dialog as
    // "confirm"; both are answered Yes until the test ends.
    qm::gui::ScopedDialogAnswers answers({
        .messageBox =
            [&questions](const qm::gui::MessageBoxRequest& request) {
                questions.push_back(request.text.toStdString());
                return int(qm::gui::mrYes);
            },
        .modalForm =
            [&questions](qm::gui::Form& form) {
                auto* setting = qobject_cast<TOrderSetting*>(&form);
                if (setting == nullptr) {
                    questions.push_back("confirm");
                    return int(qm::gui::mrYes);
                }
                setting->txtProdCode->setText("HSIZ6");
                // setText does not count as the user finishing an edit, so the product is applied
                // by a call before the follow choice and offset are entered.
                setting->ApplyProduct();
                setting->rbFollowBid->click();
                QTest::keyClicks(setting->txtPriceOffset, "-2");
                setting->txtQty->setText("1");
                // Typed as real key presses in lower case; the ticket keeps 'A' and derives its
                // reference from it.
                QTest::keyClicks(setting->txtHotkey, "a");
                EXPECT_EQ(setting->txtRef->text(), "VQOrder_A");
                setting->btBuy->click();
                return setting->ModalResult();
            },
    });
    // The dialog is answered inside this call, so the new ticket can be checked without polling.
    window->muAdd->trigger();
    ASSERT_EQ(store.StoreOrderList()->Count(), 1);
    EXPECT_EQ(store.StoreOrderList()->At(0)->ShortCut, 'A');
    EXPECT_EQ(store.StoreOrderList()->At(0)->PriceFollow, kFollowBid);
    EXPECT_EQ(store.StoreOrderList()->At(0)->PriceOffset, -2);

    // The next price update moves it to the bid less two ticks.
    // The dialog's subscription cleared the prices until they arrive.
    TProduct& quote = *PriceList->FindRecord("HSIZ6");
    quote.BidPrice[0] = 20100;
    quote.AskPrice[0] = 20101;
    quote.TradePrice[0] = 20100;
    // The fields above were written straight into the record; marking the key announces the
    // change. The bid of 20100 less 2 x 1 then gives 20098, shown in column 4 of row 1.
    PriceList->MarkUpdatedByKey("HSIZ6");
    ASSERT_TRUE(PollUntil([window] { return window->StoreOrdTbl->Cell(4, 1) == "20098(B -2)"; }));

    // Copied after the price has moved, so the comparison below covers only what the send does.
    const TStoreOrder beforeSend = *store.StoreOrderList()->At(0);
    window->StoreOrdTbl->setFocus();
    QTest::keyClick(window->StoreOrdTbl, Qt::Key_A, Qt::ControlModifier);
    // A single entry also shows that neither adding the ticket nor sending it raised a message
    // box.
    EXPECT_EQ(questions, std::vector<std::string>{"confirm"});
    EXPECT_TRUE(window->Table().Sent());
    ASSERT_TRUE(PollUntil([this] { return BrokerOrders("VQOrder_A").size() == 1; }));
    EXPECT_EQ(BrokerOrders("VQOrder_A")[0]->price, 20098) << "below the broker's market, so it stays working";
    EXPECT_EQ(std::memcmp(store.StoreOrderList()->At(0), &beforeSend, sizeof beforeSend), 0)
        << "a send leaves the stored order as it was";

    // The broker's book can hold the order before the client's list does, so the delete key waits
    // for the client's list as well.
    ASSERT_TRUE(PollUntil([] { return ClientAcc.AccOrderList && ClientAcc.AccOrderList->Count() == 1; }));
    QTest::keyClick(window->StoreOrdTbl, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(PollUntil([this] { return BrokerOrders("VQOrder_A").empty(); }));

    // From here `window` points at a deleted form until OpenFromMenu sets it again.
    window->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UserLogout();
    ASSERT_TRUE(PollUntil([] { return UserLoginStatus != UserStatus::LoggedIn; }));
    EXPECT_EQ(store.StoreOrderList()->Count(), 0) << "the logout takes the user's stored orders away";
    LogIn();
    window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(store.StoreOrderList()->Count(), 1);
    EXPECT_EQ(store.StoreOrderList()->At(0)->ShortCut, 'A');
}

// The Delete key deletes the selected stored order after the question; while
// the account is an AE's net view it neither asks nor deletes.
TEST_F(StoredOrdersWindow, TheDeleteKeyIsRefusedWhileTheAccountIsAnAEsView)
{
    TStoreOrderForm* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    // Put straight into the store without the dialog, so the fields the window needs are filled by
    // hand.
    TStoreOrder stored{};
    stored.StoredOrderNo = 1;
    qm::CopyCode(stored.Order.ProdCode, "HSIZ6");
    stored.Order.BuySell = 'B';
    stored.Order.Price = 20100;
    stored.Order.Qty = 1;
    stored.ShortCut = 'A';
    // Copies the nine characters without a terminator; the zeroed record supplies what follows.
    std::memcpy(stored.Order.Ref, "VQOrder_A", 9);
    ASSERT_EQ(window->Store().AddStoreOrder(stored), kListOk);
    // The store changed without the window's doing, so it is told to redraw before row 1 is
    // selected.
    window->Refresh();
    ASSERT_EQ(window->StoreOrdTbl->RowCount(), 2);
    std::vector<std::string> questions;
    qm::gui::ScopedDialogAnswers answers(
        {.messageBox = [&questions](const qm::gui::MessageBoxRequest& request) {
            questions.push_back(request.text.toStdString());
            return int(qm::gui::mrYes);
        }});
    window->StoreOrdTbl->setFocus();
    window->StoreOrdTbl->SetRow(1);

    // The flag is global, so it is raised for this one key press and lowered before the results
    // are checked.
    AccessedAsAE = true;
    QTest::keyClick(window->StoreOrdTbl, Qt::Key_Delete);
    AccessedAsAE = false;
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(window->Store().StoreOrderList()->Count(), 1);

    // The same key on the same row now asks once and deletes, which ties the refusal above to the
    // flag alone.
    QTest::keyClick(window->StoreOrdTbl, Qt::Key_Delete);
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(window->Store().StoreOrderList()->Count(), 0);
}

} // namespace
