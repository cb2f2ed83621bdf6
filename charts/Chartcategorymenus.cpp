/*
 * Turns the state of a chart window into a fixed list of menu items, each with a visible flag.
 * Hidden items are listed too, so a caller can switch them off by name.
 */
#include "charts/Chartcategorymenus.h"

std::vector<TCategoryMenuItem> CategoryMenuVisibility(const TCategoryMenuState& state)
{
    // An unset rights function counts as having no rights; calling an empty std::function would
    // throw.
    const auto right = [&state](int bit) { return state.right && state.right(bit); };
    const bool custom = state.customPage;
    const bool windows = !state.singleWindow;
    // The option tools are never offered here; their separator shows with them.
    constexpr bool predefinedCols = false;
    constexpr bool copyVol = false;
    // Bit 79 restricts order entry instead of granting it: without it the item shows, with it bit
    // 16 or 40 is needed as well. The names are views of string literals, so they stay valid after
    // the return.
    return {
        {"mnuInsertProduct", custom},
        {"mnuDeleteProduct", custom},
        {"mnuClearPriceList", custom},
        {"mnuRenamePriceList", custom},
        {"mnuPriceVolChart", right(45) && state.testMenu},
        {"mnuNewPriceDepth", windows},
        {"mnuNewPriceDetail", windows && right(31)},
        {"mnuNewTicker", windows},
        {"mnuNewOrderEntry", windows && (!right(79) || right(16) || right(40))},
        {"mnuNewMouseTrade", windows && right(72)},
        {"mnuOddLotTradeInput", right(39)},
        {"mnuQuoteRequest", right(22)},
        {"mnuOptPrice", windows && right(5)},
        {"mnuFXFuture", right(43)},
        {"mnuPosChange", right(2) && right(30)},
        {"mnuAddPriceAlert", false},
        {"mnuNewOrderEntryMM", right(3)},
        {"mnuSepOpTools", predefinedCols || copyVol},
        {"mnuPredefinedCols", predefinedCols},
        {"mnuCopyVol", copyVol},
        {"mnuLastVol", false},
        {"mnuBidVol", false},
        {"mnuAskVol", false},
        {"mnuPriceChartPro", false},
        {"mnuOrderChart", false},
        {"mnuHKStockChart", false},
        {"mnuProductDesc", true},
    };
}
