/*
 * Checks the typed-rule validation and grid text on their own, then saving, loading and reordering
 * against a real settings folder. The fixture gives the process a temporary folder, a test user
 * and fresh margin stores, and takes them down after each test. Tests change the shared
 * CutMargin() state, save it, and then either read the raw settings keys or load them back, so
 * both the stored form and the round trip are covered.
 */
#include "dealer/Cutrules.h"

#include "core/Regini.h"
#include "dealer/Cutmargin.h"
#include "tests/support/Programstate.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The period runs from 23:00 to 06:00, across midnight, so its start is a larger number than its
// end; the minutes keep their default of 0.
TCutRuleInput Input(const char* level, const char* margin, const char* marginClass = "GOLD",
                    const char* product = "HSI")
{
    TCutRuleInput input;
    input.marginClass = marginClass;
    input.instCode = product;
    input.fromHour = 23;
    input.toHour = 6;
    input.levelText = level;
    input.marginText = margin;
    return input;
}

// The margin stores and a settings folder of their own.
class CutRules : public qm::testsupport::ProgramStateTest {
  protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folder, and the removal below clears what an earlier run with the same id may
        // have left.
        folder_ = std::filesystem::temp_directory_path() / ("qm-cutrules-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        // The folder is set before any test opens the settings, to keep the tests away from the
        // real user's configuration.
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
        SetRegRoot("quelmont");
        SetRegUser("DEALER1");
        ASSERT_EQ(AccMgnInit(), 0);
        // CutMargin() is shared by the whole process, so values set by one test are put back to 0
        // before the next.
        CutMargin().mode = 0;
        CutMargin().toLevel = 0;
    }
    void TearDown() override
    {
        (void)AccMgnFree();
        SetRegUser("");
        std::filesystem::remove_all(folder_);
    }
    // The ASSERT macros need a function returning void, and a failure leaves this helper but not
    // the test that called it.
    void AddRule(const char* marginClass, const char* level)
    {
        TCutMarginRule rule;
        ASSERT_TRUE(MakeCutRule(Input(level, "5000", marginClass), rule));
        ASSERT_EQ(CutMargin().rules->AddRecord(rule), 0);
    }
    void Save()
    {
        // The settings are closed before the helper returns, so a test that opens them next starts
        // with a new handle.
        TRegIniPtr settings = OpenUserIni();
        ASSERT_EQ(CutMarginSaveRules(settings.get()), 0);
        ASSERT_TRUE(CloseIni(std::move(settings)));
    }
    std::string ClassAt(int32_t index) { return CutMargin().rules->At(index)->MarginClass; }

    std::filesystem::path folder_;
};

} // namespace

TEST(CutRuleInput, NumbersAndLimits)
{
    // In each refused case the other text is valid, so the failure can come from the named cause
    // alone.
    struct Case {
        const char* level;
        const char* margin;
        bool valid;
        const char* why;
    } cases[] = {
        {"50", "5000", true, "plain numbers"},
        {"+12.5", "0.5", true, "a sign and one point"},
        {"50", "0", false, "no margin per lot: the process would divide by it"},
        {"0", "5000", false, "a level of 0 never cuts"},
        {"-10", "5000", false, "a negative level"},
        {"50", "-1", false, "a negative margin would close negative lots"},
        {"5.0.1", "1", false, "two points"},
        {"", "1", false, "no level"},
        {"1234567890123456", "1", false, "sixteen digits"},
        {"50%", "1", false, "not a number"},
    };
    for (const Case& c : cases) {
        TCutMarginRule rule{};
        EXPECT_EQ(MakeCutRule(Input(c.level, c.margin), rule), c.valid) << c.why;
    }
    TCutMarginRule rule{};
    EXPECT_FALSE(MakeCutRule(Input("50", "1", ""), rule)) << "no class";
    EXPECT_FALSE(MakeCutRule(Input("50", "1", "GOLD", ""), rule)) << "no product";
}

TEST(CutRuleInput, RuleAndItsRow)
{
    TCutMarginRule rule{};
    ASSERT_TRUE(MakeCutRule(Input("50", "5000", "A-CLASS-LONGER-THAN-16"), rule));
    // Sixteen characters fill the field and leave no terminator, so the length is given
    // explicitly; the rest of the class name is cut off.
    EXPECT_EQ(std::string(rule.MarginClass, 16), "A-CLASS-LONGER-T");
    EXPECT_EQ(rule.PeriodFrom, 2300);
    // 6 hours times 100 plus 0 minutes is 600, with no leading zero until the cell text adds it.
    EXPECT_EQ(rule.PeriodTo, 600);
    EXPECT_DOUBLE_EQ(rule.CutLevel, 0.5);
    const std::array<std::string, 6> cells = CutRuleCells(rule);
    EXPECT_EQ(cells[1], "HSI");
    EXPECT_EQ(cells[2], "23:00");
    EXPECT_EQ(cells[3], "06:00");
    EXPECT_EQ(cells[4], "50%");
    EXPECT_EQ(cells[5], "5000.00");
}

// Runs the full round trip with two rules, whose different classes and levels would show a swapped
// order.
TEST_F(CutRules, SavedRulesLoadBackInTheirOrder)
{
    AddRule("A", "50");
    AddRule("B", "80");
    CutMargin().mode = 1;
    CutMargin().toLevel = 1;
    Save();
    {
        TRegIniPtr settings = OpenUserIni();
        // The typed 50 percent is stored as the fraction 0.5, and the rule at list index 0 is
        // found under Rule1.
        EXPECT_EQ(settings->ReadString("CutMargin\\Rule1", "CutLevel", ""), "0.5");
        EXPECT_EQ(settings->ReadString("CutMargin\\Rule2", "MarginClass", ""), "B");
        EXPECT_EQ(settings->ReadInteger("CutMargin\\Rule1", "PeriodFrom", 0), 2300);
    }
    (void)CutMargin().rules->ClearList();
    // Memory is emptied and reset first, so the values checked below can have come from the
    // settings alone.
    CutMargin().mode = 0;
    CutMargin().toLevel = 0;
    ASSERT_EQ(CutMarginLoadAll(), 0);
    ASSERT_EQ(CutMargin().rules->Count(), 2);
    EXPECT_EQ(ClassAt(0), "A");
    EXPECT_DOUBLE_EQ(CutMargin().rules->At(1)->CutLevel, 0.8);
    EXPECT_DOUBLE_EQ(CutMargin().rules->At(1)->MarginValue, 5000);
    EXPECT_EQ(CutMargin().mode, 1);
    EXPECT_EQ(CutMargin().toLevel, 1);
}

TEST_F(CutRules, MovingRenumbersAndDeletingLeavesNoStaleRule)
{
    AddRule("A", "50");
    AddRule("B", "60");
    AddRule("C", "70");
    EXPECT_EQ(MoveCutRule(0, -1), -1) << "the first rule cannot move up";
    EXPECT_EQ(MoveCutRule(2, 1), -1) << "the last rule cannot move down";
    // C moves from index 2 to 1, so the list is now A, C, B.
    EXPECT_EQ(MoveCutRule(2, -1), 1);
    EXPECT_EQ(ClassAt(1), "C");
    Save();
    // Index 2 holds B after the move, so A and C remain. The first save wrote three rule sections
    // and the second writes two, which makes a leftover Rule3 detectable.
    ASSERT_EQ(CutMargin().rules->Delete(2), 0);
    Save();
    TRegIniPtr settings = OpenUserIni();
    EXPECT_EQ(settings->ReadInteger("CutMargin", "RuleCount", 0), 2);
    EXPECT_EQ(settings->ReadString("CutMargin\\Rule2", "MarginClass", ""), "C");
    EXPECT_FALSE(settings->SectionExists("CutMargin\\Rule3")) << "the whole section is written again";
}

TEST_F(CutRules, ClassesComeFromTheirSection)
{
    {
        // The section is written by hand because the functions under test load classes but do not
        // save them.
        TRegIniPtr settings = OpenUserIni();
        settings->WriteInteger("CutMarginClass", "Count", 2);
        settings->WriteString("CutMarginClass", "1", "GOLD");
        settings->WriteString("CutMarginClass", "2", "SILVER");
        ASSERT_TRUE(CloseIni(std::move(settings)));
    }
    ASSERT_EQ(CutMarginLoadAll(), 0);
    ASSERT_EQ(CutMargin().classes->Count(), 2);
    EXPECT_STREQ(CutMargin().classes->At(1)->Name, "SILVER");
    // With the user cleared there are no user settings to open, although the lists still exist, so
    // the -1 comes from the settings and not from a missing list.
    SetRegUser("");
    EXPECT_EQ(CutMarginLoadAll(), -1) << "no user settings key";
    EXPECT_EQ(CutMarginLoadRules(nullptr), -1);
}
