// The market-maker window against the loopback broker: "Replace All" puts a
// bid and an ask level into the market and follows them as they move; a
// faulty level is refused without a request; an emptied level is deleted.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/Langtext.h"
#include "core/Textids.h"
#include "core/Wiretags.h"
#include "orders/ui/Orderentrymm2.h"
#include "platform/gui/Convert.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"
#include "tests/gui/Ordersim.h"

namespace {

// Runs the market-maker form against the simulated broker, with the form fed after each poll the
// way the program's fan-out would feed it. Tests type spreads and quantities per level, trigger a
// replacement, then wait until the level labels show the resulting orders. RequestSides reads the
// broker's received messages to show which requests went out and in which order.
class MarketMakerForm : public qm::test::OrderSimTest {
  protected:
    void SetUp() override
    {
        OrderSimTest::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so it is checked
        // here before a form is built on a session that is not there.
        if (HasFatalFailure())
            return;
        OrderRequest.MaxQty = 0;
        form_ = new TfrmOrderEntryMM2;
        form_->Show();
        form_->SetProduct("HSIF6");
        // The form has to read the changes before the flags are cleared. The other way round it
        // would find nothing changed and the labels would never follow the orders.
        afterPoll_ = [this] {
            form_->PollDataChg();
            ClientAcc.AccOrderList->ClearAllFlags();
        };
    }
    void TearDown() override
    {
        // The hook uses form_, so it is dropped before the form is deleted; a poll during the base
        // tear-down would otherwise reach a dead object.
        afterPoll_ = nullptr;
        delete form_;
        OrderSimTest::TearDown();
    }
    // Levels count from 1 as on the form, while the edit arrays start at 0.
    void TypeLevel(char side, int level, const char* spread, const char* qty)
    {
        auto& spreads = side == 'B' ? form_->txtBidSpread : form_->txtAskSpread;
        auto& qtys = side == 'B' ? form_->txtBidQty : form_->txtAskQty;
        spreads[level - 1]->setText(QString::fromLatin1(spread));
        qtys[level - 1]->setText(QString::fromLatin1(qty));
    }
    QString Label(char side, int level) const { return form_->LevelLabel(side, level)->text(); }
    QColor LabelColour(char side, int level) const
    {
        return form_->LevelLabel(side, level)->palette().color(QPalette::Window);
    }
    // The sides of the order requests the broker received, in order.
    std::string RequestSides() const
    {
        std::string sides;
        for (const auto& received : server_->Logic().Received()) {
            // Other messages, such as those of the login, are skipped; each request that is left
            // adds one letter, so a bid followed by an ask reads BS.
            if (received.id != 3103)
                continue;
            const TMsgData body(received.body.data(), static_cast<uint32_t>(received.body.size()));
            int8_t side = 0;
            body.GetInt8(tag::BuySell, &side);
            sides += static_cast<char>(side);
        }
        return sides;
    }

    TfrmOrderEntryMM2* form_ = nullptr;
};

TEST_F(MarketMakerForm, ReplaceAllPutsTheLevelsIntoTheMarketAndFollowsThem)
{
    // Prices are the middle price plus the spread: 20100 - 100 = 20000 for the bid and 20100 + 200
    // = 20300 for the ask. The labels put the quantity on the outer side, before a bid and after
    // an ask.
    form_->txtMidPrice->setText(QStringLiteral("20100"));
    TypeLevel('B', 1, "-100", "2");
    TypeLevel('S', 1, "200", "2");
    QTest::mouseClick(form_->btnReplaceAll, Qt::LeftButton);
    ASSERT_TRUE(PollUntil([this] { return Label('B', 1) == "(2)20000" && Label('S', 1) == "20300(2)"; }))
        << testing::PrintToString(messages_);
    EXPECT_EQ(LabelColour('B', 1), qm::gui::ToQColor(qm::gui::clLime));
    EXPECT_EQ(LabelColour('B', 2), qm::gui::ToQColor(qm::gui::clSilver));
    EXPECT_EQ(RequestSides(), "BS");

    // Clearing the log makes the next RequestSides cover the second round alone.
    server_->Logic().ClearReceived();
    // Moving only the middle price shifts both targets by 50, to 20050 and 20350. The order in the
    // market is still at 20000, and the yellow label marks that difference until the replacement
    // is through.
    form_->txtMidPrice->setText(QStringLiteral("20150"));
    EXPECT_EQ(LabelColour('B', 1), qm::gui::ToQColor(qm::gui::clYellow));
    QTest::mouseClick(form_->btnReplaceAll, Qt::LeftButton);
    ASSERT_TRUE(PollUntil([this] { return Label('B', 1) == "(2)20050" && Label('S', 1) == "20350(2)"; }))
        << testing::PrintToString(messages_);
    EXPECT_EQ(RequestSides(), "SB") << "a rising bid waits for the asks to move away";
    EXPECT_EQ(LabelColour('S', 1), qm::gui::ToQColor(qm::gui::clLime));
    EXPECT_TRUE(messages_.empty()) << testing::PrintToString(messages_);
}

TEST_F(MarketMakerForm, AFaultyLevelIsRefusedAndAnEmptiedOneDeleted)
{
    form_->txtMidPrice->setText(QStringLiteral("20100"));
    TypeLevel('B', 1, "-100", "0");
    QTest::mouseClick(form_->btnReplaceAll, Qt::LeftButton);
    EXPECT_EQ(messages_, std::vector<std::string>{"Invalid quantity!"});
    // A few more polls give a wrongly sent request time to arrive, so the empty result below means
    // more than that it was still on its way.
    for (int i = 0; i < 5; ++i)
        Poll();
    EXPECT_EQ(RequestSides(), "");

    TypeLevel('B', 1, "-100", "2");
    form_->ReplaceLevelFromMenu('B', 1);
    ASSERT_TRUE(PollUntil([this] { return Label('B', 1) == "(2)20000"; }));
    // An empty quantity is not the same as 0: zero is refused with a message, while empty asks for
    // the level's order to be deleted, even though the spread is still there.
    TypeLevel('B', 1, "-100", "");
    form_->ReplaceLevelFromMenu('B', 1);
    ASSERT_TRUE(PollUntil([this] { return Label('B', 1).isEmpty(); }));
    EXPECT_EQ(LabelColour('B', 1), qm::gui::ToQColor(qm::gui::clSilver));
}

TEST_F(MarketMakerForm, OpensForAProductAndSpeaksThreeLanguages)
{
    TfrmOrderEntryMM2::Register();
    EXPECT_TRUE(qm::wm::IsWindowClassBuilt("TfrmOrderEntryMM2"));
    auto* opened = new TfrmOrderEntryMM2;
    qm::wm::OpenForProductEvent open{qm::wm::ProductCode("HSIF6")};
    qm::wm::Deliver(*opened, open);
    EXPECT_EQ(opened->lblProdCode->text(), QStringLiteral("HSIF6"));
    // Language 0 comes last, so the global language is not left at 1 or 2 for the tests that
    // follow.
    for (int language : {1, 2, 0}) {
        SetLanguage(language);
        opened->UpdateLanguage();
        EXPECT_EQ(opened->Caption(),
                  QString::fromUtf8(FindLangText(language, txt::MarketMakerEnterOrderTitle)) +
                      QStringLiteral(" - HSIF6"));
        EXPECT_EQ(opened->btnClearAsk->text(), QString::fromUtf8(FindLangText(language, txt::ClearAsk)));
    }
    delete opened;
}

} // namespace
