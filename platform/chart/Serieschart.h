// A series chart of our own on QPainter: axes placed on any side over a part
// of the plot, line, point, bar, stairs and candle series with markers and
// labels, horizontal lines on an axis, cursors that follow the mouse and
// snap to a series' points, a dragged point, a text in the lower left corner
// and an annotation in the upper left, a legend, and (when enabled) a
// rectangle zoom on x with its undo. The series are plain data that tests
// read back; the widget only draws them and reports the mouse.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm::chart {

enum class AxisSide { Left, Right, Top, Bottom };

struct Axis {
    AxisSide side = AxisSide::Left;
    // The part of the plot's height (vertical axes) or width (horizontal
    // ones) the axis spans, in percent from the top or the left.
    double startPercent = 0;
    double endPercent = 100;
    // Automatic ends follow the visible series on the axis; a fixed axis
    // keeps `minimum` and `maximum`.
    bool automaticMinimum = true;
    bool automaticMaximum = true;
    double minimum = 0;
    double maximum = 0;
    std::string title{};
    // Labels at given values in place of the value labels on whole steps;
    // `customLabels` with no labels shows none.
    bool customLabels = false;
    std::vector<std::pair<double, std::string>> labels{};
    // A hidden axis draws nothing; its series are hidden by their owner.
    bool visible = true;
    // Labels drawn on a filled box in `labelBoxColour`.
    bool labelBoxes = false;
    QColor labelBoxColour = Qt::yellow;
};

enum class SeriesKind {
    Line,    // a polyline through the points
    Stairs,  // a step to each point's value
    Points,  // a marker per point: the picture the chart is given, else a disc
    Bars,    // a bar per point from `base` to `y`
    Candles, // open, high, low and `y` as the close, per point
};

struct Point {
    double x = 0;
    double y = 0;
    double base = 0; // bars: where the bar starts
    double open = 0; // candles
    double high = 0;
    double low = 0;
    std::string label{};
    QColor colour{}; // invalid: the series' colour
    int32_t marker = 0;
};

struct Series {
    std::string title{};
    SeriesKind kind = SeriesKind::Line;
    int horizontalAxis = 0;
    int verticalAxis = 0;
    QColor colour = Qt::black;
    int lineWidth = 1;
    int markerSize = 21;      // points: the picture's width and height
    int barWidthPercent = 50; // bars and candle bodies: of the distance between two x units
    bool visible = true;
    // Candles: body colours of a rise (close at or above the open) and a
    // fall; bar style draws open and close ticks on the high-low line.
    QColor upColour = Qt::white;
    QColor downColour = Qt::red;
    bool candleBars = false;
    bool inLegend = true;
    std::vector<Point> points{};
};

// A horizontal line at a value of a vertical axis, drawn behind the series.
struct ValueLine {
    int axis = 0;
    double value = 0;
    QColor colour = Qt::black;
    int width = 1;
    bool visible = false;
};

// A cursor on a series: vertical cursors stand at an x value, horizontal
// ones at a y value. A cursor that follows the mouse snaps to the nearest
// point of its series and reports each move.
struct Cursor {
    int series = 0;
    bool vertical = true;
    bool followMouse = true;
    QColor colour = Qt::black;
    int width = 1;
    std::optional<double> position{};
    std::function<void(double position)> onChange{};
};

class SeriesChart : public QWidget {
    Q_OBJECT

  public:
    explicit SeriesChart(QWidget* parent = nullptr);

    int AddAxis(Axis axis);
    int AddSeries(Series series);
    int AddLine(ValueLine line);
    int AddCursor(Cursor cursor);
    // The axes' extents are scanned again after an axis or a series is taken
    // for a change here: make the changes through the returned reference
    // before the chart's ranges are next read or painted.
    Axis& AxisAt(int index)
    {
        extentsStale_ = true;
        return axes_.at(index);
    }
    const Axis& AxisAt(int index) const { return axes_.at(index); }
    Series& SeriesAt(int index)
    {
        extentsStale_ = true;
        return series_.at(index);
    }
    const Series& SeriesAt(int index) const { return series_.at(index); }
    ValueLine& LineAt(int index) { return lines_.at(index); }
    Cursor& CursorAt(int index) { return cursors_.at(index); }
    int SeriesCount() const { return static_cast<int>(series_.size()); }

    // Room around the plot, in pixels.
    void SetMargins(int left, int top, int right, int bottom);
    void SetCornerText(const std::string& text);
    const std::string& CornerText() const { return cornerText_; }
    // The text in the upper left corner of the plot, over the series.
    void SetAnnotation(const std::string& text);
    const std::string& Annotation() const { return annotation_; }
    struct TextLine {
        QRect rect;
        QString text;
    };
    // The annotation as drawn: on one line where the plot is wide enough,
    // else its "name=value" items on as many lines as they need.
    std::vector<TextLine> AnnotationLines() const;
    void SetLegendVisible(bool visible);
    bool LegendVisible() const { return legendVisible_; }
    // The legend's box (empty while hidden or with nothing to list).
    QRect LegendRect() const;
    void SetBackground(const QColor& colour);
    // Points of this series may be dragged up and down.
    void SetDraggableSeries(int series) { draggable_ = series; }

    // The range an axis shows now: fixed, or from its visible series.
    std::pair<double, double> Range(int axis) const;
    // The labels an axis draws: its given labels, else the multiples of a
    // round step (1, 2 or 5 times a power of ten) inside its range, written
    // with the step's decimals; none that would run into the axis's title
    // or stand under another axis's label box, and on a horizontal axis none
    // that would run into another label.
    std::vector<std::pair<double, std::string>> ValueLabels(int axis) const;
    // The boxes an axis's label at a value and its title take (the title's
    // empty when it has none).
    QRectF LabelRect(int axis, double value, const std::string& text) const;
    QRectF TitleRect(int axis) const;
    // The filled box under a label of an axis that draws its labels on boxes
    // (empty on other axes).
    QRectF LabelBoxRect(int axis, double value, const std::string& text) const;
    // Pixel of a value on an axis and back (the plot's coordinates).
    double PixelOf(int axis, double value) const;
    double ValueAt(int axis, double pixel) const;
    // The index of the point of the series whose x is nearest, or -1.
    int NearestPoint(int series, double x) const;
    // Moves a cursor to a value (snapped when it follows its series) and
    // reports the move; used by the mouse and by other charts' cursors.
    void MoveCursor(int cursor, double value);
    // The plot area inside the margins.
    QRect PlotRect() const;
    // The part of the plot an axis spans.
    QRect AxisRect(int axis) const;

    // Rectangle zoom: a left drag to the right and down zooms the horizontal
    // axes to the dragged x values (the vertical ones follow the points in
    // view), a drag to the left undoes it. Off by default.
    void SetZoomEnabled(bool enabled) { zoomEnabled_ = enabled; }
    void ZoomX(double from, double to);
    void UndoZoom();
    bool Zoomed() const { return zoom_.has_value(); }
    std::function<void()> OnZoom;
    std::function<void()> OnUndoZoom;

    // A point starts being dragged: its index; the drag ends with the mouse
    // release. A click without a move drags nothing.
    std::function<void(int index)> OnDragPoint;
    std::function<void()> OnMouseUp;
    std::function<void(QPoint at)> OnDoubleClick;
    // The picture of a point of a Points series; none: a disc in its colour.
    std::function<QPixmap(const Point& point)> OnGetImage;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    // An axis's mapping of values to pixels: its range and its span of the
    // plot (from the bottom up on a vertical axis, from the left across on a
    // horizontal one).
    struct AxisScale {
        bool vertical = false;
        double lo = 0;
        double span = 0;
        double near = 0;   // the pixel of the range's low end
        double far = 0;    // the pixel of its high end
        double length = 0; // far - near, bottom - top on a vertical axis
    };
    bool IsVertical(int axis) const;
    const std::vector<std::pair<double, double>>& Extents() const;
    std::pair<double, double> ComputeRange(int axis) const;
    AxisScale ComputeScale(int axis) const;
    AxisScale Scale(int axis) const;
    static double ToPixel(const AxisScale& scale, double value);
    void DrawCandles(QPainter& painter, const Series& series) const;
    // Paints the wicks and bodies as pixels set into one image where the
    // painter maps them one to one; false, having painted nothing, where it
    // does not.
    bool DrawCandleLayer(QPainter& painter, const Series& series, const std::vector<QRect>& wicks,
                         const std::vector<QRect>& upBodies, const std::vector<QRect>& downBodies) const;
    void DrawLegend(QPainter& painter) const;
    void DrawAxis(class QPainter& painter, int axis) const;
    std::vector<std::pair<double, std::string>> StepLabels(int axis) const;
    // The label boxes of the other axes, which an axis's labels and title
    // must not stand under.
    std::vector<QRectF> CoveringBoxes(int axis) const;
    // Where the text of a label and of the title starts (its baseline).
    QPointF LabelOrigin(int axis, double value, const QString& label) const;
    QPointF TitleOrigin(int axis) const;
    void DrawSeries(QPainter& painter, const Series& series) const;
    int PointAt(const QPoint& at) const;

    std::vector<Axis> axes_;
    std::vector<Series> series_;
    std::vector<ValueLine> lines_;
    std::vector<Cursor> cursors_;
    int marginLeft_ = 40;
    int marginTop_ = 40;
    int marginRight_ = 40;
    int marginBottom_ = 40;
    std::string cornerText_;
    std::string annotation_;
    bool legendVisible_ = false;
    bool zoomEnabled_ = false;
    std::optional<std::pair<double, double>> zoom_;
    std::optional<QPoint> zoomFrom_; // where a zoom drag started
    QPoint zoomTo_;
    // The lowest and highest value of the visible series on each axis (inside
    // the zoom on vertical axes; empty: lowest above highest), scanned once
    // after the series, the axes or the zoom change rather than at each paint.
    mutable std::vector<std::pair<double, double>> extents_;
    mutable bool extentsStale_ = true;
    // The axes' ranges and scales while a paint runs: every point maps
    // through them, so a paint reads the widget's size and the axes once.
    std::vector<std::pair<double, double>> paintRanges_;
    std::vector<AxisScale> paintScales_;
    int draggable_ = -1;
    int pressIndex_ = -1; // the point under the pressed button
    bool dragging_ = false;
};

} // namespace qm::chart
