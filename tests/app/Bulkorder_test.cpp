// Bulk Enter Order as the program installs it: a dealer logs in to the
// loopback broker, Orders > Bulk Enter Order opens the window, a group of
// accounts with volume ratios is made in a data folder of the test's own,
// and Buy sends one order per account in the order of a seeded source.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Folders.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Msgdata.h"
#include "core/Options.h"
#include "core/Wiretags.h"
#include "dealer/ui/Bulkorderbox.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "orders/Bulkordertbl.h"
#include "orders/ui/Sideradios.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "shell/Mainloop.h"
#include "shell/ui/Mainwin.h"
#include "shell/ui/Windowfactory.h"
#include "sim/Simaccount.h"
#include "sim/Simserver.h"
#include "sim/Simwire.h"
#include "tests/app/Programfixture.h"
#include "tests/gui/Textfit.h"
#include "tests/integration/Simbroker.h"
#include "tests/support/Pollwait.h"

namespace {

// BULK1 is a dealer (right 2) who sends bulk orders (163) for accounts he
// has not accessed (115), with every condition the window offers: OCO (1),
// Time to Send (6), Trade Booking (16), Bull & Bear (35), Enhanced Stop
// (36), Iceberg (37) and Manual Trade (40).
constexpr char kBulkOrderData[] = R"([server]
system_id = BULKSYS
[user BULK1]
password = bulk1
rights = 0x00010046, 0x00000138, 0, 0x00080000, 0, 0x8
accounts = ACC1, ACC2, ACC3
open_account = ACC1
[account ACC1]
currency = HKD
cash = 1000000
[account ACC2]
currency = HKD
cash = 1000000
[account ACC3]
currency = HKD
cash = 1000000
[product HSIZ6]
name = Index Future Dec
instrument = HSI
market = FUTX
decimals = 0
type = 1
last_price = 20000
)";

// One order request the broker took: account, quantity and reference.
struct BulkWireOrder {
    std::string account;
    int32_t qty;
    std::string ref;
    // Compares the three members in turn, so EXPECT_EQ on two lists of orders checks accounts,
    // quantities and references and also the sequence in which the requests arrived.
    bool operator==(const BulkWireOrder&) const = default;
};

// GoogleTest finds this operator through the type's own namespace and prints a failed comparison
// as {ACC1 2 @BULK-GRP-1} instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const BulkWireOrder& o)
{
    return out << "{" << o.account << " " << o.qty << " " << o.ref << "}";
}

// What GetText returns is dropped and the text starts empty, so a request without the field
// compares as "" rather than failing here. The manual trade case relies on that for its reference.
std::string WireText(const TMsgData& body, uint16_t tag)
{
    std::string text;
    qm::sim::GetText(body, tag, 16, text);
    return text;
}

// Runs the program and its broker in one process and drives the window through its own controls.
// SetUp goes from folder and window area to broker, main loop and login; a test then opens the
// window, makes a group, enters an order and reads the requests back from the broker. PollUntil
// has to turn both ends, or no request travels.
class BulkOrderWindow : public ::testing::Test {
  protected:
    // Declared ahead of the other members, so it is destroyed after them: what InstallFolders puts
    // in place through it outlives the broker and the window area.
    qm::Installation reinstalled_;
    void SetUp() override
    {
        InstallProgramOnce();
        dataFolder_ = GetDataFolder();
        // The process id keeps test processes running side by side out of one another's folder.
        // Whatever an earlier run left under the same name is removed first, so the group file
        // starts absent.
        folder_ = std::filesystem::temp_directory_path() / ("qm-bulkorder-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        SetDataFolder(folder_.string());
        programArea_ = qm::gui::MdiArea();
        area_.resize(1200, 800);
        area_.show();
        qm::gui::SetMdiArea(&area_);
        ASSERT_EQ(broker_.Start("bulkorder", kBulkOrderData), "");
        ASSERT_EQ(broker_.StartPrices(), "");
        InstallFolders(reinstalled_);
        MainLoopInit();
        broker_.RequestLogin("BULK1", "bulk1");
        // Waits for the login, the account, the price link and HSIZ6 itself, because the tests
        // enter that product at once. The list pointer is checked before the lookup, as it may
        // still be null in the first turns.
        ASSERT_TRUE(PollUntil([] {
            return UserLoginStatus == UserStatus::LoggedIn && AccLoginStatus == AccStatus::Accessed &&
                   LinkLoginStatus[kLinkPrice] == LinkStatus::LoggedIn && PriceList &&
                   PriceList->FindRecord("HSIZ6");
        }));
        confirm_ = WindowOptions.OrderConfirm;
        WindowOptions.OrderConfirm = false;
        answers_ = std::make_unique<qm::gui::ScopedDialogAnswers>(
            qm::gui::DialogAnswers{.messageBox =
                                       [this](const qm::gui::MessageBoxRequest& box) {
                                           // The broker's book is empty: "No market price! Continue?" is
                                           // answered Yes.
                                           if (box.text != "No market price! Continue?")
                                               boxes_.push_back(box.text.toStdString());
                                           // Other boxes get Yes as well, but their text is kept
                                           // in boxes_, so a test can count them and a failed wait
                                           // can print them.
                                           return int(qm::gui::mrYes);
                                       },
                                   .modalForm =
                                       [this](qm::gui::Form& form) {
                                           boxes_.push_back("form " + form.Caption().toStdString());
                                           return int(qm::gui::mrCancel);
                                       }});
    }
    void TearDown() override
    {
        answers_.reset();
        WindowOptions.OrderConfirm = confirm_;
        // Close leaves the deletion to a posted event. Sending that event inside the loop takes
        // the window away before the next search, which could otherwise find the same window
        // again.
        while (qm::gui::Form* window = qm::gui::FindMdiChild<TfrmBulkOrderBox>()) {
            window->Close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // The program's own area goes back while area_ still exists, since area_ is a member and
        // ends with the fixture.
        qm::gui::SetMdiArea(programArea_);
        MainLoopFree();
        SetDataFolder(dataFolder_);
        std::filesystem::remove_all(folder_);
    }
    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done,
            [this] {
                // Program and broker share this thread: one turn lets the program read, lets it
                // send its queued requests, lets the broker answer and then delivers the Qt
                // events.
                MainLoopPoll();
                MainLoopReqPoll();
                broker_.Poll();
                QCoreApplication::processEvents();
            },
            30);
    }
    // Orders > Bulk Enter Order, with the accounts drawn first to last.
    TfrmBulkOrderBox* OpenFromMenu()
    {
        QAction* item = frmMain->MenuItem("mnuBulkOrderEntry");
        if (!item || !item->isEnabled())
            return nullptr;
        // Counting the windows before and after proves that the menu item opened exactly one;
        // LatestWindow alone could hand back a window opened earlier.
        const int before = qm::gui::MdiChildCount();
        item->trigger();
        if (qm::gui::MdiChildCount() != before + 1)
            return nullptr;
        auto* window = qm::wm::LatestWindow<TfrmBulkOrderBox>();
        if (window)
            window->SetRandomSource([] { return 0; });
        return window;
    }
    static void MakeGroup(TfrmBulkOrderBox& window, const char* name,
                          const std::vector<std::pair<const char*, const char*>>& accounts)
    {
        // The name is typed, added with the button and then looked up again, so the accounts that
        // follow go to the new group and not to whichever group was selected before.
        window.cboAccGroup->setEditText(name);
        window.btnAddGroup->click();
        window.cboAccGroup->setCurrentIndex(window.cboAccGroup->findText(name));
        for (const auto& [account, ratio] : accounts) {
            window.txtBulkAcc->setText(account);
            window.txtBulkVol->setText(ratio);
            window.btnAdd->click();
        }
    }
    static void EnterOrder(TfrmBulkOrderBox& window, const char* qty)
    {
        window.txtProdCode->setText("HSIZ6");
        // Setting text from code does not raise editingFinished, so the signal is sent by hand for
        // the window to take up the product.
        emit window.txtProdCode->editingFinished();
        window.txtPrice->setText("20100");
        window.txtQty->setText(qty);
    }
    // The order requests the broker took, in order.
    std::vector<BulkWireOrder> WireOrders(uint16_t id)
    {
        std::vector<BulkWireOrder> out;
        for (const qm::sim::SimReceived& received : broker_.Trade().Logic().Received()) {
            // Requests the broker refused are left out, so a count of two means two accepted
            // orders and not merely two attempts.
            if (received.id != id || !received.refusal.empty())
                continue;
            const TMsgData body(static_cast<const void*>(received.body.data()),
                                static_cast<uint32_t>(received.body.size()));
            int32_t qty = 0;
            body.GetInt32(tag::Qty, &qty);
            out.push_back({WireText(body, tag::Account), qty, WireText(body, tag::Ref)});
        }
        return out;
    }
    int32_t BookedQty(const std::string& account)
    {
        int32_t qty = 0;
        // An account without a book yields 0, the same as one whose book holds no orders, so a
        // wait may start before the broker has booked anything.
        if (const qm::sim::SimBook* book = broker_.Trade().Logic().Accounts().Book(account))
            for (const auto& [number, order] : book->orders)
                qty += order.qty;
        return qty;
    }

    std::string dataFolder_;
    std::filesystem::path folder_;
    bool confirm_ = false;
    std::vector<std::string> boxes_; // every message box and modal form, in order
    std::unique_ptr<qm::gui::ScopedDialogAnswers> answers_;
    QMdiArea area_;
    QMdiArea* programArea_ = nullptr;
    qm::testsupport::SimBroker broker_;
};

TEST_F(BulkOrderWindow, BuySendsOneOrderPerAccountOfTheGroup)
{
    TfrmBulkOrderBox* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Caption().startsWith("Bulk Enter Order"));
    EXPECT_TRUE(std::filesystem::exists(folder_ / TBulkOrderTbl::kFileName)) << "made in the data folder";
    EXPECT_EQ(window->tblBulk->Cell(0, 0), "Acc");
    EXPECT_EQ(window->tblBulk->Cell(1, 0), "Vol Ratio");
    MakeGroup(*window, "GRP", {{"ACC1", "1"}, {"ACC3", "3"}});
    EXPECT_EQ(window->tblBulk->Cell(0, 2), "ACC3");
    EXPECT_EQ(window->tblBulk->Cell(1, 2), "3");
    EnterOrder(*window, "2");
    // Requests from the login and the window's opening are dropped here, leaving those the click
    // on Buy causes.
    broker_.Trade().Logic().ClearReceived();
    window->btnBuy->click();
    ASSERT_TRUE(PollUntil([this] { return WireOrders(3103).size() == 2; }))
        << ::testing::PrintToString(boxes_);
    // Quantity 2 times the ratios 1 and 3 gives 2 and 6. The seeded source keeps ACC1 ahead of
    // ACC3, and each reference ends in a number equal to the account's ratio.
    EXPECT_EQ(WireOrders(3103),
              (std::vector<BulkWireOrder>{{"ACC1", 2, "@BULK-GRP-1"}, {"ACC3", 6, "@BULK-GRP-3"}}));
    // Receiving a request and booking its order are checked separately: the first list shows what
    // was sent, the books show that the broker acted on it.
    ASSERT_TRUE(PollUntil([this] { return BookedQty("ACC1") == 2 && BookedQty("ACC3") == 6; }))
        << "the broker took the order of the account the dealer did not access";
    EXPECT_EQ(BookedQty("ACC2"), 0);

    // A second window reads the same group back from the file.
    TfrmBulkOrderBox* second = OpenFromMenu();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, window) << "a new window each time";
    EXPECT_EQ(second->cboAccGroup->findText("GRP"), 0);
}

TEST_F(BulkOrderWindow, ARatioTimesTheQuantityAboveTheLimitSendsNothing)
{
    TfrmBulkOrderBox* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    // For ACC2 the order would be 2 times 500,000,000, that is 1,000,000,000. ACC1 alone would be
    // a valid order of 2, so an empty list at the end shows that one bad account holds back the
    // whole group.
    MakeGroup(*window, "BIG", {{"ACC1", "1"}, {"ACC2", "500,000,000"}});
    EnterOrder(*window, "2");
    broker_.Trade().Logic().ClearReceived();
    window->btnBuy->click();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].rfind("Invalid quantity!", 0), 0u) << boxes_[0];
    // Nothing signals that a request was not sent, so a fixed twenty turns give a stray one the
    // time to reach the broker before the list is checked.
    for (int i = 0; i < 20; ++i) {
        MainLoopPoll();
        MainLoopReqPoll();
        broker_.Poll();
    }
    EXPECT_TRUE(WireOrders(3103).empty());
    EXPECT_EQ(window->txtQty->text(), "2") << "the entry stays for the user to correct";
}

TEST_F(BulkOrderWindow, AManualTradeGoesOutAsATradeAction)
{
    TfrmBulkOrderBox* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    MakeGroup(*window, "MT", {{"ACC1", "2"}});
    EnterOrder(*window, "1");
    const int manual = window->cboCond->findText("Manual Trade");
    ASSERT_GE(manual, 0);
    window->cboCond->setCurrentIndex(manual);
    window->txtShortCode->setText("AB,12");
    broker_.Trade().Logic().ClearReceived();
    window->btnBuy->click();
    ASSERT_TRUE(PollUntil([this] { return !WireOrders(3135).empty(); }));
    // A trade action carries no reference; its text keeps the BCAN's letters and digits.
    EXPECT_EQ(WireOrders(3135), (std::vector<BulkWireOrder>{{"ACC1", 2, ""}}));
    // The search is dereferenced without a check because the wait above has already seen a request
    // with this id, and no turn has run since.
    const qm::sim::SimReceived& action =
        *std::find_if(broker_.Trade().Logic().Received().begin(), broker_.Trade().Logic().Received().end(),
                      [](const qm::sim::SimReceived& r) { return r.id == 3135; });
    const TMsgData body(static_cast<const void*>(action.body.data()),
                        static_cast<uint32_t>(action.body.size()));
    std::string text;
    qm::sim::GetText(body, tag::ChangeText, 100, text);
    // The typed AB,12 loses its own comma, so the four commas in front remain the only separators
    // in the text.
    EXPECT_EQ(text, ",,,,AB12");
    EXPECT_TRUE(WireOrders(3103).empty());
}

// Every page of the window, in each language, lies inside 355 x 405 with
// its texts whole: the order form it shares with Enter Order is wider.
TEST_F(BulkOrderWindow, EveryPageFitsTheWindowsOwnSizeInEachLanguage)
{
    TfrmBulkOrderBox* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    window->txtProdCode->setText("HSIZ6");
    const QRect client(0, 0, 355, 405);
    // Faults are gathered with their language and page and reported together, so one run shows
    // each page that does not fit instead of stopping at the first.
    std::vector<std::string> faults;
    for (const int32_t language : {LANG_ENGLISH, LANG_TRADITIONAL, LANG_SIMPLIFIED}) {
        SetLanguage(language);
        QCoreApplication::processEvents();
        for (int item = 0; item < window->cboCond->count(); ++item) {
            window->cboCond->setCurrentIndex(item);
            QCoreApplication::processEvents();
            const std::string page =
                std::to_string(language) + " " + window->cboCond->currentText().toStdString();
            if (window->ClientWidth() != client.width() || window->ClientHeight() != client.height())
                faults.push_back(page + ": client " + std::to_string(window->ClientWidth()) + "x" +
                                 std::to_string(window->ClientHeight()));
            for (const QWidget* widget : window->findChildren<QWidget*>()) {
                if (!widget->isVisibleTo(window) || widget->isWindow() ||
                    window->Panel2->isAncestorOf(widget))
                    continue;
                // Position and size are brought into the window's coordinates. QRect counts its
                // right and bottom edges inclusively, so a widget that just fits reports 354,404
                // at most.
                const QRect at(widget->mapTo(window, QPoint(0, 0)), widget->size());
                if (!client.contains(at))
                    faults.push_back(page + ": " + widget->metaObject()->className() + " '" +
                                     widget->objectName().toStdString() + "' " + std::to_string(at.right()) +
                                     "," + std::to_string(at.bottom()));
            }
            for (const std::string& cut : qm::testing::CutTexts(window))
                faults.push_back(page + ": " + cut);
        }
    }
    SetLanguage(LANG_ENGLISH);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    EXPECT_FALSE(window->Panel2->isVisible()) << "the AE grids show only in a larger window";
}

// The window applies the entry rules and the derived prices: AO takes the
// price box, an empty product box stops the send, and the Enhanced Stop's
// limit and tolerance follow each other.
TEST_F(BulkOrderWindow, EntryRulesAndDerivedPricesReachTheControls)
{
    TfrmBulkOrderBox* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->btnBuy->isEnabled()) << "no product yet";
    EnterOrder(*window, "2");
    EXPECT_TRUE(window->btnBuy->isEnabled());
    window->chkAuctionOrder->click();
    EXPECT_EQ(window->txtPrice->text(), "AO");
    EXPECT_FALSE(window->txtPrice->isEnabled());
    // Taking AO off empties the price box; the 20100 typed earlier does not come back.
    window->chkAuctionOrder->click();
    EXPECT_EQ(window->txtPrice->text(), "");
    EXPECT_TRUE(window->txtPrice->isEnabled());
    window->chkAuctionOrder->click();
    window->ResetAfterSend();
    window->UpdateControls();
    EXPECT_FALSE(window->chkAuctionOrder->isChecked());
    EXPECT_EQ(window->txtPrice->text(), "") << "the reset takes AO off with its text";
    EXPECT_TRUE(window->txtPrice->isEnabled());

    const int stop = window->cboCond->findText("Enhanced Stop");
    ASSERT_GE(stop, 0);
    window->cboCond->setCurrentIndex(stop);
    ASSERT_TRUE(window->pnlStopOrder->isVisible());
    window->rgpStopBuySell->SetItemIndex(0);
    // Setting the index from code does not stand for a click, so the handler is called as the
    // radio group would call it.
    window->rgpStopBuySell->OnClick(0);
    EXPECT_EQ(window->SideLock(), 'B');
    EXPECT_TRUE(window->btnSell->isHidden()) << "the Buy lock hides Sell";
    window->txtStopLevel->setText("20000");
    window->chkStopTol->click();
    window->txtStopTol->setText("2");
    emit window->txtStopTol->editingFinished();
    // With the Buy side locked the limit is level plus tolerance, 20000 + 2. The other way round,
    // a typed limit of 20005 gives the tolerance 5.
    EXPECT_EQ(window->txtPrice->text(), "20002");
    window->txtPrice->setText("20005");
    emit window->txtPrice->editingFinished();
    EXPECT_EQ(window->txtStopTol->text(), "5");

    // Leaving the lock shows both buttons again.
    window->UnlockSide();
    EXPECT_EQ(window->SideLock(), 0);
    EXPECT_FALSE(window->btnSell->isHidden());
}

} // namespace
