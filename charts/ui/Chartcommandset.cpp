/*
 * Builds the menus, tool buttons and keys of a chart window and turns each into calls on the
 * window's chart. Controls are tied together by object name: a forwarding item clicks its target
 * by name, and the commands tick menu items and press buttons by name, so a renamed control loses
 * its links. A click changes no check mark by itself; the command that runs sets the marks of its
 * whole group. Keys arrive through an application-wide event filter, which runs the key actions or
 * scrolls and zooms the chart.
 */
#include "charts/ui/Chartcommandset.h"
#include "charts/ui/Chartcaptions.h"

#include "charts/Newvqchart.h"
#include "charts/ui/Chartenginedialogs.h"
#include "charts/ui/Chartframe.h"
#include "charts/ui/Chartlogged.h"
#include "charts/ui/Chartquotepanel.h"
#include "charts/ui/Charttoolpictures.h"
#include "charts/ui/Chartwidget.h"
#include "core/Commonio.h"
#include "core/Regini.h"
#include "core/Textids.h"
#include "links/Clientlog.h"
#include "platform/gui/Grid.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"
#include "shell/ui/Fanout.h"

#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>

#include <cstdio>
#include <exception>

// A fixed-period item: its name and period.
struct TPeriodItem {
    const char* name;
    int32_t seconds;
};

namespace {

// The fixed-period items of the right-click menu and of the period drop-down.
constexpr TPeriodItem kMenuPeriods[] = {{"N1Min1", 60},   {"N5Min1", 300},   {"N10Min1", 600},
                                        {"N15Min1", 900}, {"N30Min1", 1800}, {"N60Min1", 3600}};
// The 5 and 30 second items exist only here; the right-click menu reaches them through forwarders,
// which is why its own table starts at one minute.
constexpr TPeriodItem kDropDownPeriods[] = {{"N5Sec1", 5},       {"N30Sec1", 30},    {"MenuItem1", 60},
                                            {"MenuItem2", 300},  {"MenuItem3", 600}, {"MenuItem4", 900},
                                            {"MenuItem5", 1800}, {"MenuItem6", 3600}};

// The window the tick chart replaces, kept in the user's settings; only
// its chart part is read back.
constexpr char kNonTickerSection[] = "DesktopNonTickerChart\\Form_USER";
constexpr char kNonTickerChartSection[] = "DesktopNonTickerChart\\Form_USER\\Chart";

constexpr TPeriodRequest Fixed(int32_t seconds)
{
    return {.seconds = seconds};
}
constexpr TPeriodRequest kTimeSharing{.seconds = 60, .timeSharing = true, .keepsLastPeriod = true};

// Window 2's indicator speed buttons: name, sign, indicator.
struct TIndicatorButton {
    const char* name;
    const char* sign;
    int32_t id;
};
constexpr TIndicatorButton kIndicatorButtons[] = {
    {"sbtnVolume", "VOL", kIndVolume},   {"sbtnSMA", "SMA", kIndSMA},
    {"sbtnWMA", "WMA", kIndWMA},         {"sbtnEMA", "EMA", kIndEMA},
    {"sbtnRSI", "RSI", kIndRSI},         {"sbtnDMI", "DMI", kIndDMI},
    {"sbtnBOLL", "BOLL", kIndBollinger}, {"sbtnOVB", "OBV", kIndOBV},
    {"sbtnMACD", "MACD", kIndMACD},      {"sbtnKDJ", "KDJ", kIndKDJ},
    {"sbtnPROC", "PROC", kIndPROC},      {"sbtnRI", "RI", kIndRange},
    {"sbtnCCI", "CCI", kIndCCI},         {"sbtnWilliams", "W R%", kIndWilliamsR},
    {"sbtnDPO", "DPO", kIndDPO},         {"sbtnDX", "DX", kIndDX},
    {"sbtnSAR", "SAR", kIndSAR},
};

// The indicator items: the right-click menu's, the drop-down's twin, the
// indicator, and the sub-menu both sit in (0 top, 1 averages, 2 others).
struct TIndicatorItem {
    const char* item;
    const char* twin;
    int32_t id;
    int group;
};
// Both indicator menus are filled in this order, so moving a row moves it in each. A sub-menu is
// created at the first row of its group, which also fixes its place: pmnMA comes right after
// pmnVolume. The kIndOBV row is also the point where the right-click menu adds two items that are
// not in this table.
constexpr TIndicatorItem kIndicatorItems[] = {
    {"pmnVolume", "Volume1", kIndVolume, 0},
    {"pmnSMA", "SimpleMA1", kIndSMA, 1},
    {"pmnWMA", "WeightedMA1", kIndWMA, 1},
    {"pmnEMA", "ExponentialMA1", kIndEMA, 1},
    {"pmnRSI", "RSI1", kIndRSI, 0},
    {"pmnDMI", "DMI1", kIndDMI, 0},
    {"pmnBollinger", "BollingerBands1", kIndBollinger, 0},
    {"pmnOBV", "OBV1", kIndOBV, 0},
    {"pmnMACD", "MACD1", kIndMACD, 0},
    {"pmnKDJ", "KDJ1", kIndKDJ, 0},
    {"pmnProc", "RateOfChange1", kIndPROC, 2},
    {"pmnRI", "RangeIndicator1", kIndRange, 2},
    {"pmnCCI", "CCI1", kIndCCI, 2},
    {"pmnWilliamsR", "WilliamsR1", kIndWilliamsR, 2},
    {"pmnDPO", "DPO1", kIndDPO, 2},
    {"pmnDX", "DirectionalMovementSystem1", kIndDX, 2},
    {"pmnSAR", "SAR1", kIndSAR, 2},
};

// The drawing tools that follow the common steps: button, mode, menu item
// ticked with it, and the button's picture.
struct TDrawTool {
    const char* button;
    int32_t mode;
    const char* item;
    TChartToolPicture picture;
};
// The buttons appear in table order. A null item means that no menu item is ticked with the
// button; DrawTool checks for it.
constexpr TDrawTool kDrawTools[] = {
    {"btnLine", kDrawSegment, "pmnToolLine2", TChartToolPicture::Segment},
    {"btnRect", kDrawRectangle, "pmnRect1", TChartToolPicture::Rectangle},
    {"btnEllipse", kDrawEllipse, "pmnEllicpse1", TChartToolPicture::Ellipse},
    {"btnGannFan", kDrawGannFan, "pmnGannFan1", TChartToolPicture::GannFan},
    {"btnFibonacci", kDrawFibonacci, "pmnFibonacci1", TChartToolPicture::Fibonacci},
    {"btnHorLine", kDrawHorLine, "pmnHorLine1", TChartToolPicture::HorizontalLine},
    {"btnInfiniteLine", kDrawBeeline, "pmnInfiniteLine1", TChartToolPicture::TrendLine},
    {"btnFibTime", kDrawFibTime, "pmnTimeDivider1", TChartToolPicture::TimeZones},
    {"btnMeasure", kDrawMeasure, nullptr, TChartToolPicture::Ruler},
};

// The key of an action the window's key preview hands it.
constexpr char kKeyProperty[] = "qmKey";

} // namespace

// The frame must already have its chart, quote panel and custom period item, since the build steps
// use them without a check. Being a child of the frame, this object is destroyed with it. Menus
// may be built before the buttons they forward to, because a target is looked up only at the
// click, but everything that is dereferenced by name below has to exist by then.
TChartCommandSet::TChartCommandSet(TChartFrame& frame, TChartWindowKind kind)
    : QObject(&frame), frame_(frame), kind_(kind)
{
    BuildMenus();
    BuildToolButtons();
    if (kind_ == TChartWindowKind::Plain)
        BuildIndicatorBar();
    BuildActions();
    BuildDepthMenu();
    if (kind_ != TChartWindowKind::Plain)
        BuildTradeLogItem();
    BuildViewCommands();
    BuildToolCommands();
    BuildCanvasCommands();
    TNewVQChart& chart = *frame_.Chart();
    // The chart itself reports the end of a selection here, so only the buttons and ticks follow;
    // unlike SelectTool, this does not set the draw mode again.
    chart.OnSelectDone = [this] {
        ResetDrawTools();
        Button("btnSelect")->setChecked(true);
    };
    // The single eraser needs a selected drawing, while erasing all is also offered with nothing
    // selected once a base chart is there. Both start disabled until the chart first reports.
    chart.OnSelectionChanged = [this](bool selected) {
        Button("btnEraser2")->setEnabled(selected);
        Button("btnEraserAll")->setEnabled(selected || Chart()->Graph->BaseChartAdded);
    };
    Button("btnEraser2")->setEnabled(false);
    Button("btnEraserAll")->setEnabled(false);
    // Controls the window keeps hidden; their commands stay reachable.
    for (const char* hidden : {"pmnMeasure1", "pmnInfiniteLine1", "pmnTimeDivider1", "pmnCombination1",
                               "mnuTimeSharing", "mnuTickerChart"})
        Item(hidden)->setVisible(false);
    Button("btnAddRemark")->hide();
    const bool chartOrders = ChartOrderCommandsShown(kind_);
    Item("mnuShowBuySell")->setVisible(chartOrders);
    Button("btnBS")->setVisible(chartOrders);
    // A hidden button still answers click(), so the zoom items of the right-click menu keep
    // working in this window. A disabled button ignores click(), so btnFibTime does nothing here,
    // even when pmnTimeDivider1 forwards to it.
    if (kind_ == TChartWindowKind::Plain) {
        Button("btnZoomIn")->hide();
        Button("btnZoomOut")->hide();
        Button("btnFibTime")->setEnabled(false);
    }
    // ToggleToolBar works out the next state from this tick, so it has to start on.
    Tick("pmnToolBar", true);
    ShowDayLineChecks();
    // Comes after all the build steps, because SetSpeedButtonFonts uses the period buttons without
    // checking that they exist.
    SetLanguage();
}

TNewVQChart* TChartCommandSet::Chart() const
{
    return frame_.Chart();
}

// Searches the frame's whole object tree, so names must be unique among its actions. Returns null
// for an unknown name; Tick and Click accept that, but callers that dereference the result rely on
// the item having been built.
QAction* TChartCommandSet::Item(std::string_view name) const
{
    return frame_.findChild<QAction*>(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
}

// Works like Item, but over buttons. An action and a button may share a name without clashing
// here, though Click would then prefer the action.
QAbstractButton* TChartCommandSet::Button(std::string_view name) const
{
    return frame_.findChild<QAbstractButton*>(QString::fromUtf8(name.data(), static_cast<int>(name.size())));
}

// Without a parent the menu is a pop-up of its own, still owned by the frame so that Item finds
// the actions in it; with one it becomes a sub-menu at the parent's current end.
QMenu* TChartCommandSet::NewMenu(const char* name, QMenu* parent)
{
    auto* menu = parent ? new QMenu(parent) : new QMenu(&frame_);
    menu->setObjectName(QString::fromUtf8(name));
    if (parent)
        parent->addMenu(menu);
    return menu;
}

// The command runs only while the window has a chart, so the functions passed in may use Chart()
// without a check of their own. Checkability is read at each click, which lets callers switch it
// on after the item is made.
QAction* TChartCommandSet::NewItem(QMenu* menu, const char* name, std::function<void()> run, bool checkable)
{
    auto* item = new QAction(menu);
    item->setObjectName(QString::fromUtf8(name));
    item->setCheckable(checkable);
    menu->addAction(item);
    // A click ticks nothing by itself: the command keeps its group's marks.
    connect(item, &QAction::triggered, this, [this, item, run = std::move(run)] {
        // Qt has already flipped a checkable action when triggered arrives; flipping it back gives
        // the command the state from before the click. With the tool bar shown, pmnToolBar is
        // ticked, Qt unticks it, this ticks it again, and ToggleToolBar reads "ticked" and hides
        // the bar. setChecked does not emit triggered, so nothing runs twice.
        if (item->isCheckable())
            item->setChecked(!item->isChecked());
        if (Chart())
            run();
    });
    return item;
}

// The target is kept as a name and looked up at each click, so it may be built later. The real
// command sits in the target alone: Candle1 triggers pmnCandle, whose SetStyle then ticks both
// items.
QAction* TChartCommandSet::Forwarder(QMenu* menu, const char* name, const char* target)
{
    return NewItem(menu, name, [this, target = std::string(target)] { Click(target); });
}

// Makes a button under the same rules as NewItem: Qt's own toggle is undone before the command
// runs, and without a chart the command is skipped. The button lands on the frame's tool bar, or
// in the left column while toolColumn_ is set.
QToolButton* TChartCommandSet::NewButton(const char* name, const QString& sign, std::function<void()> run,
                                         bool checkable)
{
    auto* button = new QToolButton(frame_.ToolBar());
    button->setObjectName(QString::fromUtf8(name));
    button->setText(sign);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    connect(button, &QToolButton::clicked, this, [this, button, run = std::move(run)] {
        if (button->isCheckable())
            button->setChecked(!button->isChecked());
        if (Chart())
            run();
    });
    if (toolColumn_)
        toolColumn_->addWidget(button);
    else
        frame_.AddToolBarControl(button);
    return button;
}

// An action goes before a button of the same name, and a name that fits neither is ignored. Both
// paths run the full click handling, including the chart check.
void TChartCommandSet::Click(std::string_view name) const
{
    if (QAction* item = Item(name))
        item->trigger();
    else if (QAbstractButton* button = Button(name))
        button->click();
}

// Names without an item are skipped, so a group may list items that only some kinds of window
// have.
void TChartCommandSet::Tick(std::string_view name, bool on) const
{
    if (QAction* item = Item(name))
        item->setChecked(on);
}

void TChartCommandSet::ClearGroup(std::span<const std::string_view> items) const
{
    for (std::string_view name : items)
        Tick(name, false);
}

// Fills the right-click menu from top to bottom; the order of the calls is the order on screen.
// Items that share a command with a button or with a drop-down either forward to it or are ticked
// together with their twin.
void TChartCommandSet::BuildMenus()
{
    pmChartStyle_ = NewMenu("pmChartStyle", nullptr);
    QMenu* style = NewMenu("pmnChartStyle", pmChartStyle_);
    NewItem(
        style, "pmnCandle", [this] { SetStyle(fmStyleCandle, "pmnCandle", "Candle1"); }, true);
    NewItem(
        style, "pmnBars", [this] { SetStyle(fmStyleOHLC, "pmnBars", "OHLC1"); }, true);
    NewItem(
        style, "pmnLine", [this] { SetStyle(fmStyleLine, "pmnLine", "Line1"); }, true);

    QMenu* period = NewMenu("pmnChartPeriod", pmChartStyle_);
    // These two forward to drop-down items that BuildToolButtons makes later. A forwarder is
    // created without a check mark, so it is made checkable here.
    Forwarder(period, "N5Sec2", "N5Sec1")->setCheckable(true);
    Forwarder(period, "N30Sec2", "N30Sec1")->setCheckable(true);
    AddFixedPeriods(period, kMenuPeriods);
    NewItem(
        period, "NTimeSMin1", [this] { RunPeriod(kTimeSharing); }, true);
    if (kind_ != TChartWindowKind::Plain)
        NewItem(
            period, "NDailyChart", [this] { DailyChart(); }, true);
    NewItem(
        period, "pmnDoneTradeChart", [this] { TickerChart(); }, true);
    // The frame owns this action and its command; the menu only shows it at this place, and the
    // handling in NewItem does not apply to it.
    period->addAction(frame_.CustomPeriodItem());
    frame_.CustomPeriodItem()->setCheckable(true);

    QMenu* scale = NewMenu("pmnScaleType", pmChartStyle_);
    NewItem(
        scale, "pmnScaleLeft", [this] { SetScale(1, "pmnScaleLeft", "ScaleLeft1"); }, true);
    NewItem(
        scale, "pmnScaleRight", [this] { SetScale(2, "pmnScaleRight", "ScaleRight1"); }, true);
    NewItem(
        scale, "pmnScaleBoth", [this] { SetScale(3, "pmnScaleBoth", "ScaleBoth1"); }, true);

    QMenu* indicators = NewMenu("pmnIndicator", pmChartStyle_);
    QMenu* averages = nullptr;
    QMenu* others = nullptr;
    for (const TIndicatorItem& ind : kIndicatorItems) {
        QMenu* menu = indicators;
        // The sub-menu is made when the first item of its group turns up and reused for the rest,
        // so it stands where that first item would have stood.
        if (ind.group == 1)
            menu = averages ? averages : averages = NewMenu("pmnMA", indicators);
        else if (ind.group == 2)
            menu = others ? others : others = NewMenu("pmnOther", indicators);
        NewItem(menu, ind.item, [this, id = ind.id] { AddIndicator(id); });
        // These two follow OBV in the right-click menu alone: the drop-down is filled purely from
        // the table and does not offer them, and window 2 has them in neither.
        if (ind.id == kIndOBV && kind_ != TChartWindowKind::Plain) {
            NewItem(indicators, "pmnVWAP", [this] { AddIndicator(kIndVWAP); });
            NewItem(indicators, "pmnBIAS", [this] { AddIndicator(kIndBIAS); });
        }
    }
    if (kind_ != TChartWindowKind::Plain) {
        QMenu* size = NewMenu("pmnIndTextSize", pmChartStyle_);
        NewItem(
            size, "pmnIndSmall", [this] { SetIndTextSize(1, "pmnIndSmall"); }, true);
        NewItem(
            size, "pmnIndMedian", [this] { SetIndTextSize(2, "pmnIndMedian"); }, true);
        NewItem(
            size, "pmnIndBig", [this] { SetIndTextSize(3, "pmnIndBig"); }, true);
    }
    NewItem(
        pmChartStyle_, "pmnShowVolume", [this] { ToggleVolumeChart(); }, true);

    // The last price's label and line.
    QMenu* tickerDisplay = NewMenu("pmnTickDisplay", pmChartStyle_);
    NewItem(
        tickerDisplay, "pmnLabel",
        [this] {
            // After the toggle both ticks are read back from the graph instead of being flipped,
            // so they show what the chart really holds.
            Chart()->ToggleLabel();
            Tick("pmnLabel", Chart()->Graph->ShowTickLabel);
            Tick("tickerlabelbutton", Chart()->Graph->ShowTickLabel);
        },
        true);
    QMenu* tickerLine = NewMenu("pmnLineS", tickerDisplay);
    // The ticks are taken from the graph each time the sub-menu opens, so a line switched by
    // another route is shown correctly too. The drop-down's copy of this sub-menu does the same.
    connect(tickerLine, &QMenu::aboutToShow, this, [this] { ShowTickerLineChecks(); });
    NewItem(
        tickerLine, "pmnDisplay",
        [this] {
            Chart()->ToggleLastPriceLine();
            ShowTickerLineChecks();
        },
        true);
    NewItem(tickerLine, "pmnProperty", [this] { (void)frame_.pmnPropertyClick(); });
    NewItem(
        pmChartStyle_, "mnuShowdaydivider",
        [this] {
            Chart()->ToggleDayLine(false);
            ShowDayLineChecks();
        },
        true)
        ->setText(QStringLiteral("Show Day Divider"));

    QMenu* zoom = NewMenu("pmnZoom", pmChartStyle_);
    Forwarder(zoom, "pmnZoomIn", "btnZoomIn");
    Forwarder(zoom, "pmnZoomOut", "btnZoomOut");

    QMenu* tools = NewMenu("pmnToolss", pmChartStyle_);
    // These items press the tool buttons, and the ticks are set by the tool commands. pmnMeasure1
    // stays without a check mark, which matches the null item of btnMeasure in kDrawTools.
    Forwarder(tools, "pmnChoose1", "btnSelect");
    Forwarder(tools, "pmnCrossover1", "btnCrossover")->setCheckable(true);
    Forwarder(tools, "pmnHorLine1", "btnHorLine")->setCheckable(true);
    Forwarder(tools, "pmnToolLine2", "btnLine")->setCheckable(true);
    Forwarder(tools, "pmnRect1", "btnRect")->setCheckable(true);
    Forwarder(tools, "pmnEllicpse1", "btnEllipse")->setCheckable(true);
    Forwarder(tools, "pmnFibonacci1", "btnFibonacci")->setCheckable(true);
    Forwarder(tools, "pmnGannFan1", "btnGannFan")->setCheckable(true);
    Forwarder(tools, "pmnInfiniteLine1", "btnInfiniteLine")->setCheckable(true);
    Forwarder(tools, "pmnTimeDivider1", "btnFibTime")->setCheckable(true);
    Forwarder(tools, "pmnCombination1", "btnCombinationShape")->setCheckable(true);
    Forwarder(tools, "pmnMeasure1", "btnMeasure")->setText(QStringLiteral("Measure"));
    NewItem(
        pmChartStyle_, "pmnToolBar", [this] { ToggleToolBar(); }, true);
    // The click asks the frame for the opposite of the present tick and leaves the tick as it is;
    // ShowProductLock is the method that changes it.
    NewItem(
        pmChartStyle_, "mnuLockProduct", [this] { frame_.SetLockId(!Item("mnuLockProduct")->isChecked()); },
        true);
    NewItem(pmChartStyle_, "mnuHelp", [] { OpenWebHelp("help=13010000"); });
}

void TChartCommandSet::AddFixedPeriods(QMenu* menu, std::span<const TPeriodItem> items)
{
    for (const TPeriodItem& item : items)
        NewItem(
            menu, item.name, [this, seconds = item.seconds] { RunPeriod(Fixed(seconds)); }, true);
}

void TChartCommandSet::BuildToolButtons()
{
    // The period drop-down.
    QToolButton* periods = NewButton("btnPerions", {}, [this] { Click("mnuRefresh"); });
    ShowChartToolPicture(*periods, TChartToolPicture::Period);
    QMenu* periodMenu = NewMenu("charttimepopmenu", nullptr);
    periods->setMenu(periodMenu);
    // The button's face runs its own command, a refresh, and only the arrow beside it opens the
    // menu. The style and indicator buttons use InstantPopup instead: a press anywhere opens their
    // menu, so their commands are empty.
    periods->setPopupMode(QToolButton::MenuButtonPopup);
    AddFixedPeriods(periodMenu, kDropDownPeriods);
    NewItem(
        periodMenu, "mnuTimeSharing", [this] { RunPeriod(kTimeSharing); }, true);
    // Window 2 marks the daily chart as a custom period: its item stays unticked.
    NewItem(
        periodMenu, "mnuDailyChart", [this] { DailyChart(); }, kind_ != TChartWindowKind::Plain);
    NewItem(
        periodMenu, "mnuTickerChart", [this] { TickerChart(); }, true);
    Forwarder(periodMenu, "Customize1", "pmnCustom")->setCheckable(true);
    NewItem(periodMenu, "mnuRefresh", [this] {
        // On a time-sharing or tick chart (interval 1) a refresh returns to the last bar period: a
        // tick chart opened from 5-minute bars goes back through Fixed(300), provided the frame
        // still holds 300. A normal bar chart keeps its period and only reloads.
        TNewVQChart& chart = *Chart();
        if (chart.TimeSharing || chart.Interval == 1)
            RunPeriod(Fixed(frame_.LastBarPeriod()));
        else
            frame_.RefreshPastMark();
    });

    // The style drop-down.
    QToolButton* styles = NewButton("btnChartStyle", {}, [] {});
    ShowChartToolPicture(*styles, TChartToolPicture::Style);
    QMenu* styleMenu = NewMenu("chartstylepopmenu", nullptr);
    styles->setMenu(styleMenu);
    styles->setPopupMode(QToolButton::InstantPopup);
    QMenu* styleGroup = NewMenu("ChartStyle1", styleMenu);
    Forwarder(styleGroup, "Candle1", "pmnCandle")->setCheckable(true);
    Forwarder(styleGroup, "OHLC1", "pmnBars")->setCheckable(true);
    Forwarder(styleGroup, "Line1", "pmnLine")->setCheckable(true);
    QMenu* scaleGroup = NewMenu("ScaleType1", styleMenu);
    Forwarder(scaleGroup, "ScaleLeft1", "pmnScaleLeft")->setCheckable(true);
    Forwarder(scaleGroup, "ScaleRight1", "pmnScaleRight")->setCheckable(true);
    Forwarder(scaleGroup, "ScaleBoth1", "pmnScaleBoth")->setCheckable(true);
    QMenu* tickerGroup = NewMenu("TickerDisplay1", styleMenu);
    Forwarder(tickerGroup, "tickerlabelbutton", "pmnLabel")->setCheckable(true);
    QMenu* lineGroup = NewMenu("Line4", tickerGroup);
    connect(lineGroup, &QMenu::aboutToShow, this, [this] { ShowTickerLineChecks(); });
    Forwarder(lineGroup, "tickerlinedisplay", "pmnDisplay")->setCheckable(true);
    Forwarder(lineGroup, "Property2", "pmnProperty");

    // The indicator drop-down: each item performs its twin of the right-click menu.
    QToolButton* indicators = NewButton("btnIndicators", {}, [] {});
    ShowChartToolPicture(*indicators, TChartToolPicture::Indicator);
    QMenu* indicatorMenu = NewMenu("indicatorpoumenu", nullptr);
    indicators->setMenu(indicatorMenu);
    indicators->setPopupMode(QToolButton::InstantPopup);
    QMenu* averages = nullptr;
    QMenu* others = nullptr;
    for (const TIndicatorItem& ind : kIndicatorItems) {
        QMenu* menu = indicatorMenu;
        if (ind.group == 1)
            menu = averages ? averages : averages = NewMenu("MovingAverage1", indicatorMenu);
        else if (ind.group == 2)
            menu = others ? others : others = NewMenu("Others1", indicatorMenu);
        Forwarder(menu, ind.twin, ind.item);
    }

    // The period speed buttons.
    const auto fixed = [this](int32_t seconds) { return [this, seconds] { RunPeriod(Fixed(seconds)); }; };
    NewButton("btnTimeSharing", {}, [this] { RunPeriod(kTimeSharing); });
    NewButton("btnTickerChart", {}, [this] { TickerChart(); });
    NewButton("sbtnN5Sec", {}, fixed(5));
    NewButton("sbtnN1Min", {}, fixed(60));
    NewButton("sbtnN5Min", {}, fixed(300));
    NewButton("sbtnN15Min", {}, fixed(900));
    NewButton("sbtnN60Min", {}, fixed(3600));
    ShowChartToolPicture(*NewButton("btnZoomIn", {}, [this] { Zoom(true); }), TChartToolPicture::ZoomIn);
    ShowChartToolPicture(*NewButton("btnZoomOut", {}, [this] { Zoom(false); }), TChartToolPicture::ZoomOut);

    // The drawing tools; window 2 has them in a column at the chart's left.
    if (kind_ == TChartWindowKind::Plain) {
        // From here until toolColumn_ is cleared, NewButton puts every button into this column
        // instead of the tool bar, so a button built in between belongs to the drawing tools.
        auto* toolBar2 = new QWidget(&frame_);
        toolBar2->setObjectName(QStringLiteral("ToolBar2"));
        toolColumn_ = new QVBoxLayout(toolBar2);
        toolColumn_->setContentsMargins(0, 2, 0, 2);
        toolColumn_->setSpacing(0);
        frame_.AddLeftBar(toolBar2);
    }
    ShowChartToolPicture(*NewButton(
                             "btnSelect", {}, [this] { SelectTool(); }, true),
                         TChartToolPicture::Select);
    ShowChartToolPicture(*NewButton(
                             "btnCrossover", {}, [this] { CrossoverTool(); }, true),
                         TChartToolPicture::Crosshair);
    for (const TDrawTool& tool : kDrawTools)
        ShowChartToolPicture(
            *NewButton(
                tool.button, {}, [this, tool] { DrawTool(tool.mode, tool.button, tool.item); }, true),
            tool.picture);
    ShowChartToolPicture(*NewButton(
                             "btnCombinationShape", {}, [this] { CombinationTool(); }, true),
                         TChartToolPicture::Combination);
    // A text note leaves every tool button up.
    NewButton("btnAddRemark", QStringLiteral("T"), [this] {
        Chart()->Graph->SetCrossHair(false);
        Chart()->SetDrawMode(kDrawRemark);
        ResetDrawTools();
    });
    ShowChartToolPicture(*NewButton("btnEraser2", {}, [this] { (void)Chart()->EraseSelected(); }),
                         TChartToolPicture::Eraser);
    ShowChartToolPicture(*NewButton("btnEraserAll", {}, [this] { EraseAll(); }), TChartToolPicture::EraseAll);
    if (toolColumn_) {
        // The stretch keeps the buttons together at the top. Clearing the pointer sends the
        // product tools that follow back to the main tool bar.
        toolColumn_->addStretch(1);
        toolColumn_ = nullptr;
    }

    // The product tools.
    NewButton("btnInsert", QStringLiteral("+ "), [this] {
        // Without a product there is no code to insert, so the click does nothing.
        if (!Chart()->ProdCode.empty())
            InsertProductIntoPriceLists(Chart()->ProdCode.c_str(), nullptr);
    });
    // Help is a caption button that the "Title ToolBar" switch leaves shown.
    auto* help = new QToolButton(&frame_);
    help->setObjectName(QStringLiteral("btnHelp"));
    help->setText(QStringLiteral("?"));
    help->setToolTip(QStringLiteral("Help"));
    help->setAutoRaise(true);
    connect(help, &QToolButton::clicked, this, [] { OpenWebHelp("help=13010000"); });
    frame_.AddTitleButton(help);
    // Window 1's settings button asks the chart for its command 20, for
    // which the chart has no action: the button stays inert.
    if (kind_ == TChartWindowKind::Pro)
        NewButton("btnSetting", QStringLiteral("Set"), [this] { (void)Chart()->ChartCommand(20, false, 3); });
    // The frame owns the label. A QLabel has no click signal, so its mouse release is caught in
    // eventFilter, which recognises it by object name.
    if (QWidget* disclaimer = frame_.findChild<QLabel*>(QStringLiteral("btnDisclaimer"))) {
        disclaimer->setCursor(Qt::PointingHandCursor);
        disclaimer->installEventFilter(this);
    }
}

// A click on the disclaimer text shows the disclaimer.
bool TChartCommandSet::eventFilter(QObject* watched, QEvent* event)
{
    // The application-wide filter sees the keys of every window in the program and also events for
    // objects that are not widgets, hence the type check before the cast. isAncestorOf holds only
    // within one window, so keys typed in a dialog that the frame owns are left alone.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* target = static_cast<QWidget*>(watched);
        if (target == &frame_ || frame_.isAncestorOf(target))
            return KeyPreview(target, static_cast<QKeyEvent&>(*event));
        return false;
    }
    // The label's release passes the application-wide filter before the label's own. Returning
    // true ends it at the first, so the disclaimer opens once although this object is installed on
    // both.
    if (event->type() == QEvent::MouseButtonRelease &&
        watched->objectName() == QLatin1String("btnDisclaimer")) {
        (void)qm::wm::ShowDisclaimer();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// The depth tables' menu: Auto, 5 or 10 levels.
void TChartCommandSet::BuildDepthMenu()
{
    QMenu* depth = NewMenu("pmAskBidInfo", nullptr);
    NewItem(
        depth, "mnuChartPriceAuto", [this] { SetViewDepthLevel(0); }, true);
    NewItem(
        depth, "mnuChartPrice5", [this] { SetViewDepthLevel(5); }, true);
    NewItem(
        depth, "mnuChartPrice10", [this] { SetViewDepthLevel(10); }, true);
    TChartQuotePanel& panel = *frame_.QuotePanel();
    for (QWidget* table :
         {static_cast<QWidget*>(panel.tblAskInfoBox), static_cast<QWidget*>(panel.tblBidInfoBox)}) {
        // Both tables share the one menu. The signal gives the position relative to the table
        // clicked, so it is mapped to the screen through that same table.
        table->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(table, &QWidget::customContextMenuRequested, this,
                [depth, table](const QPoint& at) { depth->popup(table->mapToGlobal(at)); });
    }
    UpdateDepthLevelChecks();
}

// The panel takes the new level first, then its tables, captions and prices are redone. The ticks
// come last and are read from the panel, not from the argument, so they agree with what it holds.
void TChartCommandSet::SetViewDepthLevel(int32_t level)
{
    TChartQuotePanel& panel = *frame_.QuotePanel();
    panel.SetViewDepthLevel(level);
    panel.ResetAllTable(false);
    panel.SetSidePanelCaptions();
    panel.ShowPriceInfo({});
    UpdateDepthLevelChecks();
}

// Level 0 stands for Auto. A level other than 0, 5 or 10 leaves all three items unticked.
void TChartCommandSet::UpdateDepthLevelChecks() const
{
    const int32_t level = frame_.QuotePanel()->ViewDepthLevel();
    Tick("mnuChartPriceAuto", level == 0);
    Tick("mnuChartPrice5", level == 5);
    Tick("mnuChartPrice10", level == 10);
}

// These buttons sit in a bar of their own, so they are made without NewButton and repeat its chart
// check. They call ReplaceIndicator, whereas the menu items for the same indicators call
// AddIndicator.
void TChartCommandSet::BuildIndicatorBar()
{
    toolBar3_ = new QWidget(&frame_);
    toolBar3_->setObjectName(QStringLiteral("ToolBar3"));
    auto* row = new QHBoxLayout(toolBar3_);
    row->setContentsMargins(2, 0, 2, 0);
    for (const TIndicatorButton& b : kIndicatorButtons) {
        auto* button = new QToolButton(toolBar3_);
        button->setObjectName(QString::fromUtf8(b.name));
        button->setText(QString::fromUtf8(b.sign));
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [this, id = b.id] {
            if (Chart())
                ReplaceIndicator(id);
        });
        row->addWidget(button);
    }
    row->addStretch(1);
    frame_.AddBodyBar(toolBar3_);
}

void TChartCommandSet::BuildActions()
{
    struct TKeyAction {
        const char* name;
        Qt::Key key;
        std::function<void()> run;
    };
    // The key is stored as a property rather than set as a Qt shortcut, so KeyPreview alone
    // decides when it fires. A new key needs just one more row here.
    const TKeyAction actions[] = {
        {"actTimeSorMinutes", Qt::Key_F5, [this] { TimeSharingOrMinutes(); }},
        {"actShowPrice", Qt::Key_F6, [this] { frame_.btnAnModePriceButtonClick(); }},
        {"actUpPeriod", Qt::Key_F7, [this] { StepPeriod(false); }},
        {"actDownPeriod", Qt::Key_F8, [this] { StepPeriod(true); }},
        // Esc is the window's: it closes nothing and reaches no control.
        {"actEsc", Qt::Key_Escape, [] {}},
    };
    for (const TKeyAction& a : actions) {
        auto* action = new QAction(&frame_);
        action->setObjectName(QString::fromUtf8(a.name));
        action->setProperty(kKeyProperty, static_cast<int>(a.key));
        connect(action, &QAction::triggered, this, [this, run = a.run] {
            if (Chart())
                run();
        });
        frame_.addAction(action);
        keyActions_.push_back(action);
    }
    // The window sees every key before the control that has the focus.
    qApp->installEventFilter(this);
}

// Returning true swallows the key, false lets it travel on to the control. A plain F7 triggers
// actUpPeriod and goes no further; Ctrl+F7 matches no action, reaches FormKeyDown, which has no
// case for it, and is passed on.
bool TChartCommandSet::KeyPreview(QWidget* target, QKeyEvent& key)
{
    // The actions' keys are taken by their actions.
    for (QAction* action : keyActions_)
        if (action->property(kKeyProperty).toInt() == key.key() && key.modifiers() == Qt::NoModifier) {
            // The key is swallowed even when there is no chart; only the command behind it is
            // skipped then.
            action->trigger();
            return true;
        }
    // The chart's own keys are the chart's.
    if (target == frame_.ChartWidget() || !Chart())
        return false;
    FormKeyDown(key.key());
    return false;
}

// Scrolls or zooms the chart, or moves the cross-hair while it shows, and
// erases the selected drawing; the key still goes on to the control that
// has the focus.
void TChartCommandSet::FormKeyDown(int key)
{
    TChartWidget& widget = *frame_.ChartWidget();
    // CrossHairDirection gives a negative number for keys without a direction. While the
    // cross-hair shows, a direction key moves only that and returns, so the same press does not
    // also scroll or zoom.
    if (const int32_t direction = TChartWidget::CrossHairDirection(key);
        direction >= 0 && Chart()->CrossHairShown()) {
        (void)widget.MoveCrossHair(direction);
        return;
    }
    QScrollBar& bar = *widget.ScrollBar();
    switch (key) {
    case Qt::Key_Home:
        bar.setValue(bar.minimum());
        break;
    case Qt::Key_End:
        bar.setValue(bar.maximum());
        break;
    case Qt::Key_Left:
        if (bar.value() > bar.minimum())
            bar.setValue(bar.value() - 1);
        break;
    case Qt::Key_Right:
        if (bar.value() < bar.maximum())
            bar.setValue(bar.value() + 1);
        break;
    case Qt::Key_Up:
        Zoom(true);
        break;
    case Qt::Key_Down:
        Zoom(false);
        break;
    case Qt::Key_Delete:
        (void)Chart()->EraseSelected();
        break;
    default:
        break;
    }
}

// --- Periods --------------------------------------------------------------------

void TChartCommandSet::RunPeriod(const TPeriodRequest& request)
{
    // The command works on a local copy of the last bar period, which goes back to the frame only
    // when the command reports success; a refused request leaves the frame's value as it was.
    int32_t last = frame_.LastBarPeriod();
    if (RunPeriodCommand(Chart(), request, last, [this] { RestoreNonTickerChart(); }))
        frame_.SetLastBarPeriod(last);
}

void TChartCommandSet::DailyChart()
{
    TNewVQChart* chart = Chart();
    // Checked before anything changes: during a download neither the period nor the day line is
    // touched, so the two stay in step.
    if (!chart || chart->IsDownloading())
        return;
    // 86400 seconds are one day, 24 × 3600. The day line is handled after the period has been
    // requested.
    RunPeriod(Fixed(86400));
    chart->ToggleDayLine(true);
}

void TChartCommandSet::TimeSharingOrMinutes()
{
    TNewVQChart* chart = Chart();
    if (!chart)
        return;
    // Both directions ask for 60 seconds, and only the time-sharing flag flips: a time-sharing
    // chart becomes one-minute bars, any other chart becomes time-sharing.
    RunPeriod({.seconds = 60, .timeSharing = !chart->TimeSharing, .keepsLastPeriod = true});
}

void TChartCommandSet::StepPeriod(bool longer)
{
    TNewVQChart* chart = Chart();
    if (!chart || chart->IsDownloading())
        return;
    // A result of 0 means there is no further period in that direction, and the chart then stays
    // as it is.
    const int32_t next = longer ? LongerPeriod(chart->Interval) : ShorterPeriod(chart->Interval);
    if (next != 0)
        RunPeriod(Fixed(next));
}

void TChartCommandSet::TickerChart()
{
    TNewVQChart* chart = Chart();
    if (!chart || chart->IsDownloading())
        return;
    const bool ticked = !Item("mnuTickerChart")->isChecked();
    Tick("mnuTickerChart", ticked);
    Tick("pmnDoneTradeChart", ticked);
    // The layout has to be saved before ResetCharts takes the present charts away, since
    // RestoreNonTickerChart later loads the chart settings from the user's file.
    SaveNonTickerChart();
    chart->ResetCharts(false);
    (void)chart->SetInterval(1, false, true);
    // The command behind pmnLabel is a toggle, so it is clicked only while the label is off;
    // clicking it regardless would hide a label that already shows.
    if (!Item("pmnLabel")->isChecked())
        Click("pmnLabel");
    frame_.RefreshChart(true);
}

void TChartCommandSet::SaveNonTickerChart()
{
    // Without the settings file nothing is saved and the switch to the tick chart goes on. A
    // failed write is only logged, for the same reason: a lost layout must not block the chart.
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    frame_.SaveDesktop(*ini, kNonTickerSection);
    if (!CloseIni(std::move(ini)))
        WriteLog("Chart SaveNonTickerChart: the layout could not be saved");
}

void TChartCommandSet::RestoreNonTickerChart()
{
    TRegIniPtr ini = OpenUserIni();
    if (!ini)
        return;
    // Before the first save there is no such section, and the chart then keeps the settings it
    // has.
    if (ini->SectionExists(kNonTickerChartSection))
        Chart()->LoadSettings(*ini, kNonTickerChartSection);
    (void)CloseIni(std::move(ini));
}

// Marks the chart's period in all the menus and on the speed buttons. The interval alone is not
// enough, since time-sharing and one-minute bars both use 60 seconds; the flag is read from the
// chart, so it must be up to date before this is called.
void TChartCommandSet::SetChartPeriodStyle(int32_t interval)
{
    const TNewVQChart* chart = Chart();
    if (!chart)
        return;
    ClearGroup(PeriodItems(kind_));
    const TPeriodMarks marks = PeriodMarksFor(interval, chart->TimeSharing, kind_);
    for (std::string_view item : marks.items)
        Tick(item, true);
    Logged("Chart SetChartPeriodStyle Exception: ",
           [&] { UpdatePeriodButtons(interval, chart->TimeSharing); });
}

// Changes only the weight of each font, so the size chosen by SetSpeedButtonFonts stays. Every
// name in PeriodButtons() must exist as a button, because the lookup is not checked; if no name
// matches the period, none is bold.
void TChartCommandSet::UpdatePeriodButtons(int32_t interval, bool timeSharing) const
{
    const std::string_view bold = PeriodMarksFor(interval, timeSharing, kind_).boldButton;
    for (std::string_view name : PeriodButtons()) {
        QAbstractButton* button = Button(name);
        QFont font = button->font();
        font.setBold(name == bold);
        button->setFont(font);
    }
}

// --- Style, scale, zoom, indicators ----------------------------------------------

void TChartCommandSet::SetStyle(int32_t style, const char* item, const char* twin)
{
    // The whole group is cleared before the two ticks are set, so the right-click item and its
    // drop-down twin stay alike: bars tick pmnBars and OHLC1.
    Chart()->SetChartStyle(0, 0, style);
    ClearGroup(StyleItems());
    Tick(item, true);
    Tick(twin, true);
}

void TChartCommandSet::SetScale(int32_t position, const char* item, const char* twin)
{
    Chart()->SetScalePosition(position);
    ClearGroup(ScaleItems());
    Tick(item, true);
    Tick(twin, true);
}

void TChartCommandSet::Zoom(bool in)
{
    if (in)
        Chart()->ZoomIn();
    else
        Chart()->ZoomOut();
    // Zooming changes how many bars fit in the window, so the scroll bar is adjusted afterwards.
    // The buttons and the Up and Down keys all come through here.
    frame_.ChartWidget()->UpdateChartScrollBar();
}

void TChartCommandSet::AddIndicator(int32_t id)
{
    (void)Chart()->ChartCommand(id, true, 3);
    // Ticked whether or not the dialog was confirmed.
    if (id == kIndVolume)
        Tick("pmnShowVolume", true);
}

void TChartCommandSet::ReplaceIndicator(int32_t id)
{
    (void)Chart()->ReplaceIndicator(id);
    if (id == kIndVolume)
        Tick("pmnShowVolume", true);
}

void TChartCommandSet::ToggleVolumeChart()
{
    TNewVQChart& chart = *Chart();
    // With no base chart there is nothing to put the volume under, so the tick stays as it was.
    if (!chart.Graph->BaseChartAdded)
        return;
    chart.ToggleVolumeChart();
    Tick("pmnShowVolume", chart.HasVolumeChart() == 1);
}

void TChartCommandSet::SetIndTextSize(int32_t size, const char* item)
{
    if (!Chart())
        return;
    ClearGroup(IndicatorTextSizeItems());
    Chart()->SetIndTextSize(size);
    Tick(item, true);
}

// --- Drawing tools ---------------------------------------------------------------

void TChartCommandSet::ResetDrawTools() const
{
    // Clears ticks and pressed buttons but leaves the chart's draw mode alone, so callers set the
    // mode themselves. setChecked emits no clicked signal, so releasing a button runs no command.
    ClearGroup(DrawToolItems());
    for (std::string_view name : DrawToolButtons())
        if (QAbstractButton* button = Button(name))
            button->setChecked(false);
}

// Setting the mode comes first, then every tool is released and just this one pressed. With
// btnLine down, a click on btnRect sets kDrawRectangle, lifts btnLine and its item, and marks
// btnRect and pmnRect1. Clicking a tool that is already down leaves it down, because NewButton
// undid Qt's toggle and the button is pressed again here.
void TChartCommandSet::DrawTool(int32_t mode, const char* button, const char* item)
{
    TNewVQChart& chart = *Chart();
    chart.SetDrawMode(mode);
    chart.Graph->SetCrossHair(false);
    ResetDrawTools();
    if (item)
        Tick(item, true);
    Button(button)->setChecked(true);
    frame_.ChartWidget()->Redraw();
}

void TChartCommandSet::SelectTool()
{
    Chart()->SetDrawMode(kDrawSelect);
    ResetDrawTools();
    Button("btnSelect")->setChecked(true);
    Chart()->Graph->SetCrossHair(false);
    frame_.ChartWidget()->Redraw();
}

void TChartCommandSet::CrossoverTool()
{
    ResetDrawTools();
    Chart()->SetDrawMode(kDrawNone);
    Chart()->ToggleCrossHair();
    // The second reset comes after the calls into the chart, so whatever their callbacks pressed
    // or ticked is cleared before the cross-hair button goes down.
    ResetDrawTools();
    Button("btnCrossover")->setChecked(true);
}

void TChartCommandSet::CombinationTool()
{
    TNewVQChart& chart = *Chart();
    // Without a base chart there is nothing to draw on: the chart falls back to selecting and the
    // button is left up.
    if (!chart.Graph->BaseChartAdded) {
        chart.SetDrawMode(kDrawSelect);
        Button("btnCombinationShape")->setChecked(false);
        return;
    }
    chart.Graph->SetCrossHair(false);
    ResetDrawTools();
    // Window 2 presses the button without the dialog: the mode stays.
    if (kind_ != TChartWindowKind::Plain)
        (void)ChartEngineDialogs->ShowCombinationShape(frame_.ChartWidget());
    Button("btnCombinationShape")->setChecked(true);
}

void TChartCommandSet::EraseAll()
{
    char question[100];
    // At most 50 bytes of the translated text are used; with the space, the question mark and the
    // closing zero that makes 53, well within the 100 of the buffer, however long a translation
    // is.
    std::snprintf(question, sizeof question, "%.50s ?", GetLangText(txt::RemoveAllLines));
    TNewVQChart& chart = *Chart();
    // The base chart is tested first, so the user is not asked about an empty window.
    if (chart.Graph->BaseChartAdded && AskYesNoPopup(question, "Quelmont"))
        chart.EraseAll();
}

void TChartCommandSet::ToggleToolBar()
{
    // The tick still shows the state before the click, because NewItem put it back, so its
    // opposite is the state wanted.
    const bool shown = !Item("pmnToolBar")->isChecked();
    Tick("pmnToolBar", shown);
    frame_.SetToolBarVisible(shown);
}

void TChartCommandSet::ShowTickerLineChecks() const
{
    // With no chart both items are unticked, which also keeps the lookup of the graph from running
    // on a null pointer.
    const bool shown = Chart() && Chart()->Graph->ShowTickLine;
    Tick("pmnDisplay", shown);
    Tick("tickerlinedisplay", shown);
}

void TChartCommandSet::ShowProductLock(bool locked)
{
    Tick("mnuLockProduct", locked);
}

// --- Captions ---------------------------------------------------------------------

void TChartCommandSet::SetLanguage()
{
    ApplyCaptionRows(frame_, ChartCaptionTable(kind_),
                     [this](const QString& text) { frame_.SetPanelText(1, text); });
    // Runs after the captions, as the size and weight of the button fonts depend on the language
    // too.
    SetSpeedButtonFonts();
}

void TChartCommandSet::SetSpeedButtonFonts()
{
    // The letter and period speed buttons: 10-point bold in English, else
    // 8-point regular; a period button's bold then marks the chart's period.
    const bool english = CurrentLanguage() == LANG_ENGLISH;
    const auto fit = [english](QAbstractButton* button) {
        QFont font = button->font();
        font.setPointSize(english ? 10 : 8);
        font.setBold(english);
        button->setFont(font);
    };
    // Not every window has these letter buttons, so a missing one is skipped; the period buttons
    // are expected in all of them.
    for (const char* letters : {"btnBW", "btnPrice", "btnPos"})
        if (auto* button = frame_.findChild<QAbstractButton*>(QString::fromUtf8(letters)))
            fit(button);
    for (std::string_view name : PeriodButtons())
        fit(Button(name));
    // Runs after the loop, because that gave all period buttons the same weight. In English, with
    // 5-minute bars, every period button is 10-point but only the marked one stays bold, while the
    // letter buttons keep their bold. Without a chart the weights from the loop remain.
    if (const TNewVQChart* chart = Chart())
        UpdatePeriodButtons(chart->Interval, chart->TimeSharing);
}
