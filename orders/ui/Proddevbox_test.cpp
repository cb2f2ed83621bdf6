/*
 * Drives the rule window through its own controls, without showing it modally, and checks the
 * results in ProdDevList. The fixture sets up the price data, two product groups and the rule list
 * before it calls Prepare, because Prepare fills the group box from TradeClassList. Enter plays
 * one round of filling the inputs and pressing Add/Change.
 */
#include "orders/ui/Proddevbox.h"

#include "core/Commondata.h"
#include "core/Regini.h"
#include "core/Rights.h"
#include "links/Pricedata.h"
#include "orders/Proddevdata.h"
#include "tests/support/Programstate.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

class ProdDevBox : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        SetRegRoot("quelmont");
        SetRegUser("proddevbox@test");
        ASSERT_EQ(InitPriceData(), 0);
        for (const char* group : {"HSI", "MHI"}) {
            TTradeClassData tradeClass{};
            qm::CopyCode(tradeClass.InstrumentCode, group);
            ASSERT_EQ(TradeClassList->AddRecord(tradeClass), 0);
        }
        ProdDevCreate();
        SetRight(Right::Derivatives, true);
        box_.Prepare();
    }
    void TearDown() override
    {
        UserRights.Clear();
        ProdDevFree();
        FreePriceData();
        SetRegUser("");
    }
    void Enter(const char* group, int type, const char* rate, const char* lots)
    {
        box_.cboInstCode->setCurrentIndex(box_.cboInstCode->findText(QString::fromLatin1(group)));
        box_.cboProdType->setCurrentIndex(type);
        box_.txtPriceDevRate->setText(QString::fromLatin1(rate));
        box_.txtMaxLots->setText(QString::fromLatin1(lots));
        box_.btnUpdate->click();
    }

    TfrmProdDev box_;
};

TEST_F(ProdDevBox, RulesAreAddedChangedDeletedAndSavedOnClose)
{
    EXPECT_EQ(box_.cboProdType->count(), 4);
    EXPECT_EQ(box_.Tbl->rowCount(), 1) << "an empty table shows one empty row";
    // Lots are cut, not rounded: "7.9" is stored as 7.
    Enter("HSI", 1, "0.05", "7.9");
    Enter("MHI", 0, "0.2", "3");
    Enter("HSI", 0, "0.3", "1"); // conflicts with the future rule: nothing happens
    ASSERT_EQ(ProdDevList->Count(), 2);
    EXPECT_EQ(ProdDevList->At(0)->MaxLots, 7);
    EXPECT_EQ(box_.Tbl->item(0, 1)->text(), QStringLiteral("Future"));
    EXPECT_EQ(box_.Tbl->item(1, 3)->text(), QStringLiteral("0.2"));

    // HSI with type 1 already exists in row 0, so this entry changes that rule instead of adding a
    // third. The unreadable rate becomes 0.
    Enter("HSI", 1, "abc", "2");
    EXPECT_EQ(ProdDevList->At(0)->DevRate, 0) << "changed in place; letters read as 0";
    box_.ShowRule(1);
    EXPECT_EQ(box_.cboInstCode->currentText(), QStringLiteral("MHI"));
    EXPECT_EQ(box_.txtMaxLots->text(), QStringLiteral("3"));

    // Delete works on the table's current row, so one is set here. Removing row 0 leaves the MHI
    // rule.
    box_.Tbl->setCurrentCell(0, 0);
    box_.btnDelete->click();
    ASSERT_EQ(ProdDevList->Count(), 1);
    box_.Close();
    // Emptying the list first proves that the rule found after loading came from what Close saved.
    ProdDevList->Clear();
    ProdDevLoad();
    ASSERT_EQ(ProdDevList->Count(), 1);
    EXPECT_EQ(qm::CodeText(ProdDevList->At(0)->InstCode), "MHI");
}

} // namespace
