// The Price Depth window offscreen: opened on a product of the store, it
// shows the book, follows the price updates, keeps its subscription and
// survives books deeper than its rows and products it does not know.
#include "prices/ui/Pricedepth.h"

#include "base/registry/Reginifile.h"
#include "links/Pricetestkit.h"
#include "platform/gui/Grid.h"

#include <QMdiArea>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using namespace qm::gui;
using qm::test::Key;
using qm::test::MakeProduct;

class PriceDepthWindow : public qm::test::PriceStoreTest {
  protected:
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        char pattern[] = "/tmp/qm-depth-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        TTradeClassData tradeClass{};
        qm::CopyCode(tradeClass.InstrumentCode, "HSI");
        ASSERT_EQ(TradeClassList->AddRecord(tradeClass), 0);
        TProduct future = MakeProduct("HSIZ6", 0, 1, "HSI Dec");
        qm::CopyCode(future.InstrumentCode, "HSI");
        future.ProductType = kProdFuture;
        Add(future);
        area_.resize(1000, 700);
        area_.show();
        SetMdiArea(&area_);
        window_ = new TfrmPriceDepth;
    }
    void TearDown() override
    {
        delete window_;
        SetMdiArea(nullptr);
        PriceStoreTest::TearDown();
        ASSERT_EQ(system(("rm -rf " + dir_).c_str()), 0);
    }
    TProduct& Product() { return *PriceList->FindRecord(Key("HSIZ6")); }
    QString Cell(int col, int row) const { return window_->tblDepth->Cell(col, row); }
    // Opens the window on the product; the subscription goes out and the
    // first update brings five levels a side.
    void Open()
    {
        window_->Show();
        window_->OpenOnProduct("HSIZ6");
        SendPriceRequests();
        Update([](TProduct& p) {
            p.BidLevels = 5;
            p.AskLevels = 5;
            for (int i = 0; i < 5; ++i) {
                p.BidPrice[i] = 21000 - i;
                p.AskPrice[i] = 21001 + i;
                p.BidQty[i] = i + 1;
                p.AskQty[i] = 10 * (i + 1);
            }
        });
    }
    void Update(const std::function<void(TProduct&)>& change)
    {
        change(Product());
        PriceList->MarkUpdatedByKey(Key("HSIZ6"));
        window_->PollDataChg();
    }

    std::string dir_;
    QMdiArea area_;
    TfrmPriceDepth* window_ = nullptr;
};

TEST_F(PriceDepthWindow, OpensOnAProductAndFollowsItsBook)
{
    Open();
    EXPECT_EQ(window_->Caption(), QStringLiteral("Price Depth * HSIZ6(HSI Dec)"));
    EXPECT_EQ(link_.Take(), (std::vector<std::string>{"4107 HSIZ6"}));

    Grid* grid = window_->tblDepth;
    ASSERT_EQ(grid->ColCount(), 12);
    EXPECT_EQ(Cell(5, 0), QStringLiteral("B1"));
    EXPECT_EQ(Cell(5, 1), QStringLiteral("21000"));
    EXPECT_EQ(Cell(1, 1), QStringLiteral("20996"));
    EXPECT_EQ(Cell(7, 2), QStringLiteral("10"));
    EXPECT_EQ(Cell(0, 1), QStringLiteral("Prc"));

    Update([](TProduct& p) { p.BidPrice[0] = 21002; });
    EXPECT_EQ(Cell(5, 1), QStringLiteral("21002"));

    // The book deepens to ten levels with both sides on level 6.
    Update([](TProduct& p) {
        p.BidLevels = 10;
        for (int i = 5; i < 10; ++i) {
            p.BidPrice[i] = 21000 - i;
            p.AskPrice[i] = 21001 + i;
        }
    });
    EXPECT_EQ(window_->Table().LevelCount(), 10);
    EXPECT_EQ(grid->ColCount(), 22);
    EXPECT_EQ(Cell(1, 0), QStringLiteral("B10"));

    window_->SetDepthLevel(5);
    EXPECT_EQ(grid->ColCount(), 12);
    EXPECT_TRUE(window_->mnu5LevelDepth->isChecked());
    EXPECT_FALSE(window_->mnuAutoDepth->isChecked());
}

TEST_F(PriceDepthWindow, DeepBooksAndUnknownProductsStayInBounds)
{
    Open();
    Update([](TProduct& p) {
        p.BidLevels = 32000; // more than the record holds
        for (int i = 0; i < kDepthLevels; ++i) {
            p.BidPrice[i] = 21000 - i;
            p.AskPrice[i] = 21001 + i;
            p.BidQty[i] = 1;
        }
    });
    EXPECT_EQ(window_->Table().LevelCount(), 10);
    window_->SetDepthLevel(40);
    EXPECT_EQ(window_->Table().LevelCount(), 20);
    EXPECT_EQ(Cell(1, 1), QStringLiteral("20981"));
    EXPECT_TRUE(window_->mnu10LevelDepth->isChecked() == false &&
                window_->mnuAutoDepth->isChecked() == false);

    window_->SetProduct("NOSUCH");
    EXPECT_EQ(window_->Caption(), QStringLiteral("Price Depth * NOSUCH"));
    EXPECT_EQ(window_->Table().LevelCount(), 20) << "a product without levels keeps the count";
    EXPECT_EQ(Cell(20, 1), QString());
    window_->Table().HandleClick(20, 1); // nothing to hand over, nothing happens
    SendPriceRequests();
    EXPECT_EQ(link_.Take(), (std::vector<std::string>{"4107 HSIZ6", "4107 NOSUCH", "4108 HSIZ6"}));
}

TEST_F(PriceDepthWindow, VerticalViewLockAndDesktopRoundTrip)
{
    Open();
    window_->FollowProduct("OTHER");
    EXPECT_EQ(window_->Product(), "HSIZ6") << "a locked window keeps its product";

    window_->ToggleVerticalView();
    Grid* grid = window_->tblDepth;
    ASSERT_EQ(grid->ColCount(), 4);
    EXPECT_EQ(grid->RowCount(), 6);
    EXPECT_EQ(Cell(0, 0), QStringLiteral(" BQty"));
    EXPECT_EQ(Cell(1, 1), QStringLiteral("21000"));
    EXPECT_EQ(Cell(3, 2), QStringLiteral("20"));
    EXPECT_TRUE(window_->mnuVerticalView->isChecked());

    window_->ToggleEnterOrderMode();
    window_->SetDepthLevel(7);
    {
        TRegIniFile file("depth-test");
        window_->SaveDesktop(file, "Window1");
        auto* restored = new TfrmPriceDepth;
        restored->LoadDesktop(file, "Window1");
        restored->Show();
        EXPECT_EQ(restored->Product(), "HSIZ6");
        EXPECT_TRUE(restored->Locked());
        EXPECT_TRUE(restored->Table().Vertical());
        EXPECT_TRUE(restored->Table().EnterOrderMode());
        EXPECT_EQ(restored->Table().LevelSetting(), 7);
        EXPECT_FALSE(restored->mnuAutoDepth->isChecked() || restored->mnu5LevelDepth->isChecked() ||
                     restored->mnu10LevelDepth->isChecked());
        delete restored;
    }

    window_->PriceLinkState(false);
    EXPECT_FALSE(window_->Table().LinkUp());
    CellStyle style;
    grid->OnGetCellColor(1, 1, style);
    EXPECT_EQ(style.background, TColor(255));
    window_->PriceLinkState(true);
    LinkLoginStatus[kLinkPrice] = LinkStatus::LoggedOut;
    style = {};
    grid->OnGetCellColor(1, 1, style);
    EXPECT_EQ(style.background, TColor(255)) << "the link-down colour while the link is not logged in";
}

} // namespace
