/*
 * Checks the page's round trip through the global order key options, its refusal of bad tick
 * texts, and what the user's rights show. Options and rights are global, so each test sets them to
 * a known state first and clears them again at its end.
 */
#include "accounts/Marketorderprefer.h"

#include <gtest/gtest.h>

#include <string>

#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Rights.h"
#include "core/Textids.h"

namespace {

TEST(MarketOrderPrefer, ThePageEditsTheSimulatedMarketOrderKeys)
{
    qm::testing::ResetOptions();
    TMarketOrderPreferValues values = LoadMarketOrderPrefer();
    // The reset options hold 5 ticks, which the page gets as text.
    EXPECT_EQ(values.clientMOTicks, "5");
    values = {true, "8", true};
    ASSERT_EQ(ValidateMarketOrderPrefer(values), std::nullopt);
    StoreMarketOrderPrefer(values);
    EXPECT_TRUE(OrderKeys.EnableClientMarketOrder);
    EXPECT_EQ(OrderKeys.ClientMarketOrderTicks, 8);
    EXPECT_TRUE(OrderKeys.EnableQuickClose);
    // A fraction, a negative number and a word each give the same message; nothing is stored in
    // this loop.
    for (const char* ticks : {"1.5", "-1", "many"}) {
        values.clientMOTicks = ticks;
        EXPECT_EQ(ValidateMarketOrderPrefer(values),
                  std::optional<std::string>(GetLangText(txt::InvalidMarketOrderTicks)))
            << ticks;
    }
    qm::testing::ResetOptions();
}

TEST(MarketOrderPrefer, ThePageShowsWithTheMarketOrderOrAutoLiquidationRight)
{
    UserRights.Clear();
    EXPECT_FALSE(MarketOrderPreferRights().visible);
    // This right opens the page without showing either control, which the next two rights then
    // add.
    SetRight(Right::AutoLiquidation, true);
    TMarketOrderPreferRights rights = MarketOrderPreferRights();
    EXPECT_TRUE(rights.visible);
    EXPECT_FALSE(rights.clientMOVisible || rights.quickCloseVisible);
    SetRight(Right::ClientMarketOrder, true);
    SetRight(Right::QuickClose, true);
    rights = MarketOrderPreferRights();
    EXPECT_TRUE(rights.clientMOVisible && rights.quickCloseVisible);
    UserRights.Clear();
}

} // namespace
