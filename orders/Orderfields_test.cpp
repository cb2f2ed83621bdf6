/*
 * Runs the field checks of the full order form on one valid HK1 order, changes a few fields at a
 * time and compares the first message that the prompt receives. FirstMessage empties the message
 * log, runs CheckOrderFields and checks that the result fits the last message. Questions take
 * their answers from `prompts_.answers`, so a test queues one before each check that asks. Rights,
 * the account and the product data are global: the table test clears the rights itself, while the
 * fixture tests change that state directly and rely on SetUp for the start values.
 */
#include "orders/Orderfields.h"

#include "core/Commondata.h"
#include "core/Kvttimer.h"
#include "core/Rights.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Seen = std::vector<std::string>;

TEST(ConditionTable, FollowsTheRights)
{
    struct Case {
        std::vector<Right> rights;
        std::vector<int32_t> codes;
    };
    const Case cases[] = {
        {{}, {ocNormal}},
        {{Right::Oco, Right::TimeToSend, Right::BullBear, Right::EnhancedStop, Right::Iceberg},
         {ocNormal, ocEnhancedStop, ocOco, ocBullBear, ocTimeToSend, ocIceberg}},
        {{Right::TradeBooking, Right::ManualTrade}, {ocNormal, ocTradeBooking, ocManualTrade}},
        {{Right::BookingOnly}, {}},
        {{Right::BookingOnly, Right::TradeBooking, Right::Oco, Right::TimeToSend, Right::BullBear,
          Right::EnhancedStop, Right::Iceberg},
         {ocTradeBooking}}, // booking-only users get no ordinary condition
    };
    // Rights are cleared first, since those of the previous case would otherwise add conditions to
    // this one.
    for (const Case& c : cases) {
        UserRights.Clear();
        for (Right right : c.rights)
            SetRight(right, true);
        const TConditionTable table = BuildConditionTable();
        // Only the first `count` entries of the fixed array of 11 belong to the table; the rest
        // are filler that must not reach the comparison.
        std::vector<int32_t> codes(table.codes.begin(), table.codes.begin() + table.count);
        EXPECT_EQ(codes, c.codes);
        // `count` is the first index past the end, the one an off-by-one error would let through.
        EXPECT_EQ(table.ConditionOfIndex(table.count), -1);
    }
    // The rights of the last case are still set here: a booking-only user is offered trade booking
    // alone, so it sits at index 0.
    EXPECT_EQ(BuildConditionTable().IndexOfCondition(ocTradeBooking), 0);
    EXPECT_EQ(BuildConditionTable().IndexOfCondition(11), -1);
    UserRights.Clear();
    EXPECT_EQ(ValidityItemCount(), 3);
    // GtcOrders alone is enough to raise the list from 3 to 5 items.
    SetRight(Right::GtcOrders, true);
    EXPECT_EQ(ValidityItemCount(), 5);
    UserRights.Clear();
    EXPECT_EQ(ConditionCodeName(ocIceberg), "Iceberg");
    // 11 is the first code above ocIceberg, which is 10.
    EXPECT_EQ(ConditionCodeName(11), "");
}

// Holds a normal order that passes every check without a message: 100 pieces of HK1, which is one
// board lot of 100, at 10.00. A test then breaks only what it is about.
class OrderFields : public qm::test::OrderCheckTest {
  protected:
    void SetUp() override
    {
        OrderCheckTest::SetUp();
        AddStock("HK1", 100);
        fields_.accNo = "ACC1";
        fields_.condition = ocNormal;
        fields_.prodCode = "HK1";
        fields_.validity = {true, 0};
        fields_.price = {true, "10.00"};
        fields_.qty = "100";
    }
    // The first message of a check of the fields, "" when it passes silently.
    std::string FirstMessage(bool checkRef = true)
    {
        // Emptied on each call, so a test can check several states in a row and still see only the
        // messages of the latest one.
        prompts_.seen.clear();
        const bool passed = CheckOrderFields(prompt_, fields_, checkRef);
        // Silence must mean success, and a last message that is an error must mean failure. When
        // the last message is a question the result depends on the answer, so it is not checked
        // here.
        if (prompts_.seen.empty()) {
            EXPECT_TRUE(passed) << "a silent check passes";
        } else if (prompts_.seen.back().starts_with("error")) {
            EXPECT_FALSE(passed) << "a refusal stops";
        }
        // The first message is returned although the result was judged by the last one, because a
        // question may come before a refusal.
        return prompts_.seen.empty() ? "" : prompts_.seen.front();
    }

    TCheckPrompt prompt_{"Order Entry", false};
    TOrderFieldValues fields_;
};

TEST_F(OrderFields, EachFieldIsRefusedWithItsText)
{
    // Proves that the starting values pass, so a message in the cases below comes from the change
    // made there.
    EXPECT_EQ(FirstMessage(), "");
    struct Case {
        const char* expected;
        std::function<void(TOrderFieldValues&)> change;
    };
    const Case cases[] = {
        {"error: Change account first!", [](auto& f) { f.accNo = "ACC2"; }},
        {"error: Please select condition!", [](auto& f) { f.condition = -1; }},
        {"error: Invalid product!", [](auto& f) { f.prodCode = "NOPE"; }},
        {"error: Invalid validity!", [](auto& f) { f.validity.index = 5; }},
        {"error: Invalid date!",
         [](auto& f) {
             // Index 4 is the choice that uses specDate. Two days back is refused, while the next
             // test shows that yesterday passes.
             f.validity.index = 4;
             f.specDate = Today() - 2 * 86400;
         }},
        {"error: Invalid conditional type!", [](auto& f) { f.stopOrderChecked = true; }},
        {"error: Invalid trigger level!",
         [](auto& f) {
             // A type is chosen here, unlike in the case above where the index stays -1, so that
             // the check gets as far as the unreadable trigger price.
             f.stopOrderChecked = true;
             f.stopOrderIndex = 0;
             f.stopPrice = "x";
         }},
        {"error: Invalid price!", [](auto& f) { f.price.text = "10.0.0"; }},
        {"error: Invalid quantity!", [](auto& f) { f.qty = "0"; }},
        {"error: Invalid quantity!", [](auto& f) { f.qty = "1000000000"; }},
        {"error: Not in Board Lot!",
         [](auto& f) {
             // The board lot is tested with an OCO order because normal orders may be odd: 150 is
             // no multiple of 100.
             f.condition = ocOco;
             f.qty = "150";
         }},
        {"error: Select Buy or Sell first!",
         [](auto& f) {
             // The side is switched on with nothing selected; a side that is switched off would
             // not be asked for.
             f.condition = ocEnhancedStop;
             f.stopSide = {true, -1};
         }},
        {"error: Invalid trailing stop step size!",
         [](auto& f) {
             // A step of 0 is a readable number, so this shows that it has to be above 0 as well.
             f.condition = ocEnhancedStop;
             f.trailStep = {true, "0"};
         }},
        {"error: Invalid profit!",
         [](auto& f) {
             f.condition = ocBullBear;
             f.profit = {true, "0"};
         }},
        {"error: Invalid loss tolerance!",
         [](auto& f) {
             // A tolerance may be 0 but not negative, unlike a profit, where 0 is already refused.
             f.condition = ocBullBear;
             f.lossTol = {true, "-0.05"};
         }},
        {"error: Invalid OCO stop!",
         [](auto& f) {
             // With a side chosen the check goes on to the level, and an empty text that is
             // enabled counts as invalid.
             f.condition = ocOco;
             f.ocoSide = {true, 0};
             f.ocoLevel = {true, ""};
         }},
        {"error: Execution Broker Id Too Long!",
         [](auto& f) {
             f.condition = ocTradeBooking;
             f.execBrokerId = {true, "123456789"};
         }},
        {"error: Reference cannot start with special charater!", [](auto& f) { f.ref = "_x"; }},
        {"error: Reference is too long (at most 16 characters)!",
         [](auto& f) { f.ref = "ABCDEFGHIJKLMNOPQ"; }},
    };
    // Each case starts again from this copy, so a field broken by one case can't cause the message
    // of the next.
    const TOrderFieldValues valid = fields_;
    for (const Case& c : cases) {
        fields_ = valid;
        c.change(fields_);
        EXPECT_EQ(FirstMessage(), c.expected);
    }
}

TEST_F(OrderFields, OrderOfTheChecksAndWhatTheyLetThrough)
{
    // The account comes before everything, the product before the price.
    fields_.accNo = "";
    fields_.prodCode = "NOPE";
    // With no account given an empty number asks for a change of account; once accountGiven is
    // set, the same empty number is an invalid account.
    EXPECT_EQ(FirstMessage(), "error: Change account first!");
    fields_.accountGiven = true;
    EXPECT_EQ(FirstMessage(), "error: Invalid Account!");
    fields_.accNo = "ACC1";
    fields_.price.text = "bad";
    // Product and price are both wrong here, and only the product is reported because it is
    // checked first.
    EXPECT_EQ(FirstMessage(), "error: Invalid product!");

    fields_.prodCode = "HK1";
    fields_.price = {true, "10.00"};
    fields_.qty = "150"; // normal orders are not held to the board lot
    EXPECT_EQ(FirstMessage(), "");
    fields_.validity.index = 4;
    fields_.specDate = Today() - 86400; // yesterday passes
    EXPECT_EQ(FirstMessage(), "");
    // An underscore is refused only as the first character.
    fields_.ref = "a_b";
    EXPECT_EQ(FirstMessage(), "");
    fields_.ref = "_b";
    EXPECT_EQ(FirstMessage(false), "") << "only with the reference check";

    // An empty AccNo in ClientAcc means nobody is logged in, and this is reported ahead of a wrong
    // account in the form.
    ClientAcc.AccNo[0] = 0;
    fields_.accountGiven = false;
    EXPECT_EQ(FirstMessage(), "error: Account not logged in!");
}

TEST_F(OrderFields, DeviationQuestionsOfPriceLevelAndTolerance)
{
    fields_.price.text = "12.00"; // over 10.10 by more than 10%
    // One answer of No is queued; it ends the check at the question, so no later field can add a
    // message.
    prompts_.answers = {false};
    // The limit in the text is 10.10 x 1.10 = 11.11, and 12.00 lies above it.
    EXPECT_EQ(FirstMessage(), "ask: Price: Over price deviation of 10.00%(11.11)! Continue?");

    fields_.price.text = "10.00";
    fields_.condition = ocOco;
    fields_.ocoSide = {true, 1};
    fields_.ocoLevel = {true, "8.00"};
    fields_.ocoTol = {true, "0.00"}; // 0 is allowed
    prompts_.answers = {false};
    // 8.00 lies under the limit of 9.00, which is 10.00 less 10%.
    EXPECT_EQ(FirstMessage(), "ask: Stop: Below price deviation of 10.00%(9.00)! Continue?");

    // The level is put back within its range first, so that the tolerance is the first field to
    // ask: 1.50 is more than 10% of 10.00, which is 1.00.
    fields_.ocoLevel.text = "10.00";
    fields_.ocoTol.text = "1.50"; // more than 10% of the limit price
    prompts_.answers = {false};
    EXPECT_EQ(FirstMessage(), "ask: Toler: Over price deviation of 10.00%(+/-1.00)! Continue?");

    FindProduct(qm::test::Key("HK1"))->ProductType = 3; // spreads skip the level, not the range
    prompts_.answers = {false};
    // 8.00 raised the level question above; for this product type it is passed over and the
    // tolerance question comes first.
    fields_.ocoLevel.text = "8.00";
    EXPECT_EQ(FirstMessage(), "ask: Toler: Over price deviation of 10.00%(+/-1.00)! Continue?");
}

TEST_F(OrderFields, QuantityAndValueLimitsAsk)
{
    // MaxQty counts board lots: 2 x 100 gives the limit of 200, which 300 exceeds.
    OrderRequest.MaxQty = 2;
    fields_.qty = "300";
    prompts_.answers = {false};
    EXPECT_EQ(FirstMessage(), "ask: Over your quantity limit of 200! Continue?");

    // 0 switches the quantity limit off, so only the value limit is left to test.
    OrderRequest.MaxQty = 0;
    OrderRequest.MaxOrderValue = 2000;
    EXPECT_EQ(FirstMessage(), "") << "the value limit needs its right";
    // The order is worth 300 x 10.00 = 3,000, above the limit of 2,000, but the question comes
    // only with this right.
    SetRight(Right::OrderValueLimit, true);
    prompts_.answers = {false};
    EXPECT_EQ(FirstMessage(), "ask: Over your order value limit of 2000! Continue?");
}

TEST_F(OrderFields, ValueAndQuantityTexts)
{
    double value = 0;
    EXPECT_TRUE(OrderValue("HK1", {true, "10.00"}, "1,000", &value));
    EXPECT_DOUBLE_EQ(value, 10000) << "1,000 x 10.00 in the product's own currency";
    // A price that is switched off has no value to show, even when its text is readable.
    EXPECT_FALSE(OrderValue("HK1", {false, "10.00"}, "1000", &value));
    EXPECT_FALSE(OrderValue("HK1", {true, "10.00"}, "x", &value));

    std::string qty = "1000";
    EXPECT_TRUE(NormalizeQtyText("HK1", qty));
    EXPECT_EQ(qty, "1,000");
    qty = "1.5";
    // A fraction is no quantity, so the typed text must stay as it was for the user to correct.
    EXPECT_FALSE(NormalizeQtyText("HK1", qty));
    EXPECT_EQ(qty, "1.5");
}

} // namespace
