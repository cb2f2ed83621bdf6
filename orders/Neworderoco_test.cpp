// The Advance Order ticket's OCO and close-position pages: the profit, loss
// and limit of a position by mode and side with the money they stand for,
// the value labels, the checks in their order and the closing orders'
// fields.
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "orders/Neworderclose.h"
#include "orders/Neworderoco.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using OcoSeen = std::vector<std::string>;

// Stands in for the source of positions and gives the same figures for whatever product code it is
// asked. Until Hold is called there is no position and no average price.
class OcoPositions : public TTicketPositionHost {
  public:
    void Figures(const char*, int32_t* netQty, double* avgPrice) override
    {
        *netQty = net;
        *avgPrice = avg;
    }
    int32_t net = 0;
    double avg = kNoAveragePrice;
};

// The future FUT0 (no decimals) quoted 21000 / 21010 and the stock HK1 (2
// decimals, contract size 1) quoted 10.00 / 10.10.
class ClosingPages : public qm::test::OrderCheckTest {
  public:
    void SetUp() override
    {
        // The base fixture comes up first, because the products, the position host and the login
        // state below are laid over it. TearDown undoes them in reverse and leaves the base for
        // last.
        OrderCheckTest::SetUp();
        TProduct future = qm::test::MakeProduct("FUT0", 0, 1);
        future.ProductType = 1;
        future.ContractSize = 50;
        future.BidPrice[0] = 21000;
        future.AskPrice[0] = 21010;
        future.BidQty[0] = future.AskQty[0] = 3;
        future.TradePrice[0] = 21005;
        Add(future);
        AddStock("HK1", 100);
        // The token keeps the fake host installed until it is released. positions_ is declared
        // before it, so the host outlives the token even when TearDown does not run to its end.
        positionToken_ = TicketPositionHost.Install(positions_);
        ASSERT_EQ(InitMultiReq(), 0);
        WindowOptions.OrderConfirm = false;
        AccLoginStatus = AccStatus::Accessed;
        // The default input is a buy that closes a short future: the profit at 21000 lies below
        // the stop at 21300, and the tolerance of 20 puts the limit at 21320.
        oco_.accNo = "ACC1";
        oco_.curProdCode = "FUT0";
        oco_.profit = "21000";
        oco_.loss = "21300";
        oco_.tolerance = "20";
        oco_.sideIndex = 0;
        oco_.qty = "1";
    }
    void TearDown() override
    {
        // The login status is global, so it is put back for the tests that run afterwards.
        AccLoginStatus = AccStatus::Released;
        FreeMultiReq();
        positionToken_.Release();
        OrderCheckTest::TearDown();
    }
    void Hold(int32_t net, double avg)
    {
        positions_.net = net;
        positions_.avg = avg;
    }
    // The OCO page on the stock as the window fills it: the closing side chosen.
    void OcoOnStock(const char* profit, const char* loss, const char* tolerance, const char* qty)
    {
        oco_.curProdCode = "HK1";
        oco_.profit = profit;
        oco_.loss = loss;
        oco_.tolerance = tolerance;
        oco_.qty = qty;
        // The side is read from the label, which takes it from the held position, so Hold has to
        // be called first. A side other than 'B' selects index 1, even when there is no position.
        oco_.sideIndex = OcoLabel(oco_).side == 'B' ? 0 : 1;
    }
    static TMarketPrompts Prompts()
    {
        // With refusalAsPopup false, refusals through the box are recorded as "error:" and those
        // through the popup as "popup:", which lets a case tell which of the two was used.
        return {.box = {.caption = "Advance Order - FUT0", .refusalAsPopup = false}, .popup = TicketPrompt()};
    }

    OcoPositions positions_;
    qm::SeamToken positionToken_;
    TOcoOrderInput oco_;
};

TEST_F(ClosingPages, OcoValuesByModeAndSide)
{
    // All the working cases use an average of 9.00 or 100.00 with 2 decimals, so prices count in
    // hundredths: 9.00 is 900.
    const TProduct stock = *FindProduct(qm::test::Key("HK1"));
    TProduct noSize = stock;
    // A contract size of 0 makes the money per price unit 0, which has to end in kStopNoValue
    // before value mode divides by it.
    noSize.ContractSize = 0;
    // The three long cases describe the same exits in different units. 2000 at 900 is worth 20 per
    // hundredth, so the profit of 50 is 1000, the loss of 20 is -400, and the tolerance of 10
    // takes another 200 for -600. The short cases turn the directions round, and an empty
    // tolerance leaves the limit on the stop.
    const struct {
        const char* name;
        // A reference, so stock and noSize have to stay alive as long as the table.
        const TProduct& product;
        TTicketPosition position;
        int32_t mode;
        const char* profit;
        const char* loss;
        const char* tolerance;
        int result;
        TOcoValues values;
    } cases[] = {
        {"long, ticks",
         stock,
         {2000, 9.0},
         kStopModeTicks,
         "0.50",
         "0.20",
         "0.10",
         kStopValuesDone,
         {'S', 950, 880, 870, 1000, -400, -600}},
        {"long, price",
         stock,
         {2000, 9.0},
         kStopModePrice,
         "9.50",
         "8.80",
         "0.10",
         kStopValuesDone,
         {'S', 950, 880, 870, 1000, -400, -600}},
        {"long, value",
         stock,
         {2000, 9.0},
         kStopModeValue,
         "1000",
         "400",
         "0.10",
         kStopValuesDone,
         {'S', 950, 880, 870, 1000, -400, -600}},
        {"short, ticks",
         stock,
         {-300, 9.0},
         kStopModeTicks,
         "0.50",
         "0.20",
         "",
         kStopValuesDone,
         {'B', 850, 920, 920, 150, -60, -60}},
        {"short, price",
         stock,
         {-300, 9.0},
         kStopModePrice,
         "8.50",
         "9.20",
         "0.10",
         kStopValuesDone,
         {'B', 850, 920, 930, 150, -60, -90}},
        {"money beyond 32 bits",
         stock,
         {100000000, 100.0},
         kStopModePrice,
         "150.00",
         "50.00",
         "",
         kStopValuesDone,
         {'S', 15000, 5000, 5000, 5000000000, -5000000000, -5000000000}},
        {"no position", stock, {0, 9.0}, kStopModePrice, "9.50", "8.80", "", kStopNoPosition, {}},
        {"no average", stock, {2000, kNoAveragePrice}, kStopModePrice, "9.50", "8.80", "", kStopNoValue, {}},
        {"loss no price", stock, {2000, 9.0}, kStopModePrice, "9.50", "x", "", kStopNoValue, {}},
        {"value without a contract size",
         noSize,
         {2000, 9.0},
         kStopModeValue,
         "1000",
         "400",
         "",
         kStopNoValue,
         {}},
    };
    for (const auto& c : cases) {
        TOcoValues v;
        ASSERT_EQ(ComputeOcoValues(c.product, c.position, c.mode, c.profit, c.loss, c.tolerance, &v),
                  c.result)
            << c.name;
        // A failing call does not write the values, so there is nothing to compare and the table
        // leaves them empty.
        if (c.result != kStopValuesDone)
            continue;
        // Gathering the fields in one vector shows all of them together when one differs; the
        // 64-bit elements are needed for the money of 5000000000.
        EXPECT_EQ((std::vector<int64_t>{v.side, v.profit, v.loss, v.limit, v.moneyAtProfit, v.moneyAtLoss,
                                        v.moneyAtLimit}),
                  (std::vector<int64_t>{c.values.side, c.values.profit, c.values.loss, c.values.limit,
                                        c.values.moneyAtProfit, c.values.moneyAtLoss, c.values.moneyAtLimit}))
            << c.name;
    }
}

TEST_F(ClosingPages, OcoLabelAndModeTips)
{
    // The future's label takes its side from index 0 and its limit from 21300 + 20. No money is
    // shown, because the typed prices are not measured against a position.
    TOcoLabel label = OcoLabel(oco_);
    EXPECT_EQ(label.text, "Stop Profit: 21000\nStop Loss: 21300\nMost Loss: 21320")
        << "a future: prices alone";
    EXPECT_EQ(label.side, 'B');
    oco_.sideIndex = -1;
    EXPECT_EQ(OcoLabel(oco_).side, 0);

    // 300 short at 9.00 is worth 3 per hundredth: 50 down gives 150, 20 up gives -60, and the
    // tolerance of 10 adds 30 more for -90.
    Hold(-300, 9.0);
    OcoOnStock("8.50", "9.20", "0.10", "");
    label = OcoLabel(oco_);
    EXPECT_EQ(label.text, "Stop Profit: 8.50($150)\nStop Loss: 9.20($-60)\nMost Loss: 9.30($-90)");
    EXPECT_EQ(label.side, 'B') << "a short position closes with a buy";
    EXPECT_EQ(label.positionQty, 300);
    // ComputeOcoValues stops at the unreadable loss before it sets a side, so the 'B' expected
    // here has to come from the label's common start.
    oco_.loss = "x";
    EXPECT_EQ(OcoLabel(oco_).text, "") << "no value: an empty label";
    EXPECT_EQ(OcoLabel(oco_).side, 'B');
    // An average of 0 is not kNoAveragePrice; the message comes from the position of 0, which is
    // tested first.
    Hold(0, 0);
    EXPECT_EQ(OcoLabel(oco_).text, "No position to close!");

    // The -1 stands for a group with no item chosen and gives an empty tip.
    const std::pair<int32_t, const char*> tips[] = {
        {kStopModeTicks, "(Ticks)"}, {kStopModePrice, "(Price)"}, {kStopModeValue, "($Value)"}, {-1, ""}};
    for (const auto& [mode, tip] : tips)
        EXPECT_EQ(ModeTip(mode), tip) << mode;
}

TEST_F(ClosingPages, OcoChecksRefuseInTheirOrder)
{
    // The short position matters to the stock cases only; the future takes its side and prices
    // from the input.
    Hold(-300, 9.0);
    // Each case spoils one thing in an otherwise accepted input, so the single message seen names
    // the check that refused. The stock cases with 300 and 301 lie on both sides of the position's
    // size.
    const struct {
        const char* name;
        void (*edit)(ClosingPages&);
        const char* seen; // nullptr: accepted
    } cases[] = {
        {"a futures OCO", [](ClosingPages&) {}, nullptr},
        {"unknown product", [](ClosingPages& t) { t.oco_.curProdCode = "NOPE"; }, "error: Invalid product!"},
        {"profit no price", [](ClosingPages& t) { t.oco_.profit = "x"; }, "popup: Invalid trigger level!"},
        {"loss no price", [](ClosingPages& t) { t.oco_.loss = "x"; }, "popup: Invalid loss!"},
        {"no side", [](ClosingPages& t) { t.oco_.sideIndex = -1; }, "popup: Select Buy or Sell first!"},
        {"quantity 0", [](ClosingPages& t) { t.oco_.qty = "0"; }, "popup: Invalid quantity!"},
        {"quantity 1000000000", [](ClosingPages& t) { t.oco_.qty = "1000000000"; },
         "popup: Invalid quantity!"},
        {"empty tolerance", [](ClosingPages& t) { t.oco_.tolerance = ""; }, "popup: Invalid OCO tolerance!"},
        {"negative tolerance", [](ClosingPages& t) { t.oco_.tolerance = "-1"; },
         "popup: Invalid OCO tolerance!"},
        {"the whole short position", [](ClosingPages& t) { t.OcoOnStock("8.50", "9.20", "0.10", "300"); },
         nullptr},
        {"more than the position", [](ClosingPages& t) { t.OcoOnStock("8.50", "9.20", "0.10", "301"); },
         "popup: Invalid quantity!"},
        {"no position",
         [](ClosingPages& t) {
             // The side is chosen while the short position is still held and the position is
             // dropped afterwards, so the refusal is due to the missing position and not to a
             // missing side.
             t.OcoOnStock("8.50", "9.20", "0.10", "100");
             t.Hold(0, 0);
         },
         "popup: No position to close!"},
    };
    for (const auto& c : cases) {
        // The edits work on the fixture's own input and position, so both are put back at the end
        // of each round; otherwise one case would spoil the next.
        const TOcoOrderInput kept = oco_;
        c.edit(*this);
        prompts_.seen.clear();
        EXPECT_EQ(CheckOcoOrder(Prompts(), oco_), c.seen == nullptr) << c.name;
        // An accepted case must also leave no prompt behind, which the empty list checks.
        EXPECT_EQ(prompts_.seen, c.seen ? OcoSeen{c.seen} : OcoSeen{}) << c.name;
        oco_ = kept;
        Hold(-300, 9.0);
    }
}

TEST_F(ClosingPages, OcoOrdersCarryTheStopOnTheirSide)
{
    char account[16];
    TAccOrder order{};
    // The builder is called directly, with no check before it. Side index 0 is a buy, so the stop
    // and its limit land in the upper pair and the lower pair stays 0.
    ASSERT_EQ(BuildOcoOrder(oco_, account, order), 0);
    EXPECT_EQ((std::vector<int32_t>{order.BuySell, order.Price, order.CondType, order.UpLevel, order.UpPrice,
                                    order.DownLevel, order.DownPrice}),
              (std::vector<int32_t>{'B', 21000, 4, 21300, 21320, 0, 0}));

    // The position is set before OcoOnStock, which needs it to choose the side. Setting the mode
    // afterwards does no harm, because the side does not depend on it.
    Hold(2000, 9.0);
    OcoOnStock("0.50", "0.20", "0.10", "2000");
    oco_.mode = kStopModeTicks;
    ASSERT_EQ(SendOcoOrder(Prompts(), oco_), TTicketSend::Sent) << testing::PrintToString(prompts_.seen);
    // The count is asserted first, since the next line reads the first entry of the list.
    ASSERT_EQ(GetMRListCount(), 1);
    order = MRList->At(0)->Order;
    // In ticks mode the texts are distances from 900: 900 + 50 = 950 for the profit, 900 - 20 =
    // 880 for the stop and 870 for its limit, now in the lower pair because the order sells.
    EXPECT_EQ((std::vector<int32_t>{order.BuySell, order.Price, order.Qty, order.CondType, order.UpLevel,
                                    order.UpPrice, order.DownLevel, order.DownPrice}),
              (std::vector<int32_t>{'S', 950, 2000, 4, 0, 0, 880, 870}));
}

// Without an account or a tab product the label says why; for a product the
// store does not know it keeps what it shows.
TEST_F(ClosingPages, ClosePositionLabelWithoutAProduct)
{
    const struct {
        const char* name;
        bool loggedIn;
        const char* code;
        std::string text;
        bool keep;
    } cases[] = {
        {"no account", false, "FUT0", GetLangText(txt::AccountInfoNotLoggedIn), false},
        {"no tab product", true, "", GetLangText(txt::InvalidProduct), false},
        {"a product not in the store", true, "NONE", "", true},
    };
    // A position is held throughout, so a side of 0 shows that the label ended before it looked at
    // the position.
    Hold(3, 21000);
    for (const auto& c : cases) {
        // Clearing the account number alone is enough to count as not logged in. It is restored at
        // the end of each round for the cases that follow.
        if (!c.loggedIn)
            std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
        TClosePosInput in;
        in.accNo = "ACC1";
        in.typedCode = in.curProdCode = c.code;
        in.price = "21050";
        const TClosePosLabel label = ClosePosLabel(in);
        EXPECT_EQ(label.text, c.text) << c.name;
        EXPECT_EQ(label.keep, c.keep) << c.name;
        EXPECT_EQ(label.side, 0) << c.name;
        qm::CopyCode(ClientAcc.AccNo, "ACC1");
    }
}

TEST_F(ClosingPages, ClosePositionLabelChecksAndOrder)
{
    TClosePosInput in;
    in.accNo = "ACC1";
    in.typedCode = in.curProdCode = "FUT0";
    in.price = "21050";
    in.qty = "3";
    Hold(3, 21000);
    TClosePosLabel label = ClosePosLabel(in);
    EXPECT_EQ(label.text, "Sell To Close: 21050");
    EXPECT_EQ(label.side, 'S');

    // A short position closes with a buy, so the trail is added to the price: 20950 + 10 = 20960
    // is the highest it may close at.
    Hold(-2, 21000);
    in.price = "20950";
    in.trailChecked = in.trailEnabled = true;
    in.trail = "10";
    EXPECT_EQ(ClosePosLabel(in).text, "Buy To Close: 20950\nHighest To Close: 20960");
    in.price = "";
    EXPECT_EQ(ClosePosLabel(in).text, "");

    // The trail set above stays on for all these checks. Quantities 2 and 3 lie on both sides of
    // the position's size of 2.
    const struct {
        const char* name;
        int32_t net;
        const char* price;
        const char* qty;
        const char* seen;
    } checks[] = {
        {"the whole short position", -2, "20950", "2", nullptr},
        {"more than the position", -2, "20950", "3", "popup: Invalid quantity!"},
        {"no position", 0, "20950", "1", "popup: No position to close!"},
        {"no price", -2, "", "1", "popup: Invalid price!"},
    };
    for (const auto& c : checks) {
        Hold(c.net, 21000);
        in.price = c.price;
        in.qty = c.qty;
        prompts_.seen.clear();
        EXPECT_EQ(CheckClosePosOrder(TicketPrompt(), in), c.seen == nullptr) << c.name;
        EXPECT_EQ(prompts_.seen, c.seen ? OcoSeen{c.seen} : OcoSeen{}) << c.name;
    }
    Hold(0, 0);
    EXPECT_EQ(ClosePosLabel(in).text, "No position to close!");

    Hold(-2, 21000);
    in.price = "20950";
    in.qty = "2";
    in.validIndex = 3;
    // This is the first order the test sends, so it is entry 0 of the list. The valid index of 3
    // has to come out as ValidType 3.
    ASSERT_EQ(SendClosePosOrder(TicketPrompt(), in), TTicketSend::Sent)
        << testing::PrintToString(prompts_.seen);
    const TAccOrder& order = MRList->At(0)->Order;
    EXPECT_EQ((std::vector<int32_t>{order.BuySell, order.Price, order.Qty, order.ValidType, order.CondType,
                                    order.UpLevel, order.DownLevel}),
              (std::vector<int32_t>{'B', 20950, 2, 3, 0, 0, 10}))
        << "a buy carries its trail in the second level";
}

} // namespace
