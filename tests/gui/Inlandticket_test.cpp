// Enter Order(Inland) against the loopback broker: a Manual Trade goes out
// at once as a trade action (3135, an add trade) with the BCAN text the
// server splits at its commas, cleaned of everything but letters and digits.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstring>
#include <string>
#include <vector>

#include "core/Msgdata.h"
#include "core/Rights.h"
#include "orders/Proddevdata.h"
#include "orders/ui/Orderentry4.h"
#include "sim/Simserver.h"
#include "tests/gui/Ordersim.h"

namespace {

class InlandTicket : public qm::test::OrderSimTest {
  protected:
    void SetUp() override
    {
        OrderSimTest::SetUp();
        if (HasFatalFailure())
            return;
        ProdDevCreate();
        // Only bookings and manual trades, and of those only manual trades.
        SetRight(Right::BookingOnly, true);
        SetRight(Right::ManualTrade, true);
        ticket_ = new TfrmOrderEntry4;
        ticket_->Show();
        ticket_->RefreshAccount();
    }
    void TearDown() override
    {
        delete ticket_;
        SetRight(Right::BookingOnly, false);
        SetRight(Right::ManualTrade, false);
        ProdDevFree();
        OrderSimTest::TearDown();
    }

    // The bodies of the trade actions the broker received.
    std::vector<std::vector<uint8_t>> TradeActions() const
    {
        std::vector<std::vector<uint8_t>> actions;
        for (const auto& received : server_->Logic().Received())
            if (received.id == 3135)
                actions.push_back(received.body);
        return actions;
    }

    TfrmOrderEntry4* ticket_ = nullptr;
};

TEST_F(InlandTicket, AManualTradeGoesOutAtOnceWithItsCleanedBcan)
{
    ASSERT_FALSE(ticket_->pnlStockTrade->isHidden()) << "the manual trade's panel";
    ticket_->txtProdCode->setText(QStringLiteral("HSIF6"));
    ticket_->ApplyTypedProduct();
    ticket_->UpdateControls();
    ticket_->txtPrice->setText(QStringLiteral("20140"));
    ticket_->txtQty->setText(QStringLiteral("1"));
    ticket_->txtBrokerNo->setText(QStringLiteral("1234"));
    ticket_->txtShortCode->setText(QStringLiteral("A,B\r\nC9"));
    QTest::mouseClick(ticket_->btnBuy, Qt::LeftButton);
    ASSERT_TRUE(PollUntil([this] { return !TradeActions().empty(); })) << testing::PrintToString(messages_);
    const std::vector<uint8_t> body = TradeActions().front();
    const TMsgData action(static_cast<const void*>(body.data()), static_cast<uint32_t>(body.size()));
    int8_t type = 0;
    action.GetNthInt8(2, 0, &type);
    EXPECT_EQ(type, 21) << "an add trade";
    char text[101] = {};
    action.GetBytes(600, text, sizeof text - 1);
    EXPECT_STREQ(text, ",,,,ABC9");
    EXPECT_EQ(MRList->Count(), 0) << "nothing waits in the order queue";
}

} // namespace
