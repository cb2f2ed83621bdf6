// The FX Future windows against the loopback broker: the one-product window
// takes only currency futures, follows its product's pushed quotes and the
// products other windows hand over unless locked; the nine-grid window
// subscribes its fixed products; the hint panel pops up beside a price cell
// of a currency future that the pointer rests on in a price list.
#include "prices/ui/Fxfuture.h"

#include "base/registry/Reginifile.h"
#include "core/Rights.h"
#include "platform/gui/Grid.h"
#include "prices/ui/Install.h"
#include "prices/ui/Pricetbl.h"
#include "shell/Datachg.h"
#include "shell/ui/Fanout.h"
#include "tests/gui/Pricewindowsim.h"

#include <QHelpEvent>
#include <QPointer>

#include <memory>

#include <gtest/gtest.h>

namespace {

class FxFutureWindow : public qm::test::PriceWindowSimTest {
  protected:
    void SetUp() override
    {
        PriceWindowSimTest::SetUp();
        ASSERT_NE(FindProduct("6EM6"), nullptr);
        pollWindows = [this] {
            if (child_)
                child_->PollDataChg();
            if (nine_)
                nine_->PollDataChg();
            if (hint_)
                hint_->PollDataChg();
        };
    }
    void TearDown() override
    {
        delete child_.data();
        delete nine_.data();
        delete hint_.data();
        UserRights.Clear();
        TakeLoginRightFlags();
        PriceWindowSimTest::TearDown();
    }

    QPointer<TfrmFXFutChild> child_;
    QPointer<TfrmFXFut> nine_;
    QPointer<TfrmFXFutHint> hint_;
};

// A price list of an index future and a currency future, and the pointer
// resting on one of its cells.
class FxFutureHint : public FxFutureWindow {
  protected:
    qm::Installation installed_;
    void SetUp() override
    {
        FxFutureWindow::SetUp();
        InstallPricesUi(installed_); // the hint is a shared window the price folder adds and creates
        hint_ = qobject_cast<TfrmFXFutHint*>(qm::wm::SharedWindow("FXFutHint"));
        ASSERT_NE(hint_, nullptr);
        grid_.resize(900, 200);
        grid_.show();
        table_ = std::make_unique<TPriceTbl>(&grid_);
        table_->SetupGrid();
        table_->SetProducts({"HSIZ6", "6EM6"});
    }
    void TearDown() override
    {
        table_.reset();
        FxFutureWindow::TearDown();
    }
    // Rests the pointer on the cell and returns the screen point of its
    // bottom-right corner.
    QPoint Hover(const std::string& code, int32_t columnId)
    {
        const int col = table_->PosOfColumn(columnId);
        const int row = table_->FindProductRow(code);
        const QRect cell = grid_.visualRect(grid_.Model()->index(row, col));
        QHelpEvent rest(QEvent::ToolTip, cell.center(), grid_.viewport()->mapToGlobal(cell.center()));
        QCoreApplication::sendEvent(grid_.viewport(), &rest);
        return grid_.viewport()->mapToGlobal(cell.topLeft() + QPoint(cell.width(), cell.height()));
    }

    qm::gui::Grid grid_;
    std::unique_ptr<TPriceTbl> table_;
};

TEST_F(FxFutureHint, PopsUpBesideCurrencyQuotesForTheFxRight)
{
    Hover("6EM6", pcBid);
    EXPECT_FALSE(hint_->Visible()) << "no panel without the FX future right";

    SetRight(Right::FxFuture, true); // right byte 105 bit 3
    TakeLoginRightFlags();
    Hover("6EM6", pcName);
    EXPECT_FALSE(hint_->Visible()) << "only the bid and ask columns pop it up";
    const QPoint corner = Hover("6EM6", pcAsk);
    ASSERT_TRUE(hint_->Visible());
    EXPECT_EQ(QPoint(hint_->Left(), hint_->Top()), corner);
    EXPECT_EQ(hint_->Table().Product(), "6EM6");
    QString bid;
    ASSERT_TRUE(PollUntil([&] {
        bid = hint_->tblFXFut->Cell(0, kFxQuoteRow);
        return !bid.isEmpty();
    }));
    ASSERT_TRUE(PollUntil([&] { return hint_->tblFXFut->Cell(0, kFxQuoteRow) != bid; }))
        << "the quote is live";

    table_->PointerMoved(table_->PosOfColumn(pcBid));
    EXPECT_TRUE(hint_->Visible()) << "moving over the price columns keeps it";
    table_->PointerMoved(-1);
    EXPECT_FALSE(hint_->Visible()) << "leaving the grid hides it";

    Hover("6EM6", pcBidQty);
    ASSERT_TRUE(hint_->Visible());
    Hover("HSIZ6", pcBidQty);
    EXPECT_FALSE(hint_->Visible()) << "an index future hides it";
    EXPECT_EQ(qm::wm::SharedWindow("FXFutHint"), hint_.data()) << "hidden, not freed";
}

TEST_F(FxFutureWindow, ChildFollowsItsCurrencyFuture)
{
    child_ = new TfrmFXFutChild;
    child_->OpenOnProduct("HSIZ6");
    EXPECT_EQ(child_->Table().Product(), "") << "an index future is refused";
    child_->OpenOnProduct("6EM6");
    EXPECT_EQ(child_->Table().Product(), "6EM6");
    QString bid;
    ASSERT_TRUE(PollUntil([&] {
        bid = child_->tblFXFut->Cell(0, kFxQuoteRow);
        return !bid.isEmpty();
    }));
    EXPECT_TRUE(child_->tblFXFut->Cell(0, kFxHeadRow).startsWith(QStringLiteral("Eqv ")));
    ASSERT_TRUE(PollUntil([&] { return child_->tblFXFut->Cell(0, kFxQuoteRow) != bid; }));

    child_->ShowProduct("6JM6");
    EXPECT_EQ(child_->Table().Product(), "6JM6");
    child_->SetLocked(true);
    child_->ShowProduct("6EM6");
    EXPECT_EQ(child_->Table().Product(), "6JM6") << "a locked window keeps its product";

    TRegIniFile file("FxFutureTest");
    child_->SaveDesktop(file, "W1");
    auto* restored = new TfrmFXFutChild;
    restored->LoadDesktop(file, "W1");
    EXPECT_EQ(restored->Table().Product(), "6JM6");
    EXPECT_TRUE(restored->Locked());
    delete restored;
    file.EraseSection("W1");
}

TEST_F(FxFutureWindow, NineGridsTakeTheirFixedProducts)
{
    nine_ = new TfrmFXFut;
    nine_->Show();
    EXPECT_EQ(nine_->Table(0).Product(), "6EM6");
    EXPECT_EQ(nine_->Table(8).Product(), "6NM6");
    ASSERT_TRUE(PollUntil([this] { return !nine_->tblFXFut[0]->Cell(1, kFxQuoteRow).isEmpty(); }));
    EXPECT_EQ(nine_->tblFXFut[1]->Cell(1, kFxQuoteRow), QString()) << "a product the server does not know";
}

} // namespace
