/*
 * Drives the edit rules and the grid texts on a list held in memory; nothing here loads or saves.
 * Each test gets an empty list from SetUp, and the first one builds its table step by step through
 * Edit.
 */
#include "orders/Proddevedit.h"

#include "core/Commondata.h"
#include "core/Rights.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ProdDevEdit : public ::testing::Test {
  protected:
    void SetUp() override { ProdDevCreate(); }
    void TearDown() override { ProdDevFree(); }

    // A caller that does not care for the position may leave `index` out; a local then takes the
    // result.
    static TRuleEdit Edit(const char* group, int8_t type, int32_t lots, int32_t* index = nullptr)
    {
        int32_t ignored = -1;
        return AddOrUpdateRule(MakeProdDev(group, type, 0, 0.1, 0, lots), index ? index : &ignored);
    }
};

TEST_F(ProdDevEdit, AGroupHoldsOneAnyRuleOrRulesForTypes)
{
    struct Case {
        const char* group;
        int8_t type;
        TRuleEdit result;
    };
    // Each case depends on the ones before it. HSI 0, MHI 1 and MHI 2 are added, while the two
    // conflicts and the change add nothing, which leaves three rules.
    const Case cases[] = {
        {"HSI", 0, TRuleEdit::Added}, {"HSI", 1, TRuleEdit::Conflict}, {"MHI", 1, TRuleEdit::Added},
        {"MHI", 2, TRuleEdit::Added}, {"MHI", 0, TRuleEdit::Conflict}, {"HSI", 0, TRuleEdit::Changed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Edit(c.group, c.type, 1), c.result) << c.group << " " << int{c.type};
    EXPECT_EQ(ProdDevList->Count(), 3);

    int32_t index = -1;
    EXPECT_EQ(Edit("MHI", 1, 9, &index), TRuleEdit::Changed);
    EXPECT_EQ(index, 1) << "changed in place";
    EXPECT_EQ(ProdDevList->At(1)->MaxLots, 9);

    // Append does not look for duplicates, so equal rules can fill the table quickly.
    while (ProdDevList->Count() < TProdDevList::kCapacity)
        ASSERT_EQ(ProdDevList->Append(MakeProdDev("X", 1, 0, 0, 0, 0)), 0);
    // A group not yet in the table, so the edit gets as far as Append and finds no room.
    EXPECT_EQ(Edit("NEW", 0, 1), TRuleEdit::Full);
}

TEST_F(ProdDevEdit, InputsAndCells)
{
    EXPECT_EQ(RuleLots("7.9"), 7);
    EXPECT_EQ(RuleLots("abc"), 0);
    EXPECT_DOUBLE_EQ(RuleNumber("0.5x"), 0.5);
    // Action 5 has no text and must show as an empty cell, and the code fills its field without a
    // terminator.
    const TProdDev rule = MakeProdDev("ABCDEFGHIJKLMNOP", 2, 5, 0.1234567, 0.5, 3);
    const std::vector<std::string> cells = {ProdDevCell(rule, pdcProduct), ProdDevCell(rule, pdcType),
                                            ProdDevCell(rule, pdcAction),  ProdDevCell(rule, pdcRate),
                                            ProdDevCell(rule, pdcAmount),  ProdDevCell(rule, pdcMaxLots)};
    EXPECT_EQ(cells, (std::vector<std::string>{"ABCDEFGHIJKLMNOP", "Option", "", "0.1234567", "0.5", "3"}));
    // The rights are global: cleared here for a known start and again below for later tests.
    UserRights.Clear();
    EXPECT_EQ(ProdDevTypeCount(), 1);
    SetRight(Right::Derivatives, true);
    EXPECT_EQ(ProdDevTypeCount(), 4);
    UserRights.Clear();
}

} // namespace
