// The Long Price Depth window against the loopback broker's long-price
// server: it offers the books of known trade classes, subscribes the chosen
// one, redraws as the server pushes the book (not in manual mode) and lets
// the book go when it closes.
#include "prices/ui/Longprice.h"

#include "base/registry/Reginifile.h"
#include "core/Options.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Grid.h"
#include "services/Weblinks.h"
#include "shell/ui/Webhelpbox.h"
#include "shell/ui/Windowfactory.h"
#include "tests/gui/Pricewindowsim.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Each test starts with an open window that already has its product list, and whatever is left of
// that window goes before the base fixture is torn down.
class LongPriceWindow : public qm::test::PriceWindowSimTest {
  protected:
    void SetUp() override
    {
        PriceWindowSimTest::SetUp();
        // The callback outlives the window in a test that closes it, hence the null check on every
        // call.
        pollWindows = [this] {
            if (window_)
                window_->PollDataChg();
        };
        // The window fills its product menu from this list, so the list must be complete first. If
        // the wait fails, the test body is skipped and TearDown deletes a null pointer, which does
        // nothing.
        ASSERT_TRUE(PollUntil([] { return LongPriceListComplete == 1; }));
        window_ = new TfrmLongPrice;
        window_->Setup();
        // The second limit, 50, shows up as the ">50" caption of column 2.
        window_->SetLevelGroups(5, 50);
        window_->LoadProductList();
        window_->Show();
    }
    void TearDown() override
    {
        delete window_.data();
        PriceWindowSimTest::TearDown();
    }
    QString Cell(int col, int row) const { return window_->tblLongPrice->Cell(col, row); }
    // The book's text, row by row, to see it change.
    QString BookText() const
    {
        // Row 0 holds the captions and is left out. The bar after each cell keeps shifted texts
        // apart: "1" and "23" give "1|23|", while "12" and "3" give "12|3|".
        QString text;
        for (int row = 1; row < window_->tblLongPrice->RowCount(); ++row)
            for (int col = 0; col < kLongPriceCols; ++col)
                text += Cell(col, row) + QLatin1Char('|');
        return text;
    }

    // Becomes null when the window deletes itself after Close, so TearDown cannot delete it twice.
    QPointer<TfrmLongPrice> window_;
};

TEST_F(LongPriceWindow, ShowsThePushedBookAndFollowsIt)
{
    ASSERT_EQ(window_->Products(), (std::vector<std::string>{"HSIZ6"}));
    EXPECT_TRUE(window_->mnuProduct[0]->isVisible());
    EXPECT_FALSE(window_->mnuProduct[1]->isVisible());
    EXPECT_EQ(window_->Caption(), QStringLiteral("Long Price Depth - HSIZ6"));
    EXPECT_EQ(LongPriceRefCount("HSIZ6"), 1);
    EXPECT_EQ(Cell(kLongBidPriceCol, 0), QStringLiteral("Bid"));
    EXPECT_EQ(Cell(2, 0), QStringLiteral(">50"));

    // Row 0 has its caption from the start; text in row 1 shows that a book has arrived.
    ASSERT_TRUE(PollUntil([this] { return !Cell(kLongBidPriceCol, 1).isEmpty(); }));
    EXPECT_TRUE(window_->tblLongPrice->IsHiddenColumn(kLongBidAccuCol)) << "Basic mode";
    const QString first = BookText();
    ASSERT_TRUE(PollUntil([&] { return BookText() != first; })) << "the pushes move the book";

    // Without the automatic sizing, the columns still grow to the book's texts.
    MachineOptions.AutoSize = false;
    window_->Table().Refresh();
    window_->Table().Refresh();
    const qm::gui::Grid& grid = *window_->tblLongPrice;
    // The hidden-column check sits in the row loop's condition, so a hidden column measures no
    // rows. Row 0 is measured as a heading.
    for (int col = 0; col < kLongPriceCols; ++col)
        for (int row = 0; row < grid.RowCount() && !grid.IsHiddenColumn(col); ++row)
            EXPECT_LE(grid.TextWidth(Cell(col, row), row == 0), grid.ColWidth(col))
                << Cell(col, row).toStdString() << " in column " << col;

    window_->SetViewMode(3);
    EXPECT_FALSE(window_->tblLongPrice->IsHiddenColumn(kLongBidAccuCol));
    EXPECT_FALSE(Cell(kLongBidAccuCol, 1).isEmpty());
    EXPECT_TRUE(window_->captionButtons->IsDown(3));
    EXPECT_FALSE(window_->captionButtons->IsDown(1));

    // Manual mode: the pushes no longer redraw.
    window_->SetManualMode(true);
    const QString frozen = BookText();
    // Polls go on as before, so an unchanged text comes from manual mode and not from a lack of
    // polling.
    for (int i = 0; i < 30; ++i) {
        Poll();
        PollWindows();
    }
    EXPECT_EQ(BookText(), frozen);
    window_->Table().Refresh();

    {
        TRegIniFile file("LongPriceTest");
        window_->SaveDesktop(file, "W1");
        // A second window on the same product takes its own reference: the count goes from 1 to 2,
        // and deleting this window brings it back to 1.
        auto* restored = new TfrmLongPrice;
        restored->Setup();
        restored->LoadProductList();
        restored->LoadDesktop(file, "W1");
        EXPECT_EQ(restored->Table().Product(), "HSIZ6");
        EXPECT_EQ(restored->Table().ViewMode(), 3);
        EXPECT_TRUE(restored->Table().ManualMode());
        EXPECT_EQ(LongPriceRefCount("HSIZ6"), 2);
        delete restored;
        file.EraseSection("W1");
    }
    EXPECT_EQ(LongPriceRefCount("HSIZ6"), 1);
    window_->Close();
    // Close leaves the deletion to a posted event; delivering it here runs the destructor before
    // the checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window_.isNull());
    EXPECT_EQ(LongPriceRefCount("HSIZ6"), 0);
}

TEST_F(LongPriceWindow, UnknownProductsLeaveTheGridAlone)
{
    // The grid needs a book first, or there would be nothing for it to keep.
    ASSERT_TRUE(PollUntil([this] { return !Cell(kLongBidPriceCol, 1).isEmpty(); }));
    window_->SelectProduct("QQQQ");
    EXPECT_EQ(window_->ProductIndex(), -1);
    EXPECT_EQ(window_->Table().Product(), "HSIZ6") << "no book: the grid keeps its product";
    window_->ChooseProduct(7); // an item that is not filled
    EXPECT_EQ(window_->Table().Product(), "HSIZ6");
    window_->SetViewMode(9); // no such mode: the columns stay
    EXPECT_TRUE(window_->tblLongPrice->IsHiddenColumn(kLongBidAccuCol));
}

TEST_F(LongPriceWindow, HelpButtonAndMenuItemOpenItsHelpPage)
{
    TfrmWebHelp::Register();
    qm::Installation installed;
    InstallWebPageWindows(installed);
    // The help address is built on this link, so it must be set before either command runs.
    OnWebCategory("https://help.broker.test/vq.php", kWebHelpLink);
    ASSERT_EQ(window_->captionButtons->Count(), 5) << "four view modes and help";
    EXPECT_EQ(window_->captionButtons->Button(4)->text(), QStringLiteral("?"));
    EXPECT_EQ(window_->popLongPrice->actions().last(), window_->mnuHelp);
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"button", [this] { window_->captionButtons->Click(4); }},
        {"menu item", [this] { window_->mnuHelp->trigger(); }},
    };
    // Deleting the page after each pass makes the next command open its own, so the second check
    // cannot pass on the first one's window.
    for (const auto& [name, command] : commands) {
        command();
        QPointer<TfrmWebHelp> help = qm::wm::LatestWindow<TfrmWebHelp>();
        ASSERT_NE(help, nullptr) << name;
        EXPECT_TRUE(help->PageAddress().ends_with("&help=02030000")) << name << " " << help->PageAddress();
        delete help.data();
    }
    EXPECT_EQ(window_->Table().ViewMode(), 1) << "help is no view mode";
    qm::testing::ResetWebLinks();
}

} // namespace
