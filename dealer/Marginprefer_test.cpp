/*
 * Checks the page's load, validation and store directly on the globals MarginAlert and UserRights,
 * with no dialog. The fixture gives each test all three rights and the default options and resets
 * both afterwards, so a test states only what it changes. The refusals are a table in which each
 * row edits a freshly loaded set of values and names the message expected.
 */
#include "dealer/Marginprefer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"
#include "dealer/Marginoptions.h"

namespace {

class MarginPreferTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        UserRights.Clear();
        MarginAlert = {};
        for (Right right : {Right::Administrator, Right::MarginAlert, Right::LoanAlert})
            SetRight(right, true);
    }
    void TearDown() override
    {
        // Rights and options are global, so anything left here would reach later tests in the same
        // program.
        UserRights.Clear();
        MarginAlert = {};
    }
};

TEST_F(MarginPreferTest, LevelsShowAsPercentAndStoreAsFractions)
{
    MarginAlert.Level2 = 0.3;
    TMarginPreferValues values = LoadMarginPrefer();
    EXPECT_EQ(values.level[1].marginLevel, "30");
    EXPECT_TRUE(values.level[1].popup) << "level 2 always pops up";
    // The fields go in the struct's order: enabled, margin percent, loan percent, popup, sound,
    // message. Every one differs from its default, so a field that is not stored shows up below.
    values.level[0] = {false, "40", "120", false, false, "low"};
    values.level[1] = {true, "20", "150", true, false, "very low"};
    values.sleepIntv = "60";
    ASSERT_EQ(ValidateMarginPrefer(values, MarginPreferRights()), std::nullopt);
    StoreMarginPrefer(values);
    const TMarginAlertOptions& m = MarginAlert;
    // The three flags start as true, so this fails if any one of them was not stored.
    EXPECT_FALSE(m.Enabled1 || m.ShowPopup1 || m.PlaySound1);
    EXPECT_DOUBLE_EQ(m.Level1, 0.4);
    // A loan level may pass 100 percent: "120" is stored as 1.2.
    EXPECT_DOUBLE_EQ(m.LoanAlertLevel1, 1.2);
    EXPECT_EQ(m.PopupMessage1, "low");
    EXPECT_TRUE(m.Enabled2 && m.ShowPopup2);
    EXPECT_FALSE(m.PlaySound2);
    EXPECT_DOUBLE_EQ(m.Level2, 0.2);
    EXPECT_DOUBLE_EQ(m.LoanAlertLevel2, 1.5);
    EXPECT_EQ(m.PopupMessage2, "very low");
    EXPECT_EQ(m.SleepInterval, 60);
}

struct MarginRefusal {
    const char* name;
    // Changes values loaded from the defaults, which pass every check, so the edit alone decides
    // the result.
    std::function<void(TMarginPreferValues&)> edit;
    TextId text; // txt::NoText: accepted
};

TEST_F(MarginPreferTest, OkRefusesTheFirstBadLevelWithItsMessage)
{
    // Equal levels are accepted and a step of one percent the wrong way is refused, which fixes
    // both comparisons at their edge.
    const std::vector<MarginRefusal> cases = {
        {"margin 1", [](TMarginPreferValues& v) { v.level[0].marginLevel = "?"; }, txt::InvalidMarginLevel1},
        {"margin 2", [](TMarginPreferValues& v) { v.level[1].marginLevel = "-1"; }, txt::InvalidMarginLevel2},
        {"margin 2 equal to 1",
         [](TMarginPreferValues& v) {
             v.level[0].marginLevel = "40";
             v.level[1].marginLevel = "40";
         },
         txt::NoText},
        {"margin 2 above 1",
         [](TMarginPreferValues& v) {
             v.level[0].marginLevel = "40";
             v.level[1].marginLevel = "41";
         },
         txt::MarginLevel2MustLess},
        {"loan 1", [](TMarginPreferValues& v) { v.level[0].loanLevel = "a"; }, txt::InvalidLoanPercent1},
        {"loan 2", [](TMarginPreferValues& v) { v.level[1].loanLevel = "b"; }, txt::InvalidLoanPercent2},
        {"loan 2 equal to 1",
         [](TMarginPreferValues& v) {
             v.level[0].loanLevel = "80";
             v.level[1].loanLevel = "80";
         },
         txt::NoText},
        {"loan 2 below 1",
         [](TMarginPreferValues& v) {
             v.level[0].loanLevel = "80";
             v.level[1].loanLevel = "79";
         },
         txt::LoanPercentLevel2Must},
        {"sleep", [](TMarginPreferValues& v) { v.sleepIntv = "-3"; }, txt::InvalidWatchdogSleep},
        {"margin before loan",
         [](TMarginPreferValues& v) {
             // Both edits are bad, and the loan one is on the first level; the margin message
             // still wins because the margin group is checked first.
             v.level[0].loanLevel = "x";
             v.level[1].marginLevel = "x";
         },
         txt::InvalidMarginLevel2},
    };
    for (const MarginRefusal& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded anew for each case, so that no edit carries over to the next.
        TMarginPreferValues values = LoadMarginPrefer();
        c.edit(values);
        const std::optional<std::string> message = ValidateMarginPrefer(values, MarginPreferRights());
        if (c.text == txt::NoText)
            EXPECT_EQ(message, std::nullopt);
        else
            EXPECT_EQ(message, std::optional<std::string>(GetLangText(c.text)));
    }
}

// An administrator with only one of the two alert rights edits only its levels.
TEST_F(MarginPreferTest, HiddenLevelsAreNotChecked)
{
    SetRight(Right::LoanAlert, false);
    const TMarginPreferRights rights = MarginPreferRights();
    EXPECT_TRUE(rights.visible && rights.marginLevelVisible);
    EXPECT_FALSE(rights.loanLevelVisible);
    TMarginPreferValues values = LoadMarginPrefer();
    // With the loan right this text would be refused with InvalidLoanPercent1.
    values.level[0].loanLevel = "garbage";
    EXPECT_EQ(ValidateMarginPrefer(values, rights), std::nullopt);
    // The margin alert right is still set, but it does not show the page without the administrator
    // right.
    SetRight(Right::Administrator, false);
    EXPECT_FALSE(MarginPreferRights().visible);
}

} // namespace
