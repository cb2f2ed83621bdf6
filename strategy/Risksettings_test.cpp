#include "strategy/Risksettings.h"

#include "strategy/Scriptercommonddata.h"

#include <gtest/gtest.h>

namespace {

TRiskSettings ValidSettings()
{
    TRiskSettings s;
    s.prodCode = "HSIZ6";
    s.runType = 0;
    return s;
}

TEST(RiskSettingsChecks, RefuseInTheirOrder)
{
    struct Case {
        const char* name;
        void (*change)(TRiskSettings&);
        const char* message;
    };
    const Case cases[] = {
        {"valid", [](TRiskSettings&) {}, ""},
        {"no product", [](TRiskSettings& s) { s.prodCode.clear(), s.posLimit = 0; },
         "Please input the product code!"},
        {"no quantity", [](TRiskSettings& s) { s.posLimit = 0, s.runType = -1; },
         "Please input the order quantity!"},
        {"max 0 has no bound", [](TRiskSettings& s) { s.maxSize = 0, s.minSize = 5; }, ""},
        {"min equals max", [](TRiskSettings& s) { s.maxSize = 5, s.minSize = 5, s.runType = -1; },
         "The max per trade size should be larger than min per trade size!"},
        {"no run type", [](TRiskSettings& s) { s.runType = -1; }, "Please select a strategy running mode!"},
        {"timer without interval", [](TRiskSettings& s) { s.runType = 1, s.runInterval = 0; },
         "Please input the run time interval!"},
        {"per bar ignores the interval", [](TRiskSettings& s) { s.runType = 2, s.runInterval = 0; }, ""},
        {"no back-test tab: end bar unchecked", [](TRiskSettings& s) { s.endBar = "-"; }, ""},
        {"end bar empty", [](TRiskSettings& s) { s.backtesting = true, s.endBar = ""; },
         "The EndBar value is wrong!"},
        {"end bar dash", [](TRiskSettings& s) { s.backtesting = true, s.endBar = "-"; },
         "The EndBar value is wrong!"},
        {"end bar equals start",
         [](TRiskSettings& s) { s.backtesting = true, s.startBar = 3, s.endBar = "3"; },
         "The StartBar must be less than the EndBar!"},
        {"latest bar, any start",
         [](TRiskSettings& s) { s.backtesting = true, s.startBar = 900, s.endBar = "-1"; }, ""},
        {"end bar below -1",
         [](TRiskSettings& s) { s.backtesting = true, s.endBar = "-2", s.orderAction = -1; },
         "The EndBar cannot be less than -1!"},
        {"no order action", [](TRiskSettings& s) { s.backtesting = true, s.orderAction = -1; },
         "Please select the order action!"},
    };
    for (const Case& c : cases) {
        TRiskSettings s = ValidSettings();
        c.change(s);
        EXPECT_EQ(CheckRiskSettings(s), c.message) << c.name;
    }
}

class RiskSettingsStore : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(ScripterCommonDataInit(), 0); }
    void TearDown() override { ScripterCommonDataFree(); }
};

TEST_F(RiskSettingsStore, CreatesThenUpdatesTheRecord)
{
    TRiskSettings s = ValidSettings();
    s.posLimit = 3;
    s.perTradeStopLoss = 500;
    s.posSync = false;
    s.backtesting = true;
    s.startBar = 10;
    s.endBar = "40";
    s.orderAction = 1;
    StoreRiskSettings(s, 7, false);
    TScriptOrder* r = FindScriptOrder(7);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->ProdCode, "HSIZ6");
    EXPECT_EQ(r->PosLimit, 3);
    EXPECT_EQ(r->PerTradeStopLoss, 500.0);
    EXPECT_EQ(r->PosSync, 0);
    EXPECT_EQ(r->EndBar, 40);
    EXPECT_EQ(r->DoAction, 2);

    r->Running = 1;
    r->TradeSize = 9;
    s.posLimit = 4;
    StoreRiskSettings(s, 7, true); // the preference forces the sync check
    EXPECT_EQ(ScriptOrderList->Count(), 1);
    EXPECT_EQ(r->PosLimit, 4);
    EXPECT_EQ(r->PosSync, 1);
    EXPECT_EQ(r->Running, 0);
    EXPECT_EQ(r->TradeSize, 0);

    TRiskSettings read;
    ReadRiskSettings(*r, false, read);
    EXPECT_EQ(read.posLimit, 4);
    EXPECT_EQ(read.endBar, "40");
    EXPECT_EQ(read.orderAction, 1);
}

} // namespace
