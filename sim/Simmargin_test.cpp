// The margin-check server alone: its bodies against hand-written fixtures,
// the login's checks, the account burst, subscriptions and periodic pushes.
#include "sim/Simmargin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Msgdata.h"
#include "core/Wiretags.h"
#include "sim/Simaccount.h"
#include "sim/Simdata.h"
#include "sim/Simmarket.h"
#include "sim/Simtrade.h"

namespace {

using qm::sim::SimFrame;

// DEALER1 and CLIENT1 differ in the right bit that the login asks for. HSIF6 is of a derivatives
// type and 0005.HK of a securities type, so the two reach different figures; with 3 decimals,
// 62500 is a price of 62.5.
constexpr char kMarginDataFile[] = R"([server]
system_id = SIMSYS
[user DEALER1]
password = d1
rights = 0x4
accounts = ACC1, ACC2, ACC3
[user CLIENT1]
password = c1
rights = 0
accounts = ACC1
[account ACC1]
name = One
cash = 5000
[account ACC2]
[account ACC3]
[product HSIF6]
type = 1
contract_size = 50
last_price = 100
[product 0005.HK]
type = 4
decimals = 3
last_price = 62500
)";

class SimMarginTest : public ::testing::Test {
  protected:
    // Each test builds its own trade and margin logic, so calls, equities and subscriptions do not
    // carry over from one test to the next.
    SimMarginTest()
    {
        qm::sim::SimData data;
        EXPECT_EQ(qm::sim::ParseSimData(kMarginDataFile, data), "");
        trade_ = std::make_unique<qm::sim::SimTradeLogic>(data);
        logic_ = std::make_unique<qm::sim::SimMarginLogic>(*trade_);
    }
    std::vector<SimFrame> Send(uint16_t id, const qm::sim::Body& body)
    {
        const std::vector<uint8_t> bytes = body.Push(id).body;
        std::vector<SimFrame> out;
        // Goes straight into the logic as connection 1, without a socket; class 0 is the one
        // OnMessage accepts.
        logic_->OnMessage(1, id, 0, bytes.data(), static_cast<uint32_t>(bytes.size()), out);
        return out;
    }
    int32_t LoginCode(const std::string& user, const std::string& key)
    {
        // Drops any earlier session first, so each attempt starts logged out.
        logic_->OnClosed(1);
        const std::vector<SimFrame> out =
            Send(5009, qm::sim::Body().Text(tag::UserId, user).Text(tag::LinkLoginKey, key));
        EXPECT_EQ(out.size(), 1u);
        const TMsgData reply(static_cast<const void*>(out.at(0).body.data()),
                             static_cast<uint32_t>(out.at(0).body.size()));
        // Stays 99 if the reply has no return code, which fails a test that expects 0.
        int32_t code = 99;
        reply.GetInt32(tag::ReturnCode, &code);
        return code;
    }

    // Declared before logic_, which holds a reference to it, so that it is destroyed after it.
    std::unique_ptr<qm::sim::SimTradeLogic> trade_;
    std::unique_ptr<qm::sim::SimMarginLogic> logic_;
};

TEST_F(SimMarginTest, MarginCallListBytesAsTheTerminalReadsThem)
{
    // Each field is a two-byte tag and a two-byte length, low byte first, then the value: 65 02 is
    // 0x0265, or 613. "A1,A2" needs its own literal, because a hex escape takes in every hex digit
    // that follows and \x00 would swallow the A and the 1.
    constexpr char kBytes[] = "\x65\x02\x01\x00\x00"             // 613
                              "\x66\x02\x01\x00\x01"             // 614: kind 1
                              "\x3F\x00\x04\x00\x02\x00\x00\x00" // 63: count 2
                              "\x03\x00\x05\x00"
                              "A1,A2"                                             // 3
                              "\x41\x02\x08\x00\x00\x00\x80\x3F\x00\x00\x00\x40"  // 577: 1.0, 2.0
                              "\x40\x02\x08\x00\x00\x00\x40\x40\x00\x00\x80\x40"; // 576: 3.0, 4.0
    // The length is given because the bytes contain zeros, which would otherwise end the string
    // early; the 1 taken off is the literal's own terminator.
    const std::string expected(kBytes, sizeof kBytes - 1);
    const std::vector<uint8_t> body =
        qm::sim::EncodeMarginCallList(1, {"A1", "A2"}, {1.0f, 2.0f}, {3.0f, 4.0f});
    EXPECT_EQ(std::string(body.begin(), body.end()), expected);
}

TEST_F(SimMarginTest, LoginNeedsTheRightAndTheHandedOutKey)
{
    EXPECT_EQ(LoginCode("DEALER1", "KEY-DEALER1"), 0);
    EXPECT_NE(LoginCode("DEALER1", ""), 0);
    // The key has the right form for this user, so only the missing right can refuse the login.
    EXPECT_NE(LoginCode("CLIENT1", "KEY-CLIENT1"), 0);
    EXPECT_NE(LoginCode("NOBODY", "KEY-NOBODY"), 0);
}

TEST_F(SimMarginTest, UserQueryListsTheAccountsAsOneBurstAndSubscriptionsArePushedAgain)
{
    ASSERT_EQ(LoginCode("DEALER1", "KEY-DEALER1"), 0);
    const std::vector<SimFrame> burst = Send(5002, qm::sim::Body().Text(tag::UserId, "DEALER1"));
    // One entry for each of DEALER1's accounts, in the order of the data file.
    ASSERT_EQ(burst.size(), 3u);
    std::vector<std::string> flags;
    for (const SimFrame& entry : burst) {
        EXPECT_EQ(entry.id, 5003);
        const TMsgData body(static_cast<const void*>(entry.body.data()),
                            static_cast<uint32_t>(entry.body.size()));
        // Start at 0 because the middle entry carries neither tag and so must read as "00".
        uint8_t begin = 0, end = 0;
        body.GetUInt8(tag::Begin, &begin);
        body.GetUInt8(tag::End, &end);
        flags.push_back(std::to_string(begin) + std::to_string(end));
    }
    EXPECT_EQ(flags, (std::vector<std::string>{"10", "00", "01"}));

    const std::vector<SimFrame> reply =
        Send(5004, qm::sim::Body().Text(tag::Account, "ACC1").Int8(tag::Flag, 0));
    ASSERT_EQ(reply.size(), 1u);
    // Class 3 marks an answer to a request, as opposed to a push.
    EXPECT_EQ(reply[0].msgClass, 3);
    const TMsgData figures(static_cast<const void*>(reply[0].body.data()),
                           static_cast<uint32_t>(reply[0].body.size()));
    double cash = 0;
    EXPECT_EQ(figures.GetDouble(tag::TotalCash, &cash), 0);
    EXPECT_DOUBLE_EQ(cash, 5000);

    qm::sim::SimOutbox pushes;
    // The logic starts with a last update of 0, so any time from 2 on is due at once.
    logic_->Tick(100, pushes);
    // The two call lists follow in the same round; the account's update comes first.
    ASSERT_GE(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].second.id, 5011);
    uint32_t length = 0;
    const TMsgData update(static_cast<const void*>(pushes[0].second.body.data()),
                          static_cast<uint32_t>(pushes[0].second.body.size()));
    EXPECT_EQ(update.FindField(tag::Figure642, &length), nullptr) << "updates carry no 642";
}

TEST_F(SimMarginTest, AnAccountPutUnderCallIsListedWithItsLevelUntilLifted)
{
    ASSERT_EQ(LoginCode("DEALER1", "KEY-DEALER1"), 0);
    Send(5004, qm::sim::Body().Text(tag::Account, "ACC2").Int8(tag::Flag, 0));
    // The list sent with each update period: its accounts and levels.
    auto listed = [this](int64_t now) {
        // The times passed in must lie at least 2 seconds apart, or Tick sends nothing and the
        // text is empty for the wrong reason.
        qm::sim::SimOutbox pushes;
        logic_->Tick(now, pushes);
        std::string text;
        for (const auto& [connection, frame] : pushes) {
            const TMsgData body(static_cast<const void*>(frame.body.data()),
                                static_cast<uint32_t>(frame.body.size()));
            // Stays 0 for the 5011 updates, which carry no kind, so they are passed over along
            // with the kind-3 list.
            uint8_t kind = 0;
            body.GetUInt8(tag::Mode614, &kind);
            if (frame.id != 5014 || kind != 1)
                continue;
            // Zero-filled and read one byte short, so the text always ends in a terminator.
            char accounts[64] = {};
            float level = 0;
            body.GetBytes(tag::Account, accounts, sizeof accounts - 1);
            body.GetNthBytes(tag::MarginLevel, 0, &level, sizeof level);
            // to_string writes six decimals, so 0.4 gives "0.400000", cut to "0.40". An empty list
            // adds nothing, not even its level.
            text += std::string(accounts) + (accounts[0] ? " " + std::to_string(level).substr(0, 4) : "");
        }
        return text;
    };
    // Subscribed but without margin, the account does not qualify for the list by itself.
    EXPECT_EQ(listed(100), "");
    logic_->PutUnderCall("ACC2", 0.4);
    // Exact, because Figures returns the level that was set and not a quotient.
    EXPECT_DOUBLE_EQ(logic_->Figures("ACC2").marginLevel, 0.4);
    EXPECT_EQ(listed(102), "ACC2 0.40");
    logic_->LiftCall("ACC2");
    EXPECT_EQ(listed(104), "");
}

} // namespace

// What the 5004 reply carries of an account: NAV, margin level, current
// call, maintenance margin and UpdateTime.
struct ReplyFigures {
    double nav = 0;
    double level = 0;
    double call = 0;
    double maintenance = 0;
    // Starts at -1 so that a missing field is not taken for 0, the mark of uncomputed figures.
    int32_t time = -1;
};

TEST_F(SimMarginTest, EquityAndUncomputedHoldsShowInTheRepliesUntilLifted)
{
    ASSERT_EQ(LoginCode("DEALER1", "KEY-DEALER1"), 0);
    // Asks afresh on each call, so every check below sees the overrides in force at that moment.
    const auto reply = [this] {
        const std::vector<SimFrame> out =
            Send(5004, qm::sim::Body().Text(tag::Account, "ACC1").Int8(tag::Flag, 0));
        EXPECT_EQ(out.size(), 1u);
        const TMsgData body(static_cast<const void*>(out.at(0).body.data()),
                            static_cast<uint32_t>(out.at(0).body.size()));
        ReplyFigures f;
        body.GetDouble(tag::NetAssetValue, &f.nav);
        body.GetDouble(tag::MarginLevel, &f.level);
        body.GetDouble(tag::CurrentCall, &f.call);
        body.GetDouble(tag::CurMM, &f.maintenance);
        body.GetInt32(tag::UpdateSequence, &f.time);
        return f;
    };
    // The credit line counts in the equity but not in the net asset value.
    EXPECT_DOUBLE_EQ(reply().nav, 5000) << "the cash, without positions";
    EXPECT_NE(reply().time, 0);

    logic_->SetEquity("ACC1", 950000);
    // A set equity replaces the net asset value as well.
    EXPECT_DOUBLE_EQ(reply().nav, 950000);
    logic_->HoldUncomputed("ACC1", true);
    EXPECT_EQ(reply().time, 0);
    logic_->HoldUncomputed("ACC1", false);
    EXPECT_NE(reply().time, 0);

    // A call on an account without positions gives it the margin its level implies.
    logic_->PutUnderCall("ACC1", 0.4);
    const ReplyFigures called = reply();
    EXPECT_DOUBLE_EQ(called.level, 0.4);
    // The margin implied is 950000 / 0.4 = 2375000, which leaves a call of 1425000.
    EXPECT_DOUBLE_EQ(called.call, 950000 / 0.4 - 950000);
    // Holds as long as the maintenance margin is more than 0.4 of the initial margin, the share
    // that the equity covers.
    EXPECT_GT(called.maintenance, called.nav);
    logic_->LiftCall("ACC1");
    // Both overrides have to go: with the call alone lifted, the net asset value would stay at
    // 950000.
    logic_->ClearEquity("ACC1");
    const ReplyFigures lifted = reply();
    EXPECT_DOUBLE_EQ(lifted.nav, 5000);
    EXPECT_DOUBLE_EQ(lifted.call, 0);
    EXPECT_DOUBLE_EQ(lifted.maintenance, 0);
}

// A dealer sees an account's equity as its holder does on the account's
// page: cash, the credit line the account server holds (up to the maximum
// loan) and the derivatives' P/L at the last price; the net asset value
// takes the securities at the market instead of the credit line.
TEST_F(SimMarginTest, EquityCountsTheAccountsCreditLineAndItsPositionsAtTheMarket)
{
    ASSERT_EQ(LoginCode("DEALER1", "KEY-DEALER1"), 0);
    struct Reply {
        double equity = 0, nav = 0, credit = 0, pl = 0, value = 0;
    };
    const auto reply = [this] {
        const std::vector<SimFrame> out =
            Send(5004, qm::sim::Body().Text(tag::Account, "ACC1").Int8(tag::Flag, 0));
        EXPECT_EQ(out.size(), 1u);
        const TMsgData body(static_cast<const void*>(out.at(0).body.data()),
                            static_cast<uint32_t>(out.at(0).body.size()));
        Reply r;
        body.GetDouble(tag::TotalEquity, &r.equity);
        body.GetDouble(tag::NetAssetValue, &r.nav);
        body.GetDouble(tag::CreditGranted, &r.credit);
        body.GetDouble(tag::ProfitLoss, &r.pl);
        body.GetDouble(tag::MarketValue, &r.value);
        return r;
    };
    // ACC1 must already have a book here, as the pointer is dereferenced unchecked. Through the
    // reference, later reads of creditLimit see the current value.
    const qm::sim::SimBook& book = *trade_->Accounts().Book("ACC1");
    Reply r = reply();
    EXPECT_DOUBLE_EQ(r.credit, book.creditLimit) << "the account server's limit";
    // Expects the whole credit line, so the maximum loan must start at 0 or at no less than the
    // limit.
    EXPECT_DOUBLE_EQ(r.equity, 5000 + book.creditLimit);
    EXPECT_DOUBLE_EQ(r.nav, 5000);

    // Two futures bought at 100 and marked at 110; 800 shares at 62.5.
    std::vector<SimFrame> ignored;
    // The amount is quantity times price, 2 * 100, without the contract size, which comes in only
    // when the position is marked.
    trade_->Accounts().MovePosition("ACC1", "HSIF6", 'B', 2, 200, ignored);
    // Bought at 62.0 and marked at 62.5: the cost must not show in any figure, as securities count
    // at their market value alone.
    trade_->Accounts().MovePosition("ACC1", "0005.HK", 'B', 800, int64_t{800} * 62000, ignored);
    ASSERT_TRUE(trade_->Market().SetLast("HSIF6", 110));
    ASSERT_TRUE(trade_->Market().SetLast("0005.HK", 62500));
    r = reply();
    // (220 - 200) * 50 = 1000.
    EXPECT_DOUBLE_EQ(r.pl, (2 * 110 - 200) * 50);
    EXPECT_DOUBLE_EQ(r.value, 800 * 62.5);
    EXPECT_DOUBLE_EQ(r.equity, 5000 + book.creditLimit + r.pl);
    // 5000 + 1000 + 50000 = 56000, with no credit line in it.
    EXPECT_DOUBLE_EQ(r.nav, 5000 + r.pl + r.value);

    // A maximum loan below the credit granted caps the line.
    ASSERT_TRUE(trade_->Accounts().SetLimit("ACC1", 3136, 2000, ignored));
    r = reply();
    // 5000 + 2000 + 1000 = 8000. The cap shows only because the credit limit is above 2000; a
    // smaller limit would count in full instead.
    EXPECT_DOUBLE_EQ(r.equity, 5000 + 2000 + r.pl);
}
