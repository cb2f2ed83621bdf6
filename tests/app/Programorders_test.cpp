// The program orders as the program installs them, against the loopback
// broker and a CSV file served by quelmont-ddesheet: Tools > DDE Program
// Trade > DDE Program Order opens the window, Add defines program order #1
// on three cells, Open Link and Run with Auto put its order at the broker,
// a new price in the file changes it, "DEL" deletes it, Account Info lists
// the order while it works, and after the window is opened again
// quelmont-ddecat reads its row from the "ProgramOrder" topic of the
// terminal's own DDE service.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPalette>
#include <QProcess>
#include <QRadioButton>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "accounts/ui/Accbox.h"
#include "app/Folders.h"
#include "core/Ddeservice.h"
#include "core/Options.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Pricedata.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/Grid.h"
#include "platform/gui/Registry.h"
#include "shell/Mainloop.h"
#include "shell/ui/Mainwin.h"
#include "strategy/ui/Frmddeorder.h"
#include "tests/app/Programfixture.h"
#include "tests/integration/Simbroker.h"
#include "tests/support/Diewithparent.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"

namespace {

constexpr char kProgramOrdersData[] = R"([server]
system_id = PROGSYS
[user PROG1]
password = prog1
# program orders, and sent orders matched with the broker's as the demo users have
rights = 0, 0, 0x04100000, 0, 0, 0
accounts = ACC1
open_account = ACC1
[account ACC1]
currency = HKD
cash = 1000000
# a working order of its own, so that Account Info shows a row before the program's order comes
order = HSIZ6 S 1 20400
[product HSIZ6]
decimals = 0
last_price = 20150
)";

// The process, once started, dies with this test program however it ends.
void DieWithThisProgram(QProcess& process)
{
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] { qm::testsupport::DieWithParent(parent); });
}

// The program installed with a runtime folder of its own, PROG1 logged in
// with ACC1 accessed, HSIZ6 in the market-data store and the sheet served
// under a service named for this test. The runtime folder the test points
// XDG_RUNTIME_DIR at goes with the test, so the variable is put back: later
// tests would start the DDE service under a folder that no longer exists.
class ProgramOrdersWindow : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        runtime_ = std::filesystem::temp_directory_path() / ("qm-progorders-" + std::to_string(::getpid()));
        std::filesystem::create_directories(runtime_);
        std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        sheetFile_ = runtime_ / "sheet.csv";
        WriteSheet("19900,2,0\n");
        service_ = "QmSheet" + std::to_string(::getpid());
        sheet_.setProgram(QM_DDESHEET_PROGRAM);
        DieWithThisProgram(sheet_);
        sheet_.setArguments(
            {QString::fromStdString(sheetFile_.string()), QString::fromStdString(service_), "Book1"});
        sheet_.start();
        ASSERT_TRUE(sheet_.waitForReadyRead(10000)) << "the sheet serves";

        InstallProgramOnce();
        programArea_ = qm::gui::MdiArea();
        area_.show();
        qm::gui::SetMdiArea(&area_);
        ASSERT_EQ(broker_.Start("programorders", kProgramOrdersData), "");
        InstallFolders(reinstalled_);
        MainLoopInit();
        ASSERT_NE(DdeService(), nullptr);
        broker_.RequestLogin("PROG1", "prog1");
        ASSERT_TRUE(PollUntil([] {
            return UserLoginStatus == UserStatus::LoggedIn && AccLoginStatus == AccStatus::Accessed &&
                   ClientAcc.AccOrderList;
        }));
        TProduct future{};
        qm::CopyCode(future.ProductCode, "HSIZ6");
        future.TickSize = 1;
        future.LotSize = 1;
        future.ProductType = kProdFuture;
        future.StaticLoaded = 1;
        future.TradePrice[0] = 20150;
        ASSERT_EQ(PriceList->AddRecord(future), 0);
    }
    void TearDown() override
    {
        CloseWindows();
        if (qm::gui::Form* accounts = qm::gui::FindMdiChild<TfrmAccBox>()) {
            accounts->Close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        qm::gui::SetMdiArea(programArea_);
        MainLoopFree();
        sheet_.terminate();
        sheet_.waitForFinished(5000);
        std::filesystem::remove_all(runtime_);
    }
    void CloseWindows()
    {
        while (qm::gui::Form* window = qm::gui::FindMdiChild<TfrmDdeOrder2>()) {
            window->Close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    void WriteSheet(const std::string& text) { std::ofstream(sheetFile_, std::ios::trunc) << text; }
    TfrmDdeOrder2* OpenFromMenu()
    {
        QAction* item = frmMain->MenuItem("mnuProgramOrder");
        if (!item || !item->isEnabled())
            return nullptr;
        item->trigger();
        return qm::gui::FindMdiChild<TfrmDdeOrder2>();
    }
    // As the program runs: what a main step queued leaves in the request
    // step, and the next main step may come before the broker's answer.
    bool PollUntil(const std::function<bool()>& done)
    {
        return qm::testsupport::PollUntil(
            done,
            [this] {
                MainLoopPoll();
                MainLoopReqPoll();
                MainLoopPoll();
                broker_.Trade().Poll();
            },
            30);
    }
    // The data row of Account Info's order grid that shows the order; -1.
    static int AccountInfoRowOf(const TfrmAccBox& accounts, int orderNo)
    {
        const QString number = QString::number(orderNo);
        for (int row = 1; row < accounts.tblOrder->RowCount(); ++row)
            for (int col = 0; col < accounts.tblOrder->ColCount(); ++col)
                if (accounts.tblOrder->Cell(col, row) == number)
                    return row;
        return -1;
    }
    std::vector<const qm::sim::SimOrder*> BrokerOrders(const std::string& ref)
    {
        std::vector<const qm::sim::SimOrder*> found;
        if (const qm::sim::SimBook* book = broker_.Trade().Logic().Accounts().Book("ACC1"))
            for (const auto& [number, order] : book->orders)
                if (order.ref == ref && order.status != 9 && order.status != 10 && order.status != 28)
                    found.push_back(&order);
        return found;
    }
    // quelmont-ddecat's reading of an item of the terminal's service, the
    // program polled meanwhile so that the service answers.
    std::string DdeCat(const std::string& topic, const std::string& item)
    {
        QProcess cat;
        DieWithThisProgram(cat);
        cat.start(QM_DDECAT_PROGRAM, {QString::fromLatin1(kDdeServiceName), QString::fromStdString(topic),
                                      QString::fromStdString(item)});
        EXPECT_TRUE(cat.waitForStarted(5000));
        EXPECT_TRUE(
            PollUntil([&cat] { return cat.state() == QProcess::NotRunning || cat.waitForFinished(1); }));
        return cat.readAllStandardOutput().toStdString();
    }

    int Message(const qm::gui::MessageBoxRequest& request)
    {
        messages_.push_back(request.text.toStdString());
        return int(qm::gui::mrOk);
    }

    std::vector<std::string> messages_;
    // No message box waits for a hand.
    qm::gui::ScopedDialogAnswers messageAnswers_{
        {.messageBox = [this](const qm::gui::MessageBoxRequest& request) { return Message(request); }}};
    std::filesystem::path runtime_;
    std::filesystem::path sheetFile_;
    std::string service_;
    QProcess sheet_;
    qm::Installation reinstalled_;
    QMdiArea area_;
    QMdiArea* programArea_ = nullptr;
    qm::testsupport::SimBroker broker_;
};

TEST_F(ProgramOrdersWindow, ASheetDrivesOneOrderAndTheTopicCarriesItsRow)
{
    QAction* accountInfo = frmMain->MenuItem("mnuAccountInfo");
    ASSERT_TRUE(accountInfo && accountInfo->isEnabled());
    accountInfo->trigger();
    const TfrmAccBox* accounts = qm::gui::FindMdiChild<TfrmAccBox>();
    ASSERT_NE(accounts, nullptr);
    TfrmDdeOrder2* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    qm::gui::ScopedDialogAnswers answers({
        .messageBox = [this](const qm::gui::MessageBoxRequest& request) { return Message(request); },
        .modalForm =
            [](qm::gui::Form& form) {
                auto* dialog = qobject_cast<TfrmAddDdeOrder*>(&form);
                if (dialog == nullptr)
                    return int(qm::gui::mrCancel);
                dialog->txtProdCode->setText("HSIZ6");
                dialog->radBuy->setChecked(true);
                dialog->txtPriceLink->setText("R1C1");
                dialog->txtQtyLink->setText("R1C2");
                dialog->txtPosLink->setText("R1C3");
                dialog->btnActionClick();
                return dialog->ModalResult();
            },
    });
    window->mnuAddDdeOrder->trigger();
    ASSERT_EQ(window->Engine().Orders().Count(), 1);
    const QPalette gridColors = window->tblDdeOrder->palette();
    EXPECT_NE(gridColors.color(QPalette::Highlight), gridColors.color(QPalette::HighlightedText))
        << "the selected program order can be read";
    EXPECT_EQ(window->Engine().Orders().At(0)->ProgOrderNo, 1);

    window->txtService->setText(QString::fromStdString(service_));
    window->txtTopic->setText("Book1");
    window->btnOpenLinkClick();
    ASSERT_TRUE(window->Engine().LinkOpen()) << ::testing::PrintToString(messages_);
    EXPECT_EQ(window->Link().PeerPid(), sheet_.processId()) << "the peer is the sheet";
    window->chkAutoUpdateQty->setChecked(true);
    window->ShowRowMenu(1);
    ASSERT_TRUE(window->mnuRunDdeOrder->isEnabled());
    window->mnuRunDdeOrder->trigger();

    ASSERT_TRUE(PollUntil([this] { return BrokerOrders("@ProgramOrd_1").size() == 1; }));
    EXPECT_EQ(BrokerOrders("@ProgramOrd_1")[0]->price, 19900);
    EXPECT_EQ(BrokerOrders("@ProgramOrd_1")[0]->qty, 2);
    EXPECT_EQ(BrokerOrders("@ProgramOrd_1")[0]->side, 'B');
    const int orderNo = BrokerOrders("@ProgramOrd_1")[0]->orderNo;
    EXPECT_TRUE(PollUntil([&] { return AccountInfoRowOf(*accounts, orderNo) >= 1; }))
        << "Account Info lists the program order's order";

    WriteSheet("19905,2,0\n");
    ASSERT_TRUE(PollUntil([this] {
        const auto orders = BrokerOrders("@ProgramOrd_1");
        return orders.size() == 1 && orders[0]->price == 19905;
    }));
    WriteSheet("19905,2,DEL\n");
    ASSERT_TRUE(PollUntil([this] { return BrokerOrders("@ProgramOrd_1").empty(); }));
    EXPECT_TRUE(PollUntil([&] { return AccountInfoRowOf(*accounts, orderNo) == -1; }));

    CloseWindows();
    window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    const std::string row = DdeCat("ProgramOrder", "programorder_1");
    EXPECT_EQ(row.substr(0, 8), "1\tHSIZ6\t") << row;
    EXPECT_NE(row.find("R1C1("), std::string::npos) << row;
}

TEST_F(ProgramOrdersWindow, ThePeerEndingTheConversationStopsEveryProgramOrder)
{
    TfrmDdeOrder2* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    TProgramOrder po{};
    po.ProgOrderNo = 1;
    qm::CopyCode(po.ProdCode, "HSIZ6");
    po.BuySell = 'B';
    CopyField(po.PriceLink, "R9C9"); // no such cell
    ASSERT_EQ(window->Engine().Orders().Append(po), 0);
    window->txtService->setText(QString::fromStdString(service_));
    window->txtTopic->setText("Book1");
    window->btnOpenLinkClick();
    ASSERT_TRUE(window->Engine().LinkOpen()) << ::testing::PrintToString(messages_);
    window->Engine().RunAll(0);
    for (int i = 0; i < 20; ++i)
        window->Poll(); // the missing cell is no blocked window and no order
    EXPECT_TRUE(BrokerOrders("@ProgramOrd_1").empty());

    sheet_.terminate();
    ASSERT_TRUE(sheet_.waitForFinished(5000));
    ASSERT_TRUE(PollUntil([window] { return !window->Engine().LinkOpen(); }));
    EXPECT_EQ(window->Engine().Orders().At(0)->State, kPoStop);
    EXPECT_TRUE(window->btnOpenLink->isEnabled());
    EXPECT_EQ(window->stbar->text(), "Closed");

    window->btnOpenLinkClick();
    EXPECT_FALSE(window->Engine().LinkOpen());
    EXPECT_EQ(messages_, std::vector<std::string>{"Failed to Link!"}) << "the sheet is gone";
}

// Add takes its number from the saved counter: after #1 is deleted the
// next program order is #2, so a sheet's "programorder_1" never reads it.
TEST_F(ProgramOrdersWindow, ADeletedProgramOrdersNumberIsNotGivenAgain)
{
    TfrmDdeOrder2* window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    qm::gui::ScopedDialogAnswers answers({
        .messageBox = [this](const qm::gui::MessageBoxRequest& request) { return Message(request); },
        .modalForm =
            [](qm::gui::Form& form) {
                auto* dialog = qobject_cast<TfrmAddDdeOrder*>(&form);
                if (dialog == nullptr)
                    return int(qm::gui::mrCancel);
                dialog->txtProdCode->setText("HSIZ6");
                dialog->radSell->setChecked(true);
                dialog->txtPriceLink->setText("R1C1");
                dialog->btnActionClick();
                return dialog->ModalResult();
            },
    });
    window->mnuAddDdeOrder->trigger();
    ASSERT_EQ(window->Engine().Orders().Count(), 1);
    EXPECT_EQ(window->Engine().Orders().At(0)->ProgOrderNo, 1);
    window->ShowRowMenu(1);
    ASSERT_TRUE(window->mnuDeleteDdeOrder->isEnabled());
    window->mnuDeleteDdeOrder->trigger();
    ASSERT_EQ(window->Engine().Orders().Count(), 0);

    window->mnuAddDdeOrder->trigger();
    ASSERT_EQ(window->Engine().Orders().Count(), 1);
    EXPECT_EQ(window->Engine().Orders().At(0)->ProgOrderNo, 2);
    EXPECT_TRUE(messages_.empty()) << messages_.front();
}

} // namespace
