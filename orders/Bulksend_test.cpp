/*
 * Runs bulk sends against the multi-request list and reads back what was queued. The fixture
 * supplies a valid order, installs itself as the reply host so that confirmations are answered
 * from a script, and passes a counter as the random source, which makes the order of accounts
 * predictable. Login status, rights, options and the request list are shared globals, so SetUp
 * must prepare them before a send.
 */
#include "orders/Bulksend.h"

#include "core/Commondata.h"
#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Loginstate.h"
#include "links/Multireq.h"
#include "links/Replymsg.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

// One request of a bulk send as the tests compare them.
struct BulkQueued {
    std::string account;
    int32_t qty;
    std::string ref;
    uint8_t type;
    bool operator==(const BulkQueued&) const = default;
};

// GoogleTest prints mismatches through this. The type goes through int because a uint8_t would be
// streamed as a character.
std::ostream& operator<<(std::ostream& out, const BulkQueued& q)
{
    return out << "{" << q.account << " qty " << q.qty << " " << q.ref << " type " << int(q.type) << "}";
}

// Bounded by size because a full field, such as a 16-character reference, has no terminator.
std::string FixedText(const char* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

// Answers the order confirmations from a script (Yes when it is empty).
class BulkSendTest : public qm::test::OrderCheckTest, public TReplyMsgHost {
  protected:
    qm::SeamToken replyToken_;
    void SetUp() override
    {
        OrderCheckTest::SetUp();
        AddStock("HK1", 1);
        AccLoginStatus = AccStatus::Accessed;
        ASSERT_EQ(InitMultiReq(), 0);
        replyToken_ = ReplyMsgHost.Install(*this);
        WindowOptions.OrderConfirm = false;
        v_.fields.accNo = "GRP";
        v_.fields.accountGiven = true;
        v_.fields.condition = ocNormal;
        v_.fields.prodCode = "HK1";
        v_.fields.validity = {true, 0};
        v_.fields.price = {true, "10.00"};
        v_.fields.qty = "2";
        table_ = BuildConditionTable();
    }
    void TearDown() override
    {
        replyToken_.Release();
        FreeMultiReq();
        AccLoginStatus = AccStatus::Released;
        UserRights = {};
        OrderCheckTest::TearDown();
    }
    int32_t ShowYesNo(TReplyPopup, std::string_view, std::string_view, int32_t) override
    {
        ++confirmations_;
        const bool yes = confirms_.empty() || confirms_.front();
        if (!confirms_.empty())
            confirms_.pop_front();
        return yes ? kIdYes : kIdNo;
    }

    // The draws count up from 0 and go on across several sends in one test; with a single account
    // any draw picks it, as n % 1 is 0. The empty last argument means no account switch.
    TSendResult Send(const std::vector<std::string>& entries, char side = 'B')
    {
        return SendBulkOrder(prompt_, table_, v_, side, entries, [this] { return next_++; }, {});
    }
    // Empties the list after reading, so the next call sees just the later requests. The fields
    // are copied into strings first, since r refers to an item of the list.
    static std::vector<BulkQueued> Queue()
    {
        std::vector<BulkQueued> out;
        for (int32_t i = 0; i < MRList->Count(); ++i) {
            const TOrderReqData& r = *MRList->At(i);
            out.push_back({FixedText(r.Account, sizeof r.Account), r.Order.Qty,
                           FixedText(r.Order.Ref, sizeof r.Order.Ref), r.RequestType});
        }
        ClearMRList();
        return out;
    }
    std::string Error(TextId id) const { return "error: " + std::string(GetLangText(id)); }

    const TCheckPrompt prompt_{"Bulk Enter Order", false};
    TOrderEntryValues v_;
    TConditionTable table_;
    int32_t next_ = 0;
    std::deque<bool> confirms_;
    int32_t confirmations_ = 0;
};

TEST_F(BulkSendTest, EveryAccountGetsTheQuantityTimesItsRatioInTheDrawnOrder)
{
    // The ratio of C3 is the text 1,000 with its separator: 2 * 1000 gives quantity 2000, and the
    // reference prints the ratio without the comma.
    ASSERT_EQ(Send({"A1,1", "B2,3", "C3,1,000"}), TSendResult::Sent);
    // Draws 0, 1, 2 over 3, 2 and 1 accounts left: A1, C3, B2.
    EXPECT_EQ(Queue(), (std::vector<BulkQueued>{{"A1", 2, "@BULK-GRP-1", kReqAddOrder},
                                                {"C3", 2000, "@BULK-GRP-1000", kReqAddOrder},
                                                {"B2", 6, "@BULK-GRP-3", kReqAddOrder}}));
    EXPECT_TRUE(prompts_.seen.empty());
}

TEST_F(BulkSendTest, TheReferenceIsCutToSixteenCharacters)
{
    char ref[16];
    // The full text @BULK-ABCDEFG-100 has 17 characters, so the last 0 is dropped. The shorter
    // reference then reuses the same array, which shows that old bytes are cleared: ref[15] held
    // the character 0 before.
    BulkReference("ABCDEFG", 100, ref);
    EXPECT_EQ(std::string(ref, sizeof ref), "@BULK-ABCDEFG-10");
    BulkReference("G", 5, ref);
    EXPECT_EQ(FixedText(ref, sizeof ref), "@BULK-G-5");
    EXPECT_EQ(ref[15], 0);
}

TEST_F(BulkSendTest, ADeclinedConfirmationSkipsOnlyThatAccount)
{
    WindowOptions.OrderConfirm = true;
    confirms_ = {true, false, true};
    TBulkSend outcome;
    // A constant draw of 0 takes the front of what is left, so the accounts come as listed and the
    // second answer, No, falls on B2.
    ASSERT_EQ(SendBulkOrder(
                  prompt_, table_, v_, 'S', {"A1,1", "B2,2", "C3,3"}, [] { return 0; }, {}, &outcome),
              TSendResult::Sent);
    EXPECT_EQ(confirmations_, 3);
    EXPECT_EQ(outcome.requested, 2);
    EXPECT_EQ(outcome.declined, 1);
    const std::vector<BulkQueued> queued = Queue();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].account, "A1");
    EXPECT_EQ(queued[1].account, "C3");
}

TEST_F(BulkSendTest, OneBadEntryRefusesTheWholeSendBeforeAnythingGoesOut)
{
    // Two cases lie one above the limit of 999999999: the product 2 * 500000000 and the bare ratio
    // 1000000000. An empty ratio is refused as no number, while 0 and -1 parse and then fail the
    // range.
    struct Case {
        std::vector<std::string> entries;
        std::string qty;
        TextId refusal;
    } cases[] = {
        {{"A1,1", "B2,abc"}, "2", txt::InvalidVolRatio},
        {{"A1,1", "B2,-1"}, "2", txt::OrderInvalidQuantity},
        {{"A1,1", "B2,"}, "2", txt::InvalidVolRatio},
        {{"A1,1", "B2,0"}, "2", txt::OrderInvalidQuantity},
        {{"A1,1000000000"}, "1", txt::OrderInvalidQuantity},
        {{"A1,1", "B2,500000000"}, "2", txt::OrderInvalidQuantity},
        {{"A1,999999999", "B2,5"}, "3", txt::OrderInvalidQuantity},
        {{}, "2", txt::BulkInvalidAccount},
    };
    for (const Case& c : cases) {
        prompts_.seen.clear();
        v_.fields.qty = c.qty;
        EXPECT_EQ(Send(c.entries), TSendResult::Refused);
        ASSERT_EQ(prompts_.seen.size(), 1u);
        // rfind from position 0 tests for a prefix, since the refusal can go on with the account's
        // name.
        EXPECT_EQ(prompts_.seen[0].rfind(Error(c.refusal), 0), 0u) << prompts_.seen[0];
        EXPECT_TRUE(Queue().empty()) << prompts_.seen[0];
    }
    // The limit itself is allowed: 1 * 999999999 passes, here written with a plus sign and
    // separators.
    v_.fields.qty = "1";
    EXPECT_EQ(Send({"A1,+999,999,999"}), TSendResult::Sent);
    EXPECT_EQ(Queue().at(0).qty, 999999999);
}

TEST_F(BulkSendTest, TheFieldChecksComeFirst)
{
    struct Case {
        const char* group;
        const char* qty;
        const char* price;
        TextId refusal;
    } cases[] = {
        {"", "2", "10.00", txt::InvalidAccount},
        {"GRP", "0", "10.00", txt::OrderInvalidQuantity},
        {"GRP", "1000000000", "10.00", txt::OrderInvalidQuantity},
        {"GRP", "2", "x", txt::InvalidPrice},
    };
    for (const Case& c : cases) {
        prompts_.seen.clear();
        v_.fields.accNo = c.group;
        v_.fields.qty = c.qty;
        v_.fields.price.text = c.price;
        EXPECT_EQ(Send({"A1,1"}), TSendResult::Refused);
        EXPECT_EQ(prompts_.seen, std::vector<std::string>{Error(c.refusal)}) << c.group << c.qty << c.price;
    }
    EXPECT_TRUE(Queue().empty());
    prompts_.seen.clear();
    // v_ still has the price x of the last case, so this message also shows that an empty table is
    // refused before the fields are checked.
    EXPECT_EQ(SendBulkOrder(prompt_, TConditionTable{}, v_, 'B', {"A1,1"}, [] { return 0; }, {}),
              TSendResult::Refused);
    EXPECT_EQ(prompts_.seen, std::vector<std::string>{"error: Send order not allowed!"});
}

TEST_F(BulkSendTest, InactiveOrdersAndBookingsTakeTheirRequestTypes)
{
    v_.inactive = true;
    ASSERT_EQ(Send({"A1,1"}), TSendResult::Sent);
    EXPECT_EQ(Queue().at(0).type, kReqAddInactive);
    SetRight(Right::TradeBooking, true);
    table_ = BuildConditionTable();
    // v_.inactive is still true, so this also covers the condition being weighed before the
    // inactive flag.
    v_.fields.condition = ocTradeBooking;
    v_.fields.execBrokerId = {true, "12"};
    v_.fields.clearBrokerId = {true, "345"};
    ASSERT_EQ(Send({"A1,1"}), TSendResult::Sent);
    // Read straight from the list because BulkQueued leaves out Ref2, where the first broker is
    // padded to 8 characters. Queue is not called, so the list is cleared by hand.
    ASSERT_EQ(MRList->Count(), 1);
    EXPECT_EQ(MRList->At(0)->RequestType, kReqAddTrade) << "a booking is a trade, not an order";
    EXPECT_EQ(FixedText(MRList->At(0)->Order.Ref2, sizeof MRList->At(0)->Order.Ref2), "12      345");
    ClearMRList();
}

TEST_F(BulkSendTest, TheFirstAccountBecomesCurrentWhenNoneIs)
{
    std::memset(ClientAcc.AccNo, 0, sizeof ClientAcc.AccNo);
    std::vector<std::string> switched;
    // Draw 1 of two accounts picks B2, the second listed. The callback fills ClientAcc.AccNo, so
    // A1, drawn next, causes no second switch.
    ASSERT_EQ(SendBulkOrder(
                  TCheckPrompt{}, table_, v_, 'B', {"A1,1", "B2,1"}, [] { return 1; },
                  [&switched](const char* account) {
                      switched.push_back(account);
                      qm::CopyCode(ClientAcc.AccNo, account);
                  }),
              TSendResult::Sent);
    EXPECT_EQ(switched, std::vector<std::string>{"B2"});
    ClearMRList();
}

TEST_F(BulkSendTest, TheClockSeededSourceStaysInRange)
{
    const TBulkRandom random = ClockSeededBulkRandom();
    for (int i = 0; i < 1000; ++i) {
        // Just the bounds are checked, because the seed comes from the clock and the values are
        // not known beforehand.
        const int32_t value = random();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
    }
}

} // namespace
