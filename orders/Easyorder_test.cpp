/*
 * Drives the Easy Order ticket from a filled-in input to the order record, the prompts and the
 * request queue. The fixture holds a valid ticket, and the tests change boxes of it, load product
 * limits, or add positions and orders to the account's lists. Prompts are recorded and answered
 * from `prompts_.answers`, so a test can choose Yes or No and read the question afterwards.
 */
#include "orders/Easyorder.h"

#include "core/Rights.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Updateacc.h"
#include "orders/Orderchange.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The current account ACC1 and the stock HK1 (2 decimals, lot 100, market
// 10.00 / 10.10); the queue sends nothing anywhere.
class EasyOrder : public qm::test::OrderCheckTest {
  protected:
    void SetUp() override
    {
        OrderCheckTest::SetUp();
        AddStock("HK1", 100);
        ASSERT_EQ(InitMultiReq(), 0);
        AccLoginStatus = AccStatus::Accessed;
        WindowOptions.OrderConfirm = false;
        // A ticket that passes the checks, the starting point from which the refusal cases spoil
        // one thing at a time.
        in_.accNo = "ACC1";
        in_.prodCode = "HK1";
        in_.price = "10.00";
        in_.qty = "100";
    }
    void TearDown() override
    {
        AccLoginStatus = AccStatus::Released;
        FreeMultiReq();
        OrderCheckTest::TearDown();
    }
    TAccOrder Build(char side)
    {
        char account[16];
        TAccOrder order{};
        EXPECT_EQ(BuildEasyOrder(in_, side, account, order), 0);
        // Compares the four characters it needs and so does not rely on how the rest of the buffer
        // is filled.
        EXPECT_EQ(std::string(account, 4), "ACC1");
        return order;
    }
    // The queued requests as (type, order number, side, quantity); the queue is emptied.
    static std::vector<std::vector<int32_t>> TakeRequests()
    {
        std::vector<std::vector<int32_t>> out;
        for (int32_t i = 0; i < MRList->Count(); ++i) {
            const TOrderReqData& r = *MRList->At(i);
            out.push_back({r.RequestType, r.Order.OrderNo, r.Order.BuySell, r.Order.Qty});
        }
        // The rows are plain copies, so they stay valid once the list has been emptied.
        ClearMRList();
        return out;
    }
    void AddOrder(int32_t number, char side, int32_t qty, uint8_t status)
    {
        TAccOrder order{};
        order.OrderNo = number;
        qm::CopyCode(order.ProdCode, "HK1");
        order.BuySell = side;
        order.Qty = qty;
        order.Status = status;
        // A failed ASSERT leaves this helper, not the calling test.
        ASSERT_EQ(ClientAcc.AccOrderList->AddRecord(order), 0);
    }
    void HoldLong(int32_t qty)
    {
        TAccPos position{};
        qm::CopyCode(position.ProdCode, "HK1");
        // DayLong alone is set, so the net position is long by `qty`, and 0 makes a record with
        // nothing to close.
        position.DayLong = qty;
        ASSERT_EQ(ClientAcc.AccPosList->AddRecord(position), 0);
    }

    TEasyOrderInput in_;
};

TEST_F(EasyOrder, TheOrderCarriesItsBoxes)
{
    const TAccOrder plain = Build('B');
    EXPECT_EQ((std::vector<int32_t>{plain.Price, plain.OrderType, plain.Qty, plain.CondType,
                                    static_cast<int32_t>(plain.Flags), plain.DecInPrice, plain.ValidType}),
              (std::vector<int32_t>{1000, 0, 100, 0, 0, 2, 0}));

    // The price box still holds "10.00": with auction set it is not read, and the order carries
    // INT32_MAX instead.
    in_.auction = true;
    in_.tPlus1 = true;
    const TAccOrder auction = Build('S');
    EXPECT_EQ(auction.Price, INT32_MAX);
    EXPECT_EQ(auction.OrderType, kOrderTypeAuction);
    EXPECT_EQ(auction.Flags, kOrderFlagTPlus1);

    in_.auction = false;
    // profitEnabled stays false. Building looks at lockProfit alone, while the check needs both
    // flags. The offset "0.50" becomes 50 at 2 decimals.
    in_.lockProfit = true;
    in_.profit = "0.50";
    const TAccOrder locked = Build('B');
    EXPECT_EQ((std::vector<int32_t>{locked.CondType, locked.UpLevel, locked.UpPrice, locked.DownLevel}),
              (std::vector<int32_t>{8, 4, 50, 0}));
}

TEST_F(EasyOrder, ChecksRefuseInTheirOrder)
{
    const struct {
        const char* name;
        std::function<void(TEasyOrderInput&)> change;
        std::string message;
    } cases[] = {
        {"another account", [](TEasyOrderInput& in) { in.accNo = "ACC2"; }, "popup: Change account first!"},
        {"unknown product", [](TEasyOrderInput& in) { in.prodCode = "NONE"; }, "popup: Invalid product!"},
        {"bad price", [](TEasyOrderInput& in) { in.price = "10.0x"; }, "popup: Invalid price!"},
        {"bad profit",
         [](TEasyOrderInput& in) {
             // Both flags are set because CheckEasyOrder skips the profit text unless they are.
             in.lockProfit = in.profitEnabled = true;
             in.profit = "x";
         },
         "popup: Invalid profit!"},
        {"quantity 0", [](TEasyOrderInput& in) { in.qty = "0"; }, "popup: Invalid quantity!"},
        {"quantity over the largest", [](TEasyOrderInput& in) { in.qty = "1000000000"; },
         "popup: Invalid quantity!"},
    };
    for (const auto& c : cases) {
        TEasyOrderInput in = in_;
        c.change(in);
        prompts_.seen.clear();
        EXPECT_EQ(SendEasyOrder(EasyPrompt(), in, 'B'), TTicketSend::Refused) << c.name;
        EXPECT_EQ(prompts_.seen, std::vector<std::string>{c.message}) << c.name;
    }
    EXPECT_EQ(MRList->Count(), 0);

    // Auction orders skip the price; the largest quantity passes.
    prompts_.seen.clear();
    in_.auction = true;
    in_.priceEnabled = false;
    // "AO" is no price and passes because priceEnabled is off.
    in_.price = "AO";
    in_.qty = "999999900";
    EXPECT_EQ(SendEasyOrder(EasyPrompt(), in_, 'B'), TTicketSend::Sent);
    // This test loads no product limit, so a limit of 500 applies. No answer was queued either,
    // and the send shows that the question then counts as Yes.
    EXPECT_EQ(prompts_.seen, std::vector<std::string>{"ask: Over your quantity limit of 500! Continue?"})
        << "only the default lot limit asks";
}

TEST_F(EasyOrder, TheLotLimitAsksOnlyWithAMaximumAndCountsIn64Bits)
{
    // With zeros throughout, neither the price nor the quantity raises a question.
    ASSERT_EQ(ProdDevList->Append(MakeProdDev("HKSTK", 0, 0, 0, 0, 0)), 0);
    EXPECT_TRUE(CheckEasyOrder(EasyPrompt(), in_));
    EXPECT_TRUE(prompts_.seen.empty()) << "no maximum, no question";

    ProdDevList->Clear();
    // 100 x 30000000 lots is beyond 32 bits: a wrapped limit would ask.
    ASSERT_EQ(ProdDevList->Append(MakeProdDev("HKSTK", 0, 0, 0, 0, 30000000)), 0);
    // The limit is 3,000,000,000, which would wrap to -1,294,967,296 in 32 bits and so lie under
    // this quantity; unwrapped it is well above.
    in_.qty = "999999900";
    EXPECT_TRUE(CheckEasyOrder(EasyPrompt(), in_));
    EXPECT_TRUE(prompts_.seen.empty());

    ProdDevList->Clear();
    ASSERT_EQ(ProdDevList->Append(MakeProdDev("HKSTK", 0, 0, 0, 0, 2)), 0);
    // Two lots of 100 allow 200, so 300 brings the question, and the No makes the check fail.
    in_.qty = "300";
    prompts_.answers = {false};
    EXPECT_FALSE(CheckEasyOrder(EasyPrompt(), in_));
    ASSERT_EQ(prompts_.seen.size(), 1u);
    EXPECT_EQ(prompts_.seen[0].substr(0, 5), "ask: ");
}

TEST_F(EasyOrder, ClosingALongDeletesTheWorkingSellsThenSellsTheWhole)
{
    HoldLong(3000);
    AddOrder(11, 'S', 500, kOrderStatusWorking);
    AddOrder(12, 'S', 500, kOrderStatusPartTraded);
    AddOrder(13, 'S', 500, 2); // inactive
    // A buy is on the same side as the long: it does not work against the position and must be
    // left alone, as must the inactive order 13.
    AddOrder(14, 'B', 500, kOrderStatusWorking);
    const auto figures = EasyCloseFigures("HK1", true);
    ASSERT_TRUE(figures);
    EXPECT_EQ(figures->netSide, 'B');
    EXPECT_EQ(figures->qty, "3,000");
    EXPECT_EQ(figures->price, "10.00");

    std::vector<int32_t> deleted;
    std::vector<char> sent;
    prompts_.answers = {true};
    CloseEasyPosition(
        "HK1",
        [&deleted](const TAccOrder& order) {
            deleted.push_back(order.OrderNo);
            return 0;
        },
        [&sent](char side) { sent.push_back(side); });
    EXPECT_EQ(prompts_.seen, std::vector<std::string>{"ask: Delete existing transaction instructions,Use new "
                                                      "instructions?"});
    EXPECT_EQ(deleted, (std::vector<int32_t>{11, 12}));
    EXPECT_EQ(sent, std::vector<char>{'S'});

    prompts_.seen.clear();
    prompts_.answers = {false};
    deleted.clear();
    sent.clear();
    // The first callback just noted the numbers, so the sells are still in the list and this
    // second close asks again.
    CloseEasyPosition(
        "HK1",
        [&deleted](const TAccOrder& order) {
            deleted.push_back(order.OrderNo);
            return 0;
        },
        [&sent](char side) { sent.push_back(side); });
    EXPECT_TRUE(deleted.empty() && sent.empty()) << "No keeps everything";
}

TEST_F(EasyOrder, AClosePositionWithoutAPositionSendsNothing)
{
    std::vector<char> sent;
    const auto send = [&sent](char side) { sent.push_back(side); };
    const auto none = [](const TAccOrder&) { return 0; };
    CloseEasyPosition("HK1", none, send);
    EXPECT_TRUE(prompts_.seen.empty()) << "no record: silent";
    // A record with a net of 0 differs from no record: now the message appears.
    HoldLong(0);
    CloseEasyPosition("HK1", none, send);
    EXPECT_EQ(prompts_.seen, std::vector<std::string>{"popup: No position to close!"});
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(EasyCloseFigures("HK1", false)->qty, "0");
}

TEST_F(EasyOrder, TheXButtonsTakeWorkingOrdersOnly)
{
    AddOrder(21, 'B', 100, kOrderStatusWorking);
    AddOrder(22, 'B', 100, 2);
    AddOrder(23, 'S', 100, kOrderStatusPartTraded);
    EXPECT_EQ(DeleteProductOrders(EasyPrompt(), "HK1", 'B', true), 1);
    // 'A' takes both sides. Order 21 is queued a second time because the first call only queued
    // its delete and left it working in the list. Order 22, with status 2, is passed over by both
    // calls.
    EXPECT_EQ(DeleteProductOrders(EasyPrompt(), "HK1", 'A', true), 2);
    const auto requests = TakeRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0][1], 21);
    EXPECT_EQ(requests[1][1], 21);
    EXPECT_EQ(requests[2][1], 23);
}

} // namespace
