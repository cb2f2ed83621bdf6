// The Quick Order Entry window against the loopback broker: Hit Buy sends one
// limit order a tick through the market, which fills into the account's
// position; a lots box of 0 sends nothing; an order the broker refuses comes
// back with the broker's text and leaves no position. Moving the mouse over
// the window brings it forward and counts as user activity.
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "accounts/ui/Quickorder.h"
#include "core/Commondata.h"
#include "core/Rights.h"
#include "links/Pricetestkit.h"
#include "platform/gui/Form.h"
#include "tests/gui/Ordersim.h"

namespace {

class QuickOrderWindow : public qm::test::OrderSimTest {
  protected:
    void SetUp() override
    {
        OrderSimTest::SetUp();
        if (HasFatalFailure())
            return;
        qm::CopyCode(FindProduct(qm::test::Key("HSIF6"))->InstrumentCode, "HSI");
        if (!IsProductEnabled(qm::test::Key("HSIF6"))) {
            TTradeClassData futures{};
            qm::CopyCode(futures.InstrumentCode, "HSI");
            (void)TradeClassList->AddRecord(futures); // the broker may have sent it already
        }
        ASSERT_TRUE(IsProductEnabled(qm::test::Key("HSIF6")));
        link_.Data().showOrderReply = [this](uint8_t, const char*, const TAccOrder&, int32_t code,
                                             const char* text) { replies_.emplace_back(code, text); };
        window_ = new TfrmQuickOrderEntry;
        window_->Show();
        window_->SetProductLocked("HSIF6");
        TProduct* product = FindProduct(qm::test::Key("HSIF6"));
        product->BidPrice[0] = 20140; // the subscription emptied the quote
        product->AskPrice[0] = product->TradePrice[0] = 20150;
        window_->PriceReadyUpdate();
    }
    void TearDown() override
    {
        delete window_;
        OrderSimTest::TearDown();
    }
    void Hit(const char* lots)
    {
        window_->txtLots->setText(lots);
        window_->txtHitTicks->setText("1");
        QTest::mouseClick(window_->btnHitBuy, Qt::LeftButton);
    }
    static int64_t NetLong()
    {
        const TAccPos* pos =
            ClientAcc.AccPosList ? ClientAcc.AccPosList->FindRecord(qm::test::Key("HSIF6")) : nullptr;
        char side = 0;
        int64_t qty = 0, amount = 0;
        if (pos != nullptr)
            GetNetPosition(*pos, &side, &qty, &amount);
        return side == 'S' ? -qty : qty;
    }

    TfrmQuickOrderEntry* window_ = nullptr;
    std::vector<std::pair<int32_t, std::string>> replies_;
};

TEST_F(QuickOrderWindow, HitBuyFillsIntoThePosition)
{
    Hit("2");
    ASSERT_TRUE(PollUntil([] { return NetLong() == 2; })) << testing::PrintToString(messages_);
    // Filled whole, the order left the working list: the broker's book keeps it.
    const qm::sim::SimOrder& order = server_->Logic().Accounts().Book("ACC1")->orders.rbegin()->second;
    EXPECT_EQ(order.price, 20151); // a tick through the ask
    EXPECT_EQ(order.tradedQty, 2);
    EXPECT_EQ(ListedOrder(order.orderNo), nullptr);
    EXPECT_TRUE(messages_.empty()) << testing::PrintToString(messages_);
}

TEST_F(QuickOrderWindow, RefusalsSendNothingOrComeBackWithTheBrokersText)
{
    Hit("0");
    EXPECT_EQ(GetMRListCount(), 0);
    EXPECT_EQ(messages_.size(), 1u) << testing::PrintToString(messages_);

    messages_.clear();
    server_->Logic().Accounts().RejectNextOrder(-16001234, "Credit limit exceeded");
    Hit("1");
    ASSERT_TRUE(PollUntil([this] { return !replies_.empty(); })) << testing::PrintToString(messages_);
    EXPECT_EQ(replies_[0], (std::pair<int32_t, std::string>{-16001234, "Credit limit exceeded"}));
    for (int i = 0; i < 20; ++i)
        Poll();
    EXPECT_EQ(NetLong(), 0);
}

TEST_F(QuickOrderWindow, MouseOverBringsTheWindowForwardAndCountsAsActivity)
{
    auto area = std::make_unique<QMdiArea>();
    area->resize(800, 600);
    area->show();
    qm::gui::SetMdiArea(area.get());
    struct Case {
        bool option;
        bool multiAccount; // such users pick their windows themselves
        bool comesForward;
    };
    const Case cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    for (const Case& c : cases) {
        auto* quick = new TfrmQuickOrderEntry;
        quick->Show();
        auto* other = new qm::gui::Form({.style = qm::gui::FormStyle::MdiChild});
        other->Show();
        other->BringToFront();
        ASSERT_NE(area->activeSubWindow(), quick->Frame());
        WindowOptions.CursorActivateOrderBox = c.option;
        SetRight(Right::Administrator, c.multiAccount);
        IdleTime.Init();
        QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(quick->grpHit, &move);
        EXPECT_EQ(area->activeSubWindow() == quick->Frame(), c.comesForward) << c.option << c.multiAccount;
        EXPECT_TRUE(IdleTime.IsActionPending());
    }
    SetRight(Right::Administrator, false);
    area.reset(); // the windows go with it
    qm::gui::SetMdiArea(nullptr);
}

} // namespace
