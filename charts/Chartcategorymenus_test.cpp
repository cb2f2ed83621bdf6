// The category panel's product menu follows the page, the rights and the
// single-window mode.
#include "charts/Chartcategorymenus.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Reduces the menu to the names of its visible items. The set drops the menu order, so the tests
// here check visibility only.
std::set<std::string> Shown(const TCategoryMenuState& state)
{
    std::set<std::string> shown;
    for (const TCategoryMenuItem& item : CategoryMenuVisibility(state))
        if (item.visible)
            shown.insert(std::string(item.name));
    return shown;
}

// Compares the complete set of visible items for each state, so an item that appears unexpectedly
// fails just as a missing one does.
TEST(CategoryMenus, ItemsFollowThePageTheRightsAndTheWindowMode)
{
    struct Case {
        const char* name;
        TCategoryMenuState state;
        std::set<std::string> shown;
    };
    // The inner lambda holds its own copy of the bits, since it is called long after the outer one
    // has returned.
    const auto rights = [](std::set<int> bits) { return [bits](int bit) { return bits.count(bit) > 0; }; };
    // Several cases turn on a missing partner. In "rights", bit 45 lacks the test menu, bit 30
    // lacks bit 2, and bit 79 comes without 16 or 40, so the volatility chart, the position change
    // and the order entry stay hidden. In "single window", bits 5, 31 and 72 are set but their
    // items open windows, so only those of bits 3 and 39 join the product description.
    const Case cases[] = {
        {"catalogue page, no rights",
         {.right = rights({})},
         {"mnuNewPriceDepth", "mnuNewTicker", "mnuNewOrderEntry", "mnuProductDesc"}},
        {"custom page",
         {.customPage = true, .right = rights({79})},
         {"mnuInsertProduct", "mnuDeleteProduct", "mnuClearPriceList", "mnuRenamePriceList",
          "mnuNewPriceDepth", "mnuNewTicker", "mnuProductDesc"}},
        {"rights",
         {.right = rights({3, 5, 22, 30, 31, 39, 43, 45, 72, 79})},
         {"mnuNewPriceDepth", "mnuNewPriceDetail", "mnuNewTicker", "mnuOptPrice", "mnuNewOrderEntryMM",
          "mnuOddLotTradeInput", "mnuQuoteRequest", "mnuFXFuture", "mnuNewMouseTrade", "mnuProductDesc"}},
        {"bookings only, with manual trades; positions with the admin right",
         {.right = rights({79, 40, 2, 30})},
         {"mnuNewPriceDepth", "mnuNewTicker", "mnuNewOrderEntry", "mnuPosChange", "mnuProductDesc"}},
        {"volatility chart with the test menu",
         {.testMenu = true, .right = rights({45, 79})},
         {"mnuPriceVolChart", "mnuNewPriceDepth", "mnuNewTicker", "mnuProductDesc"}},
        {"single window",
         {.singleWindow = true, .right = rights({3, 5, 31, 39, 72})},
         {"mnuNewOrderEntryMM", "mnuOddLotTradeInput", "mnuProductDesc"}},
        {"every right on the custom page with the test menu",
         {.customPage = true, .testMenu = true, .right = [](int) { return true; }},
         {"mnuInsertProduct", "mnuDeleteProduct", "mnuClearPriceList", "mnuRenamePriceList",
          "mnuPriceVolChart", "mnuNewPriceDepth", "mnuNewPriceDetail", "mnuNewTicker", "mnuNewOrderEntry",
          "mnuNewMouseTrade", "mnuOddLotTradeInput", "mnuQuoteRequest", "mnuOptPrice", "mnuFXFuture",
          "mnuPosChange", "mnuNewOrderEntryMM", "mnuProductDesc"}},
    };
    // Items the menu carries but never offers: listed, so that the menu
    // hides them, and hidden whatever the state.
    const std::set<std::string> never = {
        "mnuAddPriceAlert",  "mnuPriceChartPro", "mnuOrderChart", "mnuHKStockChart", "mnuSepOpTools",
        "mnuPredefinedCols", "mnuCopyVol",       "mnuLastVol",    "mnuBidVol",       "mnuAskVol"};
    for (const Case& c : cases) {
        EXPECT_EQ(Shown(c.state), c.shown) << c.name;
        std::set<std::string> hidden;
        // A name is collected only when it is both listed and hidden, so the comparison fails if
        // an item is shown and also if it is absent from the menu.
        for (const TCategoryMenuItem& item : CategoryMenuVisibility(c.state))
            if (!item.visible && never.count(std::string(item.name)))
                hidden.insert(std::string(item.name));
        EXPECT_EQ(hidden, never) << c.name;
    }
}

} // namespace
