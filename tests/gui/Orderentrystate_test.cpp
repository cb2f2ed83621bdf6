// The order entry window's state that follows other controls and the product
// store, with the trader logged in at the loopback broker: the grey of locked
// fields, the stop list's price, the caption of a product that arrives late,
// the prices a dragged What-If marker hands back and the stock options.
#include "tests/gui/Ordersim.h"

#include "core/Rights.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include <string>

#include "core/Langtext.h"
#include "core/Textids.h"
#include "orders/ui/Orderentry3.h"
#include "orders/ui/Sideradios.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Vcltypes.h"

namespace {

using qm::gui::clSilver;
using qm::gui::clWindow;
using qm::gui::ToQColor;

// Checks how the form's fields react to one another, to rights and to the product store, mostly
// without sending an order. Each test starts with a fresh form on a logged-in session; Choose sets
// product and condition, the test then changes one control or record and reads the fields back.
class OrderEntryState : public qm::test::OrderSimTest {
  protected:
    void SetUp() override
    {
        OrderSimTest::SetUp();
        for (Right right : {Right::Oco, Right::BullBear, Right::EnhancedStop})
            SetRight(right, true);
        form_ = new TfrmOrderEntry3;
        form_->Show();
        form_->AccountLoaded();
    }
    void TearDown() override
    {
        delete form_;
        OrderSimTest::TearDown();
    }

    // Leaves price and quantity alone, so a test sees only what the form itself puts there. A
    // product the store does not know may be passed too.
    void Choose(int32_t code, const char* product = "HSIF6")
    {
        form_->txtProdCode->setText(QString::fromLatin1(product));
        form_->NormalizeProduct();
        form_->cboCond->setCurrentIndex(form_->Conditions().IndexOfCondition(code));
    }
    static std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }

    TfrmOrderEntry3* form_ = nullptr;
};

TEST_F(OrderEntryState, LockedAccountAndProductShowGrey)
{
    struct Case {
        const char* name;
        bool anyAccount;
        bool lockAccount;
        bool lockProduct;
        bool accountGrey;
    };
    // The account is grey when the trader may not choose one or has locked it. The product's grey
    // depends on its own lock alone, as the last row shows with an open account beside a locked
    // product.
    const Case cases[] = {
        {"a client's own account is not his to change", false, false, false, true},
        {"a dealer's open account", true, false, false, false},
        {"a dealer's locked account", true, true, false, true},
        {"a locked product", true, false, true, false},
    };
    Choose(ocNormal);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRight(Right::Administrator, c.anyAccount);
        form_->chkLockAccNo->setChecked(c.lockAccount);
        form_->chkLockId->setChecked(c.lockProduct);
        form_->UpdateControls();
        EXPECT_EQ(form_->cboAccNo->palette().color(QPalette::Base),
                  ToQColor(c.accountGrey ? clSilver : clWindow));
        // The two locks work differently: the account box is disabled, the product box only
        // becomes read-only.
        EXPECT_EQ(form_->cboAccNo->isEnabled(), c.anyAccount && !c.lockAccount);
        EXPECT_EQ(form_->txtProdCode->palette().color(QPalette::Base),
                  ToQColor(c.lockProduct ? clSilver : clWindow));
        EXPECT_EQ(form_->txtProdCode->isReadOnly(), c.lockProduct);
    }
}

TEST_F(OrderEntryState, TheStopListFillsAnEmptyStopPriceFromTheLimitPrice)
{
    Choose(ocNormal);
    form_->txtPrice->setText(QStringLiteral("20100"));
    form_->chkStopOrder->click();
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user. The
    // signal is sent by hand so that the form's handler runs.
    const auto pick = [this](int item) {
        form_->cboStopOrder->setCurrentIndex(item);
        emit form_->cboStopOrder->activated(item);
    };
    pick(1);
    EXPECT_EQ(Text(form_->txtStopPrice), "20100");
    form_->txtStopPrice->setText(QStringLiteral("20050"));
    pick(2);
    EXPECT_EQ(Text(form_->txtStopPrice), "20050") << "a typed stop price stays";

    form_->txtStopPrice->clear();
    // A limit of 0 counts as no price, so the emptied stop price stays empty instead of becoming
    // 0.
    form_->txtPrice->setText(QStringLiteral("0"));
    pick(0);
    EXPECT_EQ(Text(form_->txtStopPrice), "") << "no limit price to take";

    form_->txtPrice->setText(QStringLiteral("20100"));
    // The arrows are reached through the parent widget, and taking the first one as the up arrow
    // relies on the order in which the buttons were created.
    QToolButton* up = form_->txtStopPrice->parentWidget()->findChildren<QToolButton*>().first();
    // On an empty field the first click only copies the limit, 20100; the second one steps from
    // there to 20101.
    up->click();
    EXPECT_EQ(Text(form_->txtStopPrice), "20100") << "the arrows start from the limit price";
    up->click();
    EXPECT_EQ(Text(form_->txtStopPrice), "20101");
}

TEST_F(OrderEntryState, ACaptionWaitsForTheProductsNameAndItsFirstDataRefreshesTheControls)
{
    const std::string entry = GetLangText(txt::EnterOrderTitle);
    Choose(ocNormal, "NEWF7");
    emit form_->txtProdCode->editingFinished();
    EXPECT_EQ(form_->Caption().toStdString(), entry + " - NEWF7");
    // Checked without its handler: only a refresh of the controls shows it.
    form_->chkAuctionOrder->setChecked(true);

    // With no flags set, the poll has nothing to report for the product. The price staying empty
    // proves that the controls were not refreshed, as a refresh would write the auction text
    // there.
    PriceList->ClearAllFlags();
    form_->PollDataChg();
    EXPECT_EQ(Text(form_->txtPrice), "") << "nothing changed for the product";

    TProduct late{};
    qm::CopyCode(late.ProductCode, "NEWF7");
    // Copies the 11 letters without a terminator; the zeroed record supplies the bytes after them.
    std::memcpy(late.ProductName, "Late Future", 11);
    late.ProductType = 1;
    ASSERT_EQ(PriceList->AddRecord(late), 0);
    // The new record is flagged as changed, so this poll does both jobs: the caption gains the
    // name, and the refresh brings the auction text into the price box.
    form_->PollDataChg();
    EXPECT_EQ(form_->Caption().toStdString(), entry + " - Late Future(NEWF7)");
    EXPECT_EQ(Text(form_->txtPrice), GetLangText(txt::Auction));
}

TEST_F(OrderEntryState, ADraggedWhatIfMarkerHandsItsLevelsToTheForm)
{
    struct Case {
        const char* name;
        int32_t code;
        int side; // the stop or OCO side item
        TAccOrder order;
        const char* price;
        QLineEdit* TfrmOrderEntry3::*level;
        const char* levelText;
    };
    // Builds a dragged order with just the fields that matter here; a level passed as 0 is not
    // used by the row. An OCO buy takes its stop from UpLevel, an OCO sell from DownLevel.
    const auto order = [](int32_t price, int32_t stop, int32_t up, int32_t down) {
        TAccOrder o{};
        qm::CopyCode(o.ProdCode, "HSIF6");
        o.Price = price;
        o.StopPrice = stop;
        o.UpLevel = up;
        o.DownLevel = down;
        return o;
    };
    // An OCO stop on the wrong side of the price is held at the price: a buy at 20000 with a stop
    // of 19990 ends at 20000, and so does a sell with a stop of 20100.
    const Case cases[] = {
        // Without a tolerance the limit follows the dragged level.
        {"enhanced stop: the stop level", ocEnhancedStop, 1, order(20100, 20050, 0, 0), "20050",
         &TfrmOrderEntry3::txtStopLevel, "20050"},
        {"OCO buy: its stop", ocOco, 0, order(20000, 0, 20300, 0), "20000", &TfrmOrderEntry3::txtOCOLevel,
         "20300"},
        {"OCO buy: a stop not below the price", ocOco, 0, order(20000, 0, 19990, 0), "20000",
         &TfrmOrderEntry3::txtOCOLevel, "20000"},
        {"OCO sell: its stop", ocOco, 1, order(20000, 0, 0, 19900), "20000", &TfrmOrderEntry3::txtOCOLevel,
         "19900"},
        {"OCO sell: a stop not above the price", ocOco, 1, order(20000, 0, 0, 20100), "20000",
         &TfrmOrderEntry3::txtOCOLevel, "20000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Choose(c.code);
        // The side is chosen before the order is handed over, because it decides which level is
        // read and in which direction it is limited.
        TSideRadios* radios = c.code == ocOco ? form_->rgpOCOBuySell : form_->rgpStopBuySell;
        (c.side == 0 ? radios->buy : radios->sell)->click();
        form_->TakeChartOrder(c.order);
        EXPECT_EQ(Text(form_->txtPrice), c.price);
        EXPECT_EQ(Text(form_->*c.level), c.levelText);
    }

    Choose(ocBullBear);
    form_->SelectSide('B');
    form_->chkBBMarket->click();
    ASSERT_EQ(Text(form_->txtPrice), "20150");
    // The dragged price of 20000 is dropped, because the price box belongs to the market while
    // chkBBMarket is ticked.
    form_->TakeChartOrder(order(20000, 0, 0, 0));
    EXPECT_EQ(Text(form_->txtPrice), "20150") << "an order at the market keeps the market's price";
}

TEST_F(OrderEntryState, StockOptionsStartOverOnlyWithTheirRight)
{
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "with the stock right" : "without it");
        SetRight(Right::Securities, right);
        // Each field gets a value other than its reset value, so the pass without the right shows
        // them untouched and the pass with it shows them set back to 0, 0, 1 and unticked.
        form_->cboOrigin->setCurrentIndex(2);
        form_->cboHedge->setCurrentIndex(3);
        form_->cboShortSell->setCurrentIndex(4);
        form_->chkAllNothing->setChecked(true);
        form_->ResetFields();
        EXPECT_EQ(form_->cboOrigin->currentIndex(), right ? 0 : 2);
        EXPECT_EQ(form_->cboHedge->currentIndex(), right ? 0 : 3);
        EXPECT_EQ(form_->cboShortSell->currentIndex(), right ? 1 : 4) << "Non shortselling";
        EXPECT_EQ(form_->chkAllNothing->isChecked(), !right);
    }
    // The loop above ended with the right granted, so the panel stays hidden for every listed
    // condition even for a trader who has it.
    for (int32_t i = 0; i < form_->Conditions().count; ++i) {
        form_->cboCond->setCurrentIndex(i);
        EXPECT_FALSE(form_->pnlStock->isVisibleTo(form_)) << "the stock condition is never offered";
    }
}

} // namespace
