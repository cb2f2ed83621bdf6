/*
 * Applies a chosen bar period to a chart and holds the tables that tell each class of chart window
 * which controls and captions it has. A period command goes through RunPeriodCommand, and
 * PeriodMarksFor then names the controls that stand for the resulting interval, drawn from the
 * same names that PeriodItems and PeriodButtons list. Captions live in one masked table, which
 * ChartCaptionTable splits into a list per window class on its first call. The control names are
 * plain strings that tie the tables together, so a renamed control has to change in each table
 * that lists it.
 */
#include "charts/Chartwindowcommands.h"

#include "charts/Newvqchart.h"
#include "core/Options.h"
#include "core/Textids.h"

#include <vector>

namespace {

// Intervals are in seconds, but 1 stands for the tick chart, as PeriodMarksFor shows, and not for
// one-second bars.
constexpr int32_t kTickInterval = 1;
// One day is 24 * 60 * 60 = 86400 seconds. It is not in kPeriodCycle, so the step functions do not
// reach the daily chart.
constexpr int32_t kDailyInterval = 86400;

// The step keys' cycle, shortest first; it closes on itself.
constexpr std::array<int32_t, 8> kPeriodCycle = {5, 30, 60, 300, 600, 900, 1800, 3600};

// Looks for an exact match, so a custom period such as 120, the tick interval and the daily
// interval all give -1. Both step functions must test for that before they use the index.
int32_t CycleIndex(int32_t interval)
{
    for (size_t i = 0; i < kPeriodCycle.size(); ++i)
        if (kPeriodCycle[i] == interval)
            return static_cast<int32_t>(i);
    return -1;
}

} // namespace

// Returns false, with nothing changed, when there is no chart or the chart is downloading.
// Otherwise it returns true, even if the chart already had the requested period, because the
// result of SetInterval is not passed on.
bool RunPeriodCommand(TNewVQChart* chart, const TPeriodRequest& request, int32_t& lastBarPeriod,
                      const std::function<void()>& restoreNonTickChart)
{
    if (!chart || chart->IsDownloading())
        return false;
    // Must come before SetInterval: the test reads the interval the chart is leaving, and after
    // the change the tick chart could no longer be recognised. The callback is optional, and
    // calling an empty std::function would throw, hence the second condition.
    if (chart->Interval == kTickInterval && restoreNonTickChart)
        restoreNonTickChart();
    // An unchanged interval and flag are the chart's to ignore.
    (void)chart->SetInterval(request.seconds, request.timeSharing, false);
    // A request for 300 seconds without the flag makes 300 the last bar period. With the flag set,
    // the caller's earlier value survives, so it can still be used to find the way back.
    if (!request.keepsLastPeriod)
        lastBarPeriod = request.seconds;
    return true;
}

// Returns 0 when the interval is not in the cycle. As 0 is not a period of the cycle, the caller
// can take it to mean that there is no step to make.
int32_t ShorterPeriod(int32_t interval)
{
    const int32_t at = CycleIndex(interval);
    if (at < 0)
        return 0;
    // Adding the length before taking 1 away keeps the sum from going below zero at the front of
    // the cycle. For 5 at index 0, (0 + 8 - 1) % 8 = 7 gives 3600; for 60 at index 2, 9 % 8 = 1
    // gives 30.
    return kPeriodCycle[(at + kPeriodCycle.size() - 1) % kPeriodCycle.size()];
}

int32_t LongerPeriod(int32_t interval)
{
    const int32_t at = CycleIndex(interval);
    if (at < 0)
        return 0;
    // The remainder closes the cycle at its end: 3600 is at index 7, and (7 + 1) % 8 = 0 gives 5.
    // An interval inside the cycle, such as 300 at index 3, moves on to 600.
    return kPeriodCycle[(at + 1) % kPeriodCycle.size()];
}

// Gives the two menu items and the button that stand for a period; the button name is empty where
// the period has none, as for 30, 600 and 1800. Each name returned here is also in kPeriodItems or
// kPeriodButtons. Keep it so when adding a period, or a window that goes through those lists will
// miss the new control.
TPeriodMarks PeriodMarksFor(int32_t interval, bool timeSharing, TChartWindowKind kind)
{
    switch (interval) {
    case kTickInterval:
        return {{"mnuTickerChart", "pmnDoneTradeChart"}, "btnTickerChart"};
    case 5:
        return {{"N5Sec1", "N5Sec2"}, "sbtnN5Sec"};
    case 30:
        return {{"N30Sec1", "N30Sec2"}, {}};
    case 60:
        // Time sharing and the one-minute chart share the interval of 60, so the flag alone tells
        // them apart. At the other intervals the flag has no effect on the marks.
        if (timeSharing)
            return {{"mnuTimeSharing", "NTimeSMin1"}, "btnTimeSharing"};
        return {{"MenuItem1", "N1Min1"}, "sbtnN1Min"};
    case 300:
        return {{"MenuItem2", "N5Min1"}, "sbtnN5Min"};
    case 600:
        return {{"MenuItem3", "N10Min1"}, {}};
    case 900:
        return {{"MenuItem4", "N15Min1"}, "sbtnN15Min"};
    case 1800:
        return {{"MenuItem5", "N30Min1"}, {}};
    case 3600:
        return {{"MenuItem6", "N60Min1"}, "sbtnN60Min"};
    case kDailyInterval:
        // The Plain window leaves the switch here and gets the custom items below, in step with
        // PeriodItems, which withholds the two daily items from it.
        if (kind != TChartWindowKind::Plain)
            return {{"NDailyChart", "mnuDailyChart"}, {}};
        break;
    default:
        break;
    }
    // Reached by a period without items of its own, such as 120, and by the daily interval in a
    // Plain window.
    return {{"pmnCustom", "Customize1"}, {}};
}

namespace {

constexpr std::string_view kPeriodItems[] = {
    "N1Min1", "N5Min1", "N10Min1", "N15Min1", "N30Min1", "N60Min1", "MenuItem1", "MenuItem2", "MenuItem3",
    "MenuItem4", "MenuItem5", "MenuItem6", "N5Sec1", "N5Sec2", "N30Sec1", "N30Sec2", "Customize1",
    "pmnCustom", "NTimeSMin1", "mnuTimeSharing", "mnuTickerChart", "pmnDoneTradeChart",
    // Windows 1 and 3 mark the daily chart on its own items.
    "mnuDailyChart", "NDailyChart"};
// The number of entries at the end of kPeriodItems that belong to the daily chart. PeriodItems
// cuts by position, so those two must stay last and a new item for all windows has to go in before
// them.
constexpr size_t kDailyItems = 2;

// There is no button for 30 seconds, 10 minutes, 30 minutes or the daily chart, which matches the
// empty button names from PeriodMarksFor.
constexpr std::string_view kPeriodButtons[] = {"btnTimeSharing", "btnTickerChart", "sbtnN5Sec", "sbtnN1Min",
                                               "sbtnN5Min",      "sbtnN15Min",     "sbtnN60Min"};

// Two menus in one list, with the styles in the same order in each: entry i and entry i + 3 carry
// the same caption, as pmnBars and OHLC1 do. Keep the halves in step when changing either.
constexpr std::string_view kStyleItems[] = {"pmnCandle", "pmnBars", "pmnLine", "Candle1", "OHLC1", "Line1"};
// Built like the style list: left, right and both for one menu, then the same three for the other.
constexpr std::string_view kScaleItems[] = {"pmnScaleLeft", "pmnScaleRight", "pmnScaleBoth",
                                            "ScaleLeft1",   "ScaleRight1",   "ScaleBoth1"};
constexpr std::string_view kIndTextSizeItems[] = {"pmnIndSmall", "pmnIndMedian", "pmnIndBig"};
constexpr std::string_view kColourStyleItems[] = {"pmnBlackStyle", "pmnWhiteStyle", "pmnClassicStyle"};
// The names must match the controls letter for letter, including pmnEllicpse1, which the caption
// table spells the same way.
constexpr std::string_view kDrawToolItems[] = {
    "pmnToolLine2",  "pmnRect1",    "pmnCrossover1",    "pmnHorLine1",     "pmnEllicpse1",
    "pmnFibonacci1", "pmnGannFan1", "pmnInfiniteLine1", "pmnTimeDivider1", "pmnCombination1"};
// Not parallel to kDrawToolItems: there are 13 buttons against 10 items, and the order differs.
// Index 2, for example, is btnSelect here but pmnCrossover1 there, so the two lists cannot be
// paired by position.
constexpr std::string_view kDrawToolButtons[] = {
    "btnLine",     "btnRect",    "btnSelect",  "btnInfiniteLine", "btnCrossover",        "btnFibonacci",
    "btnFibTime",  "btnGannFan", "btnHorLine", "btnMeasure",      "btnCombinationShape", "btnEllipse",
    "btnAddRemark"};

} // namespace

// The Plain window gets the first 22 of the 24 names, the others get them all. The span refers to
// the static table, so callers may keep it, as with the other lists handed out here.
std::span<const std::string_view> PeriodItems(TChartWindowKind kind)
{
    const std::span<const std::string_view> all(kPeriodItems);
    return kind == TChartWindowKind::Plain ? all.first(all.size() - kDailyItems) : all;
}

// Takes no window class, unlike PeriodItems: the daily chart is what sets the classes apart, and
// it has no button.
std::span<const std::string_view> PeriodButtons()
{
    return kPeriodButtons;
}

std::span<const std::string_view> StyleItems()
{
    return kStyleItems;
}

std::span<const std::string_view> ScaleItems()
{
    return kScaleItems;
}

std::span<const std::string_view> IndicatorTextSizeItems()
{
    return kIndTextSizeItems;
}

std::span<const std::string_view> ColourStyleItems()
{
    return kColourStyleItems;
}

// Both limits are included. The range shuts out the tick chart at 1 and the daily chart at 86400
// but lets a custom period such as 120 through. Time sharing is refused even though its 60 seconds
// lie within the range.
bool TradeMarksDue(int32_t interval, bool timeSharing)
{
    return interval >= 5 && interval <= 3600 && !timeSharing;
}

std::span<const std::string_view> DrawToolItems()
{
    return kDrawToolItems;
}

std::span<const std::string_view> DrawToolButtons()
{
    return kDrawToolButtons;
}

namespace {

// Which classes a caption row belongs to.
enum : uint8_t { kW1 = 1, kW2 = 2, kW3 = 4, kAll = kW1 | kW2 | kW3, kNot2 = kW1 | kW3 };

struct TMaskedRow {
    // A set of class bits: kAll is 1 + 2 + 4 = 7 and kNot2 is 1 + 4 = 5. The mask serves only to
    // pick rows; the lists handed to callers hold the row without it.
    uint8_t windows;
    TCaptionRow row;
};

// A control can have a row for each property, and the texts may differ: btnTimeSharing has the
// full name as its hint and a letter as its caption. A new row for an existing control therefore
// needs the right one of these two.
constexpr TCaptionProperty C = TCaptionProperty::Caption;
constexpr TCaptionProperty H = TCaptionProperty::Hint;

// One row per control and property, grouped as the menus and bars are.
constexpr TMaskedRow kCaptionRows[] = {
    // Chart style, value axis and zoom.
    {kAll, {"pmnChartStyle", C, txt::ChartStyle}},
    {kAll, {"ChartStyle1", C, txt::ChartStyle}},
    {kAll, {"btnChartStyle", H, txt::ChartStyle}},
    {kAll, {"pmnCandle", C, txt::CandleStick}},
    {kAll, {"Candle1", C, txt::CandleStick}},
    {kAll, {"pmnBars", C, txt::Bars}},
    {kAll, {"OHLC1", C, txt::Bars}},
    {kAll, {"pmnLine", C, txt::Line}},
    {kAll, {"Line1", C, txt::Line}},
    {kAll, {"pmnScaleType", C, txt::ScaleType}},
    {kAll, {"ScaleType1", C, txt::ScaleType}},
    {kAll, {"pmnScaleLeft", C, txt::ScaleLeft}},
    {kAll, {"ScaleLeft1", C, txt::ScaleLeft}},
    {kAll, {"pmnScaleRight", C, txt::ScaleRight}},
    {kAll, {"ScaleRight1", C, txt::ScaleRight}},
    {kAll, {"pmnScaleBoth", C, txt::ScaleBoth}},
    {kAll, {"ScaleBoth1", C, txt::ScaleBoth}},
    {kAll, {"pmnTickDisplay", C, txt::TickerDisplay}},
    {kAll, {"TickerDisplay1", C, txt::TickerDisplay}},
    {kAll, {"pmnLabel", C, txt::TickerLabel}},
    {kAll, {"tickerlabelbutton", C, txt::TickerLabel}},
    {kAll, {"pmnLineS", C, txt::TickerLine}},
    {kAll, {"Line4", C, txt::TickerLine}},
    {kAll, {"pmnDisplay", C, txt::TickerLineDisplay}},
    {kAll, {"tickerlinedisplay", C, txt::TickerLineDisplay}},
    {kAll, {"pmnProperty", C, txt::Property}},
    {kAll, {"Property2", C, txt::Property}},
    {kAll, {"pmnZoom", C, txt::Zoom}},
    {kAll, {"pmnZoomIn", C, txt::ZoomIn}},
    {kAll, {"btnZoomIn", H, txt::ZoomIn}},
    {kAll, {"pmnZoomOut", C, txt::ZoomOut}},
    {kAll, {"btnZoomOut", H, txt::ZoomOut}},
    {kAll, {"btnBW", H, txt::BlackWhiteStyle}},
    // Bar periods.
    {kAll, {"pmnChartPeriod", C, txt::ChartPeriod}},
    {kAll, {"btnPerions", H, txt::ChartPeriod}},
    {kAll, {"pmnCustom", C, txt::CustomizedChartPeriod}},
    {kAll, {"Customize1", C, txt::CustomizedChartPeriod}},
    {kAll, {"N5Sec1", C, txt::FiveSecChart}},
    {kAll, {"N5Sec2", C, txt::FiveSecChart}},
    {kAll, {"sbtnN5Sec", H, txt::FiveSecChart}},
    {kAll, {"N30Sec1", C, txt::HalfMinChart}},
    {kAll, {"N30Sec2", C, txt::HalfMinChart}},
    {kAll, {"N1Min1", C, txt::OneMinChart}},
    {kAll, {"MenuItem1", C, txt::OneMinChart}},
    {kAll, {"sbtnN1Min", H, txt::OneMinChart}},
    {kAll, {"N5Min1", C, txt::FiveMinChart}},
    {kAll, {"MenuItem2", C, txt::FiveMinChart}},
    {kAll, {"sbtnN5Min", H, txt::FiveMinChart}},
    {kAll, {"N10Min1", C, txt::TenMinChart}},
    {kAll, {"MenuItem3", C, txt::TenMinChart}},
    {kAll, {"N15Min1", C, txt::FifteenMinChart}},
    {kAll, {"MenuItem4", C, txt::FifteenMinChart}},
    {kAll, {"sbtnN15Min", H, txt::FifteenMinChart}},
    {kAll, {"N30Min1", C, txt::ThirtyMinChart}},
    {kAll, {"MenuItem5", C, txt::ThirtyMinChart}},
    {kAll, {"N60Min1", C, txt::SixtyMinChart}},
    {kAll, {"MenuItem6", C, txt::SixtyMinChart}},
    {kAll, {"sbtnN60Min", H, txt::SixtyMinChart}},
    {kAll, {"mnuTimeSharing", C, txt::TimeSharing}},
    {kAll, {"NTimeSMin1", C, txt::TimeSharing}},
    {kAll, {"btnTimeSharing", H, txt::TimeSharing}},
    {kAll, {"mnuDailyChart", C, txt::DailyChart}},
    {kNot2, {"NDailyChart", C, txt::DailyChart}},
    {kAll, {"mnuTickerChart", C, txt::TickerChartCaption}},
    {kAll, {"pmnDoneTradeChart", C, txt::TickerChartCaption}},
    {kAll, {"btnTickerChart", H, txt::TickerChart}},
    {kAll, {"mnuRefresh", C, txt::RefreshChart}},
    {kAll, {"btnTimeSharing", C, txt::TimeSharingLetter}},
    {kAll, {"btnTickerChart", C, txt::TickerChartLetters}},
    {kAll, {"sbtnN5Sec", C, txt::FiveSecButton}},
    {kAll, {"sbtnN1Min", C, txt::OneMinButton}},
    {kAll, {"sbtnN5Min", C, txt::FiveMinButton}},
    {kAll, {"sbtnN15Min", C, txt::FifteenMinButton}},
    {kAll, {"sbtnN60Min", C, txt::OneHourButton}},
    // Indicators: the right-click menu and the drop-down of btnIndicators.
    {kAll, {"pmnIndicator", C, txt::AddIndicator}},
    {kAll, {"btnIndicators", H, txt::AddIndicator}},
    {kAll, {"pmnVolume", C, txt::ChartSettingVolume}},
    {kAll, {"Volume1", C, txt::ChartSettingVolume}},
    {kAll, {"pmnMA", C, txt::MovingAverage}},
    {kAll, {"MovingAverage1", C, txt::MovingAverage}},
    {kAll, {"pmnSMA", C, txt::SimpleMa}},
    {kAll, {"SimpleMA1", C, txt::SimpleMa}},
    {kAll, {"pmnWMA", C, txt::WeightedMa}},
    {kAll, {"WeightedMA1", C, txt::WeightedMa}},
    {kAll, {"pmnEMA", C, txt::ExponentialMa}},
    {kAll, {"ExponentialMA1", C, txt::ExponentialMa}},
    {kAll, {"pmnRSI", C, txt::Rsi}},
    {kAll, {"RSI1", C, txt::Rsi}},
    {kAll, {"pmnDMI", C, txt::Dmi}},
    {kAll, {"DMI1", C, txt::Dmi}},
    {kAll, {"pmnBollinger", C, txt::BollingerBands}},
    {kAll, {"BollingerBands1", C, txt::BollingerBands}},
    {kAll, {"pmnOBV", C, txt::Obv}},
    {kAll, {"OBV1", C, txt::Obv}},
    {kNot2, {"pmnVWAP", C, txt::Vwap}},
    {kNot2, {"pmnBIAS", C, txt::Bias}},
    {kAll, {"pmnMACD", C, txt::Macd}},
    {kAll, {"MACD1", C, txt::Macd}},
    {kAll, {"pmnKDJ", C, txt::Kdj}},
    {kAll, {"KDJ1", C, txt::Kdj}},
    {kAll, {"pmnOther", C, txt::IndicatorOthers}},
    {kAll, {"Others1", C, txt::IndicatorOthers}},
    {kAll, {"pmnProc", C, txt::PriceRoc}},
    {kAll, {"RateOfChange1", C, txt::PriceRoc}},
    {kAll, {"pmnRI", C, txt::RangeIndicator}},
    {kAll, {"RangeIndicator1", C, txt::RangeIndicator}},
    {kAll, {"pmnCCI", C, txt::CommodityChannelIndex}},
    {kAll, {"CCI1", C, txt::CommodityChannelIndex}},
    {kAll, {"pmnWilliamsR", C, txt::WilliamsPercentR}},
    {kAll, {"WilliamsR1", C, txt::WilliamsPercentR}},
    {kAll, {"pmnDPO", C, txt::Dpo}},
    {kAll, {"DPO1", C, txt::Dpo}},
    {kAll, {"pmnDX", C, txt::DirectionalMovementSystem}},
    {kAll, {"DirectionalMovementSystem1", C, txt::DirectionalMovementSystem}},
    {kAll, {"pmnSAR", C, txt::Sar}},
    {kAll, {"SAR1", C, txt::Sar}},
    {kNot2, {"pmnIndTextSize", C, txt::IndicatorTextSize}},
    {kNot2, {"pmnIndSmall", C, txt::IndicatorTextSmall}},
    {kNot2, {"pmnIndMedian", C, txt::IndicatorTextMedian}},
    {kNot2, {"pmnIndBig", C, txt::IndicatorTextBig}},
    // Drawing tools.
    {kAll, {"pmnToolss", C, txt::Tool}},
    {kAll, {"pmnChoose1", C, txt::SelectMode}},
    {kAll, {"btnSelect", H, txt::SelectMode}},
    {kAll, {"pmnCrossover1", C, txt::Crosshairs}},
    {kAll, {"btnCrossover", H, txt::Crosshairs}},
    {kAll, {"pmnHorLine1", C, txt::HorizontalLine}},
    {kAll, {"btnHorLine", H, txt::HorizontalLine}},
    {kAll, {"pmnToolLine2", C, txt::ToolLine}},
    {kAll, {"btnLine", H, txt::ToolLine}},
    {kAll, {"pmnRect1", C, txt::Rectangle}},
    {kAll, {"btnRect", H, txt::Rectangle}},
    {kAll, {"pmnEllicpse1", C, txt::Ellipse}},
    {kAll, {"btnEllipse", H, txt::Ellipse}},
    {kAll, {"pmnFibonacci1", C, txt::FibonacciRetracement}},
    {kAll, {"btnFibonacci", H, txt::FibonacciRetracement}},
    {kAll, {"pmnGannFan1", C, txt::GannFan}},
    {kAll, {"btnGannFan", H, txt::GannFan}},
    {kAll, {"pmnInfiniteLine1", C, txt::TrendLine}},
    {kAll, {"btnInfiniteLine", H, txt::TrendLine}},
    {kAll, {"pmnTimeDivider1", C, txt::FibonacciTimeZone}},
    {kAll, {"btnFibTime", H, txt::FibonacciTimeZone}},
    {kAll, {"pmnCombination1", C, txt::KeyCombination}},
    {kAll, {"btnCombinationShape", H, txt::KeyCombination}},
    {kAll, {"btnMeasure", H, txt::Ruler}},
    {kAll, {"btnEraser2", H, txt::Eraser}},
    {kAll, {"btnEraserAll", H, txt::Eraser}},
    {kAll, {"btnAddRemark", H, txt::AddRemark}},
    // Display, pages, product tools and the status bar.
    {kAll, {"StatusBar1", TCaptionProperty::Panel1, txt::AllDataForReferenceOnly}},
    {kAll, {"tsChart", C, txt::Chart}},
    {kAll, {"tsRecord", C, txt::Record}},
    {kAll, {"pmnToolBar", C, txt::ToolBar}},
    {kAll, {"pmnShowVolume", C, txt::ShowVolume}},
    {kAll, {"btnPrice", H, txt::ShowPrice}},
    {kAll, {"btnPos", H, txt::ShowPosPrice}},
    {kAll, {"chkAutoFollow", C, txt::AutoFollowMenu}},
    {kAll, {"btnQuote", C, txt::SnapShot}},
    {kAll, {"btnClickPrc", C, txt::SnapShot}},
    {kAll, {"btnDisclaimer", C, txt::DisclaimerTitle}},
    {kAll, {"mnuLockProduct", C, txt::LockId}},
    {kAll, {"mnuHelp", C, txt::WebHelpHelp}},
    {kAll, {"mnuChartPriceAuto", C, txt::Auto}},
    {kAll, {"mnuChartPrice5", C, txt::N5Levels}},
    {kAll, {"mnuChartPrice10", C, txt::N10Levels}},
    // The view commands.
    {kAll, {"pmnBlackStyle", C, txt::BlackStyle}},
    {kAll, {"pmnWhiteStyle", C, txt::WhiteStyle}},
    {kAll, {"pmnClassicStyle", C, txt::ClassicStyle}},
    {kNot2, {"pmnTradeLog", C, txt::ShowTradeFlag}},
    {kAll, {"mnuShowBuySell", C, txt::ChartOrder}},
    {kAll, {"btnBS", H, txt::ChartOrder}},
    {kAll, {"mnuShowChartHint", C, txt::ShowChartDataBox}},
    {kAll, {"mnuShowTool", C, txt::TitleToolBar}},
    {kAll, {"mnuDisplayDayLine", C, txt::DisplayDayLine}},
    {kAll, {"btnRefresh", H, txt::RefreshChart}},
    // Files, printing, the engine's dialogs and the bar switches.
    {kAll, {"pmnSaveorPrint", C, txt::ChartSaveOrPrint}},
    {kAll, {"pmnSave", C, txt::Save}},
    {kAll, {"btnSave", H, txt::Save}},
    {kAll, {"mnuSaveChart", C, txt::ChartSaveChart}},
    {kAll, {"pmnSaveData", C, txt::ChartSaveData}},
    {kAll, {"btnSaveData", H, txt::ChartSaveData}},
    {kAll, {"pmnPrint", C, txt::Print}},
    {kAll, {"btnPrint", H, txt::Print}},
    {kNot2, {"pmnAddUserDefine", C, txt::UserDefineFunctionBox}},
    {kNot2, {"btnAddUserDefine", H, txt::UserDefineFunctionBox}},
    {kNot2, {"pmnAddFileData", C, txt::ChartLoadDataFromFile}},
    {kNot2, {"btnAddFileDataChart", H, txt::ChartLoadDataFromFile}},
    {kW1, {"pmnCnlsFinder", C, txt::ChartCnlsFinder}},
    {kW1, {"btnCnlsFinder", H, txt::CandlestickDetection}},
    {kAll, {"pmnBarSetting", C, txt::ChartBarSetting}},
    {kAll, {"pmnStatusBar", C, txt::ChartStatusBar}},
    {kAll, {"pmnTitleBar", C, txt::ChartTitleBar}},
    {kAll, {"pmnTabVisible", C, txt::ChartTabVisible}},
    {kAll, {"pmnHollowBar", C, txt::HollowBar}},
    {kAll, {"btnAutoSaveData", H, txt::AutoSaveChartData}},
    // The canvases.
    {kAll, {"mnuChartCanvas", C, txt::ChartCanvas}},
    {kAll, {"pmnDefChartCanvas", C, txt::RecoverDefCanvas}},
    {kAll, {"mnuDefChartCanvas", C, txt::RecoverDefCanvas}},
    {kAll, {"btnDefaultChart", H, txt::RecoverDefCanvas}},
    {kAll, {"pmnSaveUserDefCanvas", C, txt::SaveUserDefCanvas}},
    {kAll, {"mnuSaveUserDefCanvas", C, txt::SaveUserDefCanvas}},
    // Chart trading: the chart menu's switch and settings, the order panel
    // and its menu.
    {kNot2, {"mnuTrading", C, txt::ChartTrading}},
    {kNot2, {"mnuTradingSetting", C, txt::TradingSetting}},
    {kNot2, {"btnDeleteOrder", C, txt::Delete}},
    {kNot2, {"btnActivateOrder", C, txt::Activate}},
    {kNot2, {"btnInactivateOrder", C, txt::Inactivate}},
    {kNot2, {"btnDeleteAll", C, txt::DeleteAll}},
    {kNot2, {"btnActivateAll", C, txt::ActivateAll}},
    {kNot2, {"btnInactivateAll", C, txt::InactivateAll}},
    {kNot2, {"chkOrderAutoFollow", C, txt::AutoFollowMenu}},
    {kNot2, {"MenuItem13", C, txt::OrderChartItem}},
    {kNot2, {"mnuCopyOrder", C, txt::CopyAllOrder}},
    {kNot2, {"mnuQuotePrice", C, txt::PriceInfoQuotePrice}},
    {kNot2, {"mnuChangeMarket", C, txt::ChangeAtMarketPrice}},
    // The category panel's product menu.
    {kAll, {"mnuInsertProduct", C, txt::PriceTableInputProduct}},
    {kAll, {"mnuDeleteProduct", C, txt::Delete}},
    {kAll, {"mnuClearPriceList", C, txt::PriceInfoClearPriceList}},
    {kAll, {"mnuRenamePriceList", C, txt::PriceInfoRenamePriceList}},
    {kAll, {"mnuPriceVolChart", C, txt::VolatilityChartItem}},
    {kAll, {"mnuNewPriceDepth", C, txt::PriceInfoPriceDepth}},
    {kAll, {"mnuNewTicker", C, txt::TickerTitle}},
    {kAll, {"mnuNewOrderEntryMM", C, txt::MarketMakerEnterOrder}},
    {kAll, {"mnuPredefinedCols", C, txt::PredefinedColumns}},
    {kAll, {"mnuCopyVol", C, txt::SnapTheoVol}},
    {kAll, {"mnuLastVol", C, txt::UsingLastVol}},
    {kAll, {"mnuBidVol", C, txt::UsingBidVol}},
    {kAll, {"mnuAskVol", C, txt::UsingAskVol}},
    {kAll, {"mnuOddLotTradeInput", C, txt::OddLotTradeMenu}},
    {kAll, {"mnuNewOrderEntry", C, txt::PriceEnterOrder}},
    {kAll, {"mnuNewMouseTrade", C, txt::ClickToTrade}},
    {kAll, {"mnuQuoteRequest", C, txt::QuoteRequest}},
    {kAll, {"mnuFXFuture", C, txt::PriceFxFuture}},
    {kAll, {"mnuPosChange", C, txt::PricePosChange}},
    {kAll, {"mnuAddPriceAlert", C, txt::AddPriceAlert}},
    {kAll, {"mnuPriceChartPro", C, txt::OptChartAnalysisPro}},
    {kAll, {"mnuOrderChart", C, txt::PriceOrderChart}},
    {kAll, {"mnuProductDesc", C, txt::PriceProductInformation}},
};

// The switch has no default, so a new window class can draw a compiler warning here. Until it has
// a bit of its own, it gets 0, which matches no row.
uint8_t MaskOf(TChartWindowKind kind)
{
    switch (kind) {
    case TChartWindowKind::Pro:
        return kW1;
    case TChartWindowKind::Plain:
        return kW2;
    case TChartWindowKind::Trading:
        return kW3;
    }
    return 0;
}

// Copies the matching rows in table order. A kNot2 row has mask 5: 5 & 1 and 5 & 4 are not zero,
// so Pro and Trading get it, while 5 & 2 is 0 and Plain does not. A kW1 row goes to Pro alone.
std::vector<TCaptionRow> CaptionRowsOf(TChartWindowKind kind)
{
    std::vector<TCaptionRow> rows;
    for (const TMaskedRow& masked : kCaptionRows)
        if (masked.windows & MaskOf(kind))
            rows.push_back(masked.row);
    return rows;
}

// Controls whose caption the table above leaves alone; none of them has a caption row there. A
// hint row is still possible, as for btnBS and btnRefresh. The list is shared by all window
// classes, so it also names controls that just one of them has. A control that gains a caption row
// should leave this list.
constexpr std::string_view kKeptCaptions[] = {
    // Design captions kept in every language.
    "pmnMeasure1", "mnuShowdaydivider", "btnInsert", "btnAddTicker", "btnInputProduct", "btnHelp",
    "btnSetting", "btnBS",
    // The chart trading items caption themselves with the order's side,
    // product and price (or its number) each time their menu opens.
    "mnuBuyLimit", "mnuSellLimit", "mnuBuyStop", "mnuSellStop", "mnuBuyOCO", "mnuSellOCO", "mnuBuyBullBear",
    "mnuSellBullBear", "N0", "mnuChangeOrder", "mnuDeleteOrder", "mnuActivateOrder", "mnuInactivateOrder",
    "mnuOrderLog", "mnuOrderReport", "mnuSplitBulkAction", "mnuBulkDeleteAll", "mnuBulkDeleteSide",
    "mnuBulkActivateAll", "mnuBulkActivateSide", "mnuBulkInactivateAll", "mnuBulkInactivateSide",
    // The chart-object and RECORD menus keep their design captions.
    "pmnChtProperty", "pmnChartDel", "pmnMainChartProperty", "pmnRMSubwin", "pmnCopyAll",
    // The category column's fold and open arrows, and the style tabs' fold
    // arrow beside the product's name, carry no text.
    "imgCataHide", "imgCataOpen", "btnDown",
    // The product menu's separator before the option tools.
    "mnuSepOpTools",
    // Tool buttons that show their letters.
    "btnAddUserDefine", "btnAddFileDataChart", "btnAutoSaveData",
    // The title bar's window buttons show their signs.
    "btnTitleMinimise", "btnTitleMaximise", "btnTitleClose",
    // Window 1's title buttons show their letters.
    "btnDefaultColor", "btnAnModePrice", "btnAnMode", "btnChangeVolume", "btnRefresh", "btnTimeIndexChart",
    // Window 2's indicator speed buttons carry the indicators' short names.
    "sbtnVolume", "sbtnSMA", "sbtnWMA", "sbtnEMA", "sbtnRSI", "sbtnDMI", "sbtnBOLL", "sbtnOVB", "sbtnMACD",
    "sbtnKDJ", "sbtnPROC", "sbtnRI", "sbtnCCI", "sbtnWilliams", "sbtnDPO", "sbtnDX", "sbtnSAR",
    // The check box beside the product box has no text of its own.
    "chkLockproduct",
    // The category panel captions these itself: the category button names
    // the page shown, the back button points to the chart.
    "btnCata", "sbtnBackChart",
    // Product menu items the text table has no caption for.
    "mnuNewPriceDetail", "mnuOptPrice", "mnuHKStockChart", "actCategory"};

} // namespace

// The first call builds all three lists, whichever class it asks for, and later calls reuse them.
// The language makes that first build happen once even if threads call together. The spans point
// into these static vectors, so they stay valid after the call, and the vectors must not change
// once built.
std::span<const TCaptionRow> ChartCaptionTable(TChartWindowKind kind)
{
    static const std::vector<TCaptionRow> pro = CaptionRowsOf(TChartWindowKind::Pro);
    static const std::vector<TCaptionRow> plain = CaptionRowsOf(TChartWindowKind::Plain);
    static const std::vector<TCaptionRow> trading = CaptionRowsOf(TChartWindowKind::Trading);
    switch (kind) {
    case TChartWindowKind::Pro:
        return pro;
    case TChartWindowKind::Plain:
        return plain;
    case TChartWindowKind::Trading:
        return trading;
    }
    // A value outside the enumeration gets an empty table, in line with the zero mask from MaskOf.
    return {};
}

// Callers can use this to tell a control that keeps its caption on purpose from one that was
// forgotten in the caption table.
std::span<const std::string_view> KeptCaptionControls()
{
    return kKeptCaptions;
}

// Plain and Trading each need their own order option together with EnableTestMenu: with
// EnableChartOrder3 on and EnableTestMenu off, Trading gives false. Pro depends on no option. The
// options are read on each call, so a change shows at the next one.
bool ChartOrderCommandsShown(TChartWindowKind kind)
{
    switch (kind) {
    case TChartWindowKind::Plain:
        return MachineOptions.EnableChartOrder2 && MachineOptions.EnableTestMenu;
    case TChartWindowKind::Trading:
        return MachineOptions.EnableChartOrder3 && MachineOptions.EnableTestMenu;
    case TChartWindowKind::Pro:
        return true;
    }
    // For a value outside the enumeration the answer is the same as for Pro, unlike
    // ChartCaptionTable, which falls back to nothing.
    return true;
}
