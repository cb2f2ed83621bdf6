// A chart window's layout, chart and choices under a settings section: the
// desktop's entry of the window, or the user and non-tick canvases. A
// section naming "DEFNEWCHARTFORM" is a canvas: loading it changes the look
// but neither the window's place nor its product.
#include "charts/ui/Chartframe.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>

#include <cstdio>

#include "base/registry/Reginifile.h"
#include "charts/Newvqchart.h"
#include "charts/Newvqchartgraph.h"
#include "charts/ui/Chartcategorypanel.h"
#include "charts/ui/Chartcommandset.h"
#include "charts/ui/Chartcustomlists.h"
#include "charts/ui/Chartpositionstrip.h"
#include "charts/ui/Chartquotepanel.h"
#include "charts/ui/Charttrading.h"
#include "charts/ui/Sinicism.h"
#include "core/Rights.h"
#include "platform/gui/Form.h"
#include "shell/ui/Mainwin.h"

namespace {

// LoadDesktop looks for this text anywhere in the section name, not just at its start, and the
// match is case-sensitive.
constexpr char kCanvasMark[] = "DEFNEWCHARTFORM";
// A longer stored product code is cut to this many characters before it reaches the product box
// and the order filter.
constexpr size_t kProductCodeLength = 16;
constexpr int32_t kWhitePanels = 0xFFFFFF;

// Joins a section and a subsection name with a backslash: "Form1" and "Chart" give "Form1\Chart".
// The section part is cut at 900 characters, so a long section cannot push the short subsection
// name out of the 1024-byte buffer.
std::string ChartSubSection(const std::string& section, const char* name)
{
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, "%.900s\\%s", section.c_str(), name);
    return buffer;
}

// The hook may be unset, and then the program counts as not being in the single window.
bool ChartSingleWindowMode()
{
    const auto& single = MainWindowHooks().isSingleWindow;
    return single && single();
}

// An item that the command set does not have counts as unticked, so it is saved as false.
bool Ticked(const TChartCommandSet& commands, std::string_view name)
{
    const QAction* item = commands.Item(name);
    return item && item->isChecked();
}

// Runs the item's command when its tick differs from `on`.
void TriggerTo(const TChartCommandSet& commands, std::string_view name, bool on)
{
    if (QAction* item = commands.Item(name); item && item->isChecked() != on)
        item->trigger();
}

// Runs the command whatever the item's tick is, unlike TriggerTo. This suits the choices where one
// item of a group is picked, such as the scale side and the price depth.
void TriggerItem(const TChartCommandSet& commands, std::string_view name)
{
    if (QAction* item = commands.Item(name))
        item->trigger();
}

} // namespace

// The engine's own product comes first, then the trimmed text of the product box, then the last
// product requested, so a window whose chart has not loaded yet still saves a product. The chart
// is used without a null check: call this only when Chart() is set, as SaveDesktop makes sure.
std::string TChartFrame::DesktopProduct() const
{
    const TNewVQChart* chart = Chart();
    if (!chart->ProdCode.empty())
        return chart->ProdCode;
    if (const std::string boxed = txtProdCode_->text().trimmed().toStdString(); !boxed.empty())
        return boxed;
    return chart->LastReqProdCode;
}

// Writes the keys that LoadDesktop and LoadPlacement read back, so a key renamed here must be
// renamed there too. Without a chart nothing is written and the section keeps its former contents.
void TChartFrame::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    TNewVQChart* chart = Chart();
    if (!chart)
        return;
    const TChartCommandSet& commands = *commands_;
    file.WriteInteger(section, "WindowState", form_.WindowState());
    file.WriteInteger(section, "Left", form_.Left());
    file.WriteInteger(section, "Top", form_.Top());
    file.WriteInteger(section, "Width", form_.Width());
    file.WriteInteger(section, "Height", form_.Height());
    // Despite its name this key holds the graph's hollow-bar value. LoadDesktop does not read it:
    // it sets that value to -1 or 1 from HollowBarVisible.
    file.WriteInteger(section, "LibVersion", chart->Graph->GetHollowBar());
    file.WriteBool(section, "ToolBarVisible", toolBarVisible_);
    file.WriteBool(section, "TabBarVisible", Ticked(commands, "pmnTabVisible"));
    file.WriteBool(section, "StatusBarVisible", Ticked(commands, "pmnStatusBar"));
    file.WriteBool(section, "TitleBarVisible", Ticked(commands, "pmnTitleBar"));
    file.WriteInteger(section, "ChartPeriod", chart->Interval);
    file.WriteBool(section, "IsUserMode", userMode_);
    file.WriteInteger(section, "ScalePosition", chart->Graph->GetScalePosition());
    file.WriteBool(section, "LockId", lockId_);
    file.WriteBool(section, "HollowBarVisible", hollowBarVisible_);
    file.WriteBool(section, "ClassicStyle", chart->ClassicStyle);
    file.WriteBool(section, "AutoFollow", autoFollow_);
    if (trading_)
        trading_->SaveDesktop(file, section);
    // The product has a subsection of its own, which LoadDesktop leaves unread for a canvas.
    file.WriteString(ChartSubSection(section, "Prodcode"), "prodcode0", DesktopProduct());
    chart->SaveSettings(file, ChartSubSection(section, "Chart"));
    // isVisibleTo(this) tells whether the strip would show if the frame did, so the choice is
    // saved correctly even while the window itself is hidden.
    file.WriteBool(section, "ShowAnotherMode", positionStrip_->isVisibleTo(this));
    file.WriteBool(section, "AutoSaveChartData", chart->AutoSaveData);
    file.WriteBool(section, "ShowAnotherModePrice", InfoPanelShown());
    file.WriteInteger(section, "PriceTag", quotePanel_->PriceStyle());
    file.WriteBool(section, "IsTimeSharing", chart->TimeSharing);
    file.WriteBool(section, "TickerChart", chart->TickChart);
    file.WriteBool(section, "Category", CategoryShown());
    file.WriteBool(section, "TitleToolBar", commands.TitleToolButtonsShown());
    file.WriteInteger(section, "ViewDepthLevel", quotePanel_->ViewDepthLevel());
    file.WriteBool(section, "ShowChartHint", Ticked(commands, "mnuShowChartHint"));
    file.WriteInteger(section, "CataTabIdx", category_->CustomPage() ? 1 : 0);
    file.WriteInteger(section, "PriceTabIdx", category_->CustomLists().RememberedTab());
    category_->CustomLists().SavePriceLists(file, section);
    // Applies just to a form that is a TfrmNewSinicism; for other forms the cast gives null and
    // nothing more is saved.
    if (const auto* panel = dynamic_cast<const TfrmNewSinicism*>(&form_))
        panel->SaveSettings(file, section);
}

// Works in a fixed order: the engine's values are read, the window and its panels are placed, the
// engine gets its modes, product and settings, the bars and colours follow, and then the chart is
// reloaded. Many of the reads use the present value as their default, so a missing key leaves that
// setting alone; others, such as the bars, have a fixed default. Without a chart nothing is
// loaded.
void TChartFrame::LoadDesktop(const TRegIniFile& file, const std::string& section)
{
    TNewVQChart* chart = Chart();
    if (!chart)
        return;
    const TChartCommandSet& commands = *commands_;
    const bool canvas = section.find(kCanvasMark) != std::string::npos;
    const bool single = ChartSingleWindowMode();
    // Values the engine takes later, with its settings.
    const int32_t period = file.ReadInteger(section, "ChartPeriod", chart->Interval);
    // The lock box takes the lock only once the chart is loading, below.
    lockId_ = file.ReadBool(section, "LockId", lockId_);
    const bool timeSharing = file.ReadBool(section, "IsTimeSharing", chart->TimeSharing);
    const bool tickChart = file.ReadBool(section, "TickerChart", chart->TickChart);

    // In the single window, and for a canvas, the form keeps its present bounds.
    if (!single && !canvas)
        form_.SetBounds(file.ReadInteger(section, "Left", form_.Left()),
                        file.ReadInteger(section, "Top", form_.Top()),
                        file.ReadInteger(section, "Width", form_.Width()),
                        file.ReadInteger(section, "Height", form_.Height()));
    if (!single)
        ShowPositionPanel(file.ReadBool(section, "ShowAnotherMode", false));
    // The saved info panel choice is applied just when the position panel is not showing, so the
    // test has to follow the ShowPositionPanel call above.
    if (!positionPanelShown_)
        ShowInfoPanel(file.ReadBool(section, "ShowAnotherModePrice", false));

    // Read before chart->LoadSettings but applied after it, so a missing key falls back to the
    // scale the graph had before the load.
    const int32_t scale = file.ReadInteger(section, "ScalePosition", chart->Graph->GetScalePosition());
    form_.SetWindowState(file.ReadInteger(section, "WindowState", form_.WindowState()));
    const bool toolBar = file.ReadBool(section, "ToolBarVisible", true);
    const bool tabBar = file.ReadBool(section, "TabBarVisible", true);
    const bool statusBar = file.ReadBool(section, "StatusBarVisible", true);
    const bool titleBar = file.ReadBool(section, "TitleBarVisible", true);
    hollowBarVisible_ = file.ReadBool(section, "HollowBarVisible", true);
    const bool categoryWas = file.ReadBool(section, "Category", true);
    autoFollow_ = file.ReadBool(section, "AutoFollow", false);
    if (trading_)
        trading_->LoadDesktop(file, section);

    // The chart and its graph each hold a copy of these two flags. Both copies are set together,
    // ahead of the interval and the reload, so that the two cannot disagree.
    chart->TimeSharing = timeSharing;
    chart->Graph->TimeSharing = timeSharing;
    chart->TickChart = tickChart;
    chart->Graph->TickChart = tickChart;
    chart->SetIntervalValue(period);

    // A canvas keeps the product already in the box. For a desktop entry a missing key gives an
    // empty product, which clears the box and reaches FilterOrders as an empty code. The box and
    // the filter get the same cut code: 20 stored characters become the first 16.
    if (!canvas) {
        const std::string product = file.ReadString(ChartSubSection(section, "Prodcode"), "prodcode0", "")
                                        .substr(0, kProductCodeLength);
        txtProdCode_->setText(QString::fromStdString(product));
        FilterOrders(product);
    }
    // isHidden() is true only for a panel that was hidden explicitly, so a panel whose window is
    // not on screen yet still passes this test.
    if (!pnlTop_->isHidden())
        SelectProductBox();

    // Must come before the hollow-bar and scale calls below: those take the window's own keys,
    // which then win over anything the chart's settings set.
    chart->LoadSettings(file, ChartSubSection(section, "Chart"));
    chart->Graph->SetHollowBar(hollowBarVisible_ ? -1 : 1);
    commands.ShowHollowBarCheck(hollowBarVisible_);
    chart->Graph->SetScalePosition(scale);
    // The index is the scale value itself: 2 runs "pmnScaleRight". Index 0 is a filler that is
    // never looked up, since values outside 1 to 3 run no command.
    static constexpr const char* kScaleItems[] = {"", "pmnScaleLeft", "pmnScaleRight", "pmnScaleBoth"};
    if (scale >= 1 && scale <= 3)
        TriggerItem(commands, kScaleItems[scale]);

    // The bars: tool bar, page tabs (never in the single window), status bar, title bar.
    TriggerTo(commands, "pmnToolBar", toolBar);
    TriggerTo(commands, "pmnTabVisible", tabBar && !single);
    TriggerTo(commands, "pmnStatusBar", statusBar);
    TriggerTo(commands, "pmnTitleBar", titleBar);
    // With the tool bar up and the catalogue saved as closed, the keyboard focus goes to the
    // product box.
    if (toolBarVisible_ && !categoryWas)
        SelectProductBox();
    // Auto-saving is switched off here whatever the section holds under AutoSaveChartData.
    chart->AutoSaveData = false;

    // If the custom page is already open, its current tab is shown again so that it displays the
    // lists just read.
    category_->CustomLists().LoadPriceLists(file, section);
    if (category_->CustomPage())
        category_->CustomLists().ShowList(category_->PriceTabs()->currentIndex());

    // The side panels and the catalogue take the background the chart's
    // settings brought: white panels on any colour but black.
    const int32_t background = chart->Graph->GetBackgroundColor();
    chart->Graph->SetBackgroundColor(background);
    // The hook may be unset. Only a background of exactly 0 gives black panels; a dark grey such
    // as 0x202020 still gives white ones.
    if (Parts.sidePanelColours)
        Parts.sidePanelColours(background != 0 ? kWhitePanels : 0);
    category_->ApplyColours(background != 0);
    chart->Graph->ApplyGridStyle();

    quotePanel_->ShowPriceStyle(file.ReadInteger(section, "PriceTag", quotePanel_->PriceStyle()));
    chkAutoFollow_->setChecked(autoFollow_);
    commands_->ShowTitleToolButtons(file.ReadBool(section, "TitleToolBar", commands.TitleToolButtonsShown()));

    // Comes after the product, interval, settings and colours, so the reload works with the new
    // values.
    ReloadChart(canvas);
    // With no product in the box the catalogue opens, so that the user can pick one; with a
    // product it is closed, whatever the Category key says.
    ShowCategoryPanel(txtProdCode_->text().isEmpty());
    SetLockId(lockId_);

    // A depth of 5 runs the second item and 10 the third. Any other value, including the 0 of a
    // missing key, falls back to the automatic one.
    static constexpr const char* kDepthItems[] = {"mnuChartPriceAuto", "mnuChartPrice5", "mnuChartPrice10"};
    const int32_t depth = file.ReadInteger(section, "ViewDepthLevel", 0);
    TriggerItem(commands, kDepthItems[depth == 5 ? 1 : depth == 10 ? 2 : 0]);
    // setChecked() does not emit triggered(), so this makes the tick match a volume chart that is
    // already there without running the command as a click would.
    if (QAction* volume = commands.Item("pmnShowVolume"); volume && chart->HasVolumeChart() != 0)
        volume->setChecked(true);

    // Classic style is only entered here: a false or missing key does not leave a classic style
    // that is already on.
    if (file.ReadBool(section, "ClassicStyle", false))
        commands_->EnterClassicStyle();
    category_->CustomLists().SetRememberedTab(file.ReadInteger(section, "PriceTabIdx", 0));
    commands_->SetShowChartHint(file.ReadBool(section, "ShowChartHint", false));
    if (auto* panel = dynamic_cast<TfrmNewSinicism*>(&form_))
        panel->LoadSettings(file, section);
}

// Selecting the whole text lets the next typed code replace the old one.
void TChartFrame::SelectProductBox()
{
    txtProdCode_->setFocus();
    txtProdCode_->selectAll();
}

// Restores the placement alone and tests neither for a canvas nor for the single window, so that
// decision lies with the caller. A missing key keeps the form's present value. The window state
// goes last, after the bounds, as in LoadDesktop.
void TChartFrame::LoadPlacement(const TRegIniFile& file, const std::string& section)
{
    form_.SetLeft(file.ReadInteger(section, "Left", form_.Left()));
    form_.SetTop(file.ReadInteger(section, "Top", form_.Top()));
    form_.SetWidth(file.ReadInteger(section, "Width", form_.Width()));
    form_.SetHeight(file.ReadInteger(section, "Height", form_.Height()));
    form_.SetWindowState(file.ReadInteger(section, "WindowState", form_.WindowState()));
}
