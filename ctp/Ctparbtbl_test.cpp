// The spread order grids and the spread pair grid on a table of texts: the
// rows they show, the user's actions on orders with their questions and
// refusals, and the pairs' live differences.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/Commonio.h"
#include "core/Langtext.h"
#include "ctp/Ctparbpairs.h"
#include "ctp/Ctparbtbl.h"
#include "ctp/Ctparbtestkit.h"

namespace {

using qm::ctpapi::SetText;

// Records every popup as one line of text instead of showing it, so a test can compare exactly
// what the user would have seen and answer questions without anyone present.
class GridPopups final : public qm::TCommonioHost {
  public:
    std::vector<std::string> shown;
    int answer = kIdYes;
    void QueuePopup(const std::string& text, const std::string& caption) override
    {
        shown.push_back(caption + ": " + text);
    }
    int AskYesNoPopup(const std::string& text, const std::string& caption) override
    {
        // The leading "? " sets a question apart from a plain message, and the text is stored
        // before the preset answer is returned. A question answered No is therefore still on
        // record.
        shown.push_back("? " + caption + ": " + text);
        return answer;
    }
};

// Both order grids run here over the same order store, so a test can change an order in the store
// and watch the working and completed grids react. Tests call the refresh methods themselves,
// since nothing polls.
class ArbGrids : public qm::ctptest::ArbListsTest {
  protected:
    void SetUp() override
    {
        ArbListsTest::SetUp();
        popupToken_ = qm::CommonioHost.Install(popups_);
        // The language must be chosen before the two Setup calls, which write the titles; the
        // tests compare them with English texts.
        SetLanguage(LANG_ENGLISH);
        working_.Setup();
        completed_.Setup();
    }
    // Sets the product's top bid and ask. The quantities differ on purpose, 5 on the bid and 7 on
    // the ask, so a pair row shows which side limits it.
    void Own(const char* code, int32_t bid, int32_t ask, uint8_t decimals = 0)
    {
        TProduct p{};
        qm::CopyCode(p.ProductCode, code);
        p.Decimals = decimals;
        p.ProductType = 1;
        p.BidPrice[0] = bid;
        p.AskPrice[0] = ask;
        p.BidQty[0] = 5;
        p.AskQty[0] = 7;
        // A product already in the store is overwritten whole, so a second call also resets the
        // fields not set here to zero.
        if (TProduct* existing = PriceList->FindRecordForUpdate(p.ProductCode)) {
            *existing = p;
            return;
        }
        // A failed ASSERT returns from this helper alone; the calling test runs on.
        ASSERT_GE(PriceList->AddRecord(p), 0);
    }
    TCTPArbOrder* AddOrder(int32_t no, int8_t state)
    {
        TCTPArbOrder o = qm::ctptest::TestArbOrder("HSIX", "HSIY", no, state);
        // A nonzero X traded quantity lets one test find it under the "Leg 2" titles and another
        // see it cleared by a pause.
        o.Pair.YQty = 2;
        o.XTraded = 1;
        EXPECT_GE(CtpArbAddOrder(o), 0);
        return arb_.store.OrderList->FindRecord(&no);
    }
    // Finds the row by its displayed order number, so the grid must have been refreshed since the
    // order was added. Without a match the current row stays as it was.
    void Select(int32_t orderNo)
    {
        for (int32_t row = 1; row < grid_.RowCount(); ++row)
            if (grid_.Cell(working_.KeyColumn(), row) == std::to_string(orderNo))
                grid_.SetCurrentRow(row);
    }
    int8_t StateOf(int32_t no)
    {
        const TCTPArbOrder* o = arb_.store.OrderList->FindRecord(&no);
        // The -1 for an order no longer in the list matches the "gone" value in the action table.
        return o ? o->State : int8_t{-1};
    }

    // Declared ahead of the token and the grids ahead of their tables, because members are
    // destroyed in reverse: whatever refers to an object goes before the object does.
    GridPopups popups_;
    qm::SeamToken popupToken_;
    TCtpTextGrid grid_;
    TCtpTextGrid doneGrid_;
    TCtpArbOrderTbl working_{grid_, TArbOrderGridMode::Working};
    TCtpArbOrderTbl completed_{doneGrid_, TArbOrderGridMode::Completed};
};

TEST_F(ArbGrids, EmptyGridsShowOneBlankWorkingRowAndNoCompletedRow)
{
    working_.Refresh();
    completed_.Refresh();
    EXPECT_EQ(grid_.ColCount(), 19);
    EXPECT_EQ(doneGrid_.ColCount(), 12);
    EXPECT_EQ(grid_.RowCount(), 2);
    EXPECT_TRUE(grid_.EmptyLook());
    EXPECT_EQ(doneGrid_.RowCount(), 1);
    working_.RunSelected(); // a blank row holds no order
    EXPECT_TRUE(popups_.shown.empty());
}

TEST_F(ArbGrids, TitlesCallYLegOneAndXLegTwoThroughout)
{
    AddOrder(7, kArbWorking);
    working_.Refresh();
    std::string leg1Column;
    std::string leg2Column;
    for (int32_t col = 0; col < grid_.ColCount(); ++col) {
        if (grid_.Cell(col, 0) == "Leg 1")
            leg1Column = grid_.Cell(col, 1);
        if (grid_.Cell(col, 0) == "Leg 2")
            leg2Column = grid_.Cell(col, 1);
        if (grid_.Cell(col, 0) == "Leg 2 Traded") {
            EXPECT_EQ(grid_.Cell(col, 1), "1") << "X traded";
        }
    }
    EXPECT_EQ(leg1Column, "HSIY");
    EXPECT_EQ(leg2Column, "HSIX");
    // Finding the text at position 0 makes this a prefix check, so the columns after "Price Diff"
    // are left open.
    EXPECT_EQ(grid_.RowText(0).find("ORDERS|Status|Direction|Leg 1|Leg 2|Price Diff"), 0u);
}

// Each action on one order in each state: what becomes of the order and
// what the user is shown or asked (the question answered Yes).
TEST_F(ArbGrids, ActionsFollowTheOrderStateWithTheirTexts)
{
    enum Action { Run, Pause, Delete };
    struct Case {
        Action action;
        int8_t state;
        int8_t after; // -1: the order is gone
        const char* shown;
    } cases[] = {
        {Run, kArbStopped, kArbNew, ""},
        {Run, kArbWorking, kArbWorking, ""},
        {Run, kArbError, kArbError, "CTP: Error Order Cannot Run Again."},
        {Pause, kArbNew, kArbStopped, ""},
        {Pause, kArbWorking, kArbStopped, ""},
        {Pause, kArbTriggered, kArbTriggered, "CTP: Order Cannot Pause At This Time."},
        {Pause, kArbError, kArbError, "CTP: Order Cannot Pause At This Time."},
        {Delete, kArbWorking, -1, ""},
        {Delete, kArbError, -1, ""},
        {Delete, kArbTriggered, -1,
         "? Auto Spreader: This order is triggered, it will put your trade at risk to delete it, continue?"},
    };
    // Orders that survive a case stay in the list, so each case takes a fresh number, the first
    // being 101, for Select to find.
    int32_t no = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.action) + " in state " + std::to_string(c.state));
        AddOrder(++no, c.state);
        working_.Refresh();
        Select(no);
        // Cleared just before the action, so the front entry can only come from this case.
        popups_.shown.clear();
        if (c.action == Run)
            working_.RunSelected();
        else if (c.action == Pause)
            working_.PauseSelected();
        else
            working_.DeleteSelected();
        EXPECT_EQ(StateOf(no), c.after);
        EXPECT_EQ(popups_.shown.empty() ? "" : popups_.shown.front(), c.shown);
    }
}

TEST_F(ArbGrids, PausingClearsTheLegProgressAndNoKeepsATriggeredOrder)
{
    TCTPArbOrder* order = AddOrder(5, kArbWorking);
    order->XSent = 1;
    AddOrder(6, kArbTriggered);
    working_.Refresh();
    Select(5);
    working_.PauseSelected();
    EXPECT_EQ(arb_.store.OrderList->FindRecord(&order->OrderNo)->XTraded, 0);

    popups_.answer = kIdNo;
    Select(6);
    working_.DeleteSelected();
    EXPECT_EQ(StateOf(6), kArbTriggered);
    working_.DeleteAll();
    EXPECT_EQ(arb_.store.OrderList->Count(), 2);
    working_.PauseAll();
    EXPECT_EQ(popups_.shown.back(), "? CTP: Pause All Working Order, Continue?");

    popups_.answer = kIdYes;
    working_.DeleteAll();
    EXPECT_EQ(arb_.store.OrderList->Count(), 0);
    // Both orders used HSIX, so zero means that each of them released its reference.
    EXPECT_EQ(PriceRefCount("HSIX"), 0) << "each order's leg references are given back";
}

TEST_F(ArbGrids, ErrorStoppedRowsAreRedAndCompletionMovesTheRow)
{
    AddOrder(1, kArbError);
    AddOrder(2, kArbWorking);
    working_.Refresh();
    completed_.Refresh();
    EXPECT_TRUE(working_.RowInError(1));
    EXPECT_FALSE(working_.RowInError(2));

    // The engine completes order 2: it leaves the working list for the log.
    int32_t no = 2;
    TCtpArbTradeLog log{};
    log.SeqNo = 1;
    // The record is copied into the log before the delete, as the pointer found here refers to the
    // list's own entry.
    log.Order = *arb_.store.OrderList->FindRecord(&no);
    log.Order.State = kArbBothTraded;
    ASSERT_GE(arb_.store.TradeList->AddRecord(log), 0);
    ASSERT_GE(arb_.store.OrderList->DeleteByKey(&no), 0);
    working_.RefreshChanged();
    completed_.RefreshChanged();
    EXPECT_EQ(grid_.RowCount(), 2);
    EXPECT_EQ(grid_.Cell(0, 1), "1");
    ASSERT_EQ(doneGrid_.RowCount(), 2);
    EXPECT_EQ(doneGrid_.Cell(0, 1), "2");
    EXPECT_EQ(doneGrid_.Cell(1, 1), "Both Traded");
    EXPECT_EQ(doneGrid_.CurrentRow(), 1);
}

class ArbPairGrid : public ArbGrids {
  protected:
    // The arguments run X then Y, the reverse of the grid, which shows Y first as "Leg 1".
    static TCTPArbPrice Pair(const char* x, const char* y) { return WholeDayPair(x, y); }
    TCtpTextGrid pairGrid_;
    TCtpArbPriceTbl pairs_{pairGrid_};
};

// A first subscription clears a product's prices until its first update,
// so the prices are set after the pair is added.
TEST_F(ArbPairGrid, DifferencesShowWhileBothLegsHavePricesAndDashesOtherwise)
{
    pairs_.Setup();
    EXPECT_EQ(pairGrid_.RowText(0), "Leg 1|Leg 2|BQty|Bid |Ask |AQty");
    EXPECT_EQ(pairGrid_.RowCount(), 2);
    EXPECT_TRUE(pairGrid_.EmptyLook());

    pairs_.AddPair(Pair("HSIX", "HSIY"));
    Own("HSIX", 100, 102);
    Own("HSIY", 300, 303);
    pairs_.RefreshChanged();
    // Bid is Y's bid less X's ask, 300 - 102 = 198; Ask is Y's ask less X's bid, 303 - 100 = 203.
    // Each quantity is 5, the smaller of the 5 and 7 on the two legs.
    EXPECT_EQ(pairGrid_.RowText(1), "HSIY|HSIX|5|198|203|5");

    // INT_MAX stands for a missing price. X's ask is still there, yet one absent side turns all
    // four figures into dashes.
    Own("HSIX", INT_MAX, 102); // no bid
    pairs_.RefreshChanged();
    EXPECT_EQ(pairGrid_.RowText(1), "HSIY|HSIX|--|--|--|--");
}

TEST_F(ArbPairGrid, HighsAndLowsStartFromTheFirstDifference)
{
    pairs_.Setup();
    pairs_.AddPair(Pair("HSIX", "HSIY"));
    // With the pair list no longer marked as changed, the refresh has to notice the new leg prices
    // by itself.
    arb_.store.PriceList->ClearAllFlags(); // as the poll does after every pass
    Own("HSIX", 100, 102);
    Own("HSIY", 300, 303);
    pairs_.RefreshChanged();
    EXPECT_EQ(ArbPairAt(0).LowBuyPD, 203) << "not 0";
    EXPECT_EQ(ArbPairAt(0).HighSellPD, 198);

    PriceList->ClearAllFlags();
    arb_.store.PriceList->ClearAllFlags();
    Own("HSIY", 310, 313);
    pairs_.RefreshChanged();
    TCTPArbPrice pair = ArbPairAt(0);
    // The new differences are 313 - 100 = 213 for buying and 310 - 102 = 208 for selling. The buy
    // high rises from 203 to 213, while both lows keep their first values.
    EXPECT_EQ(pair.HighBuyPD, 213);
    EXPECT_EQ(pair.LowBuyPD, 203);
    EXPECT_EQ(pair.LowSellPD, 198);

    // A buy of 190 lowers only the buy low, and a sell of 220 passes the earlier sell high of 208.
    TrackArbPairRange(pair, 190, 220);
    EXPECT_EQ(pair.HighBuyPD, 213);
    EXPECT_EQ(pair.LowBuyPD, 190);
    EXPECT_EQ(pair.HighSellPD, 220);
}

TEST_F(ArbPairGrid, ChangeReplacesTheSelectedPairAndHandsItOn)
{
    Own("HSIX", 100, 102);
    pairs_.Setup();
    pairs_.AddPair(Pair("HSIX", "HSIY"));
    std::vector<std::string> chosen;
    pairs_.OnPairChosen = [&](const TCTPArbPrice& pair) { chosen.push_back(pair.XProdCode); };
    pairGrid_.SetCurrentRow(1);
    pairs_.ChangePair(Pair("hhix", "HSIY"));
    // The code was given in lower case, so the callback receives the pair with its codes already
    // in capitals.
    EXPECT_EQ(chosen, std::vector<std::string>{"HHIX"});
    pairs_.DoubleClickRow(1);
    pairs_.DoubleClickRow(2); // no pair there
    // One call came from the change and one from the double click on row 1; the click on row 2
    // added none.
    EXPECT_EQ(chosen.size(), 2u);

    pairs_.SetColumns({});
    EXPECT_EQ(pairs_.Columns(), ArbPriceDefaultColumns());
    pairs_.SetColumns({18, 14, 0});
    // Columns follow the order of the given ids, and id 18 keeps its place despite its blank
    // title, so id 0 lands in the third column.
    EXPECT_EQ(pairGrid_.Cell(2, 0), "Leg 2");
    pairs_.DeleteSelected();
    EXPECT_EQ(ArbPairCount(), 0);
    // The replacement pair took its own reference on HHIX, and deleting the pair must return it.
    EXPECT_EQ(PriceRefCount("HHIX"), 0);
}

} // namespace
