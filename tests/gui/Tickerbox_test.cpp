// The ticker window against the loopback broker: opened for a product it
// lists the product's trades as the information link pushes them, and after
// a restart (tape freed, read back from the day file) the window rebuilt from
// the saved desktop lists them again and goes on with new ones.
#include "prices/ui/Tickerbox.h"

#include "base/registry/Reginifile.h"
#include "core/Commonio.h"
#include "core/Options.h"
#include "links/Clientlog.h"
#include "links/Qpchooks.h"
#include "platform/gui/Grid.h"
#include "shell/ui/Fanout.h"
#include "shell/ui/Windowfactory.h"
#include "tests/gui/Pricewindowsim.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class InfoTickerLink : public TTickerLinkPort {
  public:
    bool IsConnected() const override
    {
        return QpcLinks[kLinkInformation] != nullptr && QpcLinks[kLinkInformation]->IsConnected();
    }
    int SendTickerSubscribe(const char* code) override
    {
        return QpcLinks[kLinkInformation] ? QpcLinks[kLinkInformation]->SendSubscribe(code, 5, 2) : -1;
    }
    int SendTickerRelease(const char* code) override
    {
        return QpcLinks[kLinkInformation] ? QpcLinks[kLinkInformation]->SendRelease(code, 5, 2) : -1;
    }
};

// Keeps every new tick and passes it on to the windows, as the program does.
struct TTickerNotes : TClientLogHost {
    void NotifyNewTicker(const TTickerData& tick) override
    {
        added.push_back(tick);
        OnNewTicker(tick);
    }

    std::vector<TTickerData> added;
};

// The information server's ticks go to the tape, as the program's links send them.
struct TTickerStore : TQpcFeedStores {
    void AddTicker(const TQpcTick& tick) override { ::AddTicker(TickerFromFeed(tick)); }
};

class TickerWindow : public qm::test::PriceWindowSimTest {
  protected:
    qm::SeamToken clientLogToken_;
    qm::SeamToken tickerToken_;
    void SetUp() override
    {
        // The entry points once (they add up); the class each time, since
        // every test ends with the window classes as it found them.
        static const bool registered = [] {
            TfrmTicker2::Register();
            return true;
        }();
        (void)registered;
        qm::wm::RegisterWindowClass<TfrmTicker2>();
        PriceWindowSimTest::SetUp();
        if (HasFatalFailure())
            return;
        dataFolder_ = std::filesystem::temp_directory_path() / ("qm-ticker-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dataFolder_);
        SetDataFolder(dataFolder_.string());
        MachineOptions.EnableFileTicker = true;
        ASSERT_EQ(InitClientLogData(), 0);
        tickerLinkToken_ = TickerLink.Install(link_);
        clientLogToken_ = ClientLogHost.Install(tickerNotes_);
        tickerToken_ = QpcFeedStores.Install(tickerStore_);
        pollWindows = [] {
            PollClientLogData();
            PollWindowsDataChg();
        };
        ASSERT_TRUE(PollUntil([] { return LinkLoginStatus[kLinkInformation] == LinkStatus::LoggedIn; }));
    }
    void TearDown() override
    {
        delete window_.data();
        pollWindows = nullptr;
        tickerToken_.Release();
        clientLogToken_.Release();
        tickerLinkToken_.Release();
        FreeClientLogData();
        MachineOptions.EnableFileTicker = false;
        SetDataFolder("");
        std::filesystem::remove_all(dataFolder_);
        PriceWindowSimTest::TearDown();
    }
    QString Cell(int col, int row) const { return window_->tblTicker->Cell(col, row); }
    // The grid's text as painted (the model answers while painting).
    QString Shown(int col, int row) const
    {
        return window_->tblTicker->Model()->index(row, col).data().toString();
    }

    // The trades this test's feed added to the tape (and so to the day file).
    TTickerNotes tickerNotes_;
    TTickerStore tickerStore_;
    InfoTickerLink link_;
    qm::SeamToken tickerLinkToken_;
    std::filesystem::path dataFolder_;
    QPointer<TfrmTicker2> window_;
};

TEST_F(TickerWindow, ListsTheProductsTradesAsTheyHappen)
{
    window_ = OpenTicker2For("HSIZ6");
    ASSERT_NE(window_, nullptr);
    EXPECT_TRUE(window_->Caption().startsWith(QStringLiteral("Ticker * HSIZ6")))
        << window_->Caption().toStdString();
    EXPECT_TRUE(window_->mnuLockproduct->isChecked());
    EXPECT_EQ(Shown(tcProduct, 0), QStringLiteral("Product")) << "the header, before any trade";
    ASSERT_TRUE(PollUntil([this] { return window_->Table().Rows().ShownCount() >= 3; }));
    const int rows = window_->tblTicker->RowCount();
    EXPECT_EQ(rows, window_->Table().Rows().ShownCount() + 1);
    EXPECT_EQ(Shown(tcProduct, rows - 1), QStringLiteral("HSIZ6"));
    EXPECT_FALSE(Shown(tcPrice, rows - 1).trimmed().isEmpty());
    EXPECT_EQ(window_->tblTicker->Row(), rows - 1) << "the newest row is selected";

    // A hand-over from another window leaves a locked window on its product.
    qm::wm::ShowProductEvent other{qm::wm::ProductCode("6EM6")};
    qm::wm::Deliver(*window_, other);
    EXPECT_EQ(window_->ProdCode(), "HSIZ6");
}

// The header row stays at the top of the grid, painted in its own colour,
// while the newest trade scrolls into view below it.
TEST_F(TickerWindow, TheHeaderRowStaysInSightAsTradesArrive)
{
    window_ = OpenTicker2For("HSIZ6");
    ASSERT_NE(window_, nullptr);
    qm::gui::Grid* grid = window_->tblTicker;
    const int before = window_->Table().Rows().ShownCount();
    TTickerData tick{};
    std::memcpy(tick.ProdCode, "HSIZ6", 5);
    tick.Qty = 1;
    for (int i = 0; i < 80; ++i) {
        tick.Time = 1700000000 + i;
        tick.Price = 20000 + i;
        AddTicker(tick);
        if (i % 10 == 9) { // trades arrive between the window's polls
            ASSERT_TRUE(PollUntil([&] { return window_->Table().Rows().ShownCount() >= before + i + 1; }));
        }
    }
    QCoreApplication::processEvents();
    ASSERT_GT(grid->verticalScrollBar()->value(), 0) << "the grid follows the newest trade";
    const QImage shown = grid->grab().toImage();
    const QPoint inHeader = grid->viewport()->geometry().topLeft() + QPoint(2, 2);
    EXPECT_EQ(shown.pixelColor(inHeader), QColor(192, 192, 192)) << "the header's silver at the top";
}

TEST_F(TickerWindow, TradesComeBackAfterARestartThroughTheDayFile)
{
    window_ = OpenTicker2For("HSIZ6");
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(PollUntil([this] { return tickerNotes_.added.size() >= 2; }));
    const TTickerData first = tickerNotes_.added.front();
    const auto written = static_cast<int32_t>(tickerNotes_.added.size());
    TRegIniFile desktop("ticker-test");
    window_->SaveDesktop(desktop, "Window1");
    delete window_.data();

    // The program goes down and comes back: the tape is read from the file.
    FreeClientLogData();
    ASSERT_EQ(InitClientLogData(), 0);
    LoadClientLogData();
    window_ = qm::wm::OpenWindow<TfrmTicker2>();
    ASSERT_NE(window_, nullptr);
    window_->LoadDesktop(desktop, "Window1");
    EXPECT_EQ(window_->ProdCode(), "HSIZ6");
    EXPECT_TRUE(window_->LockId());
    window_->RefreshData();
    ASSERT_GE(window_->Table().Rows().ShownCount(), written);
    EXPECT_EQ(window_->Table().Rows().At(0).Time, first.Time);
    EXPECT_EQ(window_->Table().Rows().At(0).Price, first.Price);

    const int32_t restored = window_->Table().Rows().ShownCount();
    ASSERT_TRUE(PollUntil([&] { return window_->Table().Rows().ShownCount() > restored; }));
}

} // namespace
