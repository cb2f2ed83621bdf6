// The view commands: the classic style and the black and white
// styles that leave it, the done-trade marks ("Show Trader", also window
// 3's), the chart-order marks, the day line of the style drop-down, the
// chart's data box and the title buttons beside the product box.
#include "charts/Newvqchart.h"
#include "charts/ui/Chartcommandset.h"
#include "charts/ui/Chartframe.h"
#include "charts/ui/Charttimeindex.h"
#include "charts/ui/Chartwidget.h"
#include "platform/gui/Form.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

#include <functional>

namespace {

// The title buttons the "Title ToolBar" switch shows and hides; help stays.
constexpr const char* kTitleButtons[] = {"btnDefaultChart", "btnAnMode",       "btnAnModePrice",
                                         "btnChangeVolume", "btnDefaultColor", "btnInputProduct"};

} // namespace

// Needs the frame's menus to exist already, since the style drop-down is looked up by its object
// name.
void TChartCommandSet::BuildViewCommands()
{
    QMenu* styles = pmChartStyle_;
    NewItem(
        styles, "pmnBlackStyle", [this] { SetColourStyle(false); }, true);
    NewItem(
        styles, "pmnWhiteStyle", [this] { SetColourStyle(true); }, true);
    NewItem(
        styles, "pmnClassicStyle", [this] { EnterClassicStyle(); }, true);
    // This item and the "BS" button both invert the frame's own state and not their own check
    // mark, so either one can undo the other.
    NewItem(
        styles, "mnuShowBuySell", [this] { frame_.SetBuySellShown(!frame_.BuySellShown()); }, true);
    NewButton(
        "btnBS", QStringLiteral("BS"), [this] { frame_.SetBuySellShown(!frame_.BuySellShown()); }, true);
    // Inverts the item's tick, which must therefore still show the old state when the handler
    // runs; "mnuShowTool" below depends on the same.
    NewItem(
        styles, "mnuShowChartHint", [this] { SetShowChartHint(!Item("mnuShowChartHint")->isChecked()); },
        true);
    NewItem(
        styles, "mnuShowTool", [this] { ShowTitleToolButtons(!Item("mnuShowTool")->isChecked()); }, true);
    QMenu* styleDropDown = frame_.findChild<QMenu*>(QStringLiteral("chartstylepopmenu"));
    // The tick is not inverted here: the chart toggles its line first, then both day line items
    // are set from the chart's state.
    NewItem(
        styleDropDown, "mnuDisplayDayLine",
        [this] {
            Chart()->ToggleDayLine(false);
            ShowDayLineChecks();
        },
        true);

    NewButton("btnRefresh", QStringLiteral("R"), [this] { ReloadChart(); });

    // The title buttons: volume, quote panel, quote panel with position,
    // background.
    struct TTitleButton {
        const char* name;
        const char* sign;
        const char* hint;
        std::function<void()> run;
    };
    const TTitleButton buttons[] = {
        {"btnDefaultChart", "D", "Recover Def Canvas", [this] { AskDefaultCanvas(); }},
        {"btnChangeVolume", "V", "Volume", [this] { ToggleVolumeChart(); }},
        {"btnDefaultColor", "B", "Black/White", [this] { frame_.btnDefaultColorButtonClick(); }},
        {"btnAnModePrice", "P", "Show Price", [this] { frame_.btnAnModePriceButtonClick(); }},
        {"btnAnMode", "A", "Show Pos/Price", [this] { frame_.btnAnModeButtonClick(); }},
    };
    for (const TTitleButton& b : buttons) {
        auto* button = new QToolButton(&frame_);
        button->setObjectName(QString::fromUtf8(b.name));
        button->setText(QString::fromUtf8(b.sign));
        button->setToolTip(QString::fromUtf8(b.hint));
        button->setAutoRaise(true);
        // Copies run into the slot, because the buttons array is gone when this function returns
        // and a reference to b would dangle. A click without a chart does nothing.
        connect(button, &QToolButton::clicked, this, [this, run = b.run] {
            if (Chart())
                run();
        });
        frame_.AddTitleButton(button);
    }
    // A new window starts without them.
    ShowTitleToolButtons(false);

    // The time-index strip, reached only through its hidden title button.
    timeIndex_ = new TChartTimeIndexStrip(&frame_);
    frame_.AddTimeIndexStrip(timeIndex_->Splitter(), timeIndex_);
    auto* timeIndexButton = new QToolButton(&frame_);
    timeIndexButton->setObjectName(QStringLiteral("btnTimeIndexChart"));
    timeIndexButton->setText(QStringLiteral("T"));
    timeIndexButton->setAutoRaise(true);
    // Its name is not in kTitleButtons, so ShowTitleToolButtons does not bring it back.
    timeIndexButton->hide();
    connect(timeIndexButton, &QToolButton::clicked, this, [this] { ToggleTimeIndex(); });
    frame_.AddTitleButton(timeIndexButton);
}

// isHidden tells whether the strip itself was hidden, even if its window is not on screen, so its
// value is the new shown state. Hiding the strip does not bring the position panel back.
void TChartCommandSet::ToggleTimeIndex()
{
    const bool shown = timeIndex_->isHidden();
    timeIndex_->ShowStrip(shown, frame_.Window().Width() / 2);
    // The strip takes the room of the quote panel and the position strip.
    if (shown)
        frame_.ShowPositionPanel(false);
}

// A result of -1 from Reload leaves the loading sign off.
void TChartCommandSet::ReloadChart()
{
    if (Chart()->Reload() != -1)
        frame_.ShowLoading();
}

void TChartCommandSet::BuildTradeLogItem()
{
    QMenu* tickerDisplay = frame_.findChild<QMenu*>(QStringLiteral("pmnTickDisplay"));
    tradeLogItem_ = NewItem(
        tickerDisplay, "pmnTradeLog", [this] { ToggleTradeMarks(); }, true);
}

// Keeps the stored flag, the menu tick and the buttons in step. A name with no button is skipped.
void TChartCommandSet::ShowTitleToolButtons(bool shown)
{
    titleButtonsShown_ = shown;
    Tick("mnuShowTool", shown);
    for (const char* name : kTitleButtons)
        if (QAbstractButton* button = Button(name))
            button->setVisible(shown);
}

void TChartCommandSet::SetShowChartHint(bool shown)
{
    Tick("mnuShowChartHint", shown);
    frame_.ChartWidget()->SetShowHint(shown);
}

// Moves the check marks only; the frame's SetBuySellShown changes what is shown.
void TChartCommandSet::ShowBuySellChecks(bool shown) const
{
    Tick("mnuShowBuySell", shown);
    if (QAbstractButton* button = Button("btnBS"))
        button->setChecked(shown);
}

// Until BuildTradeLogItem has made the item, the marks count as wanted.
bool TChartCommandSet::TradeMarksWanted() const
{
    return !tradeLogItem_ || tradeLogItem_->isChecked();
}

// Switching on adds no marks here, it only resets the chart's trade log position; switching off
// removes those present. Either way the chart is redrawn.
void TChartCommandSet::ToggleTradeMarks()
{
    const bool shown = !Item("pmnTradeLog")->isChecked();
    Tick("pmnTradeLog", shown);
    TNewVQChart& chart = *Chart();
    if (shown)
        chart.ResetTradeLogPos();
    else if (chart.GetTradeMarkCount() > 0)
        (void)chart.RemoveAllTradeMarks();
    frame_.ChartWidget()->Redraw();
}

// Without a chart both items are unticked.
void TChartCommandSet::ShowDayLineChecks() const
{
    const bool shown = Chart() && Chart()->ShowDayLine;
    Tick("mnuShowdaydivider", shown);
    Tick("mnuDisplayDayLine", shown);
}

// Choosing the ticked style again does nothing; the way out is SetColourStyle. ClassicStyle is set
// before the charts are reset and the interval is set again, so both run with the new style. Time
// sharing is passed as false here, while LeaveClassicStyle passes the chart's own value.
void TChartCommandSet::EnterClassicStyle()
{
    if (Item("pmnClassicStyle")->isChecked())
        return;
    TNewVQChart& chart = *Chart();
    frame_.SetBarsVisible(false);
    ShowBarChecks(false);
    ShowTitleToolButtons(false);
    chart.ClassicStyle = true;
    chart.Graph->SetColorScheme(2);
    // The charts are reset while the bars still show: the reload keeps them.
    chart.ResetCharts(false);
    (void)chart.SetInterval(chart.Interval, false, true);
    frame_.ApplyColourStyle(true);
    frame_.ShowInfoPanel(false);
    frame_.UpdateChartTitle(chart.Interval);
    // Cleared before the new tick is set; the other way round, the clearing could take that tick
    // away again.
    ClearGroup(ColourStyleItems());
    Tick("pmnClassicStyle", true);
}

// Applies no black or white style and ticks none, so the caller must do both afterwards, as
// SetColourStyle does. The title buttons stay hidden although the bars return.
void TChartCommandSet::LeaveClassicStyle()
{
    TNewVQChart& chart = *Chart();
    chart.ClassicStyle = false;
    Tick("pmnClassicStyle", false);
    frame_.SetBarsVisible(true);
    ShowBarChecks(true);
    ShowTitleToolButtons(false);
    chart.Graph->SetColorScheme(1);
    chart.ResetCharts(true);
    (void)chart.SetInterval(chart.Interval, chart.TimeSharing, true);
    frame_.ShowInfoPanel(true);
    frame_.UpdateChartTitle(chart.Interval);
}

// Classic style must be left first: leaving sets colour scheme 1 and resets the charts, which
// would otherwise come after the chosen colours were applied.
void TChartCommandSet::SetColourStyle(bool white)
{
    if (const QAction* classic = Item("pmnClassicStyle"); classic && classic->isChecked())
        LeaveClassicStyle();
    frame_.ApplyColourStyle(white);
    ClearGroup(ColourStyleItems());
    Tick(white ? "pmnWhiteStyle" : "pmnBlackStyle", true);
}
