/*
 * Draws a chart widget of axes, series, value lines and cursors, and turns mouse input into
 * zooming, point dragging and cursor moves. Values reach the screen in steps: the points' extents
 * give each axis its range, the range and the axis's part of the plot give a scale, and the scale
 * gives pixels; ValueAt goes the other way for the mouse. The extents are cached until
 * extentsStale_ is set, so code that changes points, axes or the zoom has to set it. During one
 * paint the ranges and scales are cached too, and outside painting they are worked out on request.
 * Labels, titles and legend are placed by functions that both the drawing and the overlap tests
 * call, so the two agree.
 */
#include "platform/chart/Serieschart.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace qm::chart {

namespace {

// In pixels. Ticks, labels and label boxes are all placed from it, so they move together when it
// changes.
constexpr int kTickLength = 4;
// Pixels this far outside the plot are clipped anyway; the bound keeps the
// rounding to int defined.
constexpr double kFarPixel = 1e7;

// About this many value labels go on an axis.
constexpr int kValueLabelCount = 5;

// The round step (1, 2 or 5 times a power of ten) nearest to a quarter of the
// span, and its decimals. A step taken straight from the span would put
// labels on values such as 16999.5 where the axis's ends are half a unit out.
std::pair<double, int> RoundStep(double span)
{
    // The span must be finite and above zero, which StepLabels checks first, or the logarithm has
    // no usable value. A span of 10 gives 2.5 and the step 2 with no decimals. A span of 0.32
    // gives 0.08, which is 8 hundredths, so the factor is 10 and the step 0.1.
    const double rough = span / (kValueLabelCount - 1);
    const int power = static_cast<int>(std::floor(std::log10(rough)));
    const double unit = std::pow(10.0, power);
    const double fraction = rough / unit;
    const double factor = fraction < 1.5 ? 1 : fraction < 3.5 ? 2 : fraction < 7.5 ? 5 : 10;
    const int tenfold = factor == 10 ? 1 : 0;
    // Factor 10 moves the step up one power, so it needs one decimal less: for 0.1 the power is
    // -2, tenfold is 1 and one decimal remains. Steps of 1 and more would come out negative and
    // are held at 0.
    return {factor * unit, std::clamp(-(power + tenfold), 0, 12)};
}

// The box a text drawn from a baseline origin covers.
QRectF TextBox(const QFontMetrics& metrics, QPointF origin, const QString& text)
{
    return {origin.x(), origin.y() - metrics.ascent(), static_cast<double>(metrics.horizontalAdvance(text)),
            static_cast<double>(metrics.height())};
}

// The whole pixel a fractional position falls in once moved by `shift`.
int PixelIndex(double v, double shift)
{
    // Uses floor because a plain cast rounds towards zero and would put -0.5 in pixel 0 instead of
    // -1. Infinite values end at the bound, but a NaN passes through the clamp, so callers must
    // sort it out first.
    return static_cast<int>(std::floor(std::clamp(v, -kFarPixel, kFarPixel) + shift));
}

// Bodies and bars are drawn as QRect, which the raster engine fills
// directly, where a QRectF is filled as a path. These give the whole pixels
// the engine paints for a fractional rectangle, so the picture is the same:
// a fill covers the pixels whose centres lie inside, a one-pixel outline runs
// through the pixels its edges fall in. None when an edge is not a number.
std::optional<QRect> EdgePixels(double left, double top, double right, double bottom, double shift)
{
    if (std::isnan(left) || std::isnan(top) || std::isnan(right) || std::isnan(bottom))
        return std::nullopt;
    // A QRect built from two corners includes both, hence the less one on the right and bottom.
    // Edges that fall in the same pixel give a width or height of 0.
    return QRect(QPoint(PixelIndex(left, shift), PixelIndex(top, shift)),
                 QPoint(PixelIndex(right, shift) - 1, PixelIndex(bottom, shift) - 1));
}

std::optional<QRect> FilledPixels(double left, double top, double right, double bottom)
{
    // Moving by half a pixel picks pixels by their centres: edges 2.3 and 5.7 give 2 to 5, whose
    // centres 2.5 to 5.5 lie inside.
    return EdgePixels(left, top, right, bottom, 0.5);
}

// Drawn with a one-pixel pen, the result's outline falls on the same pixels.
std::optional<QRect> OutlinedPixels(double left, double top, double right, double bottom)
{
    // Edges 2.3 and 5.7 give the columns 2 to 4. A one-pixel pen draws the right side one past the
    // rectangle, in column 5, which is the pixel 5.7 falls in.
    return EdgePixels(left, top, right, bottom, 0);
}

// A wick as the one-pixel column a one-pixel pen paints from `high` to
// `low` (a point where the two meet), to be filled rather than stroked.
std::optional<QRect> WickPixels(double x, double high, double low)
{
    if (std::isnan(x) || std::isnan(high) || std::isnan(low))
        return std::nullopt;
    // A single point goes to the nearest pixel, where a line goes to the pixel it runs through, so
    // the shift is different here.
    if (high == low)
        return QRect(PixelIndex(x, 0.5), PixelIndex(high, 0.5), 1, 1);
    // Both end rows belong to the wick: 10.2 to 14.7 covers rows 10 to 14. Taking the smaller and
    // larger end keeps the rectangle valid when high and low come in swapped.
    const int column = PixelIndex(x, 0);
    return QRect(QPoint(column, PixelIndex(std::min(high, low), 0)),
                 QPoint(column, PixelIndex(std::max(high, low), 0)));
}

// Adds a rectangle to a batch filled in one colour. Where it stands on the
// same columns as the last one and their rows meet, the two become one: the
// pixels are the same and many bars or wicks share a column once there are
// more points than pixels.
void AddToFill(std::vector<QRect>& fill, const QRect& rect)
{
    // Looks at the last rectangle only, so it merges neighbours in point order. In one column,
    // rows 10 to 14 and 15 to 20 become 10 to 20, while a rectangle starting at row 16 leaves a
    // gap and stays separate. Not for outlined bodies, whose inner edges would vanish.
    if (!fill.empty()) {
        QRect& last = fill.back();
        if (last.left() == rect.left() && last.right() == rect.right() && rect.top() <= last.bottom() + 1 &&
            last.top() <= rect.bottom() + 1) {
            last = last.united(rect);
            return;
        }
    }
    fill.push_back(rect);
}

// Pixels the painter puts one to one on its device: an integral shift and
// nothing that blends or smooths, so opaque whole-pixel shapes may be set
// into an image and the image drawn in their place.
bool PaintsWholePixels(const QPainter& painter)
{
    // Both transforms are checked because the painter's own shift and the one down to the real
    // device may differ. A scaling or rotating transform has a type above TxTranslate and fails,
    // so the caller falls back to ordinary drawing.
    const QTransform& shift = painter.combinedTransform();
    const QTransform& device = painter.deviceTransform();
    const auto integral = [](const QTransform& t) {
        return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) &&
               t.dy() == std::floor(t.dy());
    };
    return integral(shift) && integral(device) && !painter.testRenderHint(QPainter::Antialiasing) &&
           painter.opacity() == 1.0 && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

// Candles set pixel by pixel into a transparent image over the part of the
// plot they cover. The raster engine fills and outlines each body through its
// general path, which costs far more than the few pixels a dense chart gives
// a body; the pixels set here are the ones it paints, in the same order.
class CandleLayer {
  public:
    // The area is in the painter's coordinates and must not be empty. The premultiplied format
    // stores an opaque colour unchanged, which is why plain QRgb values can be written into it; a
    // translucent one would first have to be multiplied.
    explicit CandleLayer(const QRect& area)
        : image_(area.size(), QImage::Format_ARGB32_Premultiplied), area_(area)
    {
        // A new QImage has undefined contents. Clearing it also lets the plot show through
        // wherever no candle is set.
        image_.fill(Qt::transparent);
        bits_ = reinterpret_cast<QRgb*>(image_.bits());
        // Counted in pixels, not bytes, because it is added to a QRgb pointer. Rows may be longer
        // than the picture is wide, so the width cannot stand in for it.
        stride_ = image_.bytesPerLine() / int(sizeof(QRgb));
    }

    void Fill(const QRect& rect, QRgb colour)
    {
        // Moves the rectangle into the image's coordinates and cuts it to the image, which keeps
        // the raw writes below in bounds. A rectangle wholly outside becomes empty and the loop
        // does not run.
        const QRect r = rect.translated(-area_.topLeft()).intersected(image_.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(bits_ + y * stride_ + r.left(), r.width(), colour);
    }
    // What drawRects gives a batch with a one-pixel pen: every inside first,
    // then every outline, which runs through the pixels one past the right
    // and bottom edges.
    void Bodies(const std::vector<QRect>& bodies, QRgb inside, QRgb outline)
    {
        // Insides must all come before the outlines, or a later body's inside would cover the
        // outline of a neighbour it overlaps.
        for (const QRect& body : bodies)
            Fill(body, inside);
        for (const QRect& body : bodies) {
            // A body at column 10 with width 4 has its sides in columns 10 and 14. With height 0,
            // where open and close share a row, there is no inside and the top and bottom outlines
            // fall on the same row.
            const int x = body.x(), y = body.y(), w = body.width(), h = body.height();
            Fill(QRect(x, y, w + 1, 1), outline);
            Fill(QRect(x, y + h, w + 1, 1), outline);
            Fill(QRect(x, y, 1, h + 1), outline);
            Fill(QRect(x + w, y, 1, h + 1), outline);
        }
    }
    void DrawOn(QPainter& painter) const { painter.drawImage(area_.topLeft(), image_); }

  private:
    QImage image_;
    QRect area_;
    // Points into the pixel buffer of image_, so it holds only as long as that image keeps the
    // same buffer.
    QRgb* bits_ = nullptr;
    int stride_ = 0;
};

} // namespace

SeriesChart::SeriesChart(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt sends move events only while a button is held, and cursors that follow
    // the mouse would stand still.
    setMouseTracking(true);
    // Qt then fills the widget with the palette's Window colour before each paint, the colour
    // SetBackground changes and the annotation is laid on.
    setAutoFillBackground(true);
    SetBackground(Qt::white);
}

int SeriesChart::AddAxis(Axis axis)
{
    // The cached extents have one entry per axis and so no longer fit. The index returned is what
    // series, value lines and the axis functions take.
    extentsStale_ = true;
    axes_.push_back(std::move(axis));
    return static_cast<int>(axes_.size()) - 1;
}

int SeriesChart::AddSeries(Series series)
{
    // New points can widen the axes. Series are painted in the order they were added, so a later
    // one lies over an earlier one.
    extentsStale_ = true;
    series_.push_back(std::move(series));
    return static_cast<int>(series_.size()) - 1;
}

int SeriesChart::AddLine(ValueLine line)
{
    // Leaves the extents alone: a value line does not take part in an axis's automatic range.
    lines_.push_back(line);
    return static_cast<int>(lines_.size()) - 1;
}

int SeriesChart::AddCursor(Cursor cursor)
{
    cursors_.push_back(std::move(cursor));
    return static_cast<int>(cursors_.size()) - 1;
}

void SeriesChart::SetMargins(int left, int top, int right, int bottom)
{
    marginLeft_ = left;
    marginTop_ = top;
    marginRight_ = right;
    marginBottom_ = bottom;
    // Margins move pixels but not values, so a repaint is enough and the extents stay valid.
    update();
}

void SeriesChart::SetCornerText(const std::string& text)
{
    cornerText_ = text;
    update();
}

void SeriesChart::SetAnnotation(const std::string& text)
{
    annotation_ = text;
    update();
}

void SeriesChart::SetLegendVisible(bool visible)
{
    legendVisible_ = visible;
    update();
}

void SeriesChart::ZoomX(double from, double to)
{
    // The two ends may come in either order. The extents go stale because the vertical axes count
    // only points inside the zoom. The callback comes last, so it already sees the new range.
    zoom_ = std::pair{std::min(from, to), std::max(from, to)};
    extentsStale_ = true;
    update();
    if (OnZoom)
        OnZoom();
}

void SeriesChart::UndoZoom()
{
    // Remembered before the reset, so that OnUndoZoom is called only when there was a zoom to
    // undo.
    const bool was = zoom_.has_value();
    zoom_.reset();
    extentsStale_ = true;
    update();
    if (was && OnUndoZoom)
        OnUndoZoom();
}

void SeriesChart::SetBackground(const QColor& colour)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
}

bool SeriesChart::IsVertical(int axis) const
{
    const AxisSide side = axes_.at(axis).side;
    return side == AxisSide::Left || side == AxisSide::Right;
}

std::pair<double, double> SeriesChart::Range(int axis) const
{
    // The cache is filled only while painting; at other times it is empty and the range is worked
    // out. A negative index turns into a huge unsigned number, misses the cache and makes at()
    // throw in ComputeRange.
    if (static_cast<size_t>(axis) < paintRanges_.size())
        return paintRanges_[static_cast<size_t>(axis)];
    return ComputeRange(axis);
}

std::vector<std::pair<double, std::string>> SeriesChart::ValueLabels(int axis) const
{
    // The calls below lead back here by way of CoveringBoxes and TitleRect, but only for axes with
    // label boxes. Such an axis skips the box test and its title is placed without looking at
    // boxes, which ends the recursion. Both exceptions have to stay.
    std::vector<std::pair<double, std::string>> labels = StepLabels(axis);
    // A label that would run into the axis's title is left out.
    if (const QRectF title = TitleRect(axis); !title.isEmpty())
        std::erase_if(labels, [&](const auto& label) {
            return LabelRect(axis, label.first, label.second).intersects(title);
        });
    // So is one another axis's label box would cover, such as the last
    // price's box standing over the top of the pane below it.
    if (!axes_.at(axis).labelBoxes)
        if (const std::vector<QRectF> boxes = CoveringBoxes(axis); !boxes.empty())
            std::erase_if(labels, [&](const auto& label) {
                const QRectF rect = LabelRect(axis, label.first, label.second);
                return std::ranges::any_of(boxes, [&](const QRectF& box) { return box.intersects(rect); });
            });
    // Labels across the plot, shifted in at its ends, keep clear of each other.
    if (!IsVertical(axis)) {
        // Goes through the labels in list order, so where two overlap the earlier stays and the
        // later is dropped. Dropped labels do not count as taken.
        std::vector<QRectF> taken;
        std::erase_if(labels, [&](const auto& label) {
            const QRectF rect = LabelRect(axis, label.first, label.second);
            if (std::ranges::any_of(taken, [&](const QRectF& other) { return other.intersects(rect); }))
                return true;
            taken.push_back(rect);
            return false;
        });
    }
    return labels;
}

std::vector<QRectF> SeriesChart::CoveringBoxes(int axis) const
{
    std::vector<QRectF> boxes;
    for (int other = 0; other < static_cast<int>(axes_.size()); ++other) {
        const Axis& a = axes_[static_cast<size_t>(other)];
        // Only axes with label boxes are asked for their labels, which ValueLabels relies on to
        // end.
        if (other == axis || !a.visible || !a.labelBoxes)
            continue;
        // Uses the labels left after filtering, so a label that gave way to its own axis's title
        // covers nothing elsewhere.
        for (const auto& [value, text] : ValueLabels(other))
            if (const QRectF box = LabelBoxRect(other, value, text); !box.isEmpty())
                boxes.push_back(box);
    }
    return boxes;
}

std::vector<std::pair<double, std::string>> SeriesChart::StepLabels(int axis) const
{
    const Axis& a = axes_.at(axis);
    // Custom labels are handed on as they are, without a check that they lie within the range.
    if (a.customLabels)
        return a.labels;
    const auto [lo, hi] = Range(axis);
    std::vector<std::pair<double, std::string>> labels;
    // Written as a negation so that a NaN end is caught along with an empty range. Both would give
    // RoundStep a span it cannot work with.
    if (!(hi > lo) || !std::isfinite(hi - lo))
        return labels;
    const auto [step, decimals] = RoundStep(hi - lo);
    // A step's multiple a rounding error off an end still counts as inside.
    const double slack = step * 1e-9;
    // Counts the first multiple of the step at or above the low end. For 3 to 13 the step is 2 and
    // this is 2, which gives the labels 4, 6, 8, 10 and 12.
    const double first = std::ceil((lo - slack) / step);
    // Bounded: far from zero a double may not tell k from k + 1.
    for (int i = 0; i <= 2 * kValueLabelCount; ++i) {
        // Each value is multiplied out from its own k, so rounding errors do not add up from label
        // to label. RoundStep's thresholds keep the span below seven steps, so the loop's bound
        // does not cut off labels in ordinary ranges.
        const double k = first + i;
        if (k * step > hi + slack)
            break;
        const double value = k == 0 ? 0.0 : k * step; // never "-0"
        char text[48];
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
        labels.emplace_back(value, text);
    }
    return labels;
}

const std::vector<std::pair<double, double>>& SeriesChart::Extents() const
{
    // The size is compared as well as the flag, since the result is indexed by axis. The vector
    // returned is rewritten by the next recomputation.
    if (!extentsStale_ && extents_.size() == axes_.size())
        return extents_;
    const int axisCount = static_cast<int>(axes_.size());
    // Starts with low above high, so the first value sets both. An axis no value reaches keeps
    // them crossed, and ComputeRange recognises it by that.
    extents_.assign(axes_.size(),
                    {std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()});
    const auto widen = [this](int axis, double v) {
        auto& [lo, hi] = extents_[static_cast<size_t>(axis)];
        // With the old bound as first argument, a NaN compares false and the bound stays. This is
        // what lets missing low, high and base values through without a check.
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    };
    for (const Series& s : series_) {
        if (!s.visible)
            continue;
        // The index is checked before IsVertical, which throws on a bad one. A series on a missing
        // axis, or on one lying the other way, does not count for that direction.
        const bool onX =
            s.horizontalAxis >= 0 && s.horizontalAxis < axisCount && !IsVertical(s.horizontalAxis);
        const bool onY = s.verticalAxis >= 0 && s.verticalAxis < axisCount && IsVertical(s.verticalAxis);
        for (const Point& p : s.points) {
            // The horizontal extent takes points outside the zoom and points without a y as well,
            // so the full width is there again once the zoom is undone.
            if (onX && !std::isnan(p.x))
                widen(s.horizontalAxis, p.x);
            if (!onY || std::isnan(p.y) || (zoom_ && (p.x < zoom_->first || p.x > zoom_->second)))
                continue;
            widen(s.verticalAxis, p.y);
            // Bars reach to their base and candles to their low and high, so the drawn shapes fit
            // the range and not just the point's y.
            if (s.kind == SeriesKind::Bars) {
                widen(s.verticalAxis, p.base);
            } else if (s.kind == SeriesKind::Candles) {
                widen(s.verticalAxis, p.low);
                widen(s.verticalAxis, p.high);
            }
        }
    }
    extentsStale_ = false;
    return extents_;
}

std::pair<double, double> SeriesChart::ComputeRange(int axis) const
{
    const Axis& a = axes_.at(axis);
    const bool vertical = IsVertical(axis);
    // The zoom sets the range only where both ends are automatic. An end fixed on the axis wins
    // and the zoom is then passed over here. The zoom's ends get no half unit added.
    if (!vertical && zoom_ && a.automaticMinimum && a.automaticMaximum)
        return *zoom_;
    auto [lo, hi] = Extents()[static_cast<size_t>(axis)];
    if (lo > hi) {
        lo = 0;
        hi = 0;
    } else if (!vertical) {
        // Markers and bars keep half a unit from the ends.
        lo -= 0.5;
        hi += 0.5;
    }
    // Each end is replaced by itself, so one can be fixed and the other automatic. Automatic
    // points from 0 to 9 give -0.5 to 9.5 on a horizontal axis and 0 to 9 on a vertical one.
    return {a.automaticMinimum ? lo : a.minimum, a.automaticMaximum ? hi : a.maximum};
}

QRect SeriesChart::PlotRect() const
{
    // Both corners belong to the rectangle: 400 pixels wide with margins of 50 and 10, it runs
    // from column 50 to 390 and its width is 341.
    return QRect(QPoint(marginLeft_, marginTop_), QPoint(width() - marginRight_, height() - marginBottom_));
}

QRect SeriesChart::AxisRect(int axis) const
{
    const Axis& a = axes_.at(axis);
    const QRect plot = PlotRect();
    if (IsVertical(axis)) {
        // Percentages count from the top of the plot downwards. A pane ending at 70 and one
        // starting at 70 work out the same row, so stacked panes meet without a gap.
        const int top = plot.top() + static_cast<int>(plot.height() * a.startPercent / 100);
        const int bottom = plot.top() + static_cast<int>(plot.height() * a.endPercent / 100);
        return QRect(QPoint(plot.left(), top), QPoint(plot.right(), bottom));
    }
    const int left = plot.left() + static_cast<int>(plot.width() * a.startPercent / 100);
    const int right = plot.left() + static_cast<int>(plot.width() * a.endPercent / 100);
    return QRect(QPoint(left, plot.top()), QPoint(right, plot.bottom()));
}

SeriesChart::AxisScale SeriesChart::ComputeScale(int axis) const
{
    // Depends on Range, so while painting all ranges should be cached before the first scale is
    // computed.
    const auto [lo, hi] = Range(axis);
    const QRect r = AxisRect(axis);
    AxisScale scale;
    scale.vertical = IsVertical(axis);
    scale.lo = lo;
    scale.span = hi - lo;
    // Near is where the low value lies. Pixel rows grow downwards, so that is the bottom for a
    // vertical axis and the left for a horizontal one.
    scale.near = scale.vertical ? r.bottom() : r.left();
    scale.far = scale.vertical ? r.top() : r.right();
    scale.length = scale.vertical ? r.bottom() - r.top() : r.right() - r.left();
    return scale;
}

SeriesChart::AxisScale SeriesChart::Scale(int axis) const
{
    if (static_cast<size_t>(axis) < paintScales_.size())
        return paintScales_[static_cast<size_t>(axis)];
    return ComputeScale(axis);
}

double SeriesChart::PixelOf(int axis, double value) const
{
    // Outside painting this works the scale out on each call. Loops over many points take the
    // scale once and call ToPixel.
    return ToPixel(Scale(axis), value);
}

double SeriesChart::ToPixel(const AxisScale& s, double value)
{
    // With one single value on the axis there is nothing to divide by, so it is put in the middle.
    if (s.span == 0)
        return (s.near + s.far) / 2.0;
    // With a low of 0, a span of 10, a length of 100 and the near end at 110, the value 2.5 lies
    // 25 along and a vertical axis puts it at 85. Values outside the range are not held back and
    // land outside the axis, and a NaN stays a NaN.
    const double along = (value - s.lo) / s.span * s.length;
    return s.vertical ? s.near - along : s.near + along;
}

double SeriesChart::ValueAt(int axis, double pixel) const
{
    const auto [lo, hi] = Range(axis);
    const QRect r = AxisRect(axis);
    const double length = IsVertical(axis) ? r.bottom() - r.top() : r.right() - r.left();
    // An axis squeezed to no length would divide by zero, so its low end is returned.
    if (length == 0)
        return lo;
    const double along = IsVertical(axis) ? r.bottom() - pixel : pixel - r.left();
    return lo + along / length * (hi - lo);
}

int SeriesChart::NearestPoint(int series, double x) const
{
    // Looks at every point, so they need not be sorted by x. Of two equally near ones the earlier
    // wins. The result is -1 for an empty series, which callers must check before indexing.
    const auto& points = series_.at(series).points;
    int nearest = -1;
    double best = std::numeric_limits<double>::max();
    for (size_t i = 0; i < points.size(); ++i) {
        const double d = std::fabs(points[i].x - x);
        if (d < best) {
            best = d;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

void SeriesChart::MoveCursor(int cursor, double value)
{
    Cursor& c = cursors_.at(cursor);
    // Only a vertical cursor that follows the mouse snaps to a point's x. With no point to snap to
    // it stays where it is. Other cursors take the value as given.
    if (c.vertical && c.followMouse) {
        const int nearest = NearestPoint(c.series, value);
        if (nearest < 0)
            return;
        value = series_.at(c.series).points[nearest].x;
    }
    // Snapping gives the same x for many mouse positions, and stopping here spares a repaint and a
    // callback for each. A cursor without a position compares unequal, so its first move gets
    // through.
    if (c.position == value)
        return;
    c.position = value;
    update();
    if (c.onChange)
        c.onChange(value);
}

int SeriesChart::PointAt(const QPoint& at) const
{
    // A negative draggable_ means that no series can be dragged.
    if (draggable_ < 0 || draggable_ >= SeriesCount())
        return -1;
    const Series& s = series_[draggable_];
    // The marker's half width and one pixel more, tested as a square: a marker of 8 is hit up to 5
    // pixels away each way. Where markers overlap, the first in the series is taken.
    const double radius = s.markerSize / 2.0 + 1;
    for (size_t i = 0; i < s.points.size(); ++i) {
        const double px = PixelOf(s.horizontalAxis, s.points[i].x);
        const double py = PixelOf(s.verticalAxis, s.points[i].y);
        if (std::fabs(px - at.x()) <= radius && std::fabs(py - at.y()) <= radius)
            return static_cast<int>(i);
    }
    return -1;
}

void SeriesChart::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Grabbing a point comes before zooming, so a press starts one or the other but not both.
        pressIndex_ = PointAt(event->position().toPoint());
        if (pressIndex_ < 0 && zoomEnabled_) {
            zoomFrom_ = event->position().toPoint();
            zoomTo_ = *zoomFrom_;
        }
    }
    QWidget::mousePressEvent(event);
}

void SeriesChart::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    if (zoomFrom_) {
        zoomTo_ = at.toPoint();
        update();
    }
    if (pressIndex_ >= 0) {
        // The flag makes OnDragPoint fire once per drag, on the first move after the press and
        // before the point's value changes. A click without movement does not call it.
        if (!dragging_) {
            dragging_ = true;
            if (OnDragPoint)
                OnDragPoint(pressIndex_);
        }
        Series& s = series_[draggable_];
        // Only y follows the mouse and x stays. On an automatic axis the changed value can alter
        // the range, so the extents are marked stale before the next conversion.
        s.points[pressIndex_].y = ValueAt(s.verticalAxis, at.y());
        extentsStale_ = true;
        update();
    }
    for (int i = 0; i < static_cast<int>(cursors_.size()); ++i) {
        if (!cursors_[i].followMouse)
            continue;
        // A cursor that follows the mouse needs a valid series, whose axes turn the pixel into a
        // value; at() throws for a bad index.
        const Series& s = series_.at(cursors_[i].series);
        MoveCursor(i, cursors_[i].vertical ? ValueAt(s.horizontalAxis, at.x())
                                           : ValueAt(s.verticalAxis, at.y()));
    }
    QWidget::mouseMoveEvent(event);
}

void SeriesChart::mouseReleaseEvent(QMouseEvent* event)
{
    pressIndex_ = -1;
    dragging_ = false;
    if (zoomFrom_) {
        const QPoint from = *zoomFrom_;
        const QPoint to = event->position().toPoint();
        // Cleared before the zoom functions run, so that their callbacks find no selection still
        // in progress.
        zoomFrom_.reset();
        update();
        // The first horizontal axis turns the selected pixels into values. Without one, a drag has
        // no effect on the zoom.
        const int bottom = [this] {
            for (int i = 0; i < static_cast<int>(axes_.size()); ++i)
                if (!IsVertical(i))
                    return i;
            return -1;
        }();
        // More than 2 pixels to the left undoes the zoom. To the right it zooms only if the drag
        // also went down. Going from 100 to 102 is treated as a click and changes nothing.
        if (bottom >= 0 && to.x() < from.x() - 2)
            UndoZoom();
        else if (bottom >= 0 && to.x() > from.x() + 2 && to.y() > from.y())
            ZoomX(ValueAt(bottom, from.x()), ValueAt(bottom, to.x()));
    }
    // Called on each release, with or without a drag, and after a zoom has taken effect.
    if (OnMouseUp)
        OnMouseUp();
    QWidget::mouseReleaseEvent(event);
}

void SeriesChart::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (OnDoubleClick)
        OnDoubleClick(event->position().toPoint());
    // QWidget's handler calls the virtual mousePressEvent, so a double click also goes through the
    // press handling above, after OnDoubleClick has run.
    QWidget::mouseDoubleClickEvent(event);
}

void SeriesChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect plot = PlotRect();
    // Filled in two passes because ComputeScale reads the ranges through Range. They start empty
    // so that nothing from an earlier paint is used.
    paintRanges_.clear();
    paintScales_.clear();
    for (int axis = 0; axis < static_cast<int>(axes_.size()); ++axis)
        paintRanges_.push_back(ComputeRange(axis));
    for (int axis = 0; axis < static_cast<int>(axes_.size()); ++axis)
        paintScales_.push_back(ComputeScale(axis));
    painter.setPen(QPen(Qt::gray, 1));
    painter.drawRect(plot);
    for (const ValueLine& line : lines_) {
        if (!line.visible)
            continue;
        const int y = static_cast<int>(PixelOf(line.axis, line.value));
        painter.setPen(QPen(line.colour, line.width));
        painter.drawLine(plot.left(), y, plot.right(), y);
    }
    // One pixel wider and taller than the plot, because the frame's right and bottom lines lie one
    // past it and the series may reach them.
    painter.setClipRect(plot.adjusted(0, 0, 1, 1));
    for (const Series& s : series_)
        if (s.visible)
            DrawSeries(painter, s);
    painter.setClipping(false);
    for (int axis = 0; axis < static_cast<int>(axes_.size()); ++axis)
        if (axes_[axis].visible)
            DrawAxis(painter, axis);
    for (const Cursor& c : cursors_) {
        // A cursor without a position is not shown, nor is one whose series is hidden.
        if (!c.position || !series_.at(c.series).visible)
            continue;
        const Series& s = series_.at(c.series);
        painter.setPen(QPen(c.colour, c.width));
        if (c.vertical) {
            const int x = static_cast<int>(PixelOf(s.horizontalAxis, *c.position));
            painter.drawLine(x, plot.top(), x, plot.bottom());
        } else {
            const int y = static_cast<int>(PixelOf(s.verticalAxis, *c.position));
            painter.drawLine(plot.left(), y, plot.right(), y);
        }
    }
    if (!cornerText_.empty()) {
        painter.setPen(Qt::black);
        painter.drawText(plot.left() + 4, plot.bottom() - 4, QString::fromStdString(cornerText_));
    }
    // On the plot's background, so the series under it leave it readable.
    for (const TextLine& line : AnnotationLines()) {
        painter.fillRect(line.rect, palette().color(QPalette::Window));
        painter.setPen(Qt::black);
        painter.drawText(line.rect.left(), line.rect.top() + painter.fontMetrics().ascent(), line.text);
    }
    DrawLegend(painter);
    if (zoomFrom_) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        // Series and legend leave their own brush behind, which would fill the selection and hide
        // the chart. The rectangle is normalized because the mouse may move any way from the
        // start.
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(*zoomFrom_, zoomTo_).normalized());
    }
    // Emptied again so that mouse handling between paints works from current ranges and not from
    // those of this paint.
    paintRanges_.clear();
    paintScales_.clear();
}

std::vector<SeriesChart::TextLine> SeriesChart::AnnotationLines() const
{
    std::vector<TextLine> lines;
    if (annotation_.empty())
        return lines;
    const QFontMetrics metrics(font());
    const QRect plot = PlotRect();
    // Leaves 4 pixels free on each side. The legend asks for these lines as well, so it moves down
    // as the text wraps.
    const int room = plot.width() - 8;
    std::vector<QString> texts;
    const QString whole = QString::fromStdString(annotation_);
    if (metrics.horizontalAdvance(whole) <= room) {
        texts.push_back(whole);
    } else {
        // A word without "=" belongs to the item before it: the clock of a
        // time, a trade's source.
        QStringList items;
        // A text such as "time=9:30 am price=5" becomes the items "time=9:30 am" and "price=5", so
        // a line break cannot part a value from its name.
        for (const QString& word : whole.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (items.isEmpty() || word.contains(QLatin1Char('=')))
                items.push_back(word);
            else
                items.back() += QLatin1Char(' ') + word;
        }
        for (const QString& item : items) {
            // Fills each line as far as it goes. An item wider than the room gets a line of its
            // own and is not split.
            const QString longer = texts.empty() ? QString() : texts.back() + QLatin1Char(' ') + item;
            if (!texts.empty() && metrics.horizontalAdvance(longer) <= room)
                texts.back() = longer;
            else
                texts.push_back(item);
        }
    }
    int top = plot.top() + 2;
    for (const QString& text : texts) {
        lines.push_back(
            {QRect(plot.left() + 4, top, metrics.horizontalAdvance(text), metrics.height()), text});
        top += metrics.height();
    }
    return lines;
}

QRect SeriesChart::LegendRect() const
{
    if (!legendVisible_)
        return {};
    const QFontMetrics metrics(font());
    int widest = 0;
    int rows = 0;
    for (const Series& s : series_) {
        // The same test as in DrawLegend. The two have to agree, or the box would not match the
        // rows drawn in it.
        if (!s.visible || !s.inLegend || s.title.empty())
            continue;
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(s.title)));
        ++rows;
    }
    if (rows == 0)
        return {};
    // 20 pixels before the title for the colour sample and 4 after it. The height below has 2
    // above and 2 below the rows.
    const int width = widest + 24;
    const int height = rows * metrics.height() + 4;
    const QRect plot = PlotRect();
    // Under the annotation at the left, where the newest points are not.
    const int annotationLines = std::max<int>(1, static_cast<int>(AnnotationLines().size()));
    // Room for one line is kept even without an annotation, so the legend does not jump when a
    // one-line text comes or goes.
    return QRect(plot.left() + 4, plot.top() + annotationLines * metrics.height() + 6, width, height);
}

void SeriesChart::DrawLegend(QPainter& painter) const
{
    const QRect box = LegendRect();
    if (box.isEmpty())
        return;
    const QFontMetrics metrics = painter.fontMetrics();
    painter.setPen(Qt::gray);
    painter.setBrush(Qt::white);
    painter.drawRect(box);
    int y = box.top() + 2;
    for (const Series& s : series_) {
        if (!s.visible || !s.inLegend || s.title.empty())
            continue;
        painter.setPen(QPen(s.colour, 2));
        painter.drawLine(box.left() + 4, y + metrics.height() / 2, box.left() + 16, y + metrics.height() / 2);
        painter.setPen(Qt::black);
        painter.drawText(box.left() + 20, y + metrics.ascent(), QString::fromStdString(s.title));
        y += metrics.height();
    }
}

void SeriesChart::DrawCandles(QPainter& painter, const Series& s) const
{
    const AxisScale xScale = Scale(s.horizontalAxis);
    const AxisScale yScale = Scale(s.verticalAxis);
    // Pixels for one unit of x. At 10 pixels a unit and a width of 60 percent, half is 3, and it
    // does not go below 1, so dense candles stay visible.
    const double unit = std::fabs(ToPixel(xScale, 1) - ToPixel(xScale, 0));
    const double half = std::max(1.0, unit * s.barWidthPercent / 200.0);
    const auto [lo, hi] = Range(s.horizontalAxis);
    // Wicks, ticks and bodies are drawn in three batches.
    std::vector<QLineF> upTicks, downTicks;
    std::vector<QRect> wicks, upBodies, downBodies;
    for (const Point& p : s.points) {
        // Candles outside the shown range are dropped early. A NaN x passes this test, but the
        // pixel helpers return nothing for it.
        if (p.x < lo || p.x > hi)
            continue;
        const double x = ToPixel(xScale, p.x);
        const double open = ToPixel(yScale, p.open);
        const double close = ToPixel(yScale, p.y);
        const double high = ToPixel(yScale, p.high);
        const double low = ToPixel(yScale, p.low);
        // A candle closing at its open counts as up.
        const bool up = p.y >= p.open;
        if (s.candleBars) {
            std::vector<QLineF>& ticks = up ? upTicks : downTicks;
            // Three lines for each point: high to low, the open as a tick to the left and the
            // close as a tick to the right.
            ticks.emplace_back(QPointF(x, high), QPointF(x, low));
            ticks.emplace_back(QPointF(x - half, open), QPointF(x, open));
            ticks.emplace_back(QPointF(x, close), QPointF(x + half, close));
            continue;
        }
        // Wicks are plain fills in one colour and may be merged. Bodies below are kept apart,
        // since each has an outline of its own.
        if (const auto wick = WickPixels(x, high, low))
            AddToFill(wicks, *wick);
        if (const auto body =
                OutlinedPixels(x - half, std::min(open, close), x + half, std::max(open, close)))
            (up ? upBodies : downBodies).push_back(*body);
    }
    // On false nothing has been drawn yet and the drawing below does all of it. Either the ticks
    // or the wicks and bodies are empty, so the same calls serve both forms.
    if (!s.candleBars && DrawCandleLayer(painter, s, wicks, upBodies, downBodies))
        return;
    painter.setPen(QPen(s.upColour, 1));
    painter.drawLines(upTicks.data(), static_cast<int>(upTicks.size()));
    painter.setPen(QPen(s.downColour, 1));
    painter.drawLines(downTicks.data(), static_cast<int>(downTicks.size()));
    // Wicks are already whole pixel columns, and a pen would make them wider. They go first, so
    // the bodies cover their middle.
    painter.setPen(Qt::NoPen);
    painter.setBrush(s.colour);
    painter.drawRects(wicks.data(), static_cast<int>(wicks.size()));
    painter.setPen(QPen(s.colour, 1));
    painter.setBrush(s.upColour);
    painter.drawRects(upBodies.data(), static_cast<int>(upBodies.size()));
    painter.setBrush(s.downColour);
    painter.drawRects(downBodies.data(), static_cast<int>(downBodies.size()));
}

bool SeriesChart::DrawCandleLayer(QPainter& painter, const Series& s, const std::vector<QRect>& wicks,
                                  const std::vector<QRect>& upBodies,
                                  const std::vector<QRect>& downBodies) const
{
    // The layer overwrites pixels, where the painter blends. The two give the same picture only
    // for opaque colours.
    const bool opaque = s.colour.alpha() == 255 && s.upColour.alpha() == 255 && s.downColour.alpha() == 255;
    if (!opaque || !PaintsWholePixels(painter))
        return false;
    QRect covered;
    for (const QRect& wick : wicks)
        covered |= wick;
    for (const std::vector<QRect>* bodies : {&upBodies, &downBodies}) {
        for (const QRect& body : *bodies) {
            // An outline without width is drawn differently; leave it to the engine.
            if (body.width() < 1)
                return false;
            // Grown by the outline's extra column and row, or the layer would cut them off at its
            // edge.
            covered |= body.adjusted(0, 0, 1, 1);
        }
    }
    // Besides saving work this bounds the image: a candle far outside the plot can have
    // coordinates in the millions, and a layer of that size could not be made.
    if (painter.hasClipping())
        covered &= painter.clipBoundingRect().toAlignedRect();
    if (!covered.isEmpty()) {
        CandleLayer layer(covered);
        // The order of the painter's calls in DrawCandles: wicks, then up bodies, then down
        // bodies, each covering the ones before.
        for (const QRect& wick : wicks)
            layer.Fill(wick, s.colour.rgba());
        layer.Bodies(upBodies, s.upColour.rgba(), s.colour.rgba());
        layer.Bodies(downBodies, s.downColour.rgba(), s.colour.rgba());
        layer.DrawOn(painter);
    }
    // The pen and brush the engine's drawing leaves.
    painter.setPen(QPen(s.colour, 1));
    painter.setBrush(s.downColour);
    return true;
}

void SeriesChart::DrawSeries(QPainter& painter, const Series& s) const
{
    // Taken once for the whole series, since each lookup outside a paint would work the range out
    // anew.
    const AxisScale xScale = Scale(s.horizontalAxis);
    const AxisScale yScale = Scale(s.verticalAxis);
    const auto pixel = [&](const Point& p) { return QPointF(ToPixel(xScale, p.x), ToPixel(yScale, p.y)); };
    const auto colourOf = [&](const Point& p) { return p.colour.isValid() ? p.colour : s.colour; };
    switch (s.kind) {
    case SeriesKind::Candles:
        DrawCandles(painter, s);
        break;
    case SeriesKind::Line: {
        // Runs of one colour go out as one polyline; a point's own colour
        // draws the segment that ends at it, and a point without a value
        // breaks the line.
        std::vector<QPointF> run;
        QColor runColour;
        const auto flush = [&] {
            // A single point has no segment, so a value standing alone between two gaps draws
            // nothing.
            if (run.size() >= 2) {
                painter.setPen(QPen(runColour, s.lineWidth));
                painter.drawPolyline(run.data(), static_cast<int>(run.size()));
            }
            run.clear();
        };
        run.reserve(s.points.size());
        for (const Point& p : s.points) {
            if (std::isnan(p.y)) {
                flush();
                continue;
            }
            const QColor colour = colourOf(p);
            if (!run.empty() && colour != runColour) {
                // The last point starts the next run as well, or a gap would open at the change of
                // colour. With red A, red B and blue C, A to B is drawn red and B to C blue.
                const QPointF joint = run.back();
                flush();
                run.push_back(joint);
            }
            runColour = colour;
            run.push_back(pixel(p));
        }
        flush();
        break;
    }
    case SeriesKind::Stairs: {
        painter.setPen(QPen(s.colour, s.lineWidth));
        for (size_t i = 1; i < s.points.size(); ++i) {
            // A missing value drops both the step into it and the step out of it.
            if (std::isnan(s.points[i - 1].y) || std::isnan(s.points[i].y))
                continue;
            const QPointF from = pixel(s.points[i - 1]);
            const QPointF to = pixel(s.points[i]);
            // Runs level at the old value up to the new x, then goes straight up or down to the
            // new value.
            painter.drawLine(from, QPointF(to.x(), from.y()));
            painter.drawLine(QPointF(to.x(), from.y()), to);
        }
        break;
    }
    case SeriesKind::Points:
        for (const Point& p : s.points) {
            const QPointF at = pixel(p);
            // Asked for each point on every paint, so the callback should be quick. A null picture
            // falls back to the round marker.
            const QPixmap picture = OnGetImage ? OnGetImage(p) : QPixmap();
            if (!picture.isNull()) {
                painter.drawPixmap(QPointF(at.x() - picture.width() / 2.0, at.y() - picture.height() / 2.0),
                                   picture);
                continue;
            }
            painter.setPen(Qt::NoPen);
            painter.setBrush(colourOf(p));
            painter.drawEllipse(at, s.markerSize / 2.0, s.markerSize / 2.0);
        }
        break;
    case SeriesKind::Bars: {
        const double unit = std::fabs(ToPixel(xScale, 1) - ToPixel(xScale, 0));
        const double half = std::max(1.0, unit * s.barWidthPercent / 200.0);
        painter.setPen(Qt::NoPen);
        // Bars in the series' colour go out together.
        std::vector<QRect> plain;
        for (const Point& p : s.points) {
            const double x = ToPixel(xScale, p.x);
            const double top = ToPixel(yScale, p.y);
            const double bottom = ToPixel(yScale, p.base);
            // A value below the base comes out with top and bottom swapped, so the two are put in
            // order first.
            const auto bar = FilledPixels(x - half, std::min(top, bottom), x + half, std::max(top, bottom));
            if (!bar)
                continue;
            // Bars with a colour of their own are drawn at once and the rest after the loop, so
            // where they overlap the series' colour lies on top.
            if (!p.colour.isValid()) {
                AddToFill(plain, *bar);
                continue;
            }
            painter.setBrush(p.colour);
            painter.drawRect(*bar);
        }
        painter.setBrush(s.colour);
        painter.drawRects(plain.data(), static_cast<int>(plain.size()));
        break;
    }
    }
}

QPointF SeriesChart::LabelOrigin(int axis, double value, const QString& label) const
{
    const Axis& a = axes_.at(axis);
    const QRect r = AxisRect(axis);
    const QFontMetrics metrics(font());
    // The result is a baseline origin, as drawText takes it. For side axes the 4 pixels added to
    // this lower the baseline, so the digits stand about level with the tick.
    const double at = PixelOf(axis, value);
    switch (a.side) {
    case AxisSide::Left:
        return {r.left() - kTickLength - metrics.horizontalAdvance(label) - 2.0, at + 4};
    case AxisSide::Right:
        return {r.right() + kTickLength + 2.0, at + 4};
    case AxisSide::Top:
    case AxisSide::Bottom:
        break;
    }
    // Centred under its value, and shifted in at the widget's edges to show whole.
    const double advance = metrics.horizontalAdvance(label);
    // In a widget 400 wide, a label of 40 centred on 395 would start at 375 and is moved to 360.
    // One wider than the widget starts at 0.
    const double x = std::max(std::min(at - advance / 2.0, width() - advance), 0.0);
    return {x, a.side == AxisSide::Top ? r.top() - kTickLength - 2.0 : r.bottom() + kTickLength + 12.0};
}

QPointF SeriesChart::TitleOrigin(int axis) const
{
    const Axis& a = axes_.at(axis);
    const QRect r = AxisRect(axis);
    const QFontMetrics metrics(font());
    const QString title = QString::fromStdString(a.title);
    switch (a.side) {
    case AxisSide::Left:
        return {2, r.top() + 12.0};
    case AxisSide::Right: {
        // Below a label box that would cover it at the axis's top. A boxed
        // axis's own title stays where it is: its labels, and so its boxes,
        // give way to it.
        QPointF origin(width() - metrics.horizontalAdvance(title) - 2.0, r.top() + 12.0);
        // Has to come before CoveringBoxes is asked, or boxed axes would ask each other for their
        // labels without end.
        if (a.labelBoxes)
            return origin;
        // Each box is tested against the title where the boxes before it have left it, so several
        // can push it down in turn.
        for (const QRectF& box : CoveringBoxes(axis))
            if (box.intersects(TextBox(metrics, origin, title)))
                origin.setY(std::ceil(box.bottom()) + 1 + metrics.ascent());
        return origin;
    }
    case AxisSide::Top:
        return {r.center().x() - metrics.horizontalAdvance(title) / 2.0, 12};
    case AxisSide::Bottom:
        break;
    }
    return {r.center().x() - metrics.horizontalAdvance(title) / 2.0, height() - 4.0};
}

QRectF SeriesChart::LabelRect(int axis, double value, const std::string& text) const
{
    const QString label = QString::fromStdString(text);
    // Built from the origin DrawAxis draws at, so that the overlap tests judge the text where it
    // really appears.
    return TextBox(QFontMetrics(font()), LabelOrigin(axis, value, label), label);
}

QRectF SeriesChart::LabelBoxRect(int axis, double value, const std::string& text) const
{
    const Axis& a = axes_.at(axis);
    // Boxes exist only on the right. The empty result for other sides is what CoveringBoxes leaves
    // out.
    if (!a.labelBoxes || a.side != AxisSide::Right)
        return {};
    const QFontMetrics metrics(font());
    // The text starts 2 pixels inside this left edge, as LabelOrigin places it, and the 4 added to
    // its width leave 2 on the right as well.
    return {AxisRect(axis).right() + static_cast<double>(kTickLength),
            PixelOf(axis, value) - metrics.height() / 2.0,
            metrics.horizontalAdvance(QString::fromStdString(text)) + 4.0,
            static_cast<double>(metrics.height())};
}

QRectF SeriesChart::TitleRect(int axis) const
{
    const std::string& title = axes_.at(axis).title;
    // An empty rectangle tells ValueLabels that there is no title to keep clear of.
    if (title.empty())
        return {};
    return TextBox(QFontMetrics(font()), TitleOrigin(axis), QString::fromStdString(title));
}

void SeriesChart::DrawAxis(QPainter& painter, int axis) const
{
    const Axis& a = axes_.at(axis);
    const QRect r = AxisRect(axis);
    painter.setPen(Qt::black);
    // Takes the filtered labels, so a label that gives way loses its tick too.
    for (const auto& [value, text] : ValueLabels(axis)) {
        const double at = PixelOf(axis, value);
        const QString label = QString::fromStdString(text);
        switch (a.side) {
        case AxisSide::Left:
            painter.drawLine(QPointF(r.left() - kTickLength, at), QPointF(r.left(), at));
            break;
        case AxisSide::Right:
            painter.drawLine(QPointF(r.right(), at), QPointF(r.right() + kTickLength, at));
            if (a.labelBoxes) {
                const QRectF box = LabelBoxRect(axis, value, text);
                // Filled before the label's text is drawn below, or the box would cover it. The
                // outline then needs an empty brush to leave the fill visible.
                painter.fillRect(box, a.labelBoxColour);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(box);
            }
            break;
        case AxisSide::Top:
            painter.drawLine(QPointF(at, r.top() - kTickLength), QPointF(at, r.top()));
            break;
        case AxisSide::Bottom:
            painter.drawLine(QPointF(at, r.bottom()), QPointF(at, r.bottom() + kTickLength));
            break;
        }
        painter.drawText(LabelOrigin(axis, value, label), label);
    }
    if (!a.title.empty())
        painter.drawText(TitleOrigin(axis), QString::fromStdString(a.title));
}

} // namespace qm::chart
