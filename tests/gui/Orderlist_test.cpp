// The order list and the change dialog against the loopback broker: an order
// placed, changed in price and quantity from the list, partly filled and
// deleted, with the list showing each step as the broker reports it.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Commondata.h"
#include "core/Commonio.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Clicall.h"
#include "links/Clientacc.h"
#include "links/Clientlog.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Pricedata.h"
#include "links/Tcclink.h"
#include "links/Updateacc.h"
#include "orders/Ordercells.h"
#include "orders/Orderchange.h"
#include "orders/ui/Orderchange3.h"
#include "orders/ui/Orderhistbox.h"
#include "orders/ui/Orderlistbox.h"
#include "orders/ui/Ordertbl.h"
#include "platform/gui/Grid.h"
#include "services/Shareddlgs.h"
#include "session/Loginkey.h"
#include "session/Loginreply.h"
#include "session/Sessionreset.h"
#include "shell/Install.h"
#include "shell/ui/Shareddlghost.h"
#include "shell/ui/Windowfactory.h"
#include "sim/Simserver.h"
#include "tests/gui/Ordersim.h"

namespace {

// The order sim's broker and logged-in link, with the list and the change
// dialog open on its account.
// The order change form the list's actions open.
class ChangeFormOnly final : public TOrderDialogs {
  public:
    explicit ChangeFormOnly(TfrmOrderChange3& form) : form_(form) {}
    void ShowChangeForOrder(const TAccOrder& order) override { form_.ShowForOrder(order); }
    int32_t DeleteInChange(const TAccOrder& order) override { return form_.DeleteOrder(order); }

  private:
    // The form is borrowed: SetUp creates it before installing this adapter and TearDown deletes
    // it.
    TfrmOrderChange3& form_;
};

// Runs the list and the change dialog against the base fixture's broker. A test acts on a window
// or the queue, then turns the main loop with PollUntil until the broker's report reaches the
// grid; the grid does not change between turns on its own.
class OrderList : public qm::test::OrderSimTest {
  protected:
    qm::Installation installed_;
    void SetUp() override
    {
        OrderSimTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the windows would be built on a session that never logged in.
        if (HasFatalFailure())
            return;
        // The list's data-change poll and the clearing of the change flags
        // after it close each main-loop turn.
        afterPoll_ = [this] {
            // The hook is set before the list exists, hence the null check.
            if (list_)
                list_->PollDataChg();
            // The flags may go only after the list has polled. Cleared first, a reported change
            // would be lost to the list and the waits on its cells would time out.
            if (SentOrderList)
                SentOrderList->ClearAllFlags();
        };
        InstallSharedDialogHost(installed_);
        change_ = new TfrmOrderChange3;
        // The adapter takes the form by reference, so change_ must be created before this line.
        installed_.Install<ChangeFormOnly>(OrderDialogs, *change_);
        list_ = new TfrmOrderList;
        list_->Show();
        list_->AccountLoaded();
    }

    void TearDown() override
    {
        // The hook reads list_, so it goes before the list is deleted and no later turn can reach
        // a dead window.
        afterPoll_ = nullptr;
        delete list_;
        delete change_;
        // The net-basis test points this global at link_, a member of the fixture, so it must not
        // outlive the test.
        TccLink = nullptr;
        // The list's state is global too; resetting it keeps one test's layout or sorting out of
        // the next.
        OrderListState = {};
        OrderSimTest::TearDown();
    }

    // The text of the list's cell in the column of `id` on data row 1.
    std::string Cell(int32_t id) const
    {
        // GetColumns gives the column ids in grid order, so the index of an id here is also its
        // column in the grid.
        int32_t ids[kOrderColumnCount];
        const int32_t count = list_->Table().GetColumns(ids, kOrderColumnCount);
        for (int32_t col = 0; col < count; ++col)
            if (ids[col] == id)
                return list_->grid->Cell(col, 1).toStdString();
        // A column that is not in the layout yields a question mark, which shows up in the failure
        // text of Row.
        return "?";
    }
    // Sends a buy of HSIF6 at 20000; its number once the list shows it, else 0.
    int32_t PlaceBuy(int32_t qty)
    {
        // The price of 20000 lies below the ask of 20150, so the buy rests in the list instead of
        // filling at once.
        TAccOrder order{};
        qm::CopyCode(order.ProdCode, "HSIF6");
        order.BuySell = 'B';
        order.Qty = qty;
        order.Price = 20000;
        // A refused request returns at once without waiting. The wait reads data row 1, so the
        // number is the new order's only if the list was empty before the call.
        if (AddReq(kReqAddOrder, ClientAcc.AccNo, order, 0, 0, nullptr, 0) != 0 ||
            !PollUntil([this] { return OrderNoOfCell(Cell(kColOrderNo)) != 0; }))
            return 0;
        return OrderNoOfCell(Cell(kColOrderNo));
    }
    // Accesses ACC1 again through the session's own reply handler, on a net
    // basis when `flag` is set, and reloads the list as the account-loaded
    // broadcast does.
    bool Access(int8_t flag)
    {
        char account[17] = "ACC1";
        // The status alone is not enough: the order list must also have been filled again. The
        // count must be exactly 1, so a test places one order before calling this.
        if (SendAccAccessReq(account, flag, 0) != 0 || !PollUntil([] {
                return AccLoginStatus == AccStatus::Accessed && ClientAcc.AccOrderList &&
                       ClientAcc.AccOrderList->Count() == 1;
            }))
            return false;
        // The access can rebuild the account's lists, so the window reloads after the wait and not
        // before it.
        list_->AccountLoaded();
        return true;
    }
    // One line of the row's main cells, for the failure messages, such as 1 10@20000 traded 0 and
    // the status.
    std::string Row() const
    {
        return Cell(kColOrderNo) + " " + Cell(kColBuyQty) + "@" + Cell(kColPrice) + " traded " +
               Cell(kColTraded) + " " + Cell(kColStatus);
    }

    // Both windows belong to the fixture: created in SetUp, deleted in TearDown.
    TfrmOrderList* list_ = nullptr;
    TfrmOrderChange3* change_ = nullptr;
};

// Follows one order by its numbers: 10 at 20000, changed to 8 at 20010, then 3 filled, which
// leaves 5 open and 3 traded, then deleted.
TEST_F(OrderList, AnOrderIsChangedPartlyFilledAndDeletedFromTheList)
{
    const int32_t orderNo = PlaceBuy(10);
    ASSERT_NE(orderNo, 0) << Row();
    EXPECT_EQ(Cell(kColBuyQty), "10");
    EXPECT_EQ(Cell(kColPrice), "20000");
    // The header and the one order.
    EXPECT_EQ(list_->grid->RowCount(), 2);
    TfrmOrderHist history;
    // Opens the history for an order and turns each data row into status, open quantity, slash,
    // traded quantity, at, price. An order row has no traded quantity and reads 10/@20000; a trade
    // row has no open one and reads /3@20010.
    auto historyRows = [&history](int32_t number) {
        history.ShowForOrder(number, false, false);
        std::vector<std::string> rows;
        for (int row = 1; row < history.tblOrderHist->RowCount(); ++row)
            rows.push_back(history.tblOrderHist->Cell(1, row).toStdString() + " " +
                           history.tblOrderHist->Cell(4, row).toStdString() + "/" +
                           history.tblOrderHist->Cell(5, row).toStdString() + "@" +
                           history.tblOrderHist->Cell(6, row).toStdString());
        history.Hide();
        return rows;
    };
    // Status 1 is that of an order resting at the broker.
    const std::string working = OrderStatusText(1, 0);
    EXPECT_EQ(historyRows(orderNo), std::vector<std::string>{working + " 10/@20000"});

    // Change price and quantity from the list, as a double click does.
    list_->grid->SetRow(1);
    // The change acts on the grid's current row, so the row is set first.
    list_->Table().ChangeCurrentOrder();
    ASSERT_TRUE(change_->isVisible());
    EXPECT_EQ(change_->txtQty->text().toStdString(), "10");
    change_->txtPrice->setText(QStringLiteral("20010"));
    change_->txtQty->setText(QStringLiteral("8"));
    QTest::mouseClick(change_->btnChange, Qt::LeftButton);
    // The click has only sent the request. The button stays off until the reply, so a second click
    // cannot send the change twice.
    EXPECT_FALSE(change_->btnChange->isEnabled()) << "waiting for the reply";
    ASSERT_TRUE(PollUntil([this] { return Cell(kColPrice) == "20010" && Cell(kColBuyQty) == "8"; })) << Row();
    ASSERT_TRUE(PollUntil([this] { return !change_->isVisible(); }))
        << "the accepted change closes the dialog";
    // The dialog object is used again for the next order, so its button must be back on after it
    // closes.
    EXPECT_TRUE(change_->btnChange->isEnabled());
    // Still a single row: the change replaces the working row's figures and adds no row for the
    // old ones.
    EXPECT_EQ(historyRows(orderNo), std::vector<std::string>{working + " 8/@20010"});

    // A part fill shows in the list.
    ASSERT_TRUE(server_->FillPart("ACC1", orderNo, 3));
    ASSERT_TRUE(PollUntil([this] { return Cell(kColTraded) == "3"; })) << Row();
    // The quantity cell shows what is still open: 8 less the 3 filled.
    EXPECT_EQ(Cell(kColBuyQty), "5");
    EXPECT_EQ(Cell(kColStatus), OrderStatusText(kOrderStatusPartTraded, 0));
    // The trade record is waited for on its own, because the history below needs it for its trade
    // row and the list's cells do not prove it has arrived.
    ASSERT_TRUE(PollUntil([] { return TradeLogList->Count() == 1; }));
    // The trade comes first with its 3, then the order itself with the remaining 5.
    const std::vector<std::string> partFilled = {std::string(OrderStatusText(9, 0)) + " /3@20010",
                                                 std::string(OrderStatusText(kOrderStatusPartTraded, 0)) +
                                                     " 5/@20010"};
    EXPECT_EQ(historyRows(orderNo), partFilled);
    history.ShowForOrder(orderNo, false, false);
    // The summary row shows the 3 filled and their price with two decimals, where the list shows
    // 20010.
    EXPECT_EQ(history.tblOrderSmry->Cell(5, 1).toStdString(), "3");
    EXPECT_EQ(history.tblOrderSmry->Cell(6, 1).toStdString(), "20010.00");
    history.Hide();

    // Delete with the list's Delete key.
    list_->grid->SetRow(1);
    list_->Table().OnKeyDown(qm::gui::vk::Delete, 0);
    // Two outcomes count as deleted: the key is no longer found, so GetByKey returns nonzero, or
    // the record is still there with status 10. The status is read only when the record was found.
    ASSERT_TRUE(PollUntil([this, orderNo] {
        TAccOrder listed{};
        return ClientAcc.AccOrderList->GetByKey(&orderNo, listed) != 0 || listed.Status == 10;
    })) << Row();
    // The account's record can change before the window redraws, so the cell gets a wait of its
    // own.
    EXPECT_TRUE(PollUntil([this] { return Cell(kColStatus) != OrderStatusText(kOrderStatusPartTraded, 0); }))
        << Row();
    // The only question was the quantity limit of the change to 8 (answered Yes).
    EXPECT_EQ(messages_, std::vector<std::string>{"Over your quantity limit of 5! Continue?"});
}

TEST_F(OrderList, AnOrderDeletedWhileTheDialogIsOpenClosesIt)
{
    ASSERT_NE(PlaceBuy(5), 0) << Row();
    list_->grid->SetRow(1);
    list_->Table().ChangeCurrentOrder();
    ASSERT_TRUE(change_->isVisible());
    TAccOrder shown{};
    ASSERT_EQ(list_->Table().GetSelectedOrder(shown), 0);
    // The delete goes through the queue and not through the dialog's button, so the dialog can
    // learn of it only from what the broker reports.
    ASSERT_EQ(AddReq(kReqDeleteOrder, ClientAcc.AccNo, shown, 0, 0, nullptr, 0), 0);
    EXPECT_TRUE(PollUntil([this] { return !change_->isVisible(); }));
}

TEST_F(OrderList, AHeaderClickSortsTheRowsAndKeepsTheCurrentOrder)
{
    // The prices become 20010, 20005 and 20020, still below the ask, so the three orders rest. The
    // quantities are neither ascending nor descending, so a sort must move rows.
    for (const int32_t qty : {10, 5, 20}) {
        TAccOrder order{};
        qm::CopyCode(order.ProdCode, "HSIF6");
        order.BuySell = 'B';
        order.Qty = qty;
        order.Price = 20000 + qty;
        ASSERT_EQ(AddReq(kReqAddOrder, ClientAcc.AccNo, order, 0, 0, nullptr, 0), 0);
    }
    int32_t ids[kOrderColumnCount];
    const int32_t count = list_->Table().GetColumns(ids, kOrderColumnCount);
    // An absent column gives an index equal to count, which the next check catches.
    const int32_t qtyCol = static_cast<int32_t>(std::find(ids, ids + count, kColBuyQty) - ids);
    ASSERT_LT(qtyCol, count);
    // Reads a column from top to bottom as displayed, without the header.
    auto column = [this](int32_t col) {
        std::vector<std::string> cells;
        for (int row = 1; row < list_->grid->RowCount(); ++row)
            cells.push_back(list_->grid->Cell(col, row).toStdString());
        return cells;
    };
    // Each order acknowledged and shown in a row of its own.
    ASSERT_TRUE(PollUntil([&] {
        // Sorted copies make the wait independent of the order of arrival. These are strings, so
        // 10 and 20 sort before 5.
        std::vector<std::string> quantities = column(qtyCol);
        std::sort(quantities.begin(), quantities.end());
        // An order without its number yet reads as 0; waiting for numbers makes the later lookup
        // by number possible.
        const std::vector<std::string> numbers = column(0);
        return quantities == std::vector<std::string>{"10", "20", "5"} &&
               std::none_of(numbers.begin(), numbers.end(),
                            [](const std::string& n) { return OrderNoOfCell(n) == 0; });
    })) << testing::PrintToString(column(qtyCol));
    const std::vector<std::string> shown = column(qtyCol);
    // The row of 10 is looked up rather than assumed; the 1 added skips the header.
    const int tenRow = static_cast<int>(std::find(shown.begin(), shown.end(), "10") - shown.begin()) + 1;
    list_->grid->SetRow(tenRow);
    const int32_t tenNo = OrderNoOfCell(list_->grid->Cell(0, tenRow).toStdString());

    // Row 0 is the header. The first click sorts ascending by value; a sort by text would give 10,
    // 20, 5.
    list_->grid->OnClickCell(qtyCol, 0);
    EXPECT_EQ(column(qtyCol), (std::vector<std::string>{"5", "10", "20"}));
    EXPECT_EQ(list_->grid->Row(), 2) << "the order of 10 stays current";
    EXPECT_EQ(list_->Table().CurrentOrderNo(), tenNo);

    // A second click on the same column reverses it. The order of 10 is in the middle either way,
    // so it stays in row 2.
    list_->grid->OnClickCell(qtyCol, 0);
    EXPECT_EQ(column(qtyCol), (std::vector<std::string>{"20", "10", "5"}));

    // A fill after the sort redraws the order's own row.
    ASSERT_TRUE(server_->FillPart("ACC1", tenNo, 4));
    // 10 less the 4 filled leaves 6, and 20, 6, 5 is still descending, so the row keeps its place.
    ASSERT_TRUE(PollUntil([this, qtyCol] { return list_->grid->Cell(qtyCol, 2).toStdString() == "6"; }))
        << list_->grid->Cell(qtyCol, 2).toStdString();
    EXPECT_EQ(column(qtyCol), (std::vector<std::string>{"20", "6", "5"}));
}

TEST_F(OrderList, ANetBasisAccessRefusesChangeAndDeleteAndAnOwnAccessAllowsThem)
{
    InstallOrderAccessFlag(installed_);
    // Replaces the base fixture's short handler, which only creates the lists, by the session's
    // own, whose effect Access needs.
    link_.Session().onAccAccessResult = OnAccAccessResult;
    TccLink = &link_;
    const int32_t orderNo = PlaceBuy(5);
    ASSERT_NE(orderNo, 0) << Row();

    ASSERT_TRUE(Access(1));
    EXPECT_EQ(Cell(kColOrderNo), ":" + std::to_string(orderNo)) << "the number as a net-basis view shows it";
    list_->grid->SetRow(1);
    // Tries the change by number, the change of the current row, the Delete key and the delete of
    // all orders; each must be refused.
    list_->Table().ChangeSelectedOrder(orderNo);
    list_->Table().ChangeCurrentOrder();
    list_->Table().OnKeyDown(qm::gui::vk::Delete, 0);
    list_->Table().DeleteAllOrders();
    EXPECT_FALSE(change_->isVisible());
    // Checked before another main-loop turn, which would run the queue and could hide a request
    // that had been added.
    EXPECT_EQ(MRList->Count(), 0) << "nothing queued";

    // The same order seen on its own basis loses the colon, and the actions refused above work
    // again.
    ASSERT_TRUE(Access(0));
    EXPECT_EQ(Cell(kColOrderNo), std::to_string(orderNo));
    list_->Table().ChangeSelectedOrder(orderNo);
    EXPECT_TRUE(change_->isVisible());
    // The Delete key works on the current row, while the change above took the order number, so
    // the row is set after the reload.
    list_->grid->SetRow(1);
    list_->Table().OnKeyDown(qm::gui::vk::Delete, 0);
    EXPECT_TRUE(PollUntil([orderNo] {
        TAccOrder listed{};
        return ClientAcc.AccOrderList->GetByKey(&orderNo, listed) != 0 || listed.Status == 10;
    }));
}

TEST_F(OrderList, SpeaksThreeLanguages)
{
    // Ends on 0, so the test leaves that language selected.
    for (int language : {1, 2, 0}) {
        SetLanguage(language);
        // The window takes its texts from the current language here, so SetLanguage has to come
        // first.
        list_->UpdateLanguage();
        EXPECT_EQ(list_->Caption().toStdString(), FindLangText(language, txt::OrdersTab));
        EXPECT_EQ(list_->mnuDelete->text().toStdString(),
                  FindLangText(language, txt::AccountInfoDeleteOrder));
        EXPECT_EQ(list_->grid->Cell(0, 0).toStdString(), FindLangText(language, txt::OrderListOrders));
    }
}

} // namespace
