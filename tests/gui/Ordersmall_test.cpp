// The small-style entry and change forms against the loopback broker: an
// order typed into the entry form is filled, refused fields send nothing,
// a resting order is changed and deleted from the change dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "core/Langtext.h"
#include "orders/ui/Orderchange2.h"
#include "orders/ui/Orderentry2.h"
#include "shell/ui/Windowfactory.h"
#include "tests/gui/Ordersim.h"

namespace {

const char* HsiKey()
{
    static char key[kCodeSize];
    qm::CopyCode(key, "HSIF6");
    return key;
}

class SmallOrderForms : public qm::test::OrderSimTest {
  protected:
    void SetUp() override
    {
        OrderSimTest::SetUp();
        if (HasFatalFailure())
            return;
        OrderRequest.MaxQty = 0;
        entry_ = new TfrmOrderEntry2;
        entry_->Show();
        change_ = new TfrmOrderChange2;
    }
    void TearDown() override
    {
        delete change_;
        delete entry_;
        OrderSimTest::TearDown();
    }

    // Types an order into the entry form the way a user does.
    void Type(const char* product, const char* price, const char* qty)
    {
        entry_->txtProdCode->setText(QString::fromLatin1(product));
        entry_->ApplyProductText();
        entry_->txtPrice->setText(QString::fromLatin1(price));
        entry_->txtQty->setText(QString::fromLatin1(qty));
    }
    // Places a buy of 10 at 20000, below the ask, and waits until it rests.
    int32_t RestingOrder()
    {
        Type("HSIF6", "20000", "10");
        QTest::mouseClick(entry_->btnBuy, Qt::LeftButton);
        EXPECT_TRUE(PollUntil([] { return NewestOrderNo() != 0; })) << testing::PrintToString(messages_);
        return NewestOrderNo();
    }

    TfrmOrderEntry2* entry_ = nullptr;
    TfrmOrderChange2* change_ = nullptr;
};

TEST_F(SmallOrderForms, ABuyIsFilledAndTheFormKeepsWhatWasTyped)
{
    Type("HSIF6", "20200", "2");
    entry_->SelectSide('B');
    EXPECT_FALSE(entry_->btnSell->isVisibleTo(entry_));
    QTest::mouseClick(entry_->btnBuy, Qt::LeftButton);
    ASSERT_TRUE(PollUntil([] { return ClientAcc.AccPosList && ClientAcc.AccPosList->Count() == 1; }))
        << testing::PrintToString(messages_);
    const TAccOrder* order = ListedOrder(NewestOrderNo());
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->BuySell, 'B');
    EXPECT_EQ(order->Price, 20200);
    EXPECT_EQ(entry_->Side(), 0);
    EXPECT_TRUE(entry_->btnSell->isVisibleTo(entry_));
    EXPECT_EQ(entry_->txtPrice->text(), QStringLiteral("20200"));
    EXPECT_EQ(entry_->txtQty->text(), QStringLiteral("2"));
    EXPECT_TRUE(messages_.empty()) << testing::PrintToString(messages_);
}

TEST_F(SmallOrderForms, RefusedFieldsSendNothing)
{
    const std::pair<std::vector<const char*>, const char*> cases[] = {
        {{"HSIF6", "20150", "0"}, "Invalid quantity!"},
        {{"HSIF6", "abc", "1"}, "Invalid price!"},
        {{"NOSUCH", "20150", "1"}, "Invalid product!"},
    };
    for (const auto& [typed, refusal] : cases) {
        messages_.clear();
        Type(typed[0], typed[1], typed[2]);
        QTest::mouseClick(entry_->btnSell, Qt::LeftButton);
        EXPECT_EQ(messages_, std::vector<std::string>{refusal});
        EXPECT_EQ(GetMRListCount(), 0);
    }
    EXPECT_EQ(entry_->txtQty->text(), QStringLiteral("1")) << "the form keeps the user's values";
}

TEST_F(SmallOrderForms, ADepthClickTakesTheLevelsPriceAndTheQuantityUpToIt)
{
    TTradeClassData tradeClass{};
    qm::CopyCode(tradeClass.InstrumentCode, "HSI");
    (void)TradeClassList->AddRecord(tradeClass); // the login may have brought it already
    TProduct& future = *FindProduct(HsiKey());
    qm::CopyCode(future.InstrumentCode, "HSI");
    for (int level = 0; level < 3; ++level) {
        future.AskPrice[level] = 20150 + level;
        future.AskQty[level] = 10 * (level + 1);
    }
    Type("HSIF6", "", "");
    entry_->ShowPriceDepth(true);
    entry_->RefreshPrices();
    EXPECT_EQ(entry_->tblDepth->item(2, 2)->text(), QStringLiteral("20152"));
    entry_->PickFromDepth(2, 3);
    EXPECT_EQ(entry_->txtPrice->text(), QStringLiteral("20152"));
    EXPECT_EQ(entry_->txtQty->text(), QStringLiteral("60"));
}

TEST_F(SmallOrderForms, ARestingOrderIsChangedAndDeletedFromTheChangeDialog)
{
    const int32_t orderNo = RestingOrder();
    ASSERT_NE(ListedOrder(orderNo), nullptr);
    change_->ShowForOrder(*ListedOrder(orderNo));
    ASSERT_TRUE(change_->isVisible());
    EXPECT_EQ(change_->txtPrice->text(), QStringLiteral("20000"));
    EXPECT_FALSE(change_->cboValidType->isEnabled());

    QTest::mouseClick(change_->btnChange, Qt::LeftButton);
    EXPECT_EQ(messages_, std::vector<std::string>{GetLangText(732)}) << "nothing changed";
    messages_.clear();

    change_->txtPrice->setText(QStringLiteral("20010"));
    QTest::mouseClick(change_->btnChange, Qt::LeftButton);
    EXPECT_FALSE(change_->btnChange->isEnabled()) << "waiting for the broker";
    ASSERT_TRUE(PollUntil([this] { return !change_->isVisible(); })) << testing::PrintToString(messages_);
    EXPECT_EQ(ListedOrder(orderNo)->Price, 20010);

    change_->ShowForOrder(*ListedOrder(orderNo));
    QTest::mouseClick(change_->btnDelete, Qt::LeftButton);
    EXPECT_FALSE(change_->isVisible());
    ASSERT_TRUE(PollUntil([&] { return ListedOrder(orderNo)->Qty == 0; }));
    EXPECT_TRUE(messages_.empty()) << testing::PrintToString(messages_);
}

TEST_F(SmallOrderForms, OpensFromItsMenuItemAndSpeaksThreeLanguages)
{
    TfrmOrderEntry2::Register();
    EXPECT_TRUE(qm::wm::IsWindowClassBuilt("TfrmOrderEntry2"));
    for (int language : {1, 2, 0}) {
        SetLanguage(language);
        entry_->UpdateLanguage();
        EXPECT_TRUE(entry_->btnBuy->text().startsWith(QString::fromUtf8(FindLangText(language, 13))));
        EXPECT_EQ(entry_->lblValidity->text(), QString::fromUtf8(FindLangText(language, 644)));
    }
}

} // namespace
