// The drawing model behind one chart: the library graph and bar set, and
// beside them what the library does not know: which indicator each library
// chart is, with its parameters and the work array that holds its values,
// the captions of each sub-window's header line, the sub-window slots, the
// zoom memory per interval and the last-price line. Everything is allocated
// when the model is made; adding, recomputing and painting never allocate.
#pragma once

#include "ta/Fmgraph.h"

class TRegIniFile;

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// Indicator ids by which commands, records and settings name an indicator.
enum : int32_t {
    kIndPrice = 1,
    kIndVolume = 2,
    kIndSMA = 3,
    kIndWMA = 4,
    kIndEMA = 5,
    kIndRSI = 6,
    kIndDMI = 7,
    kIndBollinger = 8,
    kIndOBV = 9,
    kIndMACD = 10,
    kIndKDJ = 11,
    kIndPROC = 12,
    kIndRange = 13,
    kIndCCI = 14,
    kIndWilliamsR = 15,
    kIndDPO = 16,
    kIndDX = 17,
    kIndSAR = 18,
    kIndUserDefined = 21, // an output of a user plug-in
    kIndTradeSignal = 23,
    kIndVWAP = 24,
    kIndBIAS = 26,
};

// Drawing tools (DrawMode).
enum : int32_t {
    kDrawNone = -1,
    kDrawSegment = 1,
    kDrawRectangle = 2,
    kDrawEllipse = 3,
    kDrawGannFan = 32,
    kDrawFibonacci = 33,
    kDrawHorLine = 34,
    kDrawBeeline = 35,
    kDrawSelect = 37,
    kDrawFibTime = 39,
    kDrawRemark = 40,
    // Combination shapes: a Gann fan with a Fibonacci retracement (41), with
    // time zones (42), a retracement with time zones (43), all three (44).
    kDrawGannFibonacci = 41,
    kDrawGannFibTime = 42,
    kDrawFibonacciFibTime = 43,
    kDrawGannFibonacciFibTime = 44,
    kDrawMeasure = 45,
};

constexpr bool IsCombinationMode(int32_t mode)
{
    return mode >= kDrawGannFibonacci && mode <= kDrawGannFibonacciFibTime;
}

// The tool drawing the parts chosen in the combination dialog: bit 1 a
// Fibonacci retracement, 2 time zones, 4 a Gann fan; none is the select tool.
constexpr int32_t CombinationToolMode(int32_t bits)
{
    constexpr int32_t kModes[8] = {
        kDrawSelect,  kDrawFibonacci,     kDrawFibTime,     kDrawFibonacciFibTime,
        kDrawGannFan, kDrawGannFibonacci, kDrawGannFibTime, kDrawGannFibonacciFibTime};
    return kModes[bits & 7];
}

// Kinds of the selection.
constexpr int32_t kSelectShape = 31;
constexpr int32_t kSelectGannFan = 32;
constexpr int32_t kSelectFibonacci = 33;
constexpr int32_t kSelectHorLine = 34;
constexpr int32_t kSelectBeeline = 35;
constexpr int32_t kSelectIndicator = 36;
constexpr int32_t kSelectSeparator = 38;
constexpr int32_t kSelectFibTime = 39;
constexpr int32_t kSelectText = 40;
constexpr int32_t kSelectCombination = 41;
constexpr int32_t kSelectTickLine = 46;
constexpr int32_t kSelectOrderLine = 47;
constexpr int32_t kSelectOrderDetail = 48;

// Chart trading: what the line of the buy and sell buttons is doing
// (OrderLineMode). A taken line acts as idle.
enum : int32_t { kOrderLineIdle = 0, kOrderLineNewBuy = 1, kOrderLineNewSell = 2, kOrderLineTaken = 4 };
// Order-line kinds: following the pointer, placed with its send, delete and
// count boxes, its order working or partly traded, its order traded.
enum : int32_t {
    kLineNew = 0,
    kLineReady = 1,
    kLineWorking = 2,
    kLinePartTraded = 3,
    kLineTraded = 4,
};
// Order-line state of a line whose inactive order is to be activated.
constexpr int32_t kLineAwaitsActivation = 6;

// Colours of drawn objects.
constexpr int32_t kDrawColor = 0x0080FF;
constexpr int32_t kGuideColor = 0xC0C0C0;
// Parts of combination shapes: the fan, the time zones, the level labels.
constexpr int32_t kCombinationFanColor = 0x800000;
constexpr int32_t kCombinationZoneColor = 0x008080;
constexpr int32_t kCombinationTextColor = 0x00A5FF;
constexpr int32_t kGannFanShapes = 10;
constexpr int32_t kFibonacciLevels = 9;

// Line kind of the last-price line.
constexpr int32_t kLineKindTickLine = 46;
// Empty bar places right of the last bar.
constexpr int32_t kRightMarginBars = 5;
constexpr int32_t kMaxSubwins = 5;
constexpr int32_t kWorkArrayCount = 50;
constexpr int32_t kSlotListCapacity = 50;
constexpr int32_t kZoomSlots = 10;
// Values per series that plug-ins receive.
constexpr int32_t kBarArrayBlock = 20000;

// One library chart of a sub-window.
struct TVQChartData {
    int32_t ChartNo; // position of the library chart in its sub-window
    char ChartName[100];
    int32_t ChartPeriod;
    int32_t ChartType; // indicator id
    int32_t Color1;
    int32_t Color2;
    int32_t Color3;
    int32_t ArrayNum; // work array 0..49, -1 when the chart draws the bar set
    int32_t Weight;
    int32_t Pattern;
    int32_t ChartPeriod1;
    int32_t ChartPeriod2;
    int32_t ChartPeriod3;
    double ChartValue1;
    double ChartValue2;
    int32_t MAPriceType;
};

// One caption of a sub-window's indicator header line.
struct TVQChartIndText {
    int32_t TextNo;
    int32_t ChartType;
    char Caption[100];
    double LastValue;
    int32_t Color;
    int32_t ArrayNum; // 100 for the volume caption
    int32_t ChartNo;
};

// One library line: the drawing mode that made it (46 the last-price line).
struct TVQChartLine {
    int32_t LineNo;
    int32_t Kind;
};

// A Gann fan (its guide rectangle at FirstShape, nine fan segments after
// it) or an infinite line (its one segment at FirstShape, through the two
// points X1/Y1 and X2/Y2).
struct TVQChartGannFan {
    int32_t GannFanNo;
    int32_t FirstShape;
    int32_t X1;
    int32_t X2;
    double Y1;
    double Y2;
    double AnchorPos;
    int32_t AnchorValue;
};

// A Fibonacci retracement: its guide segment and its nine level lines.
struct TVQChartFibonacci {
    int32_t FibonacciNo;
    int32_t FirstShape;
    int32_t FirstLine;
    int32_t Color;
    double Levels[kFibonacciLevels];
    double AnchorX;
    double AnchorY;
};

// Fibonacci time zones: ShapeCount vertical segments from FirstShape.
struct TVQChartFibTime {
    int32_t FibTimeNo;
    int32_t FirstShape;
    int32_t ShapeCount;
};

// A combination shape: a Gann fan (its guide at FirstShape) and/or a
// Fibonacci retracement (its guide after the fan, its LineCount level lines
// from FirstLine), then the time zones its kind adds, all of them within the
// ShapeCount shapes from FirstShape.
struct TVQChartCombinationShape {
    int32_t CombinationNo;
    int32_t FirstShape;
    int32_t FirstLine;
    int32_t LineCount;
    int32_t ShapeCount;
    int32_t Kind; // the drawing mode, 41..44
    double Levels[kFibonacciLevels];
};

// A drawn object read from the settings, waiting for bars to be added.
struct TPendingObject {
    double value = 0; // horizontal lines
    std::string text; // shapes: "x1,y1,x2,y2"
    int32_t color = kDrawColor;
    int32_t type = 0;
    int32_t weight = 1;
    int32_t pattern = 0;
};

// What an indicator line is computed from and drawn with.
struct TIndicatorSpec {
    int32_t id = kIndSMA;
    int32_t line = 1; // 1..3 for indicators of several lines
    int32_t period1 = 0;
    int32_t period2 = 0;
    int32_t period3 = 0;
    double value1 = 0; // Bollinger width factor, SAR step
    int32_t color = 0x008000;
    int32_t width = 1;
    int32_t pattern = 0;
    double value2 = 0; // SAR maximum

    // Indicators whose parameters are not a period.
    bool TakesNoPeriod() const { return id == kIndOBV || id == kIndVWAP || id == kIndSAR; }
};

// What the settings dialog reads of one chart.
struct TChartSettings {
    std::string name;
    int32_t period = 0;
    int32_t style = 0;
    int32_t color1 = 0, color2 = 0, color3 = 0;
    int32_t width = 0;
    int32_t penStyle = 0;
    int32_t period1 = 0, period2 = 0, period3 = 0;
    double value1 = 0, value2 = 0;
};

// The look and the anchor points of the selected drawn object, as its
// settings page shows and changes them; -1 where the object has none.
struct TObjectStyle {
    int32_t color = 0;
    int32_t width = -1;
    int32_t penStyle = -1;
    int32_t lastBar = 0;
    int32_t x1 = 0, x2 = 0;
    double y1 = 0, y2 = 0;
};

// The date grid (X), the value grid (Y) and the 3-D look.
struct TGridStyle {
    int32_t xColor = 128, xWeight = 0, xPattern = 2;
    int32_t yColor = 128, yWeight = 1, yPattern = 2;
    int32_t apparence = 0;
};

class TNewVQChartGraph {
  public:
    explicit TNewVQChartGraph(int32_t capacity);
    ~TNewVQChartGraph();
    TNewVQChartGraph(const TNewVQChartGraph&) = delete;
    TNewVQChartGraph& operator=(const TNewVQChartGraph&) = delete;

    // Resets settings and drawing lists to their defaults; 1.
    int Init();

    // Bars. -1 for an index from the capacity on.
    int SetBar(int32_t index, double open, double high, double low, double close, double volume, double date,
               int32_t sessionFlag);
    int ResizeBars(int32_t count);
    int32_t BarCount() const { return Bars.size; }
    int32_t BarCapacity() const { return Bars.max; }
    int SetDateRange(double first, double last);
    // Field names "OP", "HI", "LO", "CL", "VOL", "DT" in any case; 0 or -1.
    int GetBarValue(int32_t index, double* out, const char* name) const;

    // Slot of sub-window n (taking a free one for the next new sub-window),
    // or -1.
    int GetSubwinSlot(int32_t n);
    // A free work array (-1), or array n claimed back for a recomputation;
    // -1 when the pool is empty (two indicators never share an array).
    int TakeWorkArray(int32_t n);
    void ReturnWorkArray(int32_t n);
    int32_t FreeWorkArrays() const { return static_cast<int32_t>(arrayPool_.size()); }

    // View.
    void SetSize(int32_t width, int32_t height);
    void SetLastBar(int32_t bar);
    void ApplyBarSpacing();
    void ZoomIn();
    void ZoomOut();
    // Scrolls by whole bars, kept within the bars and the right margin.
    void ScrollBars(int32_t delta);
    void SetDayDividers(bool on) { Graph.dayDividers = on ? 1 : 0; }
    void SetColorScheme(int32_t scheme);

    // Charts.
    int AddBaseChart(int32_t decimals, int32_t priceStep);
    int AddVolumeChart(int32_t subwin, int32_t position, int32_t thirdColor);
    // Adds one indicator line at the end of the sub-window (the count of
    // sub-windows makes a new one); 0 or a negative status.
    int AddIndicator(const TIndicatorSpec& spec, int32_t subwin);
    // Removes every chart of the kind of that chart; 1, or -1.
    int RemoveIndicator(int32_t subwin, int32_t position);
    int ClearIndicators();
    int32_t SubwinCount() const { return Graph.subwinCount; }

    // One output of a user plug-in as a line: the values go into a work
    // array (a free one for -1, else the chart's own) and are drawn at
    // `position` of the sub-window, or appended there with their record
    // (-1). A sub-window beyond the last becomes the next new one; 0, or -1
    // (a negative or sixth sub-window, no free work array, a full list) or
    // the library's status.
    int AddUserDefineChart(int32_t arrayNum, int32_t subwin, int32_t position, int32_t color,
                           std::span<const double> values, int32_t firstValid, int32_t output);
    // The outputs of one plug-in run, output i in blocks[i] (kBarArrayBlock
    // values apart), each appended as a line in its sub-window; the last
    // adder's status, 0 without outputs.
    int AddUserDefineCharts(int32_t count, std::span<const int32_t> subwins, std::span<const int32_t> colors,
                            std::span<const double> blocks, int32_t barCount, int32_t firstValid);
    // The trade-signal chart of the price sub-window: the signal of each bar
    // (bit 1 a buy arrow under the bar, 2 a sell arrow over it, 4 and 8 a
    // second arrow with a bar behind the first) drawn on the price scale in
    // the three colours. `chart` -1 adds one with its record; the index of a
    // trade-signal chart takes the new values and colours. 0, or -1 without
    // the price chart or for another chart, or the library's status.
    int AddTradeChart(int32_t chart, std::span<const double> tradeSignals, int32_t color1, int32_t color2,
                      int32_t color3);
    // The trade-signal chart at that index drawn again over the kept
    // signals and the current bars, in the default signal colours.
    int AddTradeChartByNo(int32_t chart);
    // The trade-signal chart added last, -1 when none.
    int32_t GetLastAddedChart() const { return TradeSignalChart; }
    // Recomputes every indicator in place (same work array, same position)
    // after the bars changed or a parameter was edited; `inPlace` only
    // refreshes values, otherwise charts are re-added with the new bar count.
    void UpdateIndicatorCharts(bool inPlace);
    // Changes the parameters of the indicator at (subwin, position) and
    // recomputes it; -1 when there is none.
    int ChangeIndicator(int32_t subwin, int32_t position, const TIndicatorSpec& spec);
    // The third colour of the volume chart at (subwin, position), drawn
    // while bars are hollow; -1 when there is no volume chart there.
    int ChangeVolumeChart(int32_t subwin, int32_t position, int32_t thirdColor);
    const std::vector<TVQChartData>& ChartData(int32_t subwin) const;
    const std::vector<TVQChartIndText>& IndTexts(int32_t subwin) const;

    // Live bars (one trade or a group of trades of one bar).
    void UpdateBarData(time_t time, double open, double high, double low, double close, int32_t volume,
                       int32_t decimals, int32_t priceStep, int32_t interval);
    void SetLastTrade(int32_t quantity, double price);
    void ApplyTickLine();
    void MoveTickLine();
    // The last-price line's look: only while it is shown, then also kept
    // for the next time it is drawn. Get answers -1 while it is hidden and
    // leaves the outputs alone when the line is not drawn yet.
    void SetTickLineStyle(int32_t color, int32_t penStyle, int32_t width);
    int GetTickLineStyle(int32_t& color, int32_t& width, int32_t& penStyle);
    // The last-price label text: the last close, with the last quantity in
    // parentheses when it is 1 or more; empty without bars.
    std::string LastPriceLabel() const;

    // Painting: the library picture, then the header line and the captions
    // of the bar under the cross-hair or of the last bar.
    int Paint(qm::DrawSurface* dc);
    // The header line of a bar; empty when there is no such bar.
    std::string HeaderText(int32_t bar) const;

    // Pointer: -1 without bars or price chart, or when nothing was done.
    int MouseDown(qm::DrawSurface* dc, int32_t x, int32_t y);
    int MouseMoved(qm::DrawSurface* dc, int32_t x, int32_t y);
    int MouseUp();
    // The indicator id and price field of a selected indicator chart; -1.
    int GetSelection(int32_t& id, int32_t& field) const;
    void SetCrossHair(bool on) { crossHair_ = on; }
    bool CrossHair() const { return crossHair_; }
    int32_t GetCrossHairBar() const;
    // Moves the cross-hair by key: 0 one bar right (not past the last bar),
    // 1 one bar left (not before the first visible bar), 2 one price step
    // up, 3 one down (at least a pixel, within its sub-window). 0, or -1
    // when it cannot move or is off.
    int MoveCrossHair(int32_t direction);
    // Where the cross-hair stands on the picture.
    int32_t CrossX() const { return crossX_; }
    int32_t CrossY() const { return crossY_; }
    // The bar under the mouse, -1 when it is off the bars.
    int32_t HoverBar() const { return hoverBar_; }
    // The price under the cross-hair in the price sub-window, on the step.
    int GetCrossHairPrice(double* out) const;
    int GetLastClose(double* out) const;
    double TruncateToPriceStep(double value) const;
    void DrawCrossHair(qm::DrawSurface& dc);
    void DrawCursorValue(qm::DrawSurface& dc);

    // Chart trading on the price sub-window: order lines made by the buy and
    // sell buttons, and the order detail of one working order. Lines and
    // details take their numbers from one counter of the whole program, so
    // that the orders of one line are never taken for another's.
    // An order line at the price; its index, or a negative status.
    int AddOrderLine(int32_t subwin, double price, int32_t color, int32_t width, int32_t penStyle,
                     int32_t boxCount, char side);
    // Updates the detail of the same order or makes it the sub-window's only
    // detail (`detail.seqNo` is replaced by the next number); 0 or a status.
    int AddOrderDetail(int32_t subwin, const fmOrderDetail& detail);
    // Removes an order line of the price sub-window; the taken line's index
    // follows, and the removed taken line is taken no more.
    void RemoveOrderLine(int32_t index);
    void RemoveAllOrderLines();
    // An order change of the current account (1 inserted, 2 updated, 3
    // removed from the list): the line of its chart order, found by the
    // line number in the reference or by the order number, follows its
    // order's state, quantity and number, turns traded or goes. Nothing
    // while the buy and sell buttons are off.
    void UpdateChartOrder(int32_t change, int32_t orderNo, const std::string& reference, int32_t status,
                          int32_t qty);
    // After the buttons were switched: off drops every order line and lets
    // the price chart scale itself; on widens its scale to the visible bars.
    void ShowBuySell(bool on);
    // Moves the taken order line (not to 0 or below the price chart's scale).
    void SetOrderLinePrice(double price);
    // The words of order lines, details and buttons in the current
    // language, and the buttons' quantity from the snap quantity option.
    void RefreshTradingWords();

    // Drawing tools. Setting a tool clears the selection's kind.
    void SetDrawMode(int32_t mode);
    // A library shape or line of the sub-window with its record; its index,
    // or -1 (reported in the error box) when the library or the list refuses it.
    int AddShape(int32_t subwin, int32_t kind, double x1, double y1, double x2, double y2, int32_t color,
                 int32_t width, int32_t penStyle);
    int AddLine(int32_t subwin, double value, int32_t color, int32_t width, int32_t penStyle,
                int32_t showValue, int32_t kind);
    // The segment `shape` spans the view along the line through both points;
    // -1 for equal points.
    int ExtendBeeline(int32_t subwin, int32_t shape, double x1, double y1, double x2, double y2);
    // Spreads the fan whose guide is `first` from (x1, y1) through (x2, y2).
    void UpdateGannFan(int32_t subwin, int32_t first, double x2, double y2, double x1, double y1);
    // The levels of retracement `record` from the points a and b; `mode`
    // says which guide points follow (1 second = a, 3 values only, 4 first
    // = b and second = a).
    void Fibonacci(int32_t subwin, int32_t record, double xa, double ya, double xb, double yb, int32_t mode);
    // Time zones from `bar` to the last bar, with their record or without
    // (as part of a combination shape); the count of zones, or -1.
    int AddFibTime(int32_t subwin, int32_t bar, int32_t color, bool withRecord = true);
    // A combination shape of `kind` (41..44) pressed at (bar, value): its
    // record, then its fan and retracement; the record's index, or -1 with
    // nothing drawn when the list is full or a part is refused.
    int AddCombinationShape(int32_t subwin, double bar, double value, int32_t color, int32_t kind);
    // The newest combination shape of the sub-window follows the pointer at
    // (bar, value) from the press.
    void UpdateCombinationShape(int32_t subwin, double bar, double value, double pressBar, double pressValue);
    // The shape count of the newest combination shape, its zones included.
    void SetCombinationShapeCount(int32_t subwin, int32_t n);
    // The combination shape holding that line or shape (the last when
    // several do), or -1.
    int32_t FindCombinationShape(int32_t subwin, bool byLine, int32_t index) const;
    // Removes the selected drawn object (the last-price line is hidden).
    int EraseSelected();
    // Removes every drawn shape, line and text of every sub-window.
    void EraseAll();
    const std::vector<TVQChartLine>& Lines(int32_t subwin) const;
    const std::vector<TVQChartGannFan>& GannFans(int32_t subwin) const;
    const std::vector<TVQChartGannFan>& Beelines(int32_t subwin) const;
    const std::vector<TVQChartFibonacci>& Fibonaccis(int32_t subwin) const;
    const std::vector<TVQChartFibTime>& FibTimes(int32_t subwin) const;
    const std::vector<TVQChartCombinationShape>& Combinations(int32_t subwin) const;
    // The selected segment, shape, Gann fan, retracement, horizontal or
    // infinite line: -1 when none of them is selected.
    int GetSelectedObjectStyle(TObjectStyle& out) const;
    // Gives the selected object of `kind` the style and, where it has them,
    // the points; a horizontal line's colour becomes that of the next ones.
    void SetSelectedObjectStyle(int32_t kind, const TObjectStyle& style);
    // The measure tool's text lines; empty while not measuring.
    std::string MeasureText() const;

    // Settings below `section` of the settings file. A load keeps the chart
    // records until the next base chart and the drawn lines and shapes until
    // ApplyLoadedObjects.
    void SaveChartSettings(TRegIniFile& ini, const std::string& section) const;
    void LoadChartSettings(const TRegIniFile& ini, const std::string& section);
    void ApplyLoadedObjects();

    // Value axis, styles and settings.
    void SetAxisLabelWidth(int32_t n);
    void SetScalePosition(int32_t n);
    int32_t GetScalePosition() const { return Graph.axisFlags; }
    int SetChartStyle(int32_t subwin, int32_t chart, int32_t style);
    // -1 when the chart has no record; the outputs are left as they were.
    int GetChartSettings(int32_t subwin, int32_t chart, TChartSettings& out) const;
    int32_t CountIndicatorCharts(int32_t type, int32_t subwin) const;
    // The lines of the selected indicator chart's kind in its sub-window; 0
    // while no indicator chart is selected.
    int32_t CountSelectedIndicator() const;
    bool IsChartOfIndicator(int32_t type, int32_t subwin, int32_t chart) const;

    // Layout and look.
    void SetXGrid(int32_t weight, int32_t color, int32_t pattern);
    void SetYGrid(int32_t weight, int32_t color, int32_t pattern);
    void SetGridStyle(const TGridStyle& style);
    void ApplyGridStyle() { SetGridStyle(Grid); }
    void SetBackgroundColor(int32_t color);
    int32_t GetBackgroundColor() const { return Graph.backColor; }
    void RememberSubwinHeights();
    int32_t RestoreSubwinHeights();
    void RemoveAllSubwins();
    // Removes sub-window n (not the price sub-window) with its charts.
    int RemoveSubwin(int32_t subwin);
    // The default layout (price chart, five averages, volume, MACD), or the
    // price chart with volume only.
    int ResetCharts(bool withIndicators);
    // The price chart's style, colours, width and pen style, kept as its
    // own outside the time-sharing and tick charts; nothing without it.
    void SetBaseChartStyle(int32_t style, int32_t up, int32_t down, int32_t third, int32_t width,
                           int32_t penStyle);
    // Draws the price chart again in its kept style and colours (one colour
    // in the time-sharing and tick charts), with the view no wider than
    // the bars and the right margin.
    void ApplyBaseChartStyle();
    // 1 filled, -1 hollow, 0 toggles.
    int SetHollowBar(int32_t mode);
    int32_t GetHollowBar() const { return Graph.candleMode; }
    int32_t SumVolume(int32_t first, int32_t end) const;
    // Copies open, high, low and close (the first `series` of them, at most
    // four) into consecutive blocks of kBarArrayBlock values each, for user
    // plug-ins; `count` takes the bar count. `destination` holds
    // series x kBarArrayBlock values.
    void CopyBarArrays(int32_t series, double* destination, int32_t& count) const;
    // The bars become a copy of the given set (as much as fits), then the
    // price chart and every indicator are made again over them.
    void SetBars(const fmBars& bars);
    // Writes every bar into the file in bar export format 1 (text) or 2
    // (CSV); 0, or a negative status with `error` set.
    int ExportBars(const std::string& path, int32_t format, std::string& error) const;

    fmGraph Graph{};
    fmBars Bars{};

    int32_t Interval = 60;
    // Position in the price sub-window of the trade-signal chart added
    // last; -1 when none.
    int32_t TradeSignalChart = -1;
    bool TimeSharing = false;
    bool TickChart = false;
    bool BaseChartAdded = false;
    bool DefaultIndicatorsPending = true;
    int32_t MAPriceType = 3;
    int32_t Decimals = 0;
    int32_t PriceStep = 1;
    int32_t PendingBarSpacing = 0;
    std::array<int32_t, kZoomSlots> ChartPeriodWidth{};
    std::array<int32_t, kMaxSubwins> SubwinHeight{};
    int32_t MainChartStyle = fmStyleCandle;
    int32_t MainChartStyle2 = fmStyleCandle;
    int32_t Background = 0;
    TGridStyle Grid;
    int32_t SelectedSubwin = -1;
    int32_t SelectedIndex = -1;
    int32_t SelectedKind = -1;
    int32_t UpColor = 255;
    int32_t DownColor = 65280;
    int32_t ThirdColor = 0xFFFFFF;
    // The price chart's own colours, kept through the time-sharing and tick
    // charts that draw it in one colour; a negative value is unset.
    int32_t SavedUpColor = 255;
    int32_t SavedDownColor = 65280;
    int32_t SavedThirdColor = 0xFFFFFF;
    bool ShowTickLabel = false;
    bool ShowTickLine = false;
    int32_t TickLineColor = 0x0080FF;
    int32_t TickLineType = 1;
    int32_t TickLineWidth = 1;
    int32_t LastTradeQty = 0;
    int32_t ChartIndTextSizeType = 1;
    int32_t HorizontalLineColor = kDrawColor;
    int32_t DrawMode = 0;
    int32_t DrawSubwin = -1;
    bool Measuring = false;
    int32_t MeasureStartBar = 0, MeasureEndBar = 0;
    double MeasureStartValue = 0, MeasureEndValue = 0;
    // Asks the user for the text of a remark; false when cancelled.
    std::function<bool(std::string& text)> OnAskRemark;
    int32_t OrderLineMode = kOrderLineIdle;
    int32_t SelectedOrderLine = -1;
    // Set when a line's order traded.
    bool OrderLinesChanged = false;
    // Chart trading, answered by the controller: a line's send box; its
    // delete box or its erasure (the count of orders deleted: below 1 the
    // line goes at once); a dropped order detail (the count of orders
    // changed); the inactive order of a line waiting for its activation; a
    // refused drag or drop (the detail goes back to its order); the count
    // box's question (false when cancelled); a new line placed.
    std::function<void(char side, double price, int32_t qty, int32_t lineNo)> OnAddChartOrder;
    std::function<int32_t(int32_t orderNo, int32_t lineNo)> OnDeleteChartOrder;
    std::function<int32_t(int32_t orderNo, int32_t detailNo, double price)> OnChangeOrderPrice;
    std::function<void(int32_t orderNo, int32_t lineNo)> OnActivateChartOrder;
    std::function<void(int32_t orderNo)> OnOrderLineNotify;
    std::function<bool(std::string& text)> OnAskOrderVolume;
    std::function<void()> OnOrderLinePlaced;
    // The window's notification after a live update: (added, last bar).
    std::function<void(int32_t added, int32_t bar)> OnGraphNotify;

  private:
    struct Slot {
        std::vector<TVQChartData> charts;
        std::vector<TVQChartIndText> texts;
        std::vector<TVQChartLine> lines;
        std::vector<TVQChartGannFan> gannFans;
        std::vector<TVQChartGannFan> beelines;
        std::vector<TVQChartFibonacci> fibonaccis;
        std::vector<TVQChartFibTime> fibTimes;
        std::vector<TVQChartCombinationShape> combinations;
    };

    // Drawing: tool start, drag and finish; selection of drawn objects and
    // their moves; the removal of items with the renumbering of every record
    // that points past them.
    int StartTool(int32_t subwin, double barPos, double value);
    void DragTool(double barPos, double value);
    void FinishTool(double barPos, double value);
    int SelectDrawn(const fmXYInfo& info);
    bool MoveSelected(double barPos, double value);
    void ClearDrawnSelection();
    void RemoveShapes(int32_t subwin, int32_t first, int32_t count);
    void RemoveLines(int32_t subwin, int32_t first, int32_t count);
    int32_t AddGannFan(int32_t subwin, double bar, double value);
    int32_t AddFibonacci(int32_t subwin, double bar, double value);
    // The items of a fan or a retracement without their record; the guide's
    // index, or -1 with nothing left of them.
    int32_t AddGannFanShapes(int32_t subwin, double bar, double value, int32_t color);
    int32_t AddFibonacciItems(int32_t subwin, double bar, double value, int32_t color);
    // Places the guide and the nine level lines from `firstLine` of a
    // retracement and writes the levels into `levels`.
    void SpreadFibonacci(int32_t subwin, int32_t guide, int32_t firstLine, double xa, double ya, double xb,
                         double yb, int32_t mode, double* levels);
    void FinishCombination(double bar);
    void SelectCombination(int32_t subwin, int32_t record);
    void SetGuideStyle(int32_t subwin, int32_t shape, int32_t penStyle);
    void BeelineOnPaint();
    void ShowFibonacciText(qm::DrawSurface& dc);
    void ShowCombinationText(qm::DrawSurface& dc);
    void ShowLevelTexts(qm::DrawSurface& dc, int32_t subwin, const double* levels, int32_t color);
    void ShowMeasureText(qm::DrawSurface& dc);
    void RebuildLoadedCharts();

    // Chart trading under the pointer: the buttons, placing a new line and
    // the boxes of a line (0 when the press was theirs, else -1); a new line
    // following the pointer; a taken order detail dragged and dropped.
    int PressOrderMarks(const fmXYInfo& info);
    void FollowNewOrderLine(const fmXYInfo& info);
    void DragOrderDetail(const fmXYInfo& info);
    bool DropOrderDetail();
    int SelectOrderMark(const fmXYInfo& info);
    int32_t NextOrderMarkNo() const;

    Slot* SlotOf(int32_t subwin);
    const TVQChartData* FindChartData(int32_t subwin, int32_t chart) const;
    void DragSeparator(int32_t y);
    int AddLibraryChart(int32_t subwin, const fmArray* series, const fmBars* bars, int32_t style,
                        int32_t scaleFlags, int32_t autoMin, int32_t color, int32_t width, int32_t penStyle);
    int ComputeIndicator(const TIndicatorSpec& spec, fmArray& out);
    const fmBars& BarsShownWith(int32_t id) const;
    void AddCaption(int32_t subwin, const TIndicatorSpec& spec, int32_t arrayNum, int32_t chartNo);
    void RefreshCaptions();
    void RemoveChartAt(int32_t subwin, int32_t position);
    void RemoveSubwinAt(int32_t subwin);
    void AddDefaultIndicators();
    void ViewFollowsNewBar();
    void ShrinkBars(int32_t keep);
    int32_t AppendBar(double date, double open, double high, double low, double close, double volume);
    void SetSeriesSizes(int32_t n);
    void PaintHeader(qm::DrawSurface& dc, int32_t bar);

    std::array<Slot, kMaxSubwins> slots_;
    std::vector<int32_t> subwinSlots_; // slot of each sub-window, in screen order
    std::vector<int32_t> freeSlots_;   // in the order they became free
    std::vector<int32_t> arrayPool_;   // free work arrays, taken from the end
    std::array<fmArray, kWorkArrayCount> workArrays_{};
    // The second and third outputs of indicators of several lines, their
    // difference, and the trade-signal values.
    std::array<fmArray, 4> scratch_{};
    static constexpr size_t kSignalScratch = 3;
    fmArray priceField_{};
    bool crossHair_ = false;
    bool moving_ = false;
    bool resizing_ = false;
    bool skipNextPress_ = false;
    double pressBar_ = 0, pressValue_ = 0;
    double dragBar_ = 0; // the bar of the tool's last drag: where it is released
    int32_t pressX_ = 0, pressY_ = 0;
    double dragDX1_ = 0, dragDX2_ = 0, dragDY1_ = 0, dragDY2_ = 0;
    // Read from the settings, waiting for the next base chart and bars.
    std::array<std::vector<TVQChartData>, kMaxSubwins> loadedCharts_;
    std::array<std::vector<TPendingObject>, kMaxSubwins> pendingLines_;
    std::array<std::vector<TPendingObject>, kMaxSubwins> pendingShapes_;
    bool chartsPending_ = false;
    int32_t hitSubwin_ = -1;
    bool orderDetailMoved_ = false;
    double crossValue_ = 0;
    int32_t crossBar_ = -1;
    int32_t hoverBar_ = -1;
    int32_t crossX_ = 0;
    int32_t crossY_ = 0;
};

// The local time as a library date, through its slash text as the chart
// answers and live bars are dated.
double ChartTimeToDate(time_t time);
// The library date back as a local time (whole seconds).
time_t ChartDateToTime(double date);
// Seconds minus seconds modulo the interval when the interval is not a
// whole number of minutes, else 0.
int64_t AlignTimeToPeriod(int64_t seconds, int32_t interval);
// The local time as "%04d/%02d/%02d/%02d/%02d/00".
std::string FormatChartMinute(time_t time);
// Copies series 0 open .. 4 volume of the bars into the target (allocated
// with the source's capacity when it has none); other fields leave it.
void CopyBarsField(int32_t field, fmArray* target, const fmBars* bars);
// Real parameters printed with at most `n - 1` digits after the point.
std::string FormatParamValue(double value, int n);
