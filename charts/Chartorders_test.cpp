// Trading from the chart against an order desk double: the references that
// tie orders to their lines, the buy and sell buttons and the boxes of an
// order line under the pointer, the order changes that move a line through
// its order's life, and the order detail dragged to a new price.
#include "charts/Chartorders.h"

#include "charts/Chartportkit.h"
#include "charts/Newvqchart.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "links/Clientacc.h"
#include "ta/Recsurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The start of the first bar; the fixture adds 60 seconds for each further one.
constexpr time_t kChartordersTen = 1765677600; // 2025-12-14 10:00:00 in Hong Kong
// The same number as kChartOrderRefused, written out so that a change of that constant shows up
// here.
constexpr int32_t kRefused = -999999999;

// What the chart asked of the order desk.
struct DeskCall {
    // One of "place", "delete", "change" or "activate", set by the port method that was called.
    std::string what;
    // Stays 0 for "place", where the order has no number yet.
    int32_t orderNo = 0;
    std::string code;
    std::string ref;
    char side = 0;
    double price = 0;
    int32_t qty = 0;
};

// Both ends of the double: a test sets the account, the answer and the orders before it acts, and
// reads the calls, messages and dialogs afterwards.
struct Desk {
    bool account = true;
    // Shared by all four workers. Above 0 is the number of orders touched, 0 means none, and a
    // negative value is a refusal.
    int32_t answer = 1; // the workers' count
    std::vector<DeskCall> calls;
    std::map<int32_t, TAccOrder> sent;    // the sent-order list
    std::map<int32_t, TAccOrder> working; // the account's working orders
    std::vector<std::pair<std::string, std::string>> messages;
    int32_t changeForms = 0;
    // The numbers of the orders handed to the change dialog, in the order of the calls.
    std::vector<int32_t> changeDialogs;
};

// Records what the chart asks for and answers from the desk. It holds only a reference, so the
// desk must outlive the chart that owns the port.
class DeskPort final : public TChartOrderPort {
  public:
    explicit DeskPort(Desk& d) : d_(d) {}
    bool HasAccount() override { return d_.account; }
    int32_t PlaceOrder(const std::string& code, char side, double price, int32_t qty,
                       const std::string& ref) override
    {
        // Recorded even when the answer is a refusal, so tests can tell a refused request from one
        // that was never sent.
        d_.calls.push_back({"place", 0, code, ref, side, price, qty});
        return d_.answer;
    }
    int32_t DeleteOrders(int32_t orderNo, const std::string& code, const std::string& ref) override
    {
        d_.calls.push_back({"delete", orderNo, code, ref});
        return d_.answer;
    }
    int32_t ChangeOrdersPrice(int32_t orderNo, const std::string& code, const std::string& ref,
                              double price) override
    {
        d_.calls.push_back({"change", orderNo, code, ref, 0, price});
        return d_.answer;
    }
    int32_t ActivateOrders(int32_t orderNo, const std::string& code, const std::string& ref) override
    {
        d_.calls.push_back({"activate", orderNo, code, ref});
        return d_.answer;
    }
    bool FindWorkingOrder(int32_t orderNo, const std::string&, const std::string&, TAccOrder& order) override
    {
        // Finds by number alone. The product and reference are ignored, so a test that expects an
        // order here must enter it under the line's own order number.
        const auto found = d_.working.find(orderNo);
        if (found == d_.working.end())
            return false;
        order = found->second;
        return true;
    }
    int FindSentOrder(int32_t orderNo, TAccOrder& order) override
    {
        const auto found = d_.sent.find(orderNo);
        // The error leaves the caller's order untouched, as the terminal's own lookup does.
        if (found == d_.sent.end())
            return -1;
        order = found->second;
        return 0;
    }
    void ChangeOrder(const TAccOrder& order) override { d_.changeDialogs.push_back(order.OrderNo); }
    void ShowOrderChangeForm() override { ++d_.changeForms; }
    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        d_.messages.emplace_back(text, caption);
    }

  private:
    Desk& d_;
};

// With no decimals the whole number is the price itself: 100 means 100. All fields not set here
// are zero, so the order has no condition, stop or bracket levels until a test adds them.
TAccOrder MakeOrder(int32_t orderNo, char side, int32_t price, uint8_t status)
{
    TAccOrder order{};
    order.OrderNo = orderNo;
    order.BuySell = side;
    order.Price = price;
    order.Qty = 2;
    order.Status = status;
    order.DecInPrice = 0;
    return order;
}

// The 123456 row shows the cut at 16 characters: "CHARTORDER_" takes 11 and leaves five digits,
// while "COC_" takes four and keeps all six.
TEST(ChartOrderRefs, LinesAndDetailsNameTheirOrdersWithinTheReferenceField)
{
    struct Case {
        int32_t number;
        const char* chartOrder;
        const char* change;
    } cases[] = {
        {7, "CHARTORDER_7", "COC_7"},
        {99999, "CHARTORDER_99999", "COC_99999"},
        {123456, "CHARTORDER_12345", "COC_123456"}, // the field holds 16 characters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChartOrderRef(c.number), c.chartOrder);
        EXPECT_EQ(ChangeOrderRef(c.number), c.change);
    }
}

// The prefix is compared with regard to case, so "ChartOrder" gives -1, while a bare "CHARTORDER"
// matches and gives 0 for its missing number.
TEST(ChartOrderRefs, TheLineNumberIsReadFromChartOrderReferencesOnly)
{
    struct Case {
        std::string reference;
        int32_t lineNo;
    } cases[] = {
        {"CHARTORDER_12", 12},
        {"CHARTORDER_99999", 99999},
        {std::string("CHARTORDER_456789", 16), 45678}, // a full field, not terminated
        {"CHARTORDER", 0},
        {"COC_12", -1},
        {"ChartOrder", -1}, // the reference of the chart window's own orders
        {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChartOrderNoOf(c.reference), c.lineNo) << c.reference;
}

// 8 and 10 have no case of their own in the switch and cover its default.
TEST(ChartOrderRefs, AnOrderDetailsPenFollowsItsOrdersStatus)
{
    const std::pair<int32_t, int32_t> cases[] = {{1, qm::kPenSolid},
                                                 {2, qm::kPenDot},
                                                 {3, qm::kPenDash},
                                                 {8, qm::kPenDashDotDot},
                                                 {10, qm::kPenDashDotDot}};
    for (const auto& [status, pen] : cases)
        EXPECT_EQ(OrderLineStyle(status), pen) << status;
}

// A chart of product HSIF6 (no decimals, step 1) with 100 bars between 90
// and 110 and its buy and sell buttons shown.
class ChartOrdersTest : public ::testing::Test {
  protected:
    // The order matters: the port is set before Init, the bars are in place before the base chart
    // is added, and the buttons are switched on before the last Paint, because tests press the
    // rectangles that painting leaves behind.
    void SetUp() override
    {
        qm::testing::ResetOptions();
        // New lines are expected to start with this count in their box, and to send it as their
        // quantity.
        OrderRequest.MaxSnapQty = 3;
        chart_.SetOrderPort(std::make_unique<DeskPort>(desk_));
        chart_.Init();
        TNewVQChartGraph& graph = *chart_.Graph;
        for (int32_t i = 0; i < 100; ++i)
            graph.SetBar(i, 100, 110, 90, 100 + (i % 10), 10 + i, ChartTimeToDate(kChartordersTen + 60 * i),
                         0);
        graph.ResizeBars(100);
        graph.DefaultIndicatorsPending = false;
        graph.AddBaseChart(0, 1);
        // Wide bars: the five empty bars right of the last one hold the
        // boxes of the order lines, which candles would cover.
        graph.Graph.barSpacing = 25;
        // The bars filled are 0 to 99, so this leaves 100 to 104 empty.
        graph.Graph.lastBar = 105;
        graph.SetSize(800, 600);
        chart_.ProdCode = "HSIF6";
        chart_.ShowBuySell(true);
        Paint();
    }
    void TearDown() override { qm::testing::ResetOptions(); }

    // The boxes and buttons get their rectangles while painting, so a test must paint after a
    // change before it presses one of them.
    void Paint() { chart_.Graph->Paint(&surface_); }
    TNewVQChartGraph& Graph() { return *chart_.Graph; }
    // Reads the live list at each call. An item taken from it by reference should not be used once
    // lines were added or removed.
    const fmItemList<fmOrderLine>& Lines() { return Graph().Graph.subwins[0].orderLines; }
    const fmItemList<fmOrderDetail>& Details() { return Graph().Graph.subwins[0].orderDetails; }
    // The pixel of a bar and price; bars 100 to 104 lie right of the candles.
    std::pair<int32_t, int32_t> At(double bar, double value)
    {
        int32_t x = 0, y = 0;
        fmGraphGetXYpos(&Graph().Graph, 0, 0, bar, value, &x, &y);
        return {x, y};
    }
    static std::pair<int32_t, int32_t> Centre(const fmRect& r)
    {
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // A full click, followed by a repaint so that the next click finds the boxes where the new
    // state puts them.
    void Press(std::pair<int32_t, int32_t> at)
    {
        Graph().MouseDown(&surface_, at.first, at.second);
        Graph().MouseUp();
        Paint();
    }
    // Leaves the mouse button as it is: between MouseDown and MouseUp it drags, otherwise it only
    // moves the pointer.
    void Move(std::pair<int32_t, int32_t> at) { Graph().MouseMoved(&surface_, at.first, at.second); }
    // A line of the button's side placed at the price, boxes painted.
    const fmOrderLine& PlaceLine(bool buy, double price)
    {
        // The first press creates the line, the move brings it to the price, and the second press
        // drops it there. New lines go to the end of the list, which is why the last item is
        // returned.
        Press(Centre(buy ? Graph().Graph.rcBuyButton : Graph().Graph.rcSellButton));
        Move(At(102, price));
        Press(At(102, price));
        return Lines().items[Lines().count - 1];
    }
    // A placed line whose order 555 works.
    const fmOrderLine& WorkingLine(double price)
    {
        // The number is copied before the update, which may change the line. Change 1 with status
        // 1 reports the order as inserted and working, with a quantity of 3.
        const int32_t lineNo = PlaceLine(true, price).chartOrderNo;
        chart_.UpdateChartOrder(1, 555, ChartOrderRef(lineNo), 1, 3);
        Paint();
        return Lines().items[Lines().count - 1];
    }

    // Declared before the chart so that it is destroyed after it: the chart's port refers to this
    // desk.
    Desk desk_;
    TNewVQChart chart_{std::make_unique<qm::test::NoChartPort>()};
    qm::RecordingSurface surface_{800, 600};
};

// Follows one line from the button to its place: created, moved, replaced by the other side, and
// dropped.
TEST_F(ChartOrdersTest, TheButtonsMakeALineThatFollowsThePointerUntilPlaced)
{
    Press(Centre(Graph().Graph.rcBuyButton));
    ASSERT_EQ(Lines().count, 1);
    EXPECT_EQ(Lines().items[0].side, 'B');
    EXPECT_EQ(Lines().items[0].boxCount, 3);
    EXPECT_EQ(Graph().OrderLineMode, kOrderLineNewBuy);
    Move(At(102, 104));
    // A price read back from a pixel is not exact, hence the tolerance of half a step.
    EXPECT_NEAR(Lines().items[0].price, 104, 0.5);

    // The other side replaces the line; the same side again changes nothing.
    Press(Centre(Graph().Graph.rcSellButton));
    // Pressed twice on purpose: the second press must neither add a line nor drop the one that is
    // following the pointer.
    Press(Centre(Graph().Graph.rcSellButton));
    ASSERT_EQ(Lines().count, 1);
    EXPECT_EQ(Lines().items[0].side, 'S');
    // Taken before the line is placed, to show that placing keeps the number and so the reference
    // of its orders.
    const int32_t lineNo = Lines().items[0].chartOrderNo;

    // A pointer over the volume of a lower sub-window leaves the line alone.
    Graph().AddVolumeChart(1, -1, 0xFF0000);
    Paint();
    Move(At(102, 96));
    const double placed = Lines().items[0].price;
    // The same horizontal position but inside the lower sub-window, where a height has no meaning
    // as a price of the main chart.
    Move({At(102, 96).first, Graph().Graph.subwins[1].rcSub.bottom - 5});
    EXPECT_EQ(Lines().items[0].price, placed);

    Press(At(102, 96));
    EXPECT_EQ(Graph().OrderLineMode, kOrderLineIdle);
    EXPECT_EQ(Lines().items[0].kind, kLineReady);
    EXPECT_EQ(Lines().items[0].chartOrderNo, lineNo);
    // Placing the line brings up the shared change form once.
    EXPECT_EQ(desk_.changeForms, 1);
    EXPECT_GT(Lines().items[0].rcTriggerBox.right, 0);
}

// Sends first without an account, which must give a message and no call, and then with one, which
// must give exactly one order.
TEST_F(ChartOrdersTest, TheSendBoxPlacesTheLinesOrderWithItsReference)
{
    const fmOrderLine& line = PlaceLine(true, 97);
    const int32_t lineNo = line.chartOrderNo;
    desk_.account = false;
    Press(Centre(line.rcTriggerBox));
    EXPECT_TRUE(desk_.calls.empty());
    ASSERT_EQ(desk_.messages.size(), 1u);
    EXPECT_EQ(desk_.messages[0].first, GetLangText(txt::AccountNotLoggedIn));
    EXPECT_EQ(desk_.messages[0].second, GetLangText(txt::ChartOrder));

    desk_.account = true;
    // Read from the list again, since the first press was followed by a repaint.
    Press(Centre(Lines().items[0].rcTriggerBox));
    ASSERT_EQ(desk_.calls.size(), 1u);
    const DeskCall& call = desk_.calls[0];
    EXPECT_EQ(call.what, "place");
    EXPECT_EQ(call.code, "HSIF6");
    EXPECT_EQ(call.ref, ChartOrderRef(lineNo));
    EXPECT_EQ(call.side, 'B');
    EXPECT_EQ(call.price, std::round(call.price)); // on the price step
    EXPECT_NEAR(call.price, 97, 0.5);
    // The count the line started with, as no one has typed another.
    EXPECT_EQ(call.qty, 3);
}

// The rows build on each other, as they share one line: 7 is taken as typed, 0 and "x" both become
// 1, and the cancelled 9 must leave that 1 in place.
TEST_F(ChartOrdersTest, TheCountBoxTakesTheQuantityTyped)
{
    struct Case {
        bool ok;
        const char* typed;
        int32_t boxCount;
    } cases[] = {{true, "7", 7}, {true, "0", 1}, {true, "x", 1}, {false, "9", 1}};
    PlaceLine(false, 104);
    for (const Case& c : cases) {
        Graph().OnAskOrderVolume = [&c](std::string& text) {
            text = c.typed;
            return c.ok;
        };
        Press(Centre(Lines().items[0].rcCountBox));
        EXPECT_EQ(Lines().items[0].boxCount, c.boxCount) << c.typed;
    }
    // Sends the order to show that the quantity comes from the box, which now holds 1, and not
    // from the starting count of 3.
    Press(Centre(Lines().items[0].rcTriggerBox));
    ASSERT_EQ(desk_.calls.size(), 1u);
    EXPECT_EQ(desk_.calls[0].qty, 1);
}

// With an answer of 1 an order is being deleted and its line must wait for the report; with 0
// there is nothing to wait for and the line goes.
TEST_F(ChartOrdersTest, TheDeleteBoxRemovesTheLineAtOnceOnlyWhenNoOrderWasDeleted)
{
    PlaceLine(true, 97);
    PlaceLine(false, 104);
    desk_.answer = 1;
    Press(Centre(Lines().items[1].rcDeleteBox));
    ASSERT_EQ(desk_.calls.size(), 1u);
    EXPECT_EQ(desk_.calls[0].what, "delete");
    EXPECT_EQ(desk_.calls[0].ref, ChartOrderRef(Lines().items[1].chartOrderNo));
    EXPECT_EQ(Lines().count, 2);

    desk_.answer = 0;
    // Remembers the other line, so that the test notices if the wrong one is removed.
    const int32_t kept = Lines().items[0].chartOrderNo;
    Press(Centre(Lines().items[1].rcDeleteBox));
    ASSERT_EQ(Lines().count, 1);
    EXPECT_EQ(Lines().items[0].chartOrderNo, kept);
}

// The change says what happened to the order (1 inserted, 2 updated, 3 removed) and the status
// decides the outcome: a removal with status 10 takes the line away, one with status 9 leaves it
// as traded.
TEST_F(ChartOrdersTest, OrderChangesMoveTheLineThroughItsOrdersLife)
{
    struct Case {
        const char* name;
        int32_t change;
        int32_t status;
        int32_t kind; // -1: the line is gone
    } cases[] = {
        {"inserted working", 1, 1, kLineWorking}, {"updated partly traded", 2, 8, kLinePartTraded},
        {"updated pending", 2, 3, kLineReady},    {"removed deleted", 3, 10, -1},
        {"updated deleted", 2, 10, -1},           {"removed traded", 3, 9, kLineTraded},
    };
    for (const Case& c : cases) {
        // Copied, because the update below may remove the line or give it another number.
        const int32_t lineNo = PlaceLine(true, 97).chartOrderNo;
        chart_.UpdateChartOrder(c.change, 321, ChartOrderRef(lineNo), c.status, 4);
        if (c.kind < 0) {
            EXPECT_EQ(Lines().count, 0) << c.name;
            // The list is empty already, so this row needs no clean-up before the next line is
            // placed.
            continue;
        }
        ASSERT_EQ(Lines().count, 1) << c.name;
        const fmOrderLine& line = Lines().items[0];
        EXPECT_EQ(line.kind, c.kind) << c.name;
        if (c.kind == kLineWorking || c.kind == kLinePartTraded) {
            EXPECT_EQ(line.orderKey, 321) << c.name;
            EXPECT_EQ(line.qty, 4) << c.name;
        }
        if (c.kind == kLineTraded) {
            EXPECT_TRUE(Graph().OrderLinesChanged);
            EXPECT_NE(line.chartOrderNo, lineNo); // its number is free for a new line
        }
        // Each row must start without lines, since the checks look at item 0 and a count of 1.
        Graph().RemoveAllOrderLines();
    }
}

TEST_F(ChartOrdersTest, AnUpdateFindsItsLineByReferenceOrOrderNumberAndOnlyWithTheButtonsOn)
{
    const fmOrderLine& line = WorkingLine(97);
    const int32_t lineNo = line.chartOrderNo;
    // The reference matches no line, so only order number 555 can lead to it.
    chart_.UpdateChartOrder(2, 555, "OTHER", 8, 1); // the number finds it
    EXPECT_EQ(Lines().items[0].kind, kLinePartTraded);
    // Neither the number nor the reference matches, so the quantity stays at the 1 of the update
    // before and does not become 9.
    chart_.UpdateChartOrder(2, 777, ChartOrderRef(lineNo + 1), 1, 9); // neither does
    EXPECT_EQ(Lines().items[0].qty, 1);

    // Set directly and not through ShowBuySell, which would drop the lines; here the line must
    // survive a report of its order's deletion.
    Graph().Graph.tradeButtons = 0;
    chart_.UpdateChartOrder(3, 555, ChartOrderRef(lineNo), 10, 0);
    EXPECT_EQ(Lines().count, 1);
    Graph().Graph.tradeButtons = 1;

    // A line waiting for its order's activation asks for it once.
    Graph().Graph.subwins[0].orderLines.items[0].state = kLineAwaitsActivation;
    chart_.UpdateChartOrder(2, 555, ChartOrderRef(lineNo), 2, 1);
    // The same update again: the request went out with the first one, so the count of calls must
    // stay at one.
    chart_.UpdateChartOrder(2, 555, ChartOrderRef(lineNo), 2, 1);
    ASSERT_EQ(desk_.calls.size(), 1u);
    EXPECT_EQ(desk_.calls[0].what, "activate");
    EXPECT_EQ(desk_.calls[0].orderNo, 555);
    EXPECT_EQ(desk_.calls[0].ref, ChartOrderRef(lineNo));
}

// The order of a traded line is finished, so pressing its box must neither place nor delete
// anything.
TEST_F(ChartOrdersTest, ATradedLinesBoxSendsNothing)
{
    const int32_t lineNo = PlaceLine(true, 97).chartOrderNo;
    chart_.UpdateChartOrder(3, 321, ChartOrderRef(lineNo), 9, 0);
    Paint();
    ASSERT_EQ(Lines().items[0].kind, kLineTraded);
    Press(Centre(Lines().items[0].rcTriggerBox));
    EXPECT_TRUE(desk_.calls.empty());
}

TEST_F(ChartOrdersTest, SwitchingTheButtonsOffDropsEveryLine)
{
    PlaceLine(true, 97);
    // Leaves a second line still following the pointer, so that both a placed and an unplaced line
    // have to go and the mode must return to idle.
    Press(Centre(Graph().Graph.rcSellButton));
    chart_.ShowBuySell(false);
    EXPECT_EQ(Lines().count, 0);
    EXPECT_EQ(Graph().OrderLineMode, kOrderLineIdle);
    EXPECT_EQ(Graph().Graph.subwins[0].charts.items[0].autoMin, 1);
}

// The second line is taken at index 1, then the first one goes and the taken line moves to index
// 0. The selection has to move with it, or erasing would reach for the wrong line.
TEST_F(ChartOrdersTest, ErasingATakenLineDeletesItsOrdersAndNotAnothersAfterALineWent)
{
    const int32_t first = PlaceLine(true, 95).chartOrderNo;
    const int32_t second = WorkingLine(104).chartOrderNo;
    Press(At(100, 104)); // on the second line, left of its label
    ASSERT_EQ(Graph().SelectedKind, kSelectOrderLine);
    EXPECT_EQ(Graph().OrderLineMode, kOrderLineTaken);
    // Sent with order number 0, so the line is found by its reference.
    chart_.UpdateChartOrder(3, 0, ChartOrderRef(first), 10, 0);
    ASSERT_EQ(Lines().count, 1);

    // One order is reported as being deleted, so the erased line must stay for now.
    desk_.answer = 1;
    chart_.EraseSelected();
    ASSERT_EQ(desk_.calls.size(), 1u);
    EXPECT_EQ(desk_.calls[0].orderNo, 555);
    EXPECT_EQ(desk_.calls[0].ref, ChartOrderRef(second));
    EXPECT_EQ(Lines().count, 1); // until its order is reported deleted
}

// One line is kept at index 0 while a second is added and removed 99999 times. With the kept
// number skipped, 99998 numbers are free, so the loop must use each of them and go round to a
// number it has seen once.
TEST_F(ChartOrdersTest, LineNumbersStayWithinFiveDigitsAndSkipLinesStillShown)
{
    const int32_t kept = PlaceLine(true, 97).chartOrderNo;
    std::set<int32_t> seen;
    for (int32_t i = 0; i < kChartOrderNoMax; ++i) {
        const int32_t index = Graph().AddOrderLine(0, 100, 0xFF0000, 1, qm::kPenSolid, 1, 'B');
        ASSERT_EQ(index, 1);
        const int32_t n = Lines().items[index].chartOrderNo;
        ASSERT_GE(n, 1);
        ASSERT_LE(n, kChartOrderNoMax);
        ASSERT_NE(n, kept);
        seen.insert(n);
        Graph().RemoveOrderLine(index);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kChartOrderNoMax - 1));
}

// First the cases where nothing may be drawn, an unknown order and a missing account, then a
// bracket order, then a plain one that replaces it.
TEST_F(ChartOrdersTest, ASentOrderIsDrawnAsTheOrderDetail)
{
    // Every level has its own value, so a mix-up between trigger and price, or between upper and
    // lower, fails a check.
    TAccOrder bracket = MakeOrder(31, 'S', 100, 2);
    bracket.UpLevel = 105;
    bracket.UpPrice = 104;
    bracket.DownLevel = 95;
    bracket.DownPrice = 94;
    desk_.sent[31] = bracket;
    desk_.sent[32] = MakeOrder(32, 'B', 99, 3);

    chart_.AddOrderLine(30); // not sent from here
    EXPECT_EQ(Details().count, 0);
    desk_.account = false;
    chart_.AddOrderLine(31);
    EXPECT_EQ(Details().count, 0);
    desk_.account = true;

    chart_.AddOrderLine(31);
    ASSERT_EQ(Details().count, 1);
    const fmOrderDetail& d = Details().items[0];
    EXPECT_EQ(d.orderKey, 31);
    EXPECT_EQ(d.penStyle, qm::kPenDot); // inactive
    EXPECT_EQ(d.side, 'S');
    EXPECT_EQ(d.count, 2);
    EXPECT_EQ(d.upperTrigger, 104);
    EXPECT_EQ(d.upperPrice, 105);
    EXPECT_EQ(d.lowerTrigger, 94);
    EXPECT_EQ(d.lowerPrice, 95);
    EXPECT_EQ(d.noSelect, 1); // a bracket order is not dragged

    chart_.AddOrderLine(32); // one detail at a time
    ASSERT_EQ(Details().count, 1);
    EXPECT_EQ(Details().items[0].orderKey, 32);
    EXPECT_EQ(Details().items[0].penStyle, qm::kPenDash); // pending
}

// Only an answer above 0 keeps the dragged price of 103; 0, -1 and the refusal all put the detail
// back to the order's 100.
TEST_F(ChartOrdersTest, ADroppedDetailStaysOnlyWhenItsOrderChanged)
{
    struct Case {
        int32_t answer;
        double price;
    } cases[] = {{1, 103}, {0, 100}, {-1, 100}, {kRefused, 100}};
    desk_.sent[41] = MakeOrder(41, 'B', 100, 1);
    for (const Case& c : cases) {
        // Draws the detail anew from the sent order, so each row starts at 100 whatever the row
        // before left behind.
        chart_.AddOrderLine(41);
        Paint();
        desk_.calls.clear();
        desk_.answer = c.answer;
        // Press is not used here because it would release the button before the drag.
        Graph().MouseDown(&surface_, At(102, 100).first, At(102, 100).second);
        ASSERT_EQ(Graph().SelectedKind, kSelectOrderDetail) << c.answer;
        const int32_t detailNo = Details().items[0].seqNo;
        Move(At(102, 101.4));
        // Two moves but one release: the checks below expect a single request, with the last price
        // and not the 101.4 passed on the way.
        Move(At(102, 103));
        Graph().MouseUp();
        ASSERT_EQ(desk_.calls.size(), 1u) << c.answer;
        EXPECT_EQ(desk_.calls[0].what, "change");
        EXPECT_EQ(desk_.calls[0].orderNo, 41);
        EXPECT_EQ(desk_.calls[0].ref, ChangeOrderRef(detailNo));
        EXPECT_EQ(desk_.calls[0].price, 103);
        EXPECT_NEAR(Details().items[0].price, c.price, 0.5) << c.answer;
    }
}

// The trigger at 102 limits the drag: 101 is accepted, while 106 lies beyond it and sends the
// detail back to 100 rather than holding it at 102.
TEST_F(ChartOrdersTest, AnOcoDetailIsNotDraggedPastItsTrigger)
{
    TAccOrder oco = MakeOrder(51, 'B', 100, 1);
    oco.CondType = 4;
    oco.UpPrice = 102; // the buy side's trigger
    desk_.sent[51] = oco;
    chart_.AddOrderLine(51);
    Paint();
    Graph().MouseDown(&surface_, At(102, 100).first, At(102, 100).second);
    Move(At(102, 101));
    EXPECT_NEAR(Details().items[0].price, 101, 0.5);
    Move(At(102, 106));
    EXPECT_NEAR(Details().items[0].price, 100, 0.5); // back at its order's price
    Graph().MouseUp();
}

// The first command finds no working order and must open no dialog. For the second, order 555 is
// entered at 93, so the dialog opens and the line moves from 97 to 93.
TEST_F(ChartOrdersTest, TheChangeCommandOfATakenLineOpensItsOrderAndMovesTheLine)
{
    chart_.OnExecuteIndicator = [](int32_t, bool, int32_t) { return 1; };
    WorkingLine(97);
    Press(At(100, 97));
    ASSERT_EQ(Graph().SelectedKind, kSelectOrderLine);
    chart_.ChartCommand(kSelectOrderLine, false, 3);
    EXPECT_TRUE(desk_.changeDialogs.empty()); // no working order

    // Entered under 555, the order number that WorkingLine gives its line.
    desk_.working[555] = MakeOrder(555, 'B', 93, 1);
    chart_.ChartCommand(kSelectOrderLine, false, 3);
    EXPECT_EQ(desk_.changeDialogs, std::vector<int32_t>{555});
    EXPECT_EQ(Lines().items[0].price, 93);
}

} // namespace
