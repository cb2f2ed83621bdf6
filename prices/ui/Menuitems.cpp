/*
 * Four constant tables describe menu entries, and one function at the end hands each of them to
 * AddMainMenuItems under its group name. A row gives the item's name, its parent menu, a text id,
 * a literal caption and the class name of a window. Rows without a QM_MENU_RULE leave that last
 * field at its default.
 */
#include "prices/ui/Menuitems.h"

#include "core/Textids.h"
#include "shell/ui/Mainmenuitems.h"

namespace {

using I = TMenuItem;

constexpr TMenuItem kPriceWindowsItems[] = {
    {"mnuPriceInfo", "mnuMarket", txt::MarketPriceMenu, "Market &Price", I::Item, false, "TfrmTreePriceBox"},
    {"mnuPriceDepth", "mnuMarket", txt::PriceDepthMenu, "Price &Depth", I::Item, false, "TfrmPriceDepth"},
    {"mnuLongPriceDepth", "mnuMarket", txt::LongPriceDepthMenu, "&Long Price Depth", I::Item, false,
     "TfrmLongPrice"},
    {"mnuPriceDetail", "mnuMarket", txt::QuotePriceMenu, "&Quote Price", I::Item, false, "TfrmPriceDetail",
     QM_MENU_RULE(HasRight(Right::PriceDetail))},
};

// The second row needs both the FxFuture right and the testMenu flag, so the right alone does not
// satisfy its rule. It has no text id, only the literal caption.
constexpr TMenuItem kFxWindowsItems[] = {
    {"mnuFXFuture", "mnuMarket", txt::FxFutureMenu, "F&X Future", I::Item, true, "TfrmFXFutChild"},
    {"mnuFXSpot", "mnuMarket", txt::NoText, "FX Future (Muli-Spot)", I::Item, false, "TfrmFXFut",
     QM_MENU_RULE(HasRight(Right::FxFuture) && s.testMenu)},
};

constexpr TMenuItem kTickerItems[] = {
    {"mnuTicker", "mnuTrade", txt::TickerMenu, "&Ticker", I::Item, false, "TfrmTicker2"},
};

constexpr TMenuItem kPriceAlertItems[] = {
    {"mnuPriceAlert", "mnuTools", txt::PriceAlertMenu, "Price &Alert", I::Item, true, "TfrmPriceAlert",
     QM_MENU_RULE(HasRight(Right::PriceAlert))},
};
} // namespace

void AddPricesMenuItems(qm::Installation& program)
{
    AddMainMenuItems(program, "grpPriceWindows", kPriceWindowsItems);
    AddMainMenuItems(program, "grpFxWindows", kFxWindowsItems);
    AddMainMenuItems(program, "grpTicker", kTickerItems);
    AddMainMenuItems(program, "grpPriceAlert", kPriceAlertItems);
}
