// The rows of the price alert grids and the menu operations on them.
#include "prices/Pricealerttbl.h"

#include "links/Pricetestkit.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using Cells = std::vector<std::string>;

// The fixture holds one table per mode over the same alert store. The product pointers point at
// the store's own records, so a price a test writes through them is what the next RowCells call
// reads.
class AlertTable : public qm::test::PriceStoreTest {
  protected:
    void SetUp() override
    {
        // The base class comes first because the alerts and the two products below are added on
        // top of its price store. Without PriceAlertInit there is no alert list for Put to write
        // to.
        PriceStoreTest::SetUp();
        ASSERT_EQ(PriceAlertInit(), 0);
        hsi_ = &Add(qm::test::MakeProduct("HSIZ6", 0));
        stock_ = &Add(qm::test::MakeProduct("00005", 2));
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the alerts go before the price store beneath
        // them.
        PriceAlertFree();
        PriceStoreTest::TearDown();
    }
    // An alert straight into a list, as the store keeps it.
    static TPriceAlertData& Put(TPriceAlertList& list, TPriceAlertData alert)
    {
        // EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a
        // value. The reference returned is the list's record, found again by its number, and not
        // the parameter.
        EXPECT_EQ(list.AddRecord(alert), 0);
        return *list.FindRecord(&alert.No);
    }
    static TPriceAlertData Alert(int32_t no, const char* code, int32_t up, int32_t down, int8_t side,
                                 int8_t action)
    {
        // Fields not set here stay zero, so the alert is neither running nor triggered until a
        // test says so; its row then ends in "Stop".
        TPriceAlertData alert{};
        alert.No = no;
        qm::CopyCode(alert.ProdCode, code);
        alert.UpLevel = up;
        alert.DownLevel = down;
        alert.AlertSide = side;
        alert.AlertAction = action;
        // -1 marks a slot without a linked order. A test that fills the first two slots with 123
        // and 456 therefore gets the cell "123,456" and nothing for the rest.
        for (int32_t& place : alert.LinkOrder)
            place = -1;
        return alert;
    }

    TPriceAlertTable active_{TAlertTableMode::Active};
    TPriceAlertTable triggered_{TAlertTableMode::Triggered};
    TProduct* hsi_ = nullptr;
    TProduct* stock_ = nullptr;
};

TEST_F(AlertTable, RowsShowTheAlertsWithTheMarketAsItStands)
{
    TPriceAlertData linked = Alert(3, "HSIZ6", 20100, 0, kAlertSideLast, kAlertActionPopupAndActivate);
    linked.LinkOrder[0] = 123;
    linked.LinkOrder[1] = 456;
    linked.Running = 1;
    Put(*PriceAlertList(), linked);
    Put(*PriceAlertList(), Alert(4, "00005", 1050, 990, kAlertSideBid, kAlertActionPopup));
    // No product has the code GONE, so the row must take its decimals from the alert itself: 1234
    // with 3 decimals reads "1.234". Side 9 and action 9 are not known codes and give empty texts.
    TPriceAlertData unknown = Alert(5, "GONE", 1234, 0, 9, 9);
    unknown.DecInPrice = 3;
    unknown.TickSize = 1;
    Put(*PriceAlertList(), unknown);
    hsi_->TradePrice[0] = 20050;
    hsi_->TradeQty[0] = 3;
    // INT32_MAX is the at-auction price and shows as "AO" instead of a number. The bid quantity
    // was never set, so the cell after it is empty.
    stock_->BidPrice[0] = INT32_MAX;

    ASSERT_EQ(active_.RowCount(), 3);
    EXPECT_EQ(active_.Captions().size(), 10u);
    EXPECT_EQ(active_.RowCells(0), (Cells{"3", "HSIZ6", "20100", "0", "Last", "20050", "3",
                                          "Popup Message And Activate Order", "123,456", "Running"}));
    EXPECT_EQ(active_.RowCells(1),
              (Cells{"4", "00005", "10.50", "9.90", "Bid", "AO", "", "Popup Message", "", "Stop"}));
    EXPECT_EQ(active_.RowCells(2), (Cells{"5", "GONE", "1.234", "0.000", "", "0.000", "", "", "", "Stop"}));
    // Three alerts have the indexes 0 to 2, so 3 is the first one outside the list.
    EXPECT_TRUE(active_.RowCells(3).empty());
}

TEST_F(AlertTable, TriggeredRowsShowThePriceAndTimeOfTheHit)
{
    TPriceAlertData hit = Alert(7, "00005", 0, 990, kAlertSideLastQty, kAlertActionActivate);
    hit.LinkOrder[0] = 88;
    hit.AlertStatus = 1;
    hit.AlertPrice = 985;
    hit.AlertTime = 1781000000; // 2026/06/09 18:13:20 in Hong Kong
    Put(*PriceAlertedList(), hit);
    // The market's present quantity of 5 must appear in no cell: a triggered row shows the value
    // kept at the hit, 985 with 2 decimals, as "9.85".
    stock_->TradeQty[0] = 5;
    EXPECT_EQ(triggered_.Captions().size(), 9u);
    EXPECT_EQ(triggered_.Captions()[5], "Trigger Price(LQty)");
    EXPECT_EQ(triggered_.RowCells(0), (Cells{"7", "00005", "0.00", "9.90", "LQty", "9.85", "Activate Order",
                                             "88", "2026/06/09 18:13:20"}));
}

TEST_F(AlertTable, AChangedPriceRedrawsItsRowsAndANewAlertTheWholeGrid)
{
    Put(*PriceAlertList(), Alert(1, "HSIZ6", 20100, 0, kAlertSideLast, kAlertActionPopup));
    Put(*PriceAlertList(), Alert(2, "00005", 1100, 0, kAlertSideLast, kAlertActionPopup));
    std::vector<int32_t> rows;
    // Nothing has been drawn yet: the table still counts 0 shown rows against 2 alerts in the
    // list.
    EXPECT_EQ(active_.Changes(rows), TPriceAlertTable::TRefresh::All);
    // Shown() stores the row count of 2, and the three calls after it clear the marks left by
    // filling the lists. Only with both done does the next poll find nothing to redraw.
    active_.Shown();
    PriceAlertList()->ClearChanged();
    PriceList->ClearUpdated();
    PriceList->ClearChanged();
    EXPECT_EQ(active_.Changes(rows), TPriceAlertTable::TRefresh::None);

    // The rows come back as zero-based indexes, not alert numbers: 00005 belongs to alert 2, which
    // stands in row 1.
    PriceList->MarkUpdatedByKey(qm::test::Key("00005"));
    EXPECT_EQ(active_.Changes(rows), TPriceAlertTable::TRefresh::Rows);
    EXPECT_EQ(rows, std::vector<int32_t>{1});
    // The third alert makes the list longer than the 2 rows last shown, so single rows no longer
    // suffice.
    Put(*PriceAlertList(), Alert(3, "HSIZ6", 20200, 0, kAlertSideLast, kAlertActionPopup));
    EXPECT_EQ(active_.Changes(rows), TPriceAlertTable::TRefresh::All);
}

TEST_F(AlertTable, OperationsFindTheirAlertByNumber)
{
    Put(*PriceAlertList(), Alert(1, "HSIZ6", 20100, 0, kAlertSideLast, kAlertActionPopup));
    TPriceAlertData hit = Alert(2, "HSIZ6", 20100, 0, kAlertSideLast, kAlertActionPopup);
    // Alert 2 counts as triggered by its status alone, although it still stands in the active
    // list.
    hit.AlertStatus = 1;
    Put(*PriceAlertList(), hit);
    Put(*PriceAlertList(), Alert(3, "00005", 1100, 0, kAlertSideLast, kAlertActionPopup));

    EXPECT_EQ(active_.SetRunning(1, 1), 0);
    const int32_t first = 1;
    EXPECT_TRUE(PriceAlertList()->FindRecord(&first)->Running);
    // The result 0 only says that the alert was found; the checks below show that it was not
    // started.
    EXPECT_EQ(active_.SetRunning(2, 1), 0);
    EXPECT_TRUE(active_.IsTriggered(2));
    EXPECT_FALSE(PriceAlertList()->FindRecord(&hit.No)->Running) << "a triggered alert never runs again";
    active_.SetAllRunning(1);
    EXPECT_FALSE(PriceAlertList()->FindRecord(&hit.No)->Running);
    EXPECT_EQ(active_.SetRunning(9, 1), -1);

    SubscribePrice("00005", kPriceKindFull); // the alert's own
    // Sends the waiting subscription, and the Take after it empties the record of sent messages,
    // so that the next Take holds only what Delete caused.
    SendPriceRequests();
    (void)link_.Take();
    EXPECT_EQ(active_.Delete(3), 0);
    SendPriceRequests();
    EXPECT_EQ(link_.Take(), std::vector<std::string>{"4108 00005"});
    // Alert 3 is gone by now, so a second Delete reports -1 and the two other alerts stay.
    EXPECT_EQ(active_.Delete(3), -1);
    EXPECT_EQ(active_.RowCount(), 2);
    active_.DeleteAll();
    EXPECT_EQ(active_.RowCount(), 0);
    EXPECT_TRUE(active_.RowCells(0).empty());
}

// Only a whole positive number that fits 32 bits names an alert. Zero, a minus sign, trailing
// characters as in "7x" and a value beyond 2147483647 all give -1, the same as an empty cell.
TEST(AlertTableCells, TheFirstCellNamesTheAlert)
{
    for (const auto& [cell, no] : std::vector<std::pair<std::string, int32_t>>{
             {"12", 12}, {"", -1}, {"0", -1}, {"-3", -1}, {"7x", -1}, {"99999999999", -1}})
        EXPECT_EQ(TPriceAlertTable::NumberOfCell(cell), no) << cell;
}

} // namespace
