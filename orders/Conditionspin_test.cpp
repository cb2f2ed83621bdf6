/*
 * Runs StepConditionField over a table of edits and situations and checks both the result and the
 * text left behind. The bases are prices at which HK1's tick is 0.05, so a step shows as a change
 * of 0.05 and a step stopped by a bound as no change.
 */
#include "orders/Conditionspin.h"

#include "orders/Orderchecks.h"
#include "orders/Ordertestkit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qm::test::Key;

class ConditionSpin : public qm::test::OrderCheckTest {};

// HK1 steps by 0.05 and buys at 10.00.
TEST_F(ConditionSpin, EachEditStepsFromItsBaseWithinItsBounds)
{
    AddStock("HK1");
    TConditionSpinBases typed;
    typed.price = "10.20";
    typed.stopLevel = "10.00";
    typed.ocoLevel = "10.00";
    // Differs from `typed` in the flag alone: the typed price stays filled in, but the profit and
    // open tolerance rows then take their base from the store's buy price.
    TConditionSpinBases bbMarket = typed;
    bbMarket.bbMarket = true;
    // An empty level takes the base without stepping, so up and down both give 10.20. An empty
    // profit counts as 0 and steps to 0.05.
    const struct {
        const char* name;
        TConditionField field;
        const char* code;
        const char* text;
        int32_t direction;
        TConditionSpinBases bases;
        bool stepped;
        const char* expected;
    } cases[] = {
        {"empty level starts at the price", TConditionField::StopLevel, "HK1", "", kStepUp, typed, true,
         "10.20"},
        {"OCO level", TConditionField::OcoLevel, "HK1", "10.20", kStepDown, typed, true, "10.15"},
        {"stop price", TConditionField::StopPrice, "HK1", "", kStepDown, typed, true, "10.20"},
        {"stop tolerance up", TConditionField::StopTol, "HK1", "0.05", kStepUp, typed, true, "0.10"},
        {"stop tolerance stops at 0", TConditionField::StopTol, "HK1", "0.00", kStepDown, typed, true,
         "0.00"},
        {"trail step stops at one tick", TConditionField::TrailStep, "HK1", "0.05", kStepDown, typed, true,
         "0.05"},
        {"OCO tolerance", TConditionField::OcoTol, "HK1", "0.05", kStepUp, typed, true, "0.10"},
        {"loss tolerance stops at 0", TConditionField::LossTol, "HK1", "0.00", kStepDown, typed, true,
         "0.00"},
        {"loss stops at one tick", TConditionField::Loss, "HK1", "0.05", kStepDown, typed, true, "0.05"},
        {"profit from the buy price", TConditionField::Profit, "HK1", "", kStepUp, bbMarket, true, "0.05"},
        {"open tolerance from the buy price", TConditionField::OpenTol, "HK1", "0.05", kStepUp, bbMarket,
         true, "0.10"},
        {"unknown product", TConditionField::StopTol, "NONE", "0.05", kStepUp, typed, false, "0.05"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(StepConditionField(c.field, text, c.direction, Key(c.code), c.bases), c.stepped) << c.name;
        // Checked for the unknown product too: its text must stay "0.05".
        EXPECT_EQ(text, c.expected) << c.name;
    }
}

} // namespace
