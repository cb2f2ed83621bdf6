// The questions asked before an order request goes out.
#include <gtest/gtest.h>

#include "links/Replymsgtestkit.h" // first: it names ::testing inside qm

#include <cstdio>
#include <string>
#include <vector>

#include "core/Langtext.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "links/Replymsg.h"
#include "orders/Orderconfirm.h"

namespace {

using qm::test::kAskColour;
using qm::test::MakeOrder;
using qm::test::ReplyMsg;

// Pop-up results 6, 7 and 2 stand for Yes, No and closed; only the first lets the request go on.
// The fixture records each question and sound, and its answer member is what the next pop-up
// returns.
TEST_F(ReplyMsg, ConfirmationAsksOnlyWhenSwitchedOn)
{
    AllSoundsOn();
    const TAccOrder order = MakeOrder("HSIF6", 'S', 1, 100);
    WindowOptions.OrderConfirm = false;
    EXPECT_TRUE(ConfirmRequest(kReqAddOrder, "ACC1", order));
    EXPECT_TRUE(questions.empty());

    WindowOptions.OrderConfirm = true;
    struct Case {
        int32_t result;
        bool goesOn;
    };
    for (const Case c : {Case{6, true}, Case{7, false}, Case{2, false}}) {
        answer = c.result;
        EXPECT_EQ(ConfirmRequest(kReqAddOrder, "ACC1", order), c.goesOn) << c.result;
    }
    // Three, not four: the call made with the option off asked nothing.
    ASSERT_EQ(questions.size(), 3u);
    const std::string caption = std::string(RequestTypeText(kReqAddOrder)) + GetLangText(txt::Confirm);
    EXPECT_EQ(questions[0].caption, caption);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(questions[0].text.rfind(caption + "\n\n" + GetLangText(txt::ReplyAccount), 0), 0u);
    EXPECT_EQ(questions[0].colour, kAskColour);
    EXPECT_EQ(sounds, (std::vector<TSoundIndex>{sndConfirm, sndConfirm, sndConfirm}));

    // Starts at a value that is neither answer, to prove that a closed question resets it to 0.
    int yes = -1;
    answer = 0;
    EXPECT_EQ(AskYesNoBySide("q", "c", 'B', &yes), -1);
    EXPECT_EQ(yes, 0);
}

// The extra sentence needs both rights. The first call runs before they are granted and the second
// after, so the two recorded texts differ in just that sentence.
TEST_F(ReplyMsg, ApprovalQuestionPromisesTheMarketOnlyWithBothRights)
{
    const TAccOrder order = MakeOrder("HSIF6", 'B', 1, 100);
    EXPECT_TRUE(ConfirmApprovalRequest(kReqAddOrder, "ACC1", order, "over limit"));
    SetRight(Right::ApprovalRequeue, true);
    SetRight(Right::OrderApproval, true);
    // The first call relied on the fixture's default answer, which is Yes.
    answer = 7;
    EXPECT_FALSE(ConfirmApprovalRequest(kReqAddOrder, "ACC1", order, "over limit"));
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].popup, TReplyPopup::Approval);
    EXPECT_EQ(questions[0].caption, GetLangText(txt::WaitApproval));
    const std::string head = std::string("over limit!\n") + GetLangText(txt::RequestApproval);
    EXPECT_EQ(questions[0].text.rfind(head + "\n\n", 0), 0u);
    EXPECT_EQ(questions[1].text.rfind(head + GetLangText(txt::IfEnoughApprovalAmountOrder) + "\n\n", 0), 0u);
}

// Side '1' must read as Sell in the details and give the sell colour on the pop-up.
TEST_F(ReplyMsg, SpreadConfirmationListsBothLegsAndAsksOnTheLegSide)
{
    WindowOptions.OrderConfirm = true;
    TSpreadOrder spread{};
    std::snprintf(spread.leg1Account, sizeof spread.leg1Account, "ACC1");
    std::snprintf(spread.leg2Account, sizeof spread.leg2Account, "ACC2");
    spread.side = '1';
    spread.priceDiff = 2.5;
    spread.orderFirst = 2;
    std::snprintf(spread.leg1Code, sizeof spread.leg1Code, "HSIZ6");
    // Without a product code leg 2 has no id or quantity line, though its account is still listed.
    spread.leg1Qty = 3; // leg 2 has no product: left out
    answer = 7;
    EXPECT_FALSE(ConfirmRequestCustom(1, spread));
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].colour, kAskColour);
    const std::string details =
        "Leg 1 Account: [ACC1]\nLeg 2 Account: [ACC2]\n\nCmd: Sell\nPrice Diff: 2.50\n"
        "Order First: Leg 2 First\n\nLeg 1 Id: HSIZ6\nLeg 1 Qty: 3\n";
    EXPECT_EQ(FormatSpreadOrderDetails(spread), details);
    EXPECT_EQ(questions[0].text, questions[0].caption + "\n\n" + details);

    WindowOptions.OrderConfirm = false;
    EXPECT_TRUE(ConfirmRequestCustom(1, spread));
    // Still the one question from before: the switched-off confirmation returned true without
    // asking.
    EXPECT_EQ(questions.size(), 1u);
}

} // namespace
