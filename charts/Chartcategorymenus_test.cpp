// The category panel's product menu follows the page, the rights and the
// single-window mode.
#include "charts/Chartcategorymenus.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::set<std::string> Shown(const TCategoryMenuState& state)
{
    std::set<std::string> shown;
    for (const TCategoryMenuItem& item : CategoryMenuVisibility(state))
        if (item.visible)
            shown.insert(std::string(item.name));
    return shown;
}

TEST(CategoryMenus, ItemsFollowThePageTheRightsAndTheWindowMode)
{
    struct Case {
        const char* name;
        TCategoryMenuState state;
        std::set<std::string> shown;
    };
    const auto rights = [](std::set<int> bits) { return [bits](int bit) { return bits.count(bit) > 0; }; };
    const Case cases[] = {
        {"catalogue page, no rights", {.right = rights({})}, {"mnuNewPriceDepth", "mnuNewTicker"}},
        {"custom page",
         {.customPage = true, .right = rights({})},
         {"mnuInsertProduct", "mnuDeleteProduct", "mnuClearPriceList", "mnuRenamePriceList",
          "mnuNewPriceDepth", "mnuNewTicker"}},
        {"rights",
         {.right = rights({3, 5, 31, 39, 45})},
         {"mnuNewPriceDepth", "mnuNewPriceDetail", "mnuNewTicker", "mnuOptPrice", "mnuNewOrderEntryMM",
          "mnuOddLotTradeInput"}},
        {"volatility chart with the test menu",
         {.testMenu = true, .right = rights({45})},
         {"mnuPriceVolChart", "mnuNewPriceDepth", "mnuNewTicker"}},
        {"single window",
         {.singleWindow = true, .right = rights({3, 5, 31, 39})},
         {"mnuNewOrderEntryMM", "mnuOddLotTradeInput"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(c.state), c.shown) << c.name;
}

} // namespace
