// The order entry window's depth panel against the loopback broker's price
// server: the pushed depth shows in the grid, a double click on a bid hands
// its price to the form, and with auto price a click follows the selection.
#include "core/Options.h"
#include "links/Pricetestkit.h"
#include "links/Valuetext.h"
#include "orders/ui/Orderentry3.h"
#include "platform/gui/Grid.h"
#include "tests/gui/Pricewindowsim.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

class EntryDepthGrid : public qm::test::PriceWindowSimTest {
  protected:
    void SetUp() override
    {
        PriceWindowSimTest::SetUp();
        qm::testing::ResetOptions();
        OrderRequest.MaxQty = 0; // a picked quantity is handed over whole
        form_ = new TfrmOrderEntry3;
        form_->Show();
        form_->ShowPricePanel(true);
        pollWindows = [this] {
            if (form_)
                form_->PollDataChg();
        };
        form_->txtProdCode->setText(QStringLiteral("HSIZ6"));
        form_->NormalizeProduct();
        form_->UpdateControls();
    }
    void TearDown() override
    {
        delete form_.data();
        qm::testing::ResetOptions();
        PriceWindowSimTest::TearDown();
    }
    static const TProduct& Future() { return *FindProduct(qm::test::Key("HSIZ6")); }
    QPoint CellCentre(int col, int row) const
    {
        return form_->tblDepth->visualRect(form_->tblDepth->Model()->index(row, col)).center();
    }
    // A click on the cell, then the grid's double-click event on it.
    void DoubleClick(int col, int row)
    {
        QTest::mouseClick(form_->tblDepth->viewport(), Qt::LeftButton, {}, CellCentre(col, row));
        form_->tblDepth->OnDblClickCell(col, row);
    }

    QPointer<TfrmOrderEntry3> form_;
};

TEST_F(EntryDepthGrid, PushedDepthShowsAndADoubleClickFillsThePrice)
{
    qm::gui::Grid* grid = form_->tblDepth;
    ASSERT_TRUE(PollUntil([grid] { return !grid->Cell(1, 1).isEmpty() && !grid->Cell(4, 1).isEmpty(); }));
    EXPECT_EQ(grid->Cell(1, 1).toStdString(), std::to_string(Future().BidPrice[0]));
    EXPECT_EQ(grid->Cell(1, 0), QStringLiteral("Bid"));
    EXPECT_FALSE(form_->txtVolume->text().isEmpty());

    // No poll runs between the click and the check: the store holds the clicked book.
    DoubleClick(1, 2);
    EXPECT_EQ(form_->txtPrice->text().toStdString(), std::to_string(Future().BidPrice[1]));
    EXPECT_EQ(form_->txtQty->text().toStdString(), QtyStr(Future().LotSize))
        << "one lot when a price cell hands no quantity";

    DoubleClick(3, 2);
    EXPECT_EQ(form_->txtPrice->text().toStdString(), std::to_string(Future().AskPrice[1]));
    EXPECT_EQ(form_->txtQty->text().toStdString(), QtyStr(int64_t{Future().AskQty[0]} + Future().AskQty[1]));
}

TEST_F(EntryDepthGrid, AutoPriceFollowsASingleClickAndNewPushes)
{
    qm::gui::Grid* grid = form_->tblDepth;
    ASSERT_TRUE(PollUntil([grid] { return !grid->Cell(2, 1).isEmpty(); }));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(2, 1));
    EXPECT_TRUE(form_->txtPrice->text().isEmpty()) << "a single click picks nothing without auto price";

    form_->chkAutoPrice->click();
    EXPECT_EQ(form_->txtPrice->text().toStdString(), std::to_string(Future().AskPrice[0]));
    const std::string first = form_->txtPrice->text().toStdString();
    ASSERT_TRUE(PollUntil([this, &first] { return form_->txtPrice->text().toStdString() != first; }));
    EXPECT_EQ(form_->txtPrice->text().toStdString(), std::to_string(Future().AskPrice[0]));

    // Hiding the panel stops the price following the book.
    form_->ShowPricePanel(false);
    form_->txtPrice->clear();
    Poll();
    PollWindows();
    EXPECT_TRUE(form_->txtPrice->text().isEmpty());
}

} // namespace
