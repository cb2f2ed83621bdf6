#include "charts/Chartcategorymenus.h"

std::vector<TCategoryMenuItem> CategoryMenuVisibility(const TCategoryMenuState& state)
{
    const auto right = [&state](int bit) { return state.right && state.right(bit); };
    const bool custom = state.customPage;
    const bool windows = !state.singleWindow;
    return {
        {"mnuInsertProduct", custom},
        {"mnuDeleteProduct", custom},
        {"mnuClearPriceList", custom},
        {"mnuRenamePriceList", custom},
        {"mnuPriceVolChart", right(45) && state.testMenu},
        {"mnuNewPriceDepth", windows},
        {"mnuNewPriceDetail", windows && right(31)},
        {"mnuNewTicker", windows},
        {"mnuOptPrice", windows && right(5)},
        {"mnuNewOrderEntryMM", right(3)},
        {"mnuOddLotTradeInput", right(39)},
    };
}
