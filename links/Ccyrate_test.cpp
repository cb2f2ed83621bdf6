#include "links/Ccyrate.h"

#include "core/Loopsteps.h"
#include "links/Install.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

class CcyRates : public testing::Test {
  protected:
    void SetUp() override
    {
        InitCcyRates();
        AddRate("HKD", 1.0, 1.0);
        AddRate("USD", 2.0, 4.0); // currency A of the example: different rates per side
        AddRate("JPY", 0.5, 0.0); // its second rate is missing
    }
    void TearDown() override { FreeCcyRates(); }
    static void AddRate(const char* ccy, double rate, double rate2)
    {
        TCcyRate r{};
        std::memcpy(r.Ccy, ccy, std::strlen(ccy));
        r.Rate = rate;
        r.Rate2 = rate2;
        ASSERT_EQ(CcyRateList->AddRecord(r), 0);
    }
};

TEST_F(CcyRates, FactorPicksTheRateOfEachSide)
{
    struct Case {
        const char* first;
        const char* second;
        bool side;
        int rc;
        double rate;
    };
    const Case cases[] = {
        {"HKD", "USD", false, 0, 0.5}, // HKD's second rate over USD's first
        {"HKD", "USD", true, 0, 0.25}, // HKD's first rate over USD's second
        {"USD", "HKD", false, 0, 4.0}, // USD's second rate over HKD's first
        {"USD", "HKD", true, 0, 2.0},  //
        {"usd", "HKD", false, 0, 4.0}, // codes compare without case
        {"EUR", "eur", false, 0, 1.0}, // the same code needs no rate at all
        {"HKD", "EUR", false, -1, 0},  // missing currency
        {"EUR", "HKD", false, -1, 0},  //
        {"HKD", "JPY", true, -1, 0},   // JPY's second rate chosen: missing
        {"HKD", "JPY", false, 0, 2.0}, // JPY's first rate chosen
        {"JPY", "HKD", false, -1, 0},  // JPY's second rate as the first currency
    };
    for (const Case& c : cases) {
        double rate = 0;
        EXPECT_EQ(GetCcyRate(c.first, c.second, &rate, c.side), c.rc) << c.first << "/" << c.second << c.side;
        if (c.rc == 0) {
            EXPECT_DOUBLE_EQ(rate, c.rate) << c.first << "/" << c.second << c.side;
        }
    }
}

TEST_F(CcyRates, AFullListRefusesMoreCurrenciesAndNoListHasNoRates)
{
    for (int i = 0; CcyRateList->Count() < 100; ++i) {
        TCcyRate r{};
        char code[16] = {};
        std::snprintf(code, sizeof code, "C%03d", i);
        std::memcpy(r.Ccy, code, sizeof r.Ccy);
        ASSERT_EQ(CcyRateList->AddRecord(r), 0);
    }
    TCcyRate one{};
    std::memcpy(one.Ccy, "ZZZ", 3);
    EXPECT_EQ(CcyRateList->AddRecord(one), kListFull);
    FreeCcyRates();
    double rate = 0;
    EXPECT_EQ(GetCcyRate("HKD", "USD", &rate, false), -1);
    EXPECT_EQ(GetCcyRate("HKD", "hkd", &rate, false), 0);
}

// The program has the list only when the link set adds its steps: every
// rate push was dropped and every account figure converted at 0 while it did not.
TEST(CcyRateSteps, TheInstalledStepsMakeAndFreeTheList)
{
    using qm::loop::Table;
    using qm::loop::TLoopTable;
    qm::loop::testing::ClearLoopSteps();
    qm::Installation installed;
    InstallLinks(installed);
    const qm::TStep* init = Table(TLoopTable::Init).Find("InitCcyRates");
    const qm::TStep* free = Table(TLoopTable::Free).Find("FreeCcyRates");
    ASSERT_TRUE(init && free);
    init->run();
    EXPECT_NE(CcyRateList, nullptr);
    free->run();
    EXPECT_EQ(CcyRateList, nullptr);
    qm::loop::testing::ClearLoopSteps();
}

} // namespace
