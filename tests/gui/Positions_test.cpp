// The Positions window against the loopback broker: a filled order shows as
// a position row (and changes the cash row), a price move changes its P/L,
// and a close from the row sends the closing order that makes it flat.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "accounts/Baltbl.h"
#include "accounts/Posclose.h"
#include "accounts/ui/Install.h"
#include "accounts/ui/Posbox.h"
#include "accounts/ui/Poschangebox.h"
#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Options.h"
#include "links/Ccyrate.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Pricetestkit.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Grid.h"
#include "session/Loginkey.h"
#include "session/Sessionreset.h"
#include "shell/ui/Windowfactory.h"
#include "sim/Simserver.h"
#include "tests/gui/Ordersim.h"
#include "tests/support/Pollwait.h"
#include "tests/support/Programstate.h"
#include "tests/watchwin/Install.h"
#include "tests/watchwin/Watchwin.h"

namespace {

// The order sim's broker and logged-in link, its future valued in HKD with a
// contract size of 50, and Trade Statistics open on the account.
class PositionsWindow : public qm::test::OrderSimTest {
  protected:
    void SetUp() override
    {
        OrderSimTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the check keeps
        // the lines below from using a store that was never filled.
        if (HasFatalFailure())
            return;
        TProduct* future = FindProduct(qm::test::Key("HSIF6"));
        std::memcpy(future->Currency, "HKD", 3);
        // With 50 per point, a one-point move on the two contracts bought below is worth 100 HKD;
        // the P/L figures in the tests rest on this.
        future->ContractSize = 50;
        ASSERT_EQ(InitCcyRates(), 0);
        UserRights.Clear();
        // The window's data-change poll and the flags cleared as the window
        // manager does close each main-loop turn.
        afterPoll_ = [this] {
            // The window must read the change flags before they are cleared; cleared first, a fill
            // or price change would never reach its rows. The lambda looks up window_ when it
            // runs, so it can be set before the window exists.
            window_->PollDataChg();
            ClientAcc.AccPosList->ClearChanged();
            ClientAcc.AccPosList->ClearStructureChanged();
            ClientAcc.AccPosList->ClearUpdated();
            PriceList->ClearChanged();
            PriceList->ClearUpdated();
        };
        window_ = new TfrmPos;
        window_->Show();
        window_->AccountLoaded();
    }

    void TearDown() override
    {
        // The hook uses window_, so it goes before the window is deleted.
        afterPoll_ = nullptr;
        delete window_;
        FreeCcyRates();
        OrderSimTest::TearDown();
    }

    // A buy of 2 HSIF6 that the broker fills at once, shown in the window.
    bool BuyTwoFilled()
    {
        TAccOrder buy{};
        qm::CopyCode(buy.ProdCode, "HSIF6");
        buy.BuySell = 'B';
        // The limit is above the broker's best ask, so the order trades at once instead of
        // resting.
        buy.Price = 20200;
        buy.Qty = 2;
        // A negative result from AddReq ends the helper without waiting; otherwise it waits until
        // the first data row names the product, which shows that the fill has reached the window
        // and not just the store.
        return AddReq(1, ClientAcc.AccNo, buy, 0, 0, nullptr, 0) >= 0 &&
               PollUntil([this] { return Cell(poscol::pcId) == "HSIF6"; });
    }
    std::string Cell(poscol::TPosColumn id, int row = 1)
    {
        // The column is looked up by its id on each call, so callers don't depend on the column
        // order. Row 0 is the title, hence the default of row 1.
        const int col = window_->Table().PosOfColumn(id);
        return window_->tblPos->Cell(col, row).toStdString();
    }
    // Changes the price in the terminal's store only; the broker's own book stays as it was. The
    // record is marked and the window polled here, so the caller can read the new cells without
    // waiting.
    void MovePrice(int32_t bid, int32_t ask)
    {
        TProduct* product = FindProduct(qm::test::Key("HSIF6"));
        product->BidPrice[0] = bid;
        product->AskPrice[0] = ask;
        PriceList->MarkUpdatedByKey(qm::test::Key("HSIF6"));
        window_->PollDataChg();
    }
    int64_t NetQty()
    {
        const auto* pos =
            static_cast<const TAccPos*>(ClientAcc.AccPosList->FindRecord(qm::test::Key("HSIF6")));
        // Stays -1 when the account has no record of the product, so a wait for 0 is met by a
        // position that was closed, not by one that is missing.
        int64_t q = -1;
        char side = 0;
        if (pos != nullptr)
            GetNetPosition(*pos, &side, &q, nullptr);
        return q;
    }

    TfrmPos* window_ = nullptr;
};

TEST_F(PositionsWindow, IsRegisteredAndNamesTheAccount)
{
    qm::Installation installed;
    InstallAccountsUi(installed);
    EXPECT_TRUE(qm::wm::IsWindowClassBuilt("TfrmPos"));
    EXPECT_EQ(window_->Caption().toStdString(), "Trade Statistics - [ACC1]");
    EXPECT_EQ(window_->tblPos->RowCount(), 2); // the title and one empty row
    EXPECT_EQ(window_->tblPos->Cell(0, 1).toStdString(), "");
}

TEST_F(PositionsWindow, FillPriceMoveAndCloseFromTheRow)
{
    TBalTbl balances;
    balances.SetupGrid();
    balances.Refresh();
    const int cashCol = balances.PosOfColumn(bcCash);
    EXPECT_EQ(balances.Cell(cashCol, 1), "1,000,000.00");

    ASSERT_TRUE(BuyTwoFilled()) << testing::PrintToString(messages_);
    EXPECT_EQ(Cell(poscol::pcNet), "2@20151.00") << "bought at the broker's best ask";
    // (20140 - 20151) x 2 x 50 = -1,100.
    EXPECT_EQ(Cell(poscol::pcPL), "-1,100.00 HKD"); // valued at the best bid 20140
    // The cash row is polled for separately, as the wait in BuyTwoFilled covers only the position
    // row. The cost is taken without the contract size: 1,000,000 - 2 x 20151 = 959,698.
    ASSERT_TRUE(PollUntil([&] {
        balances.UpdateChanged();
        return balances.Cell(cashCol, 1) == "959,698.00";
    })) << balances.Cell(cashCol, 1);

    MovePrice(20100, 20110);
    // (20100 - 20151) x 100 = -5,100; at a bid of 20190 the same sum gives 39 x 100 = 3,900.
    EXPECT_EQ(Cell(poscol::pcPL), "-5,100.00 HKD");
    MovePrice(20190, 20200);
    EXPECT_EQ(Cell(poscol::pcPL), "3,900.00 HKD");

    // The bid falls below the broker's best bid: the close crosses it there.
    MovePrice(20100, 20110);
    // OneKeyClose gets no row argument, so the row to close is set on the table first.
    window_->Table().currentRow = 1;
    OneKeyClose(window_->Table());
    ASSERT_TRUE(PollUntil([this] { return NetQty() == 0; })) << testing::PrintToString(messages_);
    // The row stays after the close with a net of zero; only the quantity is compared, not the
    // price after it.
    EXPECT_EQ(Cell(poscol::pcNet).substr(0, 2), "0@");
    EXPECT_EQ(Cell(poscol::pcDayShort), "-2@20149.00");
    EXPECT_TRUE(messages_.empty()) << testing::PrintToString(messages_);
}

TEST_F(PositionsWindow, ClicksHandTheRowToTheTicketsByTheClickMethod)
{
    qm::Installation installed;
    if (!qm::wm::IsWindowClassBuilt("TfrmWatchList"))
        InstallWatchWindows(installed);
    auto* ticket = new TfrmWatchList; // stands in for the order tickets
    ASSERT_TRUE(BuyTwoFilled()) << testing::PrintToString(messages_);
    qm::gui::Grid& grid = *window_->tblPos;
    const int idCol = window_->Table().PosOfColumn(poscol::pcId);
    const int netCol = window_->Table().PosOfColumn(poscol::pcNet);
    WindowOptions.PosPasteNetQty = true;

    struct Case {
        int clickMethod;
        bool doubleClick;
        int col;
        bool handed;
    };
    // Method 1 hands the row over on a single click and method 2 on a double click; the last case
    // shows that a double click on the net column hands over nothing.
    const Case cases[] = {
        {1, false, idCol, true}, {1, true, idCol, false},  {2, false, idCol, false},
        {2, true, idCol, true},  {2, true, netCol, false},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so a product left by the case before can't pass for this one's.
        ticket->lastClick = {};
        WindowOptions.ClickMethod = c.clickMethod;
        (c.doubleClick ? grid.OnDblClickCell : grid.OnClickCell)(c.col, 1);
        EXPECT_EQ(ticket->lastClick.product.Text(), c.handed ? "HSIF6" : "")
            << c.clickMethod << " " << c.doubleClick << " " << c.col;
        if (c.handed) {
            EXPECT_EQ(ticket->lastClick.quantity, 2);
            // The side is that of the long position held, not the one that would close it.
            EXPECT_EQ(ticket->lastClick.side, 'B');
        }
    }

    ticket->lastClick = {};
    grid.SetRow(1);
    grid.SetCol(idCol);
    // OnKeyPress is given a named variable rather than a literal. Enter is tried with click method
    // 2 still set by the last case.
    char16_t enter = u'\r';
    grid.OnKeyPress(enter);
    EXPECT_EQ(ticket->lastClick.product.Text(), "HSIF6");
    delete ticket;
}

TEST_F(PositionsWindow, TheInOutDialogChecksItsFieldsAndSendsTheChange)
{
    TTccLink* const previousLink = TccLink;
    TccLink = &link_;
    std::vector<std::string> boxes;
    qm::gui::DialogAnswers answers;
    // Records each message box and answers OK, so the refusals can be compared in order at the
    // end.
    answers.messageBox = [&boxes](const qm::gui::MessageBoxRequest& request) {
        boxes.push_back(request.text.toStdString());
        return qm::gui::mrOk;
    };
    qm::gui::ScopedDialogAnswers scope(answers);
    {
        TfrmPosChange box;
        box.Prepare("HSIF6");
        EXPECT_EQ(box.txtProdCode->text().toStdString(), "HSIF6");
        EXPECT_EQ(box.txtAccNo->text().toStdString(), "ACC1");
        // No quantity has been entered yet, so this adds the first expected text; the zero price
        // further down adds the second.
        EXPECT_FALSE(box.Send());
        box.txtPosIn->setText("3"); // In takes the quantity: Out is closed
        EXPECT_FALSE(box.txtPosOut->isEnabled());
        box.txtPosIn->clear();
        EXPECT_TRUE(box.txtPosOut->isEnabled());
        box.txtPosOut->setText("2");
        EXPECT_FALSE(box.txtPosIn->isEnabled());
        box.txtPrice->setText("0");
        EXPECT_FALSE(box.Send());
        box.txtPrice->setText("20100");
        // Emptied just before the send, so the request found below can only have come after this
        // point.
        server_->Logic().ClearReceived();
        EXPECT_TRUE(box.Send());
        EXPECT_TRUE(PollUntil([this] {
            for (const auto& received : server_->Logic().Received())
                if (received.id == 3179)
                    return true;
            return false;
        }));
    }
    // Exactly two texts: the send that succeeded showed no box.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Qty is empty!", "Invalid price!"}));
    // Without a trade link the dialog stays open and says why.
    TccLink = nullptr;
    {
        TfrmPosChange box;
        box.Prepare("HSIF6");
        box.txtPosIn->setText("3");
        box.txtPrice->setText("20100");
        EXPECT_FALSE(box.Send());
        // A modal result of 0 means the dialog was not closed by the failed send.
        EXPECT_EQ(box.ModalResult(), 0);
    }
    EXPECT_EQ(boxes.back(), "not sent: trade link not connected");
    // TccLink is global, so the earlier value is put back for the tests that follow.
    TccLink = previousLink;
}

} // namespace
