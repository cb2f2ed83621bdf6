// The small-style entry and change forms against the loopback broker: an
// order typed into the entry form is filled, refused fields send nothing,
// a resting order is changed and deleted from the change dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "base/registry/Reginifile.h"
#include "core/Langtext.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "orders/ui/Orderchange2.h"
#include "orders/ui/Orderentry2.h"
#include "platform/gui/Dialogs.h"
#include "session/Multiswitch.h"
#include "shell/ui/Shareddlghost.h"
#include "shell/ui/Windowfactory.h"
#include "tests/gui/Ordersim.h"

namespace {

// The key for FindProduct as a buffer of the full code width instead of a shorter literal. It is
// static so that the pointer stays valid after the return.
const char* SmallHsiKey()
{
    static char key[kCodeSize];
    qm::CopyCode(key, "HSIF6");
    return key;
}

// Adds the small entry and change forms to the order sim. The entry form is shown from the start;
// the change form stays hidden until ChangeInDialog opens it on a listed order.
class SmallOrderForms : public qm::test::OrderSimTest {
  protected:
    void SetUp() override
    {
        OrderSimTest::SetUp();
        if (HasFatalFailure())
            return;
        // OrderRequest is shared by the program, so a limit left by an earlier test is removed
        // before the forms are built.
        OrderRequest.MaxQty = 0;
        entry_ = new TfrmOrderEntry2;
        entry_->Show();
        change_ = new TfrmOrderChange2;
    }
    void TearDown() override
    {
        // The forms go first, while the prices, the lists and the link that the base TearDown
        // takes away still exist.
        delete change_;
        delete entry_;
        OrderSimTest::TearDown();
    }

    // Types an order into the entry form the way a user does.
    void Type(const char* product, const char* price, const char* qty)
    {
        entry_->txtProdCode->setText(QString::fromLatin1(product));
        // Setting the text from code does not count as finishing the edit in Qt, so the product is
        // applied by hand. This comes before price and quantity, so that the typed values are the
        // last ones written.
        entry_->ApplyProductText();
        entry_->txtPrice->setText(QString::fromLatin1(price));
        entry_->txtQty->setText(QString::fromLatin1(qty));
    }
    // Places a buy of 10 at 20000, below the ask, and waits until it rests.
    int32_t RestingOrder()
    {
        Type("HSIF6", "20000", "10");
        QTest::mouseClick(entry_->btnBuy, Qt::LeftButton);
        // An EXPECT, because a function that returns a value cannot use ASSERT. After a timeout
        // the result is 0, and callers stop on their check of ListedOrder. The wait is for the
        // first number on the account, so the method suits a test's first order.
        EXPECT_TRUE(PollUntil([] { return NewestOrderNo() != 0; })) << testing::PrintToString(messages_);
        return NewestOrderNo();
    }

    // Opens the change dialog on an order; `use` works the dialog while it
    // waits modally. The dialog's result comes back.
    int ChangeInDialog(int32_t orderNo, const std::function<void()>& use)
    {
        // Starts from the answers in force, so that just the modal wait is replaced.
        qm::gui::DialogAnswers answers = qm::gui::CurrentDialogAnswers();
        // Runs in place of the modal loop, while ShowForOrder is still on the stack. It returns
        // mrNone to decide nothing itself, so the result read below is the one the dialog set.
        answers.modalForm = [&](qm::gui::Form&) {
            use();
            return qm::gui::mrNone;
        };
        qm::gui::ScopedDialogAnswers scope(answers);
        // The order must be in the list; ListedOrder gives null otherwise, so callers check it
        // first.
        change_->ShowForOrder(*ListedOrder(orderNo));
        return change_->ModalResult();
    }

    TfrmOrderEntry2* entry_ = nullptr;
    TfrmOrderChange2* change_ = nullptr;
};

TEST_F(SmallOrderForms, ABuyIsFilledAndTheFormKeepsWhatWasTyped)
{
    // 20200 is above the ask of 20150, so the broker fills the buy at once.
    Type("HSIF6", "20200", "2");
    entry_->SelectSide('B');
    EXPECT_FALSE(entry_->btnSell->isVisibleTo(entry_));
    QTest::mouseClick(entry_->btnBuy, Qt::LeftButton);
    // A fill shows as a position, so this waits for the position and not for an order that may be
    // gone already.
    ASSERT_TRUE(PollUntil([] { return ClientAcc.AccPosList && ClientAcc.AccPosList->Count() == 1; }))
        << testing::PrintToString(messages_);
    // Filled at the market, the order left the working list: the broker's book keeps it.
    const qm::sim::SimOrder& order = server_->Logic().Accounts().Book("ACC1")->orders.rbegin()->second;
    EXPECT_EQ(order.side, 'B');
    EXPECT_EQ(order.price, 20200);
    EXPECT_EQ(order.status, 9);
    EXPECT_EQ(ListedOrder(order.orderNo), nullptr);
    // Sending releases the chosen side and brings the Sell button back, while price and quantity
    // stay for the next order.
    EXPECT_EQ(entry_->Side(), 0);
    EXPECT_TRUE(entry_->btnSell->isVisibleTo(entry_));
    EXPECT_EQ(entry_->txtPrice->text(), QStringLiteral("20200"));
    EXPECT_EQ(entry_->txtQty->text(), QStringLiteral("2"));
    EXPECT_TRUE(messages_.empty()) << testing::PrintToString(messages_);
}

TEST_F(SmallOrderForms, RefusedFieldsSendNothing)
{
    // Each case has one bad field and two good ones, so the message can come only from the field
    // under test.
    const std::pair<std::vector<const char*>, const char*> cases[] = {
        {{"HSIF6", "20150", "0"}, "Invalid quantity!"},
        {{"HSIF6", "abc", "1"}, "Invalid price!"},
        {{"NOSUCH", "20150", "1"}, "Invalid product!"},
    };
    for (const auto& [typed, refusal] : cases) {
        // Emptied for each case, so the comparison below also proves that a refusal shows exactly
        // one message.
        messages_.clear();
        Type(typed[0], typed[1], typed[2]);
        QTest::mouseClick(entry_->btnSell, Qt::LeftButton);
        EXPECT_EQ(messages_, std::vector<std::string>{refusal});
        // No main-loop turn runs between the click and this count, so a request that had been
        // queued would still be seen.
        EXPECT_EQ(GetMRListCount(), 0);
    }
    // The 1 is the quantity typed in the last case.
    EXPECT_EQ(entry_->txtQty->text(), QStringLiteral("1")) << "the form keeps the user's values";
}

TEST_F(SmallOrderForms, ADepthClickTakesTheLevelsPriceAndTheQuantityUpToIt)
{
    // The product names its trade class by instrument code, so both records get HSI.
    TTradeClassData tradeClass{};
    qm::CopyCode(tradeClass.InstrumentCode, "HSI");
    (void)TradeClassList->AddRecord(tradeClass); // the login may have brought it already
    // The reference is to the record in the price list, so the prices set below are the ones the
    // form reads.
    TProduct& future = *FindProduct(SmallHsiKey());
    qm::CopyCode(future.InstrumentCode, "HSI");
    // The levels are 20150 for 10, 20151 for 20 and 20152 for 30.
    for (int level = 0; level < 3; ++level) {
        future.AskPrice[level] = 20150 + level;
        future.AskQty[level] = 10 * (level + 1);
    }
    Type("HSIF6", "", "");
    entry_->ShowPriceDepth(true);
    entry_->RefreshPrices();
    EXPECT_EQ(entry_->tblDepth->item(2, 2)->text(), QStringLiteral("20152"));
    // Picks the third level: its price is 20152, and the quantity needed to reach it is 10 + 20 +
    // 30 = 60.
    entry_->PickFromDepth(2, 3);
    EXPECT_EQ(entry_->txtPrice->text(), QStringLiteral("20152"));
    EXPECT_EQ(entry_->txtQty->text(), QStringLiteral("60"));
}

TEST_F(SmallOrderForms, ARestingOrderIsChangedAndDeletedFromTheChangeDialog)
{
    const int32_t orderNo = RestingOrder();
    ASSERT_NE(ListedOrder(orderNo), nullptr);
    // An ASSERT in here leaves the lambda alone; the checks after the dialog still run.
    const int changed = ChangeInDialog(orderNo, [&] {
        ASSERT_TRUE(change_->isVisible());
        EXPECT_TRUE(change_->IsModal());
        EXPECT_EQ(change_->txtPrice->text(), QStringLiteral("20000"));
        EXPECT_FALSE(change_->cboValidType->isEnabled());

        // A click with the fields untouched must send nothing and say so.
        QTest::mouseClick(change_->btnChange, Qt::LeftButton);
        EXPECT_EQ(messages_, std::vector<std::string>{GetLangText(txt::NoChangeToOrder)})
            << "nothing changed";
        // Cleared so that the last check of the test covers the real change and the delete.
        messages_.clear();

        change_->txtPrice->setText(QStringLiteral("20010"));
        QTest::mouseClick(change_->btnChange, Qt::LeftButton);
        EXPECT_FALSE(change_->btnChange->isEnabled()) << "waiting for the broker";
        // The loop is turned inside the modal wait, since the dialog closes itself when the broker
        // accepts.
        EXPECT_TRUE(PollUntil([this] { return !change_->isVisible(); })) << testing::PrintToString(messages_);
    });
    // An accepted change ends with mrOk; the delete below ends with mrCancel.
    EXPECT_EQ(changed, qm::gui::mrOk);
    EXPECT_EQ(ListedOrder(orderNo)->Price, 20010);

    // No main-loop turn runs in this lambda: the dialog closes on the click itself, and the order
    // leaves the list later, in the wait below.
    const int deleted =
        ChangeInDialog(orderNo, [&] { QTest::mouseClick(change_->btnDelete, Qt::LeftButton); });
    EXPECT_EQ(deleted, qm::gui::mrCancel);
    EXPECT_FALSE(change_->isVisible());
    ASSERT_TRUE(PollUntil([&] { return ListedOrder(orderNo) == nullptr; }))
        << "the deleted order left the list";
    EXPECT_TRUE(messages_.empty()) << testing::PrintToString(messages_);
}

TEST_F(SmallOrderForms, AFailedChangeKeepsTheDialogOpenWithItsButtons)
{
    const int32_t orderNo = RestingOrder();
    ASSERT_NE(ListedOrder(orderNo), nullptr);
    const int result = ChangeInDialog(orderNo, [&] {
        // Hands the dialog a failed reply, result 1, directly. The broker plays no part, so the
        // order itself is unchanged.
        change_->Change().OnChangeReply(ClientAcc.AccNo, 1);
        EXPECT_TRUE(change_->isVisible());
        // The button must be usable for another try.
        EXPECT_TRUE(change_->btnChange->isEnabled());
        // After the failure the user can still leave with Escape, which counts as a cancel.
        QTest::keyClick(change_, Qt::Key_Escape);
        EXPECT_FALSE(change_->isVisible());
    });
    EXPECT_EQ(result, qm::gui::mrCancel);
}

TEST_F(SmallOrderForms, KeepsItsLockPricePanelAndProductInTheDesktop)
{
    Type("HSIF6", "", "");
    entry_->LockOnProduct("HSIF6");
    entry_->ShowPriceDepth(true);
    TRegIniFile file("SmallEntryDesktop");
    entry_->SaveDesktop(file, "ENTERORDEROLD");
    // Compares the order of the keys as well as their names.
    EXPECT_EQ(file.ReadSection("ENTERORDEROLD"),
              (std::vector<std::string>{"WindowState", "Left", "Top", "LockId", "ShowPrice", "Product"}));

    // A second form, so the values checked below can come only from the saved section and not from
    // entry_.
    auto restored = std::make_unique<TfrmOrderEntry2>();
    restored->Show();
    restored->LoadDesktop(file, "ENTERORDEROLD");
    EXPECT_TRUE(restored->chkLockId->isChecked());
    EXPECT_TRUE(restored->pnlPrice->isVisibleTo(restored.get()));
    EXPECT_EQ(restored->ProductCode(), "HSIF6");
    // The caption marks the locked product with an asterisk.
    EXPECT_TRUE(restored->Caption().contains(QStringLiteral(" * HSIF6")))
        << restored->Caption().toStdString();
}

TEST_F(SmallOrderForms, TheAccountBoxOffersTheSavedAndTheClientAccounts)
{
    // The saved accounts belong to a settings user, so one is named before the file is opened. The
    // base TearDown puts the former root and user back.
    SetRegRoot("quelmont");
    SetRegUser("small@test");
    {
        TRegIniPtr ini = OpenUserIni();
        ASSERT_TRUE(ini);
        ini->WriteInteger("AccountList", "Count", 3);
        ini->WriteString("AccountList", "1", "SAVED1");
        // An empty entry inside the count, which the box must skip without stopping before SAVED3.
        ini->WriteString("AccountList", "2", "");
        ini->WriteString("AccountList", "3", "SAVED3");
        // The file is closed, and the pointer given up, before the form reads the list.
        ASSERT_TRUE(CloseIni(std::move(ini)));
    }
    // Each code is padded with blanks and ended by a semicolon, which is why the items are trimmed
    // before they are compared.
    MultiClientAcc.SetAccounts(2, "CLIENT1         ;CLIENT2         ;");
    auto items = [this] {
        QStringList shown;
        for (int i = 0; i < entry_->cboAccNo->count(); ++i)
            shown << entry_->cboAccNo->itemText(i).trimmed();
        return shown;
    };

    // Reloading reads the saved accounts; filling then puts them into the box, so the order of the
    // two calls matters.
    entry_->ReloadAccountList();
    entry_->FillAccountCombo();
    EXPECT_EQ(items(), (QStringList{"SAVED1", "SAVED3"})) << "client accounts need the multi-account right";
    EXPECT_FALSE(entry_->btnAccInfo->isVisibleTo(entry_));

    SetRight(Right::Administrator, true);
    // A right set while the form is open reaches its controls through this call, here the account
    // button.
    entry_->UpdateControls();
    entry_->ReloadAccountList();
    entry_->FillAccountCombo();
    // Filled twice on purpose: accounts already in the box must not be added again.
    entry_->FillAccountCombo();
    EXPECT_EQ(items(), (QStringList{"SAVED1", "SAVED3", "CLIENT1", "CLIENT2"}))
        << "a second refresh adds none";
    EXPECT_EQ(entry_->cboAccNo->currentText(), QStringLiteral("ACC1")) << "the typed account stays";
    EXPECT_TRUE(entry_->btnAccInfo->isVisibleTo(entry_));

    std::string asked;
    // Stands in for the account page: it notes which account the form asked about and picks ACC1
    // at once.
    AccInfoPageOpener() = [&](const std::string& account, std::function<void(const std::string&)> picked) {
        asked = account;
        picked("ACC1");
    };
    QTest::mouseClick(entry_->btnAccInfo, Qt::LeftButton);
    // The opener holds a reference to a local variable, so it is emptied as soon as the click is
    // done.
    AccInfoPageOpener() = {};
    EXPECT_EQ(asked, "ACC1");
    EXPECT_EQ(entry_->cboAccNo->currentText(), QStringLiteral("ACC1"));

    qm::Installation installed;
    InstallSharedDialogHost(installed);
    struct AccListDialog final : TAccountDialogs {
        int shown = 0;
        void ShowAccList() override { ++shown; }
    } listDialog;
    // The local dialog takes over the slot for the double click alone and is released before the
    // checks.
    qm::SeamToken listToken = AccountDialogs.Install(listDialog);
    QTest::mouseDClick(entry_->cboAccNo->lineEdit(), Qt::LeftButton);
    listToken.Release();
    EXPECT_EQ(listDialog.shown, 1) << "a double click opens the account list dialog";

    // The client accounts are global and would show up in the account boxes of later tests.
    MultiClientAcc.Clear();
    SetRegUser("");
}

TEST_F(SmallOrderForms, OpensFromItsMenuItemAndSpeaksThreeLanguages)
{
    TfrmOrderEntry2::Register();
    EXPECT_TRUE(qm::wm::IsWindowClassBuilt("TfrmOrderEntry2"));
    for (int language : {1, 2, 0}) {
        SetLanguage(language);
        entry_->UpdateLanguage();
        // Only the start is compared, so the button may carry more text after the word.
        EXPECT_TRUE(
            entry_->btnBuy->text().startsWith(QString::fromUtf8(FindLangText(language, txt::BuyUpper))));
        EXPECT_EQ(entry_->lblValidity->text(), QString::fromUtf8(FindLangText(language, txt::Validity)));
    }
}

} // namespace
