/*
 * Declares the chart entries of the main menu as constant tables and adds them under three group
 * names. Rows with a window class name can be opened by that name; the intraday, volatility and
 * ticker rows have none and are answered by the menu handler in Install.cpp. The rules decide from
 * the user's rights and the test menu whether a row is shown.
 */
#include "charts/ui/Menuitems.h"

#include "core/Textids.h"
#include "shell/ui/Mainmenuitems.h"

namespace {

using I = TMenuItem;

// The separator's rule repeats the names of the items it goes with, so a new item that should
// bring the separator along must be added there as well.
constexpr TMenuItem kChartWindowsItems[] = {
    {"mnuSepChart", "mnuTrade", txt::NoText, "-", I::Separator, true, nullptr,
     QM_MENU_RULE(MenuItemShown(v, "mnuIntradayChart") || MenuItemShown(v, "mnuVolatChart") ||
                  MenuItemShown(v, "mnuTickerChart") || MenuItemShown(v, "mnuPriceChartPro"))},
    {"mnuIntradayChart", "mnuTrade", txt::IntradayChartMenu, "&Intraday Chart", I::Item, true, nullptr,
     QM_MENU_RULE(HasRight(Right::PriceCharts) || HasRight(Right::PriceChartsSecond))},
    {"mnuVolatChart", "mnuTrade", txt::VolatilityChartMenu, "&Volatility Chart", I::Item, true, nullptr,
     QM_MENU_RULE(HasRight(Right::VolatilityChart) && s.testMenu)},
    {"mnuTickerChart", "mnuTrade", txt::TickerChartMenu, "Ticker &Chart", I::Item, true, nullptr,
     QM_MENU_RULE(HasRight(Right::PriceCharts) || HasRight(Right::PriceChartsSecond))},
    {"mnuPriceChartPro", "mnuTrade", txt::VqChartAnalysisProMenu, "VQ Chart Analysis (Pro)", I::Item, true,
     "TfrmNewVQChart", QM_MENU_RULE(HasRight(Right::ProChart))},
    // The plain chart window is a test item: shown with the test menu only.
    {"mnuPriceChartPro2", "mnuTrade", txt::NoText, "Rirur Ozuro Zud 2", I::Item, true, "TfrmNewVQChart2",
     QM_MENU_RULE(s.testMenu)},
};

constexpr TMenuItem kOptionChartItems[] = {
    {"mnuOptionChart", "mnuTools", txt::OptionChart, "Option Chart", I::Item, true, "TfrmStressTest",
     QM_MENU_RULE(HasRight(Right::OptionChart))},
};

constexpr TMenuItem kClassicChartItems[] = {
    {"mnuOldChart", "mnuTest", txt::NoText, "Old Pro Chart", I::Item, false, "TChartForm"},
};
} // namespace

void AddChartsMenuItems(qm::Installation& program)
{
    AddMainMenuItems(program, "grpChartWindows", kChartWindowsItems);
    AddMainMenuItems(program, "grpOptionChart", kOptionChartItems);
    AddMainMenuItems(program, "grpClassicChart", kClassicChartItems);
}
