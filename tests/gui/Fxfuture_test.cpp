// The FX Future windows against the loopback broker: the one-product window
// takes only currency futures, follows its product's pushed quotes and the
// products other windows hand over unless locked; the nine-grid window
// subscribes its fixed products.
#include "prices/ui/Fxfuture.h"

#include "platform/gui/Grid.h"
#include "platform/registry/Reginifile.h"
#include "tests/gui/Pricewindowsim.h"

#include <QPointer>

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
        };
    }
    void TearDown() override
    {
        delete child_.data();
        delete nine_.data();
        PriceWindowSimTest::TearDown();
    }

    QPointer<TfrmFXFutChild> child_;
    QPointer<TfrmFXFut> nine_;
};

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
