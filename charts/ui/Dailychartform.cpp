/*
 * Shows a product's prices as candles or ticks in an MDI child window, with indicators in panes of
 * their own. The TDailyChart model holds bars, settings, period and texts; events, tool bar, menu
 * and preferences change it, and it calls back through its view to redraw, recaption or undo the
 * zoom. Redraw rebuilds the picture from the model, while ApplySettings first brings buttons and
 * menu into step and then redraws. Axes, series and lines are addressed by position, so their
 * order of creation is binding. SaveDesktop and LoadDesktop carry the state through a section of a
 * settings file.
 */
#include "charts/ui/Dailychartform.h"

#include "base/registry/Reginifile.h"
#include "charts/Dailyport.h"
#include "charts/ui/Chartpictureprint.h"
#include "charts/ui/Childprefer.h"
#include "core/Commonio.h"
#include "core/Kvttimer.h"
#include "core/Langtext.h"
#include "core/Options.h"
#include "core/Textids.h"
#include "links/Pricedata.h"
#include "links/Pricetext.h"
#include "links/Pricetick.h"
#include "platform/chart/Serieschart.h"
#include "platform/gui/Captionbtns.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Convert.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Formplace.h"
#include "platform/gui/Registry.h"
#include "services/Shareddlgs.h"
#include "services/Webopeners.h"
#include "shell/ui/Entrypoints.h"
#include "shell/ui/Fanoutevents.h"
#include "shell/ui/Windowfactory.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// These numbers are the positions of the caption buttons in the order the constructor adds them:
// "*" first, then "?".
constexpr int kDailyBtnInputProduct = 0;
constexpr int kDailyBtnHelp = 1;
// The last-price axis follows the right axis this long after a zoom.
constexpr int kDailySyncAxisMs = 100;

QColor DailyColour(int32_t colour)
{
    return qm::gui::ToQColor(colour);
}

std::string DailyText(TextId id)
{
    return GetLangText(id);
}

} // namespace

// Binds the program's events to the window class; each answer receives the window and passes the
// event on to one method. The pointers that ticker and desktop events carry are checked here, so
// the methods can take plain references.
void TfrmDailyChart::Register()
{
    using namespace qm::wm;
    RegisterWindowClass<TfrmDailyChart>();
    Answer<PollDataChgEvent, TfrmDailyChart>([](TfrmDailyChart& w, PollDataChgEvent&) { w.Poll(); });
    Answer<TickerEvent, TfrmDailyChart>([](TfrmDailyChart& w, TickerEvent& e) {
        if (e.ticker)
            w.AddTicker(*e.ticker);
    });
    Answer<ChartWebReadyEvent, TfrmDailyChart>([](TfrmDailyChart& w, ChartWebReadyEvent&) { w.Reload(); });
    Answer<ShowProductEvent, TfrmDailyChart>(
        [](TfrmDailyChart& w, ShowProductEvent& e) { w.ShowProduct(e.product.Text()); });
    Answer<OpenForProductEvent, TfrmDailyChart>(
        [](TfrmDailyChart& w, OpenForProductEvent& e) { w.SetProduct(e.product.Text()); });
    Answer<DailyChartDataSetEvent, TfrmDailyChart>(
        [](TfrmDailyChart& w, DailyChartDataSetEvent& e) { w.SetDataSet(e.dataSet); });
    Answer<LanguageEvent, TfrmDailyChart>([](TfrmDailyChart& w, LanguageEvent&) { w.UpdateLanguage(); });
    Answer<SaveDesktopEvent, TfrmDailyChart>([](TfrmDailyChart& w, SaveDesktopEvent& e) {
        if (e.file)
            w.SaveDesktop(*e.file, e.section);
    });
    Answer<LoadDesktopEvent, TfrmDailyChart>([](TfrmDailyChart& w, LoadDesktopEvent& e) {
        if (e.file)
            w.LoadDesktop(*e.file, e.section);
    });
}

// The ordinary way in, with the terminal's own data port; the other constructor accepts a port
// from its caller.
TfrmDailyChart::TfrmDailyChart(QWidget* owner) : TfrmDailyChart(MakeTerminalDailyPort(), owner) {}

// Builds in a fixed order: the widgets, the model, then the chart, tool bar and menu.
// UpdateLanguage and ApplySettings come last because they write to all of these.
TfrmDailyChart::TfrmDailyChart(std::unique_ptr<TDailyChartPort> port, QWidget* owner)
    : Form({.style = qm::gui::FormStyle::MdiChild}, owner)
{
    setObjectName(QStringLiteral("frmDailyChart"));
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    captionButtons_ = new qm::gui::CaptionButtons(this);
    captionButtons_->Add(QStringLiteral("*"), QString());
    captionButtons_->Add(QStringLiteral("?"), QString());
    captionButtons_->OnClick = [this](int index, bool) {
        if (index == kDailyBtnInputProduct)
            InputProduct();
        else if (index == kDailyBtnHelp)
            OpenHelp();
    };
    layout->addWidget(captionButtons_, 0, Qt::AlignRight);
    toolBar_ = new QToolBar(this);
    layout->addWidget(toolBar_);
    chartWidget_ = new qm::chart::SeriesChart(this);
    layout->addWidget(chartWidget_, 1);
    // Single shot and started again by each zoom step, so a run of quick steps ends in one sync,
    // 100 ms after the last.
    tmrSyncAxisLast_ = new QTimer(this);
    tmrSyncAxisLast_->setSingleShot(true);
    tmrSyncAxisLast_->setInterval(kDailySyncAxisMs);
    connect(tmrSyncAxisLast_, &QTimer::timeout, this, [this] {
        SyncAxisLast();
        chartWidget_->update();
    });

    // The model knows the window only through these three callbacks. They capture this, which
    // holds because the window owns the model.
    TDailyChartView view;
    view.refresh = [this] { Redraw(); };
    view.caption = [this](const std::string& caption) { UpdateCaption(caption); };
    view.undoZoom = [this] {
        if (chartWidget_)
            chartWidget_->UndoZoom();
    };
    // Created before the chart and tool bar are built, since their handlers and the settings steps
    // below work through chart_.
    chart_ = std::make_unique<TDailyChart>(std::move(port), std::move(view));
    BuildChart();
    BuildToolBar();
    BuildMenu();
    // The tool bar starts hidden.
    toolBar_->setVisible(false);
    mnuToolbar_->setChecked(false);
    UpdateLanguage();
    ApplySettings();
}

TfrmDailyChart::~TfrmDailyChart() = default;

// Creates axes, series, separator lines and cursors once; Redraw later changes only their
// contents. AxisAt and SeriesAt find them through the kAxis and kSer constants, so the order of
// the calls here must agree with those constants.
void TfrmDailyChart::BuildChart()
{
    using namespace qm::chart;
    SeriesChart& c = *chartWidget_;
    c.SetMargins(8, 8, 90, 24);
    c.SetZoomEnabled(true);
    c.AddAxis({.side = AxisSide::Bottom, .customLabels = true});
    // The start and end percentages here are only first values: Redraw replaces them with the
    // panes the model computes.
    c.AddAxis({.side = AxisSide::Right, .endPercent = 55});
    // Lies over the same stretch as the price axis and carries the boxed last-price label. Its
    // automatic limits are off because SyncAxisLast copies the price axis's range into it.
    c.AddAxis({.side = AxisSide::Right,
               .endPercent = 55,
               .automaticMinimum = false,
               .automaticMaximum = false,
               .customLabels = true,
               .labelBoxes = true});
    c.AddAxis({.side = AxisSide::Right, .startPercent = 85, .endPercent = 100, .automaticMinimum = false});
    // The upper limit is fixed at 100, the top of the RSI scale, so the pane does not rescale with
    // the data.
    c.AddAxis({.side = AxisSide::Right,
               .startPercent = 55,
               .endPercent = 70,
               .automaticMinimum = false,
               .automaticMaximum = false,
               .maximum = 100});
    c.AddAxis({.side = AxisSide::Right, .startPercent = 70, .endPercent = 85});
    // All series share the bottom axis, so an x value means the same bar in each pane.
    const auto add = [&c](SeriesKind kind, int axis) {
        return c.AddSeries({.kind = kind, .horizontalAxis = kAxisBottom, .verticalAxis = axis});
    };
    add(SeriesKind::Candles, kAxisPrice);
    add(SeriesKind::Line, kAxisPrice);
    for (int i = 0; i < 6; ++i)
        add(SeriesKind::Line, kAxisPrice);
    add(SeriesKind::Line, kAxisRsi);
    add(SeriesKind::Line, kAxisMacd);
    add(SeriesKind::Line, kAxisMacd);
    add(SeriesKind::Bars, kAxisMacd);
    add(SeriesKind::Bars, kAxisVolume);
    c.SeriesAt(kSerCandle).barWidthPercent = 60;
    c.SeriesAt(kSerTicker).colour = DailyColour(8388608);
    // The Bollinger middle line and the MACD line stand for their groups in the legend, so the
    // companion series are left out of it.
    for (int s : {kSerBollingerUpper, kSerBollingerLower, kSerMacdSignal, kSerMacdHistogram})
        c.SeriesAt(s).inLegend = false;
    // Pane separators at the top of the lower panes.
    for (int axis : {kAxisVolume, kAxisRsi, kAxisMacd})
        c.AddLine({.axis = axis, .colour = Qt::gray});
    // One cursor for each pane's main series, with two for the price pane because either candles
    // or ticks may be showing.
    const int cursorSeries[5] = {kSerCandle, kSerTicker, kSerVolume, kSerRsi, kSerMacd};
    for (int i = 0; i < 5; ++i)
        cursors_[i] =
            c.AddCursor({.series = cursorSeries[i], .colour = Qt::gray, .onChange = [this, i](double x) {
                             if (i < 2)
                                 CursorMoved(x);
                         }});
    // The sync is delayed, not done at once, so the price axis's new range is read after the zoom
    // has taken effect.
    c.OnZoom = [this] { tmrSyncAxisLast_->start(); };
    c.OnUndoZoom = [this] { tmrSyncAxisLast_->start(); };
}

void TfrmDailyChart::BuildToolBar()
{
    // The loop index is also the period kind given to SelectPeriod, so this order is fixed: 0 is
    // ticks, 1, 2 and 3 are one, five and fifteen minutes, and 4 is days.
    const char* periods[5] = {"T", "1'", "5'", "15'", "D"};
    for (int kind = 0; kind < 5; ++kind) {
        tbPeriod_[kind] = toolBar_->addAction(QString::fromLatin1(periods[kind]), this,
                                              [this, kind] { SelectPeriod(kind); });
        tbPeriod_[kind]->setCheckable(true);
    }
    // Changes only how the existing bars are drawn, so ApplySettings with its redraw is enough and
    // the model is not asked to apply anything.
    tbCandleStick_ = toolBar_->addAction(QStringLiteral("C"), this, [this] {
        TDailySettings& s = chart_->Settings();
        s.CandleStick = !s.CandleStick;
        ApplySettings();
    });
    tbCandleStick_->setCheckable(true);
    // One lambda serves all seven flags through a pointer to member, captured by value so that it
    // outlives this method. After flipping the flag it also has the model apply the settings,
    // because these flags decide which indicators and panes there are.
    const auto toggle = [this](const char* sign, bool TDailySettings::*flag) {
        QAction* action = toolBar_->addAction(QString::fromLatin1(sign), this, [this, flag] {
            TDailySettings& s = chart_->Settings();
            s.*flag = !(s.*flag);
            ApplySettings();
            chart_->ApplyAndRefresh();
        });
        action->setCheckable(true);
        return action;
    };
    tbShowMa1_ = toggle("MA1", &TDailySettings::ShowMa1);
    tbShowMa2_ = toggle("MA2", &TDailySettings::ShowMa2);
    tbShowMa3_ = toggle("MA3", &TDailySettings::ShowMa3);
    tbShowBb_ = toggle("BB", &TDailySettings::ShowBb);
    tbShowRsi_ = toggle("RSI", &TDailySettings::ShowRsi);
    tbShowMacd_ = toggle("MACD", &TDailySettings::ShowMacd);
    tbShowVolume_ = toggle("Vol", &TDailySettings::ShowVolume);
    // The legend does not touch the panes or the data, so here too ApplySettings suffices.
    tbShowLegend_ = toolBar_->addAction(QStringLiteral("Legd"), this, [this] {
        chart_->Settings().ShowLegend = !chart_->Settings().ShowLegend;
        ApplySettings();
    });
    tbShowLegend_->setCheckable(true);
    tbPreference_ = toolBar_->addAction(QStringLiteral("Pref"), this, [this] {
        // Lives on the stack for one edit; EditPreferences fills it anew each time.
        TfrmChildPrefer dialog(this);
        EditPreferences(dialog);
    });
    tbPrint_ = toolBar_->addAction(QStringLiteral("Print"), this, [this] { Print(); });
}

// Builds the context menu without texts, which UpdateLanguage sets. The menu repeats part of the
// tool bar, which starts hidden, so the chart can be used without it.
void TfrmDailyChart::BuildMenu()
{
    popMenu_ = new QMenu(this);
    // The three entries are the minute periods, hence i + 1: entry 0 selects kind 1 and entry 2
    // selects kind 3.
    for (int i = 0; i < 3; ++i)
        mnuPeriodSet_[i] = popMenu_->addAction(QString(), this, [this, i] { SelectPeriod(i + 1); });
    mnuSeparator_ = popMenu_->addSeparator();
    // Takes the state the item has just toggled to. ApplySettings then checks this item and the
    // tool bar button from the setting; setChecked does not emit triggered, so the handler is not
    // entered again.
    mnuShowLegend_ = popMenu_->addAction(QString(), this, [this](bool checked) {
        chart_->Settings().ShowLegend = checked;
        ApplySettings();
    });
    mnuShowLegend_->setCheckable(true);
    mnuPreference_ = popMenu_->addAction(QString(), this, [this] {
        TfrmChildPrefer dialog(this);
        EditPreferences(dialog);
    });
    mnuPrint_ = popMenu_->addAction(QString(), this, [this] { Print(); });
    // The tool bar's visibility lives in the widget alone: it is neither a chart setting nor part
    // of SaveDesktop.
    mnuToolbar_ =
        popMenu_->addAction(QString(), this, [this](bool checked) { toolBar_->setVisible(checked); });
    mnuToolbar_->setCheckable(true);
    mnuSave_ = popMenu_->addAction(QString(), this, [this] { SaveRecords(); });
    mnuPeriodSet_[0]->setObjectName(QStringLiteral("mnuPeriodSet1"));
    mnuPeriodSet_[1]->setObjectName(QStringLiteral("mnuPeriodSet2"));
    mnuPeriodSet_[2]->setObjectName(QStringLiteral("mnuPeriodSet3"));
    mnuShowLegend_->setObjectName(QStringLiteral("mnuShowLegend"));
    mnuPreference_->setObjectName(QStringLiteral("mnuPreference"));
    mnuPrint_->setObjectName(QStringLiteral("mnuPrint"));
    mnuToolbar_->setObjectName(QStringLiteral("mnuToolbar"));
    mnuSave_->setObjectName(QStringLiteral("mnuSave"));
}

void TfrmDailyChart::contextMenuEvent(QContextMenuEvent* event)
{
    popMenu_->popup(event->globalPos());
}

// The period buttons show the period in force at once, chosen from the
// buttons or the menu: a pressed button toggles itself, and a choice made
// while a query is pending is refused.
void TfrmDailyChart::SelectPeriod(int32_t kind)
{
    chart_->SetPeriodKind(kind);
    MarkPeriodButtons();
}

void TfrmDailyChart::MarkPeriodButtons()
{
    for (int kind = 0; kind < 5; ++kind)
        tbPeriod_[kind]->setChecked(chart_->PeriodKind() == kind);
}

// Copies the model's settings into buttons, menu items and legend, then redraws. Call it after any
// change to the settings, otherwise the checked states and the picture drift from them.
void TfrmDailyChart::ApplySettings()
{
    const TDailySettings& s = chart_->Settings();
    const bool tickerSet = chart_->DataSet() == kDailyTicker;
    // A window on the ticker data set offers no choice of period, so these entries disappear along
    // with the preferences and the tool bar switch.
    for (QAction* item :
         {mnuPeriodSet_[0], mnuPeriodSet_[1], mnuPeriodSet_[2], mnuSeparator_, mnuPreference_, mnuToolbar_})
        item->setVisible(!tickerSet);
    MarkPeriodButtons();
    const bool full = MachineOptions.EnableChartFullFunctions;
    // The tick period has no visible button in any configuration.
    tbPeriod_[kDailyPeriodTicker]->setVisible(false);
    // Without the full chart functions the day period and the indicators are hidden, while the
    // three minute periods, the candle style, the volume and the legend remain.
    for (QAction* item :
         {tbPeriod_[kDailyPeriodDay], tbShowMa1_, tbShowMa2_, tbShowMa3_, tbShowBb_, tbShowRsi_, tbShowMacd_})
        item->setVisible(full);
    tbShowLegend_->setChecked(s.ShowLegend);
    mnuShowLegend_->setChecked(s.ShowLegend);
    tbCandleStick_->setChecked(s.CandleStick);
    tbShowMa1_->setChecked(s.ShowMa1);
    tbShowMa2_->setChecked(s.ShowMa2);
    tbShowMa3_->setChecked(s.ShowMa3);
    tbShowBb_->setChecked(s.ShowBb);
    tbShowRsi_->setChecked(s.ShowRsi);
    tbShowMacd_->setChecked(s.ShowMacd);
    tbShowVolume_->setChecked(s.ShowVolume);
    chartWidget_->SetLegendVisible(s.ShowLegend);
    Redraw();
}

// The save entry's wording depends on the period, so it is renewed with the caption, which changes
// when the period does.
void TfrmDailyChart::UpdateCaption(const std::string& caption)
{
    SetCaption(QString::fromStdString(caption));
    // Covers a caption that the model sends before BuildMenu has made the entry.
    if (mnuSave_)
        mnuSave_->setText(qm::gui::LangText(chart_->PeriodKind() == kDailyPeriodTicker
                                                ? txt::DailyChartSaveTickerRecord
                                                : txt::DailyChartSaveRecord));
}

void TfrmDailyChart::CursorMoved(double x)
{
    // The model works out the values at x first and the annotation is read from it afterwards.
    // Only the annotation is replaced, which spares a full Redraw at each cursor move.
    chart_->ShowCursorValues(x);
    chartWidget_->SetAnnotation(chart_->Annotation());
}

// Makes the last-price axis an exact overlay of the price axis, in range as well as in place.
// Otherwise the price label would sit at the wrong height.
void TfrmDailyChart::SyncAxisLast()
{
    using qm::chart::Axis;
    Axis& last = chartWidget_->AxisAt(kAxisLast);
    const Axis& price = chartWidget_->AxisAt(kAxisPrice);
    // Asked through Range because the price axis scales itself to its data.
    const auto [minimum, maximum] = chartWidget_->Range(kAxisPrice);
    last.minimum = minimum;
    last.maximum = maximum;
    last.visible = price.visible;
    last.startPercent = price.startPercent;
    last.endPercent = price.endPercent;
}

// Rebuilds the picture from the model in one pass: points, then styles, then panes, and last
// whatever depends on the resulting ranges. Each series is cleared before it is filled, so nothing
// remains from the previous period or product.
void TfrmDailyChart::Redraw()
{
    using namespace qm::chart;
    // A refresh can come while the model is still being constructed, when chart_ is not yet set.
    if (!chart_ || !chartWidget_)
        return;
    SeriesChart& c = *chartWidget_;
    const TDailySettings& s = chart_->Settings();
    const bool candle = chart_->ShowCandle();
    const bool ticker = chart_->ShowTicker();

    // Candles and volume, or the ticker line and its trade quantities.
    Series& candles = c.SeriesAt(kSerCandle);
    Series& volume = c.SeriesAt(kSerVolume);
    // Candles and volume are emptied whichever kind is showing, since the volume series is shared
    // by bars and ticks.
    candles.points.clear();
    volume.points.clear();
    const std::vector<TDailyBarData>& bars = chart_->Bars();
    if (candle) {
        candles.points.reserve(bars.size());
        volume.points.reserve(bars.size());
        for (size_t i = 0; i < bars.size(); ++i) {
            const TDailyBarData& b = bars[i];
            // The bar's index is its x, so three bars stand at 0, 1 and 2 and the indicator values
            // line up with them by index.
            const double x = static_cast<double>(i);
            candles.points.push_back({.x = x, .y = b.close, .open = b.open, .high = b.high, .low = b.low});
            volume.points.push_back({.x = x, .y = b.volume});
        }
    }
    Series& line = c.SeriesAt(kSerTicker);
    line.points.clear();
    if (ticker) {
        // Ticks bring their own x and colour, and each one adds a point to the line and a quantity
        // to the volume pane at the same x.
        for (const TDailyTickerPoint& p : chart_->TickerPoints()) {
            line.points.push_back({.x = p.x, .y = p.price, .colour = DailyColour(p.colour)});
            volume.points.push_back({.x = p.x, .y = p.quantity, .colour = DailyColour(p.colour)});
        }
    }
    const TDailyFunctions& f = chart_->Functions();
    // Empties the series in every case but fills it only when candles show, as the indicators
    // belong to the bars. NaN values are passed on unchanged.
    const auto fill = [&](int series, const std::vector<double>& values) {
        std::vector<Point>& points = c.SeriesAt(series).points;
        points.clear();
        if (!candle)
            return;
        points.reserve(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            points.push_back({.x = static_cast<double>(i), .y = values[i]});
    };
    fill(kSerMa1, f.ma1);
    fill(kSerMa2, f.ma2);
    fill(kSerMa3, f.ma3);
    fill(kSerBollinger, f.bbMiddle);
    fill(kSerBollingerUpper, f.bbUpper);
    fill(kSerBollingerLower, f.bbLower);
    fill(kSerRsi, f.rsi);
    fill(kSerMacd, f.macd);
    fill(kSerMacdSignal, f.macdSignal);
    std::vector<Point>& histogram = c.SeriesAt(kSerMacdHistogram).points;
    histogram.clear();
    // Unlike the lines, the histogram turns NaN into 0, so a bar without a value gets no height.
    if (candle)
        for (size_t i = 0; i < f.macdHistogram.size(); ++i)
            histogram.push_back(
                {.x = static_cast<double>(i), .y = std::isnan(f.macdHistogram[i]) ? 0 : f.macdHistogram[i]});

    // The product names the price series in the legend.
    candles.title = chart_->Product();
    line.title = chart_->Product();

    // Visibility, colours and styles.
    candles.visible = candle;
    // With the CandleStick setting off, the same prices are drawn as bars, at 40 percent width
    // instead of 60.
    candles.candleBars = !s.CandleStick;
    candles.barWidthPercent = s.CandleStick ? 60 : 40;
    candles.upColour = DailyColour(s.CandleUpColor);
    candles.downColour = DailyColour(s.CandleDownColor);
    line.visible = ticker;
    // An indicator needs both its own setting and candles on show, so it is hidden for ticks even
    // while its button stays checked.
    const auto show = [&](int series, bool on, int32_t colour) {
        c.SeriesAt(series).visible = on && candle;
        c.SeriesAt(series).colour = DailyColour(colour);
    };
    show(kSerMa1, s.ShowMa1, s.Ma1Color);
    show(kSerMa2, s.ShowMa2, s.Ma2Color);
    show(kSerMa3, s.ShowMa3, s.Ma3Color);
    show(kSerBollinger, s.ShowBb, s.BbColor);
    show(kSerBollingerUpper, s.ShowBb, s.BbColor);
    show(kSerBollingerLower, s.ShowBb, s.BbColor);
    show(kSerRsi, s.ShowRsi, s.RsiColor);
    show(kSerMacd, s.ShowMacd, s.MacdColor);
    show(kSerMacdSignal, s.ShowMacd, s.MacdExpColor);
    show(kSerMacdHistogram, s.ShowMacd, s.MacdHistogramColor);
    // Volume is the one lower pane that also works with ticks.
    volume.visible = s.ShowVolume && (candle || ticker);
    volume.colour = DailyColour(s.VolumeColor);

    // Panes by weight.
    const TDailyPanes panes = chart_->Panes();
    // Panes that are switched off leave their room to others, so visibility and both limits are
    // taken from the model together.
    const auto place = [&](int axis, const TDailyPane& pane) {
        Axis& a = c.AxisAt(axis);
        a.visible = pane.visible;
        a.startPercent = pane.start;
        a.endPercent = pane.end;
    };
    place(kAxisPrice, panes.price);
    place(kAxisRsi, panes.rsi);
    place(kAxisMacd, panes.macd);
    place(kAxisVolume, panes.volume);
    c.LineAt(0).visible = panes.volume.visible && panes.price.visible;
    c.LineAt(1).visible = panes.rsi.visible;
    c.LineAt(2).visible = panes.macd.visible;
    // A separator lies at the highest value of its own axis, that is, at the top edge of the pane.
    // It is computed here because the range depends on the points and panes set above.
    for (int i = 0; i < 3; ++i) {
        const int axis = c.LineAt(i).axis;
        c.LineAt(i).value = c.Range(axis).second;
    }

    // Labels: the dates or times under the bars, the last trade at its price.
    Axis& bottom = c.AxisAt(kAxisBottom);
    bottom.labels = chart_->BottomLabels();
    Axis& last = c.AxisAt(kAxisLast);
    last.labels.clear();
    // No label without a last price; the earlier one has already been cleared.
    if (!chart_->LastPriceLabel().empty())
        last.labels.emplace_back(chart_->LastPrice(), chart_->LastPriceLabel());
    // Follows the new points and the new pane of the price axis, both of which it copies from.
    SyncAxisLast();
    c.SetAnnotation(chart_->Annotation());
    c.update();
}

// Sets every text of the window again and ends with caption, cursor values and a redraw. Other
// methods call it after a change of product or data set too, because those parts have to be
// renewed then as well.
void TfrmDailyChart::UpdateLanguage()
{
    TDailyChart::Texts texts;
    texts.loading = DailyText(txt::Loading);
    texts.volatility = DailyText(txt::DailyChartVolatility);
    // Listed by period kind, from ticks to days, since the loop stores each text at its own index.
    const TextId periods[5] = {txt::DailyChartTickerCaption, txt::DailyChartMinuteCaption,
                               txt::DailyChartFiveMinutesCaption, txt::DailyChartFifteenMinutesCaption,
                               txt::DailyChartDayCaption};
    for (int i = 0; i < 5; ++i)
        texts.periods[i] = DailyText(periods[i]);
    texts.time = DailyText(txt::DailyChartTime);
    texts.open = DailyText(txt::DailyChartOpen);
    texts.high = DailyText(txt::DailyChartHigh);
    texts.low = DailyText(txt::DailyChartLow);
    texts.last = DailyText(txt::DailyChartLast);
    texts.price = DailyText(txt::DailyChartPrice);
    texts.volume = DailyText(txt::DailyChartVolumeValue);
    // The model gets its texts first, because the caption and cursor values read further down are
    // made by it.
    chart_->SetTexts(std::move(texts));

    using qm::gui::LangText;
    qm::chart::SeriesChart& c = *chartWidget_;
    c.AxisAt(kAxisRsi).title = DailyText(txt::DailyChartRsiAxis);
    c.AxisAt(kAxisMacd).title = DailyText(txt::DailyChartMacdAxis);
    c.AxisAt(kAxisVolume).title = DailyText(txt::DailyChartVolumeAxis);
    c.SeriesAt(kSerMa1).title = DailyText(txt::DailyChartMa1);
    c.SeriesAt(kSerMa2).title = DailyText(txt::DailyChartMa2);
    c.SeriesAt(kSerMa3).title = DailyText(txt::DailyChartMa3);
    c.SeriesAt(kSerBollinger).title = DailyText(txt::DailyChartBollinger);
    c.SeriesAt(kSerRsi).title = DailyText(txt::DailyChartRsi);
    c.SeriesAt(kSerMacd).title = DailyText(txt::DailyChartMacd);
    c.SeriesAt(kSerVolume).title = DailyText(txt::DailyChartVolume);
    // In the order of the period buttons, like the captions above.
    const TextId hints[5] = {txt::DailyChartTickerHint, txt::DailyChartMinuteHint,
                             txt::DailyChartFiveMinutesHint, txt::DailyChartFifteenMinutesHint,
                             txt::DailyChartDayHint};
    for (int i = 0; i < 5; ++i)
        tbPeriod_[i]->setToolTip(LangText(hints[i]));
    tbCandleStick_->setToolTip(LangText(txt::DailyChartCandleStickHint));
    tbShowMa1_->setToolTip(LangText(txt::DailyChartMa1Hint));
    tbShowMa2_->setToolTip(LangText(txt::DailyChartMa2Hint));
    tbShowMa3_->setToolTip(LangText(txt::DailyChartMa3Hint));
    tbShowBb_->setToolTip(LangText(txt::DailyChartBollingerHint));
    tbShowRsi_->setToolTip(LangText(txt::DailyChartRsiHint));
    tbShowMacd_->setToolTip(LangText(txt::DailyChartMacdHint));
    tbShowVolume_->setToolTip(LangText(txt::DailyChartVolumeHint));
    tbShowLegend_->setToolTip(LangText(txt::DailyChartLegendHint));
    tbPreference_->setToolTip(LangText(txt::DailyChartPreferenceHint));
    tbPrint_->setToolTip(LangText(txt::DailyChartPrintHint));
    mnuPeriodSet_[0]->setText(LangText(txt::DailyChartMinuteMenu));
    mnuPeriodSet_[1]->setText(LangText(txt::DailyChartFiveMinutesMenu));
    mnuPeriodSet_[2]->setText(LangText(txt::DailyChartFifteenMinutesMenu));
    mnuShowLegend_->setText(LangText(txt::DailyChartLegendMenu));
    mnuPreference_->setText(LangText(txt::DailyChartPreferenceMenu));
    mnuPrint_->setText(LangText(txt::DailyChartPrintMenu));
    mnuToolbar_->setText(LangText(txt::DailyChartToolbarMenu));
    captionButtons_->SetHint(kDailyBtnInputProduct, QStringLiteral("Select Product"));
    UpdateCaption(chart_->Caption());
    // Moves the displayed values to the newest bar: with 120 bars that is x = 119. The test for
    // empty keeps size() - 1 from wrapping round to a huge number.
    chart_->ShowCursorValues(chart_->Bars().empty() ? 0 : static_cast<double>(chart_->Bars().size() - 1));
    Redraw();
}

// Lets the user pick a product and the lock state, starting from the current ones. A non-zero
// result leaves the chart untouched.
void TfrmDailyChart::InputProduct()
{
    qm::wm::Code16 code{};
    const std::string& product = chart_->Product();
    // The buffer starts zeroed and a longer code is cut to its size. A code that fills it
    // completely has no terminator, which is why the size is passed along when it is read back.
    std::memcpy(code, product.data(), std::min(product.size(), sizeof code));
    bool lock = chart_->LockId();
    if (qm::wm::InputProductId(code, &lock) != 0)
        return;
    chart_->SelectProduct(qm::CodeText(code, sizeof code), lock);
    // Called for the caption, cursor values and redraw rather than for a change of language.
    UpdateLanguage();
}

void TfrmDailyChart::OpenHelp()
{
    OpenWebHelp(chart_->PeriodKind() == kDailyPeriodTicker ? "help=02010004" : "help=02010003");
}

// Edits copies and writes them back only when the dialog is accepted. The dialog keeps pointers to
// these locals, so they must stay alive until Execute has returned. The result tells the caller
// whether anything was taken over.
bool TfrmDailyChart::EditPreferences(TfrmChildPrefer& dialog)
{
    TDailySettings s = chart_->Settings();
    // Kept beside the settings copy because the model has its own setter for it.
    bool candle = chart_->ShowCandle();
    dialog.ClearItems();
    dialog.AddItem(kPreferBoolean, DailyText(txt::DailyChartCandleItem), &candle);
    dialog.AddItem(kPreferColour, DailyText(txt::DailyChartUpColor), &s.CandleUpColor);
    dialog.AddItem(kPreferColour, DailyText(txt::DailyChartDownColor), &s.CandleDownColor);
    // The same option that hides the indicator buttons in ApplySettings, so the dialog offers no
    // setting for an indicator the tool bar withholds.
    if (MachineOptions.EnableChartFullFunctions) {
        const std::string colour = DailyText(txt::DailyChartColor);
        const std::string period = DailyText(txt::DailyChartPeriod);
        dialog.AddItem(kPreferBoolean, DailyText(txt::DailyChartMa1Item), &s.ShowMa1);
        dialog.AddItem(kPreferColour, colour, &s.Ma1Color);
        dialog.AddItem(kPreferInteger, period, &s.Ma1Period);
        dialog.AddItem(kPreferBoolean, DailyText(txt::DailyChartMa2Item), &s.ShowMa2);
        dialog.AddItem(kPreferColour, colour, &s.Ma2Color);
        dialog.AddItem(kPreferInteger, period, &s.Ma2Period);
        dialog.AddItem(kPreferBoolean, DailyText(txt::DailyChartMa3Item), &s.ShowMa3);
        dialog.AddItem(kPreferColour, colour, &s.Ma3Color);
        dialog.AddItem(kPreferInteger, period, &s.Ma3Period);
        dialog.AddItem(kPreferBoolean, DailyText(txt::DailyChartBollingerItem), &s.ShowBb);
        dialog.AddItem(kPreferColour, colour, &s.BbColor);
        dialog.AddItem(kPreferInteger, period, &s.BbPeriod);
        dialog.AddItem(kPreferInteger, DailyText(txt::DailyChartDeviation), &s.BbDeviation);
        dialog.AddItem(kPreferBoolean, DailyText(txt::DailyChartRsiItem), &s.ShowRsi);
        dialog.AddItem(kPreferColour, colour, &s.RsiColor);
        dialog.AddItem(kPreferInteger, period, &s.RsiPeriod);
        dialog.AddItem(kPreferBoolean, DailyText(txt::DailyChartMacdItem), &s.ShowMacd);
        dialog.AddItem(kPreferColour, colour, &s.MacdColor);
        dialog.AddItem(kPreferColour, DailyText(txt::DailyChartExpColor), &s.MacdExpColor);
        dialog.AddItem(kPreferInteger, DailyText(txt::DailyChartPeriod1), &s.MacdPeriod1);
        dialog.AddItem(kPreferInteger, DailyText(txt::DailyChartPeriod2), &s.MacdPeriod2);
        dialog.AddItem(kPreferInteger, DailyText(txt::DailyChartPeriod3), &s.MacdPeriod3);
    }
    dialog.AddItem(kPreferBoolean, DailyText(txt::DailyChartVolumeItem), &s.ShowVolume);
    dialog.AddItem(kPreferColour, DailyText(txt::DailyChartVolumeColor), &s.VolumeColor);
    // Any result but 0 drops the copies, and the chart keeps its settings.
    if (dialog.Execute() != 0)
        return false;
    // The whole set replaces the old one before the view is refreshed, so no step below sees a
    // mixture of old and new settings.
    chart_->Settings() = s;
    chart_->SetShowCandle(candle);
    ApplySettings();
    chart_->ApplyAndRefresh();
    return true;
}

// Writes the records of the current period to a text file chosen by the user. The model supplies
// the lines and calls the formatter below for ticks, so prices, quantities and trade types follow
// the program's own formatting.
void TfrmDailyChart::SaveRecords()
{
    qm::gui::FileRequest request;
    request.save = true;
    request.filter = QStringLiteral("Text files (*.txt)|*.TXT|CSV files (*.csv)|*.CSV");
    request.fileName =
        QString::fromStdString(DailySaveProposal(chart_->PeriodCaption(), chart_->Product(), ::Today()));
    // A cancelled dialog or an empty name writes nothing.
    if (!qm::gui::FileDialog(request) || request.fileName.isEmpty())
        return;
    const std::string name = DailySaveName(request.fileName.toStdString());
    // Trade quantities in the chart product's trade-class units.
    const double multiplier = GetTradeClassMultiplierByCode(chart_->Product().c_str());
    const std::vector<std::string> lines = chart_->RecordLines([multiplier](const TTickerData& tick) {
        // The price, then the own-trade mark after two blanks or three blanks.
        const std::string price =
            (FormatPriceForProduct(tick.Price, qm::CodeText(tick.ProdCode, sizeof tick.ProdCode).c_str()) +
             (tick.OwnTrade ? "  *" : "   "))
                .substr(0, 99);
        // Large enough for the longest line: four fields of at most 100 characters and three
        // separators of two make 406, plus the terminator.
        char line[512];
        const time_t t = tick.Time;
        // The time text stays empty if the conversion fails, and the line is still written with
        // its other fields.
        struct tm local {};
        char time[48] = {};
        if (localtime_r(&t, &local) != nullptr)
            std::snprintf(time, sizeof time, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
        std::snprintf(line, sizeof line, "%.100s; %.100s; %.100s; %.100s", time, price.c_str(),
                      FormatTurnover(tick.Qty, multiplier).c_str(), TickerTypeText(tick.TickerType).c_str());
        return std::string(line);
    });
    QFile file(QString::fromStdString(name));
    // An existing file is replaced, and text mode turns each line feed into the platform's line
    // ending.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        qm::gui::MessageBox(QStringLiteral("Cannot write %1").arg(QString::fromStdString(name)),
                            QStringLiteral("Error"));
        return;
    }
    for (const std::string& line : lines)
        file.write((line + "\n").c_str());
}

// Paints the chart into an image of its size on the screen, so the print shows the zoom and panes
// as they stand.
void TfrmDailyChart::Print()
{
    QImage picture(chartWidget_->size(), QImage::Format_RGB32);
    chartWidget_->render(&picture);
    PrintChartPicture(windowTitle(), picture, QStringLiteral("Error"));
}

// Writes the window's bounds, the product, period and data set, and the settings. The key names
// are shared with LoadDesktop, so a name changed here must be changed there too.
void TfrmDailyChart::SaveDesktop(TRegIniFile& file, const std::string& section)
{
    const TDailySettings& s = chart_->Settings();
    SaveFormBounds(*this, file, section);
    // At most 16 characters of the code are kept, the same limit LoadDesktop applies.
    file.WriteString(section, "Product", chart_->Product().substr(0, 16));
    file.WriteBool(section, "LockId", chart_->LockId());
    file.WriteInteger(section, "ChartPeriodSet", chart_->PeriodKind());
    file.WriteInteger(section, "DataSet", chart_->DataSet());
    file.WriteBool(section, "ShowLegend", s.ShowLegend);
    file.WriteInteger(section, "CandleUpColor", s.CandleUpColor);
    file.WriteInteger(section, "CandleDownColor", s.CandleDownColor);
    file.WriteBool(section, "ShowMa1", s.ShowMa1);
    file.WriteInteger(section, "Ma1Color", s.Ma1Color);
    file.WriteInteger(section, "Ma1Period", s.Ma1Period);
    file.WriteBool(section, "ShowMa2", s.ShowMa2);
    file.WriteInteger(section, "Ma2Color", s.Ma2Color);
    file.WriteInteger(section, "Ma2Period", s.Ma2Period);
    file.WriteBool(section, "ShowMa3", s.ShowMa3);
    file.WriteInteger(section, "Ma3Color", s.Ma3Color);
    file.WriteInteger(section, "Ma3Period", s.Ma3Period);
    file.WriteBool(section, "ShowBb", s.ShowBb);
    file.WriteInteger(section, "BbColor", s.BbColor);
    file.WriteInteger(section, "BbPeriod", s.BbPeriod);
    file.WriteInteger(section, "BbDeviation", s.BbDeviation);
    file.WriteBool(section, "ShowRsi", s.ShowRsi);
    file.WriteInteger(section, "RsiColor", s.RsiColor);
    file.WriteInteger(section, "RsiPeriod", s.RsiPeriod);
    file.WriteBool(section, "ShowMacd", s.ShowMacd);
    file.WriteInteger(section, "MacdColor", s.MacdColor);
    file.WriteInteger(section, "MacdExpColor", s.MacdExpColor);
    file.WriteInteger(section, "MacdHistogramColor", s.MacdHistogramColor);
    file.WriteInteger(section, "MacdPeriod1", s.MacdPeriod1);
    file.WriteInteger(section, "MacdPeriod2", s.MacdPeriod2);
    file.WriteInteger(section, "MacdPeriod3", s.MacdPeriod3);
    file.WriteBool(section, "ShowVolume", s.ShowVolume);
    file.WriteInteger(section, "VolumeColor", s.VolumeColor);
}

// Reads what SaveDesktop wrote. Each setting passes its present value as the default, so a key
// absent from the file leaves that setting alone.
void TfrmDailyChart::LoadDesktop(TRegIniFile& file, const std::string& section)
{
    LoadFormBounds(*this, file, section);
    // A reference into the model: the values take effect there as they are read, without a copy in
    // between.
    TDailySettings& s = chart_->Settings();
    // The exception among the defaults: a missing product comes back empty, not as the current
    // one.
    const std::string product = file.ReadString(section, "Product", "").substr(0, 16);
    const bool locked = file.ReadBool(section, "LockId", chart_->LockId());
    const int32_t kind = file.ReadInteger(section, "ChartPeriodSet", chart_->PeriodKind());
    const int32_t dataSet = file.ReadInteger(section, "DataSet", chart_->DataSet());
    s.ShowLegend = file.ReadBool(section, "ShowLegend", s.ShowLegend);
    s.CandleUpColor = file.ReadInteger(section, "CandleUpColor", s.CandleUpColor);
    s.CandleDownColor = file.ReadInteger(section, "CandleDownColor", s.CandleDownColor);
    s.ShowMa1 = file.ReadBool(section, "ShowMa1", s.ShowMa1);
    s.Ma1Color = file.ReadInteger(section, "Ma1Color", s.Ma1Color);
    s.Ma1Period = file.ReadInteger(section, "Ma1Period", s.Ma1Period);
    s.ShowMa2 = file.ReadBool(section, "ShowMa2", s.ShowMa2);
    s.Ma2Color = file.ReadInteger(section, "Ma2Color", s.Ma2Color);
    s.Ma2Period = file.ReadInteger(section, "Ma2Period", s.Ma2Period);
    s.ShowMa3 = file.ReadBool(section, "ShowMa3", s.ShowMa3);
    s.Ma3Color = file.ReadInteger(section, "Ma3Color", s.Ma3Color);
    s.Ma3Period = file.ReadInteger(section, "Ma3Period", s.Ma3Period);
    s.ShowBb = file.ReadBool(section, "ShowBb", s.ShowBb);
    s.BbColor = file.ReadInteger(section, "BbColor", s.BbColor);
    s.BbPeriod = file.ReadInteger(section, "BbPeriod", s.BbPeriod);
    s.BbDeviation = file.ReadInteger(section, "BbDeviation", s.BbDeviation);
    s.ShowRsi = file.ReadBool(section, "ShowRsi", s.ShowRsi);
    s.RsiColor = file.ReadInteger(section, "RsiColor", s.RsiColor);
    s.RsiPeriod = file.ReadInteger(section, "RsiPeriod", s.RsiPeriod);
    s.ShowMacd = file.ReadBool(section, "ShowMacd", s.ShowMacd);
    s.MacdColor = file.ReadInteger(section, "MacdColor", s.MacdColor);
    s.MacdExpColor = file.ReadInteger(section, "MacdExpColor", s.MacdExpColor);
    s.MacdHistogramColor = file.ReadInteger(section, "MacdHistogramColor", s.MacdHistogramColor);
    s.MacdPeriod1 = file.ReadInteger(section, "MacdPeriod1", s.MacdPeriod1);
    s.MacdPeriod2 = file.ReadInteger(section, "MacdPeriod2", s.MacdPeriod2);
    s.MacdPeriod3 = file.ReadInteger(section, "MacdPeriod3", s.MacdPeriod3);
    s.ShowVolume = file.ReadBool(section, "ShowVolume", s.ShowVolume);
    s.VolumeColor = file.ReadInteger(section, "VolumeColor", s.VolumeColor);
    // Product, lock, period and data set are handed over together, after the settings are in
    // place, so the model meets them with the loaded settings.
    chart_->TakeLoadedSettings(product, locked, kind, dataSet);
    // Buttons and menu first, then texts, caption and cursor values, which depend on the period
    // and product just loaded.
    ApplySettings();
    UpdateLanguage();
}

void TfrmDailyChart::FormClose(qm::gui::CloseAction& action)
{
    // The window is destroyed on closing, so the pointers returned by the open functions are good
    // only until then.
    action = qm::gui::CloseAction::Free;
}

// Opens a window and gives it its data set before the texts are renewed, since the caption comes
// from the model. The result is null if no window could be opened.
TfrmDailyChart* OpenDailyChart(int32_t dataSet)
{
    auto* window = qm::wm::OpenWindow<TfrmDailyChart>();
    if (window) {
        window->SetDataSet(dataSet);
        window->UpdateLanguage();
    }
    return window;
}

// Builds on OpenDailyChart, so the data set is in place before the product. The texts are renewed
// once more because the product appears in them.
TfrmDailyChart* OpenDailyChartFor(int32_t dataSet, const std::string& product)
{
    TfrmDailyChart* window = OpenDailyChart(dataSet);
    if (window) {
        window->SetProduct(product);
        window->UpdateLanguage();
    }
    return window;
}
