// The Advance Order ticket's market page: hit and join prices from the
// depth, the tick edit's reading, and the checks, order and send of a hit
// or join order.
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "orders/Newordermarket.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using MarketSeen = std::vector<std::string>;

// A future of 1 decimal and tick 0.5 quoted 100.0 / 100.5, and the book
// variants the price table needs.
class MarketPage : public qm::test::OrderCheckTest {
  protected:
    // Leaves an input that passes the checks for a hit buy as it stands, so a case needs to change
    // just the field it is about.
    void SetUp() override
    {
        OrderCheckTest::SetUp();
        Add(Book("FUT", 1000, 1005));
        in_.accNo = "ACC1";
        in_.curProdCode = "FUT";
        in_.qty = "2";
    }
    // Prices are scaled integers: 1000 at one decimal is 100.0, and a tick of 5 is 0.5. A zero
    // price also gets a zero quantity, which is what makes BookPrice report that side as empty.
    static TProduct Book(const char* code, int32_t bid, int32_t ask, uint8_t decimals = 1, int32_t tick = 5)
    {
        TProduct p = qm::test::MakeProduct(code, decimals, tick);
        p.ProductType = 1;
        p.ContractSize = 50;
        p.BidPrice[0] = bid;
        p.AskPrice[0] = ask;
        p.BidQty[0] = bid != 0 ? 3 : 0;
        p.AskQty[0] = ask != 0 ? 4 : 0;
        return p;
    }
    // Refusals on the box are recorded with the error prefix and those on the ticket's prompt with
    // the popup prefix, so the expected texts below also prove which channel was used.
    static TMarketPrompts Prompts()
    {
        return {.box = {.caption = "Advance Order - FUT", .refusalAsPopup = false}, .popup = TicketPrompt()};
    }
    TMarketOrderInput in_;
};

TEST_F(MarketPage, HitAndJoinPricesMoveTickByTickFromTheBook)
{
    // Both level 1 values are no-value marks, so pricing has to start from 980 and 1020 on level
    // 2.
    TProduct marked = Book("MARK", INT32_MAX, INT32_MIN);
    marked.BidPrice[1] = 980;
    marked.BidQty[1] = 1;
    marked.AskPrice[1] = 1020;
    marked.AskQty[1] = 1;
    // Below 1000 the tick is 1 and from there 2, so two steps up from the ask 999 give 1000 and
    // then 1002. Using the first tick twice would end at 1001.
    TProduct banded = Book("BAND", 990, 999, 2, 2);
    banded.LowerBandPrice = 1000;
    banded.LowerBandTick = 1;
    const TProduct floor = Book("PENNY", 1, 2, 2, 1);
    // The same book under a spread type: three steps of 1 down from 1 reach -2, where floor stays
    // at 1.
    TProduct spread = floor;
    spread.ProductType = 3;
    const TProduct empty = Book("EMPTY", 0, 0);
    const TProduct future = *FindProduct(qm::test::Key("FUT"));
    // The rows hold references, so the products above must outlive the table.
    const struct {
        const char* name;
        const TProduct& product;
        char side;
        int32_t kind;
        int32_t ticks;
        int32_t price; // -1: none
    } cases[] = {
        {"hit buy 2 over the ask", future, 'B', kMarketHit, 2, 1015},
        {"hit sell 2 under the bid", future, 'S', kMarketHit, 2, 990},
        {"join buy 1 under the bid", future, 'B', kMarketJoin, 1, 995},
        {"join sell 1 over the ask", future, 'S', kMarketJoin, 1, 1010},
        {"hit buy -1 inside the ask", future, 'B', kMarketHit, -1, 1000},
        {"hit sell -1 inside the bid", future, 'S', kMarketHit, -1, 1005},
        {"level-1 marks fall back to level 2 (bid)", marked, 'B', kMarketJoin, 0, 980},
        {"level-1 marks fall back to level 2 (ask)", marked, 'B', kMarketHit, 0, 1020},
        {"each step takes the tick at the price reached", banded, 'B', kMarketHit, 2, 1002},
        {"a price never steps to 0", floor, 'B', kMarketJoin, 3, 1},
        {"a spread's price may go below 0", spread, 'B', kMarketJoin, 3, -2},
        {"an empty book has no price", empty, 'B', kMarketHit, 0, -1},
        {"an unknown kind has no price", future, 'B', 2, 0, -1},
    };
    for (const auto& c : cases) {
        int32_t price = -1;
        const int result = MarketOrderPrice(c.product, c.side, c.kind, c.ticks, &price);
        // A failed call is mapped to -1, so a row expecting a real price of -1 could not be told
        // from one without a price.
        EXPECT_EQ(result == 0 ? price : -1, c.price) << c.name;
    }
    int32_t best = 0;
    EXPECT_EQ(GetBestPrice(future, 'B', &best, 1), 0);
    EXPECT_EQ(best, 1005) << "a buy's opposite side is the ask";
    EXPECT_EQ(GetBestPrice(empty, 'S', &best, 0), -1);
}

TEST_F(MarketPage, TickTextsAreClampedOrPutBack)
{
    // The limit is a global setting, so it is fixed here before the rows rely on it: 150 is read
    // as 100 and the text rewritten to match.
    OrderRequest.ManOrMinValRange = 100;
    const struct {
        const char* typed;
        bool read;
        int32_t ticks;
        const char* shown;
    } cases[] = {
        {"3", true, 3, "3"},          {"-2", true, -2, "-2"}, {"150", true, 100, "100"},
        {"-150", true, -100, "-100"}, {"abc", false, 0, "2"}, {"1.5", false, 0, "2"},
        {"", false, 0, ""},
    };
    for (const auto& c : cases) {
        std::string text = c.typed;
        int32_t ticks = 0;
        // The remembered text is 2 in every row. A rejected text leaves ticks at its initial 0.
        EXPECT_EQ(ReadTickText(text, "2", &ticks), c.read) << c.typed;
        EXPECT_EQ(ticks, c.ticks) << c.typed;
        EXPECT_EQ(text, c.shown) << c.typed;
    }
}

TEST_F(MarketPage, ChecksRefuseInTheirOrderOnTheirChannels)
{
    // This product is in the store but has no depth, so its case gets past the lookup and fails at
    // the price.
    Add(Book("EMPTY", 0, 0));
    const struct {
        const char* name;
        void (*edit)(TMarketOrderInput&);
        const char* seen; // nullptr: accepted
    } cases[] = {
        {"valid", [](TMarketOrderInput&) {}, nullptr},
        {"another account", [](TMarketOrderInput& in) { in.accNo = "ACC2"; }, "popup: Change account first!"},
        {"unknown product", [](TMarketOrderInput& in) { in.curProdCode = "NOPE"; },
         "error: Invalid product!"},
        {"no depth", [](TMarketOrderInput& in) { in.curProdCode = "EMPTY"; }, "error: Invalid price!"},
        {"tick text no number", [](TMarketOrderInput& in) { in.ticksValid = false; },
         "error: Invalid price!"},
        {"quantity too large", [](TMarketOrderInput& in) { in.qty = "1000000000"; },
         "error: Invalid quantity!"},
        {"validity 3 passes", [](TMarketOrderInput& in) { in.validIndex = 3; }, nullptr},
        {"validity 4", [](TMarketOrderInput& in) { in.validIndex = 4; }, "popup: Invalid validity!"},
        {"validity disabled",
         [](TMarketOrderInput& in) {
             // The row before is refused for this same index; with the validity disabled it is not
             // looked at.
             in.validIndex = 4;
             in.validEnabled = false;
         },
         nullptr},
    };
    for (const auto& c : cases) {
        TMarketOrderInput in = in_;
        c.edit(in);
        prompts_.seen.clear();
        EXPECT_EQ(CheckMarketOrder(Prompts(), in, 'B', kMarketHit), c.seen == nullptr) << c.name;
        EXPECT_EQ(prompts_.seen, c.seen ? MarketSeen{c.seen} : MarketSeen{}) << c.name;
    }
    // Comes last because the cases above need a logged-in account. The rest of the input is still
    // valid, so the message comes from the first check.
    std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
    prompts_.seen.clear();
    EXPECT_FALSE(CheckMarketOrder(Prompts(), in_, 'B', kMarketHit));
    EXPECT_EQ(prompts_.seen, MarketSeen{"error: Account not logged in!"});
}

TEST_F(MarketPage, TheOrderCarriesTheComputedPriceAndNothingElse)
{
    in_.ticks = 2;
    in_.validIndex = 1;
    in_.tPlus1 = true;
    char account[16];
    TAccOrder order{};
    ASSERT_EQ(BuildMarketOrder(in_, 'S', kMarketJoin, account, order), 0);
    EXPECT_EQ(std::string(account, 4), "ACC1");
    EXPECT_EQ(order.BuySell, 'S');
    EXPECT_EQ(order.Price, 1015) << "join sell: the ask plus two ticks";
    EXPECT_EQ(order.Qty, 2);
    EXPECT_EQ(order.ValidType, 1);
    EXPECT_EQ(order.DecInPrice, 1);
    // Compared for equality, so a flag other than T+1 would fail here too.
    EXPECT_EQ(order.Flags, kOrderFlagTPlus1);
    EXPECT_EQ(order.OrderType, 0);
    EXPECT_EQ(order.CondType, 0);
    EXPECT_EQ(order.StopPrice, 0);
    EXPECT_EQ(order.Ref[0], 0);

    ASSERT_EQ(InitMultiReq(), 0);
    // The confirmation is off and the account accessed before the send, which is expected to reach
    // the queue.
    WindowOptions.OrderConfirm = false;
    AccLoginStatus = AccStatus::Accessed;
    EXPECT_EQ(SendMarketOrder(Prompts(), in_, 'B', kMarketHit), TTicketSend::Sent);
    // A hit buy also starts at the ask 1005 and moves up, so two ticks give 1015 again, with
    // quantity 2.
    EXPECT_EQ(qm::test::TakeQueue(), (std::vector<qm::test::Queued>{{kReqAddOrder, 0, 2, 1015, 0}}));
    in_.qty = "0";
    // The zero quantity fails the check before an order is built, hence the empty queue.
    EXPECT_EQ(SendMarketOrder(Prompts(), in_, 'B', kMarketHit), TTicketSend::Refused);
    EXPECT_TRUE(qm::test::TakeQueue().empty());
    // Login status and the multi-request setup outlive the fixture's own members, so both are put
    // back by hand.
    AccLoginStatus = AccStatus::Released;
    FreeMultiReq();
}

} // namespace
