// The target position entry and the close-position monitor against the
// loopback broker: a target from the position table's opener reaches the
// broker as one request, which answers it; a target on a product without a
// position is refused; the monitor's commands bring the close-position
// process's lines back, and every monitor lists all of them.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "core/Langtext.h"
#include "core/Msgdata.h"
#include "core/Textids.h"
#include "orders/ui/Targetposbox.h"
#include "services/Profile.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"
#include "shell/ui/Shareddlghost.h"
#include "sim/Simtargetpos.h"
#include "tests/gui/Ordersim.h"

namespace {

// Target requests and close commands go to the loopback broker.
class SimLinkTargetPos final : public TTargetPosSender {
  public:
    // Keeps only a reference, so the link has to outlive this sender.
    explicit SimLinkTargetPos(TTccLink& link) : link_(link) {}
    int32_t SendTarget(const TTargetPosReqData& r) override
    {
        // Unpacks the request into the link's arguments, narrowing the order type to eight bits,
        // and hands the link's result back to the caller.
        return link_.SendTargetPos(r.ReqNo, r.AccNo, r.ProdCode, r.BuySell, r.Qty, r.Price,
                                   static_cast<int8_t>(r.OrderType));
    }
    int32_t SendCloseCommand(int8_t kind) override { return link_.SendTargetPosCancel(kind); }

  private:
    TTccLink& link_;
};

// The target position entry the position table's opener opens.
class TargetEntryOnly final : public TOrderDialogs {
  public:
    // The entry is borrowed: the fixture creates it and deletes it.
    explicit TargetEntryOnly(TfrmTargetPositionEntry& entry) : entry_(entry) {}
    void ShowTargetPosition(int32_t mode, const char* product, int32_t qty, int32_t side) override
    {
        // The side arrives as an int32_t holding a character such as 'B' and is narrowed back for
        // the entry.
        entry_.Open(mode, product, qty, static_cast<char>(side));
    }

  private:
    TfrmTargetPositionEntry& entry_;
};

// Gives each test a logged-in account that holds three HSIF6, with target requests, close commands
// and the position opener routed to the loopback broker and to entry_. Tests act on the windows
// and then read what the broker received through TargetRequests().
class TargetPositionForms : public qm::test::OrderSimTest {
  protected:
    qm::Installation installed_;
    void SetUp() override
    {
        OrderSimTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it is checked here
        // before link_ and the server are used.
        if (HasFatalFailure())
            return;
        installed_.Install<SimLinkTargetPos>(TargetPosSender, link_);
        // ClosePosLines is read when a line arrives, not now, so the callback can be set before
        // the store is installed on the next line.
        link_.Data().closePositionMessage = [](const char*, const char* line) { ClosePosLines->Add(line); };
        lines_ = &installed_.Install<TClosePosMonitorLines>(ClosePosLines);
        entry_ = new TfrmTargetPositionEntry;
        InstallSharedDialogHost(installed_);
        installed_.Install<TargetEntryOnly>(OrderDialogs, *entry_);
        TAccOrder order{};
        qm::CopyCode(order.ProdCode, "HSIF6");
        order.BuySell = 'B';
        order.Qty = 3;
        // Above the best ask of 20151, so the buy fills at once, at 20151 and not at 20200; the
        // first test reads that price back.
        order.Price = 20200;
        ASSERT_EQ(AddReq(kReqAddOrder, ClientAcc.AccNo, order, 0, 0, nullptr, 0), 0);
        // The position list may not exist yet while the fill is on its way, hence the null check
        // before Count().
        ASSERT_TRUE(PollUntil([] { return ClientAcc.AccPosList && ClientAcc.AccPosList->Count() == 1; }));
        // Drops the traffic of the setup order, so tests see only what they cause themselves.
        server_->Logic().ClearReceived();
    }
    void TearDown() override
    {
        // Still null if SetUp stopped early, which delete accepts.
        delete entry_;
        OrderSimTest::TearDown();
    }
    // The broker's target requests, each "account product side qty".
    std::vector<std::string> TargetRequests() const
    {
        std::vector<std::string> requests;
        for (const auto& received : server_->Logic().Received()) {
            if (received.id != qm::sim::kSimTargetPos)
                continue;
            qm::sim::SimTargetPos r;
            std::string refusal;
            const TMsgData body(received.body.data(), static_cast<uint32_t>(received.body.size()));
            // Two refusals count here: the local one is filled by the parser, the received one was
            // recorded by the broker. Only a request that parses and was not refused is listed,
            // for example as "ACC1 HSIF6 B 1".
            if (qm::sim::ParseTargetPos(body, r, refusal) && received.refusal.empty())
                requests.push_back(r.account + " " + r.product + " " + r.side + " " + std::to_string(r.qty));
        }
        return requests;
    }

    TfrmTargetPositionEntry* entry_ = nullptr;
    const TClosePosMonitorLines* lines_ = nullptr;
};

TEST_F(TargetPositionForms, ATargetFromThePositionOpenerReachesTheBroker)
{
    // Mode 2 leaves the quantity open for editing; mode 0, used in the next test, locks it.
    qm::wm::ShowTargetPositionEntry(2, "HSIF6", 3, 'B');
    ASSERT_TRUE(entry_->isVisible());
    EXPECT_TRUE(entry_->Caption().startsWith(QString::fromUtf8(GetLangText(txt::TargetQty))));
    EXPECT_EQ(entry_->txtNet->text(), QStringLiteral(" 3@20151.00")) << "bought at the market's best ask";
    EXPECT_TRUE(entry_->txtQty->isEnabled());
    // The position is 3 and the target 1. The request carries the target itself, 1, and not the
    // difference of 2.
    entry_->txtQty->setText(QStringLiteral("1"));
    QTest::mouseClick(entry_->btnSend, Qt::LeftButton);
    EXPECT_FALSE(entry_->isVisible());
    EXPECT_TRUE(messages_.empty()) << testing::PrintToString(messages_);
    // The click only sends; the broker sees the request during later polls.
    ASSERT_TRUE(PollUntil([this] { return !TargetRequests().empty(); }));
    EXPECT_EQ(TargetRequests(), std::vector<std::string>{"ACC1 HSIF6 B 1"});
}

TEST_F(TargetPositionForms, AProductWithoutAPositionIsRefused)
{
    // The product is put in the price list with prices of its own, so what is lacking is the
    // position and not the product.
    TProduct other{};
    qm::CopyCode(other.ProductCode, "HSIG6");
    other.LotSize = 1;
    other.ProductType = 1;
    other.BidPrice[0] = 20100;
    other.AskPrice[0] = 20110;
    ASSERT_EQ(PriceList->AddRecord(other), 0);
    qm::wm::ShowTargetPositionEntry(0, "HSIG6", 0, 'B');
    EXPECT_FALSE(entry_->txtQty->isEnabled()) << "a close has no quantity of its own";
    QTest::mouseClick(entry_->btnSend, Qt::LeftButton);
    EXPECT_EQ(messages_, std::vector<std::string>{GetLangText(txt::NoPositionToCloseWarning)});
    EXPECT_TRUE(entry_->isVisible());
    EXPECT_TRUE(entry_->btnSend->isEnabled());
    // Gives a request sent by mistake time to reach the broker; checking right after the click
    // would find nothing either way.
    for (int i = 0; i < 5; ++i)
        Poll();
    EXPECT_TRUE(TargetRequests().empty());
}

TEST_F(TargetPositionForms, TheMonitorsCommandsBringTheProcesssLines)
{
    TfrmClosePosMonitor monitor(*lines_);
    // Lines are counted from here, so the test does not depend on how many the monitor already
    // lists.
    const int before = monitor.lbMsg->count();
    QTest::mouseClick(monitor.btnRescanAccToClosePos, Qt::LeftButton);
    // The command brings two lines, so the closing one sits at index before + 1.
    ASSERT_TRUE(PollUntil([&] { return monitor.lbMsg->count() == before + 2; }));
    EXPECT_TRUE(monitor.lbMsg->item(before + 1)
                    ->text()
                    .endsWith(QStringLiteral("Rescan account to close position done")));
}

TEST_F(TargetPositionForms, TheMonitorsReportButtonOpensTheClosePositionPage)
{
    // Records the pages the monitor asks for instead of showing them.
    struct Host : TWebPageHost {
        void ShowHelpPage(const TWebHelpPage& page) override { shown.push_back(page); }
        std::vector<TWebHelpPage> shown;
    } host;
    qm::SeamToken webPageToken = WebPageHost.Install(host);
    ProfileLinks.jumpBase = "https://jump.broker.test/jump.php";
    TfrmClosePosMonitor monitor(*lines_);
    QTest::mouseClick(monitor.btnClosePosReport, Qt::LeftButton);
    // The host and the jump address are global state. Both are undone before the ASSERT below,
    // which would return from the test on failure and skip any cleanup after it.
    webPageToken.Release();
    ProfileLinks.jumpBase.clear();
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].caption, "Close Position Monitor");
    EXPECT_TRUE(host.shown[0].address.ends_with("&jumpAction=ClosePosition")) << host.shown[0].address;
}

// The lines are kept for the whole run: a monitor made later lists those
// before it, and a monitor that is not shown (a closed one is only hidden)
// still lists each new line.
TEST(ClosePosMonitorLines, EveryMonitorListsTheLinesBeforeItAndEachNewOne)
{
    qm::Installation installed;
    // kept and ClosePosLines refer to the same store: lines added through the pointer reach
    // monitors built on the reference.
    const auto& kept = installed.Install<TClosePosMonitorLines>(ClosePosLines);
    ClosePosLines->Add(" closing ACC1");
    TfrmClosePosMonitor early(kept);
    ClosePosLines->Add(" closing ACC2");
    // Made after two lines and before the third, so its list needs both the stored lines and the
    // live one.
    TfrmClosePosMonitor late(kept);
    ClosePosLines->Add(" done");
    const auto listed = [](const TfrmClosePosMonitor& monitor) {
        std::vector<std::string> lines;
        for (int i = 0; i < monitor.lbMsg->count(); ++i)
            lines.push_back(monitor.lbMsg->item(i)->text().toStdString());
        return lines;
    };
    const std::vector<std::string> all{" closing ACC1", " closing ACC2", " done"};
    EXPECT_EQ(listed(early), all);
    EXPECT_EQ(listed(late), all);
}

} // namespace
