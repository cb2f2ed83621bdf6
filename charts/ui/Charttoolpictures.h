// Pictures for the chart windows' tool buttons that the design shows as
// images with a hint: drawn here in the button's text colour, so that no
// word stands on them in any language; the hint stays the button's tooltip.
#pragma once

class QIcon;
class QColor;
class QToolButton;

enum class TChartToolPicture {
    QuotePanel,        // "Show Price": the quote panel beside the chart
    QuoteWithPosition, // "Show Pos/Price": the quote panel over a position row
    BlackWhite,        // "Black/White Style": a disc half dark, half light
    Print,
    SavePicture,
    SaveData,  // the chart's records: a table going down into a tray
    Select,    // an arrow pointer
    Fibonacci, // retracement levels over a rising line
    Crosshair,
    Segment, // a line between two points
    Rectangle,
    Ellipse,
    HorizontalLine,
    TrendLine, // a line through two points, running on
    GannFan,
    TimeZones, // vertical lines ever further apart
    Ruler,
    Combination, // shapes keyed together
    Eraser,
    EraseAll, // the eraser over struck-out shapes
    CandleSearch,
    Period, // a clock
    Style,  // bars
    Indicator,
    ZoomIn,
    ZoomOut
};

// The picture at 16 by 16, drawn in `ink`, sharp on screens of up to twice
// the usual density.
QIcon ChartToolIcon(TChartToolPicture picture, const QColor& ink);

// Shows `picture` on `button` in place of any text.
void ShowChartToolPicture(QToolButton& button, TChartToolPicture picture);
