// Chart window 3's entry points for its account panel: the window manager's
// account, price, account-list and hand-over fan-outs, and the single-window
// desktop's panel switch, page buttons and product question.
#include "charts/ui/Chartcategorypanel.h"
#include "charts/ui/Chartcategorytbl.h"
#include "charts/ui/Chartwindows.h"
#include "core/Commonio.h"
#include "core/Options.h"
#include "links/Pricedata.h"
#include "shell/Singlemode.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Singleview.h"

namespace {

// The account panel's refreshes run where the panel can show: the
// single-window desktop, or the test switch that stands in for it.
bool PanelServed()
{
    return SingleWindowModeOn() || MachineOptions.EnableTestSinicism;
}

bool TradingPanelsOn()
{
    const TSingleModeState* state = SingleModeState();
    return state && state->tradingPanels;
}

} // namespace

void TfrmNewVQChart3::AnswerPanelEvents()
{
    using namespace qm::wm;
    using W = TfrmNewVQChart3;
    // After the frame's own answer, which rebuilds the order table.
    Answer<AccountLoadedEvent, W>([](W& w, AccountLoadedEvent& e) { w.OnAccountLoaded(e.whole); });
    Answer<PriceReadyEvent, W>([](W& w, PriceReadyEvent&) {
        if (PanelServed())
            w.RefreshAll();
    });
    Answer<ReloadAccountListEvent, W>([](W& w, ReloadAccountListEvent&) {
        if (PanelServed())
            w.LoadMaskSettings();
    });
    Answer<ClearDataEvent, W>([](W& w, ClearDataEvent&) {
        if (PanelServed())
            w.ShowAccountNo();
    });
    Answer<ApplyPreferencesEvent, W>([](W& w, ApplyPreferencesEvent&) {
        if (PanelServed())
            w.UpdateCaptions();
    });
    Answer<ClientAccountListEvent, W>([](W& w, ClientAccountListEvent&) {
        if (PanelServed())
            w.FillAccountList();
    });
    Answer<TradeResetEvent, W>([](W& w, TradeResetEvent&) {
        if (PanelServed())
            w.RedrawTradeTables();
    });
    Answer<FilterDeletedEvent, W>([](W& w, FilterDeletedEvent&) {
        if (PanelServed())
            w.RefreshFilterMenu();
    });
    Answer<FillOrderEntryEvent, W>([](W& w, FillOrderEntryEvent& e) {
        if (PanelServed())
            w.SetOrderInputs(e.product.Text(), e.price, e.quantity, e.side);
    });
    Answer<FillFromCategoryEvent, W>([](W& w, FillFromCategoryEvent& e) {
        if (PanelServed())
            w.SetOrderInputs(e.product.Text(), e.price, e.quantity, e.side);
    });
    // The panel's texts change with the window's own.
    Answer<LanguageEvent, W>([](W& w, LanguageEvent&) { w.UpdateCaptions(); });
    Answer<ApplySingleModePanelsEvent, W>(
        [](W& w, ApplySingleModePanelsEvent&) { w.ApplySingleModePanels(); });
    Answer<SingleCategoryLoadedEvent, W>(
        [](W& w, SingleCategoryLoadedEvent& e) { w.ShowSinglePage(e.kind); });
    Answer<SingleWindowProductEvent, W>([](W& w, SingleWindowProductEvent& e) {
        std::string code;
        e.result = w.GetSelectedProduct(code);
        e.product = ProductCode(code.c_str());
    });
}

void TfrmNewVQChart3::ApplySingleModePanels()
{
    if (!SingleWindowModeOn()) {
        if (!MachineOptions.EnableTestSinicism) {
            ShowAccountPanel(false);
            return;
        }
        if (TSingleModeState* state = SingleModeState())
            state->tradingPanels = true;
    }
    // Without a main window there is no flag: the test switch alone shows it.
    ShowAccountPanel(SingleModeState() ? TradingPanelsOn() : MachineOptions.EnableTestSinicism);
}

void TfrmNewVQChart3::OnAccountLoaded(bool whole)
{
    if (SingleWindowModeOn() && !TradingPanelsOn()) {
        if (TSingleModeState* state = SingleModeState()) {
            state->tradingPanels = true;
            ::ApplySingleModePanels();
        }
    }
    if (PanelServed())
        RefreshAccount(whole);
}

void TfrmNewVQChart3::ShowSinglePage(int32_t kind)
{
    if (kind == 0) {
        Frame().ShowChartPage();
        return;
    }
    TChartCategoryPanel* category = Frame().Category();
    if (category->RetryFailedCatalogue())
        WriteLog("CataGroupAnyError!");
    Frame().ShowCategoryPanel(true);
    category->ShowPage(kind == 2 ? 1 : 0);
    WriteLog("RefreshCurrentChart!");
}

int32_t TfrmNewVQChart3::GetSelectedProduct(std::string& code)
{
    TChartFrame& frame = Frame();
    code = frame.CategoryShown() ? frame.Category()->Table().GetSelectedProduct() : frame.ChartProduct();
    return !code.empty() && PriceList && FindProduct(code.c_str()) ? 0 : -1;
}

void TfrmNewVQChart3::EscPressed()
{
    if (SingleWindowModeOn() && TradingPanelsOn())
        UnlockSide();
}
