/*
 * Drives the web order list through JSON batches: LoadWebOrderJson fills it, and the tests read
 * back records, cell texts, rejected texts and the request list. The fixture puts its own host in
 * the WebOrderHost seam, so rejected elements land in a vector and loaded orders carry a known
 * user. The order list, the request list and the login status belong to the process and not to one
 * test, so TearDown empties or resets them for the next.
 */
#include "shell/Weborder.h"

#include "core/Kvttimer.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Logs USER1 in and keeps the texts of the rejected elements.
class WebOrderTerminal : public TWebOrderHost {
  public:
    // Drops the caption, so the tests compare texts alone, in the order they were shown.
    void ShowError(const std::string& text, const std::string&) override { rejected.push_back(text); }
    std::string LoggedInUserId() override { return "USER1"; }
    std::vector<std::string> rejected;
};

// Extends the order check fixture with one stock, HK1, known from the start; a test gets a waiting
// record by naming another product.
class WebOrders : public qm::test::OrderCheckTest {
  protected:
    qm::SeamToken webOrderToken_;
    void SetUp() override
    {
        OrderCheckTest::SetUp();
        AddStock("HK1", 100);
        webOrderToken_ = WebOrderHost.Install(terminal_);
        // Sent orders are counted in the multi-request list, so it must exist before a test body
        // runs.
        ASSERT_EQ(InitMultiReq(), 0);
    }
    void TearDown() override
    {
        // Goes before the base TearDown, because clearing the records also releases their price
        // subscriptions.
        ClearWebOrders();
        WebOrderList().ClearAllFlags();
        // Members are destroyed in reverse order, so terminal_ would go before the token.
        // Releasing here takes the host out of the seam while it still exists.
        webOrderToken_.Release();
        // The sending tests set this global to Accessed; it must not carry over.
        AccLoginStatus = AccStatus::Released;
        FreeMultiReq();
        OrderCheckTest::TearDown();
    }
    static std::string Batch(const std::string& elements) { return "{\"weborderlist\":[" + elements + "]}"; }
    static const TWebOrderData& Record(int32_t index) { return *WebOrderList().At(index); }

    WebOrderTerminal terminal_;
};

TEST_F(WebOrders, EachRejectedElementIsShownAndSkipped)
{
    struct Case {
        const char* element;
        const char* text;
    };
    // The three condType 1 rows step through the checks in turn: the first has no stop price, the
    // second adds price 1 but has type X, and the third has a good price and type but validType 2.
    const Case cases[] = {
        {R"({"accNo":5})", "Resolve Data Error: No Acc No!"},
        {R"({"buySell":"b"})", "Resolve Data Error: BuySell Error"},
        {R"({"orderType":8})", "Resolve Data Error: Order Type Error"},
        {R"({"condType":0,"stopType":"L"})",
         "Resolve Data Error: CondType=NONE, StopType and StopPrice Error!"},
        {R"({"condType":0,"stopPriceInDec":1})",
         "Resolve Data Error: CondType=NONE, StopType and StopPrice Error!"},
        {R"({"condType":1,"stopType":"U"})", "Resolve Data Error: CondType=NONE:STOP, StopPrice=0 Error!"},
        {R"({"condType":1,"stopPriceInDec":1,"stopType":"X"})",
         "Resolve Data Error: CondType=NONE:STOP, StopType Error!"},
        {R"({"condType":1,"stopPriceInDec":1,"stopType":"L","validType":2})",
         "Resolve Data Error: CondType=NONE:STOP, ValidType =(Fak Fok) Error!"},
        {R"({"condType":6,"stopType":""})", "Resolve Data Error: CondType=TRAILSTOP, StopType Error!"},
    };
    for (const Case& c : cases) {
        terminal_.rejected.clear();
        // The rejected element sits between two good ones, which keep
        // numbers 1 and 2.
        const std::string good =
            R"({"accNo":"ACC1","prodCode":"HK1","buySell":"B","priceInDec":10,"qty":100})";
        // The result counts the elements of the array, not the records made: 3 here, while the
        // list holds 2.
        EXPECT_EQ(LoadWebOrderJson(Batch(good + "," + c.element + "," + good).c_str(), 100), 3) << c.element;
        EXPECT_EQ(terminal_.rejected, std::vector<std::string>{c.text}) << c.element;
        ASSERT_EQ(WebOrderList().Count(), 2) << c.element;
        EXPECT_EQ(Record(0).No, 1);
        EXPECT_EQ(Record(1).No, 2);
    }
}

TEST_F(WebOrders, BatchReplacesTheListAndOtherTextsChangeNothing)
{
    ASSERT_EQ(LoadWebOrderJson(Batch(R"({"accNo":"ACC1","prodCode":"HK1","qty":100})").c_str(), 1), 1);
    // None of these is an object with the array: empty text, no JSON, a bare array, another name,
    // and a number under the right name. The result is -1, apart from the 0 or more of a real
    // batch, and the earlier record stays.
    for (const char* text : {"", "not json", "[1,2]", R"({"orders":[]})", R"({"weborderlist":5})"})
        EXPECT_EQ(LoadWebOrderJson(text, 2), -1) << text;
    EXPECT_EQ(WebOrderList().Count(), 1);
    EXPECT_EQ(LoadWebOrderJson(Batch(R"({"buySell":"x"})").c_str(), 3), 1);
    EXPECT_EQ(WebOrderList().Count(), 0) << "a batch of rejected elements still empties the list";
}

TEST_F(WebOrders, KnownProductIsCompletedAtOnce)
{
    ASSERT_EQ(
        LoadWebOrderJson(Batch(R"({"AccNo":"ACC1","prodCode":"HK1","buySell":"S","priceInDec":10.105,)"
                               R"("qty":200,"ref":"R1","ref2":"R2","status":2,"openClose":"C"},)"
                               R"({"accNo":"ACC1","prodCode":"HK1","orderType":2,"priceInDec":9},)"
                               R"({"accNo":"ACC1","prodCode":"HK1","condType":3,"schedTime":20240131.153})")
                             .c_str(),
                         1700000000),
        3);
    ASSERT_EQ(WebOrderList().Count(), 3);
    const TWebOrderData& sell = Record(0);
    EXPECT_EQ(sell.ProdState, kWebProdKnown);
    // 10.105 at 2 decimals is 1010.5 and becomes 1011.
    EXPECT_EQ(sell.Order.Price, 1011) << "rounded half away from zero at 2 decimals";
    EXPECT_EQ(sell.Order.DecInPrice, 2);
    EXPECT_EQ(sell.Order.BuySell, 'S');
    EXPECT_EQ(sell.Order.OpenClose, 'C');
    EXPECT_EQ(std::string(sell.Order.Initiator), "USER1");
    EXPECT_EQ(WebOrderCellText(sell, 5), "200");
    EXPECT_EQ(WebOrderCellText(sell, 4), "");
    EXPECT_EQ(WebOrderCellText(sell, 11), "R1R2");
    EXPECT_EQ(WebOrderCellText(sell, 9), "Inactv");
    // Order type 2 ignores the given price: 9 would otherwise scale to 900.
    EXPECT_EQ(Record(1).Order.Price, INT32_MAX) << "the auction mark whatever the decimals";
    // The fraction is read as hhmmss with its trailing zeros lost: .153 stands for 153000, which
    // is 15:30:00.
    EXPECT_EQ(Record(2).Order.SchedTime, MakeTime(2024, 1, 31, 15, 30, 0));
}

TEST_F(WebOrders, UnknownProductWaitsAndCannotBeSentUntilKnown)
{
    // Logged in and without the confirmation question, so the waiting product is what stops the
    // first send.
    AccLoginStatus = AccStatus::Accessed;
    WindowOptions.OrderConfirm = false;
    ASSERT_EQ(
        LoadWebOrderJson(
            Batch(R"({"accNo":"ACC1","prodCode":"HK2","buySell":"B","priceInDec":10,"qty":100})").c_str(), 1),
        1);
    EXPECT_EQ(Record(0).ProdState, kWebProdWaiting);
    EXPECT_EQ(SendWebOrder(TCheckPrompt{}, 1), TWebSendResult::Refused);
    EXPECT_EQ(GetMRListCount(), 0);
    // Nothing has become known yet, so the pass completes no record and says so.
    EXPECT_FALSE(CompleteWaitingWebOrders());

    // Once the product exists the same record can be completed: its price of 10 is scaled to 1000
    // and the state tells it from one known on arrival.
    AddStock("HK2", 100);
    EXPECT_TRUE(CompleteWaitingWebOrders());
    EXPECT_EQ(Record(0).ProdState, kWebProdCompleted);
    EXPECT_EQ(Record(0).Order.Price, 1000);
    EXPECT_EQ(SendWebOrder(TCheckPrompt{}, 1), TWebSendResult::Sent);
    EXPECT_EQ(WebOrderList().Count(), 0);
}

TEST_F(WebOrders, SendingChecksEveryFieldFirst)
{
    AccLoginStatus = AccStatus::Accessed;
    WindowOptions.OrderConfirm = false;
    // Records 1 to 3 each break one rule: no account, 150 shares against a lot of 100, and
    // quantity 0. Record 4 is good and asks for an inactive order.
    ASSERT_EQ(
        LoadWebOrderJson(Batch(R"({"prodCode":"HK1","buySell":"B","priceInDec":10,"qty":100},)"
                               R"({"accNo":"ACC1","prodCode":"HK1","buySell":"B","priceInDec":10,"qty":150},)"
                               R"({"accNo":"ACC1","prodCode":"HK1","buySell":"B","priceInDec":10,"qty":0},)"
                               R"({"accNo":"ACC1","prodCode":"HK1","buySell":"B","priceInDec":10,"qty":100,)"
                               R"("status":2})")
                             .c_str(),
                         1),
        4);
    for (int32_t number : {1, 2, 3})
        EXPECT_EQ(SendWebOrder(TCheckPrompt{}, number), TWebSendResult::Refused) << number;
    EXPECT_EQ(GetMRListCount(), 0) << "no account, an odd lot and no quantity send nothing";
    // One prompt for each refusal, so none of the three was stopped silently.
    EXPECT_EQ(prompts_.seen.size(), 3u);

    // Refused records keep their place, and the number still finds the fourth.
    EXPECT_EQ(SendWebOrder(TCheckPrompt{}, 4), TWebSendResult::Sent);
    ASSERT_EQ(GetMRListCount(), 1);
    EXPECT_EQ(MRList->At(0)->RequestType, kReqAddInactive);
    EXPECT_EQ(MRList->At(0)->Order.Qty, 100);
    EXPECT_EQ(SendWebOrder(TCheckPrompt{}, 4), TWebSendResult::Missing) << "a sent order leaves the list";
    EXPECT_EQ(GetMRListCount(), 1);
}

} // namespace
