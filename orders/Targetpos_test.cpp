// Target positions: request numbering, the request a target entry builds,
// its warnings against the net position, and the close-position lines.
#include "orders/Targetpos.h"

#include "core/Textids.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "HK1" (2 decimals, lot 100, bid 10.00, ask 10.10); the account is long 300
// of it bought at 10.00.
// The fixture is the trade link the requests go out on.
class TargetPosTest : public qm::test::OrderCheckTest, public TTargetPosSender {
  protected:
    void SetUp() override
    {
        OrderCheckTest::SetUp();
        AddStock("HK1", 100);
        AddStock("HK2", 100);
        TAccPos pos{};
        qm::CopyCode(pos.ProdCode, "HK1");
        pos.PrevQty = 300;
        pos.PrevAmt = 300 * 1000;
        pos.DecInPrice = 2;
        ASSERT_EQ(ClientAcc.AccPosList->AddRecord(pos), 0);
        sender_ = TargetPosSender.Install(*this);
    }
    // Releases the seam before the base tears down, because the seam refers to this fixture
    // object. The numbering test has already released it by then, so this can be a second release.
    void TearDown() override
    {
        sender_.Release();
        OrderCheckTest::TearDown();
    }
    // Records the request before looking at the link state, so a failed send also appears in sent_
    // and its number can be checked.
    int32_t SendTarget(const TTargetPosReqData& request) override
    {
        sent_.push_back(request);
        return linkUp_ ? 0 : -1;
    }
    int32_t SendCloseCommand(int8_t kind) override
    {
        commands_.push_back(kind);
        return 0;
    }

    const TCheckPrompt prompt_{"Target Qty", false};
    std::vector<TTargetPosReqData> sent_;
    std::vector<int8_t> commands_;
    bool linkUp_ = true;
    qm::SeamToken sender_;
};

// NextReqNo belongs to a global object, so it is set to 1 for the expected numbers to hold in
// whatever order the tests run.
TEST_F(TargetPosTest, RequestsAreNumberedEvenWhenTheSendFails)
{
    TargetPosReq.NextReqNo = 1;
    EXPECT_EQ(TargetPosReq.Send("ACC1", "HK1", 'B', 100, 0, 6), 0);
    linkUp_ = false;
    EXPECT_EQ(TargetPosReq.Send("ACC1", "HK1", 'S', 0, 10.5, 0), -1);
    linkUp_ = true;
    EXPECT_EQ(TargetPosReq.Send("ACC1", "A PRODUCT CODE LONGER", 'S', 0, 10.5, 0), 0);
    ASSERT_EQ(sent_.size(), 3u);
    EXPECT_EQ(sent_[0].ReqNo, 1);
    EXPECT_EQ(sent_[1].ReqNo, 2);
    EXPECT_EQ(sent_[2].ReqNo, 3);
    // The 21-character code is cut to 16 and fills ProdCode without a terminator, so the string is
    // built with an explicit length. Reading it as a C string would run on into the next field.
    EXPECT_EQ(std::string(sent_[2].ProdCode, 16), "A PRODUCT CODE L");

    EXPECT_EQ(SendClosePosCommand(kRescanAccounts), 0);
    EXPECT_EQ(commands_, std::vector<int8_t>{kRescanAccounts});
    // With the fixture taken out of the seam, the default sender answers -1.
    sender_.Release();
    EXPECT_EQ(SendClosePosCommand(kCloseAllAccounts), -1) << "no link";
}

TEST_F(TargetPosTest, TheRequestFollowsModeAndOrderType)
{
    // Closing ignores the typed quantity, so 500 becomes 0. With the price disabled the text
    // "Market" is not read as a number: the price is 0 and the order type is market.
    const TTargetPosReqData close = BuildTargetRequest(kTargetClose, "HK1", 'B', {false, "Market", "500"});
    EXPECT_EQ(close.Qty, 0);
    EXPECT_EQ(close.OrderType, kOrderTypeMarket);
    EXPECT_EQ(close.Price, 0.0);
    const TTargetPosReqData limit = BuildTargetRequest(kTargetQty, "HK1", 'S', {true, "10.05", "200"});
    EXPECT_EQ(limit.Qty, 200);
    EXPECT_EQ(limit.BuySell, 'S');
    EXPECT_EQ(limit.OrderType, kOrderTypeLimit);
    EXPECT_DOUBLE_EQ(limit.Price, 10.05);
}

// The cases are measured against long 300: a long target of 300 changes nothing, 400 exceeds the
// holding, short 100 crosses to the other side, and 0 is merely flat, so its side does not count
// as a reversal.
TEST_F(TargetPosTest, WarningsAgainstTheNetPosition)
{
    const struct {
        char side;
        const char* qty;
        TextId warning;
    } cases[] = {{'B', "300", txt::NoText},
                 {'B', "400", txt::OverMaxNetPosition},
                 {'S', "100", txt::ReversePositionBehavior},
                 {'S', "0", txt::NoText}};
    for (const auto& c : cases)
        EXPECT_EQ(TargetWarningId("HK1", c.side, c.qty), c.warning) << c.side << " " << c.qty;
    EXPECT_EQ(TargetWarningId("HK2", 'S', "100"), txt::NoText) << "no position record";
    // Starts as the opposite of the expected value, so the check fails if the call leaves the flag
    // unwritten.
    bool settled = false;
    EXPECT_EQ(TargetNetText("HK1", &settled), " 300@10.0000");
    EXPECT_TRUE(settled);
}

TEST_F(TargetPosTest, TheServersUnknownNetQuantityIsShownAndReadAgain)
{
    TAccPos pos{};
    qm::CopyCode(pos.ProdCode, "HK2");
    pos.PrevQty = -999999999;
    pos.DecInPrice = 2;
    ASSERT_EQ(ClientAcc.AccPosList->AddRecord(pos), 0);
    bool settled = true;
    // The mark appears bare, without the leading blank or the average price that a known quantity
    // gets.
    EXPECT_EQ(TargetNetText("HK2", &settled), "-999999999");
    EXPECT_FALSE(settled);
}

TEST_F(TargetPosTest, ASendAsksAboutAReversalAndNeedsAPosition)
{
    // Answering no to the reversal question must stop the send: long 300 to short 100 asks once
    // and leaves sent_ empty.
    prompts_.answers = {false};
    EXPECT_EQ(SendTargetEntry(prompt_, kTargetQty, "HK1", 'S', {false, "", "100"}), TSendResult::Refused);
    EXPECT_EQ(prompts_.seen.size(), 1u);
    EXPECT_TRUE(sent_.empty());
    prompts_.seen.clear();
    // Without a position record the entry is refused with an error, and no question is asked.
    EXPECT_EQ(SendTargetEntry(prompt_, kTargetQty, "HK2", 'B', {false, "", "100"}), TSendResult::Refused);
    EXPECT_EQ(prompts_.seen, std::vector<std::string>{"error: No position to close!"});
    prompts_.seen.clear();
    // The target equals the present holding of 300, so no prompt appears and this is the one
    // request that reaches the link.
    EXPECT_EQ(SendTargetEntry(prompt_, kTargetQty, "HK1", 'B', {false, "", "300"}), TSendResult::Sent);
    EXPECT_TRUE(prompts_.seen.empty());
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(std::string(sent_[0].AccNo, 4), "ACC1");
}

} // namespace
