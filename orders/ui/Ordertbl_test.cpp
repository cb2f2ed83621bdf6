// The order grid's followed order, the one a chart window highlights: the
// current row's order when a whole row is selected, else the order of the
// row shown last, whatever the sorting put there.
#include <gtest/gtest.h>

#include "links/Tcctestkit.h" // first: it names ::testing inside qm

#include <QItemSelectionModel>

#include <string>
#include <vector>

#include "orders/Ordercells.h"
#include "orders/Ordertestkit.h"
#include "orders/ui/Ordertbl.h"
#include "platform/gui/Grid.h"

namespace {

class OrderGrid : public qm::test::OrderCheckTest {
  protected:
    void SetUp() override
    {
        OrderCheckTest::SetUp();
        AddStock("HK1");
        OrderListState = {};
    }
    void TearDown() override
    {
        OrderListState = {};
        OrderCheckTest::TearDown();
    }

    // A sent order in list order; number 0 is one the server has not numbered yet.
    static void AddSent(int32_t orderNo)
    {
        TSentOrder entry{};
        entry.Order = qm::test::MakeOrder("HK1", 'B', 100, 1000, orderNo);
        entry.Order.Status = 1;
        entry.Order.DecInPrice = 2;
        ASSERT_NE(SentOrderList->AppendEmpty(), nullptr);
        ASSERT_EQ(SentOrderList->Replace(SentOrderList->Count() - 1, entry), 0);
    }
    // The order-number column, top to bottom.
    static std::vector<std::string> Shown(const qm::gui::Grid& grid)
    {
        std::vector<std::string> cells;
        for (int row = 1; row < grid.RowCount(); ++row)
            cells.push_back(grid.Cell(0, row).toStdString());
        return cells;
    }
};

TEST_F(OrderGrid, FollowedOrderIsTheWholeSelectedRowsOrElseTheLastRows)
{
    const struct {
        const char* name;
        std::vector<int32_t> sent; // in list order
        int headerClicks;          // on the order-number column
        bool rowSelect;            // whole rows, as a chart window selects after its first click
        int row;                   // made current
        int lastCol;               // the selection runs from column 1 (the first not locked) to this one
        std::vector<std::string> shown;
        int32_t followed;
    } cases[] = {
        {"no order", {}, 0, false, 1, 1, {""}, 0},
        {"one cell of the first row", {101, 102, 103}, 0, false, 1, 1, {"101", "102", "103"}, 103},
        {"two cells of the first row", {101, 102, 103}, 0, false, 1, 2, {"101", "102", "103"}, 101},
        {"whole rows, the middle one current", {101, 102, 103}, 0, true, 2, 1, {"101", "102", "103"}, 102},
        {"the newest order not numbered yet", {101, 0}, 0, false, 1, 1, {"101", "New"}, 0},
        {"sorted down, the oldest shows last", {101, 102, 103}, 2, false, 1, 1, {"103", "102", "101"}, 101},
        {"sorted down, the pending order goes first",
         {101, 102, 0},
         2,
         false,
         1,
         1,
         {"New", "102", "101"},
         101},
        {"sorted up, the pending order stays last", {101, 0, 102}, 1, false, 1, 1, {"101", "102", "New"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SentOrderList->ClearList();
        for (int32_t orderNo : c.sent)
            AddSent(orderNo);
        qm::gui::Grid grid;
        TOrderTbl table(&grid, false);
        table.SetupGrid();
        table.RefreshAll();
        for (int click = 0; click < c.headerClicks; ++click)
            table.SortByColumn(0);
        ASSERT_EQ(Shown(grid), c.shown);

        grid.SetRowSelect(c.rowSelect);
        grid.SetRow(c.row);
        if (c.lastCol > 1)
            grid.selectionModel()->select(
                QItemSelection(grid.Model()->index(c.row, 1), grid.Model()->index(c.row, c.lastCol)),
                QItemSelectionModel::ClearAndSelect);
        EXPECT_EQ(table.FollowedOrderNo(), c.followed);
    }
}

} // namespace
