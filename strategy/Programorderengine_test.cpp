#include "strategy/Programorderengine.h"

#include "core/Commonio.h"
#include "strategy/Programordertestkit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using qm::test::ProgramOrderTest;

// The spreadsheet: cells by name; a name it lacks cannot be read.
class SheetCells : public TProgramOrderCells {
  public:
    int Read(const std::string& item, std::string& text) override
    {
        const auto found = cells.find(item);
        if (found == cells.end())
            return -1;
        text = found->second;
        return 0;
    }
    std::map<std::string, std::string> cells;
};

class RecordingView : public TProgramOrderView {
  public:
    void RedrawRow(int32_t index) override { redrawn.push_back(index); }
    void LogLine(const std::string& line) override { lines.push_back(line); }
    std::vector<int32_t> redrawn;
    std::vector<std::string> lines;
};

// "type side qty@price ref" of each queued request and its differences; the
// queue is emptied.
std::vector<std::string> Requests()
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < MRList->Count(); ++i) {
        const TOrderReqData& r = *MRList->At(i);
        out.push_back(std::to_string(r.RequestType) + " " + r.Order.BuySell + " " +
                      std::to_string(r.Order.Qty) + "@" + std::to_string(r.Order.Price) + " " +
                      std::string(r.Order.Ref, strnlen(r.Order.Ref, sizeof r.Order.Ref)) + " d" +
                      std::to_string(r.PriceDiff) + "/" + std::to_string(r.QtyDiff) + " v" +
                      std::to_string(int(r.Order.ValidType)));
    }
    ClearMRList();
    return out;
}

using Lines = std::vector<std::string>;

// Program order #1 HSIZ6 Buy on R1C1..R1C3 with 19900, 2 and a flat account.
class ProgramOrderEngine : public ProgramOrderTest {
  protected:
    void SetUp() override
    {
        ProgramOrderTest::SetUp();
        SetDataFolder(settings_.Path());
        sheet_.cells = {{"R1C1", "19900"}, {"R1C2", "2"}, {"R1C3", "0"}};
        ASSERT_EQ(engine_.Orders().Append(Program(1)), 0);
        engine_.LinkOpened(true, true);
    }
    void TearDown() override
    {
        SetDataFolder("");
        ProgramOrderTest::TearDown();
    }
    TProgramOrder& Po(int32_t index = 0) { return *engine_.Orders().At(index); }
    // The account's order the sim would have made of the last request.
    TAccOrder& Working(int32_t orderNo, int32_t price, int32_t qty, int32_t no = 1, char side = 'B')
    {
        return AccountOrder(orderNo, side, price, qty, no);
    }
    void Reply(uint8_t type, int32_t orderNo, int32_t code, bool& handled, int32_t no = 1)
    {
        TAccOrder order{};
        order.OrderNo = orderNo;
        qm::CopyCode(order.ProdCode, "HSIZ6");
        order.BuySell = 'B';
        MakeProgramOrderRef(no, order.Ref);
        handled = false;
        engine_.OnOrderReply(type, order, code, "refused by the server", handled);
    }

    SheetCells sheet_;
    RecordingView view_;
    TProgramOrderEngine engine_{view_};
};

TEST_F(ProgramOrderEngine, ARunningOrderPlacesOnlyWithAutoOrAnAskedQuantityThenFollowsThePrice)
{
    engine_.SetState(0, kPoRunning, 0);
    engine_.PollOrders(sheet_);
    EXPECT_EQ(Requests(), Lines{}) << "no Auto, no Update Qty";

    engine_.SetAutoQtyMode(true);
    engine_.PollOrders(sheet_);
    EXPECT_EQ(Requests(), Lines{"1 B 2@19900 @ProgramOrd_1 d0/0 v0"});
    EXPECT_TRUE(Po().RequestSent);
    engine_.PollOrders(sheet_);
    EXPECT_EQ(Requests(), Lines{}) << "nothing more while the request waits";

    bool handled = false;
    Reply(kReqAddOrder, 501, 0, handled);
    Working(501, 19900, 2);
    sheet_.cells["R1C1"] = "19905";
    engine_.PollOrders(sheet_);
    EXPECT_EQ(Requests(), Lines{"2 B 2@19905 @ProgramOrd_1 d-5/0 v0"});
    Reply(kReqChangeOrder, 501, 0, handled);
    ClientAcc.AccOrderList->FindRecord(&Po().ProgOrderNo); // the list keeps order 501
    ClientAcc.AccOrderList->At(0)->Price = 19905;

    sheet_.cells["R1C2"] = "3";
    engine_.PollOrders(sheet_);
    EXPECT_EQ(Requests(), Lines{"2 B 3@19905 @ProgramOrd_1 d0/-1 v0"}) << "Auto applies the quantity";
    Reply(kReqChangeOrder, 501, 0, handled);

    sheet_.cells["R1C3"] = "DEL\r\n";
    engine_.PollOrders(sheet_);
    EXPECT_EQ(Requests(), Lines{"3 B 2@19905 @ProgramOrd_1 d0/0 v0"}) << "the order as the account lists it";
}

TEST_F(ProgramOrderEngine, UpdateQtyAndTheQtyWordPlaceOnceWithoutAuto)
{
    engine_.SetState(0, kPoRunning, 0);
    engine_.RequestQtyUpdate(0);
    engine_.PollOrders(sheet_);
    EXPECT_EQ(Requests(), Lines{"1 B 2@19900 @ProgramOrd_1 d0/0 v0"});
    bool handled = false;
    Reply(kReqAddOrder, 501, -1, handled);
    EXPECT_TRUE(handled) << "-1 retries quietly";
    EXPECT_EQ(Po().State, kPoRunning);
    engine_.PollOrders(sheet_);
    EXPECT_EQ(Requests(), Lines{}) << "the one-shot request was used";

    sheet_.cells["R1C3"] = "QTY";
    engine_.PollOrders(sheet_); // remembers the word; the action stays from before
    sheet_.cells["R1C3"] = "0";
    Po().QtyCommand = 1;
    engine_.PollOrders(sheet_);
    EXPECT_EQ(Requests(), Lines{"1 B 2@19900 @ProgramOrd_1 d0/0 v0"});
}

TEST_F(ProgramOrderEngine, TestingPlacesInactiveOrdersAndStopDeletesTheWorkingOne)
{
    engine_.SetAutoQtyMode(true);
    engine_.SetState(0, kPoTesting, 0);
    Po().Validity = 1;
    engine_.PollOrders(sheet_);
    EXPECT_EQ(Requests(), Lines{"10 B 2@19900 @ProgramOrd_1 d0/0 v1"});
    bool handled = false;
    Reply(kReqAddInactive, 501, 0, handled);
    Working(501, 19900, 2).Status = 2;

    engine_.SetState(0, kPoStop, 0);
    EXPECT_EQ(Requests(), Lines{"3 B 2@19900 @ProgramOrd_1 d0/0 v0"})
        << "a user's change of state deletes first";
    EXPECT_EQ(view_.lines.back(), "09:15:02: DDEOrder#1 Stopped!");
}

TEST_F(ProgramOrderEngine, CellsThatDoNotMakeAnOrderAreSilent)
{
    engine_.SetAutoQtyMode(true);
    engine_.SetState(0, kPoRunning, 0);
    struct Case {
        const char* price;
        const char* qty;
        const char* pos;
    };
    const Case cases[] = {
        {"0", "2", "0"},        {"abc", "2", "0"},   {"19900", "0", "0"},  {"19900", "1000000000", "0"},
        {"19900", "2", "del"},  {"19900", "2", "1"}, {"19900", "2", "00"}, {"19900", "x", "0"},
        {"\x01\xff", "2", "0"},
    };
    for (const Case& c : cases) {
        sheet_.cells = {{"R1C1", c.price}, {"R1C2", c.qty}, {"R1C3", c.pos}};
        engine_.PollOrders(sheet_);
        EXPECT_EQ(Requests(), Lines{}) << c.price << " x " << c.qty << " at " << c.pos;
    }
    EXPECT_EQ(Po().State, kPoRunning) << "no refusal pauses it";

    view_.redrawn.clear();
    sheet_.cells = {{"R1C1", "0"}, {"R1C2", "x"}, {"R1C3", "0"}};
    engine_.PollOrders(sheet_);
    EXPECT_EQ(view_.redrawn, std::vector<int32_t>{}) << "a price of 0 redraws nothing";

    sheet_.cells = {{"R1C1", std::string(5000, '9')}, {"R1C2", "2"}, {"R1C3", "0"}};
    engine_.PollOrders(sheet_);
    EXPECT_EQ(std::string(Po().PriceValue).size(), sizeof Po().PriceValue - 1) << "cut to its field";
    EXPECT_EQ(Requests(), Lines{});

    sheet_.cells.erase("R1C2");
    engine_.PollOrders(sheet_);
    EXPECT_EQ(Requests(), Lines{}) << "a cell that cannot be read";
}

TEST_F(ProgramOrderEngine, BoundsRefuseWithTheirMessage)
{
    engine_.SetAutoQtyMode(true);
    engine_.SetState(0, kPoRunning, 0);
    struct Case {
        void (*bound)(TProgramOrder& po);
        const char* pos;
        const char* message;
    };
    const Case cases[] = {
        {[](TProgramOrder& po) { po.PriceMin = 19901; }, "0", "Price too low"},
        {[](TProgramOrder& po) { po.PriceMax = 19899; }, "0", "Price too high"},
        {[](TProgramOrder& po) { po.QtyMin = 3; }, "0", "Quantity too low"},
        {[](TProgramOrder& po) { po.QtyMax = 1; }, "0", "Quantity too high"},
        {[](TProgramOrder& po) { po.PosMin = -5; }, "-5", "Position too low"},
        {[](TProgramOrder& po) { po.PosMax = 2; }, "2", "Position too high"},
        {[](TProgramOrder& po) {
             po.PriceMin = 19900;
             po.PriceMax = 19900;
             po.QtyMax = 2;
         },
         "0", ""},
    };
    for (const Case& c : cases) {
        ClientAcc.AccPosList->Clear();
        if (std::string(c.pos) != "0")
            Position("HSIZ6", std::stoi(c.pos));
        TProgramOrder& po = Po();
        po.PriceMin = po.PriceMax = 0;
        po.QtyMin = po.QtyMax = po.PosMin = po.PosMax = 0;
        po.RequestSent = 0;
        c.bound(po);
        sheet_.cells["R1C3"] = c.pos;
        engine_.PollOrders(sheet_);
        EXPECT_EQ(std::string(po.LastError), c.message);
        EXPECT_EQ(Requests().size(), *c.message ? 0u : 1u) << c.message;
    }
}

TEST_F(ProgramOrderEngine, AnOwnSellAtOrBelowTheBuyPriceHoldsTheBuyBack)
{
    engine_.SetAutoQtyMode(true);
    engine_.SetState(0, kPoRunning, 0);
    AccountOrder(400, 'S', 19900, 1, 0, 3); // traded, still listed
    engine_.PollOrders(sheet_);
    EXPECT_EQ(Requests(), Lines{});
    ClientAcc.AccOrderList->Clear();
    engine_.PollOrders(sheet_);
    EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(ProgramOrderEngine, RepliesPauseRetryOrWait)
{
    engine_.SetAutoQtyMode(true);
    engine_.RunAll(5);
    EXPECT_EQ(view_.lines, Lines{"09:15:02: DDEOrder#1 Started to Run!"});
    engine_.PollOrders(sheet_);
    ASSERT_EQ(Requests().size(), 1u);

    bool handled = false;
    Reply(kReqAddOrder, 0, -15270026, handled);
    EXPECT_TRUE(handled) << "no reply message";
    EXPECT_EQ(Po().LastRetCode, -15270026);
    EXPECT_EQ(std::string(Po().LastError), "refused by the server");
    for (int second = 0; second < 5; ++second) {
        engine_.PollOrders(sheet_);
        EXPECT_EQ(Requests(), Lines{}) << "waiting, second " << second;
        clock_.AdvanceSeconds(1);
    }
    engine_.PollOrders(sheet_); // the wait ends in this poll
    engine_.PollOrders(sheet_);
    EXPECT_EQ(Requests().size(), 1u) << "after five seconds";

    Reply(kReqAddOrder, 0, -15270026, handled);
    Position("HSIZ6", 0 + 1);
    sheet_.cells["R1C3"] = "1";
    engine_.PollOrders(sheet_); // the position moved: the wait ends at once
    engine_.PollOrders(sheet_);
    EXPECT_EQ(Requests().size(), 1u) << "Check Position ends the wait";

    Reply(kReqAddOrder, 0, -5, handled);
    EXPECT_FALSE(handled) << "the trade link shows the reply";
    EXPECT_EQ(Po().State, kPoPaused);
    EXPECT_EQ(view_.lines.back(), "09:15:07: Add Order Error -5: DDEOrder#1 HSIZ6/Buy!");
    engine_.PollOrders(sheet_);
    EXPECT_EQ(Requests(), Lines{}) << "paused";

    TAccOrder other{};
    std::memcpy(other.Ref, "VQOrder_A", 9);
    handled = false;
    engine_.OnOrderReply(kReqAddOrder, other, -5, "x", handled);
    EXPECT_FALSE(handled) << "not a program order's";
}

TEST_F(ProgramOrderEngine, RemovedOrdersStartTheWaitAndTheLinkClosingStopsEverything)
{
    engine_.SetAutoQtyMode(true);
    engine_.RunAll(5);
    Working(501, 19900, 2);
    Po().HasOrder = 1;
    TAccOrder removed = *ClientAcc.AccOrderList->At(0);
    engine_.OnOrderUpdate(3, removed);
    EXPECT_TRUE(Po().Waiting);
    EXPECT_EQ(Po().WaitOrderNo, 501);

    engine_.LinkClosed();
    EXPECT_FALSE(engine_.LinkOpen());
    EXPECT_EQ(Po().State, kPoStop);
    EXPECT_EQ(Requests(), Lines{"3 B 2@19900 @ProgramOrd_1 d0/0 v0"});
    EXPECT_EQ(std::string(Po().PosValue), "");
}

TEST_F(ProgramOrderEngine, RunInTheCellStartsTheOrderAndPollsAreFiveASecond)
{
    sheet_.cells["R1C3"] = "RUN";
    engine_.Poll(sheet_);
    EXPECT_EQ(Po().State, kPoRunning);
    sheet_.cells["R1C3"] = "DEL";
    Working(501, 19900, 2);
    engine_.Poll(sheet_);
    EXPECT_EQ(Requests(), Lines{}) << "0.2 s have not passed";
    clock_.AdvanceMilliseconds(200);
    engine_.Poll(sheet_);
    EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(ProgramOrderEngine, TheLogIsAWeeklyRingOfTimedLinesCutToAHundredCharacters)
{
    engine_.WriteLog(std::string(150, 'x'));
    ASSERT_EQ(view_.lines.size(), 1u);
    EXPECT_EQ(view_.lines[0], "09:15:02: " + std::string(100, 'x'));
    const std::filesystem::path file =
        std::filesystem::path(settings_.Path()) / "ddeorder_4.log"; // a Thursday
    std::ifstream in(file);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, view_.lines[0]);

    // Written a week ago by the clock of the test.
    std::filesystem::last_write_time(
        file, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(clock_.Seconds())));
    clock_.AdvanceSeconds(7 * 86400);
    engine_.WriteLog("a week later");
    std::ifstream again(file);
    ASSERT_TRUE(std::getline(again, line));
    EXPECT_EQ(line, "09:15:02: a week later") << "last week's file was begun anew";
}

} // namespace
