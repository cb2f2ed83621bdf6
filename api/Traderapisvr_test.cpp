/*
 * Drives the order port the way its owner does: request lines go in as received bytes, results of
 * the terminal and the trade link go in through the reply methods, and the lines handed to the
 * send function are compared as text. No socket or real terminal takes part; a fake core supplies
 * the user, account and orders and records what the port asks of it, and a fake clock moves the
 * time. The tests that need service log in first, because the port answers an order request with a
 * refusal and ignores the other requests until then.
 */
#include "api/Traderapisvr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "api/Apitestkit.h"
#include "core/Clock.h"

namespace {

using namespace qm::apitest;

using namespace std::string_literals;

constexpr uint32_t kLoopback = 0x7F000001;
constexpr int kSock = 7;

// Holds one port with its fakes. The port's callbacks write into sent and log, so a test reads the
// outcome there or from the return value of Feed.
class TraderApiPortTest : public ::testing::Test {
  protected:
    TraderApiPortTest()
        : port(
              core,
              [this](int sock, const char* bytes, int32_t length) {
                  // The socket number is put in front, so one comparison checks both the receiver
                  // and the text, as in "7>3102,3,0,User Logout OK!".
                  sent.push_back(std::to_string(sock) + ">" +
                                 std::string(bytes, static_cast<size_t>(length)));
                  // The full length reports a complete send; a negative value would count as a
                  // failed one.
                  return length;
              },
              [this](const std::string& line) { log.push_back(line); })
    {
        // Serves() stays false while started is off, even for a client that has logged in.
        port.State().started = true;
    }

    // A failed ASSERT leaves only this helper, not the test that called it.
    void Connect(uint32_t peer = kLoopback) { ASSERT_TRUE(port.OnAccepted(kSock, peer)); }
    // Feeds the lines and returns what the port sent, then forgets it.
    std::vector<std::string> Feed(const std::string& lines)
    {
        // Only for complete lines: an unfinished line is not consumed and would fail the check
        // below. Tests of partial input call OnReceived themselves.
        const int32_t consumed = port.OnReceived(kSock, lines.data(), static_cast<int32_t>(lines.size()));
        EXPECT_EQ(consumed, static_cast<int32_t>(lines.size())) << lines;
        std::vector<std::string> out;
        // The swap also hands out whatever was sent before this call, so a test that wants only
        // the new replies clears sent first.
        out.swap(sent);
        return out;
    }
    // Leaves sent empty, since Feed takes the login reply out. It accepts the connection again
    // each time and can therefore be used after an earlier Connect.
    void LogIn()
    {
        Connect();
        ASSERT_EQ(Feed("3101,0,demo1,demo1,\r\n").size(), 1u);
        ASSERT_EQ(port.State().apiClient, kSock);
    }
    bool Logged(const std::string& text) const
    {
        for (const std::string& line : log)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    // The order of these members matters: scopedClock refers to clock, and port refers to core and
    // writes to sent and log. Being declared last, port is built after them and destroyed before
    // them.
    qm::FakeClock clock;
    qm::ScopedClock scopedClock{clock};
    FakeApiCore core;
    std::vector<std::string> sent;
    std::vector<std::string> log;
    TTraderAPISvr port;
};

using Lines = std::vector<std::string>;

TEST_F(TraderApiPortTest, NothingButLoginIsServedBeforeALogin)
{
    Connect();
    core.orders[5001] = StoredOrder(5001, "00700", 'B', 3502, 100);
    EXPECT_EQ(Feed("3103,0,1,ACC00001,0,00700,B,350.2,100,,0,0,0,REF001,0\r\n"),
              Lines{"7>3103,3,-1,Invalid "
                    "Order!,0,1,ACC00001,0,00700,B,350.2,100,,0,0,0,REF001,0,,,0,,0,,0,0,0,0,0,0\r\n"});
    // These requests are consumed without any reply, unlike the order request above, which is
    // refused with its own fields echoed.
    EXPECT_TRUE(Feed("3102,0\r\n3121,0,ACC00002,0\r\n3122,0,ACC00001\r\n9012,0,0\r\n9000,0\r\n").empty());
    EXPECT_TRUE(core.added.empty());
    EXPECT_TRUE(core.calls.empty()) << core.calls.front();
}

TEST_F(TraderApiPortTest, LoginOfALoggedInTerminalChecksUserAndPassword)
{
    struct Case {
        const char* name;
        const char* line;
        int32_t apiClient;
        const char* reply;
    };
    // The user name matches in either case and comes back as the client typed it. The empty last
    // field is the host, which a logged-in terminal does not need.
    const Case cases[] = {
        {"user in lower case", "3101,0,demo1,demo1,\r\n", kSock,
         "7>3101,3,0,OK!,demo1,1,8.8,0,1767225600,ACC00001\r\n"},
        {"wrong password", "3101,0,DEMO1,wrong,\r\n", -1,
         "7>3101,3,-1,User or Password not Matched!,DEMO1,1,8.8,0,1767225600,ACC00001\r\n"},
        {"another user", "3101,0,DEMO2,demo1,\r\n", -1,
         "7>3101,3,-1,User or Password not Matched!,DEMO2,1,8.8,0,1767225600,ACC00001\r\n"},
    };
    for (const Case& c : cases) {
        // A fresh state drops the connection and login of the case before. It also clears started,
        // which must be set again.
        port.State() = TApiOrderPortState{};
        port.State().started = true;
        Connect();
        EXPECT_EQ(Feed(c.line), Lines{c.reply}) << c.name;
        EXPECT_EQ(port.State().apiClient, c.apiClient) << c.name;
    }
}

TEST_F(TraderApiPortTest, AFailedLoginStopsServiceToTheConnection)
{
    // The connection is already served here, so the wrong password has to take an existing login
    // away, not just withhold a new one.
    LogIn();
    Feed("3101,0,DEMO1,wrong,\r\n");
    EXPECT_EQ(Feed("3103,0,3,ACC00001,5001,00700,B,350.2,100,,0,0,0,REF001\r\n").front().substr(0, 12),
              "7>3103,3,-1,");
    EXPECT_TRUE(core.added.empty());
}

TEST_F(TraderApiPortTest, LoginOfALoggedOutTerminalUsesOnlyAConfiguredHost)
{
    core.userStatus = kApiUserLoggedOut;
    Connect();
    EXPECT_TRUE(Feed("3101,0,DEMO1,demo1,trade.local\r\n").empty()) << "the reply waits for the login";
    // The password reaches the core in its cipher form, which the fake marks with "enc:".
    EXPECT_EQ(core.calls, Lines{"login trade.local DEMO1 enc:demo1"});
    EXPECT_EQ(port.State().loginStep, TApiLoginStep::UserLogin);
    Feed("3101,0,DEMO1,demo1,trade.local\r\n");
    EXPECT_EQ(core.calls.size(), 1u) << "a second login waits for the first";
    // The terminal's result completes the waiting step: only now is the client answered and
    // served.
    port.LoginReply(0);
    EXPECT_EQ(sent, Lines{"7>3101,3,0,OK!,DEMO1,1,8.8,0,1767225600,ACC00001\r\n"});
    EXPECT_EQ(port.State().apiClient, kSock);
    EXPECT_EQ(port.State().loginStep, TApiLoginStep::Idle);

    // Undoes the login by hand. The fake terminal still counts as logged out, so the next login
    // has to look at the host again.
    port.State().apiClient = -1;
    sent.clear();
    EXPECT_EQ(Feed("3101,0,DEMO1,demo1,elsewhere.example\r\n").front().substr(0, 12), "7>3101,3,-1,")
        << "a host outside the configured list never receives the password";
    EXPECT_EQ(port.State().loginStep, TApiLoginStep::Idle);
}

TEST_F(TraderApiPortTest, LoginAndLogoutStepsTimeOutWithAFailure)
{
    core.userStatus = kApiUserLoggedOut;
    Connect();
    Feed("3101,0,DEMO1,demo1,trade.local\r\n");
    // At 59999 ms the step still waits; the one millisecond added below reaches 60000 and ends it.
    clock.AdvanceMilliseconds(TTraderAPISvr::kStepTimeoutMs - 1);
    port.Poll();
    EXPECT_TRUE(sent.empty());
    clock.AdvanceMilliseconds(1);
    port.Poll();
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().substr(0, 12), "7>3101,3,-1,");
    EXPECT_EQ(port.State().loginStep, TApiLoginStep::Idle);
    // The step is already Idle, so a success that arrives now must neither send a second reply nor
    // log the client in.
    port.LoginReply(0);
    EXPECT_EQ(sent.size(), 1u) << "a late result answers nobody";

    core.userStatus = kApiUserLoggedIn;
    sent.clear();
    LogIn();
    EXPECT_TRUE(Feed("3102,0\r\n").empty());
    EXPECT_EQ(port.State().loginStep, TApiLoginStep::UserLogout);
    clock.AdvanceMilliseconds(TTraderAPISvr::kStepTimeoutMs);
    port.Poll();
    EXPECT_EQ(sent, Lines{"7>3102,3,-1,User Logout Failed!\r\n"});
    EXPECT_EQ(port.State().loginStep, TApiLoginStep::Idle);
}

TEST_F(TraderApiPortTest, LogoutEndsTheService)
{
    LogIn();
    Feed("3102,0\r\n");
    EXPECT_EQ(core.calls, Lines{"logout"});
    port.LogoutReply(0);
    EXPECT_EQ(sent, Lines{"7>3102,3,0,User Logout OK!\r\n"});
    EXPECT_EQ(port.State().apiClient, -1);
    EXPECT_EQ(port.State().loginStep, TApiLoginStep::Idle);
}

TEST_F(TraderApiPortTest, OrderRequestsReachTheQueueWithTheirChangeAmounts)
{
    LogIn();
    // Prices are whole numbers scaled by the product's decimals: 3502 is 350.2 at one decimal.
    core.orders[5001] = StoredOrder(5001, "00700", 'B', 3502, 100);
    struct Case {
        const char* name;
        const char* line;
        uint8_t action;
        int32_t orderNo;
        int32_t price;
        int32_t priceDiff;
        int32_t qtyDiff;
        uint32_t flags;
        const char* ref2;
    };
    // Differences are former less new: the change from 350.2 to 350.4 gives 3502 - 3504 = -2, and
    // from 100 to 80 gives 20. An add and a delete carry zero, even though the delete names
    // another price than the stored one.
    const Case cases[] = {
        {"add with T+1", "3103,0,1,ACC00001,0,00700,B,350.2,100,,0,0,0,REF001,1,,,my note,0,R2\r\n", 1, 0,
         3502, 0, 0, kOrderFlagTPlus1, "R2"},
        {"change without T+1", "3103,0,2,ACC00001,5001,00700,B,350.4,80,,0,0,0,REF001,,,note,0,R3\r\n", 2,
         5001, 3504, -2, 20, 0, "R3"},
        {"delete", "3103,0,3,ACC00001,5001,00700,B,350.4,100,,0,0,0,REF001\r\n", 3, 5001, 3504, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        // Each case starts with an empty record and no requests in flight, so the limit of ten
        // cannot influence it.
        core.added.clear();
        core.queued = 0;
        EXPECT_TRUE(Feed(c.line).empty()) << c.name;
        ASSERT_EQ(core.added.size(), 1u) << c.name;
        const FakeApiCore::Added& a = core.added.front();
        EXPECT_EQ(a.action, c.action) << c.name;
        EXPECT_EQ(a.order.OrderNo, c.orderNo) << c.name;
        EXPECT_EQ(a.order.Price, c.price) << c.name;
        EXPECT_EQ(a.priceDiff, c.priceDiff) << c.name;
        EXPECT_EQ(a.qtyDiff, c.qtyDiff) << c.name;
        EXPECT_EQ(a.order.Flags, c.flags) << c.name;
        EXPECT_STREQ(a.order.Ref2, c.ref2) << c.name;
    }
}

TEST_F(TraderApiPortTest, OrderRequestsRefusedAtOnce)
{
    LogIn();
    core.orders[5001] = StoredOrder(5001, "00700", 'B', 3502, 100);
    struct Case {
        const char* name;
        const char* line;
        int32_t queued;
        int32_t addResult;
        const char* replyHead;
    };
    // Ten requests in flight already meet the limit, so the next is refused with -2. An error of
    // the queue itself, here -5, is passed on as the result.
    const Case cases[] = {
        {"another account", "3103,0,1,ACC00009,0,00700,B,350.2,100,,0,0,0,R,0\r\n", 0, 0,
         "7>3103,3,-1,Invalid Order!,"},
        {"change of an unknown order", "3103,0,2,ACC00001,5002,00700,B,350.2,100,,0,0,0,R\r\n", 0, 0,
         "7>3103,3,-1,Invalid Order!,"},
        {"change with the other side", "3103,0,2,ACC00001,5001,00700,S,350.2,100,,0,0,0,R\r\n", 0, 0,
         "7>3103,3,-1,Invalid Order!,"},
        {"ten requests in flight", "3103,0,1,ACC00001,0,00700,B,350.2,100,,0,0,0,R,0\r\n", 10, 0,
         "7>3103,3,-2,Too many orders are requesting!,"},
        {"the queue refuses", "3103,0,1,ACC00001,0,00700,B,350.2,100,,0,0,0,R,0\r\n", 0, -5,
         "7>3103,3,-5,Failed!,"},
    };
    for (const Case& c : cases) {
        core.queued = c.queued;
        core.addResult = c.addResult;
        const Lines replies = Feed(c.line);
        ASSERT_EQ(replies.size(), 1u) << c.name;
        // Only the head is compared, because the rest of the reply echoes the request and differs
        // from case to case.
        EXPECT_EQ(replies.front().substr(0, std::strlen(c.replyHead)), c.replyHead) << c.name;
    }
    EXPECT_TRUE(core.added.empty());
}

TEST_F(TraderApiPortTest, AeAdminOrdersSkipTheAccountChecksAndUseTheFormerValues)
{
    core.rights = {kRightAdmin, kRightAeMode};
    LogIn();
    // Neither the account nor order 6001 is known to the core. The former price and quantity
    // therefore come from the line, in the two fields after the reference: 623 - 625 = -2 and 400
    // - 300 = 100.
    EXPECT_TRUE(Feed("3103,0,2,ACC00077,6001,00005,S,62.5,300,,0,0,0,R,62.3,400\r\n").empty());
    ASSERT_EQ(core.added.size(), 1u);
    EXPECT_EQ(core.added.front().priceDiff, -2) << "former 62.3 less 62.5 at one decimal";
    EXPECT_EQ(core.added.front().qtyDiff, 100);
}

TEST_F(TraderApiPortTest, PricesOfAnUnknownProductTakeTheirTextsDecimals)
{
    LogIn();
    // The price text has three decimals, and the stop price takes the same scale: 123.456 becomes
    // 123456 and 5.5 becomes 5500.
    Feed("3103,0,1,ACC00001,0,XYZ,B,123.456,1,,0,0,0,R,0,,,,0,,0,,5.5,0,0,0,0\r\n");
    ASSERT_EQ(core.added.size(), 1u);
    EXPECT_EQ(core.added.front().order.DecInPrice, 3);
    EXPECT_EQ(core.added.front().order.Price, 123456);
    EXPECT_EQ(core.added.front().order.StopPrice, 5500);
}

TEST_F(TraderApiPortTest, AnOrderWaitsForTheRestOfItsLine)
{
    LogIn();
    const std::string head = "3103,0,1,ACC00001,0,00700,B,350.2,100,,0,0,0,REF001,0,,,note,0,,1,U,";
    // Zero consumed leaves the bytes with the caller, who must offer them again from the start of
    // the line once more has arrived, as done below.
    EXPECT_EQ(port.OnReceived(kSock, head.data(), static_cast<int32_t>(head.size())), 0);
    EXPECT_TRUE(core.added.empty()) << "a stop order never goes out without its stop price";
    const std::string line = head + "349.8,0,0,0,0,0\r\n";
    EXPECT_EQ(port.OnReceived(kSock, line.data(), static_cast<int32_t>(line.size())),
              static_cast<int32_t>(line.size()));
    ASSERT_EQ(core.added.size(), 1u);
    EXPECT_EQ(core.added.front().order.StopPrice, 3498);
}

TEST_F(TraderApiPortTest, AccountRequests)
{
    LogIn();
    EXPECT_EQ(Feed("3121,0,ACC00001,0\r\n"),
              Lines{"7>3121,3,1,DEMO1,ACC00001,Account is already logged in!\r\n"});
    // The account is turned into capitals before the switch. The reply waits for the terminal's
    // result.
    EXPECT_TRUE(Feed("3121,0,acc00002,0\r\n").empty());
    EXPECT_EQ(core.calls.back(), "switch ACC00002");
    EXPECT_EQ(port.State().loginStep, TApiLoginStep::AccountLogin);
    port.AccountLoginReply(0);
    EXPECT_EQ(sent, Lines{"7>3121,3,0,DEMO1,ACC00002,Account Login OK!\r\n"});
    EXPECT_EQ(port.State().loginStep, TApiLoginStep::Idle);

    // The test moves the fake to the new account itself, so that the release below names the
    // current one.
    core.account = "ACC00002";
    sent.clear();
    Feed("3122,0,ACC00002\r\n");
    EXPECT_EQ(core.calls.back(), "release");
    EXPECT_EQ(port.State().loginStep, TApiLoginStep::AccountLogout);
    Feed("3121,0,ACC00003,0\r\n");
    EXPECT_EQ(core.calls.back(), "release") << "requests wait while the account is released";
    port.AccountReleaseReply(0);
    EXPECT_EQ(port.State().loginStep, TApiLoginStep::Idle);
    // With the step back at Idle, the same request now reaches the core.
    Feed("3121,0,ACC00003,0\r\n");
    EXPECT_EQ(core.calls.back(), "switch ACC00003");
}

TEST_F(TraderApiPortTest, AccountReadyNoticeOncePerLogin)
{
    LogIn();
    EXPECT_TRUE(sent.empty());
    core.listsLoaded = true;
    // The first poll finds the lists loaded and sends the notice; the second must stay silent.
    port.Poll();
    port.Poll();
    EXPECT_EQ(sent, Lines{"7>9003,0,ACC00001,1\r\n"});
}

TEST_F(TraderApiPortTest, OrderRepliesOfTheCurrentAccountReachTheClient)
{
    TAccOrder order = StoredOrder(5001, "00700", 'B', 3502, 100);
    order.Status = 1;
    port.OrderReply(1, "ACC00001", order, 0, "");
    EXPECT_TRUE(sent.empty()) << "no client logged in";
    LogIn();
    // A reply for an account other than the current one is dropped.
    port.OrderReply(1, "ACC00009", order, 0, "");
    port.OrderReply(1, "ACC00001", order, -3, "Rejected, price");
    // The comma in the text would split the field, so it becomes a blank, which gives two blanks
    // in a row.
    EXPECT_EQ(sent, Lines{"7>3103,3,-3,Rejected  "
                          "price,1,1,ACC00001,5001,00700,B,350.2,100,,0,0,0,,0,,,0,,0,,0,0,0,0,0,0\r\n"});
}

TEST_F(TraderApiPortTest, LocalOnlyRefusesOtherPeersAtAccept)
{
    EXPECT_FALSE(port.OnAccepted(kSock, 0x0A000005));
    EXPECT_TRUE(Logged("Order Link refused from 10.0.0.5"));
    EXPECT_EQ(port.State().connectedClient, -1);
    port.State().localOnly = false;
    EXPECT_TRUE(port.OnAccepted(kSock, 0x0A000005));
    EXPECT_TRUE(Logged("Order Link Connected from 10.0.0.5!"));
}

TEST_F(TraderApiPortTest, TheLogNeverShowsALoginPassword)
{
    port.State().showMessages = true;
    Connect();
    // The login is the second line of one chunk, so masking cannot rely on the chunk's start. The
    // user is in capitals so that a search for "demo1" can find only the password.
    Feed("9000,0\r\n3101,0,DEMO1,demo1,\r\n");
    EXPECT_TRUE(Logged("Recv: 9000,0\r\n3101,0,DEMO1,****,\r\n"));
    for (const std::string& line : log)
        EXPECT_EQ(line.find("demo1"), std::string::npos) << line;
}

TEST_F(TraderApiPortTest, HostileBytesNeverStallThePort)
{
    Connect();
    std::string junk;
    // The s suffix keeps the zero byte inside the string; a plain literal would end there. The
    // long number does not fit in 64 bits.
    for (int i = 0; i < 10000; ++i)
        junk += "9000,0,99999999999999999999,\0x\r\n"s;
    int32_t offset = 0;
    const int32_t total = static_cast<int32_t>(junk.size());
    while (offset < total) {
        const int32_t used = port.OnReceived(kSock, junk.data() + offset, total - offset);
        // Zero used would repeat this loop forever with the same bytes, so it ends the test.
        ASSERT_GT(used, 0);
        offset += used;
    }
    // The port must still accept a login afterwards. The single reply LogIn expects also shows
    // that the junk was answered with nothing.
    LogIn();
}

// Builds a done trade of the current account. An orderNo of 0 stands for a trade whose order
// number has not come back yet; extOrderNo and Code548 are what the tests give the matching order
// reply as well.
TTradeLogData Trade(int32_t orderNo, int64_t extOrderNo, int32_t qty)
{
    TTradeLogData t{};
    t.Sequence = 12;
    t.Time = 1718000000;
    t.TradeNo = 700000123456;
    t.RunningPos = 100;
    std::strcpy(t.AccNo, "ACC00001");
    t.Order = StoredOrder(orderNo, "00700", 'B', 3502, qty);
    t.Order.ExtOrderNo = extOrderNo;
    t.Order.Status = 9;
    std::strcpy(t.Order.Code548, "X1");
    return t;
}

TEST_F(TraderApiPortTest, ATradeWithoutItsOrderNumberWaitsForTheOrderReply)
{
    LogIn();
    port.DoneTrade(Trade(0, 88, 100));
    EXPECT_TRUE(sent.empty());
    TAccOrder reply = StoredOrder(5001, "00700", 'B', 3502, 100);
    reply.ExtOrderNo = 88;
    std::strcpy(reply.Code548, "X1");
    std::strcpy(reply.Ref, "REF001");
    port.KeepOrder("ACC00001", reply);
    port.OrderReply(1, "ACC00001", reply, 0, "");
    // The held trade goes out before the order reply. It now carries order number 5001 and REF001,
    // neither of which it had on arrival; both come from the order.
    EXPECT_EQ(
        sent,
        (Lines{
            "7>3109,0,12,ACC00001,5001,00700,B,350.2,100,,REF001,,0,700000123456,9,100,1718000000,0,0,0\r\n",
            "7>3103,3,0,,0,1,ACC00001,5001,00700,B,350.2,100,,0,0,0,REF001,0,,,0,,0,,0,0,0,0,0,0\r\n"}));
    EXPECT_TRUE(port.HeldTrades().empty());
}

TEST_F(TraderApiPortTest, ATradeThatFillsAnOrderBeingAddedRepliesTradedFirst)
{
    LogIn();
    TAccOrder adding = StoredOrder(5001, "00700", 'B', 3502, 100);
    // Status 4 marks the order as still being added. The trade fills all 100, so the client first
    // gets an order reply with status 9 and then the trade.
    adding.Status = 4;
    core.orders[5001] = adding;
    port.DoneTrade(Trade(5001, 88, 100));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].substr(0, 22), "7>3103,3,0,,9,1,ACC000");
    EXPECT_EQ(sent[1].substr(0, 9), "7>3109,0,");
}

TEST_F(TraderApiPortTest, AHeldTradeWhoseSendFailedStaysForTheNextReply)
{
    // A separate port is needed because the fixture's send function always succeeds.
    TTraderAPISvr failing(
        core, [](int, const char*, int32_t) { return -10054; }, nullptr);
    failing.State().started = true;
    ASSERT_TRUE(failing.OnAccepted(kSock, kLoopback));
    const std::string login = "3101,0,DEMO1,demo1,\r\n";
    failing.OnReceived(kSock, login.data(), static_cast<int32_t>(login.size()));
    failing.State().apiClient = kSock; // the reply was lost, the login stands
    failing.DoneTrade(Trade(0, 88, 100));
    TAccOrder reply = StoredOrder(5001, "00700", 'B', 3502, 100);
    reply.ExtOrderNo = 88;
    std::strcpy(reply.Code548, "X1");
    failing.OrderReply(1, "ACC00001", reply, 0, "");
    ASSERT_EQ(failing.HeldTrades().size(), 1u);
    // The trade received its order number before the send was tried and keeps it while held.
    EXPECT_EQ(failing.HeldTrades().front().order.OrderNo, 5001);
}

} // namespace
