// The combo order change dialog against the loopback broker: a combo order
// placed, opened from the order actions, changed in quantity and close
// values, and the change reaching the broker and the account's order list.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/Langtext.h"
#include "core/Textids.h"
#include "orders/Combochange.h"
#include "orders/ui/Changecomboorderbox.h"
#include "platform/gui/Dialogs.h"
#include "services/Shareddlgs.h"
#include "shell/ui/Shareddlghost.h"
#include "tests/gui/Ordersim.h"

namespace {

// The combo order change dialog the order actions open, and how it closed.
class ComboDialogOnly final : public TOrderDialogs {
  public:
    ComboDialogOnly(TfrmChangeComboOrder& dialog, int& result) : dialog_(dialog), result_(result) {}
    void ShowComboChangeForOrder(const TAccOrder& order) override
    {
        result_ = dialog_.ShowForComboOrder(order);
    }

  private:
    TfrmChangeComboOrder& dialog_;
    int& result_;
};

class ComboChange : public qm::test::OrderSimTest {
  protected:
    qm::Installation installed_;
    void SetUp() override
    {
        OrderSimTest::SetUp();
        if (HasFatalFailure())
            return;
        OrderRequest.MaxQty = 0; // no quantity limit question
        dialog_ = new TfrmChangeComboOrder;
        InstallSharedDialogHost(installed_);
        installed_.Install<ComboDialogOnly>(OrderDialogs, *dialog_, result_);
    }
    void TearDown() override
    {
        delete dialog_;
        OrderSimTest::TearDown();
    }

    // A buy of 10 at 20000 that opens with a close of 30 points profit and
    // 20 points loss with a tolerance of 5; it rests below the ask.
    int32_t PlaceCombo()
    {
        TAccOrder order{};
        qm::CopyCode(order.ProdCode, "HSIF6");
        order.BuySell = 'B';
        order.Qty = 10;
        order.Price = 20000;
        order.CondType = kCondOpenClose;
        order.UpLevel = kCloseOcoPoints;
        order.UpPrice = 30;
        order.DownLevel = 20;
        order.DownPrice = 5;
        EXPECT_EQ(AddReq(kReqAddOrder, ClientAcc.AccNo, order, 0, 0, nullptr, 0), 0);
        EXPECT_TRUE(PollUntil([] { return NewestOrderNo() != 0; })) << testing::PrintToString(messages_);
        return NewestOrderNo();
    }

    // Opens the order from the order actions; `use` works the dialog while
    // it waits modally.
    void ChangeInDialog(int32_t orderNo, const std::function<void()>& use)
    {
        qm::gui::DialogAnswers answers = qm::gui::CurrentDialogAnswers();
        answers.modalForm = [&](qm::gui::Form&) {
            use();
            return qm::gui::mrNone;
        };
        qm::gui::ScopedDialogAnswers scope(answers);
        result_ = qm::gui::mrNone;
        qm::wm::ChangeOrder(*ListedOrder(orderNo));
    }

    TfrmChangeComboOrder* dialog_ = nullptr;
    int result_ = qm::gui::mrNone;
};

TEST_F(ComboChange, ACloseValueAndTheQuantityChangeThroughTheDialog)
{
    const int32_t orderNo = PlaceCombo();
    ASSERT_NE(ListedOrder(orderNo), nullptr);
    ChangeInDialog(orderNo, [&] {
        ASSERT_TRUE(dialog_->isVisible());
        EXPECT_EQ(dialog_->cboOpenCloseType->currentText(), QString::fromUtf8(GetLangText(txt::OcoPoints)));
        EXPECT_EQ(dialog_->txtProfit1->text(), QStringLiteral("30"));
        EXPECT_EQ(dialog_->txtLoss1->text(), QStringLiteral("20"));
        EXPECT_FALSE(dialog_->txtStopLoss->isVisibleTo(dialog_)) << "an OCO close has no stop level";

        dialog_->txtQty5->setText(QStringLiteral("11"));
        QTest::mouseClick(dialog_->btnChange, Qt::LeftButton);
        EXPECT_EQ(messages_, std::vector<std::string>{GetLangText(txt::RemainingQtyChangedAgain)})
            << "a combo order is never raised";
        messages_.clear();

        dialog_->txtQty5->setText(QStringLiteral("8"));
        dialog_->txtProfit1->setText(QStringLiteral("40"));
        QTest::mouseClick(dialog_->btnChange, Qt::LeftButton);
        EXPECT_FALSE(dialog_->btnChange->isEnabled()) << "waiting for the broker";
        EXPECT_TRUE(PollUntil([this] { return !dialog_->isVisible(); })) << testing::PrintToString(messages_);
    });
    EXPECT_EQ(result_, qm::gui::mrOk);
    const TAccOrder* changed = ListedOrder(orderNo);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->Qty, 8);
    EXPECT_EQ(changed->UpLevel, kCloseOcoPoints);
    EXPECT_EQ(changed->UpPrice, 40);
    EXPECT_EQ(changed->DownLevel, 20);
    EXPECT_TRUE(messages_.empty()) << testing::PrintToString(messages_);
}

TEST_F(ComboChange, DeletingFromTheDialogEndsItWithOne)
{
    const int32_t orderNo = PlaceCombo();
    ASSERT_NE(ListedOrder(orderNo), nullptr);
    ChangeInDialog(orderNo, [&] {
        QTest::mouseClick(dialog_->btnDelete, Qt::LeftButton);
        EXPECT_FALSE(dialog_->isVisible());
    });
    EXPECT_EQ(result_, qm::gui::mrOk) << "the delete button ends with 1";
    ASSERT_TRUE(PollUntil([&] { return ListedOrder(orderNo) == nullptr; }))
        << "the deleted order left the list";
}

} // namespace
