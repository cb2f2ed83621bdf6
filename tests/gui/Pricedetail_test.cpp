// The Price Details window against the loopback broker: opened on a product,
// it subscribes it once, follows the depth and trades the price server
// pushes, and releases the product when it closes. The same window stays in
// bounds for records the server never sends so (deep books, long queues,
// unknown products), and keeps one reference per window.
#include "prices/ui/Pricedetail.h"

#include "base/registry/Reginifile.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Grid.h"
#include "services/Weblinks.h"
#include "shell/ui/Webhelpbox.h"
#include "shell/ui/Windowfactory.h"
#include "tests/gui/Cutcells.h"
#include "tests/gui/Pricewindowsim.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kSubscribe = 4107;
constexpr uint16_t kRelease = 4108;

class PriceDetailWindow : public qm::test::PriceWindowSimTest {
  protected:
    void SetUp() override
    {
        PriceWindowSimTest::SetUp();
        pollWindows = [this] {
            for (TfrmPriceDetail* window : {first_.data(), second_.data()})
                if (window)
                    window->PollDataChg();
        };
    }
    void TearDown() override
    {
        delete first_.data();
        delete second_.data();
        PriceWindowSimTest::TearDown();
    }
    TfrmPriceDetail* Open(QPointer<TfrmPriceDetail>& slot, const char* code)
    {
        slot = new TfrmPriceDetail;
        slot->Show();
        slot->SetProduct(code);
        return slot.data();
    }
    static TProduct& Future() { return *FindProduct("HSIZ6"); }

    QPointer<TfrmPriceDetail> first_;
    QPointer<TfrmPriceDetail> second_;
};

TEST_F(PriceDetailWindow, FollowsThePushedDepthAndReleasesOnClose)
{
    TfrmPriceDetail* window = Open(first_, "HSIZ6");
    EXPECT_EQ(window->Caption(), QStringLiteral("Quote Price - HSIZ6(Index Future Dec)"));
    ASSERT_TRUE(PollUntil([this] { return ReceivedCount(kSubscribe) == 1; }));

    // The first pushes fill the best bid; later ones move the book.
    QString bestBid;
    ASSERT_TRUE(PollUntil([&] {
        bestBid = window->tblBidAsk->Cell(2, 1);
        return !bestBid.isEmpty() && !window->tblLast->Cell(2, 1).isEmpty();
    }));
    EXPECT_EQ(window->tblBidAsk->Cell(2, 1).toStdString(), std::to_string(Future().BidPrice[0]));
    EXPECT_EQ(window->tblDetail->Cell(1, 2).toStdString().substr(0, 5),
              std::to_string(Future().TradePrice[0]).substr(0, 5));
    ASSERT_TRUE(PollUntil([&] { return window->tblBidAsk->Cell(2, 1) != bestBid; }));
    EXPECT_EQ(window->tblBidAsk->Cell(2, 1).toStdString(), std::to_string(Future().BidPrice[0]));
    EXPECT_EQ(window->tblBidAsk->RowCount(), 11) << "new price mode from the first show";

    // A second window on the product holds a second reference; closing it
    // keeps the subscription, closing the last releases it.
    Open(second_, "HSIZ6");
    second_->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second_.isNull());
    for (int i = 0; i < 5; ++i)
        Poll();
    EXPECT_EQ(ReceivedCount(kRelease), 0u);
    window->Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first_.isNull());
    ASSERT_TRUE(PollUntil([this] { return ReceivedCount(kRelease) == 1; }));
    EXPECT_EQ(ReceivedCount(kSubscribe), 1u);
}

TEST_F(PriceDetailWindow, BadRecordsStayInBounds)
{
    TfrmPriceDetail* window = Open(first_, "HSIZ6");
    TProduct& p = Future();
    p.BidLevels = 32000; // more levels than any grid has rows
    for (int i = 0; i < kDepthLevels; ++i) {
        p.BidPrice[i] = 21000 - i;
        p.BidQty[i] = 1;
        p.TradePrice[i] = 21000;
    }
    for (int i = 0; i < kBrokerQueueSize; ++i) {
        p.BidBrokerQueue[i] = INT16_MIN;
        p.AskBrokerQueue[i] = INT16_MAX;
    }
    p.LinkedCount = 500; // more than were ever stored
    p.LinkedFirst = 0;
    PriceList->MarkUpdatedByKey(p.ProductCode);
    window->PollDataChg();
    EXPECT_EQ(window->tblBidAsk->RowCount(), 11);
    EXPECT_EQ(window->tblBidAsk->Cell(2, 10), QStringLiteral("20991"));
    EXPECT_EQ(window->tblOrderQ->RowCount(), 11);
    EXPECT_EQ(window->tblOrderQ->ColCount(), 8);
    EXPECT_EQ(window->tblOrderQ->Cell(0, 1), QStringLiteral("-32768s"));
    EXPECT_EQ(window->tblOrderQ->Cell(7, 10), QStringLiteral("32767"));
    EXPECT_LE(window->tblRelatedLink->RowCount(), 41);

    // A product without depth and unknown to the store: an empty detail.
    window->SetProduct("NOSUCH");
    EXPECT_EQ(window->tblDetail->Cell(1, 0), QStringLiteral("???"));
    EXPECT_EQ(window->tblBidAsk->Cell(2, 1), QString());
    EXPECT_EQ(window->tblRelatedLink->RowCount(), 1);
    EXPECT_EQ(window->lblPrcSrcDese->text(), QString());
    EXPECT_EQ(window->Caption(), QStringLiteral("Quote Price - NOSUCH"));
}

TEST_F(PriceDetailWindow, LockSizesAndDesktopRoundTrip)
{
    TfrmPriceDetail* window = Open(first_, "HSIZ6");
    window->captionButtons->Click(2); // "I": hide the right-hand grids
    EXPECT_TRUE(window->HideRight());
    EXPECT_FALSE(window->tblLast->isVisibleTo(window));
    TDetailGridView& bidAsk = window->View(TDetailGrid::BidAsk);
    for (int i = 0; i < 20; ++i)
        window->ZoomGrid(bidAsk, 1);
    EXPECT_EQ(bidAsk.FontSize(), kMaxGridFont) << "zooming stops at the largest size";
    const int wide = window->tblBidAsk->width();
    window->ZoomGrid(bidAsk, -1);
    EXPECT_LT(window->tblBidAsk->width(), wide);

    TRegIniFile file("PriceDetailTest");
    window->SaveDesktop(file, "W1");
    Open(second_, "");
    second_->LoadDesktop(file, "W1");
    EXPECT_EQ(second_->Product(), "HSIZ6");
    EXPECT_TRUE(second_->HideRight());
    EXPECT_TRUE(second_->NewPriceMode());
    EXPECT_EQ(second_->View(TDetailGrid::BidAsk).FontSize(), kMaxGridFont - 1);

    // Locked, a hand-over from a linked window is ignored; typing still changes.
    file.WriteBool("W1", "LockId", true);
    second_->LoadDesktop(file, "W1");
    second_->ShowProduct("OTHER");
    EXPECT_EQ(second_->Product(), "HSIZ6");
    second_->EnterCode("5");
    EXPECT_EQ(second_->Product(), "0005.HK");
    file.EraseSection("W1");
}

// Every caption of the detail grid shows whole, with the room a cell leaves
// around its text, at every font size, "Nominal" in bold among them.
TEST_F(PriceDetailWindow, DetailCaptionsShowWhole)
{
    TfrmPriceDetail* window = Open(first_, "HSIZ6");
    TDetailGridView& detail = window->View(TDetailGrid::Detail);
    for (int32_t size : {kMinGridFont, kDefaultGridFont, kMaxGridFont}) {
        window->SetGridFontSize(detail, size);
        EXPECT_EQ(qm::test::CutCells(window->tblDetail), std::vector<std::string>{})
            << "at font size " << size;
        EXPECT_TRUE(detail.CaptionsFit()) << "at font size " << size;
    }
}

TEST_F(PriceDetailWindow, HelpButtonOpensItsHelpPage)
{
    TfrmWebHelp::Register();
    qm::Installation installed;
    InstallWebPageWindows(installed);
    OnWebCategory("https://help.broker.test/vq.php", kWebHelpLink);
    TfrmPriceDetail* window = Open(first_, "HSIZ6");
    ASSERT_EQ(window->captionButtons->Button(0)->text(), QStringLiteral("?"));
    window->captionButtons->Click(0);
    QPointer<TfrmWebHelp> help = qm::wm::LatestWindow<TfrmWebHelp>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->PageAddress().ends_with("&help=02050000")) << help->PageAddress();
    EXPECT_EQ(window->Product(), "HSIZ6") << "the help leaves the window as it was";
    delete help.data();
    qm::testing::ResetWebLinks();
}

} // namespace
