// Odd-lot trade input: the grid's cells, the selected order's text, the
// add-trade order against it, and the query and trade steps.
#include "orders/Oddlot.h"

#include "links/Clientacc.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qm::oddlot;

// The price is scaled by the decimals: 1234 with 2 decimals is 12.34. The three-digit broker
// number shows the zero padding in the trade's Ref2.
constexpr TOddLotOrder kBid{900001, 123, 1234, 300, 'B', 2, {}};
constexpr TOddLotOrder kAsk{900002, 4567, 1236, 12000, 'S', 2, {}};

TEST(OddLot, CellsShowEachSideInItsOwnColumns)
{
    EXPECT_EQ(Cells(kBid), (Row{"300", "12.34", "", "", "900001", "123"}));
    // The grid shortens 12000 to 12K, while OrderText writes the quantity out in full.
    EXPECT_EQ(Cells(kAsk), (Row{"", "", "12.36", "12K", "900002", "4567"}));
    EXPECT_EQ(Headers(), (Row{"B.Qty", "Bid", "Ask", "A.Qty", "Order No.", "Broker No."}));
}

TEST(OddLot, TheTradeGoesAgainstTheListedOrderWithItsBrokerAsCounterParty)
{
    EXPECT_EQ(OrderText(kBid), "Market Bid 12.34 x 300");
    EXPECT_EQ(OrderText(kAsk), "Market Sell 12.36 x 12000");
    const TAccOrder trade = TradeOrder(kBid, "0005.HK");
    // The trade carries the side of the listed order unchanged.
    EXPECT_EQ(trade.BuySell, 'B');
    EXPECT_EQ(trade.ExtOrderNo, 900001);
    EXPECT_EQ(trade.Price, 1234);
    EXPECT_EQ(trade.Qty, 300);
    EXPECT_EQ(trade.DecInPrice, 2);
    EXPECT_EQ(trade.OrderType, kOrderTypeOddLot);
    // The length of 16 is given because the expected text holds zero bytes, at which a plain
    // literal would end.
    EXPECT_EQ(std::string(trade.Ref2, sizeof trade.Ref2), std::string("        0123\0\0\0\0", 16));
    EXPECT_EQ(qm::CodeText(trade.ProdCode), "0005.HK");
    // A broker number of more than four digits keeps its first four.
    const TAccOrder wide = TradeOrder({1, 123456, 1, 1, 'S', 0, {}}, "X");
    EXPECT_EQ(std::string(wide.Ref2, sizeof wide.Ref2), std::string("        1234\0\0\0\0", 16));
}

// The fixture is the trade link the queries and trades go out on.
class OddLotBook : public qm::test::OrderCheckTest, public Sender {
  protected:
    void SetUp() override
    {
        OrderCheckTest::SetUp();
        AddStock("0005.HK", 400);
        // From here Book's queries and trades arrive at the overrides below, which record them and
        // answer 0, meaning sent.
        sender_ = LinkSender.Install(*this);
    }
    void TearDown() override
    {
        // The link is released before the base fixture is torn down, so the seam no longer leads
        // to this object by then.
        sender_.Release();
        OrderCheckTest::TearDown();
    }
    int32_t Query(const char* product) override
    {
        queries_.emplace_back(product);
        return 0;
    }
    int32_t Trade(const TAccOrder& order) override
    {
        trades_.push_back(order);
        return 0;
    }

    const TCheckPrompt prompt_{"Odd Lot Market", false};
    Book book_;
    std::vector<std::string> queries_;
    std::vector<TAccOrder> trades_;
    qm::SeamToken sender_;
};

// Book stores each order as soon as it is added; only the status, going from Waiting through
// Loading to Completed, tells that the list is whole.
TEST_F(OddLotBook, AQueryShowsTheListOnlyOnceItIsComplete)
{
    book_.ShowProduct("0005.HK");
    // An empty code is turned down before anything goes out, so the link sees no query.
    EXPECT_FALSE(book_.Query(""));
    EXPECT_TRUE(queries_.empty());

    ASSERT_TRUE(book_.Query("0005.HK"));
    EXPECT_EQ(queries_, std::vector<std::string>{"0005.HK"});
    EXPECT_EQ(book_.Status(), "Waiting ...");
    book_.OnQueryReply(0, "OK");
    EXPECT_EQ(book_.Status(), "Loading ...");
    book_.AddOrder(kBid);
    book_.AddOrder(kAsk);
    book_.OnListComplete();
    EXPECT_EQ(book_.Status(), "Completed!");
    EXPECT_EQ(book_.OrderAtRow(0), nullptr) << "the header row";
    ASSERT_NE(book_.OrderAtRow(2), nullptr);
    EXPECT_EQ(book_.OrderAtRow(2)->OrderNo, 900002);
    EXPECT_EQ(book_.OrderAtRow(3), nullptr);

    // The next query forgets the last answer.
    ASSERT_TRUE(book_.Query("0005.HK"));
    EXPECT_TRUE(book_.Orders().empty());
    // A code other than 0 puts both the number and the server's text in the status; with 0 the
    // text is not shown.
    book_.OnQueryReply(-7, "No such product");
    EXPECT_EQ(book_.Status(), "Failed -7:No such product!");
}

TEST_F(OddLotBook, ATradeNeedsAnAccountAProductAndASelection)
{
    // No query is needed first: Trade works from the list and the product text it is given, not
    // from the product Book last asked for.
    book_.AddOrder(kBid);
    struct Case {
        const char* account;
        const char* product;
        int row;
        const char* refusal; // null: sent
    };
    // Each refused row has one thing wrong. With a single order listed, row 0 is the header and
    // row 2 is just past the end, so only row 1 can be traded; 0006.HK was never added to the
    // store.
    const Case cases[] = {
        {"", "0005.HK", 1, "Account not logged in!"},
        {"ACC1", "0006.HK", 1, "Invalid product Id!"},
        {"ACC1", "0005.HK", 0, "Order not selected!"},
        {"ACC1", "0005.HK", 2, "Order not selected!"},
        {"ACC1", "0005.HK", 1, nullptr},
    };
    for (const Case& c : cases) {
        // The account is set anew for each row, since the first one logs it out.
        qm::CopyCode(ClientAcc.AccNo, c.account);
        prompts_.seen.clear();
        trades_.clear();
        EXPECT_EQ(book_.Trade(prompt_, c.product, c.row), c.refusal == nullptr) << c.product << c.row;
        if (c.refusal) {
            EXPECT_EQ(prompts_.seen, std::vector<std::string>{std::string("error: ") + c.refusal});
            EXPECT_TRUE(trades_.empty());
        } else {
            // An ASSERT, because the next line reads the first element and must not run on an
            // empty list.
            ASSERT_EQ(trades_.size(), 1u);
            EXPECT_EQ(trades_[0].ExtOrderNo, 900001);
        }
    }
}

} // namespace
