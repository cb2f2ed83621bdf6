// The odd-lot window against the loopback broker: opened from its menu
// entry point, a query brings the broker's list into the grid, and a trade
// against a listed ask takes it off the broker's list; without a selection
// or for an unknown product nothing is traded.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/Langtext.h"
#include "core/Textids.h"
#include "orders/ui/Oddlottradebox.h"
#include "platform/gui/Grid.h"
#include "services/Shareddlgs.h"
#include "shell/ui/Shareddlghost.h"
#include "sim/Simoddlot.h"
#include "tests/gui/Ordersim.h"

namespace {

// Odd-lot queries and trades go to the loopback broker.
class SimLinkOddLots final : public qm::oddlot::Sender {
  public:
    explicit SimLinkOddLots(TTccLink& link) : link_(link) {}
    // The 'O' marks the text query as one for odd lots. The answer does not come back here but
    // through the data hooks set in SetUp.
    int32_t Query(const char* product) override { return link_.SendTextQuery("", product, 'O'); }
    int32_t Trade(const TAccOrder& order) override
    {
        // Sent for the current account with the order the form built. TradeActions counts what
        // arrives of these at the broker.
        return SendTradeActionReq(21, ClientAcc.AccNo, order, 0, "");
    }

  private:
    TTccLink& link_;
};

// The odd-lot window its menu entry point opens.
class OddLotFormOnly final : public TOrderDialogs {
  public:
    explicit OddLotFormOnly(TfrmOddLotTrade& form) : form_(form) {}
    // The last step of the menu path: ShowOddLotTrade reaches this through the shared dialog host.
    void ShowOddLot(const char* product) override { form_.ShowProduct(product); }

  private:
    TfrmOddLotTrade& form_;
};

// Joins the form to the broker in both directions. A query or trade leaves through the installed
// sender, and the answers return through three hooks: the reply to the query, one call for each
// listed order, and the end of the list. Only polling delivers them.
class OddLotForm : public qm::test::OrderSimTest {
  protected:
    qm::Installation installed_;
    void SetUp() override
    {
        OrderSimTest::SetUp();
        // Without a working base there is no link or server to use below.
        if (HasFatalFailure())
            return;
        // Installed before the form is made, so a sender is there from its first use.
        installed_.Install<SimLinkOddLots>(qm::oddlot::LinkSender, link_);
        form_ = new TfrmOddLotTrade;
        TTccDataHooks& data = link_.Data();
        // The hooks call form_ without a check, so they are set only once the form exists.
        data.oddLotQueryReply = [this](int32_t code, const char* text) { form_->OnQueryReply(code, text); };
        data.oddLotOrder = [this](int64_t orderNo, int32_t broker, int32_t price, int32_t qty, char side,
                                  uint8_t decimals) {
            form_->AddOddLotOrder({orderNo, broker, price, qty, side, decimals, {}});
        };
        data.oddLotListDone = [this] { form_->OnListComplete(); };
        InstallSharedDialogHost(installed_);
        installed_.Install<OddLotFormOnly>(OrderDialogs, *form_);
        // One bid and one ask. The tests rely on the ask being in grid row 2 and on the order
        // numbers to tell which one is left.
        server_->Logic().OddLots().Set("HSIF6", {{700001, 88, 20100, 1, 'B'}, {700002, 1234, 20200, 2, 'S'}});
    }
    void TearDown() override
    {
        // The form goes first, while the parts it works with still stand. Nothing may poll between
        // this and the base's TearDown, as the hooks still point at the form.
        delete form_;
        OrderSimTest::TearDown();
    }
    void Query(const char* product)
    {
        form_->txtProdCode->setText(QString::fromLatin1(product));
        QTest::mouseClick(form_->btnQuery, Qt::LeftButton);
    }
    void Select(int row)
    {
        // SetRow moves the selection and the click handler is then called by hand. The column
        // comes first in the call, as in Cell.
        form_->tblOddLot->SetRow(row);
        form_->tblOddLot->OnClickCell(0, row);
    }
    // The trade actions the broker received.
    size_t TradeActions() const
    {
        size_t count = 0;
        // Queries and other requests are in the same record, so only matching ids count.
        for (const auto& received : server_->Logic().Received())
            count += received.id == qm::sim::kSimTradeAction ? 1 : 0;
        return count;
    }

    TfrmOddLotTrade* form_ = nullptr;
};

TEST_F(OddLotForm, AQueriedAskIsBoughtFromTheBroker)
{
    qm::wm::ShowOddLotTrade("");
    ASSERT_TRUE(form_->isVisible());
    EXPECT_EQ(form_->Caption(), QString::fromUtf8(GetLangText(txt::OddLotMarketTitle)));
    EXPECT_TRUE(form_->txtProdCode->text().isEmpty());
    Query("HSIF6");
    // Seen before any polling, so this is the form's own state right after the click. "Completed"
    // can follow only when the broker has answered.
    EXPECT_EQ(form_->lblQueryStatus->text(), QString::fromUtf8(GetLangText(txt::Waiting)));
    ASSERT_TRUE(PollUntil(
        [this] { return form_->lblQueryStatus->text() == QString::fromUtf8(GetLangText(txt::Completed)); }));
    // The header and two orders.
    ASSERT_EQ(form_->tblOddLot->RowCount(), 3);
    EXPECT_EQ(form_->tblOddLot->Cell(2, 2), QStringLiteral("20200"));
    EXPECT_EQ(form_->tblOddLot->Cell(5, 2), QStringLiteral("1234"));

    Select(2);
    EXPECT_TRUE(form_->btnTrade->isVisibleTo(form_));
    // The listed order is a sell, so the user's side is the opposite: the button says buy while
    // the order text still says sell.
    EXPECT_EQ(form_->btnTrade->text(), QString::fromUtf8(GetLangText(txt::YouBuy)));
    EXPECT_EQ(form_->lblOrderText->text(), QStringLiteral("Market Sell 20200 x 2"));
    QTest::mouseClick(form_->btnTrade, Qt::LeftButton);
    // Proof from the broker's side: its list shrinks from two orders to one, and the one left is
    // the bid, 700001.
    ASSERT_TRUE(PollUntil([this] { return server_->Logic().OddLots().Orders("HSIF6").size() == 1; }));
    EXPECT_EQ(server_->Logic().OddLots().Orders("HSIF6")[0].orderNo, 700001);
    EXPECT_TRUE(messages_.empty()) << testing::PrintToString(messages_);
    Select(0);
    EXPECT_FALSE(form_->btnTrade->isVisibleTo(form_)) << "the header row selects nothing";
}

TEST_F(OddLotForm, NothingIsTradedWithoutASelectionOrForAnUnknownProduct)
{
    qm::wm::ShowOddLotTrade("HSIF6");
    EXPECT_EQ(form_->txtProdCode->text(), QStringLiteral("HSIF6"));
    // click() also works on a hidden button, which a mouse could not reach. The form must
    // therefore refuse by itself when no row is selected.
    form_->btnTrade->click();
    EXPECT_EQ(messages_, std::vector<std::string>{GetLangText(txt::OrderNotSelected)});

    form_->txtProdCode->setText(QStringLiteral("7"));
    // Enter completes the code to 0007.HK but sends nothing.
    QTest::keyClick(form_->txtProdCode, Qt::Key_Return);
    EXPECT_EQ(form_->txtProdCode->text(), QStringLiteral("0007.HK"));
    EXPECT_TRUE(server_->Logic().Received().empty() ||
                server_->Logic().Received().back().id != qm::sim::kSimTextQuery)
        << "Enter does not query";
    QTest::mouseClick(form_->btnQuery, Qt::LeftButton);
    ASSERT_TRUE(PollUntil([this] {
        // Only the start is compared, which leaves room for a reason after it.
        return form_->lblQueryStatus->text().startsWith(QString::fromUtf8(GetLangText(txt::OddLotFailed)));
    }));
    EXPECT_EQ(form_->tblOddLot->RowCount(), 2) << "an empty data row";
    // Gives a trade sent by mistake time to arrive; counting at once could give zero too early.
    for (int i = 0; i < 5; ++i)
        Poll();
    EXPECT_EQ(TradeActions(), 0u);
    EXPECT_EQ(server_->Logic().OddLots().Orders("HSIF6").size(), 2u);
}

TEST_F(OddLotForm, SpeaksThreeLanguages)
{
    for (int language : {1, 2, 0}) {
        SetLanguage(language);
        // Shown again after each change so that the texts are set in the new language. The
        // expected ones are looked up by language number, independently of the current setting.
        form_->ShowProduct("");
        EXPECT_EQ(form_->Caption(), QString::fromUtf8(FindLangText(language, txt::OddLotMarketTitle)));
        EXPECT_EQ(form_->btnQuery->text(), QString::fromUtf8(FindLangText(language, txt::Query)));
        // Row 0 is the header, so this covers the grid's column titles as well.
        EXPECT_EQ(form_->tblOddLot->Cell(3, 0), QString::fromUtf8(FindLangText(language, txt::OddLotAQty)));
    }
}

} // namespace
