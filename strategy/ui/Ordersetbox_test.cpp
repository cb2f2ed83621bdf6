/*
 * These tests drive the order definition dialog through its real widgets and read the outcome back
 * from the widgets and from Fields(). The fixture applies one product first, so that prices can be
 * worked out in its tick and decimals. Each test gets its own store and dialog and walks through
 * one dependency between controls: side lock, stop against validity, price following, or shortcut
 * against reference.
 */
#include "strategy/ui/Ordersetbox.h"

#include "orders/Ordertestkit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The dialog on HSIF (1 decimal, tick 0.1) as the user leaves it between
// steps; it is not shown, so visibility is read as "not hidden".
class OrderSettingDialog : public qm::test::OrderCheckTest {
  protected:
    // The product has to be in place before ApplyProduct looks it up. The code goes in as lower
    // case, which lets a test check that applying it yields "HSIF".
    void SetUp() override
    {
        OrderCheckTest::SetUp();
        Add(qm::test::MakeProduct("HSIF", 1, 1));
        dialog_.txtProdCode->setText("hsif");
        dialog_.ApplyProduct();
    }
    // The enum value doubles as the row number. setCurrentIndex does not emit activated, which Qt
    // keeps for user choices, so the signal is sent by hand.
    void ChooseCondition(TSettingCond cond)
    {
        dialog_.cboCond->setCurrentIndex(static_cast<int>(cond));
        emit dialog_.cboCond->activated(static_cast<int>(cond));
    }

    // Declared before the dialog, which keeps a reference to it and so must be destroyed first.
    TStoreOrderStore store_;
    TOrderSetting dialog_{store_};
};

TEST_F(OrderSettingDialog, AnEnhancedStopSideLocksTheOtherButtonUntilEscape)
{
    EXPECT_EQ(dialog_.txtProdCode->text(), "HSIF");
    ChooseCondition(TSettingCond::EnhancedStop);
    EXPECT_FALSE(dialog_.txtPrice->isEnabled()) << "the enhanced stop derives its price";
    dialog_.rbStopBuy->click();
    EXPECT_TRUE(dialog_.btSell->isHidden());
    EXPECT_FALSE(dialog_.lblCancelBuy->isHidden());
    QTest::keyClicks(dialog_.txtStopLevel, "100.0");
    QTest::keyClicks(dialog_.txtStopToler, "0.5");
    // For a buy the tolerance is added to the level: 100.0 + 0.5 = 100.5. The offset counts ticks:
    // 0.5 / 0.1 = 5.
    EXPECT_EQ(dialog_.txtPrice->text(), "100.5");
    EXPECT_EQ(dialog_.txtPriceOffset->text(), "5");

    QTest::keyClick(dialog_.txtStopLevel, Qt::Key_Escape);
    EXPECT_FALSE(dialog_.btSell->isHidden());
    EXPECT_FALSE(dialog_.btBuy->isHidden());
    EXPECT_TRUE(dialog_.lblCancelBuy->isHidden());
    EXPECT_FALSE(dialog_.rbStopBuy->isChecked());
    EXPECT_EQ(dialog_.Fields().stopSide, 0);
}

TEST_F(OrderSettingDialog, AStopIsPossibleOnlyWithValidityToday)
{
    dialog_.cgbStopPrice->setChecked(true);
    emit dialog_.cgbStopPrice->clicked(true);
    EXPECT_EQ(dialog_.cboStopType->currentIndex(), 0) << "Stop Limit";
    EXPECT_FALSE(dialog_.cboType->isEnabled());

    // The stop is switched off first, since the validity list is disabled while it is on.
    dialog_.cgbStopPrice->setChecked(false);
    emit dialog_.cgbStopPrice->clicked(false);
    dialog_.cboType->setCurrentIndex(4);
    emit dialog_.cboType->activated(4);
    EXPECT_FALSE(dialog_.cgbStopPrice->isEnabled());
    EXPECT_TRUE(dialog_.DateTimePicker->isEnabled());
    EXPECT_FALSE(dialog_.Fields().stopChecked);
}

TEST_F(OrderSettingDialog, FollowingShowsTheLettersAndManualClearsThem)
{
    dialog_.rbFollowBid->click();
    EXPECT_EQ(dialog_.txtPrice->text(), "B");
    EXPECT_FALSE(dialog_.txtPrice->isEnabled());
    EXPECT_FALSE(dialog_.txtPriceOffset->parentWidget()->isHidden());
    dialog_.rbManual->click();
    EXPECT_EQ(dialog_.txtPrice->text(), "");
    EXPECT_TRUE(dialog_.txtPrice->isEnabled());
    EXPECT_TRUE(dialog_.txtPriceOffset->parentWidget()->isHidden());
}

TEST_F(OrderSettingDialog, TheShortCutTakesOneLetterOrDigitAndNamesTheReference)
{
    QTest::keyClicks(dialog_.txtHotkey, "7");
    EXPECT_EQ(dialog_.txtRef->text(), "VQOrder_7");
    QTest::keyClicks(dialog_.txtHotkey, "%");
    EXPECT_EQ(dialog_.txtHotkey->text(), "7") << "other keys are dropped";
    // The new letter replaces the 7 and is turned into upper case.
    QTest::keyClicks(dialog_.txtHotkey, "b");
    EXPECT_EQ(dialog_.txtHotkey->text(), "B");
    EXPECT_EQ(dialog_.txtRef->text(), "VQOrder_B");
    QTest::keyClick(dialog_.txtHotkey, Qt::Key_Backspace);
    EXPECT_EQ(dialog_.txtRef->text(), "");
}

} // namespace
