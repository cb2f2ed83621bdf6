/*
 * Drives PosCellAction on a real position table that holds one net long position of 10 HSIZ6.
 * Recording hosts take the place of the report windows and pop-ups, so a test compares the texts
 * they collected. The first test covers the columns that open reports, the second the quantity and
 * side that the Id column hands over. Account data, window options and the installed hosts are
 * shared state, which the fixture sets up and clears around each test.
 */
#include "accounts/Poscell.h"
#include "accounts/Postbl.h"

#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "links/Clientacc.h"
#include "links/Pricetestkit.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Records the reports the cells open.
class RecordingReports : public qm::wm::TSharedDialogHost, public TWebPageHost {
  public:
    // The side arrives as an integer and is cast back to its letter, so that the recorded text
    // reads "trade price HSIZ6 B".
    void TradePriceShowFor(const char* product, int32_t side) override
    {
        opened.push_back("trade price " + std::string(product) + " " + static_cast<char>(side));
    }
    // Web reports are told apart by their caption, which carries the account and the product.
    void ShowHelpPage(const TWebHelpPage& page) override { opened.push_back(page.caption); }
    std::vector<std::string> opened;
};

// Records the pop-ups' texts.
class PositionCellsIoHost final : public qm::TCommonioHost {
  public:
    explicit PositionCellsIoHost(std::vector<std::string>& messages) : messages_(messages) {}
    void QueuePopup(const std::string& text, const std::string&) override { messages_.push_back(text); }

  private:
    // Refers to the fixture's list, which therefore has to outlive this host.
    std::vector<std::string>& messages_;
};

class PositionCells : public qm::test::PriceStoreTest {
  protected:
    // Declared before the hosts, the tokens would be destroyed after them. TearDown therefore
    // releases them explicitly while the hosts still exist.
    qm::SeamToken webPageToken_;
    qm::SeamToken sharedDialogsToken_;
    qm::SeamToken commonioToken_;
    void SetUp() override
    {
        PriceStoreTest::SetUp();
        ASSERT_EQ(ClientAcc.CreateLists(10, 10, 10), 0);
        std::memcpy(ClientAcc.AccNo, "ACC001", 6);
        // The same object serves both seams, so trade price windows and web pages land in one
        // list.
        sharedDialogsToken_ = qm::wm::SharedDialogs.Install(reports);
        webPageToken_ = WebPageHost.Install(reports);
        commonioToken_ = qm::CommonioHost.Install(io_);
        TProduct future = qm::test::MakeProduct("HSIZ6", 0);
        future.ProductType = 1;
        Add(future);
        // Only the day's long quantity is set, which makes the net position 10 on side 'B'.
        TAccPos pos{};
        qm::CopyCode(pos.ProdCode, "HSIZ6");
        pos.DayLong = 10;
        ASSERT_EQ(ClientAcc.AccPosList->AddRecord(pos), 0);
        table.SetupGrid();
        // Must follow the adding of the position, which is what gives the table its first data
        // row.
        table.Refresh();
        // Row 0 is the title, so the position sits in row 1.
        table.currentRow = 1;
    }
    void TearDown() override
    {
        commonioToken_.Release();
        webPageToken_.Release();
        sharedDialogsToken_.Release();
        ClientAcc.FreeLists();
        // AccNo belongs to the global account and would otherwise carry over into later tests, as
        // would the paste option below.
        std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
        WindowOptions.PosPasteNetQty = false;
        PriceStoreTest::TearDown();
    }
    static void AddOrder(int32_t number, char side, int32_t qty)
    {
        // Zero-initialised, so the status and all other fields not set here stay 0.
        TAccOrder order{};
        qm::CopyCode(order.ProdCode, "HSIZ6");
        order.OrderNo = number;
        order.BuySell = side;
        order.Qty = qty;
        ASSERT_EQ(ClientAcc.AccOrderList->AddRecord(order), 0);
    }

    RecordingReports reports;
    TPosTbl table;
    std::vector<std::string> messages;
    // Built on messages, which is declared above it and so is constructed earlier and destroyed
    // later.
    PositionCellsIoHost io_{messages};
};

TEST_F(PositionCells, EachColumnOpensItsReport)
{
    struct Case {
        poscol::TPosColumn column;
        bool openTradeRight;
        const char* opened; // null: nothing
    };
    const Case cases[] = {
        {poscol::pcDayLong, false, "trade price HSIZ6 B"},
        {poscol::pcDayShort, false, "trade price HSIZ6 S"},
        {poscol::pcPrev, false, nullptr},
        {poscol::pcPrev, true, "Previous Position Report - ACC001 - HSIZ6"},
        {poscol::pcNet, true, nullptr},
    };
    for (const Case& c : cases) {
        reports.opened.clear();
        SetRight(Right::OpenTradeReport, c.openTradeRight);
        TPosHandOver pick;
        // Opening a report is not a hand-over, so the result is false even for the cells that do
        // something.
        EXPECT_FALSE(PosCellAction(table, table.PosOfColumn(c.column), pick));
        // Comparing the whole list also catches a second report opened by the same click.
        EXPECT_EQ(reports.opened, c.opened ? std::vector<std::string>{c.opened} : std::vector<std::string>{})
            << c.column;
    }
    table.currentRow = 0; // the title row: no product, no action
    TPosHandOver pick;
    EXPECT_FALSE(PosCellAction(table, table.PosOfColumn(poscol::pcId), pick));
}

// The position is long 10, so working sell orders reduce what is left: 3 leave 7, while 12 give
// -2, which refuses the hand-over and queues one message.
TEST_F(PositionCells, TheIdCellHandsOverTheQuantityLeftToClose)
{
    struct Case {
        bool pasteNetQty;
        int32_t workingSell; // 0: none
        bool handed;
        int32_t quantity;
        char side;
    };
    const Case cases[] = {
        {false, 3, true, 0, 0},   // the product alone
        {true, 0, true, 10, 'B'}, // the whole net position
        {true, 3, true, 7, 'B'},  // less what already works to close it
        {true, 12, false, 0, 0},  // more already works than the position holds
    };
    for (const Case& c : cases) {
        // Every case reuses order number 1, so the order of the previous case has to go first.
        ClientAcc.AccOrderList->Clear();
        if (c.workingSell != 0)
            AddOrder(1, 'S', c.workingSell);
        WindowOptions.PosPasteNetQty = c.pasteNetQty;
        messages.clear();
        TPosHandOver pick;
        ASSERT_EQ(PosCellAction(table, table.PosOfColumn(poscol::pcId), pick), c.handed) << c.workingSell;
        EXPECT_EQ(messages.size(), c.handed ? 0u : 1u);
        // After a refusal the content of pick means nothing, so it is not compared.
        if (!c.handed)
            continue;
        EXPECT_EQ(std::string(pick.code, strnlen(pick.code, 16)), "HSIZ6");
        EXPECT_EQ(pick.quantity, c.quantity);
        EXPECT_EQ(pick.side, c.side);
        EXPECT_EQ(pick.keepQuantity, c.pasteNetQty);
    }
}

} // namespace
