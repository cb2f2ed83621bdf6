// The graph of the technical-analysis library: one plain record describing a
// whole chart picture (stacked sub-windows, each with charts, drawn lines,
// shapes, text notes, candle marks, order lines, trade marks and order
// details), the functions that fill it, paint it on a drawing surface and
// hit-test it. Callers copy whole records, so every record is a plain
// fixed-layout struct. Functions return the library status codes (0, -1
// invalid parameter, -3 out of memory) unless said otherwise; an index of -1
// means append in the adds and the last item in the removes and copies.
#pragma once

#include "ta/Drawsurface.h"
#include "ta/Fmarray.h"
#include "ta/Fmdate.h"

#include <cstdint>

struct fmRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
// fmRect is embedded in the graph, sub-window and order records, so a change in its size would
// shift the fields behind it there.
static_assert(sizeof(fmRect) == 16);

struct fmFont {
    // May fill all 32 bytes without a terminator; fmGraphCreateFont reads it with a length limit
    // and drops trailing spaces.
    char name[32];
    // Digits beyond hundredths of a point are cut off by fmGraphCreateFont.
    float size; // points
    uint8_t bold;
    uint8_t italic;
    uint8_t strikeOut;
    uint8_t underline;
    int32_t color;
};
// 32 bytes of name, 4 of size, 4 style bytes and 4 of colour, with no padding.
static_assert(sizeof(fmFont) == 44);

// A growable array in plain form, without constructor or destructor. Items 0 to count - 1 are
// valid; slots from there up to the capacity may hold old contents. All zero is the valid empty
// list. Copying the struct copies the pointer, so both copies then refer to the same items.
template <typename T> struct fmItemList {
    T* items;
    int32_t capacity;
    int32_t count;
};
// An 8-byte pointer and two 4-byte counters, so the layout holds for 64-bit builds.
static_assert(sizeof(fmItemList<int>) == 16);

// Chart styles.
enum : int32_t {
    // fmGraphChartAdd tests styles 1 to 4 as one range for those that need dated bars, so keep
    // them together when adding styles.
    fmStyleHLC = 1,
    fmStyleOHLC = 2,
    fmStyleCandle = 3,
    // Needs values of its own besides the dated bars.
    fmStyleSignal = 4,
    fmStyleLine = 5,
    fmStyleDots = 6,
    fmStyleHistogram = 7,
    fmStyleArea = 8,
};

// Scale flags.
enum : int32_t {
    // Powers of two, so flags can be combined: fmScaleLog | fmScaleDown is 3.
    fmScaleLog = 1,
    fmScaleDown = 2,
    fmScaleZeroSym = 4,
    fmScaleRefSym = 8,
};

// Object kinds of the hit test and the selection.
enum : int32_t {
    fmObjNone = 0,
    fmObjChart = 1,
    fmObjLine = 2,
    fmObjShape = 3,
    fmObjPlot = 4,
    fmObjSeparator = 5,
    fmObjTitle = 6,
    fmObjLeftAxis = 7,
    fmObjRightAxis = 8,
    fmObjDateAxis = 9,
    fmObjFooter = 10,
    fmObjText = 11,
    fmObjBuyButton = 12,
    fmObjSellButton = 13,
    fmObjTriggerBox = 14,
    fmObjDeleteBox = 15,
    fmObjCountBox = 16,
    fmObjOrderLine = 17,
    fmObjOrderDetail = 18,
};

// One data series with its scale and look. Decimals, price step and reference price are not
// arguments of fmGraphChartAdd and are zero after it.
struct fmChart {
    int32_t style;
    int32_t scaleFlags;
    int32_t autoMin; // 0 fixed, 1 visible bars, 2 all bars
    int32_t autoMax;
    // Stands before minValue, whereas fmGraphChartAdd takes the minimum first, so filling this
    // struct by position needs care.
    double maxValue;
    double minValue;
    // Index, within the same sub-window, of the chart whose scale applies. When that chart is
    // removed, the first chart that named it inherits its limits and then names itself.
    int32_t scaleChart;
    int32_t color1;
    int32_t color2;
    int32_t color3;
    int32_t width;
    int32_t penStyle; // styles 7 and 8: a 16-bit fill pattern
    int32_t selected;
    // An add takes the closes of the bar set if the caller has no values, and limits size to max
    // and firstValid to size.
    fmArray series;
    fmBars bars;
    int32_t decimals;
    // With 2 decimals, a step of 5 means 0.05. fmRoundToStep takes the same pair of numbers.
    int32_t priceStep; // in units of 10^-decimals; 0 = none
    double refPrice;
};

// `chart` ties the line to a chart by index. The line passes to another chart with the same scale,
// or disappears, when that chart is removed.
struct fmLine {
    int32_t chart;
    double value;
    int32_t color;
    int32_t width;
    int32_t penStyle;
    int32_t selected;
    int32_t showValue;
};

struct fmShape {
    int32_t chart;
    int32_t kind; // 1 segment, 2 rectangle, 3 ellipse
    // After an add x1 is not greater than x2, while y1 and y2 can be in either order.
    // fmGraphSetShape stores the points as given.
    double x1;
    double y1;
    double x2;
    double y2;
    int32_t color;
    int32_t width;
    int32_t penStyle;
    int32_t selected;
    int32_t extra1;
    int32_t extra2;
};

// Bar and value are whole numbers although the add takes doubles; fractions are lost. The text
// holds 255 characters and the terminator.
struct fmText {
    int32_t chart;
    int32_t bar;
    int32_t value;
    char text[256];
    int32_t selected;
};

struct fmMark {
    int32_t chart;
    int32_t bar;
    int32_t value;
};

// The trades of one bar gathered in one mark: appending a second trade on the same bar adds to the
// counts instead of adding an item.
struct fmTradeMark {
    int32_t chart;
    int32_t bar;
    int32_t value;
    int32_t buyCount;
    int32_t sellCount;
};

struct fmOrderLine {
    int32_t chart;
    double price;
    int32_t color;
    int32_t width;
    int32_t penStyle;
    int32_t selected;
    int32_t kind; // 0 new, 1 working, 4 traded
    int32_t state;
    // Given by the caller in the add, while `qty` next to it is not an argument there.
    int32_t boxCount;
    int32_t qty;
    int32_t chartOrderNo;
    char side;
    // The four rectangles correspond to the output arguments of fmGraphPaintOrderLine. An add
    // leaves them as the slot had them.
    fmRect rcCountBox;
    fmRect rcTriggerBox;
    fmRect rcDeleteBox;
    fmRect rcLabel;
    int32_t orderKey;
};

struct fmOrderDetail {
    int32_t chart;
    double price;
    int32_t color;
    int32_t width;
    int32_t penStyle;
    int32_t selected;
    // Zero for a newly added detail. On an update the caller's code is stored, and 5 keeps the
    // price unchanged.
    int32_t updateCode;
    int32_t state;
    int32_t count;
    int32_t seqNo;
    char side;
    fmRect rcLabel;
    // Identifies the order: an add with the key of the detail present updates it, another key
    // replaces it.
    int32_t orderKey;
    int32_t kind; // 0 limit or bracket, 1 stop, 4 OCO
    uint8_t flag;
    double stopPrice;
    double upperTrigger;
    double upperPrice;
    double lowerTrigger;
    double lowerPrice;
    int32_t noSelect;
};

// One horizontal part of the picture with its items. The eight lists own their arrays as long as
// the record sits in a graph; a copy made with fmGraphGetSubwin only borrows them.
struct fmSubwin {
    fmRect rcSub;
    // The first sub-window gets 100 and each new one the weight of the one before, so untouched
    // sub-windows all have the same weight.
    int32_t heightWeight;
    int32_t backColor;
    char title[256];
    int32_t showTitle;
    // Index into `charts`, 0 at first. It follows the chart when earlier ones are removed, and
    // goes to the heir or to 0 when the chart itself is removed.
    int32_t rightAxisChart;
    int32_t rightGridColor;
    int32_t rightGridWidth;
    int32_t rightGridStyle;
    int32_t leftAxisChart;
    int32_t leftGridColor;
    int32_t leftGridWidth;
    int32_t leftGridStyle;
    fmItemList<fmChart> charts;
    fmItemList<fmLine> lines;
    fmItemList<fmShape> shapes;
    fmItemList<fmText> texts;
    fmItemList<fmMark> marks;
    fmItemList<fmOrderLine> orderLines;
    fmItemList<fmTradeMark> tradeMarks;
    fmItemList<fmOrderDetail> orderDetails;
};

// The whole picture as one record. It must be zeroed or passed to fmGraphInit before its first
// use, because the functions read `initialised` to tell a fresh record from a filled one.
struct fmGraph {
    int32_t initialised;
    int32_t barSpacing;
    // While firstBar equals lastBar, the next chart added sets lastBar to the end of its data;
    // after that, adds leave the range alone.
    int32_t firstBar;
    int32_t lastBar;
    fmRect rcGraph;
    fmRect rcLeftAxis;
    fmRect rcRightAxis;
    fmRect rcDateAxis;
    fmRect rcFooter;
    fmRect rcPlot;
    fmRect rcBuyButton;
    fmRect rcSellButton;
    int32_t backColor;
    int32_t frameColor;
    int32_t look3D;
    int32_t border;
    int32_t separatorHeight;
    int32_t axisFlags; // bit 1 left axis, bit 2 right axis
    fmFont valueFont;
    int32_t valueDigits;
    int32_t dateLabels;
    int32_t vGridWidth;
    int32_t vGridStyle;
    int32_t vGridColor;
    fmFont dateFont;
    char footerText[256];
    int32_t footerBackColor;
    fmFont footerFont;
    int32_t footer;
    int32_t titleHeight;
    int32_t titleBackColor;
    fmFont titleFont;
    // The array can move when a sub-window is added, even by an item add that creates one, so
    // pointers into it should not be kept across adds.
    fmSubwin* subwins;
    // Allocated entries, grown in steps of 4; only the first subwinCount of them are in use.
    int32_t subwinCapacity;
    int32_t subwinCount;
    int32_t candleMode;
    int32_t tradeButtons;
    int32_t dayDividers;
    // No function declared here takes the button, box and order texts as arguments; they are
    // written into the record directly, after fmGraphInit, which clears them.
    char buyText[50];
    char sellText[50];
    int32_t buttonQty;
    char triggerText[10];
    char deleteText[10];
    char tradedText[10];
    int32_t tradeMarks;
    char orderWords[8][50];
};

// The result record of fmGraphGetXYinfo, with `kind` as one of the fmObj values above.
struct fmXYInfo {
    int32_t subwin;
    int32_t index;
    int32_t kind;
    int32_t x;
    double barPos;
    double leftValue;
    double rightValue;
};

// The fixed system colours of the graph (not the desktop's, so pictures are
// the same on every machine).
enum : int32_t {
    // In each of these colours the red, green and blue bytes are equal, so the byte order of a
    // colour does not matter for them.
    fmSysWindow = 0xFFFFFF,
    fmSysBtnText = 0x000000,
    fmSysWindowText = 0x000000,
    fmSysGrayText = 0x808080,
    fmSysBtnFace = 0xC0C0C0,
    fmSysInactiveCaption = 0x808080,
    fmSysInactiveCaptionText = 0xC0C0C0,
    fmSysBtnShadow = 0x808080,
    fmSysBtnHighlight = 0xFFFFFF,
    fmSysDkShadow = 0x404040,
    fmSysLight = 0xE0E0E0,
};

// Graph and sub-windows.
void fmGraphInit(fmGraph* graph);
// Resets the settings too: a freed graph can be used again, but the next add starts it with the
// defaults.
void fmGraphFree(fmGraph* graph);
// Also serves to make sure that a sub-window exists, since an existing one is left alone and
// reported as success.
int32_t fmGraphSubwinAdd(fmGraph* graph, int32_t index);
// The later sub-windows move down by one, so numbers kept by the caller have to be adjusted.
int32_t fmGraphSubwinRemove(fmGraph* graph, int32_t index);
int32_t fmGraphSubwinOrder(fmGraph* graph, int32_t from, int32_t to);

// Objects.
int32_t fmGraphChartAdd(fmGraph* graph, int32_t subwin, int32_t index, int32_t scaleFlags, int32_t autoMin,
                        int32_t autoMax, double minValue, double maxValue, int32_t scaleChart,
                        const fmArray* series, const fmBars* bars, int32_t style, int32_t color1,
                        int32_t color2, int32_t color3, int32_t width, int32_t penStyle, int32_t selected);
// Charts behind the removed one get an index lower by one. Lines and shapes on it may be removed
// too, so their remembered indexes can change as well.
int32_t fmGraphChartRemove(fmGraph* graph, int32_t subwin, int32_t index);
// Call it after fmGraphChartAdd, which resets both values. It fails if the sub-window or the chart
// does not exist.
int32_t fmGraphChartSetPrecision(fmGraph* graph, int32_t subwin, int32_t index, int32_t decimals,
                                 int32_t priceStep);
int32_t fmGraphChartSetRefPrice(fmGraph* graph, int32_t subwin, int32_t index, double refPrice);
int32_t fmGraphLineAdd(fmGraph* graph, int32_t subwin, int32_t index, int32_t chart, double value,
                       int32_t color, int32_t width, int32_t penStyle, int32_t selected, int32_t showValue);
int32_t fmGraphLineRemove(fmGraph* graph, int32_t subwin, int32_t index);
int32_t fmGraphShapeAdd(fmGraph* graph, int32_t subwin, int32_t index, int32_t chart, int32_t kind, double x1,
                        double y1, double x2, double y2, int32_t color, int32_t width, int32_t penStyle,
                        int32_t selected, int32_t extra1, int32_t extra2);
int32_t fmGraphShapeRemove(fmGraph* graph, int32_t subwin, int32_t index);
// `ignored` has no effect on the result here or in the two mark adds below.
int32_t fmGraphTextAdd(fmGraph* graph, int32_t subwin, int32_t index, int32_t chart, int32_t ignored,
                       double bar, double value, const char* text, int32_t selected);
int32_t fmGraphTextRemove(fmGraph* graph, int32_t subwin, int32_t index);
int32_t fmGraphMarkAdd(fmGraph* graph, int32_t subwin, int32_t index, int32_t chart, int32_t ignored,
                       double bar, double value);
int32_t fmGraphMarkRemove(fmGraph* graph, int32_t subwin, int32_t index);
// Side 1 counts as a buy and side 2 as a sell; another side creates or moves the mark without
// counting anything.
int32_t fmGraphTradeMarkAdd(fmGraph* graph, int32_t subwin, int32_t index, int32_t chart, int32_t ignored,
                            double bar, double value, int32_t side, int32_t count);
int32_t fmGraphTradeMarkRemove(fmGraph* graph, int32_t subwin, int32_t index);
int32_t fmGraphOrderLineAdd(fmGraph* graph, int32_t subwin, int32_t index, int32_t chart, double price,
                            int32_t color, int32_t width, int32_t penStyle, int32_t selected,
                            int32_t boxCount, char side, int32_t chartOrderNo, int32_t orderKey);
int32_t fmGraphOrderLineRemove(fmGraph* graph, int32_t subwin, int32_t index);
// Pass -1 as the index to update a detail already shown; with another order key the new detail
// replaces it.
int32_t fmGraphOrderAdd(fmGraph* graph, int32_t subwin, int32_t index, int32_t chart, double price,
                        int32_t color, int32_t width, int32_t penStyle, int32_t selected, int32_t count,
                        char side, int32_t seqNo, int32_t orderKey, int32_t kind, uint8_t flag,
                        double stopPrice, double upperTrigger, double upperPrice, double lowerTrigger,
                        double lowerPrice, int32_t updateCode, int32_t noSelect);
int32_t fmGraphOrderRemove(fmGraph* graph, int32_t subwin, int32_t index);

// Whole-record copies: a failed get zero-fills the buffer; a failed set
// changes nothing. Index -1 (exactly) means the last item.
int32_t fmGraphGetSubwin(const fmGraph* graph, fmSubwin* buffer, int32_t subwin);
// Meant for reading a record, changing plain fields and writing it back, without adds or removes
// on that sub-window in between, since the list pointers and counts are written back too.
int32_t fmGraphSetSubwin(fmGraph* graph, const fmSubwin* buffer, int32_t subwin);
int32_t fmGraphGetChart(const fmGraph* graph, fmChart* buffer, int32_t subwin, int32_t index);
int32_t fmGraphSetChart(fmGraph* graph, const fmChart* buffer, int32_t subwin, int32_t index);
int32_t fmGraphGetLine(const fmGraph* graph, fmLine* buffer, int32_t subwin, int32_t index);
int32_t fmGraphSetLine(fmGraph* graph, const fmLine* buffer, int32_t subwin, int32_t index);
int32_t fmGraphGetShape(const fmGraph* graph, fmShape* buffer, int32_t subwin, int32_t index);
int32_t fmGraphSetShape(fmGraph* graph, const fmShape* buffer, int32_t subwin, int32_t index);
// This group takes a sub-window record instead of a graph and a number, so it also works on a copy
// from fmGraphGetSubwin. The sets then reach the graph's items through the shared arrays.
int32_t fmGraphSubwinGetChart(const fmSubwin* subwin, fmChart* buffer, int32_t index);
int32_t fmGraphSubwinSetChart(fmSubwin* subwin, const fmChart* buffer, int32_t index);
int32_t fmGraphSubwinGetLine(const fmSubwin* subwin, fmLine* buffer, int32_t index);
int32_t fmGraphSubwinSetLine(fmSubwin* subwin, const fmLine* buffer, int32_t index);
int32_t fmGraphSubwinGetShape(const fmSubwin* subwin, fmShape* buffer, int32_t index);
int32_t fmGraphSubwinSetShape(fmSubwin* subwin, const fmShape* buffer, int32_t index);

// Utilities.
double fmPow10(int32_t n);
// The price aligned to a multiple of the step (in units of 10^-decimals).
// Units are formed by rounding, so a price on the step grid stays unchanged.
double fmRoundToStep(double value, int32_t decimals, int32_t step);
int32_t fmStrCountChar(const char* text, char c);
int32_t fmStrCountChars(const char* text, const char* set);
// The trims work in place, remove spaces only (no tabs or line ends) and return the pointer they
// were given, null included.
char* fmStrTrimLeft(char* text);
char* fmStrTrimRight(char* text);
char* fmStrTrim(char* text);
// The target has no length argument: it needs room for the part before `stop`, or for the whole
// source, plus the terminator. Returns the number of characters copied.
int32_t fmStrCopyUntil(char* target, const char* source, char stop);
// Counts from 1: in "a,b,c" the second ',' is at index 3. Returns -1 for n below 1 and for null or
// empty text.
int32_t fmStrFindNth(const char* text, char c, int32_t n);
// The target needs length + 1 bytes. Leading spaces are kept; a negative length counts as 0.
char* fmStrCopyTrim(char* target, const char* source, int32_t length);
// `length` is the full size of the target including the terminator; a longer result is cut. A
// length of 0 or less leaves the target untouched.
char* fmStrJoinPath(const char* folder, const char* name, char* target, int32_t length);
// The surface font of a font block at the surface's vertical resolution.
qm::SurfFont fmGraphCreateFont(const fmFont* font, int32_t dpiY);

// Painting (Fmgraphpaint, Fmgraphstyle, Fmgraphmark).
void fmGraphPaint(fmGraph* graph, qm::DrawSurface* dc);
// Device y of a value in a band (lines, shapes, axes, markers); 0 for a
// scale without range.
int32_t fmGraphValueToY(double value, int32_t top, int32_t bottom, int32_t scaleFlags, double min,
                        double max);
// Rounds a label step up to 1, 2, 2.5, 5 times a power of ten.
double fmGraphNiceStep(double step);
int32_t fmGraphBarDirection(const fmBars* bars, int32_t i);
int32_t fmGraphPaintChart(qm::DrawSurface* dc, int32_t candleMode, int32_t left, int32_t top, int32_t right,
                          int32_t bottom, int32_t scaleFlags, double min, double max, int32_t lastBar,
                          int32_t spacing, const fmArray* series, const fmBars* bars, int32_t style,
                          int32_t color1, int32_t color2, int32_t color3, int32_t width, int32_t penStyle,
                          int32_t selected);
int32_t fmGraphPaintLine(qm::DrawSurface* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                         int32_t scaleFlags, double min, double max, double value, int32_t color,
                         int32_t width, int32_t penStyle, int32_t selected, int32_t showValue,
                         int32_t decimals);
int32_t fmGraphPaintShape(qm::DrawSurface* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                          int32_t scaleFlags, double min, double max, int32_t lastBar, int32_t spacing,
                          int32_t kind, double x1, double y1, double x2, double y2, int32_t color,
                          int32_t width, int32_t penStyle, int32_t selected);
int32_t fmGraphPaintOrderLine(fmGraph* graph, qm::DrawSurface* dc, int32_t left, int32_t top, int32_t right,
                              int32_t bottom, int32_t scaleFlags, double min, double max, double price,
                              int32_t color, int32_t width, int32_t penStyle, int32_t selected,
                              int32_t boxCount, int32_t qty, char side, int32_t kind, int32_t decimals,
                              fmRect* rcTriggerBox, fmRect* rcDeleteBox, fmRect* rcCountBox, fmRect* rcLabel);
int32_t fmGraphPaintOrders(fmGraph* graph, qm::DrawSurface* dc, int32_t left, int32_t top, int32_t right,
                           int32_t bottom, int32_t scaleFlags, double min, double max, double price,
                           int32_t width, int32_t penStyle, int32_t selected, int32_t count, char side,
                           int32_t decimals, fmRect* rcLabel, int32_t orderKey, int32_t kind,
                           double stopPrice, double upperTrigger, double upperPrice, double lowerTrigger,
                           double lowerPrice);
int32_t fmGraphPaintOrderPrice(qm::DrawSurface* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                               int32_t scaleFlags, double min, double max, double price, int32_t penColor,
                               int32_t labelColor, int32_t width, int32_t penStyle, int32_t selected,
                               int32_t showLabel, int32_t decimals, int32_t count);
void fmGraphPaintTradeMark(qm::DrawSurface* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                           int32_t scaleFlags, double min, double max, int32_t lastBar, int32_t spacing,
                           int32_t bar, const fmTradeMark* mark, const fmBars* bars);
void fmGraphPaintText(qm::DrawSurface* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      int32_t scaleFlags, double min, double max, int32_t lastBar, int32_t spacing,
                      int32_t value, int32_t bar, const char* text, int32_t selected);
void fmGraphPaintMark(qm::DrawSurface* dc, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      int32_t scaleFlags, double min, double max, int32_t lastBar, int32_t spacing,
                      int32_t bar, double value);

// Hit testing and selection (Fmgraphhit), on the geometry of the last paint.
double fmGraphYToValue(const fmGraph* graph, int32_t subwin, int32_t chart, int32_t y);
int32_t fmGraphGetXYpos(const fmGraph* graph, int32_t subwin, int32_t chart, double bar, double value,
                        int32_t* xOut, int32_t* yOut);
void fmGraphGetXYinfo(const fmGraph* graph, qm::DrawSurface* dc, int32_t x, int32_t y, fmXYInfo* info);
int32_t fmGraphSelectObject(fmGraph* graph, int32_t subwin, int32_t index, int32_t kind, int32_t keepOthers);
